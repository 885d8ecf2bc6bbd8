// Private waypoints, their file, the coordinate texts and the FIX page.
#include <span>
#include <string>
#include <utility>
#include <vector>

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

// The names in the table, in order.
std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < cdu::PrivateWayPointCount(); ++i)
        names.emplace_back(rt::TextOf(cdu::GetPrivateWayPoint(i)->name));
    return names;
}

// The loader's lines of the log after the offset.
std::vector<std::string> LoaderLines(const std::string& log, size_t from) {
    std::vector<std::string> lines;
    const std::string mark = "LoadPrivateWayPoints() - ";
    for (size_t at = log.find(mark, from); at != std::string::npos; at = log.find(mark, at)) {
        at += mark.size();
        lines.push_back(log.substr(at, log.find('\n', at) - at));
    }
    return lines;
}

// The file is blank-separated entries of name, latitude and longitude, laid out in any
// way. An entry that cannot be read or used is logged with the line where it starts and
// skipped; the entries after it still load.
TEST_F(Fix, FileOfAnyContentLoadsWhatIsValid) {
    struct Case {
        std::string file;
        std::vector<std::string> loaded;
        std::vector<std::string> logged;
    } cases[] = {
        {"A 1 2 B 3 4", {"A", "B"}, {}},
        {"A\n1\n2\nB\n  3\n\n4\n", {"A", "B"}, {}},
        {"home 47.5 -122.25\n  CABIN\t 46.1   -121.2  \r\n\nA/B 1 2\n",
         {"HOME", "CABIN", "A/B"},
         {}},
        {"A 1 2\nBAD 1 x\nC 3 4\nD 5 6\n", {"A", "C", "D"}, {"Line 2 unreadable, skipped"}},
        {"A 1\nB 3 4\n", {"B"}, {"Line 1 unreadable, skipped"}},
        {"A\n1\nB 3 4\n", {"B"}, {"Line 1 unreadable, skipped"}},
        {"A 1 2 X\nB 3 4\n", {"A", "B"}, {"Line 1 unreadable, skipped"}},
        {"TOOLONG 1 2 C 3 4", {"C"}, {"Line 1 (TOOLONG) left out"}},
        {"N nan 2 M 3 4\nI 1 inf\nJ 1 1",
         {"M", "J"},
         {"Line 1 (N) left out", "Line 2 (I) left out"}},
        {"FAR 95 0\nOUT 181.000001 0\nWEST 0 -182\nEDGE -181 181\n",
         {"FAR", "EDGE"},
         {"Line 2 (OUT) left out", "Line 3 (WEST) left out"}},
        {std::string("A\x01"
                     "B 1 2\nA\x7f 1 2\nC 3 4\n"),
         {"C"},
         {"Line 1 (A\x01"
          "B) left out",
          "Line 2 (A\x7f) left out"}},
        {"home 47.5 -122.25\n  CABIN\t 46.1   -121.2  \r\nTOOLONG 1 2\n\nFAR 95 0\n"
         "OUT 181.000001 0\nWEST 0 -182\nLAKE 45 x\nSPLIT\n45 7\nEXTRA 1 2 3\nLOST 1 1",
         {"HOME", "CABIN", "FAR", "SPLIT", "EXTRA", "LOST"},
         {"Line 3 (TOOLONG) left out", "Line 6 (OUT) left out", "Line 7 (WEST) left out",
          "Line 8 unreadable, skipped", "Line 11 unreadable, skipped"}},
        // A word longer than any entry, a zero byte, an entry that the file's end cuts.
        {std::string(5000, 'X') + "\nAFTER 1 2\n" + std::string("ZERO 1 2\0 9\n", 12) +
             "LAST 3 4\nCUT 5",
         {"AFTER", "LAST"},
         {"Line 1 unreadable, skipped", "Line 3 unreadable, skipped",
          "Line 5 unreadable, skipped"}},
        {std::string(5000, 'X'), {}, {"Line 1 unreadable, skipped"}},
    };
    for (const Case& c : cases) {
        testenv::WriteFile(cdu::kPrivateWayPointFile, c.file);
        const size_t logged = Log().size();
        EXPECT_EQ(cdu::LoadPrivateWayPoints(), static_cast<int>(c.loaded.size())) << c.file;
        EXPECT_EQ(Names(), c.loaded) << c.file;
        EXPECT_EQ(LoaderLines(Log(), logged), c.logged) << c.file;
    }
    testenv::WriteFile(cdu::kPrivateWayPointFile, "A\n-1.5\n2.25 B 3 4\n");
    ASSERT_EQ(cdu::LoadPrivateWayPoints(), 2);
    EXPECT_DOUBLE_EQ(cdu::FindPrivateWayPoint("A")->latitude, -1.5);
    EXPECT_DOUBLE_EQ(cdu::FindPrivateWayPoint("A")->longitude, 2.25);
    EXPECT_DOUBLE_EQ(cdu::FindPrivateWayPoint("B")->longitude, 4);
    EXPECT_FALSE(cdu::FindPrivateWayPoint("a").has_value()) << "names are kept upper case";

    std::string big;
    for (int i = 0; i < 120; ++i) big += rt::Format("P%d 1 2\n", i);
    testenv::WriteFile(cdu::kPrivateWayPointFile, big);
    EXPECT_EQ(cdu::LoadPrivateWayPoints(), 100);
    EXPECT_NE(Log().find("More than 100 entries, the rest is ignored"), std::string::npos);
    EXPECT_EQ(cdu::LoadPrivateWayPoints("no-such-file.txt"), 0);
}

