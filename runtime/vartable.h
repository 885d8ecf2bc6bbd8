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

// One item of an Update payload.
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
// Appends one item with the value of the entry (or the block for 262 / 263).
void AppendUpdateItem(std::vector<uint8_t>& payload, const VarEntry& entry,
                      std::span<const uint8_t> block = {});

// The node's own table, its traffic blocks empty and not fresh.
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
// Test seam: clears the error count and the reported-once flags.
void ResetVarTableReports();

}  // namespace rt
