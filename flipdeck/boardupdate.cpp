/*
 * Runs the board update. Each tick ages and shows the entries of every board, then merges any
 * fresh ground and airborne traffic blocks into the entries of the board that shows that list.
 * Entries merged during a tick reach the flaps on the next tick.
 */
#include "flipdeck/boardupdate.h"

#include <ctime>

#include "platform/process.h"
#include "runtime/config.h"
#include "runtime/sysframe.h"

namespace flip {

namespace {

void MergeBlock(const TrafficBlock& block, Entries& entries, int64_t now) {
    for (size_t i = 0; i < rt::kTrafficRecordsPerBlock; ++i) {
        const rt::TrafficRecord record = rt::TrafficRecordAt(block, i);
        // Only records with a negative identifier are merged, which matches the live test in
        // AgeAndShowEntries.
        if (record.identifier < 0) MergeTrafficRecord(record, entries, now);
    }
}

}  // namespace

void ClearAllEntries(Boards& boards) {
    boards.main.entries = Entries{};
    boards.second.entries = Entries{};
}

void BoardUpdateTick(Boards& boards, TrafficSource& source, int64_t now, bool testPattern) {
    // Without a connection the entries neither age nor change.
    if (!source.Connected()) {
        if (testPattern) ShowTestPattern(boards.main, boards.Second());
        return;
    }
    AgeAndShowEntries(boards.main.entries, boards.main);
    if (Board* second = boards.Second()) AgeAndShowEntries(second->entries, *second);

    TrafficBlock block;
    if (source.TakeFresh(kGroundList, block))
        MergeBlock(block, boards.For(kGroundList).entries, now);
    if (source.TakeFresh(kAirborneList, block)) {
        rt::ConsolePrint("\n");
        MergeBlock(block, boards.For(kAirborneList).entries, now);
    }
}

void BoardUpdateThread(Boards& boards, TrafficSource& source, const std::atomic<bool>& stop) {
    ClearAllEntries(boards);
    while (!stop.load()) {
        BoardUpdateTick(boards, source, static_cast<int64_t>(std::time(nullptr)),
                        rt::DebugOn(rt::DebugTopic::Flipdeck));
        // Sleeping in 100 ms slices lets a stop request end the thread within about 100 ms.
        for (int i = 0; i < 10 && !stop.load(); ++i) plat::SleepMs(100);
    }
}

}  // namespace flip
