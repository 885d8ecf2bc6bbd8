// The procstore tool: what it refuses and warns of, and its files read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testenv.h"
#include "tools/procstore/procfile.h"

namespace {

// A waypoint block in the proc-file syntax. Its default position is what the dump test expects
// back as lat 39.500000 and long -104.500000.
std::string Wpt(const std::string& name, const char* lat = "39.5", const char* lon = "-104.5") {
    return "waypoint " + name + " lat " + lat + " long " + lon + " end wpt\n";
}
// Names W0 to W(n-1), all at one position; 31 gives one more than the 30 allowed.
std::string Waypoints(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += Wpt("W" + std::to_string(i));
    return s;
}
// The airport name is passed as given, so tests can hand in lower case and check that it comes
// back upper case.
std::string File(const std::string& body, const std::string& airport = "KDEN") {
    return "aprtname " + airport + "\n" + body + "end aprt\n";
}
// Builds n procedures, P0 onward, each with the one waypoint A; 61 is one past the 60 limit.
std::string Procs(const char* begin, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += std::string(begin) + " P" + std::to_string(i) + "\n" + Wpt("A") + "end proc\n";
    return s;
}

TEST(ProcFile, ParsesAnAirportInFileOrder) {
    cdu::StoreAirport a;
    procstore::Problems p;
    // Keywords and names are written in lower case and read back upper case ("s1" to "S1", "kden"
    // to "KDEN"). Procedures keep their file order, and -0.5 and 179.5 check the sign and a
    // longitude near the edge.
    ASSERT_TRUE(procstore::ParseProcFile(
        File("beginsid s1 " + Wpt("one", "-0.5", "179.5") + "end proc\nbeginstar t1 " + Wpt("two") +
                 Wpt("three") + "end proc\n",
             "kden"),
        "f", a, p));
    EXPECT_TRUE(p.errors.empty());
    EXPECT_EQ(a.name, "KDEN");
    ASSERT_EQ(a.sids.size(), 1u);
    ASSERT_EQ(a.stars.size(), 1u);
    EXPECT_EQ(a.sids[0].name, "S1");
    EXPECT_EQ(a.sids[0].waypoints[0].name, "ONE");
    EXPECT_DOUBLE_EQ(a.sids[0].waypoints[0].latitude, -0.5);
    EXPECT_DOUBLE_EQ(a.sids[0].waypoints[0].longitude, 179.5);
    EXPECT_EQ(a.stars[0].waypoints.size(), 2u);
}

TEST(ProcFile, RefusesWhatTheReadersCannotTake) {
    struct Case {
        const char* what;
        std::string text;
        const char* error;  // a part of the message
    };
    // The limits tested are 7 for airport names, 14 for procedure names, 9 for waypoint names, 60
    // SIDs, 60 STARs and 30 waypoints, each passed by one. The non-ASCII case uses two bytes above
    // 0x7F.
    const Case cases[] = {
        {"airport name of 8", File("", "KDENVERX"), "airport name KDENVERX longer than 7"},
        {"procedure name of 15", File("beginsid ABCDEFGHIJKLMNO " + Wpt("A") + "end proc\n"),
         "longer than 14"},
        {"waypoint name of 10", File("beginsid S " + Wpt("ABCDEFGHIJ") + "end proc\n"),
         "longer than 9"},
        {"character outside ASCII", File("beginsid S\xC3\x84 " + Wpt("A") + "end proc\n"),
         "outside ASCII"},
        {"control character", File("beginsid S " + Wpt("A\x01") + "end proc\n"), "outside ASCII"},
        {"61 SIDs", File(Procs("beginsid", 61)), "more than 60 SIDs"},
        {"61 STARs", File(Procs("beginstar", 61)), "more than 60 STARs"},
        {"31 waypoints", File("beginsid S " + Waypoints(31) + "end proc\n"), "more than 30"},
        {"latitude out of range", File("beginsid S " + Wpt("A", "91") + "end proc\n"), "bad LAT"},
        {"longitude not a number", File("beginsid S " + Wpt("A", "1", "x") + "end proc\n"),
         "bad LONG"},
        {"no position", File("beginsid S waypoint A end wpt end proc\n"), "without LAT/LONG"},
        {"no END PROC", File("beginsid S " + Wpt("A")), "END APRT inside S"},
        {"no END APRT", "aprtname KDEN\n", "no END APRT"},
        {"no APRTNAME", "end aprt\n", "no APRTNAME"},
        {"RUNWAY before a procedure", File("runway 16L\n"), "RUNWAY outside"},
        {"unknown keyword", File("fly away\n"), "unknown keyword FLY"},
        {"lone keyword", "aprtname", "without a value"},
    };
    for (const Case& c : cases) {
        // A fresh airport and Problems for each case, so errors left by one case cannot satisfy
        // the next one's check.
        cdu::StoreAirport a;
        procstore::Problems p;
        EXPECT_FALSE(procstore::ParseProcFile(c.text, "f", a, p)) << c.what;
        std::string all;
        // Joined so the expected text may appear in any one of the errors.
        for (const auto& e : p.errors) all += e + "\n";
        EXPECT_NE(all.find(c.error), std::string::npos) << c.what << ": " << all;
    }
}

TEST(ProcFile, WarnsWhereTheCduWouldRefuseOrCut) {
    cdu::StoreAirport a;
    procstore::Problems p;
    // Warnings leave the parse successful. The 14-character name is allowed but warned of, and so
    // are 20 waypoints. The SID has a runway and the STAR has none; the SID's waypoints have no
    // alt while the STAR's has one.
    ASSERT_TRUE(procstore::ParseProcFile(
        File("beginsid ABCDEFGHIJKLMN runway 16L " + Waypoints(20) + "end proc\n" +
             "beginstar T waypoint A lat 1 long 2 alt 9000 end wpt end proc\n"),
        "f", a, p));
    std::string all;
    for (const auto& w : p.warnings) all += w + "\n";
    EXPECT_NE(all.find("cut to 12"), std::string::npos) << all;
    EXPECT_NE(all.find("the cdu loads at most 19"), std::string::npos) << all;
    EXPECT_NE(all.find("no runways"), std::string::npos) << all;
    EXPECT_NE(all.find("no ALT"), std::string::npos) << all;
}

TEST(ProcFile, TheStoreRefusesTwinAirportsAndMoreThan650) {
    procstore::Problems p;
    std::vector<cdu::StoreAirport> twins(2);
    twins[0].name = twins[1].name = "KDEN";
    EXPECT_FALSE(procstore::CheckStore(twins, p));
    std::vector<cdu::StoreAirport> many(651);
    for (size_t i = 0; i < many.size(); ++i) many[i].name = "A" + std::to_string(i);
    // Only the return value is checked here, so p can collect both failures.
    EXPECT_FALSE(procstore::CheckStore(many, p));
    many.pop_back();
    procstore::Problems fine;
    // 650 airports with distinct names is the largest store accepted.
    EXPECT_TRUE(procstore::CheckStore(many, fine));
}

// The extract's shape that dump writes reads back into the same airport.
TEST(ProcFile, DumpedTextBuildsTheSameStore) {
    // Round trip: parse, encode, read back, format as text, parse again and encode again. Equal
    // index and data show that formatting and reparsing lose nothing the encoding keeps. The STAR
    // comes before the SID, and "end proc beginsid" shares one line.
    cdu::StoreAirport a;
    procstore::Problems p;
    ASSERT_TRUE(procstore::ParseProcFile(
        File("beginstar T " + Waypoints(3) + "end proc beginsid S " + Waypoints(2) + "end proc\n"),
        "f", a, p));
    const auto once = cdu::EncodeStore({a});
    std::vector<cdu::StoreAirport> back;
    ASSERT_TRUE(procstore::ReadStore(once.index, once.data, back, p));
    ASSERT_EQ(back.size(), 1u);
    cdu::StoreAirport again;
    ASSERT_TRUE(procstore::ParseProcFile(cdu::FormatCustomProcFile(back[0]), "g", again, p));
    const auto twice = cdu::EncodeStore({again});
    EXPECT_EQ(twice.index, once.index);
    EXPECT_EQ(twice.data, once.data);
}

TEST(ProcstoreTool, BuildsDumpsAndRefuses) {
    testenv::TempDir dir;
    testenv::WriteFile(dir.path() + "/kden.txt", File("beginsid S " + Wpt("A") + "end proc\n"));
    // The airport name has 11 characters, past the limit of 7.
    testenv::WriteFile(dir.path() + "/bad.txt", File("", "TOOLONGNAME"));
    auto r = testenv::Run(PROCSTORE_EXE, {"build", dir.path() + "/out", dir.path() + "/kden.txt"},
                          dir.path(), {});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    r = testenv::Run(PROCSTORE_EXE, {"dump", dir.path() + "/out"}, dir.path(), {});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    // Dump puts each keyword on its own line, writes positions with six decimals and alt 0 for a
    // waypoint given none, and leaves a blank line after each airport.
    EXPECT_EQ(r.out,
              "aprtname KDEN\nbeginsid S\nwaypoint A\nlat 39.500000\nlong -104.500000\n"
              "alt 0\nend wpt\nend proc\n\nend aprt\n\n");
    r = testenv::Run(
        PROCSTORE_EXE,
        {"build", dir.path() + "/out2", dir.path() + "/kden.txt", dir.path() + "/bad.txt"},
        dir.path(), {});
    // Status 1 with no data file, although kden.txt is valid: one bad input stops the whole build.
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.err.find("longer than 7"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/out2/HlxSSb.dat"));
    r = testenv::Run(PROCSTORE_EXE, {"--help"}, dir.path(), {});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_NE(r.out.find("usage: procstore build"), std::string::npos);
    // An unknown command gets status 2, unlike the input errors above.
    EXPECT_EQ(testenv::Run(PROCSTORE_EXE, {"frobnicate"}, dir.path(), {}).exitStatus, 2);
}

}  // namespace
