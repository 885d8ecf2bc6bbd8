// Simulator flight plans: the file the export writes, the import of our own and of real
// files, the tag reader and the position reader, the FSX FLIGHT PLANS page, and the
// files that must be refused without harm to the working plan.
#include "cdu/fsxplan.h"

#include <cmath>
#include <cstring>
#include <filesystem>

#include "cdu/keys.h"
#include "cdu/pages/fsxplans.h"
#include "cdufixture.h"
#include "platform/files.h"
#include "runtime/config.h"

namespace {

using Strings = std::vector<std::string>;

// Exercises the simulator flight-plan export and import through the CDU fixture. Routes are built
// in the working plan, written by the OPTIONS export key into a "Flight Plans" folder, and read
// back either by path or by picking a line on the file list page. Small helpers build plan
// documents and CR LF and UTF-16 variants, so each reader path gets exact bytes. Refusals are
// checked by comparing the working plan byte for byte and by the log text, while the fixture's
// sink records message boxes into boxes_. kArcSecond, one second of arc in degrees, is the
// tolerance for a round trip.
constexpr double kArcSecond = 1.0 / 3600.0;

// Replaces every "\n" with "\r\n".
std::string CrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        // A CR goes before each LF rather than replacing it, so "a\nb" becomes "a\r\nb"; input
        // that already holds "\r\n" would get a doubled CR, so callers pass bare LF text.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// UTF-16 of a UTF-8 text (the forms of up to three bytes), with its byte-order mark.
std::string Utf16(const std::string& utf8, bool bigEndian) {
    // The output starts with the byte-order mark: FF FE for little-endian, FE FF for big-endian.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        unsigned c = b;
        size_t n = 1;
        // A lead byte of 0xE0 or more is read as a three-byte form, 0xC0 to 0xDF as two bytes, and
        // anything lower as one byte; for example C2 B0 gives (0x02 << 6) | 0x30 = 0xB0. The input
        // must be well-formed UTF-8 with no four-byte forms, because the continuation bytes are
        // read without any check.
        if (b >= 0xE0) {
            c = (b & 0x0Fu) << 12 | (utf8[i + 1] & 0x3Fu) << 6 | (utf8[i + 2] & 0x3Fu);
            n = 3;
        } else if (b >= 0xC0) {
            c = (b & 0x1Fu) << 6 | (utf8[i + 1] & 0x3Fu);
            n = 2;
        }
        i += n;
        // Each code unit is written as two bytes, high byte first when big-endian and low byte
        // first otherwise, so 0xB0 becomes 00 B0 or B0 00.
        const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

// A small simulator plan: the declaration, the document, the waypoints.
std::string Waypoint(
    const std::string& id,
    const std::string& position = "N1\xC2\xB0 2' 3.00\",E4\xC2\xB0 5' 6.00\",+000000.00") {
    // The default position is 1° 2' 3" north and 4° 5' 6" east at altitude zero, which the import
    // test checks as 1 + 2/60 + 3/3600 degrees.
    return "<ATCWaypoint id=\"" + id +
           "\">\n  <ATCWaypointType>Intersection</ATCWaypointType>\n  <WorldPosition>" + position +
           "</WorldPosition>\n</ATCWaypoint>\n";
}
// head is placed between the root element and the FlightPlan element. Every document carries
// CruisingAlt 32000 ahead of the waypoints.
std::string Document(const std::string& waypoints, const std::string& head = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SimBase.Document Type=\"AceXML\">\n" +
           head + "<FlightPlan.FlightPlan>\n<CruisingAlt>32000</CruisingAlt>\n" + waypoints +
           "</FlightPlan.FlightPlan>\n</SimBase.Document>\n";
}
// The ids run from P1 to Pn, so Waypoints(30) and Waypoints(31) probe the limit, and point 29 of
// thirty is named P30.
std::string Waypoints(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += Waypoint("P" + std::to_string(i + 1));
    return out;
}

// Each test works in a fresh "Flight Plans" folder that the plans-folder parameter names. Message
// boxes are recorded as "caption: text" instead of being shown.
class FsxPlans : public CduFixture {
  protected:
    void SetUp() override {
        CduFixture::SetUp();
        ASSERT_TRUE(plat::MakeDirectories("Flight Plans"));
        rt::CopyText(rt::Params().plansDir, "Flight Plans");
        // The sink captures this, so tests compare the joined caption and text strings in boxes_.
        plat::SetMessageBoxSink([this](std::string_view caption, std::string_view text) {
            boxes_.push_back(std::string(caption) + ": " + std::string(text));
        });
    }
    void TearDown() override {
        // The sink is cleared before the fixture goes away, so no later box reaches a destroyed
        // object.
        plat::SetMessageBoxSink(nullptr);
        // The folder parameter is set back before the base teardown, undoing tests that point it
        // at the shared data folder.
        rt::CopyText(rt::Params().plansDir, "Flight Plans");
        CduFixture::TearDown();
    }
    // Import sets this name from the new origin and destination, and a refused file must leave it
    // as it was.
    static std::string CoRoute() { return std::string(rt::TextOf(cdu::Plan().CoRouteName)); }
    // ORIG WPA DEST, labelled TEST, with positions and altitudes of every kind of text.
    static void ExportedRoute() {
        OriginAndDestination("ORIG", "DEST");
        Insert("WPA", 1);
        // Leg 0 is ORIG, leg 1 is WPA and leg 2 is DEST, as the order of the expected file shows.
        rt::PlanLeg* legs = Working().legs.data();
        legs[0].latitude = 47.44988889;  // 47 26 59.6
        // -122.311775 degrees is 122° 18' 42.39" west, which the export writes as W122° 18'
        // 42.00".
        legs[0].longitude = -122.311775;
        legs[0].altitude = 433;
        // It is built from degrees, minutes and seconds so that the half second is the part that
        // gets cut, giving S33° 57'  5.00".
        legs[1].latitude = -(33 + 57 / 60.0 + 5.5 / 3600);
        // 151.1772 is 151° 10' 37.92", and the export writes 37.00: the seconds are cut, not
        // rounded.
        legs[1].longitude = 151.1772;
        legs[1].altitude = 5000;
        // A destination at 0,0 shows that zero is written with N and E hemisphere letters.
        legs[2].latitude = 0;
        legs[2].longitude = 0;
        rt::CopyText(Working().header.label, "TEST");
    }
    static void OptionsKey(int key) {
        // The sub-page is forced to 1 so the key acts on the main options lines. In these tests
        // key 3 exports and key 4 opens the file list.
        cdu::Cdu().OptionsSubPage = 1;
        LineKey(cdu::PAGE_OPTIONS, key);
    }
    static void NextPage() {
        // The current page is forced to OPTIONS so key 14 (NEXT) pages the file list, whatever
        // page was showing before.
        cdu::Cdu().CurrentPage = cdu::PAGE_OPTIONS;
        cdu::PageKeyHandler(14);
    }
    static void PrevPage() {
        // Key 13 is PREV; ThePage shows it wrapping from the first page to the last.
        cdu::Cdu().CurrentPage = cdu::PAGE_OPTIONS;
        cdu::PageKeyHandler(13);
    }
    static std::string Exported(const std::string& name) {
        return testenv::ReadFile("Flight Plans/" + name);
    }
    static bool Import(const std::string& name) {
        // The importer takes a backslash path, the form its log lines and boxes print, such as
        // "Flight Plans\\NEW.pln".
        return cdu::ImportFlightPlan("Flight Plans\\" + name);
    }
    // The names of the file list as the page shows them, page by page.
    static Strings Listed() {
        Strings out;
        const cdu::PlanFilesState& files = cdu::PlanFiles();
        for (int i = 0; i < files.entryCount; ++i)
            out.push_back(std::string(rt::TextOf(files.entries[static_cast<size_t>(i)].name)));
        return out;
    }
    std::vector<std::string> boxes_;
};

// The export's file, byte for byte: a UTF-8 mark, CR LF, the coordinates cut to whole
// seconds, the fixed values.
TEST_F(FsxPlans, ExportWritesTheSimulatorLayout) {
    ExportedRoute();
    OptionsKey(3);
    EXPECT_EQ(Message(), "FP EXPORTED");
    // The three %s slots take the id, the position, and the id again for ICAOIdent.
    const std::string point = R"(<ATCWaypoint id="%s">
   <ATCWaypointType>Airport</ATCWaypointType>
   <WorldPosition>%s</WorldPosition>
<ICAO>
<ICAOIdent>%s</ICAOIdent>
</ICAO>
</ATCWaypoint>
)";
    auto wpt = [&](const char* id, const char* pos) {
        return rt::Format(point.c_str(), id, pos, id);
    };
    // Both header positions carry +001416.00, while each waypoint carries its own leg altitude.
    // Seconds below ten are padded to width with a space, as in "  0.00".
    const std::string expected =
        "\xEF\xBB\xBF" + CrLf(std::string(R"(<?xml version="1.0" encoding="UTF-8"?>

<SimBase.Document Type="AceXML" version="1,0">
<Descr>AceXML Document</Descr>
<FlightPlan.FlightPlan>
<Title>ORIG to DEST</Title>
<FPType>IFR</FPType>
<RouteType>HighAlt</RouteType>
<CruisingAlt>32000</CruisingAlt>
<DepartureID>ORIG</DepartureID>
<DepartureLLA>N47° 26' 59.00",W122° 18' 42.00",+001416.00</DepartureLLA>
<DestinationID>DEST</DestinationID>
<DestinationLLA>N0° 0'  0.00",E0° 0'  0.00",+001416.00</DestinationLLA>
<Descr>DESC1, DESC2</Descr>
<DepartureName>ORIG</DepartureName>
<DestinationName>DEST</DestinationName>
<AppVersion>
   <AppVersionMajor>10</AppVersionMajor>
   <AppVersionBuild>62608</AppVersionBuild>
</AppVersion>
)") + wpt("ORIG", "N47° 26' 59.00\",W122° 18' 42.00\",+000433.00") +
                              wpt("WPA", "S33° 57'  5.00\",E151° 10' 37.00\",+005000.00") +
                              wpt("DEST", "N0° 0'  0.00\",E0° 0'  0.00\",+000000.00") +
                              "</FlightPlan.FlightPlan>\n</SimBase.Document>\n");
    // The name is origin, destination and label joined by spaces, with ".pln" added.
    EXPECT_EQ(Exported("ORIG DEST TEST.pln"), expected);
}

