// Flight plan, disk plan and profile records: layouts, stores and checks.
#include <gtest/gtest.h>

#include "nodefixture.h"
#include "runtime/fixedtext.h"
#include "runtime/linelimit.h"

namespace {

using Transfer = NodeTables;

// The header and every one of the kPlanLegCount legs get the same serial, so the serial checks
// pass. Only legCount varies; it does not limit which legs are filled. The legs are numbered by
// name (WPT0, WPT1, ...) and latitude (50 + i), but their index is left at its default.
rt::TransferPlan MakePlan(int legCount, int serial) {
    rt::TransferPlan p;
    p.header.legCount = legCount;
    p.header.serial = serial;
    p.header.complete = 1;
    rt::CopyText(p.header.flightNumber, "BAW12");
    for (int i = 0; i < rt::kPlanLegCount; ++i) {
        p.legs[i].serial = serial;
        p.legs[i].latitude = 50.0 + i;
        rt::CopyText(p.legs[i].name, "WPT" + std::to_string(i));
    }
    return p;
}

// Writes a leg and a procedure through their layouts and reads raw little-endian values at fixed
// offsets, so a layout change that moves a field fails here before it reaches the wire.
TEST(TransferRecords, FieldsLieAtTheirOffsets) {
    rt::PlanLeg leg;
    leg.latitude = 1.5;
    leg.altitude = 3500.0f;
    leg.serial = 77;
    leg.index = 12;
    leg.obs2 = 270;
    rt::CopyText(leg.name, "KAPPA");
    rt::CopyText(leg.nav2Name, "ABC");
    std::array<uint8_t, rt::kPlanLegSize> b{};
    ASSERT_TRUE(rt::WriteRecord(b, leg, rt::kPlanLegLayout));
    EXPECT_EQ(rt::LoadLE<double>(b.data()), 1.5);
    EXPECT_EQ(rt::LoadLE<float>(b.data() + 20), 3500.0f);
    EXPECT_EQ(rt::LoadLE<int32_t>(b.data() + 40), 77);
    EXPECT_EQ(rt::LoadLE<int16_t>(b.data() + 48), 12);
    EXPECT_EQ(rt::LoadLE<int16_t>(b.data() + 62), 270);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b.data() + 66)), "KAPPA");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b.data() + 83)), "ABC");
    rt::PlanLeg back;
    ASSERT_TRUE(rt::ReadRecord(b, back, rt::kPlanLegLayout));
    EXPECT_EQ(back.obs2, 270);
    EXPECT_EQ(rt::TextOf(back.name), "KAPPA");

    rt::TransferProcedure proc;
    proc.kind = rt::kProcedureStar;
    proc.legCount = 2;
    rt::CopyText(proc.runways[1], "RW27L");
    rt::CopyText(proc.name, "ROXO1A");
    proc.legs[1].index = 1;
    std::array<uint8_t, rt::kProcedureSize> pb{};
    ASSERT_TRUE(rt::WriteRecord(pb, proc, rt::kProcedureLayout));
    EXPECT_EQ(rt::LoadLE<int32_t>(pb.data() + 4), 2);
    // Runway names start at byte 29 and lie 13 bytes apart, so runways[1] begins at 29 + 13 = 42.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pb.data() + 29 + 13)), "RW27L");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pb.data() + 159)), "ROXO1A");
    // Legs start at byte 176 and take 96 bytes each, and the index sits 48 bytes into a leg as in
    // the PlanLeg check, so legs[1].index is at 176 + 96 + 48 = 320.
    EXPECT_EQ(rt::LoadLE<int16_t>(pb.data() + 176 + 96 + 48), 1);
    rt::TransferProcedure procBack;
    ASSERT_TRUE(rt::ReadRecord(pb, procBack, rt::kProcedureLayout));
    EXPECT_EQ(rt::TextOf(procBack.runways[1]), "RW27L");
}

