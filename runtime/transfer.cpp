/*
 * Keeps a node's received flight data: the transfer plan, the disk plan with its SID and STAR, and
 * the profile. It also cuts plans back into datagrams for sending. Each Store function checks the
 * header and payload size, decodes the payload, then updates its store under that store's lock.
 * The plans use the FlightMutex record and the profile uses the system-wide PROFILEMUTEX. Plans
 * arrive as leg chunks, and completeness is set from a leg check after a chunk is stored. Readers
 * copy whole stores under the same locks, and InitTransferStores registers both locks and rebuilds
 * the stores.
 */
#include "runtime/transfer.h"

#include <cstring>
#include <mutex>
#include <optional>

#include "runtime/bytes.h"
#include "runtime/fixedtext.h"
#include "runtime/geodesy.h"
#include "runtime/report.h"
#include "runtime/simlog.h"
#include "runtime/sysframe.h"
#include "runtime/wire.h"

namespace rt {

namespace {

// The stores of a node, made anew with their line kinds by InitTransferStores; each
// store under its lock.
struct TransferStores {
    TransferPlan plan;            // "FlightMutex"
    // Serial of the plan whose chunks are being collected. Starting at -1 makes the first plan
    // received always count as new.
    int32_t lastPlanSerial = -1;  // "FlightMutex"
    DiskPlan disk;                // "FlightMutex"
    TransferProfile profile;      // "PROFILEMUTEX"

    // Faults of received records, one kind of line each.
    LineLimit limitPlanSize{"GetUDPMsg() - Flight Plan size mismatch"},
        limitLegsSize{"GetUDPMsg() - Flight Plan Legs size mismatch"},
        limitSidSize{"GetUDPMsg() - Flight Plan SID size mismatch"},
        limitStarSize{"GetUDPMsg() - Flight Plan STAR size mismatch"},
        limitProfileSize{"GetUDPMsg() - Profile size mismatch"},
        limitPlanLeg{"GetUdpMsg() - Invalid leg number received in flight plan leg"},
        limitDiskLeg{"GetUdpMsg() - Invalid leg number received in disk flight plan leg"};