// Without a description the name is origin and destination; an empty plan is refused
// on the message line, a plan of one point silently.
TEST_F(FsxPlans, ExportNamesAndRefusals) {
    // A plan with no legs at all is reported on the message line.
    OptionsKey(3);
    EXPECT_EQ(Message(), "FP IS EMPTY");
    cdu::SetScratchpad("ORIG");
    cdu::ProcessOrigin();
    // The pad is cleared so the next check sees only what the export sets: with only an origin, it
    // writes nothing and shows nothing.
    cdu::ClearErrorPad();
    OptionsKey(3);
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(plat::ListDirectory("Flight Plans", "*"), Strings{});
    cdu::SetScratchpad("DEST");
    cdu::ProcessDestination();
    OptionsKey(3);
    EXPECT_EQ(Message(), "FP EXPORTED");
    EXPECT_EQ(plat::ListDirectory("Flight Plans", "*"), Strings{"ORIG DEST.pln"});
    // A description that would name another folder is not made part of a path.
    cdu::ClearErrorPad();
    // A label holding path separators cannot be a file name. The export logs the full name in
    // quotes, shows no message, and leaves the folder as it was.
    rt::CopyText(Working().header.label, "../../X");
    OptionsKey(3);
    EXPECT_EQ(Message(), "");
    EXPECT_NE(Log().find("ExportToFSX() - Not exported: \"ORIG DEST ../../X\" cannot be a file "
                         "name\n"),
              std::string::npos);
    EXPECT_EQ(plat::ListDirectory("Flight Plans", "*"), Strings{"ORIG DEST.pln"});
}