// The fixture's fresh tables hold no flight plan to copy. The disk plan, by contrast, copies as an
// empty plan with serial -1 and no legs.
TEST_F(Transfer, StoresStartEmpty) {
    EXPECT_EQ(rt::HolderOf(rt::FlightMutex()), "Holder1");
    rt::TransferPlan plan;
    EXPECT_FALSE(rt::GetFlightPlanCopy(&plan, sizeof plan));
    rt::DiskPlan disk;
    ASSERT_TRUE(rt::GetDiskPlanCopy(disk));
    EXPECT_EQ(disk.header.serial, -1);
    EXPECT_EQ(disk.header.legCount, 0);
}

// Each chunk holds the 36-byte datagram header, the 36-byte plan header and ten 96-byte legs: 36 +
// 36 + 960 = 1032. Three chunks are cut whatever the leg count, and chunk 2 starts at leg 20.
TEST_F(Transfer, PlanTravelsInThreeChunksAndIsStoredComplete) {
    const rt::TransferPlan sent = MakePlan(12, 4);
    auto chunks = rt::CutPlan(sent.header, sent.legs, rt::kMsgFlightPlan);
    ASSERT_EQ(chunks.size(), 3u);
    for (const auto& c : chunks) EXPECT_EQ(c.size(), 1032u);
    EXPECT_EQ(rt::LoadLE<int16_t>(chunks[2].data() + 36 + 36 + 48), 20);

    rt::TransferPlan got;
    StoreAll(chunks);
    ASSERT_TRUE(rt::GetFlightPlanCopy(&got, sizeof got));
    EXPECT_TRUE(rt::ValidateFlightPlan(&got));
    EXPECT_EQ(rt::TextOf(got.legs[11].name), "WPT11");
    EXPECT_EQ(rt::TextOf(got.header.flightNumber), "BAW12");

    // A new serial invalidates every stored leg at once; until the sender's complete
    // byte comes with a later chunk, there is no plan to copy.
    const rt::TransferPlan next = MakePlan(12, 5);
    auto nextChunks = rt::CutPlan(next.header, next.legs, rt::kMsgFlightPlan);
    StoreAll({nextChunks[0]});
    EXPECT_FALSE(rt::GetFlightPlanCopy(&got, sizeof got));
    StoreAll({nextChunks[1]});
    ASSERT_TRUE(rt::GetFlightPlanCopy(&got, sizeof got));
    EXPECT_EQ(got.legs[11].serial, 5);
    // Leg 20 belongs to the third chunk, which was not sent, so it keeps the cleared serial -1.
    EXPECT_EQ(got.legs[20].serial, -1);
}

// Storing does not check the leg count. Only ValidateFlightPlan refuses 30 legs, with both an
// alarm and a log line.
TEST_F(Transfer, ThirtyLegPlanIsStoredButInvalid) {
    const rt::TransferPlan sent = MakePlan(30, 9);
    StoreAll(rt::CutPlan(sent.header, sent.legs, rt::kMsgFlightPlan));
    rt::TransferPlan got;
    ASSERT_TRUE(rt::GetFlightPlanCopy(&got, sizeof got));
    EXPECT_EQ(got.header.legCount, 30);
    EXPECT_FALSE(rt::ValidateFlightPlan(&got));
    EXPECT_TRUE(Alarmed("3 VFP() - Bad LegCount"));
    EXPECT_NE(Log().find("ValidateFlightPlan() - Bad leg count\n"), std::string::npos);
}

