/*
 * Parses draw-trace text line by line into frames. Text and sprite records collect in the trace's
 * open frame until a frame line ends it and moves it into the list of ended frames. A small cursor
 * reads the blank-separated numbers of each record. Records that do not parse are counted rather
 * than stopping the parse. Files are read whole or from a tail; a tail skips to after the first
 * frame line so that only whole frames remain. The lookups scan the parsed frames in order.
 */
#include "drawtrace.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace drawtrace {

namespace {

// Reads numbers from a line, each after one blank.
class NumberCursor {
  public:
    explicit NumberCursor(std::string_view s) : s_(s) {}
    // Any text strtod accepts, such as "1e3", is a valid real.
    bool Real(double& out) {
        return Next(out, [](const char* b, char** e) { return std::strtod(b, e); });
    }
    bool Whole(long long& out) {
        return Next(out, [](const char* b, char** e) { return std::strtoll(b, e, 10); });
    }
    std::string_view rest() const { return s_.substr(at_); }
    bool Blank() {
        if (at_ >= s_.size() || s_[at_] != ' ') return false;
        ++at_;
        return true;
    }

  private:
    template <typename T, typename Parse>
    bool Next(T& out, Parse parse) {
        // Exactly one blank must come before a field: a second blank, or a blank at the line's
        // end, fails the read.
        if (!Blank() || at_ >= s_.size() || s_[at_] == ' ') return false;
        // The number ends at the next blank or at the line's end.
        const size_t end = std::min(s_.find(' ', at_), s_.size());
        const std::string field(s_.substr(at_, end - at_));
        char* stop = nullptr;
        out = parse(field.c_str(), &stop);
        // The whole field must be consumed, so "12x" fails.
        if (stop != field.c_str() + field.size()) return false;
        at_ = end;
        return true;
    }
    std::string_view s_;
    size_t at_ = 0;
};

bool StartsWith(std::string_view s, std::string_view head) {
    return s.substr(0, head.size()) == head;
}

// text <colour> <x> <y> <size> "<text>": the text runs to the line's last quote.
bool ParseText(std::string_view line, Text& t) {
    // The text after "text" starts with the blank that the cursor expects before the colour.
    NumberCursor c(line.substr(4));
    long long colour = 0;
    if (!c.Whole(colour) || !c.Real(t.x) || !c.Real(t.y) || !c.Real(t.size) || !c.Blank())
        return false;
    const std::string_view quoted = c.rest();
    // Quotes inside the text are kept: the body "a "b"" gives the text a "b".
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return false;
    t.colour = static_cast<int>(colour);
    t.text = quoted.substr(1, quoted.size() - 2);
    return true;
}

// sprite "<name>" <8 numbers>: the name runs to the line's last quote.
bool ParseSprite(std::string_view line, Sprite& s) {
    // The body begins right after "sprite ", so it must start with the opening quote.
    const std::string_view body = line.substr(7);
    const size_t close = body.rfind('"');
    // close == 0 means the only quote is the opening one.
    if (body.empty() || body.front() != '"' || close == 0 || close == std::string_view::npos)
        return false;
    s.name = body.substr(1, close - 1);
    NumberCursor c(body.substr(close + 1));
    return c.Real(s.x) && c.Real(s.y) && c.Real(s.width) && c.Real(s.height) && c.Real(s.u) &&
           c.Real(s.v) && c.Real(s.textureWidth) && c.Real(s.textureHeight) && c.rest().empty();
}

// frame <number> <window class>
bool ParseFrameEnd(std::string_view line, Frame& f) {
    NumberCursor c(line.substr(5));
    long long number = 0;
    // Frame numbers below 1 are refused, since 0 marks a frame not yet ended.
    if (!c.Whole(number) || number < 1 || !c.Blank()) return false;
    f.number = static_cast<uint64_t>(number);
    // The window class is the rest of the line and may contain blanks.
    f.window = c.rest();
    return true;
}

void AddLine(Trace& trace, std::string_view line) {
    Frame& f = trace.open;
    // order counts texts and sprites together, keeping the drawing order across both lists: after
    // two texts and a sprite, the next record gets 3.
    const int order = static_cast<int>(f.texts.size() + f.sprites.size());
    bool ok = false;
    if (StartsWith(line, "text ")) {
        Text t;
        ok = ParseText(line, t);
        if (ok) f.texts.push_back(std::move(t)), f.texts.back().order = order;
    } else if (StartsWith(line, "sprite ")) {
        Sprite s;
        ok = ParseSprite(line, s);
        if (ok) f.sprites.push_back(std::move(s)), f.sprites.back().order = order;
    } else if (StartsWith(line, "frame ")) {
        ok = ParseFrameEnd(line, f);
        if (ok) {
            // f is trace.open, so it is moved into the list and then cleared for the next frame.
            trace.frames.push_back(std::move(f));
            f = Frame{};
        }
    }
    // Unknown lines and records that fail to parse are counted and skipped.
    if (!ok) ++trace.badLines;
}

std::string ReadFrom(const std::string& path, size_t tailBytes, bool& cut) {
    // Opened at the end so that tellg gives the file's size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    cut = false;
    // A missing file gives empty text, so the trace is empty.
    if (!in) return {};
    const std::streamoff size = in.tellg();
    const std::streamoff tail = static_cast<std::streamoff>(tailBytes);
    // cut is true only when the file holds more than the tail asked for.
    cut = size > tail;
    in.seekg(cut ? size - tail : 0);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

Trace ParseTrace(std::string_view text) {
    Trace trace;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        // A last line without its newline is left out.
        if (end == std::string_view::npos) break;  // a line still being written
        AddLine(trace, text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return trace;
}

Trace ReadTrace(const std::string& path) {
    bool cut = false;
    // Half of the largest size_t still fits a signed streamoff and exceeds any file, so the whole
    // file is read.
    return ParseTrace(ReadFrom(path, static_cast<size_t>(-1) / 2, cut));
}

Trace ReadTraceTail(const std::string& path, size_t bytes) {
    bool cut = false;
    const std::string text = ReadFrom(path, bytes, cut);
    if (!cut) return ParseTrace(text);
    // Start after the first frame line: what lies before it is the end of a frame whose
    // beginning was cut off.
    size_t from = 0;
    for (;;) {
        const size_t end = text.find('\n', from);
        // Without a frame line after the first line, no whole frame remains, so the trace is
        // empty.
        if (end == std::string::npos) return {};
        // The first line may begin partway through a line, so it never counts as the frame line.
        const bool frameEnd = from > 0 && text.compare(from, 6, "frame ") == 0;
        from = end + 1;
        if (frameEnd) break;
    }
    return ParseTrace(std::string_view(text).substr(from));
}

const Frame* LastFrame(const Trace& trace, std::string_view window) {
    // Scans from the end so the most recent frame of the window is found.
    for (auto f = trace.frames.rbegin(); f != trace.frames.rend(); ++f)
        if (f->window == window) return &*f;
    return nullptr;
}

const Frame* FirstFrameWith(const Trace& trace, std::string_view text) {
    // Frames are searched in file order, so the earliest frame that shows the text is returned.
    for (const Frame& f : trace.frames)
        if (FindText(f, text) != nullptr) return &f;
    return nullptr;
}

const Text* FindText(const Frame& frame, std::string_view text, std::optional<int> colour) {
    for (const Text& t : frame.texts)
        if (t.text == text && (!colour || t.colour == *colour)) return &t;
    return nullptr;
}

int CountText(const Frame& frame, std::string_view text) {
    int n = 0;
    for (const Text& t : frame.texts) n += t.text == text;
    return n;
}

const Sprite* FindSprite(const Frame& frame, std::string_view name) {
    for (const Sprite& s : frame.sprites)
        if (s.name == name) return &s;
    return nullptr;
}

}  // namespace drawtrace