// An export replaces a file of its name (in any letter case) whole; on a full disk the
// old file stays as it was and nothing is left beside it.
TEST_F(FsxPlans, ExportReplacesTheOldFileOnlyWhenTheNewOneIsWritten) {
    ExportedRoute();
    // The old file is in lower case; the export still matches it and keeps its spelling, so only
    // one file is listed afterwards.
    testenv::WriteFile("Flight Plans/orig dest test.pln", "old");
    OptionsKey(3);
    EXPECT_EQ(Message(), "FP EXPORTED");
    EXPECT_EQ(plat::ListDirectory("Flight Plans", "*"), Strings{"orig dest test.pln"});
    const std::string whole = Exported("orig dest test.pln");
    // The replacing file ends where the new document ends, so nothing of the old contents is left.
    EXPECT_TRUE(whole.ends_with("</SimBase.Document>\r\n"));

    testenv::SmallDisk disk;
    if (!disk.ok()) GTEST_SKIP() << "no small file system to fill: " << disk.why();
    ASSERT_TRUE(plat::MakeDirectories(disk / "Flight Plans"));
    testenv::WriteFile(disk / "Flight Plans/ORIG DEST TEST.pln", "the old plan");
    // With the working directory switched, the relative "Flight Plans" path resolves onto the
    // small disk.
    ASSERT_TRUE(plat::SetCurrentDirectory(disk.path()));
    // With the disk full the export cannot write. The test expects the old file's bytes kept and
    // no second file beside it.
    ASSERT_TRUE(disk.Fill());
    cdu::ClearErrorPad();
    // The export is called directly to see its return value. A failed open logs the path but sets
    // no message line.
    EXPECT_FALSE(cdu::ExportToFSX(Working()));
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(testenv::ReadFile(disk / "Flight Plans/ORIG DEST TEST.pln"), "the old plan");
    EXPECT_EQ(plat::ListDirectory(disk / "Flight Plans", "*"), Strings{"ORIG DEST TEST.pln"});
    EXPECT_NE(Log().find("ExportToFSX() - Unable to open file: Flight Plans\\ORIG DEST TEST.pln\n"),
              std::string::npos);
    // The test directory is restored so that TearDown works on the usual folder.
    ASSERT_TRUE(plat::SetCurrentDirectory(dir_.path()));
}

// Export, FP CLEAR, import through the page: the same points to the second of arc, and
// exported again the same file.
TEST_F(FsxPlans, RoundTripThroughThePage) {
    OriginAndDestination("ORIG", "DEST");
    // Each insert at slot 1 pushes the earlier inserts along, giving six legs between origin and
    // destination in all.
    for (const char* p : {"WPA", "KAAA", "KBBB", "LONGER"}) Insert(p, 1);
    // The values are not whole seconds and include points near the pole and the date line and
    // negative fractions, so a cut to the second must stay within one arc second on the way back.
    const double positions[][2] = {{39.861656, -104.673178},
                                   {-12.3456789, 0.0001},
                                   {89.999999, 179.999999},
                                   {-0.25, -0.5},
                                   {45.5, -45.5},
                                   {1.0 / 3, -2.0 / 3}};
    for (int i = 0; i < 6; ++i) {
        Working().legs[i].latitude = positions[i][0];
        Working().legs[i].longitude = positions[i][1];
    }
    rt::CopyText(Working().header.label, "RT");
    const rt::DiskPlan before = Working();
    const Strings names = Points();
    OptionsKey(3);
    ASSERT_EQ(Message(), "FP EXPORTED");
    const std::string first = Exported("ORIG DEST RT.pln");

    // The plan is cleared first, so every imported point has to come from the file.
    cdu::ClearFlightPlan();
    ASSERT_EQ(Working().header.legCount, 0);
    OptionsKey(4);
    ASSERT_EQ(cdu::Cdu().OptionsSubPage, 4);
    const Strings listed = Listed();
    // The page shows names without ".pln", and the line key is the index plus one; this assumes
    // the file lands on the first page of the list.
    const auto at = std::find(listed.begin(), listed.end(), "ORIG DEST RT");
    ASSERT_NE(at, listed.end());
    LineKey(cdu::PAGE_OPTIONS, static_cast<int>(at - listed.begin()) + 1);
    EXPECT_EQ(Message(), "FP IMPORTED");
    // A successful import leaves the list and returns to sub-page 1.
    EXPECT_EQ(cdu::Cdu().OptionsSubPage, 1);
    ASSERT_EQ(Points(), names);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(Working().legs[i].latitude, before.legs[i].latitude, kArcSecond) << i;
        EXPECT_NEAR(Working().legs[i].longitude, before.legs[i].longitude, kArcSecond) << i;
    }
    // A good import marks the plan complete but not active.
    EXPECT_EQ(Working().header.complete, 1);
    EXPECT_EQ(Working().header.active, 0);

    // The file read back is written back as it was: no second lost on the way.
    rt::CopyText(Working().header.label, "RT2");
    OptionsKey(3);
    EXPECT_EQ(Exported("ORIG DEST RT2.pln"), first);
}

