// Flight plan distribution: the cdu sends its display legs (as the flight plan) and its
// working plan (as the disk plan, with SID and STAR) to the manager after every
// activation and, while no other cdu speaks, every ten seconds; a disk plan that
// arrives from another cdu is taken over and stops the periodic sending.
//
// Locks: "DiskFPMutex", then "SysFPMutex", as everywhere; the datagrams are cut from a
// copy made under the locks and sent after their release.
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/transfer.h"

namespace cdu {

struct SenderState {
    int32_t lastSentSerial = -1;   // working-plan serial at the last send of the flight plan
    int32_t lastTakenSerial = -1;  // serial of the last disk plan taken over
    int32_t lastSeenSerial = -1;   // of the last received disk plan reported in the log
    bool otherCdu = false;         // a disk plan of another cdu was seen: no periodic send
    bool periodicSent = false;
    uint32_t lastPeriodicMs = 0;
    // The disk plan as this cdu last sent it: the manager gives it back when the cdu
    // registers again (after a manager restart), and that is no plan of another cdu.
    bool diskSent = false;
    rt::DiskPlan lastSentDisk;
};
SenderState& Sender();

constexpr uint32_t kResendMs = 10000;

// The thread: after 1 s, one pass a second until stop is set.
void SendFlightPlanThread(const std::atomic<bool>* stop);
// One pass of the thread at the tick count nowMs.
void SendFlightPlanPass(uint32_t nowMs);
// Has the next pass send the active plan although its serial is the one sent last: a
// plan written anew under a fixed serial (a diversion) must not be taken for the plan
// already sent.
void RequestPlanSend();
// Takes over a complete, valid disk plan of another cdu with a serial not taken yet;
// true when it did.
bool TakeOverDiskPlan();
// The display legs as FlightPlan datagrams, when the plan is complete and active (or
// active and empty); a MOD plan is not sent. True when it sent.
bool SendDispPlan();
// The working plan as its SID, STAR and Legs datagrams, when complete and active.
bool SendDiskPlan();

// Test seam: the start values.
void ResetSenderForTest();

}  // namespace cdu
