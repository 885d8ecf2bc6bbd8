// The DEP/ARR pages: procedure names and runways of the plan's airports, the runway
// filter, and SELECT> loading into the working plan.
#include "cdu/pages/deparr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cdu/keys.h"
#include "cdu/procstore.h"
#include "cdu/runwaydata.h"
#include "cdufixture.h"
#include "platform/msgbox.h"
#include "runwayfile.h"

namespace {

using runwayfile::Airport;
using runwayfile::End;

// A waypoint entry in the procedure text format; every point gets the same coordinates, because
// only names and counts are checked.
std::string Wpt(const std::string& name) {
    return "waypoint " + name + " lat 1 long 2 end wpt\n";
}

// Each test starts with an empty procedure store, fresh DEP/ARR state, message boxes discarded, a
// Procedures folder and a plan from ORIG to DEST.
class DepArr : public CduFixture {
  protected:
    void SetUp() override {
        CduFixture::SetUp();
        cdu::ResetProcStoreForTest();
        cdu::ResetDepArrForTest();
        plat::SetMessageBoxSink([](std::string_view, std::string_view) {});
        std::filesystem::create_directory("Procedures");
        OriginAndDestination("ORIG", "DEST");
    }
    void TearDown() override {
        plat::SetMessageBoxSink(nullptr);
        cdu::ClearRunwayDataForTest();
        CduFixture::TearDown();
    }
    static void Open(int sub) {
        cdu::ShowPage(cdu::PAGE_DEP_ARR);
        Display(cdu::PAGE_DEP_ARR);
        // Sub-page 2 (departures) is opened with 1L; any other value presses 2R, which the tests
        // use for arrivals on sub-page 3.
        LineKey(cdu::PAGE_DEP_ARR, sub == 2 ? 1 : 8);
        Display(cdu::PAGE_DEP_ARR);
    }
    static std::string Line(int key) { return std::string(cdu::LineTextOf(key)); }
    static void Key(int key) {
        LineKey(cdu::PAGE_DEP_ARR, key);
        Display(cdu::PAGE_DEP_ARR);
    }
};

// Seven runways are listed five to a page on 7R-11R. Page 2 holds 06 and 07 and no SIDs, and
// paging wraps back to 1/2.
TEST_F(DepArr, DeparturesListTheSidsAndTheRunwaysOverPages) {
    cdu::SetRunwayDataForTest(Airport("ORIG",
                                      {{"01", 1, 0},
                                       {"02", 1, 0},
                                       {"03", 1, 0},
                                       {"04", 1, 0},
                                       {"05", 1, 0},
                                       {"06", 1, 0},
                                       {"07", 1, 0}},
                                      {}) +
                              End());
    // The lower-case airport name still matches ORIG. The STAR in the file is not listed among the
    // departures.
    testenv::WriteFile("Procedures/ORIG.txt",
                       "aprtname orig beginsid ONE end proc beginsid TWO end proc "
                       "beginstar ARR end proc end aprt");
    Open(2);
    EXPECT_EQ(Line(1), "ONE");
    EXPECT_EQ(Line(2), "TWO");
    EXPECT_EQ(Line(3), "");
    EXPECT_EQ(Line(7), "01");
    EXPECT_EQ(Line(11), "05");
    EXPECT_EQ(Line(6), "<RETURN");
    EXPECT_EQ(Line(12), "");
    EXPECT_EQ(std::string(cdu::PageCounterText()), "1/2");
    cdu::PageKeyHandler(14);  // NEXT PAGE
    Display(cdu::PAGE_DEP_ARR);
    EXPECT_EQ(Line(7), "06");
    EXPECT_EQ(Line(1), "");
    EXPECT_EQ(std::string(cdu::PageCounterText()), "2/2");
    cdu::PageKeyHandler(14);  // NEXT PAGE
    Display(cdu::PAGE_DEP_ARR);
    EXPECT_EQ(std::string(cdu::PageCounterText()), "1/2");
}

// A runway lists only the SIDs that name it. A runway that no SID names lists all of them,
// pressing the same runway again clears the filter, and 10R, below the third runway, selects
// nothing.
TEST_F(DepArr, ARunwayFiltersTheSidsThatNameIt) {
    cdu::SetRunwayDataForTest(Airport("ORIG", {{"09", 1, 0}, {"27", 1, 0}, {"18", 1, 0}}, {}) +
                              End());
    testenv::WriteFile("Procedures/ORIG.txt",
                       "aprtname ORIG beginsid A runway 09 end proc beginsid B runway 27 end proc "
                       "beginsid C runway 09 runway 27 end proc end aprt");
    Open(2);
    Key(7);  // 09
    EXPECT_EQ(Line(1), "A");
    EXPECT_EQ(Line(2), "C");
    EXPECT_EQ(Line(3), "");
    Key(8);  // 27
    EXPECT_EQ(Line(1), "B");
    EXPECT_EQ(Line(2), "C");
    Key(9);  // 18: named by no SID, so all are listed
    EXPECT_EQ(Line(3), "C");
    Key(9);  // twice: no runway
    EXPECT_EQ(Line(3), "C");
    Key(8);
    Key(10);  // below the last runway: none
    EXPECT_EQ(Line(1), "A");
    EXPECT_EQ(Line(3), "C");
}

TEST_F(DepArr, SelectLoadsTheCustomSidOrElseTheStoreOne) {
    // A store holding one SID with a single leg, written as the index and data files that
    // LoadProcStore reads.
    cdu::StoreAirport orig{"ORIG", 0, {}, {{"SID", "STORE1", {{"WPA", 0, 0.5}}}}};
    const auto store = cdu::EncodeStore({orig});
    testenv::WriteFile("HlxSindex.dat", store.index);
    testenv::WriteFile("HlxSSb.dat", store.data);
    cdu::LoadProcStore();
    Open(2);
    EXPECT_EQ(Line(1), "STORE1");
    Key(1);
    EXPECT_EQ(Line(12), "SELECT>");
    Key(12);
    // <S> marks a procedure taken from the store, and <C> marks one taken from a custom file.
    EXPECT_EQ(Message(), "SID LOADED <S>");
    EXPECT_EQ(std::string(rt::TextOf(Working().sid.name)), "STORE1");
    EXPECT_EQ(Working().sid.legCount, 1);
    EXPECT_TRUE(cdu::Plan().legsStale);

    testenv::WriteFile("Procedures/ORIG.txt",
                       "aprtname ORIG beginsid MINE " + Wpt("X") + Wpt("Y") + "end proc end aprt");
    Key(6);  // <RETURN, names read again on the way back
    EXPECT_EQ(cdu::Cdu().DepArrSubPage, 1);
    Open(2);
    EXPECT_EQ(Line(1), "MINE");
    Key(12);  // the selection stays
    EXPECT_EQ(Message(), "SID LOADED <C>");
    EXPECT_EQ(Working().sid.legCount, 2);
}

TEST_F(DepArr, ArrivalsToggleTheStarAndLoadIt) {
    cdu::SetRunwayDataForTest(Airport("DEST", {{"16", 1, 0}, {"34", 1, 0}}, {}) + End());
    testenv::WriteFile("Procedures/DEST.txt", "aprtname DEST beginstar S1 runway 16 " + Wpt("P") +
                                                  "end proc beginstar S2 runway 34 " + Wpt("Q") +
                                                  "end proc end aprt");
    // Pressing 8 (runway 34) leaves only S2. Pressing 1L twice selects it and then clears the
    // selection, which hides SELECT>; a third press selects it again and loads its leg Q.
    Open(3);
    Key(8);  // 34
    EXPECT_EQ(Line(1), "S2");
    EXPECT_EQ(Line(2), "");
    Key(1);
    Key(1);  // twice: none
    EXPECT_EQ(Line(12), "");
    Key(1);
    Key(12);
    EXPECT_EQ(Message(), "STAR LOADED <C>");
    EXPECT_EQ(std::string(rt::TextOf(Working().star.legs[0].name)), "Q");
}

TEST_F(DepArr, WithoutRunwaysOrStoreNothingEndsTheProgram) {
    // Missing runway and store files leave the pages empty but working: every key is ignored, and
    // the sub-page stays 2.
    cdu::LoadRunwayData("Runways.dat");  // missing
    cdu::LoadProcStore();                // missing
    Open(2);
    EXPECT_EQ(Message(), "NO SIDS THIS APRT");
    EXPECT_EQ(Line(7), "");
    Key(1);   // no SID on the line: nothing
    Key(12);  // nothing selected
    Key(7);   // no runway
    EXPECT_EQ(cdu::Cdu().DepArrSubPage, 2);
    Open(3);
    EXPECT_EQ(Message(), "NO STARS THIS APRT");
    EXPECT_EQ(Line(6), "<RETURN");
}

// Without a plan, the index reports it, and 1L does not open the departures.
TEST_F(DepArr, TheIndexNeedsAPlan) {
    cdu::ClearFlightPlan();
    cdu::ShowPage(cdu::PAGE_DEP_ARR);
    Display(cdu::PAGE_DEP_ARR);
    EXPECT_EQ(Message(), "NO FLIGHT PLAN");
    LineKey(cdu::PAGE_DEP_ARR, 1);
    EXPECT_EQ(cdu::Cdu().DepArrSubPage, 1);
}

}  // namespace
