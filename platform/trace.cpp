#include "platform/trace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace plat {

namespace {

struct TraceState {
    std::mutex mutex;
    bool read = false;
    FILE* file = nullptr;
};

TraceState& State() {
    static TraceState state;
    return state;
}

void OpenLocked(TraceState& s, const char* path) {
    if (s.file != nullptr) std::fclose(s.file);
    s.file = (path != nullptr && path[0] != '\0') ? std::fopen(path, "a") : nullptr;
    s.read = true;
}

}  // namespace

bool TraceOn() {
    TraceState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.read) OpenLocked(s, std::getenv("COCKPIT_TRACE"));
    return s.file != nullptr;
}

void TraceLine(std::string_view line) {
    TraceState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.read) OpenLocked(s, std::getenv("COCKPIT_TRACE"));
    if (s.file == nullptr) return;
    std::fwrite(line.data(), 1, line.size(), s.file);
    std::fputc('\n', s.file);
    std::fflush(s.file);
}

void SetTraceFile(std::string_view path) {
    TraceState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::string p(path);
    OpenLocked(s, p.c_str());
}

}  // namespace plat
