/*
 * Turns the COCKPIT_INPUT script text into events sorted by time. ParseInputScript cuts the text
 * at newlines, Words splits each line at blanks, tabs and carriage returns, and ParseLine fills
 * one ScriptedEvent from the words, answering false for any line it cannot use.
 */
#include "platform/scriptinput.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace plat {

namespace {

// Returns views into the line, not copies, so they are valid only while the script text is.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

template <typename T>
bool Number(std::string_view word, T& out) {
    // from_chars takes no leading blanks or "+", and the end check refuses trailing text: "12x"
    // fails, and so do values out of range for T.
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && end == word.data() + word.size();
}

bool ParseLine(const std::vector<std::string_view>& w, ScriptedEvent& ev) {
    if (w.size() < 2 || !Number(w[0], ev.atMs)) return false;
    size_t i = 1;
    auto isVerb = [](std::string_view s) {
        return s == "key" || s == "keyup" || s == "click" || s == "wheel" || s == "close" ||
               s == "shot" || s == "quit";
    };
    // When the second word is not a verb it is the window name: in "100 main key 13", main is the
    // window and key the verb.
    if (!isVerb(w[i])) ev.window = std::string(w[i++]);
    if (i >= w.size()) return false;
    std::string_view verb = w[i++];
    size_t args = w.size() - i;
    if (verb == "quit") {
        ev.verb = ScriptedEvent::Verb::Quit;
        // Quit and close take no arguments; any extra word makes the line fail.
        return args == 0;
    }
    if (verb == "close") {
        ev.verb = ScriptedEvent::Verb::Close;
        return args == 0;
    }
    if (verb == "shot") {
        // The name becomes part of a file name: no path separators, dots or blanks.
        ev.verb = ScriptedEvent::Verb::Shot;
        if (args != 1 || w[i].size() > 40) return false;
        for (char c : w[i])
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
        ev.name = std::string(w[i]);
        return true;
    }
    if (verb == "click") {
        ev.verb = ScriptedEvent::Verb::Click;
        return args == 2 && Number(w[i], ev.a) && Number(w[i + 1], ev.b);
    }
    ev.verb = verb == "key"     ? ScriptedEvent::Verb::Key
              : verb == "keyup" ? ScriptedEvent::Verb::KeyUp
                                : ScriptedEvent::Verb::Wheel;
    if (args != 1 || !Number(w[i], ev.a)) return false;
    // Key codes must lie in 1..255, while a wheel delta may be any int, including a negative one;
    // "0 key 256" fails.
    return ev.verb == ScriptedEvent::Verb::Wheel || (ev.a > 0 && ev.a < 256);
}

}  // namespace

std::vector<ScriptedEvent> ParseInputScript(std::string_view text, std::string* errors) {
    std::vector<ScriptedEvent> events;
    int lineNo = 0;
    size_t pos = 0;
    // The <= also reads a last line without a newline; text ending in a newline yields a final
    // empty line, which is skipped.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        auto w = Words(line);
        // Words never yields an empty word, so w[0][0] is in range.
        if (w.empty() || w[0][0] == '#') continue;
        ScriptedEvent ev;
        if (ParseLine(w, ev)) {
            events.push_back(std::move(ev));
        } else if (errors != nullptr) {
            *errors +=
                "line " + std::to_string(lineNo) + ": cannot read \"" + std::string(line) + "\"\n";
        }
    }
    // The stable sort keeps events with equal times in script order.
    std::stable_sort(
        events.begin(), events.end(),
        [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.atMs < b.atMs; });
    return events;
}

}  // namespace plat
