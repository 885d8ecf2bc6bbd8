#include "runtime/transfer.h"

#include <cstring>
#include <mutex>

#include "runtime/bytes.h"
#include "runtime/fixedtext.h"
#include "runtime/geodesy.h"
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

// The first leg's index of a plan chunk.
int16_t FirstLegIndex(std::span<const uint8_t> payload) {
    return LoadLE<int16_t>(payload.data() + kPlanHeaderWireSize + 48);
}

void CopyChunkLegs(std::span<const uint8_t> payload, PlanLeg* legs, int first) {
    for (int i = 0; i < kChunkLegCount; ++i) {
        auto at = payload.subspan(kPlanHeaderWireSize + i * kPlanLegSize).first<kPlanLegSize>();
        legs[first + i] = DecodePlanLeg(at);
    }
}

// Copies the travelling 36 bytes of a header over a stored one.
void TakeHeader(PlanHeader& stored, std::span<const uint8_t> payload) {
    PlanHeader h = DecodePlanHeader(payload.first<kPlanHeaderWireSize>());
    h.reserved1 = stored.reserved1;
    stored = h;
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

void EncodeLegs(std::span<const PlanLeg> legs, uint8_t* out) {
    for (size_t i = 0; i < legs.size(); ++i)
        EncodePlanLeg(legs[i],
                      std::span<uint8_t, kPlanLegSize>(out + i * kPlanLegSize, kPlanLegSize));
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

void EncodePlanHeader(const PlanHeader& h, std::span<uint8_t, kPlanHeaderWireSize> out) {
    uint8_t* b = out.data();
    StoreLE(b + 0, h.legCount);
    StoreLE(b + 4, h.serial);
    b[8] = h.complete;
    b[9] = h.active;
    StoreField(b + 10, h.flightNumber);
    StoreField(b + 18, h.label);
    std::memcpy(b + 34, h.reserved0.data(), 2);
}

PlanHeader DecodePlanHeader(std::span<const uint8_t, kPlanHeaderWireSize> in) {
    const uint8_t* b = in.data();
    PlanHeader h;
    h.legCount = LoadLE<int32_t>(b + 0);
    h.serial = LoadLE<int32_t>(b + 4);
    h.complete = b[8];
    h.active = b[9];
    LoadField(h.flightNumber, b + 10);
    LoadField(h.label, b + 18);
    std::memcpy(h.reserved0.data(), b + 34, 2);
    return h;
}

void EncodePlanLeg(const PlanLeg& l, std::span<uint8_t, kPlanLegSize> out) {
    uint8_t* b = out.data();
    std::memset(b, 0, kPlanLegSize);
    StoreLE(b + 0, l.latitude);
    StoreLE(b + 8, l.longitude);
    StoreLE(b + 16, l.speed);
    StoreLE(b + 20, l.altitude);
    StoreLE(b + 24, l.bearing);
    StoreLE(b + 28, l.distance);
    StoreLE(b + 32, l.com1);
    StoreLE(b + 36, l.com2);
    StoreLE(b + 40, l.serial);
    StoreLE(b + 44, l.reserved0);
    StoreLE(b + 48, l.index);
    StoreLE(b + 50, l.adf1);
    StoreLE(b + 52, l.adf2);
    StoreLE(b + 54, l.nav1);
    StoreLE(b + 56, l.nav2);
    StoreLE(b + 58, l.verticalSpeed);
    StoreLE(b + 60, l.obs1);
    StoreLE(b + 62, l.obs2);
    StoreLE(b + 64, l.reserved1);
    StoreField(b + 66, l.name);
    StoreField(b + 76, l.nav1Name);
    StoreField(b + 83, l.nav2Name);
    std::memcpy(b + 90, l.reserved2.data(), 6);
}

PlanLeg DecodePlanLeg(std::span<const uint8_t, kPlanLegSize> in) {
    const uint8_t* b = in.data();
    PlanLeg l;
    l.latitude = LoadLE<double>(b + 0);
    l.longitude = LoadLE<double>(b + 8);
    l.speed = LoadLE<float>(b + 16);
    l.altitude = LoadLE<float>(b + 20);
    l.bearing = LoadLE<float>(b + 24);
    l.distance = LoadLE<float>(b + 28);
    l.com1 = LoadLE<int32_t>(b + 32);
    l.com2 = LoadLE<int32_t>(b + 36);
    l.serial = LoadLE<int32_t>(b + 40);
    l.reserved0 = LoadLE<int32_t>(b + 44);
    l.index = LoadLE<int16_t>(b + 48);
    l.adf1 = LoadLE<int16_t>(b + 50);
    l.adf2 = LoadLE<int16_t>(b + 52);
    l.nav1 = LoadLE<int16_t>(b + 54);
    l.nav2 = LoadLE<int16_t>(b + 56);
    l.verticalSpeed = LoadLE<int16_t>(b + 58);
    l.obs1 = LoadLE<int16_t>(b + 60);
    l.obs2 = LoadLE<int16_t>(b + 62);
    l.reserved1 = LoadLE<int16_t>(b + 64);
    LoadField(l.name, b + 66);
    LoadField(l.nav1Name, b + 76);
    LoadField(l.nav2Name, b + 83);
    std::memcpy(l.reserved2.data(), b + 90, 6);
    return l;
}

void EncodeProcedure(const TransferProcedure& p, std::span<uint8_t, kProcedureSize> out) {
    uint8_t* b = out.data();
    std::memset(b, 0, kProcedureSize);
    StoreLE(b + 0, p.reserved0);
    StoreLE(b + 4, p.kind);
    StoreLE(b + 8, p.legCount);
    StoreLE(b + 12, p.runwayCount);
    std::memcpy(b + 16, p.reserved1.data(), p.reserved1.size());
    for (int i = 0; i < kProcedureRunways; ++i) StoreField(b + 29 + 13 * i, p.runways[i]);
    StoreField(b + 159, p.name);
    std::memcpy(b + 172, p.reserved2.data(), p.reserved2.size());
    EncodeLegs(p.legs, b + 176);
}

TransferProcedure DecodeProcedure(std::span<const uint8_t, kProcedureSize> in) {
    const uint8_t* b = in.data();
    TransferProcedure p;
    p.reserved0 = LoadLE<int32_t>(b + 0);
    p.kind = LoadLE<int32_t>(b + 4);
    p.legCount = LoadLE<int32_t>(b + 8);
    p.runwayCount = LoadLE<int32_t>(b + 12);
    std::memcpy(p.reserved1.data(), b + 16, p.reserved1.size());
    for (int i = 0; i < kProcedureRunways; ++i) LoadField(p.runways[i], b + 29 + 13 * i);
    LoadField(p.name, b + 159);
    std::memcpy(p.reserved2.data(), b + 172, p.reserved2.size());
    for (int i = 0; i < kProcedureLegCount; ++i)
        p.legs[i] = DecodePlanLeg(in.subspan(176 + i * kPlanLegSize).first<kPlanLegSize>());
    return p;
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
    if (!TakeFlightMutex("GetUDPMsg(8)")) return;
    TakeHeader(g_plan.header, payload);
    if (g_plan.header.serial != g_lastPlanSerial) {
        g_plan.header.complete = 0;
        for (PlanLeg& leg : g_plan.legs) leg.serial = -1;
        g_lastPlanSerial = g_plan.header.serial;
    }
    if (g_plan.header.legCount < 1) {
        ReleaseMutex(g_flightMutex, "GetUDPMsg(8A)");
        return;
    }
    const int first = FirstLegIndex(payload);
    if (first < 0 || first > 20) {
        ReleaseMutex(g_flightMutex, "GetUDPMsg(8B)");
        RaiseAlarmLimited(g_limitPlanLeg, kErrBadMessage, 2, "Invalid Leg Number",
                          "GetUdpMsg() - Invalid leg number received in flight plan leg\n");
        return;
    }
    CopyChunkLegs(payload, g_plan.legs.data(), first);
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
    if (!TakeFlightMutex("GetUDPMsg(18)")) return;
    g_disk.header.complete = 0;
    TakeHeader(g_disk.header, payload);
    const int first = FirstLegIndex(payload);
    if (first < 0 || first > 20) {
        ReleaseMutex(g_flightMutex, "GetUDPMsg(3)");
        RaiseAlarmLimited(g_limitDiskLeg, kErrBadMessage, 2, "Invalid Leg Number",
                          "GetUdpMsg() - Invalid leg number received in disk flight plan leg\n");
        return;
    }
    CopyChunkLegs(payload, g_disk.legs.data(), first);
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
    if (!TakeFlightMutex(star ? "GetUDPMsg(15)" : "GetUDPMsg(12)")) return;
    g_disk.header.complete = 0;
    (star ? g_disk.star : g_disk.sid) =
        DecodeProcedure(payload.subspan(kPlanHeaderWireSize).first<kProcedureSize>());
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
        std::array<uint8_t, kPlanPayloadSize> payload{};
        EncodePlanHeader(
            header, std::span<uint8_t, kPlanHeaderWireSize>(payload.data(), kPlanHeaderWireSize));
        std::array<PlanLeg, kChunkLegCount> chunk;
        for (int i = 0; i < kChunkLegCount; ++i) {
            chunk[i] = legs[first + i];
            chunk[i].index = static_cast<int16_t>(first + i);
        }
        EncodeLegs(chunk, payload.data() + kPlanHeaderWireSize);
        out.push_back(DataDatagram(msgType, payload));
    }
    return out;
}

std::vector<std::vector<uint8_t>> CutDiskPlan(const DiskPlan& plan) {
    std::vector<std::vector<uint8_t>> out;
    for (const TransferProcedure* p : {&plan.sid, &plan.star}) {
        std::array<uint8_t, kProcedurePayloadSize> payload{};
        EncodePlanHeader(plan.header, std::span<uint8_t, kPlanHeaderWireSize>(payload.data(),
                                                                              kPlanHeaderWireSize));
        EncodeProcedure(*p, std::span<uint8_t, kProcedureSize>(payload.data() + kPlanHeaderWireSize,
                                                               kProcedureSize));
        out.push_back(DataDatagram(p == &plan.sid ? kMsgSid : kMsgStar, payload));
    }
    for (auto& d : CutPlan(plan.header, plan.legs, kMsgLegs)) out.push_back(std::move(d));
    return out;
}

void SetCoursesToNext(std::span<PlanLeg> legs) {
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
