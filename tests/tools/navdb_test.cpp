// The navigation data builder: its readers, its choices, its files, and the
// database it makes from real data, loaded by the runtime.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "navfixture.h"
#include "runtime/proximity.h"
#include "tools/navdb/builder.h"
#include "tools/navdb/sources.h"

namespace {

// Bundles what one reader call fills: the collected input and the diagnostics built from {0,
// true}. Each check makes a fresh Read, so the counts it compares come only from that call.
struct Read {
    navdb::Input in;
    navdb::Diag diag{0, true};
};

// Reads a native-order 32-bit integer at a byte offset. memcpy allows any offset, aligned or not.
// The caller must keep at + 4 within the string.
int32_t IntAt(const std::string& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// The ILS frequency of every runway end of an airport in the bytes of "Runways.dat".
std::map<std::string, int32_t> IlsByRunwayEnd(const std::string& f, const std::string& airport) {
    // Walks the records of the Runways.dat bytes. Each record has a 16-byte header: an 8-byte
    // NUL-padded name, the end count n at +8 and the frequency count m at +12. Then come n ends of
    // 15 bytes and m frequencies of 8 bytes. Example: KAAA with n = 4 and m = 2 spans 16 + 60 + 16
    // = 92 bytes, so its successor starts at 92.
    std::map<std::string, int32_t> ends;
    // The loop only reads a header when all 16 of its bytes are present; a short tail ends the
    // walk with whatever was found.
    for (size_t at = 0; at + 16 <= f.size();) {
        // strnlen caps the name at 8 bytes, so a name that fills the field without a NUL still
        // stops inside the header.
        const std::string name(f.c_str() + at, strnlen(f.c_str() + at, 8));
        const int32_t n = IntAt(f, at + 8), m = IntAt(f, at + 12);
        // The ENDXX record closes the list. Negative counts also stop the walk, because the step
        // at the bottom turns them into offsets.
        if (name == "ENDXX" || n < 0 || m < 0) break;
        // Only the named airport's ends are collected. Other records are stepped over, and a
        // duplicate end name keeps the later frequency.
        if (name == airport)
            for (int32_t i = 0; i < n && at + 16 + 15 * (i + 1) <= f.size(); ++i) {
                // Each end holds the length at +0, the ILS frequency at +4 and a name of up to 7
                // bytes at +8; the loop bound keeps the whole 15 bytes inside the string.
                const size_t e = at + 16 + 15 * static_cast<size_t>(i);
                ends[std::string(f.c_str() + e + 8, strnlen(f.c_str() + e + 8, 7))] =
                    IntAt(f, e + 4);
            }
        // Steps past this record's ends and frequencies. Example: n = 2 and m = 0 give 16 + 30 =
        // 46, as for K3 in the region test.
        at += 16 + 15 * static_cast<size_t>(n) + 8 * static_cast<size_t>(m);
    }
    return ends;
}

// Returns the first navaid that matches both ident and station type. The type matters because one
// ident can carry several records, such as ISNQ as type 9 and type 11.
std::optional<rt::NavAidRec> StationOf(const navdb::Built& b, const char* ident, int32_t type) {
    for (const auto& n : b.navaids)
        if (rt::TextOf(n.ident) == ident && n.stationType == type) return n;
    return std::nullopt;
}

// The navaids.csv header has extra and reordered columns, and a quoted field contains a comma. The
// expected values hold only if the reader finds columns by header name and honours CSV quoting.
TEST(NavdbOurAirports, ColumnsByNameKindsAndUnits) {
    testenv::TempDir dir;
    testenv::WriteFile(dir / "navaids.csv",
                       "\"frequency_khz\",\"junk\",\"ident\",\"latitude_deg\",\"longitude_deg\","
                       "\"type\",\"associated_airport\"\n"
                       "116800,\"a, b\",\"SEA\",47.4354,-122.31,\"VORTAC\",\"KSEA\"\n"
                       "350,,\"NB\",47.1,-122.1,\"NDB\",\n"
                       "113000,,\"VD\",47.2,-122.2,\"VOR-DME\",\n"
                       "113000,,\"TC\",47.2,-122.3,\"TACAN\",\n"
                       "113000,,\"DM\",47.2,-122.4,\"DME\",\n"
                       "400,,\"ND\",47.2,-122.5,\"NDB-DME\",\n"
                       "113000,,\"VO\",47.2,-122.6,\"VOR\",\n"
                       "113000,,\"BAD\",,-122.6,\"VOR\",\n"
                       "113000,,\"ODD\",47,-122.6,\"MARKER\",\n"
                       "113000,,\"TOOLONGIDENT\",47,-122.6,\"VOR\",\n"
                       "113000,\"unterminated,\"Q\",47,-122.6,\"VOR\",\n");
    testenv::WriteFile(dir / "runways.csv",
                       "airport_ident,length_ft,le_ident,le_latitude_deg,le_longitude_deg,"
                       "he_ident,he_latitude_deg,he_longitude_deg,closed\n"
                       "KAAA,5000,09,10.0,20.0,27,10.0,20.2,0\n"
                       "KAAA,3000,18,10.1,20.1,36,9.9,20.1,0\n"
                       "KAAA,9000,04,,,22,,,1\n"
                       "KNOP,3000,09,,,27,,,0\n");
    testenv::WriteFile(dir / "airport-frequencies.csv",
                       "airport_ident,type,description,frequency_mhz\n"
                       "KAAA,TWR,\"TOWER, MAIN\",118.3\n"
                       "KAAA,ATIS,ATIS,127.25\n"
                       "KAAA,gnd,GROUND,121.9\n"
                       "KAAA,RDO,RADIO,1340\n");
    // Each navaids row that is not counted malformed must become exactly one navaid below.
    Read r;
    ASSERT_TRUE(navdb::ReadOurAirports(dir.path(), r.in, r.diag));
    EXPECT_EQ(r.diag.malformed, 5);  // BAD, ODD, TOOLONGIDENT, the quote, 1340 MHz
    // The empty braces leave the region argument default-constructed.
    navdb::Built b = navdb::Build(r.in, {});
    struct Case {
        const char* ident;
        int32_t type, freq;
    } cases[] = {{"SEA", 5, 11680}, {"NB", 2, 3500}, {"VD", 1, 11300}, {"TC", 4, 11300},
                 {"DM", 3, 11300},  {"ND", 2, 4000}, {"VO", 1, 11300}};
    // Seven rows give exactly seven navaids, so NDB-DME makes no separate DME record.
    ASSERT_EQ(b.navaids.size(), std::size(cases));
    for (const auto& c : cases) {
        auto s = StationOf(b, c.ident, c.type);
        ASSERT_TRUE(s.has_value()) << c.ident;
        EXPECT_EQ(s->frequency, c.freq) << c.ident;
    }
    EXPECT_EQ(rt::TextOf(StationOf(b, "SEA", 5)->airport), "KSEA");
    // A record number follows the navaid's position in the built list.
    EXPECT_EQ(b.navaids[3].RecordNumber(), 3);

    // KAAA lies in the middle of its open runways' ends; KNOP has no position at all.
    ASSERT_EQ(b.airports.size(), 1u);
    // Only the two open runways have positioned ends: (10.0, 20.0), (10.0, 20.2), (10.1, 20.1) and
    // (9.9, 20.1). Their mean is 10.0 and 20.1, the values checked next.
    const rt::AirportRec& a = b.airports[0];
    EXPECT_NEAR(a.latitude, 10.0, 1e-9);
    EXPECT_NEAR(a.longitude, 20.1, 1e-9);
    ASSERT_EQ(a.RunwayCount(), 2);
    // Lengths are kept in nautical miles; multiplying by 6076 feet per mile recovers the 5000 ft
    // of the CSV.
    EXPECT_NEAR(a.runways[0].lengthNm * 6076, 5000, 1e-6);
    // The runway's name joins its two end names with a slash.
    EXPECT_STREQ(reinterpret_cast<const char*>(a.runways[0].bytes.data()), "09/27");
    // KNOP's runway ends have no coordinates and its airport has no row of its own, so it gets no
    // position and no record.
    EXPECT_EQ(b.airportsWithoutPosition, 1);
    EXPECT_EQ(r.in.closedRunways, 1);
    // Of the frequency rows, TWR and the lower-case gnd get codes and 1340 MHz is malformed; ATIS,
    // code 0, is the single one counted as other.
    EXPECT_EQ(r.in.otherFreqs, 1);

    // Runways.dat: KAAA with four runway ends and two radio frequencies, then ENDXX.
    const std::string& f = b.runwaysFile;
    // 16-byte KAAA header + 4 ends × 15 + 2 frequencies × 8 + the 16-byte ENDXX header = 108
    // bytes.
    ASSERT_EQ(f.size(), 16 + 4 * 15 + 2 * 8 + 16u);
    EXPECT_STREQ(f.c_str(), "KAAA");
    EXPECT_EQ(IntAt(f, 8), 4);
    EXPECT_EQ(IntAt(f, 12), 2);
    // The first end, 09, has its length in feet at 16, no ILS (0) at 20 and its name at 24.
    EXPECT_EQ(IntAt(f, 16), 5000);
    EXPECT_EQ(IntAt(f, 20), 0);
    EXPECT_STREQ(f.c_str() + 24, "09");
    EXPECT_STREQ(f.c_str() + 16 + 15 + 8, "27");
    // Offset 61 is the fourth end, index 3: the 3000 ft runway's 36 end. Ends are written as both
    // ends of one runway, then both of the next.
    EXPECT_EQ(IntAt(f, 16 + 45), 3000);
    EXPECT_STREQ(f.c_str() + 16 + 45 + 8, "36");
    // Frequencies begin at 16 + 60 = 76 as pairs of code and value; 118.3 MHz is stored as 11830,
    // in units of 10 kHz.
    EXPECT_EQ(IntAt(f, 76), 5);  // TOWER
    EXPECT_EQ(IntAt(f, 80), 11830);
    EXPECT_EQ(IntAt(f, 84), 4);  // GROUND
    EXPECT_EQ(IntAt(f, 88), 12190);
    // The closing record is a bare header named ENDXX with both counts zero.
    EXPECT_STREQ(f.c_str() + 92, "ENDXX");
    EXPECT_EQ(IntAt(f, 100), 0);
    EXPECT_EQ(IntAt(f, 104), 0);
}

TEST(NavdbOurAirports, FrequencyKindsAsRunwayFileCodes) {
    // Approach/departure has no code of its own: it is the approach frequency.
    const std::pair<const char*, int32_t> kinds[] = {
        {"A/D", 6}, {"a/d", 6}, {"APP/DEP", 6}, {"APP", 6}, {"DEP", 7},  {"TWR", 5},
        {"GND", 4}, {"CLD", 3}, {"CTAF", 2},    {"CTR", 1}, {"ATIS", 0}, {"A/DX", 0}};
    // The mapping ignores letter case, and an unknown kind such as A/DX gets 0, the same code as
    // ATIS.
    for (const auto& [kind, code] : kinds)
        EXPECT_EQ(navdb::OurAirportsFrequencyKind(kind), code) << kind;
}

// Runs the same X-Plane reader over an 810 file and an 1100 file. The 1100 rows carry two more
// columns after the ident, and only 1100 allows rows of types 14 to 16.
TEST(NavdbXPlane, BothVersionsOfEveryRowKind) {
    // Besides the navaids, the rows hold DME rows that share their VOR's or ILS's ident and
    // position, a glide slope, two markers, a line with too few fields, and a type-14 row that 810
    // does not allow.
    const char* rows810 =
        "I\n810 Version - test\n\n"
        "2  47.00000000 -122.00000000   0   396  50    0.0 NB   SOME NDB\n"
        "2  47.50000000 -122.50000000   0   300  50    0.0 LM   SOME LOM\n"
        "3  47.43538889 -122.30961111 354 11680 130   19.0 SEA  SEATTLE VORTAC\n"
        "12 47.43538889 -122.30961111 354 11680 130    0.0 SEA  SEATTLE VORTAC DME\n"
        "3  46.00000000 -121.00000000   0 11500 130   19.0 VD   SOME VOR-DME\n"
        "4  47.46000000 -122.31000000 400 11030  18  163.0 ISNQ KSEA 16L ILS-cat-I\n"
        "12 47.46000000 -122.31000000 400 11030  18    0.0 ISNQ KSEA 16L DME-ILS\n"
        "5  47.47000000 -122.32000000 400 10990  18  343.0 IBEJ KSEA 34R LOC\n"
        "5  47.48000000 -122.33000000 400 10870  18  343.0 LDX  KSEA 34C LDA\n"
        "6  47.44000000 -122.31000000 400 11030  10 300163.0 ISNQ KSEA 16L GS\n"
        "7  47.50000500 -122.50000000 400     0   0  163.0 ---- KSEA 16L OM\n"
        "8  47.45000000 -122.31000000 400     0   0  163.0 ---- KSEA 16L MM\n"
        "13 45.00000000 -120.00000000 100 11300  25    0.0 TCN  SOME TACAN\n"
        "13 45.10000000 -120.10000000 100 11400  25    0.0 DMX  SOME DME\n"
        "3  bad line\n"
        "14 47.43 -122.31 0 61010 0.0 180.0 R16CY KSEA 16C LPV\n"  // no such row in 810
        "99\n";
    const char* rows1100 =
        "I\n1100 Version - test\n\n"
        "3  33.9 -118.4 100 11390 130 15.0 LAX  ENRT K2 LOS ANGELES VORTAC\n"
        "2  33.8 -118.3 100 278 50 0.0 NL  ENRT K2 SOME NDB\n"
        "4  33.95 -118.40 100 10910 18 263.0 IGSO KLAX K2 25L ILS-cat-III\n"
        "6  33.94 -118.39 100 10910 10 300263.0 IGSO KLAX K2 25L GS\n"
        "5  33.96 -118.41 100 11010 18 83.0 IUWU KLAX K2 07R LOC\n"
        "14 33.95 -118.40 100 61010 0.0 83.0 R07RY KLAX K2 07R LPV\n"
        "15 33.93 -118.42 100 20738 0.0 83.0 G07R KLAX K2 07R GLS\n"
        "16 33.93 -118.42 100 61010 56.0 300083.0 R07RY KLAX K2 07R WAAS\n"
        "99\n";
    struct Expect {
        const char* ident;
        int32_t type, freq;
    };
    // The 810 results: NB's 396 kHz becomes 3960, and LM becomes type 14 since its name says LOM.
    // The LDA row, type 5 in the file, becomes 1, and the glide slope becomes 11 under the ILS
    // ident. The two type-13 rows become 4 or 3 by their names; markers and DME rows make no
    // navaid.
    const Expect want810[] = {{"NB", 2, 3960},   {"LM", 14, 3000},    {"SEA", 5, 11680},
                              {"VD", 1, 11500},  {"ISNQ", 9, 11030},  {"IBEJ", 10, 10990},
                              {"LDX", 1, 10870}, {"ISNQ", 11, 11030}, {"TCN", 4, 11300},
                              {"DMX", 3, 11400}};
    const Expect want1100[] = {{"LAX", 5, 11390},
                               {"NL", 2, 2780},
                               {"IGSO", 9, 10910},
                               {"IGSO", 11, 10910},
                               {"IUWU", 10, 11010}};
    // Rows of types 14 to 16 are valid from 1100 on and left out without a report.
    struct Version {
        const char* text;
        std::span<const Expect> want;
        int malformed, unused;
    } versions[] = {{rows810, want810, 2, 0}, {rows1100, want1100, 0, 3}};
    for (const auto& v : versions) {
        testenv::TempDir dir;
        testenv::WriteFile(dir / "earth_nav.dat", v.text);
        Read r;
        ASSERT_TRUE(navdb::ReadXPlane(dir.path(), r.in, r.diag));
        EXPECT_EQ(r.diag.malformed, v.malformed);
        EXPECT_EQ(r.in.unusedRows, v.unused);
        navdb::Built b = navdb::Build(r.in, {});
        EXPECT_EQ(b.navaids.size(), v.want.size());
        for (const auto& e : v.want) {
            auto s = StationOf(b, e.ident, e.type);
            ASSERT_TRUE(s.has_value()) << e.ident << " " << e.type;
            EXPECT_EQ(s->frequency, e.freq) << e.ident;
        }
    }
    // The 810 file: two DMEs folded, the locator under the outer marker made a LOM,
    // the middle marker without a record, ILS runway and airport kept.
    testenv::TempDir dir;
    testenv::WriteFile(dir / "earth_nav.dat", rows810);
    Read r;
    // Rereads the 810 text outside the loop, because each loop pass drops its Built before its
    // counters can be checked.
    navdb::ReadXPlane(dir.path(), r.in, r.diag);
    navdb::Built b = navdb::Build(r.in, {});
    // The two folded DMEs are SEA's and the DME-ILS row of ISNQ.
    EXPECT_EQ(b.dmesFolded, 2);
    EXPECT_EQ(b.lomsMade, 0) << "LM was already a LOM by its name";
    EXPECT_EQ(b.outerMarkersAlone, 0) << "the outer marker stands beside LM";
    // The middle marker is the one marker counted as other; the outer marker is matched to LM.
    EXPECT_EQ(r.in.otherMarkers, 1);
    // The ILS keeps the airport and runway taken from its row's name fields.
    EXPECT_EQ(rt::TextOf(StationOf(b, "ISNQ", 9)->airport), "KSEA");
    EXPECT_EQ(rt::TextOf(StationOf(b, "ISNQ", 9)->runway), "16L");
}

// Frequencies that are infinite in practice, negative, NaN or out of range for their kind must
// make the line malformed and add no station.
TEST(NavdbReaders, AbsurdFrequenciesAreMalformed) {
    const std::string navHead = "I\n810 Version - test\n\n";
    const std::string csvHead = "ident,type,frequency_khz,latitude_deg,longitude_deg\n";
    struct Case {
        bool xplane;
        const char* row;
        // X-Plane stores VOR-type frequencies as they stand and NDB kHz times ten (1750 to 17500).
        // The CSV gives kHz for both, so 117950 becomes 11795.
        int32_t freq;  // -1: the line is malformed
    } cases[] = {
        {true, "3 47 -122 0 1e30 130 19.0 BIG BIG VOR", -1},
        {true, "3 47 -122 0 -11680 130 19.0 NEG NEG VOR", -1},
        {true, "2 47 -122 0 20000 50 0.0 HI HI NDB", -1},  // 20 MHz is no NDB
        {true, "3 47 -122 0 nan 130 19.0 NAN NAN VOR", -1},
        {true, "3 47 -122 0 11795 130 19.0 VO VOR", 11795},
        {true, "2 47 -122 0 1750 50 0.0 ND NDB", 17500},
        {false, "BIG,VOR,1e30,47,-122", -1},
        {false, "NEG,NDB,-1,47,-122", -1},
        {false, "HI,VOR,100000001,47,-122", -1},
        {false, "VO,VOR,117950,47,-122", 11795},
        {false, "ND,NDB,1750,47,-122", 17500},
        {false, "NONE,DME,,47,-122", 0},
    };
    for (const auto& c : cases) {
        testenv::TempDir dir;
        Read r;
        if (c.xplane) {
            // Each case gets its own directory and a file with a header and the 99 end line, so
            // only the one row under test can add a station or a report.
            testenv::WriteFile(dir / "earth_nav.dat", navHead + c.row + "\n99\n");
            navdb::ReadXPlane(dir.path(), r.in, r.diag);
        } else {
            testenv::WriteFile(dir / "navaids.csv", csvHead + c.row + "\n");
            navdb::ReadOurAirports(dir.path(), r.in, r.diag);
        }
        EXPECT_EQ(r.diag.malformed, c.freq < 0 ? 1 : 0) << c.row;
        ASSERT_EQ(r.in.stations.size(), c.freq < 0 ? 0u : 1u) << c.row;
        if (c.freq >= 0) {
            EXPECT_EQ(r.in.stations[0].freq, c.freq) << c.row;
        }
    }
}

// Fix rows of version 600 are latitude, longitude and ident; 1101 rows add three more fields. A
// latitude of 91 is out of range, so the 600 file has one malformed row.
TEST(NavdbXPlane, FixesOfBothVersionsAndTheLocatorUnderAMarker) {
    testenv::TempDir a, b;
    testenv::WriteFile(a / "earth_fix.dat",
                       "I\n600 Version - test\n\n 47.326667 -121.856111 ABOJY\n"
                       " 91.0 0.0 BAD\n 10.1 -10.1 ZZZZ2\n99\n");
    testenv::WriteFile(b / "earth_fix.dat",
                       "I\n1101 Version - test\n\n 47.326667 -121.856111 ABOJY KSEA K1 4530263\n"
                       "99\n");
    // CO sits on the KCOS outer marker within a few ten-thousandths of a degree, so the NDB
    // becomes a locator; the KAPA marker has no NDB near it.
    testenv::WriteFile(b / "earth_nav.dat",
                       "I\n1100 Version - test\n\n"
                       "2  38.6943 -104.7163 6000 407 25 0.0 CO ENRT K2 SOME NDB\n"
                       "7  38.694311 -104.716333 6190 0 0 0.053 ---- KCOS K2 35L OM\n"
                       "7  39.451906 -104.845812 5771 0 0 357.966 ---- KAPA K2 35R OM\n99\n");
    Read ra, rb;
    // Directory a holds no earth_nav.dat, yet reading succeeds with its fixes alone.
    ASSERT_TRUE(navdb::ReadXPlane(a.path(), ra.in, ra.diag));
    ASSERT_TRUE(navdb::ReadXPlane(b.path(), rb.in, rb.diag));
    EXPECT_EQ(ra.diag.malformed, 1);
    navdb::Built ba = navdb::Build(ra.in, {}), bb = navdb::Build(rb.in, {});
    ASSERT_EQ(ba.waypoints.size(), 2u);
    // Index 1 is ZZZZ2, the row after the rejected one, so fixes keep their source order.
    EXPECT_EQ(rt::TextOf(ba.waypoints[1].ident), "ZZZZ2");
    ASSERT_EQ(bb.waypoints.size(), 1u);
    EXPECT_DOUBLE_EQ(bb.waypoints[0].latitude, 47.326667);
    EXPECT_EQ(bb.lomsMade, 1);
    EXPECT_EQ(bb.outerMarkersAlone, 1) << "KAPA's outer marker has no locator";
    // The NDB made into a locator takes type 14.
    EXPECT_TRUE(StationOf(bb, "CO", 14).has_value());
}

TEST(NavdbOurAirports, ClosedAirportsAreLeftOutAndCounted) {
    testenv::TempDir dir;
    // An airport whose type is closed is dropped even though its runway row is open. No
    // Runways.dat record is written for it.
    testenv::WriteFile(dir / "airports.csv",
                       "ident,type,latitude_deg,longitude_deg\n"
                       "KOPN,small_airport,39.5,-104.5\n"
                       "KCLS,closed,39.6,-104.6\n");
    // The closed airport's runway is not marked closed: the airport still goes.
    testenv::WriteFile(dir / "runways.csv",
                       "airport_ident,length_ft,le_ident,he_ident,closed\n"
                       "KOPN,4000,17,35,0\n"
                       "KCLS,3000,09,27,0\n");
    Read r;
    ASSERT_TRUE(navdb::ReadOurAirports(dir.path(), r.in, r.diag));
    navdb::Built b = navdb::Build(r.in, {});
    ASSERT_EQ(b.airports.size(), 1u);
    EXPECT_EQ(rt::TextOf(b.airports[0].ident), "KOPN");
    EXPECT_EQ(b.closedAirports, 1);
    EXPECT_EQ(IlsByRunwayEnd(b.runwaysFile, "KCLS").size(), 0u);
}

// Stations, fixes and airports all exceed the limits, one airport has twelve runways, and one
// ident is too long.
TEST(NavdbChoice, LimitsRegionsAndTenRunways) {
    navdb::Input in;
    // Types by index: S0 3, S1 2, S2 9, S3 1, S4 3 and S5 5.
    const int32_t types[] = {3, 2, 9, 1, 3, 5};
    for (int i = 0; i < 6; ++i)
        in.stations.push_back({"S" + std::to_string(i), 10.0 + i, 20.0, types[i], 11000, "", ""});
    for (int i = 0; i < 5; ++i) in.fixes.push_back({"F" + std::to_string(i), 10.0, 20.0 + i});
    for (int i = 0; i < 4; ++i) {
        navdb::AirportIn a{true, 10.0, 20.0, {}, {}};
        a.runways.push_back({1000.0 * (i + 1), {{"09"}, {"27"}}});
        in.airports["K" + std::to_string(i)] = a;
    }
    navdb::AirportIn big{true, 11.0, 21.0, {}, {}};
    for (int i = 0; i < 12; ++i)
        big.runways.push_back({5000.0 + 100.0 * i, {{"R" + std::to_string(i)}, {}}});
    in.airports["KBIG"] = big;
    in.airports["TOOLONG8"] = navdb::AirportIn{true, 10.0, 20.0, {}, {}};
    // Two rows for the same runway end; the one with the true flag is the one written.
    in.ils.push_back({"KBIG", "R11", 10950, false});
    in.ils.push_back({"KBIG", "R11", 11030, true});

    // The limits allow 3 navaids, 2 waypoints and 2 airports, in the order of the counts checked
    // below.
    navdb::Built b = navdb::Build(in, {}, navdb::Limits{3, 2, 2});
    // VOR-like stations first, then the ILS, in their source order.
    ASSERT_EQ(b.navaids.size(), 3u);
    // The chosen navaids are VOR-like S3 and S5, then the ILS S2, but they are written in source
    // order. S0, S1 and S4 make the three counted over the limit.
    EXPECT_EQ(rt::TextOf(b.navaids[0].ident), "S2");
    EXPECT_EQ(rt::TextOf(b.navaids[1].ident), "S3");
    EXPECT_EQ(rt::TextOf(b.navaids[2].ident), "S5");
    EXPECT_EQ(b.overNavaids, 3);
    ASSERT_EQ(b.waypoints.size(), 2u);
    // Waypoints are cut in source order: F0 and F1 stay and F2 to F4 are counted.
    EXPECT_EQ(rt::TextOf(b.waypoints[1].ident), "F1");
    EXPECT_EQ(b.overWaypoints, 3);
    // Airports by their longest runway: K3 (4000 ft) and KBIG (6100 ft, 10 of 12 kept).
    ASSERT_EQ(b.airports.size(), 2u);
    // Ranked by longest runway, K3 (4000 ft) and KBIG (6100 ft) beat K0 to K2 (1000 to 3000 ft).
    // TOOLONG8 is counted apart as too long and not among the three over the limit.
    EXPECT_EQ(rt::TextOf(b.airports[0].ident), "K3");
    EXPECT_EQ(rt::TextOf(b.airports[1].ident), "KBIG");
    // KBIG keeps 10 of its 12 runways with the longest first; the other two go to runwaysOverTen.
    EXPECT_EQ(b.airports[1].RunwayCount(), 10);
    EXPECT_NEAR(b.airports[1].runways[0].lengthNm * 6076, 6100, 1e-6);
    EXPECT_EQ(b.runwaysOverTen, 2);
    EXPECT_EQ(b.airportIdentTooLong, 1);
    EXPECT_EQ(b.overAirports, 3);
    // KBIG's longest runway end carries the full ILS frequency, not the localiser's.
    const std::string& f = b.runwaysFile;
    // K3 has two ends and no frequencies, so its record is 16 + 30 = 46 bytes; KBIG's header
    // starts there and its first end at 46 + 16.
    const size_t big0 = 16 + 2 * 15;  // after K3's record with two ends
    EXPECT_STREQ(f.c_str() + big0, "KBIG");
    EXPECT_EQ(IntAt(f, big0 + 16 + 4), 11030);
    EXPECT_STREQ(f.c_str() + big0 + 16 + 8, "R11");

    // A region across the date line.
    auto box = navdb::ParseBoundingBox("-50,170,-30,-170");
    ASSERT_TRUE(box.has_value());
    EXPECT_TRUE(box->Contains(-40, 175));
    EXPECT_TRUE(box->Contains(-40, -175));
    EXPECT_FALSE(box->Contains(-40, 0));
    EXPECT_FALSE(box->Contains(-20, 175));
    // The rejected inputs are: too few numbers, a south edge north of the north edge, non-numbers,
    // too many numbers, and a latitude below -90.
    for (const char* bad : {"1,2,3", "10,0,5,1", "a,b,c,d", "1,2,3,4,5", "-95,0,0,0"})
        EXPECT_FALSE(navdb::ParseBoundingBox(bad).has_value()) << bad;
}

TEST(NavdbChoice, IlsReachesItsRunwayEndWhateverTheLeadingZero) {
    const std::pair<const char*, const char*> keys[] = {{"07L", "7L"},  {"7L", "7L"}, {"07", "7"},
                                                        {"10R", "10R"}, {"0", "0"},   {"H1", "H1"}};
    // RunwayKey drops one leading zero before a digit, so X-Plane's 07L and OurAirports' 7L meet
    // on the key 7L. A lone 0 and a non-digit start such as H1 stay as they are.
    for (const auto& [name, key] : keys) EXPECT_EQ(navdb::RunwayKey(name), key) << name;

    navdb::Input in;
    navdb::AirportIn lax{true, 33.94, -118.41, {}, {}};
    lax.runways.push_back({12894, {{"7L"}, {"25R"}}});
    lax.runways.push_back({10885, {{"06R"}, {"24L"}}});
    in.airports["KLAX"] = lax;
    navdb::AirportIn far{true, 60.0, 20.0, {}, {}};  // outside the region
    far.runways.push_back({5000, {{"09"}, {"27"}}});
    in.airports["KFAR"] = far;
    struct Row {
        const char* airport;
        const char* runway;
        int32_t freq;
        double lat;
    } rows[] = {
        {"KLAX", "07L", 11110, 33.9},  // X-Plane's spelling of OurAirports' "7L"
        {"KLAX", "25R", 11130, 33.9},  // the same spelling in both
        {"KLAX", "6R", 11170, 33.9},   // the leading zero on the other side
        {"KLAX", "99X", 10900, 33.9},  // no such runway end
        {"KNONE", "09", 10950, 33.9},  // no such airport
        {"KFAR", "09", 10970, 33.9},   // its airport is left out by the region
        {"KNONE", "27", 10990, 61.0},  // the station itself lies outside the region
    };
    // Each row is airport, runway end, frequency, full-ILS flag, latitude and longitude. The
    // longitude -118.4 lies inside the region for every row.
    for (const auto& r : rows) in.ils.push_back({r.airport, r.runway, r.freq, true, r.lat, -118.4});
    // The region is latitude 30 to 40 and longitude -125 to -110; KFAR at 60 degrees falls
    // outside.
    navdb::Built b = navdb::Build(in, *navdb::ParseBoundingBox("30,-125,40,-110"));

    // End names keep the airport's own spelling (7L, 06R), and 24L has no ILS, so it stays 0. 99X
    // is counted as having no runway end and KNONE's 09 as having no airport. KFAR's row and the
    // station at 61 degrees count as neither.
    const std::map<std::string, int32_t> want = {
        {"7L", 11110}, {"25R", 11130}, {"06R", 11170}, {"24L", 0}};
    EXPECT_EQ(IlsByRunwayEnd(b.runwaysFile, "KLAX"), want);
    EXPECT_EQ(b.ilsWithoutRunway, 1);
    EXPECT_EQ(b.ilsWithoutAirport, 1);
}

// The exit status separates help (0), command-line errors (2) and input that yields no records
// (1). In the last case no database file is left behind.
TEST(NavdbTool, CommandLineAndExitStatus) {
    testenv::TempDir out, empty;
    auto help = testenv::Run(NAVDB_EXE, {"--help"}, out.path(), {});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("--ourairports DIR"), std::string::npos);
    EXPECT_EQ(testenv::Run(NAVDB_EXE, {}, out.path(), {}).exitStatus, 2);
    EXPECT_EQ(
        testenv::Run(NAVDB_EXE, {"--out", out.path(), "--bbox", "x"}, out.path(), {}).exitStatus,
        2);
    auto none =
        testenv::Run(NAVDB_EXE, {"--xplane", empty.path(), "--out", out.path()}, out.path(), {});
    EXPECT_EQ(none.exitStatus, 1);
    EXPECT_NE(none.err.find("nothing usable"), std::string::npos);
    EXPECT_FALSE(plat::FileExists(out / "HlxData.dat"));
}

// Runs the tool end to end with a region, then loads its output through the runtime. Whatever lies
// outside must be missing from the database as well as reported.
TEST_F(NavDbTest, RegionKeepsWhatLiesInsideAndReportsTheRest) {
    testenv::TempDir oa, xp, out;
    testenv::WriteFile(oa / "navaids.csv",
                       "ident,type,frequency_khz,latitude_deg,longitude_deg\n"
                       "VIN,VOR,117900,39.81,-104.66\n"
                       "VOUT,VORTAC,116700,38.29,-104.43\n");
    testenv::WriteFile(oa / "airports.csv",
                       "ident,type,latitude_deg,longitude_deg\n"
                       "KIN,medium_airport,39.91,-105.12\n"
                       "KOUT,large_airport,38.81,-104.70\n");
    testenv::WriteFile(oa / "runways.csv",
                       "airport_ident,length_ft,le_ident,he_ident\n"
                       "KIN,9000,12L,30R\n"
                       "KOUT,13501,17L,35R\n");
    testenv::WriteFile(xp / "earth_fix.dat",
                       "I\n600 Version - test\n\n 39.70 -104.90 FIXIN\n 38.50 -104.50 FIXOT\n99\n");
    testenv::WriteFile(xp / "earth_nav.dat",
                       "I\n810 Version - test\n\n"
                       "2  39.60 -104.80 5600 350 50 0.0 NIN  INSIDE NDB\n"
                       "4  39.92 -105.13 5653 11170 18 304.4 IKIN KIN 30R ILS-cat-I\n"
                       "4  38.78 -104.69 6065 10910 18 180.1 IOUT KOUT 17L ILS-cat-I\n"
                       "99\n");
    // Colorado north of 39.5 degrees: the Denver side in, the Springs side out.
    auto run = testenv::Run(NAVDB_EXE,
                            {"--quiet", "--ourairports", oa.path(), "--xplane", xp.path(), "--out",
                             out.path(), "--bbox", "39.5,-105.5,40.5,-104.0"},
                            out.path(), {});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // VOUT, IOUT, FIXOT and KOUT lie outside; IOUT's row is not counted again as an ILS
    // without its airport.
    EXPECT_NE(run.err.find(" 4 outside the region\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" 0 ILS/localiser rows whose airport has no record\n"),
              std::string::npos)
        << run.err;

    // Three navaids remain: VIN, NIN and IKIN. FIXIN is the only waypoint and KIN the only
    // airport.
    rt::LoadNavDatabase(out / "HlxData.dat");
    EXPECT_EQ(rt::NavAidCount(), 3);
    EXPECT_EQ(rt::WayPointCount(), 1);
    EXPECT_EQ(rt::AirportCount(), 1);
    const struct {
        const char* ident;
        rt::NavKind kind;
        bool inside;
    } records[] = {{"VIN", rt::NavKind::NavAid, true},   {"NIN", rt::NavKind::NavAid, true},
                   {"IKIN", rt::NavKind::NavAid, true},  {"FIXIN", rt::NavKind::WayPoint, true},
                   {"KIN", rt::NavKind::Airport, true},  {"VOUT", rt::NavKind::NavAid, false},
                   {"IOUT", rt::NavKind::NavAid, false}, {"FIXOT", rt::NavKind::WayPoint, false},
                   {"KOUT", rt::NavKind::Airport, false}};
    for (const auto& r : records) {
        auto loc = rt::FindLocation(r.ident);
        EXPECT_EQ(loc.has_value(), r.inside) << r.ident;
        if (loc) {
            EXPECT_EQ(loc->kind, r.kind) << r.ident;
        }
    }
    const std::string runways = testenv::ReadFile(out / "Runways.dat");
    // The ILS is written on KIN's 30R end from the X-Plane row. KOUT has no record, so the lookup
    // is empty.
    EXPECT_EQ(IlsByRunwayEnd(runways, "KIN")["30R"], 11170);
    EXPECT_TRUE(IlsByRunwayEnd(runways, "KOUT").empty());
}

// The database made from real data that no one here wrote; skipped where that data is
// not (a clone outside this workplace).
class RealData : public NavDbTest {
  protected:
    // Returns a non-empty message when any listed data file is absent, and an empty string when
    // all are present.
    static std::string Missing() {
        return testenv::MissingSharedData({"ourairports/navaids.csv", "ourairports/runways.csv",
                                           "ourairports/airport-frequencies.csv",
                                           "xplane-navdata/earth_fix.dat",
                                           "xplane-navdata/earth_nav.dat"});
    }
    // The tool runs once for the whole suite, so every test shares one output directory and one
    // result. When data is missing both pointers stay null, and SetUp skips each test before it
    // can use them.
    static void SetUpTestSuite() {
        if (!Missing().empty()) return;
        const std::string data = testenv::SharedDataDir();
        out_ = new testenv::TempDir();
        result_ =
            new testenv::RunResult(testenv::Run(NAVDB_EXE,
                                                {"--ourairports", data + "/ourairports", "--xplane",
                                                 data + "/xplane-navdata", "--out", out_->path()},
                                                out_->path(), {}, 120000));
    }
    void SetUp() override {
        NavDbTest::SetUp();
        // The skip follows the base SetUp, so the fixture is prepared even for tests that are then
        // skipped.
        if (const std::string missing = Missing(); !missing.empty()) GTEST_SKIP() << missing;
    }
    // Deleting a null pointer does nothing, so this also holds when the data was missing.
    static void TearDownTestSuite() {
        delete result_;
        delete out_;
    }
    static testenv::TempDir* out_;
    static testenv::RunResult* result_;
};
testenv::TempDir* RealData::out_ = nullptr;
testenv::RunResult* RealData::result_ = nullptr;

TEST_F(RealData, WorldDatabaseHoldsKnownFacts) {
    // The first assertion stops the test if the tool failed, before its output is loaded.
    ASSERT_EQ(result_->exitStatus, 0) << result_->err;
    EXPECT_NE(result_->err.find("navdb: wrote "), std::string::npos);
    rt::LoadNavDatabase(*out_ / "HlxData.dat");
    EXPECT_GT(rt::NavAidCount(), 10000);
    EXPECT_GT(rt::WayPointCount(), 100000);

    const rt::AirportRec* sea = rt::FindAirport("KSEA");
    const rt::AirportRec* lax = rt::FindAirport("KLAX");
    ASSERT_NE(sea, nullptr);
    ASSERT_NE(lax, nullptr);
    EXPECT_NEAR(rt::DistanceNm(sea->latitude, sea->longitude, lax->latitude, lax->longitude), 830,
                10);
    EXPECT_NEAR(sea->latitude, 47.45, 0.03);
    EXPECT_GE(sea->RunwayCount(), 3);
    // The first runway is the longest, so its length stands for 16L/34R.
    EXPECT_NEAR(sea->runways[0].lengthNm * 6076, 11901, 200);  // 16L/34R

    struct Station {
        const char* ident;
        double lat, lon;
        int32_t type, freq;
    } stations[] = {{"SEA", 47.435, -122.31, 5, 11680},     // Seattle VORTAC 116.80
                    {"PUB", 38.294, -104.429, 5, 11670},    // Pueblo VORTAC 116.70
                    {"DEN", 39.8125, -104.661, 1, 11790}};  // Denver VOR-DME 117.90
    for (const auto& s : stations) {
        bool found = false;
        // FindNavAid searches from a start index and returns a negative index when nothing more
        // matches. The loop visits every navaid with the ident, but checks only those within 2 nm
        // of the known position, since idents repeat around the world.
        for (int32_t i = rt::FindNavAid(0, s.ident); i >= 0; i = rt::FindNavAid(i + 1, s.ident)) {
            const rt::NavAidRec& n = *rt::GetNavAid(i);
            if (rt::DistanceNm(n.latitude, n.longitude, s.lat, s.lon) > 2) continue;
            found = true;
            EXPECT_EQ(n.stationType, s.type) << s.ident;
            EXPECT_EQ(n.frequency, s.freq) << s.ident;
        }
        EXPECT_TRUE(found) << s.ident;
    }
    const rt::WayPointRec* anvil = rt::FindWayPoint("ANVIL");  // a fix over Seattle
    ASSERT_NE(anvil, nullptr);
    EXPECT_NEAR(anvil->latitude, 47.6, 0.01);

    // KLAX: OurAirports names the runways "6L" .. "7R", X-Plane "06L" .. "07R".
    const std::map<std::string, int32_t> laxIls = {{"6L", 10850},  {"24R", 10850}, {"6R", 11170},
                                                   {"24L", 11170}, {"7L", 11110},  {"25R", 11110},
                                                   {"7R", 10990},  {"25L", 10990}};
    // OurAirports' names without a leading zero appear in the file even where X-Plane wrote 06L to
    // 07R. Each end of a runway here carries the expected frequency.
    EXPECT_EQ(IlsByRunwayEnd(testenv::ReadFile(*out_ / "Runways.dat"), "KLAX"), laxIls);
    // Only the presence of these report lines is checked, not their counts.
    for (const char* line : {"ILS/localiser rows whose airport has no runway end of that name\n",
                             "ILS/localiser rows whose airport has no record\n"})
        EXPECT_NE(result_->err.find(line), std::string::npos) << line;
}

TEST_F(RealData, ProximityListsAroundSeattle) {
    ASSERT_EQ(result_->exitStatus, 0);
    rt::LoadNavDatabase(*out_ / "HlxData.dat");
    // Starts the lists empty and installs a navaid lock and no airport lock before any turn runs.
    rt::ResetProximityLists();
    rt::SetNavAidLock(rt::RegisterResource("NAVMutex"));
    rt::SetAirportLock(nullptr);
    rt::SetPositionSource([] { return rt::Position{47.449, -122.309}; });
    // Each turn handles kSweepSlice records, so the loop takes just enough turns to cover all of
    // them. For example, 1000 airports with a slice of 100 take ten turns.
    for (int i = 0; i * rt::kSweepSlice < rt::AirportCount(); ++i) rt::AirportTurn();
    for (int i = 0; i * rt::kSweepSlice < rt::NavAidCount(); ++i) rt::NavAidTurn();
    // Clears the position source once the sweep is done, so later code gets no fixed position.
    rt::SetPositionSource(nullptr);
    std::set<std::string> airports, navaids;
    for (auto* a = rt::AirportAnchor(); a != nullptr; a = a->next) {
        airports.emplace(rt::TextOf(a->ident));
        // Every linked airport lies within 100 nm of the position, which is why Portland, Spokane
        // and Los Angeles must be absent.
        EXPECT_LT(a->distance, 100.0);
    }
    for (auto* n = rt::NavAidAnchor(); n != nullptr; n = n->next)
        navaids.emplace(rt::TextOf(n->ident));
    for (const char* a : {"KSEA", "KBFI", "KPAE", "KRNT", "KTIW", "KOLM"})
        EXPECT_TRUE(airports.count(a)) << a;
    for (const char* a : {"KPDX", "KGEG", "KLAX"}) EXPECT_FALSE(airports.count(a)) << a;
    for (const char* n : {"SEA", "PAE", "OLM", "TCM", "ELN", "HQM"})
        EXPECT_TRUE(navaids.count(n)) << n;
    // The count the runtime keeps must equal the number of distinct idents reached through the
    // links.
    EXPECT_EQ(rt::AirportsLinked(), static_cast<int32_t>(airports.size()));
}

// Outside this workplace (no real data where COCKPIT_SHARED_DATA points) the tests of real
// data are skipped, saying where the data was looked for; none fails.
TEST(RealDataElsewhere, TestsOfRealDataAreSkippedNamingTheFolderAndItsVariable) {
    testenv::TempDir empty;
    std::error_code ec;
    // /proc/self/exe links to the running test binary, so the RealData tests can run in a child
    // process.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    ASSERT_FALSE(ec) << ec.message();
    // The child sees COCKPIT_SHARED_DATA set to an empty directory, so Missing reports the first
    // file it lacks.
    const auto run = testenv::Run(self, {"--gtest_filter=RealData.*"}, empty.path(),
                                  {{{"COCKPIT_SHARED_DATA", empty.path()}}}, 60000);
    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("[  SKIPPED ] RealData.WorldDatabaseHoldsKnownFacts"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("real data expected in " + empty.path() +
                           " (ourairports/navaids.csv is missing there); set "
                           "COCKPIT_SHARED_DATA"),
              std::string::npos)
        << run.out;
    // A skipped test must not be reported as failed anywhere in the child's output.
    EXPECT_EQ(run.out.find("FAILED"), std::string::npos) << run.out;
}

TEST_F(NavDbTest, DemoWorldLoadsWithItsFacts) {
    // The demo database is loaded from its built files under DEMO_WORLD, not made here.
    rt::LoadNavDatabase(std::string(DEMO_WORLD) + "/HlxData.dat");
    const rt::AirportRec* cos = rt::FindAirport("KCOS");
    const rt::AirportRec* den = rt::FindAirport("KDEN");
    ASSERT_NE(cos, nullptr);
    ASSERT_NE(den, nullptr);
    EXPECT_NEAR(rt::DistanceNm(cos->latitude, cos->longitude, den->latitude, den->longitude), 64,
                2);
    EXPECT_EQ(den->RunwayCount(), 6);
    // Two waypoints share the ident PHLAT.
    EXPECT_EQ(rt::CountWayPoints("PHLAT"), 2);
    ASSERT_NE(rt::FindNavAidByName("ICOS"), nullptr);
    EXPECT_EQ(rt::FindNavAidByName("ICOS")->frequency, 10990);
    EXPECT_EQ(rt::FindNavAidByName("CO")->stationType, 14);
    EXPECT_EQ(rt::CountNavAids("DEN"), 1) << "the DME row belongs to the VOR";
    const std::string runways = testenv::ReadFile(std::string(DEMO_WORLD) + "/Runways.dat");
    // The file ends with the 16-byte ENDXX header, so its name starts 16 bytes before the end.
    EXPECT_STREQ(runways.c_str() + runways.size() - 16, "ENDXX");
    // Every ILS of the demo reaches a runway end.
    struct Ils {
        const char* airport;
        std::map<std::string, int32_t> ends;
    } ils[] = {{"KBJC", {{"12L", 0}, {"30R", 11170}, {"12R", 0}, {"30L", 0}, {"03", 0}, {"21", 0}}},
               {"KCOS", {{"17L", 10910}, {"35L", 10990}}},
               {"KPUB", {{"08L", 10950}, {"26R", 10830}}},
               {"KAPA", {{"35R", 11130}}},
               {"KDEN", {{"16R", 11190}, {"34R", 11110}, {"35L", 10850}}}};
    // Only the listed ends are checked; an airport may have more ends in the file, and a 0 means
    // that end has no ILS.
    for (const auto& a : ils) {
        const auto got = IlsByRunwayEnd(runways, a.airport);
        for (const auto& [end, freq] : a.ends) {
            auto it = got.find(end);
            ASSERT_NE(it, got.end()) << a.airport << " " << end;
            EXPECT_EQ(it->second, freq) << a.airport << " " << end;
        }
    }
}

}  // namespace