// The import replaces the whole plan: no SID or STAR, no constraint or frequency of the
// points that stood in the slots, MOD so that ACTIVATE> and EXEC send it; the serial and
// the flight number stay.
TEST_F(FsxPlans, ImportReplacesThePlanAndLeavesItModified) {
    OriginAndDestination("KAAA", "KBBB");
    Insert("WPA", 1);
    // This state must be cleared by the import (SID, STAR, speed, frequency, altitude) or kept by
    // it (serial, flight number).
    Working().header.active = 1;
    Working().header.serial = 7;
    rt::CopyText(Working().header.flightNumber, "CK12");
    Working().sid.legCount = 3;
    Working().star.legCount = 2;
    Working().legs[1].speed = 250;
    Working().legs[1].com1 = 118300;
    Working().legs[1].altitude = 9000;
    rt::CopyText(cdu::Plan().CoRouteName, "KAAA KBBB OLD");
    // legsStale is cleared so the test can see the import set it again.
    cdu::Plan().legsStale = false;
    // The file is written as new.pln and imported as NEW.pln. ORIG carries the short altitude
    // "+0", and NEW WPT has a space in its id.
    testenv::WriteFile("Flight Plans/new.pln",
                       Document(Waypoint("ORIG", "N0\xC2\xB0 0' 0.00\",E0\xC2\xB0 0' 0.00\",+0") +
                                Waypoint("NEW WPT") + Waypoint("DEST")));
    ASSERT_TRUE(Import("NEW.pln"));
    // The space in the id comes back as a hyphen. The failed lookup for it is only logged and does
    // not refuse the file.
    EXPECT_EQ(Points(), (Strings{"ORIG", "NEW-WPT", "DEST"}));
    EXPECT_NEAR(Working().legs[1].latitude, 1 + 2 / 60.0 + 3 / 3600.0, 1e-9);
    EXPECT_NEAR(Working().legs[1].longitude, 4 + 5 / 60.0 + 6 / 3600.0, 1e-9);
    EXPECT_EQ(Working().sid.legCount, 0);
    EXPECT_EQ(Working().star.legCount, 0);
    EXPECT_EQ(Working().legs[1].speed, 0);
    EXPECT_EQ(Working().legs[1].com1, 0);
    EXPECT_EQ(Working().legs[1].altitude, 0);
    // The first point is marked as an airport in reserved1.
    EXPECT_EQ(Working().legs[0].reserved1, cdu::kKindAirport);
    EXPECT_EQ(Working().header.complete, 1);
    EXPECT_EQ(Working().header.active, 0);
    EXPECT_EQ(Working().header.serial, 7);
    EXPECT_EQ(std::string(rt::TextOf(Working().header.flightNumber)), "CK12");
    EXPECT_EQ(CoRoute(), "ORIG DEST");
    EXPECT_TRUE(cdu::Plan().legsStale);
    EXPECT_NE(Log().find("NEW-WPT failed lookup\n"), std::string::npos);
    EXPECT_NE(Log().find("ImportFlightPlan() - 3 points imported from Flight Plans\\NEW.pln\n"),
              std::string::npos);

    // Pressing ACTIVATE> then EXEC makes the modified plan active and raises the new-plan
    // variable.
    LineKey(cdu::PAGE_RTE, 11);  // ACTIVATE>
    cdu::ActivateFlightPlan();   // EXEC
    EXPECT_EQ(Working().header.active, 1);
    EXPECT_EQ(rt::GetCRi(cdu::kNewPlanVar), 1);
}

// 30 waypoints are imported; the 31st refuses the file.
TEST_F(FsxPlans, ThirtyWaypointsAtMost) {
    testenv::WriteFile("Flight Plans/thirty.pln", Document(Waypoints(30)));
    ASSERT_TRUE(Import("thirty.pln"));
    EXPECT_EQ(Working().header.legCount, 30);
    EXPECT_EQ(PointName(29), "P30");
    // The limit is reached without any message box.
    EXPECT_TRUE(boxes_.empty());
}

