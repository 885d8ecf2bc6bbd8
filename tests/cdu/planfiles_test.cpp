// Flight plan files: the two formats the loader reads, the file the saver writes, the
// name rule, and the FLIGHT PLANS page that lists, opens and deletes them.
#include <cstring>

#include "cdu/keys.h"
#include "cdufixture.h"
#include "platform/files.h"

namespace {

using Strings = std::vector<std::string>;

// Fixture for the flight plan file tests. Each test starts with a "Flight Plans" directory in its
// working directory.
class PlanFiles : public CduFixture {
  protected:
    void SetUp() override {
        CduFixture::SetUp();
        ASSERT_TRUE(plat::MakeDirectories("Flight Plans"));
    }
    static void WritePlan(const std::string& name, const std::string& text) {
        // Files are written through the forward-slash path, while Load hands the loader the
        // backslash path, the form the log messages show.
        testenv::WriteFile("Flight Plans/" + name, text);
    }
    static bool Load(const std::string& name) {
        return cdu::LoadFlightPlanFile("Flight Plans\\" + name);
    }
    static std::string CoRoute() { return std::string(rt::TextOf(cdu::Plan().CoRouteName)); }
    // The plan label comes from the third word of the file name, as the name rule test shows.
    static std::string Label() { return std::string(rt::TextOf(Working().header.label)); }
    // The route ORIG WPA DEST with a speed on WPA, loaded as "ORIG DEST OLD".
    static void KnownRoute() {
        OriginAndDestination("ORIG", "DEST");
        Insert("WPA", 1);
        // The speed on WPA is a value a failed load would overwrite, so the byte comparison can
        // catch such a load.
        Working().legs[1].speed = 210;
        rt::CopyText(cdu::Plan().CoRouteName, "ORIG DEST");
    }
};

// A point of the sectioned format.
std::string Point(const std::string& id, const std::string& more = "") {
    // Every point gets latitude and longitude 0.5 first. Extra lines follow them, so a later "lat"
    // line is read after that first one.
    return "id " + id + "\nlat 0.5\nlong 0.5\n" + more + "end point\n";
}
std::string Sectioned(const std::string& route, const std::string& more = "") {
    // The extra lines go between the version line and the plan section, where the tests place
    // header keywords and SID sections.
    return "version 21\n" + more + "plan start\n" + route + "end plan\n";
}
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Every file that cannot be loaded leaves the working plan byte for byte as it was, and
// its company route; the message line and the log say why.
TEST_F(PlanFiles, AFileThatFailsLeavesThePlanAsItWas) {
    // Two points, the fewest a route may hold, for cases whose fault lies elsewhere.
    const std::string two = Point("ORIG") + Point("DEST");
    // In sectioned files most failures leave the same message line, so the log text tells the
    // cases apart. Flat files leave the message line empty, and an empty log field skips the log
    // check.
    struct Case {
        const char* what;
        std::string text;
        const char* message;
        const char* log;
    } cases[] = {
        {"unknown identifier, with a position", Sectioned(Point("ORIG") + Point("NOWHERE")),
         "MAX OF 30 PLAN LEGS EXCEEDED", "Can't find location: NOWHERE"},
        {"adf below 190 kHz", Sectioned(Point("ORIG", "adf1 150\n") + Point("DEST")),
         "MAX OF 30 PLAN LEGS EXCEEDED", "Bad value for ADF1: 150"},
        {"21 SID points", Sectioned(two, "sid RAMP1\n" + Repeat(Point("WPA"), 21) + "end sid\n"),
         "MAX OF 20 SID LEGS EXCEEDED", "MAX OF 20 SID LEGS EXCEEDED\n"},
        {"21 STAR points", Sectioned(two) + "star ARR2\n" + Repeat(Point("WPA"), 21) + "end star\n",
         "MAX OF 20 STAR LEGS EXCEEDED", ""},
        {"31 route points", Sectioned(Repeat(Point("WPA"), 31)), "MAX OF 30 PLAN LEGS EXCEEDED",
         ""},
        {"no longitude", Sectioned(Point("ORIG") + "id DEST\nlat 0\nend point\nend plan\n"),
         "MAX OF 30 PLAN LEGS EXCEEDED", ""},
        {"unknown keyword", Sectioned(Point("ORIG", "color red\n") + Point("DEST")),
         "MAX OF 30 PLAN LEGS EXCEEDED", "Do not recognize: COLOR. Flight plan not loaded"},
        {"a pair outside a point", Sectioned("speed 250\n" + two), "MAX OF 30 PLAN LEGS EXCEEDED",
         "ReadSection() - Error return\n"},
        {"the end inside a point", "version 21\nplan start\nid ORIG\nlat 0\n",
         "MAX OF 30 PLAN LEGS EXCEEDED", ""},
        {"latitude no number", Sectioned(Point("ORIG", "lat north\n") + Point("DEST")),
         "MAX OF 30 PLAN LEGS EXCEEDED", "Bad value for LAT: NORTH"},
        {"latitude beyond the pole", Sectioned(Point("ORIG", "lat 91\n") + Point("DEST")),
         "MAX OF 30 PLAN LEGS EXCEEDED", ""},
        {"identifier of ten characters", Sectioned(Point("ORIG") + Point("ABCDEFGHIJ")),
         "MAX OF 30 PLAN LEGS EXCEEDED", "Identifier too long: ABCDEFGHIJ"},
        {"nav frequency beyond its field", Sectioned(Point("ORIG", "nav1 99999\n") + Point("DEST")),
         "MAX OF 30 PLAN LEGS EXCEEDED", ""},
        {"one route point", Sectioned(Point("ORIG")), "MAX OF 30 PLAN LEGS EXCEEDED",
         "holds no route"},
        {"no plan section", "version 21\nfltno X1\n", "MAX OF 30 PLAN LEGS EXCEEDED", ""},
        {"flat: unknown point without position", "id ORIG\nid NOWHERE\n", "",
         "Can't find location: NOWHERE. Flight plan not loaded\n"},
        {"flat: keyword before the first id", "speed 250\nid ORIG\nid DEST\n", "",
         "Do not recognize: speed. Flight plan not loaded"},
        {"flat: 31 points", Repeat("id WPA\n", 31), "", "Flight Plan Max of 30 points exceeded\n"},
        {"flat: no points", "fltno CK1\n", "", "LoadFlightPlan() - No data\n"},
        {"empty", "", "", "LoadFlightPlan() - No data\n"},
        {"binary", std::string("\0\x01\xff\xfe id \x80\x81", 10), "", ""},
    };
    // Each case starts from the same plan: the plan is reset, the known route rebuilt and the
    // message line cleared, so one case's result cannot reach the next.
    for (const Case& c : cases) {
        cdu::ResetPlanForTest();
        KnownRoute();
        cdu::ClearErrorPad();
        const rt::DiskPlan before = Working();
        WritePlan("ORIG DEST NEW.fpf", c.text);
        EXPECT_FALSE(Load("ORIG DEST NEW.fpf")) << c.what;
        // memcmp compares the whole DiskPlan byte for byte, so any field the failed load touched
        // would show.
        EXPECT_EQ(std::memcmp(&before, &Working(), sizeof before), 0) << c.what;
        EXPECT_EQ(CoRoute(), "ORIG DEST") << c.what;
        EXPECT_EQ(Message(), c.message) << c.what;
        if (*c.log != 0) {
            EXPECT_NE(Log().find(c.log), std::string::npos) << c.what;
        }
    }
}

TEST_F(PlanFiles, AMistypedNameIsNotFoundAndTheRouteStays) {
    KnownRoute();
    const rt::DiskPlan before = Working();
    // No file of that name was written, so the loader reports it not found and logs the full
    // backslash path.
    EXPECT_FALSE(Load("ORIG DEST TYPO.fpf"));
    EXPECT_EQ(Message(), "FLIGHT PLAN NOT FOUND");
    EXPECT_NE(Log().find("LoadFlightPlanFile() - Flight Plans\\ORIG DEST TYPO.fpf not found\n"),
              std::string::npos);
    EXPECT_EQ(std::memcmp(&before, &Working(), sizeof before), 0);
    EXPECT_EQ(Points(), (Strings{"ORIG", "WPA", "DEST"}));
}

// The file is written in lower case and asked for in upper case. Its keywords come in upper, lower
// and mixed case.
TEST_F(PlanFiles, SectionedFileInAnyCase) {
    WritePlan("orig dest desc.fpf",
              "VERSION 21\nFLTNO ck12\nSID RAMP1\n" + Point("KAAA") + Point("kbbb") +
                  "END SID\nPlan Start\n" +
                  Point("ORIG",
                        "ALT 5000\nSPEED 250\nCOM1 128075\nnav1 10815\nadf1 3500\n"
                        "obs1 -30\nobs2 725\nname1 abcdefgh\nvertspd -700\n") +
                  Point("WPA") + Point("DEST") + "End Plan\nstar ARR2\n" + Point("KCCC") +
                  "end STAR\n");
    // On failure the log is printed with the assertion, to show why the loader refused.
    ASSERT_TRUE(Load("ORIG DEST DESC.fpf")) << Log();
    EXPECT_EQ(Points(), (Strings{"ORIG", "WPA", "DEST"}));
    EXPECT_EQ(std::string(rt::TextOf(Working().header.flightNumber)), "CK12");
    EXPECT_EQ(std::string(rt::TextOf(Working().sid.name)), "RAMP1");
    EXPECT_EQ(Working().sid.legCount, 2);
    // The SID's second point was written as "kbbb" and comes back upper-cased.
    EXPECT_EQ(std::string(rt::TextOf(Working().sid.legs[1].name)), "KBBB");
    EXPECT_EQ(Working().star.legCount, 1);
    const rt::PlanLeg& o = Working().legs[0];
    EXPECT_EQ(o.altitude, 5000);
    EXPECT_EQ(o.speed, 250);
    EXPECT_EQ(o.com1, 128075);
    EXPECT_EQ(o.nav1, 10815);
    EXPECT_EQ(o.adf1, 3500);
    // OBS values come back in 0..359: -30 is read as 330, and 725 as 5 (725 - 720).
    EXPECT_EQ(o.obs1, 330);
    EXPECT_EQ(o.obs2, 5);
    EXPECT_EQ(o.verticalSpeed, -700);
    // "abcdefgh" is also upper-cased before being cut.
    EXPECT_EQ(std::string(rt::TextOf(o.nav1Name)), "ABCDEF") << "station names cut to 6";
    EXPECT_EQ(o.reserved1, static_cast<int>(rt::NavKind::Airport)) << "the point's type";
    // A point with no obs1 line keeps -1.
    EXPECT_EQ(Working().legs[1].obs1, -1) << "no OBS given";
    // The label DESC is the third word of the file name; the file itself holds no label.
    EXPECT_EQ(Label(), "DESC");
    EXPECT_EQ(CoRoute(), "ORIG DEST");
    // A loaded plan is marked complete but not active, and its legs are marked stale.
    EXPECT_EQ(Working().header.complete, 1);
    EXPECT_EQ(Working().header.active, 0);
    EXPECT_TRUE(cdu::Plan().legsStale);
    EXPECT_NE(Log().find("successfully loaded\n"), std::string::npos);
}

TEST_F(PlanFiles, FlatFileTakesPositionsFromTheDatabase) {
    // A flat file has no sections: each "id" line starts a point, and the lines after it belong to
    // that point. Here "fltno" before the first id sets the flight number, while "speed" there
    // fails, as a failure case shows.
    WritePlan("ORIG DEST.fpf", "fltno UA1\nid orig\nspeed 180\nid dest\nlat 0.25\n");
    ASSERT_TRUE(Load("ORIG DEST.fpf")) << Log();
    EXPECT_EQ(Points(), (Strings{"ORIG", "DEST"}));
    EXPECT_DOUBLE_EQ(Working().legs[1].longitude, 1.0) << "from the database";
    EXPECT_DOUBLE_EQ(Working().legs[1].latitude, 0.25) << "from the file";
    EXPECT_EQ(Working().legs[0].speed, 180);
    // The bearing is the course from ORIG to DEST, worked out from their positions: about 76
    // degrees here.
    EXPECT_NEAR(Working().legs[0].bearing, 76, 1) << "the course to the next point";
    EXPECT_EQ(std::string(rt::TextOf(Working().header.flightNumber)), "UA1");
    EXPECT_EQ(Label(), "") << "two words: no label";
    EXPECT_NE(Log().find("2 points loaded\n"), std::string::npos);
}

TEST_F(PlanFiles, TheNameGivesRouteAndLabel) {
    const std::string route = Sectioned(Point("ORIG") + Point("DEST"));
    struct Case {
        const char* name;
        bool ok;
        const char* coRoute;
        const char* label;
    } cases[] = {
        {"KSEA KLAX STD.fpf", true, "KSEA KLAX", "STD"},
        {"KSEA KLAX.fpf", true, "KSEA KLAX", ""},
        {"KSEA KLAX TENCHARSXX.fpf", true, "KSEA KLAX", ""},  // a longer word is not read
        {"KSEA KLAX A B.fpf", false, "", ""},
        {"KSEA.fpf", false, "", ""},
    };
    for (const Case& c : cases) {
        cdu::ResetPlanForTest();
        WritePlan(c.name, route);
        EXPECT_EQ(Load(c.name), c.ok) << c.name;
        EXPECT_EQ(CoRoute(), c.coRoute) << c.name;
        EXPECT_EQ(Label(), c.label) << c.name;
        if (!c.ok) {
            // The expected message drops the four characters of ".fpf": "KSEA.fpf" gives "INVALID
            // - KSEA".
            const std::string stem = std::string(c.name).substr(0, std::strlen(c.name) - 4);
            EXPECT_EQ(Message(), "INVALID - " + stem) << c.name;
        }
    }
}

// What the saver writes the loader reads back: points with their constraints and radios,
// the SID and the STAR, the flight number; the file has the name the route gives.
TEST_F(PlanFiles, SavedPlanLoadsBackAsItWas) {
    OriginAndDestination("ORIG", "DEST");
    Insert("WPA", 1);
    rt::PlanLeg& w = Working().legs[1];
    w.speed = 250;
    w.altitude = 12000;
    w.com1 = 128075;
    w.nav2 = 11370;
    w.adf1 = 3500;
    w.obs2 = 90;
    rt::CopyText(Working().header.flightNumber, "CKP12");
    rt::DiskPlan& p = Working();
    rt::CopyText(p.sid.name, "RAMP1");
    p.sid.legCount = 1;
    rt::CopyText(p.sid.legs[0].name, "KAAA");
    p.sid.legs[0].longitude = 2;
    // With an empty scratchpad the RTE page's 5 key saves the plan. No label is set, so the file
    // takes the label STD.
    cdu::SetScratchpad("");
    LineKey(cdu::PAGE_RTE, 5);
    EXPECT_EQ(Message(), "SAVED");
    const std::string text = testenv::ReadFile("Flight Plans/ORIG DEST STD.fpf");
    // rfind at position 0 matches only at the start. This checks that the file begins with these
    // lines, with the SID before any plan point.
    EXPECT_EQ(text.rfind("version 21\nfltno CKP12\nsid RAMP1\nid KAAA\n", 0), 0u) << text;
    // Only the fields set on WPA appear between its position and "end point". The latitude 0 and
    // longitude 0.5 are written with six decimals.
    EXPECT_NE(text.find("id WPA\nlat 0.000000\nlong 0.500000\nalt 12000\nspeed 250\ncom1 128075\n"
                        "nav2 11370\nadf1 3500\nobs2 90\nend point\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("\nstar "), std::string::npos) << "no STAR, no section";

    // A copy of the plan as saved, to compare its leg count after loading it back.
    const rt::DiskPlan saved = Working();
    cdu::ResetPlanForTest();
    // A name in the scratchpad makes the RTE page's 2 key load that plan. The name carries no
    // ".fpf", yet the file ending in it is found.
    cdu::SetScratchpad("ORIG DEST STD");
    LineKey(cdu::PAGE_RTE, 2);
    EXPECT_EQ(Message(), "LOADED");
    EXPECT_EQ(Pad(), "");
    EXPECT_EQ(Points(), (Strings{"ORIG", "WPA", "DEST"}));
    const rt::PlanLeg& l = Working().legs[1];
    EXPECT_EQ(l.speed, 250);
    EXPECT_EQ(l.altitude, 12000);
    EXPECT_EQ(l.com1, 128075);
    EXPECT_EQ(l.nav2, 11370);
    EXPECT_EQ(l.adf1, 3500);
    EXPECT_EQ(l.obs2, 90);
    EXPECT_EQ(Working().sid.legCount, 1);
    EXPECT_DOUBLE_EQ(Working().sid.legs[0].longitude, 2);
    EXPECT_EQ(std::string(rt::TextOf(Working().header.flightNumber)), "CKP12");
    EXPECT_EQ(Label(), "STD");
    EXPECT_EQ(CoRoute(), "ORIG DEST");
    EXPECT_EQ(saved.header.legCount, Working().header.legCount);
}

// A private waypoint of the route is saved and found again when the plan is loaded.
TEST_F(PlanFiles, APrivateWaypointOfTheRouteComesBack) {
    // The private waypoint list holds MYFIX at the position the leg is given, so the loader can
    // find it by name.
    testenv::WriteFile("PrivateWayPoints.txt", "MYFIX 0.4 0.6\n");
    cdu::LoadPrivateWayPoints();
    OriginAndDestination("ORIG", "DEST");
    ASSERT_TRUE(cdu::AddWayPoint({"MYFIX", 0.4, 0.6}, 1));
    ASSERT_TRUE(cdu::SaveFlightPlan());
    cdu::ResetPlanForTest();
    ASSERT_TRUE(Load("ORIG DEST STD.fpf")) << Log();
    EXPECT_EQ(Points(), (Strings{"ORIG", "MYFIX", "DEST"}));
    // The loaded leg carries the private kind, so the loader took MYFIX from the private
    // waypoints.
    EXPECT_EQ(Working().legs[1].reserved1, cdu::kKindPrivate);
}

// A label or a flight number that would not come back from the file is refused: the
// saver writes nothing and says why in the log.
TEST_F(PlanFiles, SaveRefusesWhatTheLoaderCannotReadBack) {
    struct Case {
        const char* label;
        const char* flight;
        bool saved;
        const char* file;
    } cases[] = {
        {"NINECHARS", "", true, "ORIG DEST NINECHARS.fpf"},
        {"TENCHARSXX", "", false, "ORIG DEST TENCHARSXX.fpf"},
        {"FIFTEEN CHARS15", "", false, "ORIG DEST FIFTEEN CHARS15.fpf"},
        {"TWO WORDS", "", false, "ORIG DEST TWO WORDS.fpf"},
        {"..\\X", "", false, "X.fpf"},  // a name that would leave the plan directory
        {"A:B", "", false, "ORIG DEST A:B.fpf"},
        {"", "CK 12", false, "ORIG DEST STD.fpf"},
        {"", "CK12", true, "ORIG DEST STD.fpf"},
    };
    for (const Case& c : cases) {
        cdu::ResetPlanForTest();
        OriginAndDestination("ORIG", "DEST");
        rt::CopyText(Working().header.label, c.label);
        rt::CopyText(Working().header.flightNumber, c.flight);
        EXPECT_EQ(cdu::SaveFlightPlan(), c.saved) << c.label << c.flight;
        EXPECT_EQ(Message(), c.saved ? "SAVED" : "SAVE FAILED") << c.label << c.flight;
        // Existence is checked under the name each case would have produced, so a refusal that
        // still wrote a file would fail.
        EXPECT_EQ(plat::FileExists(std::string("Flight Plans/") + c.file), c.saved)
            << c.label << c.flight;
        if (c.saved) {
            EXPECT_TRUE(Load(c.file)) << c.file;
            // A saved file is loaded back and then removed, so a later case saving the same name
            // starts with no file.
            std::remove((std::string("Flight Plans/") + c.file).c_str());
        }
    }
    // The log names the refused value and the reason.
    EXPECT_NE(Log().find("SaveFlightPlan() - Not saved: the plan label \"TWO WORDS\""),
              std::string::npos);
    EXPECT_NE(Log().find("SaveFlightPlan() - Not saved: the flight number \"CK 12\" holds a blank"),
              std::string::npos);
    EXPECT_NE(Log().find("the plan label \"A:B\" cannot be part of a file name"),
              std::string::npos);
}

TEST_F(PlanFiles, SaveWithoutThePlanDirectoryFails) {
    OriginAndDestination("ORIG", "DEST");
    ASSERT_TRUE(plat::MakeDirectories(dir_ / "elsewhere"));
    // The working directory moves to one without "Flight Plans", so the plan file cannot be
    // created there.
    ASSERT_TRUE(plat::SetCurrentDirectory(dir_ / "elsewhere"));
    EXPECT_FALSE(cdu::SaveFlightPlan());
    EXPECT_EQ(Message(), "SAVE FAILED");
    EXPECT_NE(Log().find("SaveFlightPlan() - Can't save Flight Plans\\ORIG DEST STD.fpf"),
              std::string::npos);
}

// On a full disk the old file stays whole: the new one is written beside it first.
TEST_F(PlanFiles, ASaveThatCannotBeWrittenKeepsTheOldFile) {
    testenv::SmallDisk disk;
    // Where no small file system can be made to fill, the test is skipped.
    if (!disk.ok()) GTEST_SKIP() << "no small file system to fill: " << disk.why();
    ASSERT_TRUE(plat::MakeDirectories(disk / "Flight Plans"));
    const std::string old = Sectioned(Point("ORIG") + Point("DEST"));
    testenv::WriteFile(disk / "Flight Plans/ORIG DEST STD.fpf", old);
    ASSERT_TRUE(plat::SetCurrentDirectory(disk.path()));
    OriginAndDestination("ORIG", "DEST");
    // Nineteen more WPA legs make the new file larger than the old two-point one, so the filled
    // disk cannot hold it.
    for (int i = 1; i < 20; ++i) Insert("WPA", i);  // a file larger than the old one
    ASSERT_TRUE(disk.Fill());
    EXPECT_FALSE(cdu::SaveFlightPlan());
    EXPECT_EQ(Message(), "SAVE FAILED");
    // The old file keeps its contents and stays the only entry, so nothing written beside it is
    // left behind.
    EXPECT_EQ(testenv::ReadFile(disk / "Flight Plans/ORIG DEST STD.fpf"), old);
    EXPECT_EQ(plat::ListDirectory(disk / "Flight Plans", "*"), (Strings{"ORIG DEST STD.fpf"}));
    // The working directory is set back to the test directory before the test ends.
    ASSERT_TRUE(plat::SetCurrentDirectory(dir_.path()));
}

// The FLIGHT PLANS page.

class FlightPlansPage : public PlanFiles {
  protected:
    void SetUp() override {
        PlanFiles::SetUp();
        const std::string route = Sectioned(Point("ORIG") + Point("DEST"));
        // Lower-case names, a .txt file, an upper-case ".FPF", names of 50 and 49 characters and
        // two directories test what the listing keeps.
        WritePlan("orig dest std.fpf", route);
        WritePlan("KAAA KBBB CK1.fpf", route);
        WritePlan("notes.txt", "");
        WritePlan("ORIG DEST OLD.FPF", route);  // not ".fpf" exactly
        // 50 characters with ".fpf": left out, as such a directory is; 49 are listed.
        WritePlan(std::string(46, 'L') + ".fpf", route);
        WritePlan(std::string(45, 'M') + ".fpf", route);
        ASSERT_TRUE(plat::MakeDirectories("Flight Plans/Old"));
        ASSERT_TRUE(plat::MakeDirectories("Flight Plans/" + std::string(50, 'D')));
        testenv::WriteFile("Flight Plans/Old/KCCC KDDD STD.fpf", route);
    }
    // The lines of a frame of the page (LineText keeps what earlier frames drew).
    static Strings Rows() {
        // With LineText cleared, rows the page leaves empty read back as empty strings.
        cdu::Cdu().LineText = {};
        Display(cdu::PAGE_FLIGHT_PLANS);
        Strings out;
        for (int key = 1; key <= 6; ++key) out.emplace_back(cdu::LineTextOf(key));
        return out;
    }
};

TEST_F(FlightPlansPage, ListsDirectoriesAndPlanFiles) {
    cdu::ShowPage(cdu::PAGE_FLIGHT_PLANS);
    Display(cdu::PAGE_FLIGHT_PLANS);
    // Four entries remain: the two plan files ending exactly in ".fpf" with short names, the
    // 49-character one, and the directory Old.
    EXPECT_EQ(cdu::PlanFiles().entryCount, 4);
    // Sorted by the names on the disk; cut to 29 characters on the screen.
    EXPECT_EQ(Rows(), (Strings{"KAAA KBBB CK1", std::string(29, 'M'), "OLD", "ORIG DEST STD", "",
                               "<RETURN"}));
    // In byte order "KAAA..." < "MMM..." < "Old" < "orig...", since upper-case letters sort before
    // lower-case ones. Names are shown upper-cased, without ".fpf".
    EXPECT_EQ(cdu::PlanFiles().entries[2].kind, cdu::kEntryDirectory);
    EXPECT_EQ(cdu::PlanFiles().entries[3].kind, cdu::kEntryPlanFile);
    EXPECT_EQ(cdu::PageCounterText(), "1/1");
    // The listing's wildcard is logged with the backslash path.
    EXPECT_NE(Log().find("LoadFlightPlanFileNames() - WildCard: Flight Plans\\*.*\n"),
              std::string::npos);
}

// A key beside an empty row names no entry: nothing happens (an empty name would have
// named the plan directory itself, and the page descended into it).
TEST_F(FlightPlansPage, AKeyBeyondTheListDoesNothing) {
    cdu::ShowPage(cdu::PAGE_FLIGHT_PLANS);
    // With four entries, left key 5 names nothing. Keys 11 and 12, the right keys of rows five and
    // six, stand beside nothing either.
    for (int key : {5, 11, 12}) {
        LineKey(cdu::PAGE_FLIGHT_PLANS, key);
        EXPECT_EQ(cdu::PlanDirectory(), "Flight Plans") << key;
        EXPECT_EQ(cdu::PlanFiles().depth, 0) << key;
        EXPECT_EQ(Pad(), "") << key;
        EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_FLIGHT_PLANS) << key;
    }
}

TEST_F(FlightPlansPage, DescendsAndClimbsBack) {
    cdu::ShowPage(cdu::PAGE_FLIGHT_PLANS);
    // Left key 3 is OLD, the directory.
    LineKey(cdu::PAGE_FLIGHT_PLANS, 3);  // OLD
    EXPECT_EQ(cdu::PlanDirectory(), "Flight Plans\\Old") << "the folder's name as on the disk";
    EXPECT_EQ(cdu::PlanFiles().depth, 1);
    Display(cdu::PAGE_FLIGHT_PLANS);
    EXPECT_EQ(Rows(), (Strings{"KCCC KDDD STD", "", "", "", "", "<RETURN"}));
    // Left key 1 on a plan file copies its name, without ".fpf", into the scratchpad.
    LineKey(cdu::PAGE_FLIGHT_PLANS, 1);
    EXPECT_EQ(Pad(), "KCCC KDDD STD");
    // The RTE page's load key finds the file in the directory the page now lists, the only place
    // this plan exists.
    LineKey(cdu::PAGE_RTE, 2);
    EXPECT_EQ(Message(), "LOADED");
    EXPECT_EQ(CoRoute(), "KCCC KDDD");

    // RETURN climbs one directory and lists it again.
    LineKey(cdu::PAGE_FLIGHT_PLANS, 6);
    EXPECT_EQ(cdu::PlanDirectory(), "Flight Plans");
    EXPECT_EQ(cdu::PlanFiles().entryCount, 4);
    // At the top directory, RETURN leaves for the INIT/REF INDEX page.
    LineKey(cdu::PAGE_FLIGHT_PLANS, 6);
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_INIT_REF_INDEX);
}

TEST_F(FlightPlansPage, ChoosesAndDeletesPlanFiles) {
    cdu::ShowPage(cdu::PAGE_FLIGHT_PLANS);
    LineKey(cdu::PAGE_FLIGHT_PLANS, 10);  // a right key on a plan file: nothing
    EXPECT_EQ(Pad(), "");
    LineKey(cdu::PAGE_FLIGHT_PLANS, 4);
    EXPECT_EQ(Pad(), "ORIG DEST STD");
    LineKey(cdu::PAGE_FLIGHT_PLANS, 2);  // 45 characters do not fit the scratchpad
    EXPECT_EQ(Message(), "INVALID ENTRY");
    EXPECT_EQ(Pad(), "ORIG DEST STD");
    // With DELETE in the scratchpad, the key beside a plan file deletes that file, and the list is
    // read again with three entries.
    cdu::SetScratchpad("DELETE");
    LineKey(cdu::PAGE_FLIGHT_PLANS, 4);
    EXPECT_EQ(Message(), "DELETE SUCCESSFUL");
    EXPECT_EQ(Pad(), "");
    EXPECT_FALSE(plat::FileExists("Flight Plans/orig dest std.fpf"));
    EXPECT_EQ(cdu::PlanFiles().entryCount, 3);
}

TEST_F(FlightPlansPage, PagesOfFiveWrapAround) {
    // Eight more plan files make twelve entries; at five a page that is three pages. By bytes the
    // eight "ORIG DEST P" names sort before "Old" ('R' before 'l'), so the last page holds OLD and
    // ORIG DEST STD.
    for (int i = 0; i < 8; ++i) WritePlan(rt::Format("ORIG DEST P%d.fpf", i), "");
    cdu::ShowPage(cdu::PAGE_FLIGHT_PLANS);
    Display(cdu::PAGE_FLIGHT_PLANS);
    EXPECT_EQ(cdu::PageCounterText(), "1/3");
    // Paging back from the first page wraps round to the last.
    cdu::PageKeyHandler(13);
    Display(cdu::PAGE_FLIGHT_PLANS);
    EXPECT_EQ(cdu::PageCounterText(), "3/3");
    EXPECT_EQ(Rows(), (Strings{"OLD", "ORIG DEST STD", "", "", "", "<RETURN"}));
    // Paging forward from the last page wraps round to the first.
    cdu::PageKeyHandler(14);
    Display(cdu::PAGE_FLIGHT_PLANS);
    EXPECT_EQ(cdu::PageCounterText(), "1/3");
}

}  // namespace