// Legs are checked in order and the first fault decides the alarm. A leg serial unlike the
// header's gives "Different Leg Serial", while an index unlike the leg's position gives "Bad Leg
// Serial".
TEST_F(Transfer, ValidationNamesTheFirstBadLeg) {
    rt::TransferPlan p = MakePlan(3, 2);
    for (int i = 0; i < 3; ++i) p.legs[i].index = static_cast<int16_t>(i);
    EXPECT_TRUE(rt::ValidateFlightPlan(&p));
    p.legs[2].serial = 1;
    EXPECT_FALSE(rt::ValidateFlightPlan(&p));
    EXPECT_TRUE(Alarmed("3 VFP() - Different Leg Serial"));
    // Leg 1 is now wrong as well and is checked before leg 2, so its fault is the one reported.
    p.legs[1].index = 5;
    EXPECT_FALSE(rt::ValidateFlightPlan(&p));
    EXPECT_TRUE(Alarmed("3 VFP() - Bad Leg Serial"));
    // A header serial of -1 marks no plan: validation fails without any alarm.
    p.header.serial = -1;
    SentAlarms().clear();
    EXPECT_FALSE(rt::ValidateFlightPlan(&p));
    EXPECT_TRUE(SentAlarms().empty());
    EXPECT_FALSE(rt::ValidateFlightPlan(nullptr));
    EXPECT_TRUE(Alarmed("3 VFP() - Null Pointer"));
}

// Both the flight-plan and disk-plan leg messages refuse a chunk that claims to start at leg 21.
// Each logs its own text once, and the flight mutex is left without a holder.
TEST_F(Transfer, ChunkStartingAtLeg21IsRefused) {
    const rt::TransferPlan sent = MakePlan(12, 4);
    for (int type : {rt::kMsgFlightPlan, rt::kMsgLegs}) {
        auto chunk = rt::CutPlan(sent.header, sent.legs, type)[0];
        // The first leg number sits after the datagram header and the plan header, 48 bytes into
        // the leg.
        rt::StoreLE<int16_t>(chunk.data() + 36 + 36 + 48, 21);
        StoreAll({chunk});
    }
    EXPECT_EQ(Count(Log(), "Invalid leg number received in flight plan leg\n"), 1u);
    EXPECT_EQ(Count(Log(), "Invalid leg number received in disk flight plan leg\n"), 1u);
    EXPECT_TRUE(Alarmed("2 Invalid Leg Number"));
    EXPECT_EQ(rt::HolderOf(rt::FlightMutex()), "No Holder");  // released on the way out
}

// Two hundred rounds of each fault give only kLineBurst log lines and kLineBurst alarms per fault,
// while the system error is still set to 7.
TEST_F(Transfer, RepeatedFaultsOfReceivedRecordsAreBounded) {
    // 995 bytes is one short of a plan chunk's 996-byte payload (1032 - 36).
    auto wrongSize = FromManager(rt::kClassData, rt::kMsgFlightPlan, std::vector<uint8_t>(995), 1);
    const rt::TransferPlan sent = MakePlan(12, 4);
    auto badLeg = rt::CutPlan(sent.header, sent.legs, rt::kMsgFlightPlan)[0];
    rt::StoreLE<int16_t>(badLeg.data() + 36 + 36 + 48, 21);
    for (int i = 0; i < 200; ++i) StoreAll({wrongSize, badLeg});
    EXPECT_EQ(Count(Log(), "GetUDPMsg() - Flight Plan size mismatch\n"), rt::kLineBurst);
    EXPECT_EQ(Count(Log(), "Invalid leg number received in flight plan leg\n"), rt::kLineBurst);
    size_t alarms = 0;
    for (const auto& a : SentAlarms())
        alarms += a == "3 Flight Plan Size Mismatch" || a == "2 Invalid Leg Number";
    EXPECT_EQ(alarms, 2 * rt::kLineBurst);
    EXPECT_EQ(rt::SysError(), 7);
}

