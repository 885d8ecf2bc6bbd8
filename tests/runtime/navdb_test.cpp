/*
 * Checks the navigation database from HlxData.dat bytes to lookups: record offsets, cutting of
 * unterminated texts, trailing bytes, the limits and short files that end the process, exact
 * identifier searches, index upkeep after appends and replacements, and the distance and bearing
 * helpers. Fixture tests write the file into their own temporary directory, call LoadNavDatabase,
 * then inspect records, log and exit code. The offsets used show the layout: a 4-byte navaid count
 * and 96-byte navaids, a 4-byte waypoint count and 64-byte waypoints, then a 4-byte airport count
 * and 96-byte airports, each airport followed by 32 bytes per runway.
 */
#include "runtime/navdb.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "navfixture.h"

namespace {

using NavDb = NavDbTest;
using NavDbDeathTest = NavDbTest;

// Reads 4 bytes at offset at in host byte order; memcpy avoids an unaligned read, and the caller
// must keep at + 4 within b.
int32_t IntAt(const std::string& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
double RealAt(const std::string& b, size_t at) {
    double v;
    std::memcpy(&v, b.data() + at, 8);
    return v;
}
void PutInt(std::string& b, size_t at, int32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}

TEST_F(NavDb, RecordsLieAtTheirOffsetsAndComeBackWhole) {
    rt::NavAidRec n = NavAid("SEA", 47.435, -122.309, 5, 11680);
    // Every field gets a distinct value, so each offset check below can pass only if that field
    // landed there.
    n.SetRecordNumber(7);
    n.SetWord(44, 1);
    n.SetWord(46, 2);
    n.SetWord(48, 3);
    n.field7 = -4;
    n.field8 = 5;
    n.linked = 1;
    rt::CopyText(n.airport, "KSEA");
    rt::CopyText(n.runway, "16L");
    rt::WayPointRec w = WayPoint("ABOJY", 47.33, -121.86);
    w.kind[0] = 0xAB;
    rt::AirportRec a = Airport("KSEA", 47.449, -122.309, {11901, 9426, 8500});
    a.ext[0] = 0x5A;
    a.runways[1].bytes[3] = 'Z';
    const std::string file = rt::EncodeNavDatabase(std::vector{n}, std::vector{w}, std::vector{a});

    // One navaid, one waypoint and one airport with three runways: 4 + 96 + 4 + 64 + 4 + 96 + 96 =
    // 364 bytes.
    ASSERT_EQ(file.size(), 4 + 96 + 4 + 64 + 4 + 96 + 3 * 32u);
    EXPECT_EQ(IntAt(file, 0), 1);
    // Navaid record offsets: latitude 16, longitude 24, record number 40, words 44, 46 and 48,
    // linked 50, identifier 51, frequency 64, station type 68, field7 72, field8 76, airport text
    // 80, runway text 90.
    EXPECT_DOUBLE_EQ(RealAt(file, 4 + 16), 47.435);
    EXPECT_DOUBLE_EQ(RealAt(file, 4 + 24), -122.309);
    EXPECT_EQ(IntAt(file, 4 + 40), 7);
    EXPECT_EQ(file[4 + 44], 1);
    EXPECT_EQ(file[4 + 46], 2);
    EXPECT_EQ(file[4 + 48], 3);
    EXPECT_EQ(file[4 + 50], 1);
    EXPECT_STREQ(file.c_str() + 4 + 51, "SEA");
    EXPECT_EQ(IntAt(file, 4 + 64), 11680);
    EXPECT_EQ(IntAt(file, 4 + 68), 5);
    EXPECT_EQ(IntAt(file, 4 + 72), -4);
    EXPECT_EQ(IntAt(file, 4 + 76), 5);
    EXPECT_STREQ(file.c_str() + 4 + 80, "KSEA");
    EXPECT_STREQ(file.c_str() + 4 + 90, "16L");
    // Waypoints start after the navaid block and its count (4 + 96 + 4 = 104), airports after the
    // waypoint block and its count (104 + 64 + 4 = 172).
    const size_t wp = 4 + 96 + 4, ap = wp + 64 + 4;
    EXPECT_EQ(IntAt(file, 4 + 96), 1);
    EXPECT_EQ(static_cast<uint8_t>(file[wp + 32]), 0xAB);
    EXPECT_STREQ(file.c_str() + wp + 51, "ABOJY");
    // Airport: ext at 64, runway count at 88, runway i at 96 + 32 * i with its length in NM at 24
    // and bytes[3] at 3; 9426 ft is about 1.551 NM, checked times 6076.
    EXPECT_EQ(static_cast<uint8_t>(file[ap + 64]), 0x5A);
    EXPECT_EQ(IntAt(file, ap + 88), 3);
    EXPECT_NEAR(RealAt(file, ap + 96 + 32 + 24) * 6076, 9426, 1e-6);
    EXPECT_EQ(file[ap + 96 + 32 + 3], 'Z');

    testenv::WriteFile(dir_ / "HlxData.dat", file);
    rt::LoadNavDatabase();
    EXPECT_TRUE(Logged("1 NavAids loaded (b).\n"));
    EXPECT_TRUE(Logged("1 Waypoints loaded\n"));
    EXPECT_TRUE(Logged("1 Airports loaded\n"));
    const rt::NavAidRec& ln = *rt::GetNavAid(0);
    EXPECT_EQ(rt::TextOf(ln.ident), "SEA");
    EXPECT_EQ(ln.RecordNumber(), 7);
    EXPECT_EQ(ln.Word(46), 2);
    EXPECT_EQ(ln.frequency, 11680);
    EXPECT_EQ(ln.stationType, 5);
    EXPECT_EQ(ln.field7, -4);
    EXPECT_EQ(rt::TextOf(ln.airport), "KSEA");
    // The encoder wrote linked as 1 and the runway as 16L, as checked above, so both clearings
    // happen in LoadNavDatabase.
    EXPECT_EQ(ln.linked, 0) << "run-time flag cleared at load";
    EXPECT_EQ(rt::TextOf(ln.runway), "") << "runway text cleared at load";
    EXPECT_EQ(rt::GetWayPoint(0)->kind[0], 0xAB);
    const rt::AirportRec& la = *rt::GetAirport(0);
    EXPECT_EQ(la.RunwayCount(), 3);
    EXPECT_NEAR(la.runways[0].lengthNm * 6076, 11901, 1e-6);
    EXPECT_EQ(la.runways[1].bytes[3], 'Z');
    EXPECT_EQ(la.ext[0], 0x5A);
    EXPECT_EQ(rt::GetNavAid(1), nullptr);
    EXPECT_EQ(rt::GetNavAid(-1), nullptr);
}

TEST_F(NavDb, TextsWithoutTheirZeroByteAreCutToEndInOne) {
    std::string file =
        rt::EncodeNavDatabase(std::vector{NavAid("N", 1, 1)}, std::vector{WayPoint("W", 1, 1)},
                              std::vector{Airport("A", 1, 1)});
    // Section starts as in the layout: navaid records at 4, the waypoint at 104, the airport at
    // 172.
    const size_t navaid = 4, waypoint = 4 + 96 + 4, airport = waypoint + 64 + 4;
    // Every byte of each text field filled, no zero byte left.
    const struct {
        size_t at, width;
        char fill;
    } fields[] = {{navaid + 51, 13, 'N'},
                  {navaid + 80, 10, 'P'},
                  {waypoint + 51, 13, 'W'},
                  {airport + 51, 13, 'A'}};
    // Replacing with a count equal to the width overwrites in place, so the file length and every
    // later offset stay the same.
    for (const auto& f : fields) file.replace(f.at, f.width, f.width, f.fill);
    testenv::WriteFile(dir_ / "HlxData.dat", file);
    rt::LoadNavDatabase();
    const rt::NavAidRec& n = *rt::GetNavAid(0);
    const struct {
        const char* field;
        const char* text;
        size_t size;
        std::string want;
    } texts[] = {{"navaid ident", n.ident.data(), n.ident.size(), std::string(12, 'N')},
                 {"navaid airport", n.airport.data(), n.airport.size(), std::string(9, 'P')},
                 {"waypoint ident", rt::GetWayPoint(0)->ident.data(), 13, std::string(12, 'W')},
                 {"airport ident", rt::GetAirport(0)->ident.data(), 13, std::string(12, 'A')}};
    for (const auto& t : texts) {
        // The loader puts a zero in the last byte, so a 13-byte identifier reads back as 12 fill
        // characters and the 10-byte airport text as 9.
        EXPECT_EQ(t.text[t.size - 1], '\0') << t.field;
        EXPECT_EQ(std::string(t.text), t.want) << t.field;
    }
    EXPECT_EQ(rt::FindWayPoint(std::string(12, 'W')), rt::GetWayPoint(0));
}

// Counts that leave bytes unread: the records load as before, and one line tells how
// many bytes were left.
TEST_F(NavDb, BytesLeftAfterTheCountedRecordsAreLogged) {
    const std::string file =
        rt::EncodeNavDatabase(std::vector{NavAid("N", 1, 1)}, std::vector{WayPoint("W", 1, 1)},
                              std::vector{Airport("A", 1, 1)});
    // Each pass rewrites and reloads the file with 0, 1 or 700 extra bytes; the log keeps earlier
    // passes' lines, so the zero case is checked over the whole log at the end.
    for (const size_t extra : {0, 1, 700}) {
        testenv::WriteFile(dir_ / "HlxData.dat", file + std::string(extra, '\x7f'));
        rt::LoadNavDatabase();
        EXPECT_EQ(rt::AirportCount(), 1);
        EXPECT_NE(rt::FindAirport("A"), nullptr);
        const std::string line =
            "LoadNavDatabase() - " + std::to_string(extra) + " bytes after the last airport";
        EXPECT_EQ(Logged(line), extra > 0) << extra;
    }
    EXPECT_FALSE(Logged("LoadNavDatabase() - 0 bytes"));
}

TEST_F(NavDb, FullNavaidLimitLoadsWithRoomForAdditions) {
    // The room for additions is held within 0 .. kMaxNavAddCount, whatever was set.
    const struct {
        int navAddCount;
        int32_t room;
    } cases[] = {{3, 1 + 3}, {-7, 1}, {rt::kMaxNavAddCount, 1 + 10000}, {INT_MAX, 1 + 10000}};
    // Worked: 3 gives 1 + 3 = 4, -7 is held to 0 and gives 1, and INT_MAX is held to the maximum
    // and gives the same 10001 as kMaxNavAddCount.
    for (const auto& c : cases) {
        rt::Params().navAddCount = c.navAddCount;
        Load(std::vector<rt::NavAidRec>(rt::MAX_NAVAIDS, NavAid("X", 1, 2)));
        // Encoding MAX_NAVAIDS records yields a count of 25199; the death test below shows 25200
        // is past the limit.
        EXPECT_EQ(rt::NavAidCount(), 25199) << c.navAddCount;
        EXPECT_EQ(rt::NavAidRoom(), c.room) << c.navAddCount;
    }
    EXPECT_TRUE(Logged("25199 NavAids loaded (b).\n"));
}

TEST_F(NavDbDeathTest, CountsAboveTheLimitsEndTheLoad) {
    // Each case sets one count above its limit and the others to zero; exit codes are compared
    // modulo 256 because a process exit status keeps only its low 8 bits (3456 becomes 128), while
    // the full code is in the standard error text.
    struct Case {
        int32_t navaids, waypoints, airports;
        int code;
        const char* line;
    } cases[] = {{25200, 0, 0, 3456, "NavAidCount > MAX_NAVAIDS\n"},
                 {0, 130001, 0, 8586, "Waypoint count > MAX_WAYPOINTS\n"},
                 {0, 0, 28501, 9699, "Airport count > MAX_AIRPORTS\n"}};
    BoxesToStandardError();
    for (const auto& c : cases) {
        // Only the counts: the load stops at the count, before reading a record.
        std::string counts(12, '\0');
        // With no records between them, the three counts lie back to back at 0, 4 and 8.
        PutInt(counts, 0, c.navaids);
        PutInt(counts, 4, c.waypoints);
        PutInt(counts, 8, c.airports);
        testenv::WriteFile(dir_ / "HlxData.dat", counts);
        EXPECT_EXIT(rt::LoadNavDatabase(), ::testing::ExitedWithCode(c.code % 256),
                    "A fatal error has been encountered. Exiting(.|\n)*exit code " +
                        std::to_string(c.code));
        EXPECT_TRUE(Logged(c.line)) << c.line;
        EXPECT_TRUE(Logged(rt::Format("ExitCode: %d\n", c.code)));
    }
}

TEST_F(NavDbDeathTest, MissingFileEndsWithAMessage) {
    BoxesToStandardError();
    EXPECT_EXIT(rt::LoadNavDatabase(), ::testing::ExitedWithCode(123),
                "Unable to open HlxData.dat file.(.|\n)*A fatal error has been encountered");
    EXPECT_TRUE(Logged("ExitCode: 123\n"));
}

TEST_F(NavDbDeathTest, ShortFilesAndOverfullAirportsAreRefusedWhole) {
    const std::string whole = rt::EncodeNavDatabase(
        std::vector{NavAid("A", 1, 1), NavAid("B", 1, 1)}, std::vector{WayPoint("W", 1, 1)},
        std::vector{Airport("KAAA", 1, 1, {5000, 6000})});
    // Cuts traced on the 428-byte file: 150 is inside the navaids, 210 inside the waypoint, 266
    // inside the airport count at 264, 324 inside the airport record and 388 inside the runways
    // from 364 on.
    struct Case {
        size_t cut;
        const char* why;
    } cases[] = {{4 + 96 + 50, "2 navaids do not fit"},
                 {4 + 192 + 4 + 10, "1 waypoints do not fit"},
                 {4 + 192 + 4 + 64 + 2, "ends before the airport count"},
                 {whole.size() - 40, "ends within the runways of airport KAAA"},
                 {whole.size() - 64 - 40, "ends within airport 1 of 1"}};
    for (const auto& c : cases) {
        testenv::WriteFile(dir_ / "HlxData.dat", whole.substr(0, c.cut));
        // An empty pattern accepts any standard error text; the reason is checked in the log
        // instead.
        EXPECT_EXIT(rt::LoadNavDatabase(), ::testing::ExitedWithCode(123), "") << c.why;
        EXPECT_TRUE(Logged(c.why)) << c.why;
    }
    // KBIG has no runways, so its runway count sits at 4 + 4 + 4 + 88 = 100, after three counts
    // and no other records.
    std::string eleven = rt::EncodeNavDatabase({}, {}, std::vector{Airport("KBIG", 1, 1)});
    PutInt(eleven, 4 + 4 + 4 + 88, 11);
    // Eleven runway entries are appended so the file is long enough and the refusal comes from the
    // count alone.
    eleven.append(11 * 32, '\0');
    testenv::WriteFile(dir_ / "HlxData.dat", eleven);
    EXPECT_EXIT(rt::LoadNavDatabase(), ::testing::ExitedWithCode(123), "");
    EXPECT_TRUE(Logged("airport KBIG has 11 runways (at most 10 fit)"));
}

TEST_F(NavDb, SearchesAreExactAndFollowArrayOrder) {
    Load({NavAid("ABC", 1, 1), NavAid("XYZ", 2, 2), NavAid("ABC", 3, 3), NavAid("abc", 4, 4),
          NavAid("ABC", 5, 5), NavAid("KDEN", 6, 6)},
         {WayPoint("FIX", 7, 7), WayPoint("ABC", 8, 8), WayPoint("FIX", 9, 9),
          WayPoint("KDEN", 1, 0)},
         {Airport("KDEN", 39.86, -104.67), Airport("KCOS", 38.8, -104.7), Airport("kden", 1, 1),
          Airport("KDEN", 2, 2), Airport("KCO", 3, 3), Airport("KDEN", 4, 4)});

    // FindNavAid returns the first match at or after its start index, or -1: from 1 it skips XYZ
    // and gives 2, and from 5 (KDEN) nothing follows.
    EXPECT_EQ(rt::FindNavAid(0, "ABC"), 0);
    EXPECT_EQ(rt::FindNavAid(1, "ABC"), 2);
    EXPECT_EQ(rt::FindNavAid(5, "ABC"), -1);
    EXPECT_EQ(rt::FindNavAid(0, "Abc"), -1);
    EXPECT_EQ(rt::FindNavAid(0, "abc"), 3);
    EXPECT_EQ(rt::NextNavAid(3, "ABC"), 4);
    EXPECT_EQ(rt::PrevNavAid(3, "ABC"), 2);
    // An index that matches itself comes back unchanged, a negative one gives -1, and
    // PrevNavAid(100) gives the last ABC, 4.
    EXPECT_EQ(rt::PrevNavAid(0, "ABC"), 0);
    EXPECT_EQ(rt::PrevNavAid(-1, "ABC"), -1);
    EXPECT_EQ(rt::PrevNavAid(100, "ABC"), 4);
    EXPECT_EQ(rt::CountNavAids("ABC"), 3);
    EXPECT_EQ(rt::CountNavAids("AB"), 0);
    EXPECT_EQ(rt::CountWayPoints("FIX"), 2);
    EXPECT_EQ(rt::NextWayPoint(1, "FIX"), 2);
    EXPECT_EQ(rt::PrevWayPoint(1, "FIX"), 0);
    EXPECT_EQ(rt::PrevWayPoint(-3, "FIX"), -1);
    EXPECT_EQ(rt::FindWayPoint("FIX"), rt::GetWayPoint(0));
    EXPECT_EQ(rt::FindWayPoint("fix"), nullptr);
    EXPECT_EQ(rt::FindAirport("KCOS"), rt::GetAirport(1));
    EXPECT_EQ(rt::FindAirport("kcos"), nullptr);
    EXPECT_EQ(rt::FindNavAidByName("XYZ"), rt::GetNavAid(1));

    // Every record of an identifier: the first match, then the later ones in array order.
    using Indices = std::vector<int32_t>;
    struct Named {
        std::vector<int32_t> (*lookup)(std::string_view);
        const char* ident;
        Indices want;
    } named[] = {{rt::AirportsNamed, "KDEN", {0, 3, 5}}, {rt::AirportsNamed, "kden", {2}},
                 {rt::AirportsNamed, "KCOS", {1}},       {rt::AirportsNamed, "KC", {}},
                 {rt::AirportsNamed, "ABC", {}},         {rt::NavAidsNamed, "ABC", {0, 2, 4}},
                 {rt::NavAidsNamed, "KDEN", {5}}};
    // Each lookup searches one kind only, so "ABC", present as navaids, gives no airports, and
    // "KC" does not match KCO.
    for (const auto& c : named) EXPECT_EQ(c.lookup(c.ident), c.want) << c.ident;
    EXPECT_EQ(rt::FindNavAidByName("A-much-too-long-identifier"), nullptr);

    struct Case {
        const char* ident;
        rt::NavKind kind;
        int32_t index;
        double lat;
    } cases[] = {{"KDEN", rt::NavKind::Airport, 0, 39.86},
                 {"ABC", rt::NavKind::NavAid, 0, 1},
                 {"FIX", rt::NavKind::WayPoint, 0, 7}};
    // KDEN is an airport, navaid 5 and waypoint 3, and ABC is navaid 0 and waypoint 1, so
    // FindLocation tries airports, then navaids, then waypoints.
    for (const auto& c : cases) {
        auto loc = rt::FindLocation(c.ident);
        ASSERT_TRUE(loc.has_value()) << c.ident;
        EXPECT_EQ(loc->kind, c.kind) << c.ident;
        EXPECT_EQ(loc->index, c.index) << c.ident;
        EXPECT_DOUBLE_EQ(loc->latitude, c.lat) << c.ident;
    }
    EXPECT_FALSE(rt::FindLocation("NONE").has_value());
    EXPECT_FALSE(rt::FindLocation("").has_value());
}

TEST_F(NavDb, IndexFollowsAppendsAndReplacements) {
    // With navAddCount 2 the table holds the two loaded records plus 2 + 1, so five fit and the
    // sixth append fails.
    rt::Params().navAddCount = 2;
    Load({NavAid("B", 1, 1), NavAid("A", 2, 2)});
    EXPECT_TRUE(rt::AppendNavAid(NavAid("A", 3, 3)));
    EXPECT_EQ(rt::CountNavAids("A"), 2);
    EXPECT_EQ(rt::NextNavAid(2, "A"), 2);
    rt::ReplaceNavAid(0, NavAid("C", 4, 4));
    EXPECT_EQ(rt::FindNavAidByName("B"), nullptr);
    EXPECT_EQ(rt::FindNavAid(0, "C"), 0);
    EXPECT_TRUE(rt::AppendNavAid(NavAid("D", 3, 3)));
    EXPECT_TRUE(rt::AppendNavAid(NavAid("E", 3, 3)));  // the one spare record
    EXPECT_FALSE(rt::AppendNavAid(NavAid("F", 3, 3)));
    EXPECT_EQ(rt::FindNavAid(0, "E"), 4);
}

TEST(NavGeometry, DistancesAndBearings) {
    EXPECT_EQ(rt::DistanceNm(47.4, -122.3, 47.4, -122.3), 0.0);
    // One degree of latitude, and one of longitude on the equator, come to about 60.04 NM.
    EXPECT_NEAR(rt::DistanceNm(10, 20, 11, 20), 60.04, 0.005);
    EXPECT_NEAR(rt::DistanceNm(0, 0, 0, 1), 60.04, 0.005);
    struct Case {
        double lat2, lon2, bearing;
    } cases[] = {{1, 0, 0}, {0, 1, 90}, {-1, 0, 180}, {0, -1, 270}, {1, 1, 45}};
    for (const auto& c : cases)
        EXPECT_NEAR(rt::BearingDeg(0, 0, c.lat2, c.lon2), c.bearing, 0.01) << c.bearing;
    // KSEA to KLAX: about 830 NM, heading south-south-east.
    EXPECT_NEAR(rt::DistanceNm(47.449, -122.309, 33.943, -118.408), 830, 10);
    EXPECT_NEAR(rt::BearingDeg(47.449, -122.309, 33.943, -118.408), 168, 3);
}

}  // namespace
