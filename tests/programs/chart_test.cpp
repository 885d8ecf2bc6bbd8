// The two charts as real child processes, headless, on a small map set written with the
// chart's own codec.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "drawtrace.h"
#include "packfixture.h"
#include "platform/files.h"
#include "testenv.h"

namespace {

const std::string kArt = std::string(COCKPIT_RUN_DIR) + "/chart";

// Denver at scale index 1, the Front Range at 3, and Seattle (where the chart shows the
// aircraft while the data chain is broken) at 1.
const rt::GeoBox kDenver{40.0, 39.0, -105.5, -104.0};
const rt::GeoBox kFrontRange{42.0, 37.0, -108.0, -101.0};
const rt::GeoBox kSeattle{48.0, 47.0, -123.0, -121.5};

// The texts of a frame, for failure messages.
std::string Texts(const drawtrace::Frame& f) {
    std::string out;
    for (const drawtrace::Text& t : f.texts) out += "\"" + t.text + "\" ";
    return out;
}

class Chart : public ::testing::Test {
  protected:
    testenv::Env Env(const std::string& dir, const char* exitAfter = "30") const {
        return {{{"COCKPIT_ROOT", root_.path()},
                 {"COCKPIT_HEADLESS", "1"},
                 {"COCKPIT_EXIT_AFTER", exitAfter},
                 {"COCKPIT_NET_TIME_SCALE", "0.1"},
                 {"COCKPIT_TRACE", dir + "/trace.txt"}}};
    }
    // A working folder with the artwork, the navigation data and the map set.
    static void Prepare(const testenv::TempDir& dir) {
        ASSERT_TRUE(testenv::CopyFiles(kArt, dir.path()));
        testenv::InstallDemoWorld(dir.path());
        const std::string maps = dir / "Maps";
        chartfake::WritePack(maps, "M01DENVER", kDenver, 4, 4);
        chartfake::WritePack(maps, "M10FRONT", kFrontRange, 2, 2);
        chartfake::WritePack(maps, "M01SEATTLE", kSeattle, 4, 4);
    }
    void Config(const std::string& name, const std::string& text) {
        plat::MakeDirectories(root_ / "OrbenaConfigs");
        testenv::WriteFile(root_ / ("OrbenaConfigs/" + name + ".cfg"), text);
    }
    testenv::TempDir root_;
};

TEST_F(Chart, MapSetsThatCannotBeUsedEndWithTheirCodes) {
    struct Case {
        const char* what;
        void (*spoil)(const testenv::TempDir&);
        int exitCode;
        const char* logLine;
    };
    const Case cases[] = {
        {"no packs", [](const testenv::TempDir& d) { plat::MakeDirectories(d / "Maps/M01"); }, 100,
         "No files were cataloged\n"},
        {"a pack of a foreign version",
         [](const testenv::TempDir& d) {
             chartfake::WritePack(d / "Maps", "M05DENVER", kDenver, 2, 2, 2);
         },
         490, "ExitCode: 490\n"},
        {"no bezel",
         [](const testenv::TempDir& d) {
             chartfake::WritePack(d / "Maps", "M05DENVER", kDenver);
             plat::DeleteFile(d / "bcmtz.rls");
         },
         193, "BEZEL LOAD IMAGE FAILED"},
        {"no airplane symbol",
         [](const testenv::TempDir& d) {
             chartfake::WritePack(d / "Maps", "M05DENVER", kDenver);
             plat::DeleteFile(d / "Airplane.png");
         },
         111, "ExitCode: 111\n"},
    };
    for (const Case& c : cases) {
        testenv::TempDir dir;
        ASSERT_TRUE(testenv::CopyFiles(kArt, dir.path()));
        testenv::InstallDemoWorld(dir.path());
        c.spoil(dir);
        const auto r = testenv::Run(CHART_EXE, {}, dir.path(), Env(dir.path(), "20"));
        EXPECT_EQ(r.exitStatus, c.exitCode & 0xFF) << c.what;
        const std::string log = testenv::ReadFile(dir / "MAPS_RIGHT.log");
        EXPECT_NE(log.find(c.logLine), std::string::npos) << c.what << "\n" << log;
    }
}

TEST_F(Chart, StartsOnItsMapsAndWritesItsCatalog) {
    testenv::TempDir dir;
    Prepare(dir);
    Config("HlxMapsLeft", "width 400\nheight 400\n");
    const auto r = testenv::Run(CHART_LEFT_EXE, {}, dir.path(), Env(dir.path(), "12"));
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    const std::string log = testenv::ReadFile(dir / "MAPS_LEFT.log");
    for (const char* line :
         {"Working Dir: ", "Parameter File successfully read\n", "3 maps have been cataloged\n",
          "Scale 2 contains 2 maps\n", "Scale 4 contains 1 maps\n", "3 Maps have been loaded\n",
          "Maps have been initialized\n", "Chart list initialized\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(testenv::ReadFile(dir / "Catalog.txt"),
              "1 40.000000 39.000000 -105.500000 -104.000000 M01DENVER\n"
              "1 48.000000 47.000000 -123.000000 -121.500000 M01SEATTLE\n"
              "10 42.000000 37.000000 -108.000000 -101.000000 M10FRONT\n");
    // Without a manager the chart shows the fallback position: the Seattle map, the
    // largest scale asked for (variable 242 starts with 3 in both bytes), the closest the
    // Seattle map's; its name for the first 4 s.
    const drawtrace::Trace trace = drawtrace::ReadTrace(dir / "trace.txt");
    const drawtrace::Frame* splash = drawtrace::FirstFrameWith(trace, "VER. 1.180215 ");
    ASSERT_NE(splash, nullptr);
    EXPECT_NE(drawtrace::FindText(*splash, "Commons Attribution-ShareAlike 2.0"), nullptr);
    const drawtrace::Frame* last = drawtrace::LastFrame(trace, "MAPS_LEFT");
    ASSERT_NE(last, nullptr);
    EXPECT_NE(drawtrace::FindText(*last, "Map 4/2"), nullptr) << Texts(*last);
    EXPECT_NE(drawtrace::FindText(*last, "Lat:  47.45"), nullptr);
    EXPECT_NE(drawtrace::FindText(*last, "Long: -122.31"), nullptr);
}

TEST_F(Chart, SetupModeAttributionAndEscape) {
    testenv::TempDir dir;
    Prepare(dir);
    Config("HlxMapsRight", "winx 100\nwiny 100\nwidth 500\nheight 500\n");
    // After the start-up (about 9 s): F2 (on its release) enters setup mode; the wheel
    // up makes the window larger, the right arrow moves it, F3 saves, F2 leaves. Then a
    // click on the attribution line shows the attribution, one on its OK hides it, and
    // Esc ends the program.
    testenv::WriteFile(dir / "input.txt",
                       "11000 key 113\n11050 keyup 113\n12000 wheel 120\n12500 key 39\n"
                       "13000 key 114\n14000 key 113\n14050 keyup 113\n15000 click 250 40\n"
                       "16000 click 290 210\n17000 key 27\n");
    testenv::Env env = Env(dir.path(), "40");
    env.vars.emplace_back("COCKPIT_INPUT", dir / "input.txt");
    const auto r = testenv::Run(CHART_EXE, {}, dir.path(), env, 60000);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    const std::string cfg = testenv::ReadFile(root_ / "OrbenaConfigs/HlxMapsRight.cfg");
    for (const char* line : {"winx 101\n", "winy 100\n", "width 501\n", "height 501\n"})
        EXPECT_NE(cfg.find(line), std::string::npos) << line << cfg;

    const drawtrace::Trace trace = drawtrace::ReadTrace(dir / "trace.txt");
    std::string panels;  // S: setup panel without the save row, V: with it, A: attribution
    for (const drawtrace::Frame& f : trace.frames) {
        if (drawtrace::FindText(f, "SETUP") != nullptr)
            panels += drawtrace::FindText(f, "Save Parameters") != nullptr ? 'V' : 'S';
        else if (drawtrace::FindText(f, "Copyright Information") != nullptr)
            panels += 'A';
        else if (!panels.empty() && panels.back() != '-')
            panels += '-';
    }
    // Setup without a change, with the change until the save, without it after; then the
    // attribution, then the chart alone.
    EXPECT_NE(panels.find("SV"), std::string::npos) << panels;
    EXPECT_NE(panels.find("VS"), std::string::npos) << panels;
    EXPECT_NE(panels.find("-A"), std::string::npos) << panels;
    EXPECT_EQ(panels.back(), '-') << panels;
}

TEST_F(Chart, BothSeatsFollowTheManagersScenario) {
    testenv::TempDir right, left, mgrDir;
    Prepare(right);
    Prepare(left);
    const std::string net = "ip 127.0.0.1\nmask 255.0.0.0\nwidth 500\nheight 500\n";
    Config("HlxMapsRight", net + "debug mapselection\n");
    Config("HlxMapsLeft", net);
    // Key "3" on the right chart while the aircraft is out of every map (about 14 s into
    // the scenario), so that the first frames over Denver show the scale of the scenario.
    testenv::WriteFile(right / "input.txt", "20000 key 51\n");
    testenv::Env rightEnv = Env(right.path(), "60");
    rightEnv.vars.emplace_back("COCKPIT_INPUT", right / "input.txt");
    testenv::Child r(CHART_EXE, {}, right.path(), rightEnv);
    testenv::Child l(CHART_LEFT_EXE, {}, left.path(), Env(left.path(), "60"));
    ASSERT_TRUE(testenv::WaitForText(right / "MAPS_RIGHT.log", "Chart list initialized", 20000));
    ASSERT_TRUE(testenv::WaitForText(left / "MAPS_LEFT.log", "Chart list initialized", 20000));

    // Links up over Denver with scale 1 for both seats and one aircraft; then a position
    // outside every map; then the interface link down.
    testenv::WriteFile(mgrDir / "scenario.txt",
                       "0 int 270 1\n0 int 271 1\n0 int 242 257\n"
                       "0 real 11 39.5\n0 real 12 -104.75\n"
                       "0 every 2 traffic air 0 -101 140 UAL1532 B738 KORD G12 "
                       "39.6 -104.7 11000 250 240\n"
                       "12 real 11 10.0\n12 real 12 10.0\n"
                       "18 int 271 0\n");
    auto mgr = testenv::StartServer(COMMGR_EXE, {"--scenario", mgrDir / "scenario.txt"},
                                    mgrDir.path(), Env(mgrDir.path()), mgrDir / "out.txt");
    ASSERT_NE(mgr, nullptr) << "the manager never got port 9019";
    ASSERT_TRUE(testenv::WaitForText(right / "MAPS_RIGHT.log", "Connected to ComMgr", 20000));
    ASSERT_TRUE(testenv::WaitForText(right / "MAPS_RIGHT.log",
                                     "Loading Map: " + right / "Maps/M01/M01SEATTLE.mpak", 40000));
    ASSERT_TRUE(testenv::WaitForText(right / "trace.txt", "To Interface", 20000));
    ASSERT_TRUE(testenv::WaitForText(left / "trace.txt", "To Interface", 20000));
    mgr->Signal(SIGTERM);
    EXPECT_EQ(mgr->Wait(5000), 0);
    EXPECT_EQ(r.Wait(10000), 0) << "the manager's shutdown order ends the chart";
    EXPECT_EQ(l.Wait(10000), 0);

    const drawtrace::Trace trace = drawtrace::ReadTrace(right / "trace.txt");
    // Over Denver: the map counter and the aircraft's call sign.
    const drawtrace::Frame* denver = drawtrace::FirstFrameWith(trace, "UAL1532");
    ASSERT_NE(denver, nullptr);
    EXPECT_NE(drawtrace::FindText(*denver, "Map 2/2"), nullptr);
    EXPECT_NE(drawtrace::FindText(*denver, "Lat:  39.50"), nullptr);
    // Outside every map: the last picture stays for two searches (nothing is painted),
    // the notice comes with the third.
    size_t first = 0;
    while (first < trace.frames.size() &&
           drawtrace::FindText(trace.frames[first], "No Map Available") == nullptr)
        ++first;
    ASSERT_LT(first, trace.frames.size());
    ASSERT_GT(first, 0u);
    EXPECT_NE(drawtrace::FindText(trace.frames[first - 1], "UAL1532"), nullptr)
        << "the frame before the notice is the last map picture";
    const std::string log = testenv::ReadFile(right / "MAPS_RIGHT.log");
    for (const char* line :
         {"No map found, DT: 0\n", "No map found, DT: 1\n", "No map found, DT: 2\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // The link down: the fallback position's map with the notice.
    const drawtrace::Frame* last = drawtrace::LastFrame(trace, "MAPS_RIGHT");
    ASSERT_NE(last, nullptr);
    EXPECT_NE(drawtrace::FindText(*last, "No Connection"), nullptr);
    EXPECT_NE(drawtrace::FindText(*last, "To Interface"), nullptr);
    // Key "3" changed the right chart's byte only: it asks for scale 3 (and is shown the
    // closest, 2); the left chart still asks for 2.
    EXPECT_NE(drawtrace::FindText(*last, "Map 3/2"), nullptr) << Texts(*last);
    const drawtrace::Trace leftTrace = drawtrace::ReadTrace(left / "trace.txt");
    const drawtrace::Frame* leftLast = drawtrace::LastFrame(leftTrace, "MAPS_LEFT");
    ASSERT_NE(leftLast, nullptr);
    EXPECT_NE(drawtrace::FindText(*leftLast, "Map 2/2"), nullptr) << Texts(*leftLast);
}

}  // namespace
