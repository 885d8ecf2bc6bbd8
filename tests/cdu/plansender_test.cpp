// The flight plan sender without a network: what it would send, and the take-over of a
// disk plan that another cdu sent (stored as the receive thread stores it).
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "cdu/keys.h"
#include "cdufixture.h"
#include "nodefixture.h"
#include "runtime/sysframe.h"
#include "runtime/transfer.h"

namespace {

using Strings = std::vector<std::string>;

class Sender : public CduFixture {
  protected:
    void SetUp() override {
        CduFixture::SetUp();
        rt::SetAlarmSender([](int, std::string_view) {});
        ASSERT_TRUE(rt::InitTransferStores());
    }
    void TearDown() override {
        rt::SetAlarmSender(nullptr);
        CduFixture::TearDown();
    }
    // Another cdu's disk plan ORIG KAAA DEST, active, of the serial.
    static rt::DiskPlan OtherPlan(int32_t serial) {
        rt::DiskPlan p;
        p.header.serial = serial;
        p.header.legCount = 3;
        p.header.complete = 1;
        p.header.active = 1;
        const char* names[] = {"ORIG", "KAAA", "DEST"};
        for (int i = 0; i < rt::kPlanLegCount; ++i) {
            p.legs[i].serial = serial;
            p.legs[i].index = static_cast<int16_t>(i);
            if (i < 3) rt::CopyText(p.legs[i].name, names[i]);
        }
        p.legs[1].speed = 230;
        return p;
    }
    // As the receive thread stores the datagrams of a disk plan.
    static void Receive(const rt::DiskPlan& plan) { StoreAll(rt::CutDiskPlan(plan)); }
    static int CountInLog(const std::string& log, const std::string& line) {
        int n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
        return n;
    }
};

TEST_F(Sender, TakesOverAnotherCdusPlanOnce) {
    Receive(OtherPlan(40));
    EXPECT_TRUE(cdu::TakeOverDiskPlan());
    EXPECT_EQ(Points(), (Strings{"ORIG", "KAAA", "DEST"}));
    EXPECT_EQ(Working().legs[1].speed, 230);
    EXPECT_EQ(std::string(rt::TextOf(cdu::Plan().CoRouteName)), "ORIG DEST");
    // Stamped with the next serial of this cdu, points and procedures alike.
    EXPECT_EQ(cdu::Plan().serialCounter, 0);
    EXPECT_EQ(Working().header.serial, 0);
    for (int i = 0; i < rt::kPlanLegCount; ++i) EXPECT_EQ(Working().legs[i].serial, 0) << i;
    EXPECT_EQ(Working().sid.legs[19].serial, 0);
    EXPECT_EQ(cdu::Sender().lastSentSerial, 0);
    EXPECT_EQ(cdu::Sender().lastTakenSerial, 40);
    EXPECT_TRUE(cdu::Sender().otherCdu);
    EXPECT_TRUE(cdu::Plan().legsStale);

    Working().legs[1].speed = 180;  // edited here afterwards
    Receive(OtherPlan(40));
    EXPECT_FALSE(cdu::TakeOverDiskPlan()) << "the same serial again";
    EXPECT_EQ(Working().legs[1].speed, 180);
    const std::string log = Log();
    EXPECT_EQ(CountInLog(log, "SendFlightPlanThread() - Left CDU exists, terminating FP updates\n"),
              1);
}

// The manager gives a cdu that registers again the disk plan it holds: this cdu's own, as
// it sent it. That is no other cdu's plan: edits made since then stay, and the periodic
// sending goes on.
TEST_F(Sender, ItsOwnPlanComingBackIsNotTakenOver) {
    OriginAndDestination("ORIG", "DEST");
    cdu::Plan().PlanModified = true;
    cdu::ActivateFlightPlan();
    ASSERT_TRUE(cdu::SendDiskPlan());
    rt::DiskPlan sent = Working();
    sent.sid.kind = rt::kProcedureSid;
    sent.star.kind = rt::kProcedureStar;
    Insert("WPA", 1);  // edited since
    Receive(sent);
    EXPECT_FALSE(cdu::TakeOverDiskPlan());
    EXPECT_FALSE(cdu::Sender().otherCdu);
    EXPECT_EQ(Points(), (Strings{"ORIG", "WPA", "DEST"}));
    // Another plan of that serial is another cdu's.
    sent.legs[1].speed = 240;
    Receive(sent);
    EXPECT_TRUE(cdu::TakeOverDiskPlan());
    EXPECT_TRUE(cdu::Sender().otherCdu);
}

// A received plan that fails its check is not taken, however often it is looked at, and
// reported once. Procedure counts beyond their 20 legs are refused like a bad point count.
TEST_F(Sender, InvalidPlansAreRefused) {
    struct Case {
        const char* what;
        void (*spoil)(rt::DiskPlan&);
    } cases[] = {
        {"30 points", [](rt::DiskPlan& p) { p.header.legCount = 30; }},
        {"a leg of another serial", [](rt::DiskPlan& p) { p.legs[2].serial = 3; }},
        {"21 SID legs", [](rt::DiskPlan& p) { p.sid.legCount = 21; }},
        {"a negative STAR count", [](rt::DiskPlan& p) { p.star.legCount = -4; }},
        {"a STAR count far beyond", [](rt::DiskPlan& p) { p.star.legCount = 1 << 30; }},
    };
    int serial = 50;
    for (const Case& c : cases) {
        cdu::ResetPlanForTest();
        OriginAndDestination("ORIG", "DEST");
        const rt::DiskPlan before = Working();
        rt::DiskPlan received = OtherPlan(++serial);
        c.spoil(received);
        Receive(received);
        EXPECT_FALSE(cdu::TakeOverDiskPlan()) << c.what;
        EXPECT_FALSE(cdu::TakeOverDiskPlan()) << c.what;
        EXPECT_EQ(std::memcmp(&before, &Working(), sizeof before), 0) << c.what;
    }
    EXPECT_EQ(CountInLog(Log(), "SendFlightPlanThread() - Invalid flight plan received\n"), 5);
    EXPECT_EQ(CountInLog(Log(), "ValidateDiskFlightPlan() - Bad leg count.\n"), 1);
}

// A plan whose later chunk has not arrived yet fails its check; once it is in, the plan
// of that serial is taken.
TEST_F(Sender, APlanIsTakenOnceAllItsLegsAreIn) {
    rt::DiskPlan p = OtherPlan(60);
    p.header.legCount = 12;
    for (int i = 3; i < 12; ++i) rt::CopyText(p.legs[i].name, "WPA");
    auto datagrams = rt::CutDiskPlan(p);
    datagrams.resize(3);  // SID, STAR and the first ten legs
    StoreAll(datagrams);
    EXPECT_FALSE(cdu::TakeOverDiskPlan());
    Receive(p);
    EXPECT_TRUE(cdu::TakeOverDiskPlan());
    EXPECT_EQ(Working().header.legCount, 12);
}

TEST_F(Sender, AModifiedPlanIsNotSentUntilExec) {
    OriginAndDestination("ORIG", "DEST");
    cdu::SendFlightPlanPass(0);
    EXPECT_FALSE(cdu::SendDispPlan());
    EXPECT_FALSE(cdu::SendDiskPlan());
    EXPECT_EQ(cdu::Sender().lastSentSerial, -1);
    cdu::Plan().PlanModified = true;
    cdu::ActivateFlightPlan();
    cdu::SendFlightPlanPass(1000);
    EXPECT_EQ(cdu::Sender().lastSentSerial, 0) << "sent after EXEC";
    EXPECT_EQ(cdu::Sender().lastPeriodicMs, 1000u) << "the next periodic send 10 s later";
    EXPECT_EQ(cdu::Plan().DisplayPlan.header.legCount, 2);
    EXPECT_FALSE(cdu::Plan().legsStale);
    // Cleared: a new serial, but nothing to send while not active.
    cdu::ClearFlightPlan();
    cdu::SendFlightPlanPass(2000);
    EXPECT_EQ(cdu::Sender().lastSentSerial, 0);
    EXPECT_FALSE(cdu::SendDispPlan());
}

TEST_F(Sender, PeriodicSendEveryTenSecondsUntilAnotherCduSpeaks) {
    cdu::SendFlightPlanPass(500);
    EXPECT_TRUE(cdu::Sender().periodicSent) << "the first pass sends";
    EXPECT_EQ(cdu::Sender().lastPeriodicMs, 500u);
    cdu::SendFlightPlanPass(9000);
    EXPECT_EQ(cdu::Sender().lastPeriodicMs, 500u);
    cdu::SendFlightPlanPass(10600);
    EXPECT_EQ(cdu::Sender().lastPeriodicMs, 10600u);
    Receive(OtherPlan(70));
    cdu::SendFlightPlanPass(30000);
    EXPECT_TRUE(cdu::Sender().otherCdu);
    EXPECT_EQ(cdu::Sender().lastPeriodicMs, 10600u) << "no periodic send any more";
}

// While another thread keeps storing received plans, valid and invalid by turns, every
// plan taken over is a valid one: the plan checked is the plan taken.
TEST_F(Sender, ThePlanCheckedIsThePlanTaken) {
    std::atomic<bool> done{false};
    std::thread receiver([&] {
        for (int serial = 100; !done; ++serial) {
            rt::DiskPlan p = OtherPlan(serial);
            if (serial % 2) p.header.legCount = 30;  // stored, but no valid plan
            Receive(p);
        }
    });
    int taken = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (int i = 0; taken < 50 && std::chrono::steady_clock::now() < end; ++i) {
        if (!cdu::TakeOverDiskPlan()) continue;
        ++taken;
        rt::RecordLock lock(cdu::DiskFPMutex(), "test");
        ASSERT_EQ(Working().header.legCount, 3) << i;
    }
    done = true;
    receiver.join();
    EXPECT_GT(taken, 0);
}

}  // namespace
