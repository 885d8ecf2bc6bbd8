/*
 * Rate-limits repeated log lines per kind. Each LineLimit links itself into a global list when
 * built and unlinks when destroyed. AdmitLineAt decides each line under the kind's own mutex, and
 * FlushLineLimitsAt walks the list to close minutes that no new line arrived to close. Count lines
 * are written only after every mutex is released, through the writer set with SetLineLimitWriter
 * or else SimLog.
 */
#include "runtime/linelimit.h"

#include <atomic>
#include <vector>

#include "platform/process.h"
#include "runtime/fixedtext.h"
#include "runtime/simlog.h"

namespace rt {

namespace {

// Every kind that exists, newest first.
std::mutex g_listMutex;
LineLimit* g_limits = nullptr;
std::atomic<LineWriter> g_writer{nullptr};

// What a minute that ended left to report.
struct Count {
    uint32_t skipped = 0;
    uint32_t seconds = 0;
};

// Ends the running minute (the caller holds the kind's mutex).
Count Close(LineLimit& l, uint32_t now) {
    // Unsigned subtraction keeps the seconds right across a wrap of the tick count.
    Count c{l.skipped, (now - l.start) / 1000};
    // A minute that ended with lines counted makes the next minute start with no budget, if that
    // minute opens within 60 s.
    l.flooded = l.skipped > 0;
    l.closedAt = now;
    l.open = false;
    return c;
}

void Report(const char* label, const Count& c) {
    if (c.skipped == 0) return;
    const std::string line =
        Format("%s (repeated %u more times in %u s, not logged)\n", label, c.skipped, c.seconds);
    LineWriter writer = g_writer.load();
    if (writer != nullptr)
        writer(line);
    else
        SimLog(line);
}

}  // namespace

LineLimit::LineLimit(const char* text, uint32_t lines) : label(text), burst(lines) {
    std::lock_guard<std::mutex> lock(g_listMutex);
    next = g_limits;
    g_limits = this;
}

LineLimit::~LineLimit() {
    std::lock_guard<std::mutex> lock(g_listMutex);
    for (LineLimit** at = &g_limits; *at != nullptr; at = &(*at)->next) {
        if (*at == this) {
            *at = next;
            return;
        }
    }
}

bool AdmitLineAt(LineLimit& l, uint32_t now) {
    Count ended;
    bool admit = false;
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        // With a burst of 5, eight lines in a minute write five and count three. The first line
        // after 60 s closes that minute and reports the three. It then opens a new minute with
        // budget 0, because the flood goes on.
        if (l.open && now - l.start >= kLineWindowMs) ended = Close(l, now);
        if (!l.open) {
            // A flood that goes on is only counted; after a quiet minute lines are written.
            const bool goesOn = l.flooded && now - l.closedAt < kLineWindowMs;
            l.open = true;
            l.start = now;
            l.written = l.skipped = 0;
            l.budget = goesOn ? 0 : l.burst;
        }
        admit = l.written < l.budget;
        if (admit)
            ++l.written;
        else
            ++l.skipped;
    }
    Report(l.label, ended);
    return admit;
}

bool AdmitLine(LineLimit& l) {
    return AdmitLineAt(l, plat::TickCount());
}

void SimLogLimited(LineLimit& l, std::string_view text) {
    if (AdmitLine(l)) SimLog(text);
}

void FlushLineLimitsAt(uint32_t now, bool final) {
    // The counts are written after the list is let go: a writer may log.
    struct Ended {
        const char* label;
        Count count;
    };
    std::vector<Ended> ended;
    {
        std::lock_guard<std::mutex> list(g_listMutex);
        for (LineLimit* l = g_limits; l != nullptr; l = l->next) {
            std::lock_guard<std::mutex> lock(l->mutex);
            // Taking the list mutex and then each kind's mutex cannot deadlock with AdmitLineAt,
            // which holds only the kind's. A final flush also closes a minute shorter than 60 s,
            // but only one with lines counted.
            if (l->open && (now - l->start >= kLineWindowMs || (final && l->skipped > 0)))
                ended.push_back({l->label, Close(*l, now)});
        }
    }
    for (const Ended& e : ended) Report(e.label, e.count);
}

void FlushLineLimits(bool final) {
    FlushLineLimitsAt(plat::TickCount(), final);
}

void SetLineLimitWriter(LineWriter writer) {
    g_writer.store(writer);
}

void ResetLineLimitsForTest() {
    std::lock_guard<std::mutex> list(g_listMutex);
    for (LineLimit* l = g_limits; l != nullptr; l = l->next) {
        std::lock_guard<std::mutex> lock(l->mutex);
        l->open = l->flooded = false;
        // The links and bursts are kept, so each kind stays in the list.
        l->start = l->written = l->skipped = l->budget = l->closedAt = 0;
    }
}

}  // namespace rt
