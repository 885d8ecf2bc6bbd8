// Flight plan, procedure and profile records that cross nodes, the stores that a
// node keeps of them, and the cutting of plans into datagrams. Each record's layout
// is one list of its fields (kPlanLegLayout, ...) for ReadRecord and WriteRecord.
//
// Readers copy a store out under its lock and work on the copy:
//     rt::TransferPlan plan;
//     if (rt::GetFlightPlanCopy(&plan, sizeof plan) && rt::ValidateFlightPlan(&plan)) ...
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "runtime/bytes.h"
#include "runtime/resource.h"
#include "runtime/wire.h"

namespace rt {

constexpr int kPlanLegCount = 30;
constexpr int kChunkLegCount = 10;
constexpr int kProcedureLegCount = 20;
constexpr int kProcedureRunways = 10;
constexpr size_t kPlanHeaderWireSize = 36;
constexpr size_t kPlanLegSize = 96;
constexpr size_t kProcedureSize = 2096;
constexpr size_t kProfileSize = 312;

struct PlanHeader {
    int32_t legCount = 0;                // byte 0
    int32_t serial = -1;                 // byte 4; -1: no plan
    uint8_t complete = 0;                // byte 8
    uint8_t active = 0;                  // byte 9
    std::array<char, 8> flightNumber{};  // byte 10
    std::array<char, 16> label{};        // byte 18
    std::array<uint8_t, 2> reserved0{};  // byte 34
    std::array<uint8_t, 4> reserved1{};  // in memory only
};
static_assert(sizeof(PlanHeader) == 40);

// The travelling 36 bytes of a plan header (reserved1 stays in memory).
inline constexpr auto kPlanHeaderLayout = [](auto& c, auto& h) {
    c.Field(h.legCount);
    c.Field(h.serial);
    c.Field(h.complete);
    c.Field(h.active);
    c.Field(h.flightNumber);
    c.Field(h.label);
    c.Field(h.reserved0);
    return c.Ok();
};
static_assert(LayoutSize<PlanHeader>(kPlanHeaderLayout) == kPlanHeaderWireSize);

struct PlanLeg {
    double latitude = 0.0;               // byte 0
    double longitude = 0.0;              // byte 8
    float speed = 0.0f;                  // byte 16
    float altitude = 0.0f;               // byte 20, feet
    float bearing = 0.0f;                // byte 24, to the next point
    float distance = 0.0f;               // byte 28, to the next point
    int32_t com1 = 0;                    // byte 32
    int32_t com2 = 0;                    // byte 36
    int32_t serial = 0;                  // byte 40: the plan serial of this leg
    int32_t reserved0 = 0;               // byte 44
    int16_t index = 0;                   // byte 48: position in the plan
    int16_t adf1 = 0;                    // byte 50
    int16_t adf2 = 0;                    // byte 52
    int16_t nav1 = 0;                    // byte 54, hundredths of a MHz
    int16_t nav2 = 0;                    // byte 56
    int16_t verticalSpeed = 0;           // byte 58
    int16_t obs1 = 0;                    // byte 60
    int16_t obs2 = 0;                    // byte 62
    int16_t reserved1 = 0;               // byte 64
    std::array<char, 10> name{};         // byte 66
    std::array<char, 7> nav1Name{};      // byte 76
    std::array<char, 7> nav2Name{};      // byte 83
    std::array<uint8_t, 6> reserved2{};  // byte 90
};
static_assert(sizeof(PlanLeg) == kPlanLegSize);

inline constexpr auto kPlanLegLayout = [](auto& c, auto& l) {
    c.Field(l.latitude);
    c.Field(l.longitude);
    c.Field(l.speed);
    c.Field(l.altitude);
    c.Field(l.bearing);
    c.Field(l.distance);
    c.Field(l.com1);
    c.Field(l.com2);
    c.Field(l.serial);
    c.Field(l.reserved0);
    c.Field(l.index);
    c.Field(l.adf1);
    c.Field(l.adf2);
    c.Field(l.nav1);
    c.Field(l.nav2);
    c.Field(l.verticalSpeed);
    c.Field(l.obs1);
    c.Field(l.obs2);
    c.Field(l.reserved1);
    c.Field(l.name);
    c.Field(l.nav1Name);
    c.Field(l.nav2Name);
    c.Field(l.reserved2);
    return c.Ok();
};
static_assert(LayoutSize<PlanLeg>(kPlanLegLayout) == kPlanLegSize);

struct TransferPlan {
    PlanHeader header;
    std::array<PlanLeg, kPlanLegCount> legs{};
};
static_assert(sizeof(TransferPlan) == 2920);

enum ProcedureKind : int32_t { kProcedureSid = 1, kProcedureStar = 2 };

struct TransferProcedure {
    int32_t reserved0 = 0;                                          // byte 0
    int32_t kind = 0;                                               // byte 4
    int32_t legCount = 0;                                           // byte 8, at most 20
    int32_t runwayCount = 0;                                        // byte 12
    std::array<uint8_t, 13> reserved1{};                            // byte 16
    std::array<std::array<char, 13>, kProcedureRunways> runways{};  // byte 29
    std::array<char, 13> name{};                                    // byte 159
    std::array<uint8_t, 4> reserved2{};                             // byte 172
    std::array<PlanLeg, kProcedureLegCount> legs{};                 // byte 176
};
static_assert(sizeof(TransferProcedure) == kProcedureSize);

inline constexpr auto kProcedureLayout = [](auto& c, auto& p) {
    c.Field(p.reserved0);
    c.Field(p.kind);
    c.Field(p.legCount);
    c.Field(p.runwayCount);
    c.Field(p.reserved1);
    c.Field(p.runways);
    c.Field(p.name);
    c.Field(p.reserved2);
    for (auto& leg : p.legs) kPlanLegLayout(c, leg);
    return c.Ok();
};
static_assert(LayoutSize<TransferProcedure>(kProcedureLayout) == kProcedureSize);

// The plan as last loaded from a file on a cdu, with its procedures.
struct DiskPlan {
    PlanHeader header;
    std::array<PlanLeg, kPlanLegCount> legs{};
    TransferProcedure sid;
    TransferProcedure star;
};
static_assert(sizeof(DiskPlan) == 7112);

// Opaque but for its second 32-bit word, the profile serial (-1: none yet).
struct TransferProfile {
    std::array<uint8_t, kProfileSize> bytes{};
    int32_t Serial() const;
    void SetSerial(int32_t serial);
};

// A FlightPlan or Legs payload: the plan's header and ten consecutive legs, which
// the receiver places at the index of the first.
struct PlanChunk {
    PlanHeader header;
    std::array<PlanLeg, kChunkLegCount> legs{};
};
inline constexpr auto kPlanChunkLayout = [](auto& c, auto& chunk) {
    kPlanHeaderLayout(c, chunk.header);
    for (auto& leg : chunk.legs) kPlanLegLayout(c, leg);
    return c.Ok();
};
static_assert(LayoutSize<PlanChunk>(kPlanChunkLayout) == kPlanPayloadSize);

// A SID or STAR payload: the disk plan's header and the procedure.
struct ProcedureChunk {
    PlanHeader header;
    TransferProcedure procedure;
};
inline constexpr auto kProcedureChunkLayout = [](auto& c, auto& chunk) {
    kPlanHeaderLayout(c, chunk.header);
    kProcedureLayout(c, chunk.procedure);
    return c.Ok();
};
static_assert(LayoutSize<ProcedureChunk>(kProcedureChunkLayout) == kProcedurePayloadSize);

// Registers "FlightMutex" (holder "Holder1") and "PROFILEMUTEX" when not yet done
// and empties the stores; false when the profile lock cannot be made.
bool InitTransferStores();
ResourceRecord& FlightMutex();

// The receive handlers: each takes a whole received datagram.
void StoreFlightPlan(std::span<const uint8_t> datagram);
void StoreLegs(std::span<const uint8_t> datagram);
void StoreProcedure(std::span<const uint8_t> datagram, bool star);
void StoreProfile(std::span<const uint8_t> datagram);

// True with the plan when the stored plan is complete; size must be 2920.
bool GetFlightPlanCopy(TransferPlan* buffer, size_t size);
// The stored flight plan as it stands, complete or not (for diagnostic tools).
bool GetFlightPlanAsStored(TransferPlan& out);
bool GetDiskPlanCopy(DiskPlan& out);
bool GetProfileCopy(TransferProfile& out);
bool ValidateFlightPlan(const TransferPlan* plan);
bool ValidateDiskFlightPlan(const DiskPlan* plan);

// The rules of the two validations without their alarm texts and log lines:
// what is wrong with a plan, and for a leg fault the leg's position in badLeg.
enum class PlanCheck { Ok, NoSerial, BadLegCount, LegOutOfPlace, LegOfAnotherSerial };
PlanCheck CheckFlightPlan(const TransferPlan& plan, int* badLeg = nullptr);
PlanCheck CheckDiskFlightPlan(const DiskPlan& plan, int* badLeg = nullptr);
std::string DescribePlanCheck(PlanCheck check, int badLeg);

// Datagrams of a plan as the cdu sends them, serial and sender left to the sender:
// three chunks of ten legs (FlightPlan or Legs type), each leg carrying its position
// as its index. A disk plan: its SID, its STAR, then its three Legs chunks.
std::vector<std::vector<uint8_t>> CutPlan(const PlanHeader& header,
                                          std::span<const PlanLeg, kPlanLegCount> legs,
                                          int32_t msgType);
std::vector<std::vector<uint8_t>> CutDiskPlan(const DiskPlan& plan);

// Every leg but the last gets the great-circle course (bearing) and distance to the
// next leg, as a plan's legs carry them.
void SetCoursesToNext(std::span<PlanLeg> legs);

}  // namespace rt
