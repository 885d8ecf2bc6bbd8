/*
 * Keeps the process's table of numbered variables. A receive thread fills a live copy from Update
 * datagrams, and the program reads a snapshot through GetCRd, GetCRi and GetCRc. The range lists
 * give each index its type, and ClearEntry and ApplyStartValues set the starting values.
 * InitVarTable must run before readers get anything but zeros, and each later call builds the
 * whole state anew. FreshenCopy copies live into snapshot while holding the system "DATAMUTEX" and
 * then the table mutex, but only after an update has marked the table dirty. SetCRi writes locally
 * and sends a one-item Update. Counted receive errors stop the link once there are more than five.
 */
#include "runtime/vartable.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <optional>

#include "platform/process.h"
#include "runtime/bytes.h"
#include "runtime/fixedtext.h"
#include "runtime/report.h"
#include "runtime/resource.h"
#include "runtime/simlog.h"
#include "runtime/sysframe.h"
#include "runtime/wire.h"

namespace rt {

namespace {

// Both bounds are inclusive: {20, 26} defines seven indices.
struct Range {
    int first, last;
};

// An index missing from every list stays kVarUndefined, so its value width is 0. For example, an
// incoming item for index 100 (between {93, 99} and {101, 119} of the integers) is rejected as
// BadType.
constexpr Range kReals[] = {{0, 12},    {14, 17},   {19, 19},   {27, 28},   {30, 31},   {33, 39},
                            {48, 49},   {53, 55},   {59, 68},   {73, 73},   {86, 89},   {120, 120},
                            {125, 125}, {128, 165}, {167, 167}, {174, 175}, {188, 188}, {192, 195},
                            {222, 222}, {244, 244}, {246, 249}, {255, 255}, {274, 275}};
// These two indices are the only block variables, which matches the two trafficFresh flags.
constexpr Range kBlocks[] = {{262, 263}};
constexpr Range kTexts[] = {{292, 292}, {295, 296}};
constexpr Range kIntegers[] = {
    {13, 13},   {18, 18},   {20, 26},   {29, 29},   {32, 32},   {40, 47},   {50, 52},   {56, 58},
    {69, 72},   {74, 85},   {90, 91},   {93, 99},   {101, 119}, {121, 124}, {126, 127}, {166, 166},
    {168, 173}, {176, 180}, {184, 187}, {189, 191}, {196, 221}, {223, 225}, {228, 243}, {245, 245},
    {250, 254}, {256, 261}, {264, 273}, {276, 276}, {279, 291}, {293, 293}, {297, 298}};

// Calls define once per listed index: reals, then blocks, texts and integers. Callers count the
// calls, so an index listed twice is counted twice.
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

// Wipes every field, including lastLocalWrite, so a cleared entry is never under a local-write
// hold.
void ClearEntry(VarEntry& e, int index, int type) {
    e = VarEntry{};
    e.index = index;
    e.type = type;
    CopyText(e.textValue, "nill");
}

// Covers all kVarSlots slots, including those that no list defines.
void ClearTable(VarTable& table) {
    for (int i = 0; i < kVarSlots; ++i) ClearEntry(table[i], i, kVarUndefined);
}

// Runs after the definitions, because ClearEntry would wipe these values. It sets values without
// checking each slot's type.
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

// The table's state, one per process: everything of a run, so that nothing of an
// earlier run carries over into the next; what the program and the node give it is
// kept apart (TableModule).
struct TableState {
    VarTable live;      // written by the receive thread
    VarTable snapshot;  // read by the program
    std::atomic<bool> ready{false};
    std::atomic<bool> dirty{false};  // the live table changed since the last copy
    std::atomic<int> errors{0};      // bad items received
    TrafficBlocks traffic{};
    std::array<std::atomic<bool>, 2> trafficFresh{};