TEST_F(Fix, SaveDeleteAndTheWrittenFile) {
    cdu::Cdu().CurrentPage = cdu::PAGE_FIX;
    auto enter = [](const char* pad, int key) {
        cdu::SetScratchpad(pad);
        cdu::LineSelectHandler(key);
    };
    Display(cdu::PAGE_FIX);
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
    Display(cdu::PAGE_FIX);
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
    Display(cdu::PAGE_FIX);
    EXPECT_EQ(cdu::LineTextOf(2), "eeeeeee");
    enter("HOME", 1);
    Display(cdu::PAGE_FIX);
    EXPECT_EQ(cdu::LineTextOf(2), "N10f30.00");
    enter("DELETE", 1);
    EXPECT_EQ(Message(), "WPT DELETED");
    EXPECT_EQ(testenv::ReadFile(cdu::kPrivateWayPointFile), "");
    Display(cdu::PAGE_FIX);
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

// The store tells the FIX page of a deletion made anywhere: the page then shows no
// entries, and a store without a listener deletes all the same.
TEST_F(Fix, ADeletionOutsideThePageEmptiesItsEntries) {
    cdu::AddPrivateWayPoint("AWAY", 1, 1);
    cdu::AddPrivateWayPoint("HOME", 47.5, -122.25);
    cdu::SetScratchpad("HOME");
    LineKey(cdu::PAGE_FIX, 1);
    Display(cdu::PAGE_FIX);
    ASSERT_EQ(cdu::LineTextOf(1), "HOME");
    ASSERT_EQ(cdu::LineTextOf(2), "N47f30.00");
    ASSERT_TRUE(cdu::DeletePrivateWayPoint(cdu::PrivateWayPointIndex("HOME")));
    Display(cdu::PAGE_FIX);
    EXPECT_EQ(cdu::LineTextOf(1), "eeeee");
    EXPECT_EQ(cdu::LineTextOf(2), "eeeeeee");
    EXPECT_EQ(cdu::LineTextOf(3), "eeeeeee");

    cdu::OnPrivateWayPointDeleted(nullptr);
    cdu::SetScratchpad("HOME");
    LineKey(cdu::PAGE_FIX, 1);
    EXPECT_TRUE(cdu::DeletePrivateWayPoint(cdu::PrivateWayPointIndex("AWAY")));
    EXPECT_EQ(cdu::PrivateWayPointCount(), 0);
    Display(cdu::PAGE_FIX);
    EXPECT_EQ(cdu::LineTextOf(1), "HOME") << "nobody listening: the page keeps its entry";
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
// as one word, and every entry written must be found again. Only a blank or a control
// character would break a name apart; other printable characters are taken.
TEST_F(Fix, WhatTheFixPageSavesIsReadBack) {
    cdu::Cdu().CurrentPage = cdu::PAGE_FIX;
    auto enter = [](const char* pad, int key) {
        cdu::SetScratchpad(pad);
        cdu::LineSelectHandler(key);
    };
    enter("N1.0", 2);
    enter("E1.0", 3);
    for (const char* id : {"A B", " AB", "AB ", "A\tB",
                           "A\x01"
                           "B",
                           "AB\x7f"}) {
        enter(id, 1);
        EXPECT_EQ(Message(), "INVALID ENTRY") << id;
        EXPECT_EQ(Pad(), id) << "the refused entry stays";
        cdu::ClearErrorPad();
    }
    cdu::ClearScratchpad();
    Display(cdu::PAGE_FIX);
    EXPECT_EQ(cdu::LineTextOf(1), "eeeee");
    cdu::LineSelectHandler(5);
    EXPECT_EQ(Message(), "MISSING ID");

    const Saved saved[] = {{"HOME", "N47 26 59.5", "W122 18 33", 47.449861, -122.309167},
                           {"CC", "S1.5", "E2.25", -1.5, 2.25},
                           {"RWY34L", "N0 30 00", "W0 0 36", 0.5, -0.01},
                           {"A/B", "N1.0", "E2.0", 1.0, 2.0},
                           {"X.Y-Z", "N3.0", "E4.0", 3.0, 4.0}};
    SaveOnTheFixPageAndLoadAgain(saved);

    // The table takes no name that the file could not give back.
    for (const char* name : {"A B", "A\tB", "A\nB", "A\x01", "", "SEVENCH"})
        EXPECT_EQ(cdu::AddPrivateWayPoint(name, 1, 1), cdu::AddResult::BadName) << name;
    EXPECT_EQ(cdu::AddPrivateWayPoint("lake/2", 1, 1), cdu::AddResult::Added);
    EXPECT_EQ(cdu::PrivateWayPointIndex("LAKE/2"), 5) << "kept upper case";
    EXPECT_EQ(cdu::PrivateWayPointCount(), 6);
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

// A load that skipped something keeps the old file beside the new one at the first
// rewrite, under a name that no earlier kept file has.
TEST_F(Fix, TheFirstRewriteAfterASkippedEntryKeepsTheOldFile) {
    const std::string first = "HOME 1 2\nBROKEN 1 x\n";
    testenv::WriteFile("PrivateWayPoints-old.txt", "kept earlier\n");
    testenv::WriteFile(cdu::kPrivateWayPointFile, first);
    ASSERT_EQ(cdu::LoadPrivateWayPoints(), 1);
    ASSERT_EQ(cdu::AddPrivateWayPoint("NEW", 3, 4), cdu::AddResult::Added);
    ASSERT_TRUE(cdu::SavePrivateWayPoints());
    EXPECT_EQ(testenv::ReadFile(cdu::kPrivateWayPointFile),
              "HOME 1.000000 2.000000\nNEW 3.000000 4.000000\n");
    EXPECT_EQ(testenv::ReadFile("PrivateWayPoints-old.txt"), "kept earlier\n");
    EXPECT_EQ(testenv::ReadFile("PrivateWayPoints-old2.txt"), first);
    EXPECT_NE(Log().find("SavePrivateWayPoints() - PrivateWayPoints.txt held entries that "
                         "could not be read; it is kept as PrivateWayPoints-old2.txt\n"),
              std::string::npos)
        << Log();

    // Later saves of the run, and the saves after a clean load, keep nothing more.
    ASSERT_TRUE(cdu::SavePrivateWayPoints());
    ASSERT_EQ(cdu::LoadPrivateWayPoints(), 2);
    ASSERT_TRUE(cdu::SavePrivateWayPoints());
    EXPECT_FALSE(plat::FileExists("PrivateWayPoints-old3.txt"));
    EXPECT_EQ(plat::ListDirectory(".", "PrivateWayPoints*").size(), 3u);
}

// The save goes through a temporary beside the file: on a full disk the FIX page says
// "WPT NOT SAVED" and the old file stays whole.
TEST_F(Fix, AFullDiskKeepsTheOldFileWhole) {
    testenv::SmallDisk disk;
    if (!disk.ok()) GTEST_SKIP() << "no small file system to fill: " << disk.why();
    const std::string path = disk / cdu::kPrivateWayPointFile;
    std::string old;
    for (int i = 0; i < 20; ++i) old += rt::Format("W%d 1.000000 2.000000\n", i);
    testenv::WriteFile(path, old);
    ASSERT_EQ(cdu::LoadPrivateWayPoints(path), 20);
    for (int i = 20; i < 100; ++i)
        ASSERT_EQ(cdu::AddPrivateWayPoint(rt::Format("W%d", i), 1, 2), cdu::AddResult::Added);
    ASSERT_TRUE(disk.Fill());
    EXPECT_FALSE(cdu::SavePrivateWayPoints(path));
    EXPECT_EQ(testenv::ReadFile(path), old);
    EXPECT_NE(Log().find("SavePrivateWayPoints() - write "), std::string::npos) << Log();
    EXPECT_EQ(plat::ListDirectory(disk.path(), "PrivateWayPoints*").size(), 1u)
        << "no temporary is left";

    // A file with a skipped entry: with no room to keep it, nothing is rewritten.
    disk.Unfill();
    testenv::WriteFile(path, old + "BROKEN 1 x\n");
    ASSERT_EQ(cdu::LoadPrivateWayPoints(path), 20);
    ASSERT_TRUE(disk.Fill());
    EXPECT_FALSE(cdu::SavePrivateWayPoints(path));
    EXPECT_EQ(testenv::ReadFile(path), old + "BROKEN 1 x\n");
    EXPECT_EQ(plat::ListDirectory(disk.path(), "PrivateWayPoints*").size(), 1u);
    disk.Unfill();
    ASSERT_TRUE(cdu::SavePrivateWayPoints(path));
    EXPECT_EQ(testenv::ReadFile(disk / "PrivateWayPoints-old.txt"), old + "BROKEN 1 x\n");
}

// Through the FIX page's keys: "WPT NOT SAVED" on a full disk.
TEST_F(Fix, TheFixPageSaysWhenTheDiskIsFull) {
    testenv::SmallDisk disk;
    if (!disk.ok()) GTEST_SKIP() << "no small file system to fill: " << disk.why();
    ASSERT_TRUE(plat::SetCurrentDirectory(disk.path()));
    testenv::WriteFile(cdu::kPrivateWayPointFile, "HOME 1.000000 2.000000\n");
    ASSERT_EQ(cdu::LoadPrivateWayPoints(), 1);
    ASSERT_TRUE(disk.Fill());
    cdu::Cdu().CurrentPage = cdu::PAGE_FIX;
    for (const auto& [pad, key] : {std::pair{"NEW", 1}, {"N1.0", 2}, {"E1.0", 3}}) {
        cdu::SetScratchpad(pad);
        cdu::LineSelectHandler(key);
    }
    cdu::LineSelectHandler(5);
    EXPECT_EQ(Message(), "WPT NOT SAVED");
    cdu::SetScratchpad("HOME");
    cdu::LineSelectHandler(1);
    cdu::SetScratchpad("DELETE");
    cdu::LineSelectHandler(1);
    EXPECT_EQ(Message(), "UNABLE TO DELETE");
    EXPECT_EQ(testenv::ReadFile(cdu::kPrivateWayPointFile), "HOME 1.000000 2.000000\n");
    ASSERT_TRUE(plat::SetCurrentDirectory(dir_.path()));
}

}  // namespace
