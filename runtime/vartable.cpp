#include "runtime/vartable.h"

#include <atomic>
#include <cstring>
#include <limits>
#include <mutex>

#include "platform/process.h"
#include "runtime/bytes.h"
#include "runtime/fixedtext.h"
#include "runtime/identity.h"
#include "runtime/netnode.h"
#include "runtime/report.h"
#include "runtime/resource.h"
#include "runtime/simlog.h"
#include "runtime/sysframe.h"
#include "runtime/wire.h"

namespace rt {

namespace {

struct Range {
    int first, last;
};

constexpr Range kReals[] = {{0, 12},    {14, 17},   {19, 19},   {27, 28},   {30, 31},   {33, 39},
                            {48, 49},   {53, 55},   {59, 68},   {73, 73},   {86, 89},   {120, 120},
                            {125, 125}, {128, 165}, {167, 167}, {174, 175}, {188, 188}, {192, 195},
                            {222, 222}, {244, 244}, {246, 249}, {255, 255}, {274, 275}};
constexpr Range kBlocks[] = {{262, 263}};
constexpr Range kTexts[] = {{292, 292}, {295, 296}};
constexpr Range kIntegers[] = {
    {13, 13},   {18, 18},   {20, 26},   {29, 29},   {32, 32},   {40, 47},   {50, 52},   {56, 58},
    {69, 72},   {74, 85},   {90, 91},   {93, 99},   {101, 119}, {121, 124}, {126, 127}, {166, 166},
    {168, 173}, {176, 180}, {184, 187}, {189, 191}, {196, 221}, {223, 225}, {228, 243}, {245, 245},
    {250, 254}, {256, 261}, {264, 273}, {276, 276}, {279, 291}, {293, 293}, {297, 298}};

template <typename F>
void ForEachDefinition(F define) {
    auto each = [&](std::span<const Range> ranges, int type) {
        for (const Range& r : ranges)
            for (int i = r.first; i <= r.last; ++i) define(i, type);
    };
    each(kReals, kVarReal);
    each(kBlocks, kVarBlock);
    each(kTexts, kVarText);
    each(kIntegers, kVarInteger);
}

void ClearEntry(VarEntry& e, int index, int type) {
    e = VarEntry{};
    e.index = index;
    e.type = type;
    CopyText(e.textValue, "nill");
}

void ClearTable(VarTable& table) {
    for (int i = 0; i < kVarSlots; ++i) ClearEntry(table[i], i, kVarUndefined);
}

void ApplyStartValues(VarTable& t) {
    t[7].realValue = 29.92;
    t[11].realValue = 38.8339;
    t[12].realValue = -104.8214;
    t[167].realValue = 100.0;
    for (int i : {169, 241, 256, 293}) t[i].intValue = -1;
    for (int i : {185, 191, 207, 209, 211, 213, 230, 231, 233, 234, 180}) t[i].intValue = 1;
    t[201].intValue = 2;
    t[242].intValue = 771;  // two bytes of 3
    CopyText(t[292].textValue, "EMPTY");
    CopyText(t[295].textValue, "");
    CopyText(t[296].textValue, "");
}

VarTable g_live;
VarTable g_snapshot;
// Held while one received datagram is applied to the live table, while SetCRi
// writes, and while the snapshot is copied or read: no copy sees half a datagram.
std::mutex g_tableMutex;
std::atomic<bool> g_ready{false};
std::atomic<bool> g_dirty{false};
std::atomic<int> g_errors{0};
std::atomic<OfflineStore> g_offline{OfflineStore::Live};

ResourceHandle g_trafficLock = nullptr;
std::array<std::array<uint8_t, kTrafficBlockSize>, 2> g_traffic{};
std::atomic<bool> g_trafficFresh[2];

LineLimit g_limitSysError("ParseStdUpdate() - System Error Code Received");
ReportedOnce g_onceRange, g_onceTrafficLock, g_onceDataMutex, g_onceValidate, g_onceGetCRd,
    g_onceGetCRi, g_onceSetCRi, g_onceTruncated;

int TrafficSlot(int index) {
    return index == kTrafficAirborne ? 0 : 1;
}

// One more bad item; above five the network stops.
void CountError(const char* alarmText, const char* logLine = nullptr) {
    if (g_errors.fetch_add(1) + 1 > 5) {
        RaiseAlarm(kErrProgram, 3, alarmText);
        if (logLine != nullptr) SimLog(logLine);
        SetNetworkStop();
    }
}

bool HeldRecently(const VarEntry& e, uint32_t now) {
    return e.lastLocalWrite != 0 && now - e.lastLocalWrite <= kLocalWriteHoldMs;
}

// Applies one item to the live table; false when the rest must be dropped.
bool ApplyItem(const UpdateItem& item, uint32_t now) {
    VarEntry& e = g_live[item.index];
    const uint8_t* v = item.value.data();
    switch (item.type) {
        case kVarReal:
            if (!HeldRecently(e, now)) e.realValue = LoadLE<double>(v);
            break;
        case kVarText:
            if (!HeldRecently(e, now)) {
                std::array<char, 10> raw;
                LoadField(raw, v);
                CopyText(e.textValue, TextOf(raw));
            }
            break;
        case kVarInteger:
            if (!HeldRecently(e, now)) e.intValue = LoadLE<int32_t>(v);
            if (item.index == kSysErrorVar)
                RaiseAlarmLimited(
                    g_limitSysError, kErrBadMessage, 3, "System Error Received",
                    Format("ParseStdUpdate() - System Error Code Received: %d\n", e.intValue));
            break;
        case kVarBlock: {
            if (!GetResource(g_trafficLock, "ParseStdUpdate(1)")) {
                if (g_onceTrafficLock.First()) {
                    SimLog("GetResource() failed\n");
                    RaiseAlarm(kErrProgram, 3, "Get Resource Failed (3)");
                }
                SetNetworkStop();
                return false;
            }
            const int slot = TrafficSlot(item.index);
            std::memcpy(g_traffic[slot].data(), v, kTrafficBlockSize);
            g_trafficFresh[slot].store(true);
            ReleaseResource(g_trafficLock, "ParseStdUpdate(1)");
            break;
        }
        default:
            return false;
    }
    g_dirty.store(true);
    return true;
}

void ReportInvalidIndex(ReportedOnce& once, const char* alarm, const char* logFmt, int index) {
    if (once.First()) {
        if (alarm != nullptr) RaiseAlarm(kErrProgram, 3, alarm);
        SimLog(Format(logFmt, index));
    }
    SetNetworkStop();
}

}  // namespace

int DefineStdVariables(VarTable& table) {
    ClearTable(table);
    int n = 0;
    ForEachDefinition([&](int i, int type) {
        ClearEntry(table[i], i, type);
        ++n;
    });
    ApplyStartValues(table);
    return n;
}

size_t UpdateValueWidth(int index, int type) {
    switch (type) {
        case kVarInteger:
            return 4;
        case kVarReal:
            return 8;
        case kVarText:
            return 10;
        case kVarBlock:
            return index == kTrafficAirborne || index == kTrafficGround ? kTrafficBlockSize : 0;
        default:
            return 0;
    }
}

ItemRead NextUpdateItem(std::span<const uint8_t> payload, size_t& offset, const VarTable& table,
                        UpdateItem& item) {
    if (offset >= payload.size()) return ItemRead::End;
    if (payload.size() - offset < 4) return ItemRead::Truncated;
    item.index = LoadLE<int32_t>(payload.data() + offset);
    if (item.index < 0 || item.index > STD_VAR_COUNT) return ItemRead::BadIndex;
    item.type = table[item.index].type;
    const size_t width = UpdateValueWidth(item.index, item.type);
    if (width == 0) return ItemRead::BadType;
    if (payload.size() - offset - 4 < width) return ItemRead::Truncated;
    item.value = payload.subspan(offset + 4, width);
    offset += 4 + width;
    return ItemRead::Ok;
}

void AppendUpdateItem(std::vector<uint8_t>& payload, const VarEntry& entry,
                      std::span<const uint8_t> block) {
    const size_t width = UpdateValueWidth(entry.index, entry.type);
    if (width == 0) return;
    const size_t at = payload.size();
    payload.resize(at + 4 + width, 0);
    uint8_t* p = payload.data() + at;
    StoreLE(p, entry.index);
    switch (entry.type) {
        case kVarInteger:
            StoreLE(p + 4, entry.intValue);
            break;
        case kVarReal:
            StoreLE(p + 4, entry.realValue);
            break;
        case kVarText:
            StoreField(p + 4, entry.textValue);
            p[4 + 9] = 0;
            break;
        case kVarBlock:
            std::memcpy(p + 4, block.data(), std::min(block.size(), width));
            break;
    }
}

void InitEntry(int index, int type) {
    if (index >= STD_VAR_COUNT || index < 0) {
        SimLog("InitEntry() - Index >= STD_VAR_COUNT\n");
        FatalExit(100);
    }
    if (g_live[index].type != kVarUndefined)
        SimLog(Format("InitEntry() - Duplicate Index: %d\n", index));
    ClearEntry(g_live[index], index, type);
}

int InitVarTable() {
    std::lock_guard<std::mutex> lock(g_tableMutex);
    g_ready.store(false);
    ClearTable(g_live);
    int n = 0;
    ForEachDefinition([&](int i, int type) {
        InitEntry(i, type);
        ++n;
    });
    ApplyStartValues(g_live);
    // No traffic yet (the node runs before any reader, so without the traffic lock).
    for (auto& block : g_traffic) block.fill(0);
    for (auto& fresh : g_trafficFresh) fresh.store(false);
    g_snapshot = g_live;
    g_dirty.store(false);
    g_ready.store(true);
    return n;
}

bool TableReady() {
    return g_ready.load();
}

bool CreateTrafficLock() {
    if (g_trafficLock == nullptr) g_trafficLock = RegisterResource("Traffic");
    return g_trafficLock != nullptr;
}

void ParseStdUpdate(std::span<const uint8_t> datagram) {
    if (NetworkStopped()) return;
    DatagramHeader h;
    if (!DecodeHeader(datagram, h)) return;
    const auto payload = datagram.subspan(kHeaderSize);
    const uint32_t now = plat::TickCount();
    std::lock_guard<std::mutex> lock(g_tableMutex);
    size_t offset = 0;
    for (int32_t i = 0; i < h.count; ++i) {
        UpdateItem item;
        switch (NextUpdateItem(payload, offset, g_live, item)) {
            case ItemRead::Ok:
                if (!ApplyItem(item, now)) return;
                continue;
            case ItemRead::BadIndex:
                if (g_onceRange.First()) {
                    std::string text =
                        Format("ParseStdUpdate() - Index out of range. Ct: %d i: %d Index %d",
                               h.count, i, item.index);
                    RaiseAlarm(kErrBadMessage, 3, text.c_str());
                    SimLog(text + "\n");
                }
                CountError("Error Threshold Exceeded",
                           "ParseStdUpdate() - Error threshold exceeded. Shutdown set\n");
                return;
            case ItemRead::BadType:
                SimLog(Format("ParseStdUpdate() - Unknown datatype: %d. Index: %d\n", item.type,
                              item.index));
                RaiseAlarm(kErrBadMessage, 2, "Parse Std Update (2)");
                CountError("Parse Std Update (10)");
                return;
            case ItemRead::End:
            case ItemRead::Truncated:
                // Items announced but not (wholly) sent: what arrived whole is applied.
                if (g_onceTruncated.First())
                    SimLog(Format("ParseStdUpdate() - Items run past the end. Ct: %d i: %d\n",
                                  h.count, i));
                CountError("Error Threshold Exceeded",
                           "ParseStdUpdate() - Error threshold exceeded. Shutdown set\n");
                return;
        }
    }
}

void FreshenCopy() {
    if (NetworkStopped() || !g_dirty.load()) return;
    ResourceHandle dataMutex = FindSystemResource("DATAMUTEX");
    if (dataMutex == nullptr) {
        if (g_onceDataMutex.First()) {
            RaiseAlarm(kErrBadMessage, 3, "Data Mutex is NULL");
            SimLog("FreshenCopy() - DataMutex is NULL\n");
        }
        SetNetworkStop();
        return;
    }
    if (!dataMutex->Lock(std::numeric_limits<uint32_t>::max())) {
        SimLog("FreshenCopy() - Wait Failed\n");
        SetNetworkStop();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(g_tableMutex);
        g_snapshot = g_live;
        g_dirty.store(false);
    }
    if (!dataMutex->Unlock()) {
        RaiseAlarm(kErrProgram, 3, "Freshen Copy Mutex Error (2)");
        SimLog("FreshenCopy() - Mutex release error. Exiting\n");
        FatalExit(100);
    }
}

bool ValidateAndFreshen(int index) {
    if (index >= 0 && index <= STD_VAR_COUNT) {
        FreshenCopy();
        if (index < STD_VAR_COUNT) return true;
        if (g_onceValidate.First()) {
            RaiseAlarm(kErrProgram, 3, "Index Error (6)");
            SimLog(Format("ValidateAndFreshen() - Index error: %d\n", index));
        }
        return false;
    }
    ReportInvalidIndex(g_onceValidate, "Invalid Index (5)",
                       "ValidateAndFreshen() - Invalid index: %d\n", index);
    return false;
}

double GetCRd(int index) {
    if (index < 0 || index > STD_VAR_COUNT) {
        ReportInvalidIndex(g_onceGetCRd, "Get CRd() Invalid Index",
                           "GetCRd() - Invalid index: %d\n", index);
        return 0.0;
    }
    if (!TableReady() || !ValidateAndFreshen(index)) return 0.0;
    const VarEntry e = SnapshotEntry(index);  // reported below without the table lock
    if (e.type != kVarReal) {
        RaiseAlarm(kErrBadMessage, 2, "Data Type Mismatch (2)");
        SimLog(Format("GetCRd() - Data type mismatch for index: %d\n", index));
        return 0.0;
    }
    return e.realValue;
}

int GetCRi(int index) {
    if (index < 0 || index > STD_VAR_COUNT) {
        ReportInvalidIndex(g_onceGetCRi, nullptr, "GetCRi() - Invalid index: %d\n", index);
        return 0;
    }
    if (!TableReady() || !ValidateAndFreshen(index)) return 0;
    const VarEntry e = SnapshotEntry(index);  // reported below without the table lock
    if (e.type != kVarInteger) {
        RaiseAlarm(kErrBadMessage, 2, "Data Type Mismatch (4)");
        SimLog(Format("GetCRi() - Data type mismatch for index: %d\n", index));
        return 0;
    }
    return e.intValue;
}

std::string GetCRc() {
    if (!TableReady() || !ValidateAndFreshen(kCduTextVar)) return std::string();
    const VarEntry e = SnapshotEntry(kCduTextVar);  // reported below without the table lock
    if (e.type != kVarText) {
        RaiseAlarm(kErrBadMessage, 2, "Data Type Mismatch(8)");
        SimLog(Format("GetCRc() - Data type mismatch (%d) for index: %d\n", e.type, kCduTextVar));
        return std::string();
    }
    return std::string(TextOf(e.textValue));
}

void SetCRi(int index, int value) {
    SetCRi(index, value, true);
}

void SetCRi(int index, int value, bool echo) {
    if (index < 0 || index > STD_VAR_COUNT) {
        ReportInvalidIndex(g_onceSetCRi, nullptr, "SetCRi() - Invalid index: %d\n", index);
        return;
    }
    if (!Connected()) {
        std::lock_guard<std::mutex> lock(g_tableMutex);
        VarTable& t = g_offline.load() == OfflineStore::Snapshot ? g_snapshot : g_live;
        t[index].intValue = value;
        return;
    }
    if (!TableReady() || !ValidateAndFreshen(index)) return;
    int32_t liveType = kVarUndefined;
    {
        std::lock_guard<std::mutex> lock(g_tableMutex);
        VarEntry& live = g_live[index];
        liveType = live.type;
        if (liveType == kVarInteger) {
            const uint32_t now = plat::TickCount();
            live.lastLocalWrite = now;
            live.intValue = value;
            if (echo) {
                g_snapshot[index].lastLocalWrite = now;
                g_snapshot[index].intValue = value;
            }
        }
    }
    if (liveType != kVarInteger) {
        RaiseAlarm(kErrBadMessage, 2, "Data Type Mismatch (5)");
        SimLog(
            Format("SetCRi() - Data type mismatch for index: %d. Var Type: %d\n", index, liveType));
        return;
    }
    DatagramHeader h;
    h.msgClass = kClassData;
    h.msgType = kMsgUpdate;
    h.count = 1;
    h.serial = NextSerial();
    h.from = static_cast<int16_t>(OwnNetNodeId());
    h.to = ManagerNodeId;
    std::array<uint8_t, 8> item;
    StoreLE(item.data(), index);
    StoreLE(item.data() + 4, value);
    auto datagram = BuildDatagram(h, item);
    if (SimComXmt(datagram) != 0) {
        SimLog(Format("SetCri() - Send Error. Serial: %d\n", h.serial));
        PreviousSerial();
    }
}

void SetOfflineStore(OfflineStore store) {
    g_offline.store(store);
}

VarEntry SnapshotEntry(int index) {
    if (index < 0 || index >= STD_VAR_COUNT) return VarEntry{};
    std::lock_guard<std::mutex> lock(g_tableMutex);
    return g_snapshot[index];
}

bool LockTraffic(const char* caller) {
    return GetResource(g_trafficLock, caller);
}

void UnlockTraffic(const char* caller) {
    ReleaseResource(g_trafficLock, caller);
}

std::span<const uint8_t, kTrafficBlockSize> TrafficBuffer(int index) {
    return g_traffic[TrafficSlot(index)];
}

bool TrafficFresh(int index) {
    return g_trafficFresh[TrafficSlot(index)].load();
}

void ClearTrafficFresh(int index) {
    g_trafficFresh[TrafficSlot(index)].store(false);
}

int UpdateErrorCount() {
    return g_errors.load();
}

void ResetVarTableReports() {
    g_errors.store(0);
    for (ReportedOnce* o : {&g_onceRange, &g_onceTrafficLock, &g_onceDataMutex, &g_onceValidate,
                            &g_onceGetCRd, &g_onceGetCRi, &g_onceSetCRi, &g_onceTruncated})
        o->Reset();
}

}  // namespace rt
