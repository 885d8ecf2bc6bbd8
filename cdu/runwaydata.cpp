/*
 * Indexes the runway file once it is in memory and answers look-ups from it. IndexAirports walks
 * the airport records and keeps, for each name, the byte offsets and counts of its runway and
 * frequency entries. The entries themselves are read from the bytes only when asked for. The
 * look-ups by airport name make that airport current. The index-only getters (length, ILS,
 * frequency kind and value) read from whichever airport was made current last, so a caller names
 * the airport first.
 */
#include "cdu/runwaydata.h"

#include <array>
#include <span>
#include <unordered_map>

#include "platform/files.h"
#include "runtime/bytes.h"
#include "runtime/fixedtext.h"
#include "runtime/report.h"
#include "runtime/simlog.h"
#include "runtime/sysframe.h"

namespace cdu {

namespace {
// One airport record's head, 16 bytes; its runway entries and then its frequency entries follow it
// directly.
struct AirportHead {
    std::array<char, 8> name{};  // byte 0
    int32_t runwayCount = 0;     // byte 8
    int32_t freqCount = 0;       // byte 12
};
inline constexpr auto kAirportHeadLayout = [](auto& c, auto& r) {
    c.Field(r.name);
    c.Field(r.runwayCount);
    c.Field(r.freqCount);
    return c.Ok();
};
static_assert(rt::LayoutSize<AirportHead>(kAirportHeadLayout) == kRunwayAirportHeadSize);

struct RunwayEntry {
    int32_t length = 0;          // byte 0, feet
    int32_t ils = 0;             // byte 4, hundredths of a MHz; below 10000 none
    std::array<char, 7> name{};  // byte 8
};
inline constexpr auto kRunwayEntryLayout = [](auto& c, auto& r) {
    c.Field(r.length);
    c.Field(r.ils);
    c.Field(r.name);
    return c.Ok();
};
static_assert(rt::LayoutSize<RunwayEntry>(kRunwayEntryLayout) == kRunwayEntrySize);

struct FrequencyEntry {
    int32_t kind = 0;
    int32_t value = 0;
};
inline constexpr auto kFrequencyEntryLayout = [](auto& c, auto& r) {
    c.Field(r.kind);
    c.Field(r.value);
    return c.Ok();
};
static_assert(rt::LayoutSize<FrequencyEntry>(kFrequencyEntryLayout) == kFrequencyEntrySize);

// Where an airport's entries lie in the data.
struct AirportEntries {
    // Byte offsets into the data of the first runway entry and of the first frequency entry.
    size_t runways = 0, freqs = 0;
    int runwayCount = 0, freqCount = 0;
};

struct RunwayData {
    // Set only once bytes are in place, so a look-up can tell "no data" from "an airport without a
    // record".
    bool loaded = false;
    std::string bytes;
    // The airports of the walk up to "ENDXX" (or up to the first record that does
    // not fit the data), the first record of a name kept.
    std::unordered_map<std::string, AirportEntries> airports;
    // Empty until FindAirportInfo succeeds; an empty name means no airport is current, and current
    // then holds zero counts.
    std::string currentName;
    AirportEntries current;
} g_data;
// g_onceMissing serves both the missing-file message and the no-data look-up message; g_onceBroken
// is reset for each new data.
rt::ReportedOnce g_onceMissing, g_onceBroken;

std::span<const uint8_t> Bytes() {
    return {reinterpret_cast<const uint8_t*>(g_data.bytes.data()), g_data.bytes.size()};
}

// Rebuilds the index from the start of the bytes; the current airport is dropped first, since its
// offsets belong to the old bytes.
void IndexAirports() {
    g_data.airports.clear();
    g_data.currentName.clear();
    g_data.current = AirportEntries{};
    rt::ByteReader in(Bytes());
    for (;;) {
        AirportHead head;
        // A head that no longer fits (fewer than 16 bytes left) ends the walk as data without
        // "ENDXX".
        if (!kAirportHeadLayout(in, head)) break;
        const std::string name(rt::TextOf(head.name));
        if (name == "ENDXX") return;
        // Counts are checked against the bytes left before the walk moves on.
        const size_t left = in.Remaining();
        // The sum is taken in 64 bits so large counts cannot wrap; e.g. 2 runways and 3
        // frequencies need 2*15 + 3*8 = 54 bytes after the head. Negative counts stop the walk
        // too.
        if (head.runwayCount < 0 || head.freqCount < 0 ||
            static_cast<uint64_t>(head.runwayCount) * kRunwayEntrySize +
                    static_cast<uint64_t>(head.freqCount) * kFrequencyEntrySize >
                left)
            break;
        AirportEntries e;
        e.runways = in.Offset();
        e.runwayCount = head.runwayCount;
        e.freqs = e.runways + static_cast<size_t>(head.runwayCount) * kRunwayEntrySize;
        e.freqCount = head.freqCount;
        // try_emplace keeps the first record of a repeated name; later ones are still stepped
        // over.
        g_data.airports.try_emplace(name, e);
        in.Take(static_cast<size_t>(head.runwayCount) * kRunwayEntrySize +
                static_cast<size_t>(head.freqCount) * kFrequencyEntrySize);
    }
    // Reached only by a break, not by "ENDXX"; the airports indexed so far stay usable.
    if (g_onceBroken.First())
        rt::SimLog("LoadRunwayData() - runway data ends without ENDXX; the rest is skipped\n");
}

bool IsCurrent(std::string_view name) {
    // The empty check keeps an empty name from matching when no airport is current.
    return !g_data.currentName.empty() && g_data.currentName == name;
}

bool MakeCurrent(std::string_view name) {
    // Skips the hash look-up when the name is already current; a miss leaves the previous current
    // airport as it was.
    return IsCurrent(name) || FindAirportInfo(name);
}

template <typename Entry, typename Layout>
Entry EntryAt(size_t start, int count, int i, size_t size, Layout layout) {
    Entry e;
    // Out of range, including any index while no airport is current (counts 0), gives a default
    // entry: zero length, ILS, kind and value and an empty name. In range, the entry lies wholly
    // within the bytes because IndexAirports checked the counts.
    if (i < 0 || i >= count) return e;
    rt::ReadRecord(Bytes().subspan(start + static_cast<size_t>(i) * size), e, layout);
    return e;
}

RunwayEntry RunwayAt(int i) {
    return EntryAt<RunwayEntry>(g_data.current.runways, g_data.current.runwayCount, i,
                                kRunwayEntrySize, kRunwayEntryLayout);
}

FrequencyEntry FrequencyAt(int i) {
    return EntryAt<FrequencyEntry>(g_data.current.freqs, g_data.current.freqCount, i,
                                   kFrequencyEntrySize, kFrequencyEntryLayout);
}
}  // namespace

bool LoadRunwayData(const std::string& path) {
    std::string bytes;
    if (!plat::ReadWholeFile(plat::NativePath(path), bytes)) {
        // A failed read also drops any data loaded before, so every look-up then finds nothing.
        ClearRunwayDataForTest();
        if (g_onceMissing.First()) rt::SimLog("LoadRunwayData() - no runway data\n");
        return false;
    }
    // The logged size is the byte count plus 10, held at INT32_MAX so the cast to int cannot
    // overflow.
    const int size = static_cast<int>(std::min<size_t>(bytes.size() + 10, INT32_MAX));
    rt::SimLogF("Runway data size: %d\n", size);
    rt::ConsolePrint(rt::Format("Runway data size: %d\n", size));
    rt::ConsolePrint(rt::Format("Runway Filesize: %d\n", size));
    SetRunwayDataForTest(std::move(bytes));
    return true;
}

void SetRunwayDataForTest(std::string bytes) {
    g_data.bytes = std::move(bytes);
    g_data.loaded = true;
    // Resetting lets a broken new file be logged again.
    g_onceBroken.Reset();
    IndexAirports();
}

void ClearRunwayDataForTest() {
    g_data = RunwayData{};
}

bool FindAirportInfo(std::string_view name) {
    if (!g_data.loaded) {
        if (g_onceMissing.First()) rt::SimLog("FindAirportInfo() - RunwayData is NULL\n");
        return false;
    }
    // The name is matched exactly against the names the index keeps, with no trimming or case
    // folding.
    const auto it = g_data.airports.find(std::string(name));
    if (it == g_data.airports.end()) return false;
    g_data.currentName = std::string(name);
    g_data.current = it->second;
    return true;
}

int RunwayCount(std::string_view airport) {
    return MakeCurrent(airport) ? g_data.current.runwayCount : 0;
}

int FrequencyCount(std::string_view airport) {
    return MakeCurrent(airport) ? g_data.current.freqCount : 0;
}

std::string RunwayName(std::string_view airport, int i) {
    // An unknown airport gives an empty name; an index out of range gives the empty name of a
    // default entry.
    if (!MakeCurrent(airport)) return {};
    return std::string(rt::TextOf(RunwayAt(i).name));
}

int32_t RunwayLength(int i) {
    return RunwayAt(i).length;
}

int32_t RunwayIls(int i) {
    return RunwayAt(i).ils;
}

int32_t FrequencyKindAt(int i) {
    return FrequencyAt(i).kind;
}

int32_t FrequencyValue(int i) {
    return FrequencyAt(i).value;
}

std::string_view FrequencyKindName(int32_t kind) {
    static constexpr std::array<std::string_view, 8> kNames = {
        "UNDEF", "ATC", "UNICOM", "CLEARANCE", "GROUND", "TOWER", "APPROACH", "DEPARTURE"};
    // Kinds 1 to 7 index the table directly, e.g. 5 gives "TOWER"; 0, negative kinds and 8 or more
    // give "UNDEF".
    return kind >= 1 && kind <= 7 ? kNames[static_cast<size_t>(kind)] : kNames[0];
}

}  // namespace cdu
