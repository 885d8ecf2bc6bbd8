// The shared variable table: the node's mirror of the manager's variables, a live
// table written by the receive thread and a snapshot that the program reads.
//
// Program threads read values with GetCRd / GetCRi / GetCRc (each refreshes the
// snapshot first when the live table changed) and change an integer with SetCRi,
// which also sends it to the manager. The two traffic blocks (262 airborne, 263
// ground; 20 records of 80 bytes, see runtime/traffic.h) live outside the table:
//
//     if (rt::LockTraffic("Caller")) {
//         auto block = rt::TrafficBuffer(rt::kTrafficAirborne);  // read only here
//         ... rt::TrafficRecordAt(block, i) ...
//         rt::ClearTrafficFresh(rt::kTrafficAirborne);
//         rt::UnlockTraffic("Caller");
//     }
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "runtime/bytes.h"
#include "runtime/traffic.h"

namespace rt {

constexpr int STD_VAR_COUNT = 299;
constexpr int kVarSlots = 309;  // room in each table block
constexpr int kDefinedVarCount = 289;
constexpr int kTrafficAirborne = 262;
constexpr int kTrafficGround = 263;
constexpr int kSysErrorVar = 285;
constexpr int kCduTextVar = 292;
constexpr uint32_t kLocalWriteHoldMs = 250;

enum VarType : int32_t {
    kVarUndefined = -1,
    kVarInteger = 2,
    kVarReal = 3,
    kVarBlock = 4,
    kVarText = 5,
};

struct VarEntry {
    uint32_t lastLocalWrite = 0;  // tick of the last change made by this node
    uint32_t reserved0 = 0;
    double realValue = 0.0;
    int32_t index = 0;
    int32_t type = kVarUndefined;
    int32_t intValue = 0;
    std::array<char, 10> textValue{};
    std::array<char, 18> reserved1{};
};
static_assert(sizeof(VarEntry) == 56);

using VarTable = std::array<VarEntry, kVarSlots>;
static_assert(sizeof(VarTable) == 17304);

// Defines the 289 variables with their types and start values in a table of its
// own (the manager keeps one); returns the number defined.
int DefineStdVariables(VarTable& table);

// Bytes of an update item's value for a variable of the type (block only for the
// traffic blocks); 0 when such an item cannot be read.
size_t UpdateValueWidth(int index, int type);

// The two traffic blocks beside a table: 262 (airborne) and 263 (ground).
using TrafficBlocks = std::array<std::array<uint8_t, kTrafficBlockSize>, 2>;
// The block of 262 or 263 among them; any other index gives the ground block.
inline size_t TrafficSlot(int index) {
    return index == kTrafficAirborne ? 0 : 1;
}

// One item of an Update payload: the variable's index and its value, whose width
// both ends know from the variable's type.
struct UpdateItem {
    int32_t index = 0;
    int32_t type = kVarUndefined;
    std::span<const uint8_t> value;
};
enum class ItemRead { Ok, End, BadIndex, BadType, Truncated };
// Reads the item at offset (types taken from the table) and moves offset past it.
// BadIndex: index outside 0..299; BadType: no readable type; Truncated: the item
// runs past the payload's end.
ItemRead NextUpdateItem(std::span<const uint8_t> payload, size_t& offset, const VarTable& table,
                        UpdateItem& item);
// Writes one item with the value of the entry (or the block for 262 / 263); false,
// and nothing written, when the entry's type has no item or the item does not fit.
bool WriteUpdateItem(ByteWriter& out, const VarEntry& entry, std::span<const uint8_t> block = {});
// The same at the end of a payload.
void AppendUpdateItem(std::vector<uint8_t>& payload, const VarEntry& entry,
                      std::span<const uint8_t> block = {});
// Applies a read item to a table and its traffic blocks: the node's live table and
// the manager's own copy alike. The value goes into the variable's entry (a text cut
// to nine characters), a block into its traffic block. An entry that this node changed
// itself within the last 250 ms before `now` (a tick count) keeps its value.
void ApplyUpdateItem(const UpdateItem& item, VarTable& table, TrafficBlocks& traffic, uint32_t now);

// What the table asks of the network node: whether it is connected, the sending of a
// datagram to the manager (0 when sent), and the network stop flag, which the table's
// faults set and which ends the applying of updates. The node installs it when it
// starts; without it the table is offline (SetCRi sends nothing) and never stopped.
struct TableLink {
    bool (*connected)();
    int (*send)(std::span<uint8_t> datagram);
    bool (*stopped)();
    void (*stop)();
};
// The link lives as long as the process (nullptr: none).
void SetTableLink(const TableLink* link);

// The node's own table, made anew with everything of the table's state: types and
// start values, the snapshot, the traffic blocks (empty, not fresh), the flags, the
// error count and the reported-once messages. What the program and the node gave it
// stays (SetOfflineStore, SetTableLink, the "Traffic" lock). Runs before the program's
// threads read the table.
int InitVarTable();
void InitEntry(int index, int type);
bool TableReady();
// Makes the "Traffic" lock; false when it has no handle.
bool CreateTrafficLock();

// Applies the items of a received Update datagram to the live table.
void ParseStdUpdate(std::span<const uint8_t> datagram);
void FreshenCopy();
bool ValidateAndFreshen(int index);

double GetCRd(int index);
int GetCRi(int index);
std::string GetCRc();  // the text of variable 292
// Sets an integer here and at the manager; the snapshot takes it at once.
void SetCRi(int index, int value);
// The chart's form: with echo false the snapshot waits for its next refresh.
void SetCRi(int index, int value, bool echo);

// Where SetCRi keeps a value while the node is not connected: the live table (the
// default, as the cdu does) or the snapshot (the chart).
enum class OfflineStore { Live, Snapshot };
void SetOfflineStore(OfflineStore store);

// A copy of one snapshot entry (diagnostic tools); index 0..298.
VarEntry SnapshotEntry(int index);

bool LockTraffic(const char* caller);
void UnlockTraffic(const char* caller);
// The buffer of 262 or 263 (any other index gives the ground block); read under
// LockTraffic only.
std::span<const uint8_t, kTrafficBlockSize> TrafficBuffer(int index);
bool TrafficFresh(int index);
void ClearTrafficFresh(int index);

int UpdateErrorCount();

}  // namespace rt