// Each message type is given a payload of the wrong size. Flight plan (995 against 996), SID (2131
// against the 2132 seen below) and profile (311 against 312) are each one byte short.
TEST_F(Transfer, SizeMismatchesAreReportedWithTheirTexts) {
    struct Case {
        int32_t type;
        size_t payload;
        const char* alarm;
        const char* log;
    } cases[] = {
        {rt::kMsgFlightPlan, 995, "3 Flight Plan Size Mismatch",
         "GetUDPMsg() - Flight Plan size mismatch\n"},
        {rt::kMsgLegs, 997, "3 Flight Plan Legs Size Mismatch",
         "GetUDPMsg() - Flight Plan Legs size mismatch\n"},
        {rt::kMsgSid, 2131, "3 Flight Plan SID Size Mismatch",
         "GetUDPMsg() - Flight Plan SID size mismatch\n"},
        {rt::kMsgStar, 0, "3 Flight Plan STAR Size Mismatch",
         "GetUDPMsg() - Flight Plan STAR size mismatch\n"},
        {rt::kMsgProfile, 311, "2 Profile Size Mismatch", "GetUDPMsg() - Profile size mismatch\n"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> payload(c.payload, 0);
        auto d = FromManager(rt::kClassData, c.type, payload, 1);
        // Cleared before each case so the expectation of 7 proves this case set it.
        rt::SetSysError(0);
        if (c.type == rt::kMsgProfile)
            rt::StoreProfile(d);
        else
            StoreAll({d});
        EXPECT_TRUE(Alarmed(c.alarm)) << c.alarm;
        EXPECT_NE(Log().find(c.log), std::string::npos) << c.log;
        EXPECT_EQ(rt::SysError(), 7);
    }
    // No mismatched profile reached the store, so its serial is still the initial -1.
    rt::TransferProfile profile;
    ASSERT_TRUE(rt::GetProfileCopy(profile));
    EXPECT_EQ(profile.Serial(), -1);

    rt::TransferPlan plan;
    // A size other than the caller's plan size is refused before any copy is made.
    EXPECT_FALSE(rt::GetFlightPlanCopy(&plan, 2916));
    EXPECT_TRUE(Alarmed("2 Invalid Flight Plan Size"));
    EXPECT_NE(Log().find("GetFlightPlanCopy() - Invalid size\n"), std::string::npos);
}

TEST_F(Transfer, ProfileAndDiskPlanAreStored) {
    // The profile serial is read from bytes 4 to 7 of the 312-byte payload.
    std::vector<uint8_t> payload(312, 0);
    rt::StoreLE<int32_t>(payload.data() + 4, 31);
    rt::StoreProfile(FromManager(rt::kClassData, rt::kMsgProfile, payload));
    rt::TransferProfile profile;
    ASSERT_TRUE(rt::GetProfileCopy(profile));
    EXPECT_EQ(profile.Serial(), 31);

    rt::DiskPlan disk;
    const rt::TransferPlan base = MakePlan(5, 3);
    disk.header = base.header;
    disk.legs = base.legs;
    disk.sid.kind = rt::kProcedureSid;
    rt::CopyText(disk.sid.name, "DVR2");
    disk.star.kind = rt::kProcedureStar;
    auto datagrams = rt::CutDiskPlan(disk);
    // The first datagram is the SID: 36 + 2132 = 2168 bytes, followed by the STAR.
    ASSERT_EQ(datagrams.size(), 5u);
    EXPECT_EQ(datagrams[0].size(), 2168u);
    EXPECT_EQ(rt::LoadLE<int32_t>(datagrams[1].data() + 4), rt::kMsgStar);
    StoreAll(datagrams);
    rt::DiskPlan got;
    ASSERT_TRUE(rt::GetDiskPlanCopy(got));
    EXPECT_EQ(got.header.complete, 1);
    EXPECT_EQ(rt::TextOf(got.sid.name), "DVR2");
    EXPECT_EQ(got.star.kind, rt::kProcedureStar);
    EXPECT_TRUE(rt::ValidateDiskFlightPlan(&got));
    // A disk plan with no legs fails validation.
    got.header.legCount = 0;
    EXPECT_FALSE(rt::ValidateDiskFlightPlan(&got));
    EXPECT_TRUE(Alarmed("3 VDFP() - Bad LegCount"));
}

}  // namespace
