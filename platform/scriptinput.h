// Scripted input (COCKPIT_INPUT): one event a line, "<ms> [window] <verb> <args>", with
// the verbs "key <vk>", "keyup <vk>", "click <x> <y>", "wheel <delta>", "close" (the window's
// close button), "shot <name>" (with COCKPIT_SHOT, the window's last picture as
// "<window>-<name>.png") and "quit"; times in ms from program start; the optional window name
// picks a window by title or class.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct ScriptedEvent {
    uint32_t atMs = 0;
    std::string window;  // "" for the main window
    enum class Verb { Key, KeyUp, Click, Wheel, Close, Shot, Quit } verb = Verb::Key;
    int a = 0, b = 0;  // key code, or x and y, or the wheel delta
    std::string name;  // a shot's name: 1..40 letters, digits, "-" and "_"
};

// Parses the script; lines that are empty or start with "#" are skipped. A line that
// cannot be read is reported in errors ("line N: ...") and skipped. Events come out
// sorted by time (stable for equal times).
std::vector<ScriptedEvent> ParseInputScript(std::string_view text, std::string* errors);

}  // namespace plat