    // Limits how often the received system-error line is reported.
    LineLimit limitSysError{"ParseStdUpdate() - System Error Code Received"};
    // Each flag lets its report through once per run, because a new TableState resets them.
    ReportedOnce onceRange, onceTrafficLock, onceDataMutex, onceValidate, onceGetCRd, onceGetCRi,
        onceSetCRi, onceTruncated;
};

// Outlives runs: the link, the offline choice, the traffic lock and the mutex stay across
// InitVarTable calls.
struct TableModule {
    // Given by the program and the node before the start.
    std::atomic<OfflineStore> offline{OfflineStore::Live};
    std::atomic<const TableLink*> link{nullptr};
    ResourceHandle trafficLock = nullptr;  // "Traffic", made once
    // Held while one received datagram is applied to the live table, while SetCRi
    // writes, while the snapshot is copied or read, and while the state is made anew:
    // no copy sees half a datagram.
    std::mutex mutex;
    // The first start takes the state as the process made it (a program's threads may
    // already ask TableReady); every later one makes it anew.
    std::optional<TableState> state{std::in_place};
    // Set by the first InitVarTable; from then on each call emplaces a fresh TableState.
    bool used = false;
};
TableModule g_table;

// state is built in place at start and later only re-emplaced, so it always holds a value here.
TableState& Table() {
    return *g_table.state;
}

// With no link set, the table counts as neither connected nor stopped, and Stop does nothing.
bool LinkConnected() {
    const TableLink* link = g_table.link.load();
    return link != nullptr && link->connected();
}

bool Stopped() {
    const TableLink* link = g_table.link.load();
    return link != nullptr && link->stopped();
}

void Stop() {
    const TableLink* link = g_table.link.load();
    if (link != nullptr) link->stop();
}

// One more bad item; above five the network stops.
void CountError(const char* alarmText, const char* logLine = nullptr) {
    if (Table().errors.fetch_add(1) + 1 > 5) {
        RaiseAlarm(kErrProgram, 3, alarmText);
        if (logLine != nullptr) SimLog(logLine);
        Stop();
    }
}

// The item at the cursor: its index, then a value of the width that the variable's
// type gives. (Inlined, as Apply: they are the receive thread's inner loop.)
[[gnu::always_inline]] inline ItemRead ReadItem(ByteReader& in, const VarTable& table,
                                                UpdateItem& item) {
    // Returns End only when no bytes remain before an item starts.
    if (in.Remaining() == 0) return ItemRead::End;
    if (!in.Field(item.index)) return ItemRead::Truncated;
    // The type comes from the receiver's own table, not from the datagram, so sender and receiver
    // must agree on the definitions.
    if (item.index < 0 || item.index > STD_VAR_COUNT) return ItemRead::BadIndex;
    item.type = table[item.index].type;
    const size_t width = UpdateValueWidth(item.index, item.type);
    if (width == 0) return ItemRead::BadType;
    // A short value leaves the reader failed, which is reported as Truncated rather than as a
    // partial value.
    item.value = in.Take(width);
    return in.Ok() ? ItemRead::Ok : ItemRead::Truncated;
}

[[gnu::always_inline]] inline void Apply(const UpdateItem& item, VarTable& table,
                                         TrafficBlocks& traffic, uint32_t now) {
    // Keeps ApplyUpdateItem callers, who skip ReadItem's check, inside the table.
    if (item.index < 0 || item.index >= kVarSlots) return;
    if (item.type == kVarBlock) {
        // A block goes to the traffic buffers, not the table, and a longer value is cut to the
        // buffer size.
        auto& block = traffic[TrafficSlot(item.index)];
        std::copy_n(item.value.begin(), std::min(item.value.size(), block.size()), block.begin());
        return;
    }
    VarEntry& e = table[item.index];
    // A value written locally within kLocalWriteHoldMs is not overwritten by an incoming one. The
    // unsigned subtraction stays right across tick wraparound. For example, with a write at tick
    // 1000, an update at 1000 + kLocalWriteHoldMs is ignored and one a tick later is applied. A
    // lastLocalWrite of 0 means no local write.
    if (e.lastLocalWrite != 0 && now - e.lastLocalWrite <= kLocalWriteHoldMs) return;
    // If the value is too short, Field fails and the entry keeps its old value.
    ByteReader value(item.value);
    switch (item.type) {
        case kVarInteger:
            value.Field(e.intValue);
            break;
        case kVarReal:
            value.Field(e.realValue);
            break;
        case kVarText: {
            std::array<char, 10> raw;
            if (value.Field(raw)) CopyText(e.textValue, TextOf(raw));
            break;
        }
    }
}

// Applies one item to the live table (the caller holds the table's mutex); false
// when the rest must be dropped.
bool ApplyItem(TableState& t, const UpdateItem& item, uint32_t now) {
    // The copy into a traffic block happens under the traffic lock, so a reader holding
    // LockTraffic never sees half a block. If the lock cannot be had, the datagram's remaining
    // items are dropped.
    const bool block = item.type == kVarBlock;
    if (block && !GetResource(g_table.trafficLock, "ParseStdUpdate(1)")) {
        if (t.onceTrafficLock.First()) {
            SimLog("GetResource() failed\n");
            RaiseAlarm(kErrProgram, 3, "Get Resource Failed (3)");
        }
        Stop();
        return false;
    }
    Apply(item, t.live, t.traffic, now);
    if (block) {
        // Marked fresh before the lock is released, so a reader that takes the lock next sees both
        // the data and the flag.
        t.trafficFresh[TrafficSlot(item.index)].store(true);
        ReleaseResource(g_table.trafficLock, "ParseStdUpdate(1)");
    } else if (item.index == kSysErrorVar) {
        RaiseAlarmLimited(t.limitSysError, kErrBadMessage, 3, "System Error Received",
                          Format("ParseStdUpdate() - System Error Code Received: %d\n",
                                 t.live[kSysErrorVar].intValue));
    }
    // Set even when a local-write hold skipped the value, so the next FreshenCopy runs anyway.
    t.dirty.store(true);
    return true;
}

// Alarm and log come only on the first occurrence per run, but every call stops the link.
void ReportInvalidIndex(ReportedOnce& once, const char* alarm, const char* logFmt, int index) {
    if (once.First()) {
        if (alarm != nullptr) RaiseAlarm(kErrProgram, 3, alarm);
        SimLog(Format(logFmt, index));
    }
    Stop();
}

}  // namespace

// Builds a table like InitVarTable does, but into the caller's table: it leaves the global state
// alone and does not log duplicates. Returns the number of define calls.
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

// Bytes of an item's value on the wire. 0 means the item cannot be carried: an undefined type, or
// a block at an index other than the two traffic ones.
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

// offset moves only on Ok, so after any other result it still points at the start of the failed
// item.
ItemRead NextUpdateItem(std::span<const uint8_t> payload, size_t& offset, const VarTable& table,
                        UpdateItem& item) {
    if (offset >= payload.size()) return ItemRead::End;
    ByteReader in(payload.subspan(offset));
    const ItemRead read = ReadItem(in, table, item);
    if (read == ItemRead::Ok) offset += in.Offset();
    return read;
}

bool WriteUpdateItem(ByteWriter& out, const VarEntry& entry, std::span<const uint8_t> block) {
    const size_t width = UpdateValueWidth(entry.index, entry.type);
    // Room for the 4-byte index plus the value is checked first, so a full buffer never gets half
    // an item.
    if (width == 0 || out.Remaining() < 4 + width) return false;
    out.Field(entry.index);
    switch (entry.type) {
        case kVarInteger:
            return out.Field(entry.intValue);
        case kVarReal:
            return out.Field(entry.realValue);
        case kVarText: {
            std::array<char, 10> text = entry.textValue;
            // The last byte is forced to zero, so the 10-byte text sent always ends in a
            // terminator.
            text[9] = 0;
            return out.Field(text);
        }
        default: {  // a traffic block; what the block lacks is zeros
            block = block.first(std::min(block.size(), width));
            static constexpr std::array<uint8_t, kTrafficBlockSize> kZeros{};
            // A block shorter than the width is padded with zeros up to kTrafficBlockSize, and a
            // longer one is cut.
            return out.Put(block) && out.Put(std::span(kZeros).first(width - block.size()));
        }
    }
}

// The payload is resized by exactly 4 + width first, so WriteUpdateItem always has room. An entry
// of width 0 appends nothing.
void AppendUpdateItem(std::vector<uint8_t>& payload, const VarEntry& entry,
                      std::span<const uint8_t> block) {
    const size_t width = UpdateValueWidth(entry.index, entry.type);
    if (width == 0) return;
    const size_t at = payload.size();
    payload.resize(at + 4 + width);
    ByteWriter out(std::span<uint8_t>(payload).subspan(at));
    WriteUpdateItem(out, entry, block);
}

// Takes no lock and sets no flags; the caller owns the table and traffic it passes.
void ApplyUpdateItem(const UpdateItem& item, VarTable& table, TrafficBlocks& traffic,
                     uint32_t now) {
    Apply(item, table, traffic, now);
}

void SetTableLink(const TableLink* link) {
    g_table.link.store(link);
}

// An index outside the table ends the process. A duplicate index is logged and then defined again
// with the new type.
void InitEntry(int index, int type) {
    if (index >= STD_VAR_COUNT || index < 0) {
        SimLog("InitEntry() - Index >= STD_VAR_COUNT\n");
        FatalExit(100);
    }
    VarEntry& e = Table().live[index];
    if (e.type != kVarUndefined) SimLog(Format("InitEntry() - Duplicate Index: %d\n", index));
    ClearEntry(e, index, type);
}

// Runs under the table mutex, so no datagram is applied to a half-built table. snapshot is copied
// from live so that readers see the start values before any update arrives, and ready is set last.
int InitVarTable() {
    std::lock_guard<std::mutex> lock(g_table.mutex);
    if (g_table.used) g_table.state.emplace();
    g_table.used = true;
    TableState& t = Table();
    ClearTable(t.live);
    int n = 0;
    ForEachDefinition([&](int i, int type) {
        InitEntry(i, type);
        ++n;
    });
    ApplyStartValues(t.live);
    t.snapshot = t.live;
    t.ready.store(true);
    return n;
}

bool TableReady() {
    return Table().ready.load();
}

// Registers the lock at most once; block items fail in ApplyItem if it was never made.
bool CreateTrafficLock() {
    if (g_table.trafficLock == nullptr) g_table.trafficLock = RegisterResource("Traffic");
    return g_table.trafficLock != nullptr;
}

// One tick value serves the whole datagram. Exactly h.count items are read, and any bytes after
// them are ignored. A bad item drops the rest, but items already applied stay applied.
void ParseStdUpdate(std::span<const uint8_t> datagram) {
    if (Stopped()) return;
    DatagramHeader h;
    if (!DecodeHeader(datagram, h)) return;
    const auto payload = datagram.subspan(kHeaderSize);
    const uint32_t now = plat::TickCount();
    std::lock_guard<std::mutex> lock(g_table.mutex);
    TableState& t = Table();
    ByteReader in(payload);
    for (int32_t i = 0; i < h.count; ++i) {
        UpdateItem item;
        switch (ReadItem(in, t.live, item)) {
            case ItemRead::Ok:
                if (!ApplyItem(t, item, now)) return;
                continue;
            case ItemRead::BadIndex:
                if (t.onceRange.First()) {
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
                if (t.onceTruncated.First())
                    SimLog(Format("ParseStdUpdate() - Items run past the end. Ct: %d i: %d\n",
                                  h.count, i));
                CountError("Error Threshold Exceeded",
                           "ParseStdUpdate() - Error threshold exceeded. Shutdown set\n");
                return;
        }
    }
}

void FreshenCopy() {
    TableState& t = Table();
    // Copies only after an update has marked the table dirty, so reads between datagrams cost no
    // locking.
    if (Stopped() || !t.dirty.load()) return;
    ResourceHandle dataMutex = FindSystemResource("DATAMUTEX");
    if (dataMutex == nullptr) {
        if (t.onceDataMutex.First()) {
            RaiseAlarm(kErrBadMessage, 3, "Data Mutex is NULL");
            SimLog("FreshenCopy() - DataMutex is NULL\n");
        }
        Stop();
        return;
    }
    // DATAMUTEX is taken before the table mutex. Any other path taking both must use the same
    // order.
    if (!dataMutex->Lock(std::numeric_limits<uint32_t>::max())) {
        SimLog("FreshenCopy() - Wait Failed\n");
        Stop();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(g_table.mutex);
        t.snapshot = t.live;
        t.dirty.store(false);
    }
    if (!dataMutex->Unlock()) {
        RaiseAlarm(kErrProgram, 3, "Freshen Copy Mutex Error (2)");
        SimLog("FreshenCopy() - Mutex release error. Exiting\n");
        FatalExit(100);
    }
}

// index == STD_VAR_COUNT still freshens but is reported as an index error and yields false.
// Negative or larger indices also stop the link.
bool ValidateAndFreshen(int index) {
    if (index >= 0 && index <= STD_VAR_COUNT) {
        FreshenCopy();
        if (index < STD_VAR_COUNT) return true;
        if (Table().onceValidate.First()) {
            RaiseAlarm(kErrProgram, 3, "Index Error (6)");
            SimLog(Format("ValidateAndFreshen() - Index error: %d\n", index));
        }
        return false;
    }
    ReportInvalidIndex(Table().onceValidate, "Invalid Index (5)",
                       "ValidateAndFreshen() - Invalid index: %d\n", index);
    return false;
}

// Every failure, including a table that is not yet ready, returns 0.0, which callers cannot tell
// apart from a real zero.
double GetCRd(int index) {
    if (index < 0 || index > STD_VAR_COUNT) {
        ReportInvalidIndex(Table().onceGetCRd, "Get CRd() Invalid Index",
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
        ReportInvalidIndex(Table().onceGetCRi, nullptr, "GetCRi() - Invalid index: %d\n", index);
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

// Always reads the single text variable kCduTextVar.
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

// Offline, it sets only intValue in the store chosen by SetOfflineStore: no type check, no hold
// stamp, nothing sent. Connected, it stamps lastLocalWrite so echoes and stale updates don't undo
// the write. Without echo, the snapshot keeps its old value until a later received update triggers
// FreshenCopy, because this path does not set dirty.
void SetCRi(int index, int value, bool echo) {
    if (index < 0 || index > STD_VAR_COUNT) {
        ReportInvalidIndex(Table().onceSetCRi, nullptr, "SetCRi() - Invalid index: %d\n", index);
        return;
    }
    if (!LinkConnected()) {
        std::lock_guard<std::mutex> lock(g_table.mutex);
        TableState& t = Table();
        VarTable& to = g_table.offline.load() == OfflineStore::Snapshot ? t.snapshot : t.live;
        to[index].intValue = value;
        return;
    }
    if (!TableReady() || !ValidateAndFreshen(index)) return;
    int32_t liveType = kVarUndefined;
    {
        std::lock_guard<std::mutex> lock(g_table.mutex);
        TableState& t = Table();
        VarEntry& live = t.live[index];
        liveType = live.type;
        if (liveType == kVarInteger) {
            const uint32_t now = plat::TickCount();
            live.lastLocalWrite = now;
            live.intValue = value;
            if (echo) {
                t.snapshot[index].lastLocalWrite = now;
                t.snapshot[index].intValue = value;
            }
        }
    }
    // The mismatch is reported after the lock is released.
    if (liveType != kVarInteger) {
        RaiseAlarm(kErrBadMessage, 2, "Data Type Mismatch (5)");
        SimLog(
            Format("SetCRi() - Data type mismatch for index: %d. Var Type: %d\n", index, liveType));
        return;
    }
    VarEntry sent;
    sent.index = index;
    sent.type = kVarInteger;
    sent.intValue = value;
    // Four bytes of index and four of integer: the exact size of one integer item.
    std::array<uint8_t, 8> item;
    ByteWriter out(item);
    WriteUpdateItem(out, sent);
    // The node's send fills in the sender and the manager as the receiver.
    DatagramHeader h;
    h.msgClass = kClassData;
    h.msgType = kMsgUpdate;
    h.count = 1;
    h.serial = NextSerial();
    auto datagram = BuildDatagram(h, item);
    const TableLink* link = g_table.link.load();
    if (link == nullptr || link->send(datagram) != 0) {
        SimLog(Format("SetCri() - Send Error. Serial: %d\n", h.serial));
        // Gives back the serial that the failed send used.
        PreviousSerial();
    }
}

void SetOfflineStore(OfflineStore store) {
    g_table.offline.store(store);
}

VarEntry SnapshotEntry(int index) {
    // An index outside the table yields a default entry instead of reading out of range.
    if (index < 0 || index >= STD_VAR_COUNT) return VarEntry{};
    std::lock_guard<std::mutex> lock(g_table.mutex);
    return Table().snapshot[index];
}

bool LockTraffic(const char* caller) {
    return GetResource(g_table.trafficLock, caller);
}

void UnlockTraffic(const char* caller) {
    ReleaseResource(g_table.trafficLock, caller);
}

// The span points into the current state's buffer, which keeps changing unless LockTraffic is
// held.
std::span<const uint8_t, kTrafficBlockSize> TrafficBuffer(int index) {
    return Table().traffic[TrafficSlot(index)];
}

// Set by each received block and reset only by ClearTrafficFresh.
bool TrafficFresh(int index) {
    return Table().trafficFresh[TrafficSlot(index)].load();
}

void ClearTrafficFresh(int index) {
    Table().trafficFresh[TrafficSlot(index)].store(false);
}

// Counts bad items since the last InitVarTable, which starts a new TableState.
int UpdateErrorCount() {
    return Table().errors.load();
}

}  // namespace rt
