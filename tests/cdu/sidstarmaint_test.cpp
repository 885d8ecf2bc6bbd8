// The SID/STAR maintenance pages (extract, runways of the pilot's procedures) and FP
// REVIEW, both reached from OPTIONS.
#include "cdu/pages/sidstarmaint.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <string>

#include "cdu/keys.h"
#include "cdu/pages/options.h"
#include "cdu/procstore.h"
#include "cdu/runwaydata.h"
#include "cdufixture.h"
#include "platform/msgbox.h"
#include "runwayfile.h"

namespace {

using runwayfile::Airport;
using runwayfile::End;

class SidStarMaint : public CduFixture {
  protected:
    void SetUp() override {
        CduFixture::SetUp();
        cdu::ResetProcStoreForTest();
        cdu::ResetSidStarMaintForTest();
        cdu::ResetOptionsForTest();
        plat::SetMessageBoxSink([](std::string_view, std::string_view) {});
        std::filesystem::create_directory("Procedures");
    }
    void TearDown() override {
        plat::SetMessageBoxSink(nullptr);
        cdu::ClearRunwayDataForTest();
        CduFixture::TearDown();
    }
    // OPTIONS 3R.
    static void OpenMaint() {
        cdu::ShowPage(cdu::PAGE_OPTIONS);
        Display(cdu::PAGE_OPTIONS);
        LineKey(cdu::PAGE_OPTIONS, 9);
        ASSERT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_SIDSTAR_MAINT);
        Display(cdu::PAGE_SIDSTAR_MAINT);
    }
    static void Key(int key) {
        LineKey(cdu::PAGE_SIDSTAR_MAINT, key);
        Display(cdu::PAGE_SIDSTAR_MAINT);
    }
    static std::string Line(int key) { return std::string(cdu::LineTextOf(key)); }
};

TEST_F(SidStarMaint, AnExtractOfKdenMatchesTheStore) {
    ASSERT_TRUE(testenv::CopyFiles(DEMO_PROCS, "."));
    testenv::WriteFile("Procedures/kden.txt", "the pilot's old file");
    OpenMaint();
    Key(1);  // <EXTRACT
    EXPECT_EQ(Line(1), "KCOS");
    EXPECT_EQ(Line(2), "KDEN");
    Key(12);  // nothing selected: nothing happens
    EXPECT_EQ(Message(), "");
    Key(2);
    Key(12);
    EXPECT_EQ(Message(), "KDEN SUCCESSFUL");
    // The old file replaced in place, not a second one beside it.
    EXPECT_FALSE(std::filesystem::exists("Procedures/KDEN.txt"));
    const cdu::StoreAirport& kden = cdu::Procs().airports[1];
    ASSERT_EQ(kden.name, "KDEN");
    ASSERT_TRUE(cdu::LoadCustomProcNames("KDEN"));
    ASSERT_EQ(cdu::Procs().stars.count, static_cast<int>(kden.stars.size()));
    ASSERT_EQ(cdu::Procs().sids.count, static_cast<int>(kden.sids.size()));
    cdu::SetProcAirport("KDEN");
    for (const auto* list : {&kden.stars, &kden.sids}) {
        for (const cdu::StoreProcedure& p : *list) {
            ASSERT_TRUE(cdu::LoadCustomProc(p.name)) << p.name;
            const rt::TransferProcedure& r = p.kind == "SID" ? Working().sid : Working().star;
            ASSERT_EQ(r.legCount, static_cast<int>(p.waypoints.size())) << p.name;
            EXPECT_EQ(r.runwayCount, 0);
            for (size_t i = 0; i < p.waypoints.size(); ++i) {
                EXPECT_EQ(std::string(rt::TextOf(r.legs[i].name)), p.waypoints[i].name);
                EXPECT_NEAR(r.legs[i].latitude, p.waypoints[i].latitude, 1e-6);
                EXPECT_NEAR(r.legs[i].longitude, p.waypoints[i].longitude, 1e-6);
                EXPECT_EQ(r.legs[i].altitude, 0.0f);
            }
        }
    }
}

// Once the pilot's file was deleted before the new one was made, and a failure ended the
// program; now a failed extract leaves the old file and says so. The write fails for a
// file size limit, which holds for every user.
TEST_F(SidStarMaint, AFailedExtractKeepsThePilotsFile) {
    ASSERT_TRUE(testenv::CopyFiles(DEMO_PROCS, "."));
    testenv::WriteFile("Procedures/KDEN.txt", "the pilot's own file");
    OpenMaint();
    Key(1);
    Key(2);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    LineKey(cdu::PAGE_SIDSTAR_MAINT, 12);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(Message(), "EXTRACT FAILED");
    EXPECT_EQ(testenv::ReadFile("Procedures/KDEN.txt"), "the pilot's own file");
    EXPECT_EQ(std::filesystem::directory_iterator("Procedures")->path().filename(), "KDEN.txt");
}