    // Until a profile is received, its serial reads -1.
    TransferStores() { profile.SetSerial(-1); }
};

struct TransferModule {
    // The locks, registered once.
    ResourceRecord flightMutex = MakeResourceRecord("FlightMutex");
    ResourceHandle profileMutex = nullptr;
    // Built at start so that Stores() works before InitTransferStores, which rebuilds it under
    // both locks.
    std::optional<TransferStores> stores{std::in_place};
};
TransferModule g_transfer;

TransferStores& Stores() {
    return *g_transfer.stores;
}

// Dropped means the header could not be decoded or its version was rejected, and no size alarm
// follows. BadSize means a good header with the wrong payload length.
enum class Received { Dropped, BadSize, Ok };

// Version check, then the payload size; payload is set when the result is Ok.
Received CheckPayload(std::span<const uint8_t> datagram, const char* caller, size_t size,
                      std::span<const uint8_t>& payload) {
    DatagramHeader h;
    if (!DecodeHeader(datagram, h) || !ValidateMsgVersion(h, caller)) return Received::Dropped;
    // The payload is everything after the header, and its length must match exactly. One extra
    // byte, for example, gives BadSize.
    payload = datagram.subspan(kHeaderSize);
    return payload.size() == size ? Received::Ok : Received::BadSize;
}

bool TakeFlightMutex(const char* caller) {
    // On failure it raises a class-3 alarm and writes log and console lines. The caller then
    // returns without touching the stores.
    if (GetMutex(FlightMutex(), caller)) return true;
    SendAlarm(3, "SimComRcv() - Can't get FlightMutex");
    SimLog("GetUpdMsg() - Unable to get FlightMutex.\n");
    ConsolePrint("Can't get FlightMutex\n");
    return false;
}

// A received plan header over a stored one; reserved1 is not sent.
void TakeHeader(PlanHeader& stored, const PlanHeader& received) {
    // The stored reserved1 bytes are saved before the assignment and put back after it, so each
    // received header leaves them as they were.
    const std::array<uint8_t, 4> kept = stored.reserved1;
    stored = received;
    stored.reserved1 = kept;
}

// The legs of a chunk at their places in a plan, from the first's index (0..20) on.
void TakeLegs(const PlanChunk& chunk, std::span<PlanLeg, kPlanLegCount> legs, int first) {
    // The chunk's legs overwrite the plan's legs from slot first onward. Callers check that first
    // is 0..20 before calling.
    std::copy(chunk.legs.begin(), chunk.legs.end(), legs.begin() + first);
}

template <typename Plan>
bool LegsInPlace(const Plan& plan, int32_t serial) {
    // The leg count is clamped to 0..kPlanLegCount, so a bad count in a received header never
    // indexes past the legs array.
    const int n = std::min(std::max(plan.header.legCount, 0), kPlanLegCount);
    for (int i = 0; i < n; ++i)
        if (plan.legs[i].index != i && plan.legs[i].serial != serial) return false;
    return true;
}

template <typename Plan>
PlanCheck Check(const Plan& plan, int* badLeg) {
    // Returns the first fault found. In order: no serial, a count outside 1..29, then leg by leg
    // an index unequal to its slot or a serial unequal to the header's. For example, legCount 3
    // with legs[1].index 2 gives LegOutOfPlace and badLeg 1.
    if (plan.header.serial < 0) return PlanCheck::NoSerial;
    if (plan.header.legCount < 1 || plan.header.legCount > 29) return PlanCheck::BadLegCount;
    for (int i = 0; i < plan.header.legCount; ++i) {
        // badLeg holds the leg being checked. After Ok it is legCount − 1, and it is not written
        // when the check stops before the leg loop.
        if (badLeg != nullptr) *badLeg = i;
        if (plan.legs[i].index != i) return PlanCheck::LegOutOfPlace;
        if (plan.legs[i].serial != plan.header.serial) return PlanCheck::LegOfAnotherSerial;
    }
    return PlanCheck::Ok;
}

template <typename Plan>
bool Validate(const Plan* plan, const char* const texts[8]) {
    // texts holds pairs: texts[2k] is the alarm text and texts[2k+1] the log line. k is 0 for
    // null, 1 for count, 2 for place and 3 for serial.
    auto fail = [&](int k) {
        SendAlarm(3, texts[2 * k]);
        SimLog(texts[2 * k + 1]);
        return false;
    };
    if (plan == nullptr) return fail(0);
    switch (Check(*plan, nullptr)) {
        case PlanCheck::Ok:
            return true;
        case PlanCheck::NoSerial:
            // A plan with no serial yet fails without any alarm or log line.
            return false;
        case PlanCheck::BadLegCount:
            return fail(1);
        case PlanCheck::LegOutOfPlace:
            return fail(2);
        case PlanCheck::LegOfAnotherSerial:
            return fail(3);
    }
    return false;
}

std::vector<uint8_t> DataDatagram(int32_t msgType, std::span<const uint8_t> payload) {
    DatagramHeader h;
    // Fixed header for outgoing data: one record per datagram, with the destination field set to
    // 2.
    h.msgClass = kClassData;
    h.msgType = msgType;
    h.count = 1;
    h.to = 2;
    return BuildDatagram(h, payload);
}

}  // namespace

int32_t TransferProfile::Serial() const {
    // The serial sits in bytes 4..7 of the raw profile as little-endian, so it reads the same on
    // any host.
    return LoadLE<int32_t>(bytes.data() + 4);
}

void TransferProfile::SetSerial(int32_t serial) {
    StoreLE(bytes.data() + 4, serial);
}

bool InitTransferStores() {
    TransferModule& t = g_transfer;
    // Each lock is made only while its handle is unset, so a second call reuses both.
    if (t.flightMutex.handle == nullptr) RegisterResource(t.flightMutex);
    if (t.profileMutex == nullptr) {
        // Looked up first, so a PROFILEMUTEX already made under that name is reused; a new one is
        // registered only if the lookup finds none.
        t.profileMutex = FindSystemResource("PROFILEMUTEX");
        if (t.profileMutex == nullptr) t.profileMutex = RegisterSystemResource("PROFILEMUTEX");
    }
    {
        // The stores are rebuilt while both locks are held, so no reader copies half-reset stores.
        // The flight lock is taken first, then the profile lock.
        RecordLock flight(t.flightMutex, "InitUDP()");
        ResourceLock profile(t.profileMutex, "InitUDP()");
        t.stores.emplace();
    }
    SetHolder(t.flightMutex, "Holder1");
    // True only when the profile lock exists.
    return t.profileMutex != nullptr;
}

ResourceRecord& FlightMutex() {
    return g_transfer.flightMutex;
}

void StoreFlightPlan(std::span<const uint8_t> datagram) {
    TransferStores& stores = Stores();
    std::span<const uint8_t> payload;
    const Received r = CheckPayload(datagram, "FlightPlan", kPlanPayloadSize, payload);
    if (r == Received::Dropped) return;
    if (r == Received::BadSize) {
        // A size fault raises its alarm through this store's LineLimit for that line kind, and the
        // stores are left untouched.
        RaiseAlarmLimited(stores.limitPlanSize, kErrBadMessage, 3, "Flight Plan Size Mismatch",
                          "GetUDPMsg() - Flight Plan size mismatch\n");
        return;
    }
    PlanChunk chunk;
    ReadRecord(payload, chunk, kPlanChunkLayout);
    if (!TakeFlightMutex("GetUDPMsg(8)")) return;
    TakeHeader(stores.plan.header, chunk.header);
    // A new serial starts a fresh plan. Completeness is cleared and every leg gets serial -1, so
    // legs of the previous plan fail the serial check.
    if (stores.plan.header.serial != stores.lastPlanSerial) {
        stores.plan.header.complete = 0;
        for (PlanLeg& leg : stores.plan.legs) leg.serial = -1;
        stores.lastPlanSerial = stores.plan.header.serial;
    }
    // A header with no legs is stored, but the chunk's legs are not.
    if (stores.plan.header.legCount < 1) {
        ReleaseMutex(FlightMutex(), "GetUDPMsg(8A)");
        return;
    }
    const int first = chunk.legs[0].index;
    // The index comes from the chunk's first leg. Out of range, the lock is released before the
    // alarm, and nothing is copied.
    if (first < 0 || first > 20) {
        ReleaseMutex(FlightMutex(), "GetUDPMsg(8B)");
        RaiseAlarmLimited(stores.limitPlanLeg, kErrBadMessage, 2, "Invalid Leg Number",
                          "GetUdpMsg() - Invalid leg number received in flight plan leg\n");
        return;
    }
    TakeLegs(chunk, stores.plan.legs, first);
    // Chunks starting below leg 20 only fill their slots. Only the chunk starting at leg 20 leads
    // to the completeness check.
    if (first < 20) {
        ReleaseMutex(FlightMutex(), "GetUDPMsg(8C)");
        return;
    }
    if (!LegsInPlace(stores.plan, stores.lastPlanSerial)) {
        stores.plan.header.complete = 0;
        ReleaseMutex(FlightMutex(), "GetUDPMsg(8D)");
    } else {
        stores.plan.header.complete = 1;
        ReleaseMutex(FlightMutex(), "GetUDPMsg(8E)");
    }
}

void StoreLegs(std::span<const uint8_t> datagram) {
    TransferStores& stores = Stores();
    std::span<const uint8_t> payload;
    const Received r = CheckPayload(datagram, "Legs", kPlanPayloadSize, payload);
    if (r == Received::Dropped) return;
    if (r == Received::BadSize) {
        RaiseAlarmLimited(stores.limitLegsSize, kErrBadMessage, 3, "Flight Plan Legs Size Mismatch",
                          "GetUDPMsg() - Flight Plan Legs size mismatch\n");
        return;
    }
    PlanChunk chunk;
    ReadRecord(payload, chunk, kPlanChunkLayout);
    if (!TakeFlightMutex("GetUDPMsg(18)")) return;
    // The disk plan is marked incomplete before its header is replaced. Unlike the transfer plan,
    // it gets no serial reset.
    stores.disk.header.complete = 0;
    TakeHeader(stores.disk.header, chunk.header);
    const int first = chunk.legs[0].index;
    if (first < 0 || first > 20) {
        ReleaseMutex(FlightMutex(), "GetUDPMsg(3)");
        RaiseAlarmLimited(stores.limitDiskLeg, kErrBadMessage, 2, "Invalid Leg Number",
                          "GetUdpMsg() - Invalid leg number received in disk flight plan leg\n");
        return;
    }
    TakeLegs(chunk, stores.disk.legs, first);
    // The disk plan's completeness is recomputed after every legs chunk, not only after the one
    // starting at leg 20.
    if (!LegsInPlace(stores.disk, -1)) {
        stores.disk.header.complete = 0;
        ReleaseMutex(FlightMutex(), "GetUDPMsg(18B)");
    } else {
        stores.disk.header.complete = 1;
        ReleaseMutex(FlightMutex(), "GetUDPMsg(18C)");
    }
}

void StoreProcedure(std::span<const uint8_t> datagram, bool star) {
    TransferStores& stores = Stores();
    const char* name = star ? "STAR" : "SID";
    std::span<const uint8_t> payload;
    const Received r = CheckPayload(datagram, name, kProcedurePayloadSize, payload);
    if (r == Received::Dropped) return;
    if (r == Received::BadSize) {
        if (star)
            RaiseAlarmLimited(stores.limitStarSize, kErrBadMessage, 3,
                              "Flight Plan STAR Size Mismatch",
                              "GetUDPMsg() - Flight Plan STAR size mismatch\n");
        else
            RaiseAlarmLimited(stores.limitSidSize, kErrBadMessage, 3,
                              "Flight Plan SID Size Mismatch",
                              "GetUDPMsg() - Flight Plan SID size mismatch\n");
        return;
    }
    ProcedureChunk chunk;
    ReadRecord(payload, chunk, kProcedureChunkLayout);
    if (!TakeFlightMutex(star ? "GetUDPMsg(15)" : "GetUDPMsg(12)")) return;
    // Any SID or STAR chunk clears the disk plan's completeness until a later legs chunk sets it
    // again.
    stores.disk.header.complete = 0;
    (star ? stores.disk.star : stores.disk.sid) = chunk.procedure;
    ReleaseMutex(FlightMutex(), star ? "GetUDPMsg(15A)" : "GetUDPMsg(12A)");
}

void StoreProfile(std::span<const uint8_t> datagram) {
    TransferStores& stores = Stores();
    std::span<const uint8_t> payload;
    const Received r = CheckPayload(datagram, "Profile", kProfilePayloadSize, payload);
    if (r == Received::Dropped) return;
    if (r == Received::BadSize) {
        RaiseAlarmLimited(stores.limitProfileSize, kErrBadMessage, 2, "Profile Size Mismatch",
                          "GetUDPMsg() - Profile size mismatch\n");
        return;
    }
    if (!GetResource(g_transfer.profileMutex, "GetUDPMsg(10)")) {
        RaiseAlarm(kErrProgram, 3, "Get Profile Mutex Fail");
        SimLog("GetUpdMsg() - Unable to get ProfileMutex.\n");
        return;
    }
    // Copies the raw profile bytes as received, under the system-wide PROFILEMUTEX rather than
    // FlightMutex.
    std::memcpy(stores.profile.bytes.data(), payload.data(), kProfileSize);
    ReleaseResource(g_transfer.profileMutex, "GetUDPMsg(10A)");
}

bool GetFlightPlanCopy(TransferPlan* buffer, size_t size) {
    TransferStores& stores = Stores();
    // Any size other than sizeof(TransferPlan), or a null buffer, is refused with an alarm and a
    // log line.
    if (size != sizeof(TransferPlan) || buffer == nullptr) {
        SimLog("GetFlightPlanCopy() - Invalid size\n");
        RaiseAlarm(kErrBadMessage, 2, "Invalid Flight Plan Size");
        return false;
    }
    if (!GetMutex(FlightMutex(), "GetFlightPlanCopy()")) {
        SimLog("GetFlightPlanCopy() - get resouece failed\n");
        return false;
    }
    const bool complete = stores.plan.header.complete != 0;
    // The buffer is written only when the plan is complete, and the return value says whether it
    // was.
    if (complete) *buffer = stores.plan;
    ReleaseMutex(FlightMutex(), "GetFlightPlanCopy()");
    return complete;
}

// Unlike GetFlightPlanCopy, this copies the stored plan whatever its completeness.
bool GetFlightPlanAsStored(TransferPlan& out) {
    TransferStores& stores = Stores();
    RecordLock lock(FlightMutex(), "GetFlightPlanAsStored()");
    if (!lock.Held()) return false;
    out = stores.plan;
    return true;
}

bool GetDiskPlanCopy(DiskPlan& out) {
    TransferStores& stores = Stores();
    // Released under a different caller name than the one it was taken with.
    RecordLock lock(FlightMutex(), "GetDiskPlanCopy(1)", "GetDiskPlanCopy(2)");
    if (!lock.Held()) return false;
    out = stores.disk;
    return true;
}

bool GetProfileCopy(TransferProfile& out) {
    TransferStores& stores = Stores();
    ResourceLock lock(g_transfer.profileMutex, "GetProfileCopy()");
    if (!lock.Held()) return false;
    out = stores.profile;
    return true;
}

bool ValidateFlightPlan(const TransferPlan* plan) {
    static const char* const kTexts[8] = {
        "VFP() - Null Pointer",         "ValidateFlightPlan() - NULL pointer.\n",
        "VFP() - Bad LegCount",         "ValidateFlightPlan() - Bad leg count\n",
        "VFP() - Bad Leg Serial",       "ValidateFlightPlan() - Bad leg serial\n",
        "VFP() - Different Leg Serial", "ValidateFlightPlan() - Different leg serial\n"};
    return Validate(plan, kTexts);
}

bool ValidateDiskFlightPlan(const DiskPlan* plan) {
    static const char* const kTexts[8] = {
        "VDFP() - Null Pointer",         "ValidateDiskFlightPlan() - Null pointer.\n",
        "VDFP() - Bad LegCount",         "ValidateDiskFlightPlan() - Bad leg count.\n",
        "VDFP() - Bad Leg Serial",       "ValidateDiskFlightPlan() - Bad leg serial.\n",
        "VDFP() - Different Leg Serial", "ValidateDiskFlightPlan() - Different leg serial.\n"};
    return Validate(plan, kTexts);
}

PlanCheck CheckFlightPlan(const TransferPlan& plan, int* badLeg) {
    return Check(plan, badLeg);
}

PlanCheck CheckDiskFlightPlan(const DiskPlan& plan, int* badLeg) {
    return Check(plan, badLeg);
}

std::string DescribePlanCheck(PlanCheck check, int badLeg) {
    switch (check) {
        case PlanCheck::Ok:
            return "valid";
        case PlanCheck::NoSerial:
            return "no plan serial";
        case PlanCheck::BadLegCount:
            return "leg count not 1..29";
        case PlanCheck::LegOutOfPlace:
            return Format("leg %d out of place", badLeg);
        case PlanCheck::LegOfAnotherSerial:
            return Format("leg %d of another plan serial", badLeg);
    }
    return "?";
}

std::vector<std::vector<uint8_t>> CutPlan(const PlanHeader& header,
                                          std::span<const PlanLeg, kPlanLegCount> legs,
                                          int32_t msgType) {
    std::vector<std::vector<uint8_t>> out;
    // Each chunk carries the full header. Each leg's index is rewritten to its slot number, so the
    // index sent is the slot whatever the source held.
    for (int first = 0; first < kPlanLegCount; first += kChunkLegCount) {
        PlanChunk chunk;
        chunk.header = header;
        for (int i = 0; i < kChunkLegCount; ++i) {
            chunk.legs[i] = legs[first + i];
            chunk.legs[i].index = static_cast<int16_t>(first + i);
        }
        std::array<uint8_t, kPlanPayloadSize> payload{};
        WriteRecord(payload, chunk, kPlanChunkLayout);
        out.push_back(DataDatagram(msgType, payload));
    }
    return out;
}

std::vector<std::vector<uint8_t>> CutDiskPlan(const DiskPlan& plan) {
    std::vector<std::vector<uint8_t>> out;
    // Emits the SID, then the STAR, then the legs chunks. The message type follows from which
    // procedure is being cut.
    for (const TransferProcedure* p : {&plan.sid, &plan.star}) {
        const ProcedureChunk chunk{plan.header, *p};
        std::array<uint8_t, kProcedurePayloadSize> payload{};
        WriteRecord(payload, chunk, kProcedureChunkLayout);
        out.push_back(DataDatagram(p == &plan.sid ? kMsgSid : kMsgStar, payload));
    }
    for (auto& d : CutPlan(plan.header, plan.legs, kMsgLegs)) out.push_back(std::move(d));
    return out;
}

void SetCoursesToNext(std::span<PlanLeg> legs) {
    // Each leg gets the bearing and distance to the leg after it. The last leg is left unchanged,
    // and fewer than two legs change nothing.
    for (size_t k = 0; k + 1 < legs.size(); ++k) {
        PlanLeg& a = legs[k];
        const PlanLeg& b = legs[k + 1];
        a.bearing =
            static_cast<float>(BearingDeg(a.latitude, a.longitude, b.latitude, b.longitude));
        a.distance =
            static_cast<float>(DistanceNm(a.latitude, a.longitude, b.latitude, b.longitude));
    }
}

}  // namespace rt
