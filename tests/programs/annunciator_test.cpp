// The annunciator as a real child process, headless: its start-up codes, the lamps under
// a manager's scenario, the setup mode and the command window's writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "drawtrace.h"
#include "platform/files.h"
#include "testenv.h"

namespace {

const std::string kArt = std::string(COCKPIT_RUN_DIR) + "/annunciator";

// The log's time stamp of the first line holding the text, in ms of the day; -1 if none.
int StampOf(const std::string& log, const std::string& text) {
    const size_t at = log.find(text);
    if (at == std::string::npos) return -1;
    const size_t line = log.rfind('\n', at) + 1;  // npos + 1 == 0
    int h = 0, m = 0, s = 0, ms = 0;
    if (std::sscanf(log.c_str() + line, "%d:%d:%d:%d", &h, &m, &s, &ms) != 4) return -1;
    return ((h * 60 + m) * 60 + s) * 1000 + ms;
}

class Annunciator : public ::testing::Test {
  protected:
    testenv::Env Env(const char* exitAfter) const {
        return {{{"COCKPIT_ROOT", root_.path()},
                 {"COCKPIT_HEADLESS", "1"},
                 {"COCKPIT_EXIT_AFTER", exitAfter},
                 {"COCKPIT_TRACE", work_ / "trace.txt"},
                 {"COCKPIT_NET_TIME_SCALE", "0.1"}}};
    }
    void Prepare() const { ASSERT_TRUE(testenv::CopyFiles(kArt, work_.path())); }
    void Config(const std::string& text) const {
        plat::MakeDirectories(root_ / "OrbenaConfigs");
        testenv::WriteFile(root_ / "OrbenaConfigs/HlxAnnunLeft.cfg", text);
    }
    void Input(const std::string& text) const { testenv::WriteFile(work_ / "input.txt", text); }
    testenv::Env WithInput(testenv::Env env) const {
        env.vars.push_back({"COCKPIT_INPUT", work_ / "input.txt"});
        return env;
    }
    std::unique_ptr<testenv::Child> Manager(const std::string& scenario) const {
        testenv::WriteFile(work_ / "scenario.txt", scenario);
        auto c =
            testenv::StartServer(COMMGR_EXE, {"--verbose", "--scenario", work_ / "scenario.txt"},
                                 mgrDir_.path(), Env("60"), mgrDir_ / "out.txt");
        if (c == nullptr || !testenv::WaitForText(mgrDir_ / "out.txt", "ComMgr listening", 10000))
            return nullptr;
        return c;
    }
    std::string Log() const { return testenv::ReadFile(work_ / "HlxAnnunL.log"); }
    drawtrace::Trace Trace() const { return drawtrace::ReadTrace(work_ / "trace.txt"); }