// Files that must be refused: each leaves the working plan byte for byte as it was, and
// the log says why.
TEST_F(FsxPlans, RefusedFilesLeaveThePlanAsItWas) {
    const std::string three = Document(Waypoints(3));
    // Pseudo-random bytes with tags, zeros and marks among them.
    std::string junk;
    // A fixed seed makes the junk the same on every run. Tag openings are mixed in at every 97th
    // and 89th byte so the reader meets half-formed elements.
    uint32_t seed = 12345;
    for (int i = 0; i < 8192; ++i) {
        seed = seed * 1103515245u + 12345u;
        junk += static_cast<char>(seed >> 16);
        if (i % 97 == 0) junk += "<ATCWaypoint id=\"";
        if (i % 89 == 0) junk += "<WorldPosition>N";
    }
    struct Case {
        const char* what;
        std::string text;
        const char* log;
    } cases[] = {
        {"truncated inside a tag", three.substr(0, three.find("<ATCWaypoint id=\"P3\"") + 8),
         "GetXMLId(2) - Input EOF encountered\n"},
        {"truncated inside a comment", Document(Waypoints(3)) + "<!-- never closed",
         "GetXMLId(2) - Input EOF encountered\n"},
        {"an element tag longer than the buffer",
         Document(Waypoints(2) + "<Descr lang=\"" + std::string(60, 'x') + "\">a</Descr>\n"),
         "GetXMLId() - Buffer limit exceeded: 49\n"},
        {"31 waypoints", Document(Waypoints(31)),
         "Import Flight Plan() - Maximum of 30 points exceeded. Cannot import this flight plan.\n"},
        {"an id of ten characters", Document(Waypoints(2) + Waypoint("ABCDEFGHIJ")),
         "ImportFlightPlan() - Max ID Length is 9 Chars: ABCDEFGHIJ\nImport failed.\n"},
        {"an id with a sign first", Document(Waypoints(2) + Waypoint("-ABC")),
         "ImportFlightPlan() - Cannot understand \"-ABC\"\nImport failed.\n"},
        {"an id without its closing quote", Document("<ATCWaypoint id=\"ABC>\n"),
         "ParseWaypoint() - Unexpected end of string encountered\n"},
        {"no id", Document("<ATCWaypoint name=\"ABC\">\n"),
         "ParseWaypoint() - Failed to find ID\n"},
        {"a decimal position",
         Document(Waypoints(2) + Waypoint("P3", "54.285833 , -130.444678,+116.0")),
         "ParseWorldPosition() - failed\n"},
        {"a latitude beyond the pole",
         Document(Waypoints(2) + Waypoint("P3", "N95\xC2\xB0 0' 0.00\",E1\xC2\xB0 0' 0.00\",+0")),
         "ParseWorldPosition() - failed\n"},
        {"a position that ends after its latitude",
         Document(Waypoints(2) + Waypoint("P3", "N47\xC2\xB0 26' 59.60")),
         "ParseWorldPosition() - failed\n"},
        {"a waypoint without position",
         Document("<ATCWaypoint id=\"A\">\n</ATCWaypoint>\n" + Waypoints(2)),
         "ParseWaypoint() - A has no WorldPosition\n"},
        {"the end inside a waypoint",
         "<?xml version=\"1.0\"?>" + Waypoints(2) +
             "<ATCWaypoint id=\"X\"><ATCWaypointType>V</ATCWaypointType>",
         "ParseWaypoint() - exit\n"},
        {"a position value far too long",
         Document(Waypoints(2) + Waypoint("P3", "N1" + std::string(300, ' ') + "2 3\",E4 5 6")),
         "ParseWorldPosition() - failed\n"},
        {"an altitude without end", "<?xml version=\"1.0\"?><CruisingAlt>32000",
         "Import Failed: GetXMLValue() returned error trying to get Altitude\n"},
        {"one waypoint", Document(Waypoints(1)),
         "ImportFlightPlan() - Flight Plans\\BAD.pln holds 1 waypoints: nothing imported\n"},
        {"INI-style",
         "[flightplan]\r\ntitle=EGPB to EISG\r\nwaypoint.0=, EGPB, , EGPB, A, N59* 52.88', "
         "W001* 17.63', +000020.00,\r\n",
         "Import Flight Plan() - XML version tag not found. Not a FSX 10 flight plan.\n"},
        {"empty", "", "holds 0 waypoints"},
        {"binary junk", junk, ""},
        {"UTF-16 with half a character", std::string("\xFF\xFE<\0?\0x\0", 7), ""},
    };
    for (const Case& c : cases) {
        // Every case starts from the same KAAA WPA KBBB plan, so the later memcmp compares against
        // a known state.
        cdu::ResetPlanForTest();
        OriginAndDestination("KAAA", "KBBB");
        Insert("WPA", 1);
        rt::CopyText(cdu::Plan().CoRouteName, "KAAA KBBB");
        const rt::DiskPlan before = Working();
        testenv::WriteFile("Flight Plans/BAD.pln", c.text);
        EXPECT_FALSE(Import("BAD.pln")) << c.what;
        // The whole plan is compared with memcmp, so any byte a partial import wrote before
        // failing shows up.
        EXPECT_EQ(std::memcmp(&before, &Working(), sizeof before), 0) << c.what;
        EXPECT_EQ(CoRoute(), "KAAA KBBB") << c.what;
        // An empty log text means the case is checked only for refusal and an unchanged plan.
        if (*c.log != 0) {
            EXPECT_NE(Log().find(c.log), std::string::npos) << c.what;
        }
    }
    // The boxes of the refused ids and of the failed waypoint, with their caption.
    EXPECT_NE(std::find(boxes_.begin(), boxes_.end(),
                        "Error: ImportFlightPlan() - Max ID Length is 9 Chars: ABCDEFGHIJ\nImport "
                        "failed."),
              boxes_.end());
    // The ten-character id also raises a second box from the waypoint reader, quoting the tag text
    // that holds the id.
    EXPECT_NE(std::find(boxes_.begin(), boxes_.end(),
                        "Error: Import Failed. ParseWaypoint() - returned error: ATCWaypoint "
                        "id=\"ABCDEFGHIJ\""),
              boxes_.end());
}

// A .fpf path is refused by its extension, and a missing .pln cannot be opened. Each gives exactly
// one box, in that order; note the lower-case "error:" caption on the first.
TEST_F(FsxPlans, OnlySimulatorPlanFilesThatExistAreRead) {
    EXPECT_FALSE(cdu::ImportFlightPlan("Flight Plans\\KAAA KBBB.fpf"));
    EXPECT_FALSE(Import("MISSING.pln"));
    EXPECT_EQ(boxes_, (Strings{"error: Import Flight Plan: Unknown file type: fpf\n",
                               "Error: Unable to open file: Flight Plans\\MISSING.pln\n"}));
}

