#include "runtime/transfer.h"

#include <cstring>
#include <mutex>

#include "runtime/bytes.h"
#include "runtime/fixedtext.h"
#include "runtime/report.h"
#include "runtime/simlog.h"
#include "runtime/sysframe.h"
#include "runtime/wire.h"

namespace rt {

namespace {

ResourceRecord g_flightMutex = MakeResourceRecord("FlightMutex");
ResourceHandle g_profileMutex = nullptr;

// Stores, each under its lock.
TransferPlan g_plan;
int32_t g_lastPlanSerial = -1;
DiskPlan g_disk;
TransferProfile g_profile;

enum class Received { Dropped, BadSize, Ok };

// Version check, then the payload size; payload is set when the result is Ok.
Received CheckPayload(std::span<const uint8_t> datagram, const char* caller, size_t size,
                      std::span<const uint8_t>& payload) {
    DatagramHeader h;
    if (!DecodeHeader(datagram, h) || !ValidateMsgVersion(h, caller)) return Received::Dropped;
    payload = datagram.subspan(kHeaderSize);
    return payload.size() == size ? Received::Ok : Received::BadSize;
}

bool TakeFlightMutex(const char* caller) {
    if (GetMutex(g_flightMutex, caller)) return true;
    SendAlarm(3, "SimComRcv() - Can't get FlightMutex");
    SimLog("GetUpdMsg() - Unable to get FlightMutex.\n");
    ConsolePrint("Can't get FlightMutex\n");
    return false;
}

// Faults of received records, one kind of line each.
LineLimit g_limitPlanSize("GetUDPMsg() - Flight Plan size mismatch"),
    g_limitLegsSize("GetUDPMsg() - Flight Plan Legs size mismatch"),
    g_limitSidSize("GetUDPMsg() - Flight Plan SID size mismatch"),
    g_limitStarSize("GetUDPMsg() - Flight Plan STAR size mismatch"),
    g_limitProfileSize("GetUDPMsg() - Profile size mismatch"),
    g_limitPlanLeg("GetUdpMsg() - Invalid leg number received in flight plan leg"),
    g_limitDiskLeg("GetUdpMsg() - Invalid leg number received in disk flight plan leg");

// A received plan header over a stored one; reserved1 is not sent.
void TakeHeader(PlanHeader& stored, const PlanHeader& received) {
    const std::array<uint8_t, 4> kept = stored.reserved1;
    stored = received;
    stored.reserved1 = kept;
}

// The legs of a chunk at their places in a plan, from the first's index (0..20) on.
void TakeLegs(const PlanChunk& chunk, std::span<PlanLeg, kPlanLegCount> legs, int first) {
    std::copy(chunk.legs.begin(), chunk.legs.end(), legs.begin() + first);
}

template <typename Plan>
bool LegsInPlace(const Plan& plan, int32_t serial) {
    const int n = std::min(std::max(plan.header.legCount, 0), kPlanLegCount);
    for (int i = 0; i < n; ++i)
        if (plan.legs[i].index != i && plan.legs[i].serial != serial) return false;
    return true;
}

template <typename Plan>
PlanCheck Check(const Plan& plan, int* badLeg) {
    if (plan.header.serial < 0) return PlanCheck::NoSerial;
    if (plan.header.legCount < 1 || plan.header.legCount > 29) return PlanCheck::BadLegCount;
    for (int i = 0; i < plan.header.legCount; ++i) {
        if (badLeg != nullptr) *badLeg = i;
        if (plan.legs[i].index != i) return PlanCheck::LegOutOfPlace;
        if (plan.legs[i].serial != plan.header.serial) return PlanCheck::LegOfAnotherSerial;
    }
    return PlanCheck::Ok;
}

template <typename Plan>
bool Validate(const Plan* plan, const char* const texts[8]) {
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
    h.msgClass = kClassData;
    h.msgType = msgType;
    h.count = 1;
    h.to = 2;
    return BuildDatagram(h, payload);
}

}  // namespace

int32_t TransferProfile::Serial() const {
    return LoadLE<int32_t>(bytes.data() + 4);
}

void TransferProfile::SetSerial(int32_t serial) {
    StoreLE(bytes.data() + 4, serial);
}

bool InitTransferStores() {
    if (g_flightMutex.handle == nullptr) RegisterResource(g_flightMutex);
    if (g_profileMutex == nullptr) {
        g_profileMutex = FindSystemResource("PROFILEMUTEX");
        if (g_profileMutex == nullptr) g_profileMutex = RegisterSystemResource("PROFILEMUTEX");
    }
    {
        RecordLock lock(g_flightMutex, "InitUDP()");
        g_plan = TransferPlan{};
        g_plan.header.legCount = 0;
        g_plan.header.serial = -1;
        g_lastPlanSerial = -1;
        g_disk = DiskPlan{};
    }
    SetHolder(g_flightMutex, "Holder1");
    {
        ResourceLock lock(g_profileMutex, "InitUDP()");
        g_profile = TransferProfile{};
        g_profile.SetSerial(-1);
    }
    return g_profileMutex != nullptr;
}

ResourceRecord& FlightMutex() {
    return g_flightMutex;
}

void StoreFlightPlan(std::span<const uint8_t> datagram) {
    std::span<const uint8_t> payload;
    const Received r = CheckPayload(datagram, "FlightPlan", kPlanPayloadSize, payload);
    if (r == Received::Dropped) return;
    if (r == Received::BadSize) {
        RaiseAlarmLimited(g_limitPlanSize, kErrBadMessage, 3, "Flight Plan Size Mismatch",
                          "GetUDPMsg() - Flight Plan size mismatch\n");
        return;
    }
    PlanChunk chunk;
    ReadRecord(payload, chunk, kPlanChunkLayout);
    if (!TakeFlightMutex("GetUDPMsg(8)")) return;
    TakeHeader(g_plan.header, chunk.header);
    if (g_plan.header.serial != g_lastPlanSerial) {
        g_plan.header.complete = 0;
        for (PlanLeg& leg : g_plan.legs) leg.serial = -1;
        g_lastPlanSerial = g_plan.header.serial;
    }
    if (g_plan.header.legCount < 1) {
        ReleaseMutex(g_flightMutex, "GetUDPMsg(8A)");
        return;
    }
    const int first = chunk.legs[0].index;
    if (first < 0 || first > 20) {
        ReleaseMutex(g_flightMutex, "GetUDPMsg(8B)");
        RaiseAlarmLimited(g_limitPlanLeg, kErrBadMessage, 2, "Invalid Leg Number",
                          "GetUdpMsg() - Invalid leg number received in flight plan leg\n");
        return;
    }
    TakeLegs(chunk, g_plan.legs, first);
    if (first < 20) {
        ReleaseMutex(g_flightMutex, "GetUDPMsg(8C)");
        return;
    }
    if (!LegsInPlace(g_plan, g_lastPlanSerial)) {
        g_plan.header.complete = 0;
        ReleaseMutex(g_flightMutex, "GetUDPMsg(8D)");
    } else {
        g_plan.header.complete = 1;
        ReleaseMutex(g_flightMutex, "GetUDPMsg(8E)");
    }
}

void StoreLegs(std::span<const uint8_t> datagram) {
    std::span<const uint8_t> payload;
    const Received r = CheckPayload(datagram, "Legs", kPlanPayloadSize, payload);
    if (r == Received::Dropped) return;
    if (r == Received::BadSize) {
        RaiseAlarmLimited(g_limitLegsSize, kErrBadMessage, 3, "Flight Plan Legs Size Mismatch",
                          "GetUDPMsg() - Flight Plan Legs size mismatch\n");
        return;
    }
    PlanChunk chunk;
    ReadRecord(payload, chunk, kPlanChunkLayout);
    if (!TakeFlightMutex("GetUDPMsg(18)")) return;
    g_disk.header.complete = 0;
    TakeHeader(g_disk.header, chunk.header);
    const int first = chunk.legs[0].index;
    if (first < 0 || first > 20) {
        ReleaseMutex(g_flightMutex, "GetUDPMsg(3)");
        RaiseAlarmLimited(g_limitDiskLeg, kErrBadMessage, 2, "Invalid Leg Number",
                          "GetUdpMsg() - Invalid leg number received in disk flight plan leg\n");
        return;
    }
    TakeLegs(chunk, g_disk.legs, first);
    if (!LegsInPlace(g_disk, -1)) {
        g_disk.header.complete = 0;
        ReleaseMutex(g_flightMutex, "GetUDPMsg(18B)");
    } else {
        g_disk.header.complete = 1;
        ReleaseMutex(g_flightMutex, "GetUDPMsg(18C)");
    }
}

void StoreProcedure(std::span<const uint8_t> datagram, bool star) {
    const char* name = star ? "STAR" : "SID";
    std::span<const uint8_t> payload;
    const Received r = CheckPayload(datagram, name, kProcedurePayloadSize, payload);
    if (r == Received::Dropped) return;
    if (r == Received::BadSize) {
        if (star)
            RaiseAlarmLimited(g_limitStarSize, kErrBadMessage, 3, "Flight Plan STAR Size Mismatch",
                              "GetUDPMsg() - Flight Plan STAR size mismatch\n");
        else
            RaiseAlarmLimited(g_limitSidSize, kErrBadMessage, 3, "Flight Plan SID Size Mismatch",
                              "GetUDPMsg() - Flight Plan SID size mismatch\n");
        return;
    }
    ProcedureChunk chunk;
    ReadRecord(payload, chunk, kProcedureChunkLayout);
    if (!TakeFlightMutex(star ? "GetUDPMsg(15)" : "GetUDPMsg(12)")) return;
    g_disk.header.complete = 0;
    (star ? g_disk.star : g_disk.sid) = chunk.procedure;
    ReleaseMutex(g_flightMutex, star ? "GetUDPMsg(15A)" : "GetUDPMsg(12A)");
}

void StoreProfile(std::span<const uint8_t> datagram) {
    std::span<const uint8_t> payload;
    const Received r = CheckPayload(datagram, "Profile", kProfilePayloadSize, payload);
    if (r == Received::Dropped) return;
    if (r == Received::BadSize) {
        RaiseAlarmLimited(g_limitProfileSize, kErrBadMessage, 2, "Profile Size Mismatch",
                          "GetUDPMsg() - Profile size mismatch\n");
        return;
    }
    if (!GetResource(g_profileMutex, "GetUDPMsg(10)")) {
        RaiseAlarm(kErrProgram, 3, "Get Profile Mutex Fail");
        SimLog("GetUpdMsg() - Unable to get ProfileMutex.\n");
        return;
    }
    std::memcpy(g_profile.bytes.data(), payload.data(), kProfileSize);
    ReleaseResource(g_profileMutex, "GetUDPMsg(10A)");
}

bool GetFlightPlanCopy(TransferPlan* buffer, size_t size) {
    if (size != sizeof(TransferPlan) || buffer == nullptr) {
        SimLog("GetFlightPlanCopy() - Invalid size\n");
        RaiseAlarm(kErrBadMessage, 2, "Invalid Flight Plan Size");
        return false;
    }
    if (!GetMutex(g_flightMutex, "GetFlightPlanCopy()")) {
        SimLog("GetFlightPlanCopy() - get resouece failed\n");
        return false;
    }
    const bool complete = g_plan.header.complete != 0;
    if (complete) *buffer = g_plan;
    ReleaseMutex(g_flightMutex, "GetFlightPlanCopy()");
    return complete;
}

bool GetFlightPlanAsStored(TransferPlan& out) {
    RecordLock lock(g_flightMutex, "GetFlightPlanAsStored()");
    if (!lock.Held()) return false;
    out = g_plan;
    return true;
}

bool GetDiskPlanCopy(DiskPlan& out) {
    RecordLock lock(g_flightMutex, "GetDiskPlanCopy(1)", "GetDiskPlanCopy(2)");
    if (!lock.Held()) return false;
    out = g_disk;
    return true;
}

bool GetProfileCopy(TransferProfile& out) {
    ResourceLock lock(g_profileMutex, "GetProfileCopy()");
    if (!lock.Held()) return false;
    out = g_profile;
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
    for (const TransferProcedure* p : {&plan.sid, &plan.star}) {
        const ProcedureChunk chunk{plan.header, *p};
        std::array<uint8_t, kProcedurePayloadSize> payload{};
        WriteRecord(payload, chunk, kProcedureChunkLayout);
        out.push_back(DataDatagram(p == &plan.sid ? kMsgSid : kMsgStar, payload));
    }
    for (auto& d : CutPlan(plan.header, plan.legs, kMsgLegs)) out.push_back(std::move(d));
    return out;
}

}  // namespace rt
