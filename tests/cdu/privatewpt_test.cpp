// Private waypoints, their file, the coordinate texts and the FIX page.
#include <span>

#include "cdu/fixpage.h"
#include "cdu/keys.h"
#include "cdufixture.h"

namespace {

using Fix = CduFixture;

TEST(CoordinateEntry, DecimalAndDegreesMinutesSeconds) {
    struct Case {
        const char* text;
        cdu::CoordStatus status;
        double value;
    } cases[] = {
        {"47 26 59.5", cdu::CoordStatus::Ok, 47.449861},
        {" 47 26 59.5", cdu::CoordStatus::Ok, 47.449861},
        {"4726.5", cdu::CoordStatus::InvalidEntry, 0},
        {"47.4497", cdu::CoordStatus::Ok, 47.4497},
        {"122 18 33", cdu::CoordStatus::Ok, 122.309167},
        {"181 00 00", cdu::CoordStatus::InvalidDegs, 0},
        {"47 60 00", cdu::CoordStatus::InvalidMinutes, 0},
        {"47 26 60", cdu::CoordStatus::InvalidSeconds, 0},
        {"181.5", cdu::CoordStatus::InvalidDegs, 0},
        {"4.5X", cdu::CoordStatus::InvalidEntry, 0},
        {"7/5 30", cdu::CoordStatus::Ok, 7.0 + 5 / 60.0 + 30 / 3600.0},
        {"47 26", cdu::CoordStatus::InvalidEntry, 0},
        {"47 2a 10", cdu::CoordStatus::InvalidEntry, 0},
        {"47 26 1X", cdu::CoordStatus::InvalidEntry, 0},
        {"", cdu::CoordStatus::InvalidEntry, 0},
        {"47", cdu::CoordStatus::InvalidEntry, 0},
    };
    for (const Case& c : cases) {
        double v = -1;
        EXPECT_EQ(cdu::ParseCoordinateEntry(c.text, v), c.status) << c.text;
        if (c.status == cdu::CoordStatus::Ok) {
            EXPECT_NEAR(v, c.value, 1e-5) << c.text;
        }
    }
}

TEST(CoordinateText, HemisphereDegreesAndMinutes) {
    EXPECT_EQ(cdu::CoordinateText(47.4497, true), "N47f26.98");
    EXPECT_EQ(cdu::CoordinateText(-122.309167, false), "W122f18.55");
    EXPECT_EQ(cdu::CoordinateText(-0.5, true), "S0f30.00");
    EXPECT_EQ(cdu::CoordinateText(0, false), "E0f0.00");
}

// One entry a line. A line that holds no name, latitude and longitude is reported and
// skipped; the lines after it still load.
TEST_F(Fix, FileOfAnyContentLoadsWhatIsValid) {
    testenv::WriteFile(cdu::kPrivateWayPointFile,
                       "home 47.5 -122.25\n  CABIN\t 46.1   -121.2  \r\nTOOLONG 1 2\n\nFAR 95 0\n"
                       "OUT 181.000001 0\nWEST 0 -182\nLAKE 45 x\nSPLIT\n45 7\nEXTRA 1 2 3\n"
                       "LOST 1 1");
    EXPECT_EQ(cdu::LoadPrivateWayPoints(), 4);
    EXPECT_EQ(cdu::GetPrivateWayPoint(0)->name.data(), std::string("HOME"));
    ASSERT_TRUE(cdu::FindPrivateWayPoint("CABIN").has_value());
    EXPECT_DOUBLE_EQ(cdu::FindPrivateWayPoint("CABIN")->longitude, -121.2);
    EXPECT_FALSE(cdu::FindPrivateWayPoint("home").has_value()) << "names are kept upper case";
    EXPECT_EQ(cdu::PrivateWayPointIndex("FAR"), 2) << "latitudes go to 180 as on the FIX page";
    EXPECT_EQ(cdu::PrivateWayPointIndex("LOST"), 3) << "bad lines do not hide the later ones";
    for (const char* gone : {"TOOLONG", "OUT", "WEST", "LAKE", "SPLIT", "EXTRA"})
        EXPECT_EQ(cdu::PrivateWayPointIndex(gone), -1) << gone;
    const std::string log = Log();
    EXPECT_NE(log.find("Line 3 (TOOLONG) left out"), std::string::npos) << log;
    EXPECT_EQ(log.find("Line 4 "), std::string::npos) << "an empty line is no entry";
    EXPECT_NE(log.find("Line 6 (OUT) left out"), std::string::npos);
    EXPECT_NE(log.find("Line 7 (WEST) left out"), std::string::npos);
    for (int line : {8, 9, 10, 11})
        EXPECT_NE(
            log.find(rt::Format("LoadPrivateWayPoints() - Line %d unreadable, skipped\n", line)),
            std::string::npos)
            << line;

    std::string big;
    for (int i = 0; i < 120; ++i) big += rt::Format("P%d 1 2\n", i);
    testenv::WriteFile(cdu::kPrivateWayPointFile, big);
    EXPECT_EQ(cdu::LoadPrivateWayPoints(), 100);
    EXPECT_NE(Log().find("More than 100 entries, the rest is ignored"), std::string::npos);
    // A line longer than any entry, and a line with a zero byte, are unreadable.
    testenv::WriteFile(cdu::kPrivateWayPointFile, std::string(5000, 'X') + "\nAFTER 1 2\n" +
                                                      std::string("ZERO 1 2\0 9\n", 12) +
                                                      "LAST 3 4\n");
    EXPECT_EQ(cdu::LoadPrivateWayPoints(), 2);
    EXPECT_EQ(cdu::PrivateWayPointIndex("AFTER"), 0);
    EXPECT_EQ(cdu::PrivateWayPointIndex("LAST"), 1);
    EXPECT_EQ(cdu::PrivateWayPointIndex("ZERO"), -1);
    testenv::WriteFile(cdu::kPrivateWayPointFile, std::string(5000, 'X'));
    EXPECT_EQ(cdu::LoadPrivateWayPoints(), 0);
    EXPECT_EQ(cdu::LoadPrivateWayPoints("no-such-file.txt"), 0);
}

TEST_F(Fix, SaveDeleteAndTheWrittenFile) {
    cdu::Cdu().CurrentPage = cdu::PAGE_FIX;
    auto enter = [](const char* pad, int key) {
        cdu::SetScratchpad(pad);
        cdu::LineSelectHandler(key);
    };
    cdu::DisplayFixPage();
    EXPECT_EQ(cdu::LineTextOf(1), "eeeee");
    EXPECT_EQ(cdu::LineTextOf(2), "eeeeeee");
    EXPECT_EQ(cdu::LineTextOf(5), "<SAVE");

    enter("HOME", 1);
    enter("N47 26 59.5", 2);
    cdu::LineSelectHandler(5);
    EXPECT_EQ(Message(), "MISSING LONG");
    enter("X122", 3);
    EXPECT_EQ(Message(), "INVALID ENTRY");
    enter("W122 18 33", 3);
    EXPECT_EQ(Pad(), "");
    cdu::DisplayFixPage();
    EXPECT_EQ(cdu::LineTextOf(1), "HOME");
    EXPECT_EQ(cdu::LineTextOf(2), "N47f26.99");
    EXPECT_EQ(cdu::LineTextOf(3), "W122f18.55");
    cdu::LineSelectHandler(5);
    EXPECT_EQ(Message(), "WPT SAVED");
    EXPECT_EQ(testenv::ReadFile(cdu::kPrivateWayPointFile), "HOME 47.449861 -122.309167\n");

    // Saving the name again moves the point instead of adding a second one.
    enter("N10.5", 2);
    cdu::LineSelectHandler(5);
    EXPECT_EQ(cdu::PrivateWayPointCount(), 1);
    EXPECT_EQ(testenv::ReadFile(cdu::kPrivateWayPointFile), "HOME 10.500000 -122.309167\n");

    enter("OTHER", 1);
    cdu::DisplayFixPage();
    EXPECT_EQ(cdu::LineTextOf(2), "eeeeeee");
    enter("HOME", 1);
    cdu::DisplayFixPage();
    EXPECT_EQ(cdu::LineTextOf(2), "N10f30.00");
    enter("DELETE", 1);
    EXPECT_EQ(Message(), "WPT DELETED");
    EXPECT_EQ(testenv::ReadFile(cdu::kPrivateWayPointFile), "");
    cdu::DisplayFixPage();
    EXPECT_EQ(cdu::LineTextOf(1), "eeeee");
    enter("DELETE", 1);
    EXPECT_EQ(Message(), "UNABLE TO DELETE");
    enter("SEVENCH", 1);
    EXPECT_EQ(Message(), "INVALID ENTRY");
    enter("N1", 2);
    enter("E1", 3);
    enter("N1.0", 2);
    enter("E1.0", 3);
    cdu::LineSelectHandler(5);
    EXPECT_EQ(Message(), "MISSING ID");
}

// A waypoint typed on the FIX page: its entries and the position they stand for.
struct Saved {
    const char* id;
    const char* lat;
    const char* lon;
    double latitude, longitude;
};

// Saves each waypoint through the FIX page's keys, then loads the file into an empty
// table and finds every one at its position.
void SaveOnTheFixPageAndLoadAgain(std::span<const Saved> saved) {
    auto enter = [](const char* pad, int key) {
        cdu::SetScratchpad(pad);
        cdu::LineSelectHandler(key);
    };
    for (const Saved& w : saved) {
        enter(w.id, 1);
        enter(w.lat, 2);
        enter(w.lon, 3);
        cdu::LineSelectHandler(5);
        EXPECT_EQ(rt::TextOf(cdu::Cdu().ErrorPad), "WPT SAVED") << w.id;
    }
    cdu::ClearPrivateWayPoints();
    EXPECT_EQ(cdu::LoadPrivateWayPoints(), static_cast<int>(saved.size()))
        << testenv::ReadFile(cdu::kPrivateWayPointFile);
    for (const Saved& w : saved) {
        const auto p = cdu::FindPrivateWayPoint(w.id);
        ASSERT_TRUE(p.has_value()) << w.id;
        EXPECT_NEAR(p->latitude, w.latitude, 1e-6) << w.id;
        EXPECT_NEAR(p->longitude, w.longitude, 1e-6) << w.id;
    }
}

// The file is read as blank-separated words: a name that the FIX page saves must come back
// as one word, and every entry written must be found again.
TEST_F(Fix, WhatTheFixPageSavesIsReadBack) {
    cdu::Cdu().CurrentPage = cdu::PAGE_FIX;
    auto enter = [](const char* pad, int key) {
        cdu::SetScratchpad(pad);
        cdu::LineSelectHandler(key);
    };
    enter("N1.0", 2);
    enter("E1.0", 3);
    for (const char* id : {"A B", " AB", "AB ", "A.B", "A/B"}) {
        enter(id, 1);
        EXPECT_EQ(Message(), "INVALID ENTRY") << id;
        EXPECT_EQ(Pad(), id) << "the refused entry stays";
        cdu::ClearErrorPad();
    }
    cdu::ClearScratchpad();
    cdu::DisplayFixPage();
    EXPECT_EQ(cdu::LineTextOf(1), "eeeee");
    cdu::LineSelectHandler(5);
    EXPECT_EQ(Message(), "MISSING ID");

    const Saved saved[] = {{"HOME", "N47 26 59.5", "W122 18 33", 47.449861, -122.309167},
                           {"CC", "S1.5", "E2.25", -1.5, 2.25},
                           {"RWY34L", "N0 30 00", "W0 0 36", 0.5, -0.01}};
    SaveOnTheFixPageAndLoadAgain(saved);

    // The table takes no name that the file could not give back.
    for (const char* name : {"A B", "A\tB", "A-B", "A.B", "", "SEVENCH"})
        EXPECT_EQ(cdu::AddPrivateWayPoint(name, 1, 1), cdu::AddResult::BadName) << name;
    EXPECT_EQ(cdu::AddPrivateWayPoint("lake2", 1, 1), cdu::AddResult::Added);
    EXPECT_EQ(cdu::PrivateWayPointIndex("LAKE2"), 3) << "kept upper case";
    EXPECT_EQ(cdu::PrivateWayPointCount(), 4);
}

// Latitudes take the same limit as longitudes on the FIX page: 180 degrees, with minutes
// and seconds on top. Every position saved there is loaded at the next start.
TEST_F(Fix, EveryPositionTheFixPageSavesIsLoadedAgain) {
    cdu::Cdu().CurrentPage = cdu::PAGE_FIX;
    auto enter = [](const char* pad, int key) {
        cdu::SetScratchpad(pad);
        cdu::LineSelectHandler(key);
    };
    const Saved saved[] = {{"FAR", "N95.0", "E0.0", 95.0, 0.0},
                           {"EDGE", "S180 59 59.9", "W180 59 59.999", -180.999972, -181.0},
                           {"POLE", "N180.0", "E180.0", 180.0, 180.0}};
    SaveOnTheFixPageAndLoadAgain(saved);
    enter("N181.0", 2);
    EXPECT_EQ(Message(), "INVALID DEGS");
}

TEST_F(Fix, TableHoldsOneHundred) {
    for (int i = 0; i < cdu::kMaxPrivateWayPoints; ++i)
        ASSERT_EQ(cdu::AddPrivateWayPoint(rt::Format("W%d", i), 1, 1), cdu::AddResult::Added);
    EXPECT_EQ(cdu::AddPrivateWayPoint("EXTRA", 1, 1), cdu::AddResult::Full);
    EXPECT_EQ(cdu::AddPrivateWayPoint("W5", 2, 2), cdu::AddResult::Replaced);
    EXPECT_EQ(cdu::AddPrivateWayPoint("", 2, 2), cdu::AddResult::BadName);
    cdu::Cdu().CurrentPage = cdu::PAGE_FIX;
    for (const char* pad : {"EXTRA", "N1.0", "E1.0"}) {
        cdu::SetScratchpad(pad);
        cdu::LineSelectHandler(pad[0] == 'N' ? 2 : pad[0] == 'E' && pad[1] == '1' ? 3 : 1);
    }
    cdu::LineSelectHandler(5);
    EXPECT_EQ(Message(), "WPT LIST FULL");
    EXPECT_EQ(cdu::PrivateWayPointCount(), 100);
}

}  // namespace