    testenv::TempDir root_, work_, mgrDir_;
};

// The lamp picture drawn in a grid place of a 6-row panel (cells of 200 x 100, border 5).
std::string LampPicture(const drawtrace::Frame& f, int place) {
    const double cx = (place / 6) * 200 + 105, cy = (place % 6) * 100 + 55;
    for (const auto& s : f.sprites)
        if (s.x == cx && s.y == cy) return s.name;
    return "";
}

std::vector<const drawtrace::Frame*> PanelFrames(const drawtrace::Trace& t) {
    std::vector<const drawtrace::Frame*> out;
    for (const auto& f : t.frames)
        if (f.window == "HlxAnnunL") out.push_back(&f);
    return out;
}

TEST_F(Annunciator, StartUpFailuresEndWithTheirCodes) {
    struct Case {
        const char* config;   // nullptr: no file
        const char* removed;  // a button picture taken away, or nullptr
        int exitCode;
        const char* message;
    } cases[] = {
        {nullptr, nullptr, 10,
         "MessageBox [Error] The Annunciator requires a configuration File.\nNone found so "
         "exiting."},
        {"rows 9\ncols 9\n", nullptr, 10,
         "The Annunciator has a Maximum of 72 buttons\nRows: 9 * Cols: 9 exceed this amount."},
        {"sndon \"Annun.wav\"\nannun 3\n", nullptr, 10, "sndon must follow an \"annun\" entry."},
        {"annun 3\nsndon Annun.wav\n", nullptr, 100,
         "Specification for \"sndon\" must be in quotes."},
        {"rows 2\nblink on\n", nullptr, 10, "Invalid parm in config file: blink"},
        {"rows 2\n", "GrayCmdButton.png", 100, "Unable to find \"GrayCmdButton.png\""},
        {"rows 2\n", "VioletButton.png", 100, "Unable to find \"VioletButton.png\""},
    };
    for (const Case& c : cases) {
        testenv::TempDir dir;
        ASSERT_TRUE(testenv::CopyFiles(kArt, dir.path()));
        if (c.removed != nullptr) plat::DeleteFile(dir / c.removed);
        if (c.config != nullptr) testenv::WriteFile(dir / "HlxAnnunLeft.cfg", c.config);
        const auto r = testenv::Run(ANNUN_EXE, {}, dir.path(), Env("3"));
        const std::string what = c.config ? c.config : "no configuration";
        EXPECT_EQ(r.exitStatus, c.exitCode) << what << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << what << r.err;
        if (c.exitCode == 10 && c.config != nullptr) {
            EXPECT_NE(
                testenv::ReadFile(dir / "HlxAnnunL.log").find("Error in parameter file, exiting\n"),
                std::string::npos);
        }
    }
}

TEST_F(Annunciator, LampsFollowTheScenarioFlashAnnounceAndSwitchPanels) {
    Prepare();
    Config(
        "ip 127.0.0.1\nmask 255.0.0.0\nrows 6\ncols 2\n"
        "annun 2\nannun 3\nannun 4\nannun 5\nannun 71\nannun 57\n"
        "panel b\nannun 9\n");
    // The links come up at 3 s; the gear moves at 4 s and is down at 6 s; the stall
    // warning (flash on, "horn1.wav") at 5 s falls in the quiet period; INT CONNECT
    // drops and comes back after it.
    auto mgr = Manager(
        "0 int 270 0\n0 int 271 0\n0 real 167 0\n0 int 23 0\n"
        "3 int 270 1\n3 int 271 1\n4 real 167 50\n5 int 23 1\n6 real 167 100\n"
        "14 int 271 0\n16 int 271 1\n");
    ASSERT_NE(mgr, nullptr);
    Input("18500 click 50 50\n");
    const auto r = testenv::Run(ANNUN_EXE, {}, work_.path(), WithInput(Env("20")), 40000);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const std::string log = Log();
    ASSERT_NE(log.find("Connected to ComMgr"), std::string::npos) << log;

    const drawtrace::Trace trace = Trace();
    const auto frames = PanelFrames(trace);
    ASSERT_GT(frames.size(), 20u);
    // Before the links: GEAR, A/C TYPE, STALL and FUEL VALVE 1 gray, with their names.
    const drawtrace::Frame& first = *frames.front();
    for (int place : {2, 3, 4, 5}) EXPECT_EQ(LampPicture(first, place), "GrayButton.png") << place;
    EXPECT_NE(drawtrace::FindText(first, "GEAR"), nullptr);
    EXPECT_NE(drawtrace::FindText(first, "FUEL VALVE 1"), nullptr);
    EXPECT_EQ(LampPicture(first, 0), "YellowButton.png") << "INT CONNECT before its link";

    // The gear: moving on its red picture, then down on green.
    const drawtrace::Frame* moving = nullptr;
    const drawtrace::Frame* down = nullptr;
    for (const auto* f : frames) {
        if (!moving && drawtrace::FindText(*f, "GEAR MOVING")) moving = f;
        if (moving && !down && drawtrace::FindText(*f, "GEAR DOWN")) down = f;
    }
    ASSERT_NE(moving, nullptr);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(LampPicture(*moving, 3), "RedButton.png");
    EXPECT_EQ(LampPicture(*down, 3), "GreenButton.png");

    // The stall warning: red at once, then one toggle a paint, ten in all, ending red
    // (up to the click that shows panel b).
    size_t start = 0, end = 0;
    while (start < frames.size() && LampPicture(*frames[start], 4) != "RedButton.png") ++start;
    while (end < frames.size() && !drawtrace::FindText(*frames[end], "NAV LIGHTS")) ++end;
    ASSERT_LT(start + 12, end);
    int toggles = 0;
    for (size_t i = start + 1; i < end; ++i) {
        const bool changed = LampPicture(*frames[i], 4) != LampPicture(*frames[i - 1], 4);
        if (i <= start + 10) {
            EXPECT_TRUE(changed) << "paint " << i - start;
        }
        toggles += changed;
    }
    EXPECT_EQ(toggles, 10);
    EXPECT_EQ(LampPicture(*frames[end - 1], 4), "RedButton.png");

    // Announcements: the horn and the first connections fell in the quiet periods; the
    // return of INT CONNECT at 16 s is played.
    EXPECT_EQ(log.find("horn1.wav"), std::string::npos) << log;
    const int played = StampOf(log, "PlayAnnouncement: ");
    ASSERT_GE(played, 0) << log;
    EXPECT_NE(log.find("PlayAnnouncement: " + (work_ / "Annun.wav")), std::string::npos);
    EXPECT_GE(played - StampOf(log, "Found Cfg file"), 10000);
    EXPECT_EQ(log.find("PlayAnnouncement: "), log.rfind("PlayAnnouncement: ")) << "once";

    // The click shows panel b.
    EXPECT_NE(drawtrace::FindText(*frames.back(), "NAV LIGHTS"), nullptr);
    EXPECT_EQ(drawtrace::FindText(*frames.back(), "GEAR DOWN"), nullptr);
}

TEST_F(Annunciator, SetupModeMovesAndSavesKeepingTheFile) {
    Prepare();
    const std::string cfg =
        "// left panel\nwinx 10\nrows 2\ncols 2\nwiny 20\nannun 7\nflashon\n"
        "legend MY LIGHT\n";
    Config(cfg);
    // F2 released enters setup mode; right, right, up; F3 saves; F2 leaves.
    Input(
        "2500 keyup 113\n2600 key 39\n2700 key 39\n2800 key 38\n2900 key 114\n"
        "3100 keyup 113\n");
    const auto r = testenv::Run(ANNUN_EXE, {}, work_.path(), WithInput(Env("3.5")));
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(
        testenv::ReadFile(root_ / "OrbenaConfigs/HlxAnnunLeft.cfg"),
        "// left panel\nrows 2\ncols 2\nannun 7\nflashon\nlegend MY LIGHT\nwinx 20\nwiny 15\n");
    EXPECT_EQ(testenv::ReadFile(root_ / "OrbenaConfigs/HlxAnnunLeft-backup.cfg"), cfg);
    EXPECT_FALSE(plat::FileExists(root_ / "OrbenaConfigs/ParmOut.txt"));

    const drawtrace::Trace trace = Trace();
    const auto frames = PanelFrames(trace);
    const drawtrace::Frame* setup = drawtrace::FirstFrameWith(trace, "SETUP");
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(drawtrace::FindText(*setup, "Save Parameters"), nullptr) << "not before a move";
    EXPECT_NE(drawtrace::FindText(*setup, "TO TERMINATE PROGRAM: EXIT SETUP"), nullptr);
    // A 410 x 210 client: the box centred at (205, 105).
    const auto* xloc = drawtrace::FindText(*setup, "XLOC");
    ASSERT_NE(xloc, nullptr);
    EXPECT_EQ(xloc->x, 205 - 150 + 50);
    EXPECT_EQ(xloc->y, 105 - 100 + 30);
    EXPECT_NE(drawtrace::FirstFrameWith(trace, "Save Parameters"), nullptr);
    EXPECT_EQ(drawtrace::FindText(*frames.back(), "SETUP"), nullptr) << "setup mode left";
    EXPECT_NE(drawtrace::FindText(*frames.back(), "MY LIGHT"), nullptr);
}

TEST_F(Annunciator, CommandWindowClicksReachTheManager) {
    Prepare();
    Config("ip 127.0.0.1\nmask 255.0.0.0\nrows 2\ncols 2\nshowcmdwin true\n");
    auto mgr = Manager(
        "0 int 76 0\n0 int 224 0\n0 int 225 3\n0 int 72 3\n0 int 71 4\n"
        "0 int 82 0\n0 int 81 0\n0 int 242 0\n");
    ASSERT_NE(mgr, nullptr);
    // Top: LIGHTS, TAXI, DONE; FO NAV, DEC RANGE, DONE; CONTROLS, FLAPS DOWN (at its limit),
    // SPOILERS, DONE; MAPS (level 0: a yellow header).
    Input(
        "4000 AnnunCmd click 100 100\n4200 AnnunCmd click 100 100\n"
        "4400 AnnunCmd click 300 400\n4600 AnnunCmd click 100 300\n"
        "4800 AnnunCmd click 100 92\n5000 AnnunCmd click 300 510\n"
        "5200 AnnunCmd click 300 100\n5400 AnnunCmd click 100 200\n"
        "5600 AnnunCmd click 300 400\n5800 AnnunCmd click 300 500\n"
        "6000 AnnunCmd click 100 400\n");
    const auto r = testenv::Run(ANNUN_EXE, {}, work_.path(), WithInput(Env("7.5")), 30000);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    mgr->Signal(SIGTERM);
    mgr->Wait(5000);
    const std::string out = testenv::ReadFile(mgrDir_ / "out.txt");
    std::vector<std::string> writes;  // the items sent by the annunciator, in order
    for (size_t at = out.find("<- Update from 22"); at != std::string::npos;
         at = out.find("<- Update from 22", at + 1)) {
        const size_t colon = out.find(": ", at), end = out.find('\n', at);
        writes.push_back(out.substr(colon + 2, end - colon - 2));
    }
    EXPECT_EQ(writes, (std::vector<std::string>{"[76]=8", "[224]=7", "[81]=100", "[82]=100"}))
        << out;

    const drawtrace::Trace trace = Trace();
    const drawtrace::Frame* cmd = drawtrace::LastFrame(trace, "AnnunCmd");
    ASSERT_NE(cmd, nullptr);
    EXPECT_NE(drawtrace::FindText(*cmd, "MAP SELECTION"), nullptr);
    ASSERT_FALSE(cmd->sprites.empty());
    EXPECT_EQ(cmd->sprites[0].name, "YellowCmdButton.png");
}

// The panel's frames after the command window's last one.
int PanelFramesAfterLastCmdFrame(const drawtrace::Trace& t) {
    int after = 0;
    for (const auto& f : t.frames) {
        if (f.window == "AnnunCmd") after = 0;
        if (f.window == "HlxAnnunL") ++after;
    }
    return after;
}

TEST_F(Annunciator, DoneOrClosingHidesTheCommandWindowAndAKeyShowsItAgain) {
    Prepare();
    Config("rows 1\ncols 1\nshowcmdwin true\n");
    // A last click on the top page's header at 4.5 s paints the command window when it
    // is shown; the panel is painted every 500 ms. Hidden from 2.5 s to the end at 5 s, the
    // command window is not painted and the panel is painted about five times alone: the
    // program goes on after the command window's close button.
    struct Case {
        const char* input;
        bool shownAtEnd;
    } cases[] = {{"", true},
                 {"2500 AnnunCmd click 300 200\n", false},
                 {"2500 AnnunCmd click 300 200\n2700 key 115\n", true},
                 {"2500 key 115\n", false},
                 {"2500 AnnunCmd close\n", false},
                 {"2500 AnnunCmd close\n2700 key 115\n", true}};
    for (const Case& c : cases) {
        Input(std::string(c.input) + "4500 AnnunCmd click 200 25\n");
        plat::DeleteFile(work_ / "trace.txt");
        const auto r = testenv::Run(ANNUN_EXE, {}, work_.path(), WithInput(Env("5")));
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        const int after = PanelFramesAfterLastCmdFrame(Trace());
        if (c.shownAtEnd) {
            EXPECT_LE(after, 2) << c.input;
        } else {
            EXPECT_GE(after, 4) << c.input;
        }
    }
}

}  // namespace
