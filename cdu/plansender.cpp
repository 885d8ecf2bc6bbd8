#include "cdu/plansender.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cdu/flightplan.h"
#include "platform/process.h"
#include "runtime/fixedtext.h"
#include "runtime/netnode.h"
#include "runtime/simlog.h"
#include "runtime/sysframe.h"
#include "runtime/transfer.h"
#include "runtime/wire.h"

namespace cdu {

namespace {

SenderState g_sender;
std::atomic<bool> g_sendRequested{false};

constexpr uint32_t kPassMs = 1000;
constexpr uint32_t kDatagramGapMs = 10;

using Datagrams = std::vector<std::vector<uint8_t>>;

// Each datagram with the node's next message serial, 10 ms after the one before. Without
// the manager nothing can go out: the datagrams are dropped at once.
void SendAll(Datagrams& datagrams) {
    if (!rt::Connected()) return;
    for (auto& d : datagrams) {
        rt::DatagramHeader h;
        if (!rt::DecodeHeader(d, h)) continue;
        h.serial = rt::NextSerial();
        rt::EncodeHeader(h, d);
        if (rt::SimComXmt(d) != 0) rt::PreviousSerial();
        plat::SleepMs(kDatagramGapMs);
    }
}

// A received procedure's leg count must lie within its 20 legs.
bool ProcedureCountsFit(const rt::DiskPlan& plan) {
    auto fits = [](int32_t n) { return n >= 0 && n <= rt::kProcedureLegCount; };
    return fits(plan.sid.legCount) && fits(plan.star.legCount);
}

// The plan this cdu sent last, come back through the manager: the receiver's complete
// byte and the header's bytes that stay in memory aside, the same bytes.
bool IsOwnPlan(const rt::DiskPlan& received) {
    if (!g_sender.diskSent) return false;
    rt::DiskPlan echo = received;
    echo.header.complete = g_sender.lastSentDisk.header.complete;
    echo.header.reserved1 = g_sender.lastSentDisk.header.reserved1;
    return std::memcmp(&echo, &g_sender.lastSentDisk, sizeof echo) == 0;
}

void StampSerial(rt::DiskPlan& plan, int32_t serial) {
    plan.header.serial = serial;
    for (auto& leg : plan.legs) leg.serial = serial;
    for (auto& leg : plan.sid.legs) leg.serial = serial;
    for (auto& leg : plan.star.legs) leg.serial = serial;
}

}  // namespace

SenderState& Sender() {
    return g_sender;
}

bool TakeOverDiskPlan() {
    // One copy: the plan validated is the plan taken.
    rt::DiskPlan received;
    if (!rt::GetDiskPlanCopy(received)) {
        rt::SimLog("GetDiskPlanCopy() - get resource failed\n");
        return false;
    }
    const int32_t serial = received.header.serial;
    if (received.header.complete == 0 || serial == g_sender.lastTakenSerial) return false;
    if (IsOwnPlan(received)) return false;
    // Until all its chunks are in, a plan may fail its check: it is looked at again in the
    // next pass, and reported once.
    const bool firstSight = serial != g_sender.lastSeenSerial;
    g_sender.lastSeenSerial = serial;
    g_sender.otherCdu = true;
    if (firstSight) {
        rt::SimLog("SendFlightPlanThread() - Left CDU exists, terminating FP updates\n");
        rt::ConsolePrint(rt::Format("FP from other CDU. Serial: %d\n", serial));
    }
    // Checked quietly in every pass; the check's alarm and log lines once per serial.
    if (!ProcedureCountsFit(received) || rt::CheckDiskFlightPlan(received) != rt::PlanCheck::Ok) {
        if (firstSight) {
            rt::ValidateDiskFlightPlan(&received);
            rt::ConsolePrint("SendFlightPlanThread() - Invalid flight plan received\n");
            rt::SimLog("SendFlightPlanThread() - Invalid flight plan received\n");
        }
        return false;
    }
    rt::ConsolePrint("FP is valid\n");
    rt::RecordLock lock(DiskFPMutex(), "SendFlightPlanThread()");
    if (!lock.Held()) return false;
    PlanState& plan = Plan();
    plan.WorkingPlan = received;
    plan.legsStale = true;
    const int count = received.header.legCount;
    const std::string route = std::string(rt::TextOf(received.legs[0].name)) + " " +
                              std::string(rt::TextOf(received.legs[count - 1].name));
    rt::CopyText(plan.CoRouteName, route);
    g_sender.lastTakenSerial = serial;
    StampSerial(plan.WorkingPlan, ++plan.serialCounter);
    g_sender.lastSentSerial = plan.serialCounter;
    return true;
}

bool SendDispPlan() {
    Datagrams out;
    int32_t serial = 0;
    {
        rt::RecordLock disk(DiskFPMutex(), "SendDispPlan()");
        if (!disk.Held()) return false;
        rt::RecordLock sys(SysFPMutex(), "SendFlightPlanThread");
        if (!sys.Held()) return false;
        PlanState& plan = Plan();
        const rt::PlanHeader& w = plan.WorkingPlan.header;
        const bool complete = w.complete != 0 && w.active == 1;
        if (!complete && !(w.legCount == 0 && w.active == 1)) return false;
        RebuildWhenStale();
        rt::PlanHeader h = plan.DisplayPlan.header;
        h.complete = h.legCount > 0 ? 1 : 0;
        out = rt::CutPlan(h, plan.DisplayPlan.legs, rt::kMsgFlightPlan);
        if (!complete) out.resize(1);  // the empty plan: its first ten slots
        serial = w.serial;
    }
    SendAll(out);
    g_sender.lastSentSerial = serial;
    return true;
}

bool SendDiskPlan() {
    rt::DiskPlan copy;
    {
        rt::RecordLock disk(DiskFPMutex(), "SendDiskPlan");
        if (!disk.Held()) return false;
        const rt::PlanHeader& w = Plan().WorkingPlan.header;
        if (w.complete == 0 || w.active != 1) return false;
        copy = Plan().WorkingPlan;
    }
    copy.sid.kind = rt::kProcedureSid;
    copy.star.kind = rt::kProcedureStar;
    g_sender.lastSentDisk = copy;
    for (int i = 0; i < rt::kPlanLegCount; ++i)  // as the Legs datagrams carry them
        g_sender.lastSentDisk.legs[i].index = static_cast<int16_t>(i);
    g_sender.diskSent = true;
    Datagrams out = rt::CutDiskPlan(copy);
    SendAll(out);
    return true;
}

void RequestPlanSend() {
    g_sendRequested = true;
}

void SendFlightPlanPass(uint32_t nowMs) {
    TakeOverDiskPlan();
    int32_t serial = 0, count = 0;
    bool active = false;
    {
        rt::RecordLock disk(DiskFPMutex(), "SendFlightPlanThread()");
        if (!disk.Held()) return;
        const rt::PlanHeader& w = Plan().WorkingPlan.header;
        serial = w.serial;
        count = w.legCount;
        active = w.active == 1;
    }
    // A changed plan goes out at once; only an active one is sent, so only it is rebuilt.
    // The periodic sends count from the last send, so a plan goes again ten seconds after
    // its activation.
    const bool requested = g_sendRequested.exchange(false);
    if ((serial != g_sender.lastSentSerial || requested) && count >= 1 && active) {
        RefreshDisplayLegs("SendFlightPlanThread()", true);
        SendDispPlan();
        SendDiskPlan();
        g_sender.periodicSent = true;
        g_sender.lastPeriodicMs = nowMs;
    } else if (!g_sender.otherCdu &&
               (!g_sender.periodicSent || nowMs - g_sender.lastPeriodicMs > kResendMs)) {
        SendDispPlan();
        SendDiskPlan();
        g_sender.periodicSent = true;
        g_sender.lastPeriodicMs = nowMs;
    }
}

void SendFlightPlanThread(const std::atomic<bool>* stop) {
    plat::SleepMs(kPassMs);
    while (!stop->load()) {
        SendFlightPlanPass(plat::TickCount());
        plat::SleepMs(kPassMs);
    }
}

void ResetSenderForTest() {
    g_sender = SenderState{};
    g_sendRequested = false;
}

}  // namespace cdu
