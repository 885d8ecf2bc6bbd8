// The draw trace read back: the frames a program drew (COCKPIT_TRACE), each with its window
// and the texts and sprites drawn in it. The lines are written by platform/trace.h, which
// describes their format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drawtrace {

struct Text {
    int colour = 0;  // negative: bold
    double x = 0, y = 0, size = 0;
    std::string text;
    int order = 0;  // place among the frame's records, from 0
};

struct Sprite {
    std::string name;
    double x = 0, y = 0, width = 0, height = 0;                // centre and size in pixels
    double u = 0, v = 0, textureWidth = 0, textureHeight = 0;  // the picture's rectangle
    int order = 0;
};

struct Frame {
    uint64_t number = 0;  // the window's frame count; 0 for a frame not yet ended
    std::string window;   // the window's class
    std::vector<Text> texts;
    std::vector<Sprite> sprites;
};

struct Trace {
    std::vector<Frame> frames;  // every ended frame, in the order of the file
    Frame open;                 // what was drawn after the last frame line
    int badLines = 0;           // lines that are no record
};

// Parses trace text: every line a record; a frame line ends the frame.
Trace ParseTrace(std::string_view text);
// The trace file (an empty trace when there is none).
Trace ReadTrace(const std::string& path);
// The frames that lie whole in the last `bytes` bytes of the file: a quick look at the end of
// a long trace.
Trace ReadTraceTail(const std::string& path, size_t bytes);

// The last frame of the window, or nullptr.
const Frame* LastFrame(const Trace& trace, std::string_view window);
// The first frame that shows the text, or nullptr.
const Frame* FirstFrameWith(const Trace& trace, std::string_view text);

// The first text of the frame that reads exactly so (in that colour when one is given), or
// nullptr.
const Text* FindText(const Frame& frame, std::string_view text,
                     std::optional<int> colour = std::nullopt);
int CountText(const Frame& frame, std::string_view text);
// The first sprite of the texture, or nullptr.
const Sprite* FindSprite(const Frame& frame, std::string_view name);

}  // namespace drawtrace