// The tag reader: comments and processing instructions of any length are passed over,
// zero bytes dropped, and only the end between two tags is the document's end.
TEST_F(FsxPlans, TagReader) {
    // The byte-order mark, the declaration and a 5000-dash comment holding both > and < must all
    // be skipped before the first element.
    std::string text =
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- " + std::string(5000, '-') + " > < -->\n";
    // The explicit length of 16 keeps the zero byte in the string; the reader drops it, so the tag
    // reads "AB x=\"1\"".
    text += std::string("<A\0B x=\"1\">v</A>", 16);
    // Fifty characters is one more than the 49 the log reports as the limit.
    text += "<" + std::string(50, 'y') + ">";
    cdu::XmlInput in{.text = text};
    std::array<char, cdu::kXmlTagBytes> tag{};
    ASSERT_EQ(cdu::GetXMLId(in, tag), cdu::XmlTag::Found);
    EXPECT_EQ(rt::TextOf(tag), "AB x=\"1\"");
    // xmlSeen is set by the declaration that was skipped on the way.
    EXPECT_TRUE(in.xmlSeen);
    ASSERT_EQ(cdu::GetXMLId(in, tag), cdu::XmlTag::Found);
    EXPECT_EQ(rt::TextOf(tag), "/A");
    EXPECT_EQ(cdu::GetXMLId(in, tag), cdu::XmlTag::Failed) << "50 characters do not fit";
    EXPECT_NE(Log().find("GetXMLId() - Buffer limit exceeded: 49\n"), std::string::npos);

    // Forty-nine characters fit exactly. The whitespace after the last tag is read as the
    // document's End.
    const std::string fits = "<" + std::string(49, 'y') + ">  \n";
    cdu::XmlInput ends{.text = fits};
    ASSERT_EQ(cdu::GetXMLId(ends, tag), cdu::XmlTag::Found);
    EXPECT_EQ(rt::TextOf(tag).size(), 49u);
    EXPECT_EQ(cdu::GetXMLId(ends, tag), cdu::XmlTag::End);
    // Reaching End with no declaration seen logs that the version tag is missing.
    EXPECT_NE(Log().find("XML version tag not found"), std::string::npos);
}

// Positions as the simulator writes them; the degree sign in UTF-8 or as one byte.
TEST_F(FsxPlans, WorldPositions) {
    struct Case {
        std::string text;
        bool ok;
        // Expected values are in degrees, with south and west negative; they are ignored when ok
        // is false.
        double lat, lon;
    } cases[] = {
        {"N47\xC2\xB0 26' 59.60\",W122\xC2\xB0 18' 42.39\",+000433.00", true,
         47 + 26 / 60.0 + 59.6 / 3600, -(122 + 18 / 60.0 + 42.39 / 3600)},
        {"S33\xB0 57' 5.00\",E151\xB0 10' 37.00\",+005000.00", true, -(33 + 57 / 60.0 + 5 / 3600.0),
         151 + 10 / 60.0 + 37 / 3600.0},
        {"N53\xC2\xB0 0' 0\",W7\xC2\xB0 0' 0\",+000000.00", true, 53, -7},
        {"N0\xC2\xB0 0' 0.00\",E0\xC2\xB0 0' 0.00\"", true, 0, 0},
        {"54.285833 , -130.444678,+116.0", false, 0, 0},
        {"N47\xC2\xB0 26' 59.60\"", false, 0, 0},
        {"N47\xC2\xB0 26' 59.60\",X122\xC2\xB0 18' 42.39\"", false, 0, 0},
        {"N47\xC2\xB0 26' 59.60\",W122\xC2\xB0 18'", false, 0, 0},
        {"N47", false, 0, 0},
        {"N", false, 0, 0},
        {"", false, 0, 0},
        {"N90\xC2\xB0 0' 1\",E0\xC2\xB0 0' 0\"", false, 0, 0},
        {"N0\xC2\xB0 0' 0\",W180\xC2\xB0 0' 1\"", false, 0, 0},
        {"N" + std::string(400, '9') + " 0 0\",E0 0 0", false, 0, 0},
    };
    for (const Case& c : cases) {
        rt::PlanLeg leg;
        // Both fields start at 99, so a failure can be seen to leave them untouched, even in cases
        // where the latitude alone could be read.
        leg.latitude = leg.longitude = 99;
        EXPECT_EQ(cdu::ParseWorldPosition(leg, c.text), c.ok) << c.text;
        EXPECT_NEAR(leg.latitude, c.ok ? c.lat : 99, 1e-9) << c.text;
        EXPECT_NEAR(leg.longitude, c.ok ? c.lon : 99, 1e-9) << c.text;
    }
}

