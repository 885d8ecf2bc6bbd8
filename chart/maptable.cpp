/*
 * Holds the process's map table, the chart lock and the run's directory paths, and gives checked
 * access to table records. GetMapPtr is the range check: it logs, sets a system error and returns
 * nullptr for an index outside the table. CheckMapPtr is the stricter check that follows it,
 * ending the process when a record is missing or was never marked valid. The path helpers turn the
 * configured maps directory text into a native folder relative to the kept working directory.
 */
#include "chart/maptable.h"

#include "platform/files.h"
#include "platform/process.h"
#include "runtime/fixedtext.h"
#include "runtime/simlog.h"
#include "runtime/sysframe.h"

namespace chart {

namespace {

constexpr int32_t kErrBadIndex = 13;
constexpr int kBadRecordExit = 777;

MapTable& Table() {
    // Allocated on the heap and never deleted, so references to the table stay good until the
    // process ends.
    static MapTable* table = new MapTable();  // about 200 kB; lives for the process
    return *table;
}

}  // namespace

std::mutex& ChartLock() {
    static std::mutex lock;
    return lock;
}

MapTable& Maps() {
    return Table();
}

void ClearMapTable() {
    MapTable& t = Table();
    // Each record goes back to its defaults, which also frees its tile vector and clears damaged,
    // so a map refused before may be tried again.
    for (auto& slot : t.slots)
        for (MapRecord& r : slot) r = MapRecord{};
    t.counts.fill(0);
    t.total = 0;
}

// Slot 4 is never returned. An unknown number gives kNoScale (100), which GetMapPtr refuses as out
// of range.
int ScaleIndexOf(int scaleNumber) {
    switch (scaleNumber) {
        case 0:
            return 0;
        case 1:
            return 1;
        case 5:
            return 2;
        case 10:
            return 3;
        default:
            return kNoScale;
    }
}

MapRecord* GetMapPtr(int scaleIndex, int mapIndex) {
    // Both indices are checked before indexing, because the std::array indexing below does no
    // bounds check.
    if (scaleIndex < 0 || scaleIndex >= kScaleSlots) {
        rt::SimLogF("GetMapPtr() - Invalid ScaleIndex: %d\n", scaleIndex);
        rt::SetSysError(kErrBadIndex);
        return nullptr;
    }
    if (mapIndex < 0 || mapIndex >= kMapsPerScale) {
        rt::SimLogF("GetMapPtr() - Invalid MapIndex: %d\n", mapIndex);
        rt::SetSysError(kErrBadIndex);
        return nullptr;
    }
    return &Table().slots[static_cast<size_t>(scaleIndex)][static_cast<size_t>(mapIndex)];
}

void CheckMapPtr(const MapRecord* record, int scaleIndex, int mapIndex, const char* caller) {
    // A good record returns at once; otherwise the message is shown and logged before the exit, so
    // the cause is recorded.
    if (record != nullptr && record->valid) return;
    const char* form = record == nullptr ? "NULL MapPtr: Location: %s  Collection: %d Index: %d"
                                         : "Invalid MapPtr: Location: %s  Collection: %d Index: %d";
    const std::string text = rt::Format(form, caller, scaleIndex, mapIndex);
    rt::ShowMessage(nullptr, text, "Error");
    rt::SimLog(text + "\n");
    plat::ExitProcess(kBadRecordExit);
}

ChartPaths& Paths() {
    static ChartPaths paths;
    return paths;
}

std::string DataDirectoryFor(std::string_view workDir) {
    // These are exact, case-sensitive comparisons: only these three spellings match, and any other
    // spelling of the same folder gives an empty result.
    if (workDir == "c:\\D3D\\Chart\\Release" || workDir == "c:\\D3D\\Chart\\Debug" ||
        workDir == "c:\\D3D\\Chart")
        return "C:\\D3D\\Chart\\Data\\";
    return {};
}

std::string DefaultMapsDir(std::string_view workDir) {
    return plat::JoinPath(workDir, "Maps");
}

std::string ResolveMapsDir(std::string_view configured, std::string_view workDir) {
    if (configured.empty()) return {};
    // The default text is returned unchanged, without passing through NativePath.
    if (configured == DefaultMapsDir(workDir)) return std::string(configured);
    // configured is not empty here, so front() is valid.
    if (configured.front() == '\\' || configured.front() == '/')
        return plat::NativePath(configured);
    // Example: "maps" with working directory W becomes W joined with the native form of "maps".
    return plat::JoinPath(workDir, plat::NativePath(configured));
}

}  // namespace chart
