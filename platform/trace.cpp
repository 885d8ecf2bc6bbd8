/*
 * Keeps one process-wide trace file behind a mutex and appends draw records to it. The first
 * TraceOn reads COCKPIT_TRACE once, and SetTraceFile can later replace or close the file. Each
 * writer checks TraceOn, flattens its text fields to one line and hands a printf format to
 * WriteLine, which formats outside the lock and writes and flushes under it, so lines from
 * different threads do not interleave.
 */
#include "platform/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace plat {

namespace {

struct TraceState {
    std::mutex mutex;
    // Set once the environment has been consulted; after that only SetTraceFile changes the file.
    bool read = false;
    FILE* file = nullptr;
};

TraceState& State() {
    static TraceState state;
    return state;
}

// The caller holds the mutex. Any open file is closed first, and a null or empty path leaves the
// trace off. Marking the state read stops TraceOn from reopening the file from the environment
// afterwards.
void OpenLocked(TraceState& s, const char* path) {
    if (s.file != nullptr) std::fclose(s.file);
    s.file = (path != nullptr && path[0] != '\0') ? std::fopen(path, "a") : nullptr;
    s.read = true;
}

// The text with every control character as '?': a record never spans two lines.
std::string OneLine(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return s;
}

// Formats and appends one line (and its line end) while the trace is on.
[[gnu::format(printf, 1, 2)]] void WriteLine(const char* format, ...) {
    va_list args, copy;
    va_start(args, format);
    va_copy(copy, args);
    // Measures the length on a copy, since a va_list can be walked only once; the second vsnprintf
    // then fills the string's n characters, its buffer holding size()+1 bytes for the terminator.
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(line.data(), line.size() + 1, format, args);
    va_end(args);
    line += '\n';
    TraceState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Checked again under the lock, since SetTraceFile may have closed the file after the caller's
    // TraceOn; each line is flushed so readers see it at once.
    if (s.file == nullptr) return;
    std::fwrite(line.data(), 1, line.size(), s.file);
    std::fflush(s.file);
}

}  // namespace

bool TraceOn() {
    TraceState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.read) OpenLocked(s, std::getenv("COCKPIT_TRACE"));
    return s.file != nullptr;
}

void TraceText(int colour, double x, double y, double size, std::string_view text) {
    if (!TraceOn()) return;
    const std::string t = OneLine(text);
    WriteLine("text %d %.2f %.2f %.3f \"%s\"", colour, x, y, size, t.c_str());
}

void TraceSprite(std::string_view name, double x, double y, double width, double height, double u,
                 double v, double textureWidth, double textureHeight) {
    if (!TraceOn()) return;
    const std::string n = OneLine(name);
    WriteLine("sprite \"%s\" %.2f %.2f %.2f %.2f %.3f %.3f %.3f %.3f", n.c_str(), x, y, width,
              height, u, v, textureWidth, textureHeight);
}

void TraceFrame(uint64_t number, std::string_view windowClass) {
    if (!TraceOn()) return;
    const std::string w = OneLine(windowClass);
    WriteLine("frame %llu %s", static_cast<unsigned long long>(number), w.c_str());
}

void SetTraceFile(std::string_view path) {
    TraceState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::string p(path);
    OpenLocked(s, p.c_str());
}

}  // namespace plat