constexpr const char* kDen =
    "APRTNAME KDEN\n"
    "BEGINSID A1\nRUNWAY 16L\nWAYPOINT X LAT 1 LONG 2 END WPT\nEND PROC\n"
    "BEGINSTAR B1\nRUNWAY 34R\nRUNWAY 16L\nWAYPOINT Y LAT 1 LONG 2 END WPT\nEND PROC\n"
    "BEGINSID C1\nWAYPOINT Z LAT 1 LONG 2 END WPT\n"
    "END APRT\n";

TEST_F(SidStarMaint, SavingRunwaysTwiceKeepsOneLinePerRunway) {
    cdu::SetRunwayDataForTest(Airport("KDEN", {{"16L", 1, 0}, {"34R", 1, 0}, {"07", 1, 0}}, {}) +
                              End());
    testenv::WriteFile("Procedures/KDEN.txt", kDen);
    OpenMaint();
    Key(2);  // <SEL APRT
    EXPECT_EQ(Line(1), "KDEN");
    Key(1);
    // SIDs first, then the STAR.
    EXPECT_EQ(Line(1), "A1");
    EXPECT_EQ(Line(2), "C1");
    EXPECT_EQ(Line(3), "B1");
    Key(3);  // B1: 16L and 34R preset
    EXPECT_EQ(Line(1), "16L");
    EXPECT_EQ(Line(3), "07");
    Key(3);   // 07 on
    Key(1);   // 16L off
    Key(12);  // SAVE>
    EXPECT_EQ(Message(), "SUCCESSFUL");
    EXPECT_EQ(cdu::Cdu().MaintSubPage, 4);
    Key(3);
    Key(12);  // the same again
    const std::string text = testenv::ReadFile("Procedures/KDEN.txt");
    EXPECT_EQ(text,
              "APRTNAME KDEN\n"
              "BEGINSID A1\nRUNWAY 16L\nWAYPOINT X LAT 1 LONG 2 END WPT\nEND PROC\n"
              "BEGINSTAR B1\nWAYPOINT Y LAT 1 LONG 2 END WPT\nRUNWAY  34R\nRUNWAY  07\nEND PROC\n"
              "BEGINSID C1\nWAYPOINT Z LAT 1 LONG 2 END WPT\n"
              "END APRT\n");
    // The list read again carries the new runways.
    EXPECT_EQ(cdu::Procs().stars.entries[0].runwayCount, 2);
    // C1 has no END PROC: it gets no runway lines.
    Key(2);
    Key(1);  // 16L
    Key(12);
    EXPECT_EQ(testenv::ReadFile("Procedures/KDEN.txt"), text);
}

// Once an exit with code 101: a pilot's file gone from under the page is now "FAILED".
TEST_F(SidStarMaint, ARewriteOfAVanishedFileFails) {
    testenv::WriteFile("Procedures/KDEN.txt", kDen);
    OpenMaint();
    Key(2);
    Key(1);
    Key(1);
    std::filesystem::remove("Procedures/KDEN.txt");
    Key(12);
    EXPECT_EQ(Message(), "FAILED");
    EXPECT_FALSE(std::filesystem::exists("Procedures/KDEN.txt"));
}

TEST_F(SidStarMaint, FpReviewPicksOnlyLegsOfThePlan) {
    OriginAndDestination("ORIG", "DEST");
    Insert("WPA", 1);
    cdu::Plan().PlanModified = true;  // ACTIVATE>
    cdu::ActivateFlightPlan();
    cdu::RefreshDisplayLegs("test", true);
    {
        rt::RecordLock lock(cdu::SysFPMutex(), "test");
        // What an older, longer plan left beyond the count.
        rt::CopyText(cdu::Plan().DisplayPlan.legs[5].name, "STALE");
    }
    const int count = cdu::Plan().DisplayPlan.header.legCount;
    ASSERT_LT(count, 5);
    cdu::ShowPage(cdu::PAGE_OPTIONS);
    LineKey(cdu::PAGE_OPTIONS, 2);
    Display(cdu::PAGE_OPTIONS);
    EXPECT_EQ(Line(1), "ORIG");
    rt::SetCRi(169, -1);
    LineKey(cdu::PAGE_OPTIONS, 7);  // 1R: leg 5, past the count
    EXPECT_EQ(rt::GetCRi(169), -1);
    LineKey(cdu::PAGE_OPTIONS, 2);  // leg 1
    EXPECT_EQ(rt::GetCRi(169), 1);
    Display(cdu::PAGE_OPTIONS);
    EXPECT_EQ(Line(12), "WPA>");
    LineKey(cdu::PAGE_OPTIONS, 12);
    EXPECT_EQ(Message(), "NEW WAYPOINT SELECTED");
    EXPECT_EQ(rt::GetCRi(256), 1);
    EXPECT_EQ(rt::GetCRi(241), 1);
}

TEST_F(SidStarMaint, FpReviewNeedsAnActivePlan) {
    OriginAndDestination("ORIG", "DEST");
    cdu::ShowPage(cdu::PAGE_OPTIONS);
    LineKey(cdu::PAGE_OPTIONS, 2);
    EXPECT_EQ(Message(), "FP NOT ACTIVATED");
    EXPECT_EQ(cdu::Cdu().OptionsSubPage, 1);
}

}  // namespace