// The real files: each imported with its points or refused for its reason.
TEST_F(FsxPlans, RealFiles) {
    const char* files[] = {"BPRL2.pln",
                           "IFR Hamburg - Fuhlsbuettel (EDDH) to Muenchen Franz-Josef Strauss "
                           "(EDDM).pln",
                           "IFR Rotterdam The Hague (EHRD) to Palma De Mallorca (LEPA).pln",
                           "IFR Yakima Air  Mcallister Field (KYKM) to Kelowna (CYLW).pln",
                           "IFR Zurich (LSZH) to Dublin (EIDW).pln",
                           "KSEA_KFLL_sid_star_trans.pln",
                           "LIDTLSZS_FSC.pln",
                           "MSFS EDXW EDDH.PLN",
                           "_test_flp_direct.pln",
                           "_test_flp_mixed.pln",
                           "flightplan-fs9.pln",
                           "flightplan.pln"};
    std::vector<std::string> paths;
    for (const char* f : files) paths.push_back(std::string("pln/") + f);
    // The test is skipped unless all twelve files are present in the shared data.
    const std::string missing = testenv::MissingSharedData(
        {paths[0].c_str(), paths[1].c_str(), paths[2].c_str(), paths[3].c_str(), paths[4].c_str(),
         paths[5].c_str(), paths[6].c_str(), paths[7].c_str(), paths[8].c_str(), paths[9].c_str(),
         paths[10].c_str(), paths[11].c_str()});
    if (!missing.empty()) GTEST_SKIP() << missing;
    // Read where they are, by a path from the working directory.
    const std::string dir =
        std::filesystem::relative(testenv::SharedDataDir() + "/pln", plat::CurrentDirectory())
            .string();

    struct Outcome {
        const char* file;
        int points;  // 0: refused
        const char* first;
        const char* last;
        double lat, lon;  // of the first point
        const char* why;  // what the log says of a refusal
    } outcomes[] = {
        {"BPRL2.pln", 0, "", "", 0, 0, "ParseWorldPosition() - failed\n"},
        {files[1], 9, "EDDH", "EDDM", 53 + 37 / 60.0 + 49.40 / 3600, 9 + 59 / 60.0 + 17.62 / 3600,
         ""},
        {files[2], 0, "", "", 0, 0, "Maximum of 30 points exceeded"},
        {files[3], 0, "", "", 0, 0, "Max ID Length is 9 Chars: User-Waypo\n"},
        {files[4], 0, "", "", 0, 0, "Maximum of 30 points exceeded"},
        {"KSEA_KFLL_sid_star_trans.pln", 0, "", "", 0, 0, "Maximum of 30 points exceeded"},
        {"LIDTLSZS_FSC.pln", 0, "", "", 0, 0, "XML version tag not found"},
        {"MSFS EDXW EDDH.PLN", 10, "EDXW", "EDDH", 54 + 54 / 60.0 + 44.66 / 3600,
         8 + 20 / 60.0 + 29.46 / 3600, ""},
        {"_test_flp_direct.pln", 19, "LEMG", "LFPG", 36 + 40 / 60.0 + 30.0 / 3600,
         -(4 + 29 / 60.0 + 57.0 / 3600), ""},
        {"_test_flp_mixed.pln", 20, "KJFK", "EGCC", 40 + 38 / 60.0 + 23.72 / 3600,
         -(73 + 46 / 60.0 + 43.30 / 3600), ""},
        {"flightplan-fs9.pln", 0, "", "", 0, 0, "XML version tag not found"},
        {"flightplan.pln", 0, "", "", 0, 0, "Max ID Length is 9 Chars: TEST_waypo\n"},
    };
    for (const Outcome& o : outcomes) {
        cdu::ResetPlanForTest();
        OriginAndDestination("KAAA", "KBBB");
        const rt::DiskPlan before = Working();
        // Only the log written by this one import is searched, so a message from an earlier file
        // cannot satisfy a later check.
        const size_t logFrom = Log().size();
        const bool imported = cdu::ImportFlightPlan(dir + "/" + o.file);
        const std::string log = Log().substr(logFrom);
        EXPECT_EQ(imported, o.points > 0) << o.file << "\n" << log;
        if (o.points == 0) {
            EXPECT_EQ(std::memcmp(&before, &Working(), sizeof before), 0) << o.file;
            EXPECT_NE(log.find(o.why), std::string::npos) << o.file << "\n" << log;
            continue;
        }
        EXPECT_EQ(Working().header.legCount, o.points) << o.file;
        EXPECT_EQ(PointName(0), o.first) << o.file;
        EXPECT_EQ(PointName(o.points - 1), o.last) << o.file;
        EXPECT_NEAR(Working().legs[0].latitude, o.lat, 1e-9) << o.file;
        EXPECT_NEAR(Working().legs[0].longitude, o.lon, 1e-9) << o.file;
    }

    // A UTF-16 copy, in either byte order, gives the same plan as the file itself.
    const std::string mixed =
        testenv::ReadFile(testenv::SharedDataDir() + "/pln/_test_flp_mixed.pln");
    ASSERT_TRUE(cdu::ImportFlightPlan(dir + "/_test_flp_mixed.pln"));
    const rt::DiskPlan utf8 = Working();
    // Both byte orders must give legs identical byte for byte to the UTF-8 import.
    for (bool bigEndian : {false, true}) {
        cdu::ResetPlanForTest();
        testenv::TempDir copies;
        testenv::WriteFile(copies / "mixed16.pln", Utf16(mixed, bigEndian));
        const std::string copy =
            std::filesystem::relative(copies / "mixed16.pln", plat::CurrentDirectory()).string();
        ASSERT_TRUE(cdu::ImportFlightPlan(copy)) << bigEndian;
        EXPECT_EQ(Working().header.legCount, 20);
        EXPECT_EQ(std::memcmp(&utf8.legs, &Working().legs, sizeof utf8.legs), 0) << bigEndian;
    }
}

