// The NAV DATA pages: waypoints, navaids and airports by name, an airport's runways and
// radios from the runway data, and NAV POINTS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cdu/keys.h"
#include "cdu/runwaydata.h"
#include "cdufixture.h"
#include "runwayfile.h"

namespace {

using runwayfile::Airport;
using runwayfile::End;

// Fixture that loads a small navigation database and opens the NAV DATA page on it. The database
// holds two stations of one name, an ILS and one airport.
class NavData : public CduFixture {
  protected:
    void SetUp() override {
        CduFixture::SetUp();
        // Two stations named DUP (a VOR and an NDB), the airport KTWL.
        rt::NavAidRec vor, ndb, ils;
        rt::CopyText(vor.ident, "DUP");
        vor.stationType = rt::kStationVor;
        vor.frequency = 11345;
        vor.latitude = 1;
        vor.longitude = 1;
        // The NDB starts as a copy of the VOR, so it shares the ident DUP and the longitude; only
        // its type, frequency and latitude differ.
        ndb = vor;
        ndb.stationType = rt::kStationNdb;
        ndb.frequency = 3620;
        ndb.latitude = -0.5;
        rt::CopyText(ils.ident, "IKTW");
        ils.stationType = rt::kStationIls;
        ils.frequency = 11030;
        rt::CopyText(ils.airport, "KTWL");
        rt::CopyText(ils.runway, "09");
        rt::AirportRec twl;
        rt::CopyText(twl.ident, "KTWL");
        twl.latitude = 2;
        twl.longitude = 3;
        rt::WayPointRec w;
        rt::CopyText(w.ident, "DUP");
        // The records are encoded into a database file and loaded back from it, so every test
        // reads them through the file loader.
        testenv::WriteFile("HlxData.dat", rt::EncodeNavDatabase(std::vector{vor, ndb, ils},
                                                                std::vector{w}, std::vector{twl}));
        rt::LoadNavDatabase("HlxData.dat");
        cdu::ShowPage(cdu::PAGE_NAV_DATA);
    }
    void TearDown() override {
        // Runway data set by a test is cleared here so it cannot reach the next test.
        cdu::ClearRunwayDataForTest();
        CduFixture::TearDown();
    }
    // A key goes to the page's handler and then the page is drawn again, so LineTextOf reads the
    // frame after the key.
    static void Key(int key) {
        LineKey(cdu::PAGE_NAV_DATA, key);
        Display(cdu::PAGE_NAV_DATA);
    }
    static void Page(int step) {
        // Key 13 pages back and key 14 pages forward, as the sign of step chooses.
        cdu::PageKeyHandler(step < 0 ? 13 : 14);
        Display(cdu::PAGE_NAV_DATA);
    }
    static std::string Line(int key) { return std::string(cdu::LineTextOf(key)); }
};

TEST_F(NavData, TwoStationsOfANameAreSteppedThrough) {
    cdu::SetScratchpad("DUP");
    Key(2);
    EXPECT_EQ(Pad(), "");
    // Two stations match, so the first shows "1 OF 2". The stored frequency 11345 shows as
    // "113.45" for the VOR, and 3620 shows as "362.0" for the NDB.
    EXPECT_EQ(Line(5), "1 OF 2");
    EXPECT_EQ(Line(8), "VOR");
    EXPECT_EQ(Line(9), "113.45");
    // Paging back from the first of two wraps round to the second.
    Page(-1);
    EXPECT_EQ(Line(5), "2 OF 2");
    EXPECT_EQ(Line(8), "NDB");
    EXPECT_EQ(Line(9), "362.0");
    EXPECT_EQ(Line(2), "S0f30.00");
    Page(+1);
    EXPECT_EQ(Line(5), "1 OF 2");
    Key(6);
    EXPECT_EQ(Line(1), "<WPT ID");
}

TEST_F(NavData, AnAirportsRunwaysAndRadios) {
    std::initializer_list<runwayfile::Rwy> rwys = {
        {"01", 10000, 9999}, {"09", 8000, 11030}, {"03", 1, 0}, {"04", 1, 0},
        {"05", 1, 0},        {"06", 1, 0},        {"07", 1, 0}, {"08", 1, 0},
        {"10", 1, 0},        {"11", 1, 0},        {"12", 1, 0}, {"13", 1, 0}};
    // Twelve runways are given, but the runway page shows only the first five on every page while
    // the counter still reads 1/3.
    cdu::SetRunwayDataForTest(Airport("KTWL", rwys, {{5, 11870}, {9, 12000}}) + End());
    cdu::SetScratchpad("KTWL");
    Key(3);
    EXPECT_EQ(Line(1), "KTWL");
    EXPECT_EQ(Line(2), "N2f0.00");
    Key(4);  // <RWYS
    EXPECT_EQ(std::string(cdu::PageCounterText()), "1/3");
    // 10000 feet times 0.3048 gives the 3048 metres shown beside it.
    EXPECT_EQ(Line(1), "10000 FT  3048 M");
    EXPECT_EQ(Line(7), "");  // ILS 9999: none
    // The ILS value 11030 shows here with three decimals; the navaid page shows the same value as
    // "110.30".
    EXPECT_EQ(Line(8), "ILS 110.300");
    EXPECT_EQ(Line(5), "1 FT  0 M");
    Page(+1);  // only the first five, whatever the page
    EXPECT_EQ(Line(1), "10000 FT  3048 M");
    Key(6);
    Key(5);  // <COMS
    // The radio given 5 shows as TOWER, with 11870 shown as "118.700". The one given 9 shows
    // UNDEF.
    EXPECT_EQ(Line(1), "TOWER");
    EXPECT_EQ(Line(7), "118.700");
    EXPECT_EQ(Line(2), "UNDEF");
    EXPECT_EQ(std::string(cdu::PageCounterText()), "1/1");
}

TEST_F(NavData, WithoutRunwayDataTheRunwaysPageIsEmpty) {
    cdu::SetScratchpad("KTWL");
    Key(3);
    Key(4);
    EXPECT_EQ(Line(1), "");
    EXPECT_EQ(Line(6), "<RETURN");
}

TEST_F(NavData, NavPointsListEveryPointOfTheName) {
    cdu::SetScratchpad("DUP");
    Key(8);  // NAV POINT>
    EXPECT_EQ(Line(1), "DUP  NAVAID");
    EXPECT_EQ(Line(2), "DUP  NAVAID");
    EXPECT_EQ(Line(3), "DUP  WAYPT");
    // Key 2 picks the second listed point, the NDB, which is then shown alone, so no "n OF m" line
    // is drawn.
    Key(2);  // the NDB alone
    EXPECT_EQ(Line(8), "NDB");
    EXPECT_EQ(Line(5), "");
    Key(6);
    EXPECT_EQ(Line(3), "DUP  WAYPT");
    Key(3);
    EXPECT_EQ(Line(5), "1 OF 1");
    Key(6);  // back to NAV POINTS
    EXPECT_EQ(Line(1), "DUP  NAVAID");
    // With a name the database does not hold, NAV POINT> leaves a NOT FOUND message instead of a
    // list.
    cdu::SetScratchpad("NONE");
    Key(6);
    Key(8);
    EXPECT_EQ(Message(), "NOT FOUND");
}

TEST_F(NavData, IlsStationsShowTheirAirportAndRunway) {
    cdu::SetScratchpad("IKTW");
    Key(2);
    EXPECT_EQ(Line(8), "ILS");
    EXPECT_EQ(Line(9), "110.30");
    // The ILS record's airport field is shown on its own line beside the frequency.
    EXPECT_EQ(Line(10), "KTWL");
    cdu::SetScratchpad("XXXX");
    Key(6);
    Key(2);
    EXPECT_EQ(Message(), "NOT FOUND");
}

}  // namespace
