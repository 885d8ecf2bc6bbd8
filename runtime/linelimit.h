// Bounds on log lines that a sender on the network can repeat at will (a flood of
// empty, replayed or forged datagrams): of one kind of line, the first few of a
// minute are written, the rest only counted, and the count is written as one line
// when the minute is over. A kind goes on being counted minute by minute for as long
// as the flood lasts; after a quiet minute its next lines are written again.
#pragma once

#include <cstdint>
#include <mutex>
#include <string_view>

namespace rt {

constexpr uint32_t kLineBurst = 5;         // lines of one kind written in a minute
constexpr uint32_t kLineWindowMs = 60000;  // the minute

// One kind of line, usually a member of a module's state: each joins the list that
// the flush walks for as long as it exists.
struct LineLimit {
    explicit LineLimit(const char* label, uint32_t burst = kLineBurst);
    ~LineLimit();
    LineLimit(const LineLimit&) = delete;
    LineLimit& operator=(const LineLimit&) = delete;

    const char* label;  // names the kind in the count line
    uint32_t burst;
    std::mutex mutex;   // held for a few assignments, never while writing
    bool open = false;  // a minute is running, since start
    uint32_t start = 0;
    uint32_t written = 0;   // lines of this minute written
    uint32_t skipped = 0;   // lines of this minute only counted
    uint32_t budget = 0;    // lines this minute may write
    bool flooded = false;   // the last minute ended with lines counted
    uint32_t closedAt = 0;  // when it ended
    LineLimit* next = nullptr;
};

// True when one more line of the kind is to be written (the caller writes it).
// A count line of a minute that ended is written first.
bool AdmitLine(LineLimit& limit);
bool AdmitLineAt(LineLimit& limit, uint32_t nowMs);
// Writes the text through SimLog when the kind admits it.
void SimLogLimited(LineLimit& limit, std::string_view text);

// Writes the count line of every kind whose minute is over (the network's monitor
// thread calls it each turn, so a flood that stopped is still reported); `final`
// writes what is counted however short the minute was (at the end of the network).
void FlushLineLimits(bool final = false);
void FlushLineLimitsAt(uint32_t nowMs, bool final);

// Where count lines go: SimLog unless set (a program that mirrors its log on the
// console gives its own writer).
using LineWriter = void (*)(std::string_view line);
void SetLineLimitWriter(LineWriter writer);

// Test seam: every kind starts afresh.
void ResetLineLimitsForTest();

}  // namespace rt