// The page lists the real folder's simulator plans whose names fit the list, in any
// letter case of their extension.
TEST_F(FsxPlans, ThePageListsARealFolder) {
    if (const std::string missing = testenv::MissingSharedData({"pln/flightplan.pln"});
        !missing.empty())
        GTEST_SKIP() << missing;
    const std::string dir =
        std::filesystem::relative(testenv::SharedDataDir() + "/pln", plat::CurrentDirectory())
            .string();
    // The relative path must be no longer than kPlanDirChars for the test to continue.
    ASSERT_LE(dir.size(), static_cast<size_t>(cdu::kPlanDirChars)) << dir;
    rt::CopyText(rt::Params().plansDir, dir);
    OptionsKey(4);
    // Names are shown in capitals without their extension. Three of the longer IFR names are not
    // listed, while the Zurich one is kept.
    EXPECT_EQ(Listed(),
              (Strings{"BPRL2", "IFR ZURICH (LSZH) TO DUBLIN (EIDW)", "KSEA_KFLL_SID_STAR_TRANS",
                       "LIDTLSZS_FSC", "MSFS EDXW EDDH", "_TEST_FLP_DIRECT", "_TEST_FLP_MIXED",
                       "FLIGHTPLAN-FS9", "FLIGHTPLAN"}));
    // MSFS EDXW EDDH, named in capitals with ".PLN", is found from its listed name.
    const Strings listed = Listed();
    const int n = static_cast<int>(std::find(listed.begin(), listed.end(), "MSFS EDXW EDDH") -
                                   listed.begin());
    cdu::PlanFiles().pageIndex = n / 5;
    LineKey(cdu::PAGE_OPTIONS, n % 5 + 1);
    EXPECT_EQ(Message(), "FP IMPORTED");
    EXPECT_EQ(Working().header.legCount, 10);
}

// The page: five names a page, the counter one page above the full pages, PREV and NEXT
// wrapping, "<RETURN", a failed import staying on the page.
TEST_F(FsxPlans, ThePage) {
    // G7.fpf is not a plan file and is not listed, while B2.PLN is listed despite its capital
    // extension.
    for (const char* f : {"A1.pln", "B2.PLN", "C3.pln", "D4.pln", "E5.pln", "F6.pln", "G7.fpf"})
        testenv::WriteFile(std::string("Flight Plans/") + f, Document(Waypoints(2)));
    // A folder whose name ends in .pln is not listed.
    ASSERT_TRUE(plat::MakeDirectories("Flight Plans/H8.pln"));
    // Forty-six L's is too long a name for the list, while forty-five K's is kept even though its
    // contents are not a plan.
    testenv::WriteFile("Flight Plans/" + std::string(46, 'L') + ".pln", Document(Waypoints(2)));
    testenv::WriteFile("Flight Plans/" + std::string(45, 'K') + ".pln", "not a plan");
    OptionsKey(4);
    ASSERT_EQ(cdu::Cdu().OptionsSubPage, 4);
    EXPECT_EQ(Listed(), (Strings{"A1", "B2", "C3", "D4", "E5", "F6", std::string(45, 'K')}));
    Display(cdu::PAGE_OPTIONS);
    // The counter is the number of full pages plus one, so seven names (one full page) show "1/2".
    EXPECT_EQ(cdu::PageCounterText(), "1/2");
    EXPECT_EQ(cdu::LineTextOf(1), "A1");
    EXPECT_EQ(cdu::LineTextOf(5), "E5");
    EXPECT_EQ(cdu::LineTextOf(6), "<RETURN");
    NextPage();
    cdu::ClearLineTexts();
    Display(cdu::PAGE_OPTIONS);
    EXPECT_EQ(cdu::PageCounterText(), "2/2");
    EXPECT_EQ(cdu::LineTextOf(1), "F6");
    // Only the first 29 characters of the 45-character name fit on the line.
    EXPECT_EQ(cdu::LineTextOf(2), std::string(29, 'K'));
    EXPECT_EQ(cdu::LineTextOf(3), "");
    LineKey(cdu::PAGE_OPTIONS, 3);  // no name there
    LineKey(cdu::PAGE_OPTIONS, 7);  // right keys do nothing
    EXPECT_EQ(Message(), "");
    // That file fails to import, so the page stays on sub-page 4 and shows IMPORT FAILED.
    LineKey(cdu::PAGE_OPTIONS, 2);
    EXPECT_EQ(Message(), "IMPORT FAILED");
    EXPECT_EQ(cdu::Cdu().OptionsSubPage, 4);
    // NEXT from the last page wraps to page 0, and PREV from page 0 wraps back to page 1.
    NextPage();
    EXPECT_EQ(cdu::PlanFiles().pageIndex, 0);
    PrevPage();
    EXPECT_EQ(cdu::PlanFiles().pageIndex, 1);
    // Line key 6 is <RETURN, which goes back to sub-page 1.
    LineKey(cdu::PAGE_OPTIONS, 6);
    EXPECT_EQ(cdu::Cdu().OptionsSubPage, 1);

    // Five names: "1/2", and the second page is empty.
    ASSERT_TRUE(plat::DeleteFile("Flight Plans/F6.pln"));
    ASSERT_TRUE(plat::DeleteFile("Flight Plans/" + std::string(45, 'K') + ".pln"));
    OptionsKey(4);
    cdu::ClearLineTexts();
    Display(cdu::PAGE_OPTIONS);
    // Five names make one full page, so the counter still reads "1/2" even though the second page
    // is empty.
    EXPECT_EQ(cdu::PageCounterText(), "1/2");
    NextPage();
    cdu::ClearLineTexts();
    Display(cdu::PAGE_OPTIONS);
    EXPECT_EQ(cdu::PageCounterText(), "2/2");
    EXPECT_EQ(cdu::LineTextOf(1), "");
    cdu::ClearErrorPad();
    // A line key with no name on it does nothing and shows no message.
    LineKey(cdu::PAGE_OPTIONS, 1);
    EXPECT_EQ(Message(), "") << "no name on that line";
}

}  // namespace
