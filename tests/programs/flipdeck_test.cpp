// The flipdeck as a real child process, headless.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "d3d/resfile.h"
#include "drawtrace.h"
#include "platform/files.h"
#include "platform/images.h"
#include "testenv.h"

namespace {

const std::string kArt = std::string(COCKPIT_RUN_DIR) + "/flipdeck";

class Flipdeck : public ::testing::Test {
  protected:
    testenv::Env Env(const char* exitAfter = "0.5") const {
        return {{{"COCKPIT_ROOT", root_.path()},
                 {"COCKPIT_HEADLESS", "1"},
                 {"COCKPIT_EXIT_AFTER", exitAfter}}};
    }
    // A working folder with the flap art.
    void Prepare(const testenv::TempDir& dir) const {
        ASSERT_TRUE(testenv::CopyFiles(kArt, dir.path()));
    }
    std::string Log(const testenv::TempDir& dir) const {
        return testenv::ReadFile(dir / "HlxFlipdeck.log");
    }
    testenv::TempDir root_;
};

TEST_F(Flipdeck, ASecondCopyOfAnInstanceIsRefusedWhileTheSecondInstanceRuns) {
    testenv::TempDir a, b, c;
    Prepare(a);
    Prepare(c);
    testenv::Child first(FLIPDECK_EXE, {}, a.path(), Env("20"));
    ASSERT_TRUE(testenv::WaitForText(a / "HlxFlipdeck.log", "Parameter File has been read", 10000));
    const auto copy = testenv::Run(FLIPDECK_EXE, {}, b.path(), Env("20"));
    EXPECT_EQ(copy.exitStatus, 222);
    EXPECT_NE(copy.err.find("This program is already running."), std::string::npos);

    testenv::WriteFile(c / "SecondProg.txt", "");
    testenv::Child second(FLIPDECK_EXE, {}, c.path(), Env("20"));
    ASSERT_TRUE(testenv::WaitForText(c / "HlxFlipdeck.log", "Textures Loaded", 15000));
    EXPECT_EQ(second.Wait(300), -1) << "the second instance runs beside the first";
    EXPECT_EQ(first.Wait(0), -1);
}

TEST_F(Flipdeck, ReadsTheConfigurationOfItsInstanceAndEndsWithTen) {
    testenv::TempDir a;
    testenv::WriteFile(a / "SecondProg.txt", "");
    testenv::WriteFile(a / "hlxsplitflap3.cfg", "stby yes\n");
    testenv::WriteFile(a / "hlxsplitflap1.cfg", "winx 5\n");
    const auto r = testenv::Run(FLIPDECK_EXE, {}, a.path(), Env());
    EXPECT_EQ(r.exitStatus, 10);
    EXPECT_NE(Log(a).find("Error in parameter file, exiting\n"), std::string::npos);
}

TEST_F(Flipdeck, StartsAndLogsItsPaths) {
    testenv::TempDir a;
    Prepare(a);
    const auto r = testenv::Run(FLIPDECK_EXE, {"-rx"}, a.path(), Env());
    EXPECT_EQ(r.exitStatus, 0);
    const std::string log = Log(a);
    for (const char* line : {"Parameter File has been read\n", "P1 -> ", "FilePath: -><-\n",
                             "ReadResFile() - hlxflapw.dat\n", "Startup (20,80): Textures Loaded\n",
                             "Startup (20,60): Comms Started\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(Flipdeck, MissingOrIncompleteArtEndsWithItsCodes) {
    struct Case {
        const char* config;
        const char* file;  // the one art file in the folder, or ""
        bool empty;        // that file empty
        int exitCode;
        const char* stderrText;
    };
    const Case cases[] = {
        {"", "", false, 847, "exit code 847"},
        {"flapcolor yellow\n", "hlxflapw.dat", false, 846, "exit code 846"},
        {"flapcolor yellow\ntwoflaps yes\n", "hlxflapy.dat", false, 848, "exit code 848"},
        {"", "hlxflapw.dat", true, 100, "Unable to get GroundIndex"},
    };
    for (const Case& c : cases) {
        testenv::TempDir a;
        if (*c.file)
            testenv::WriteFile(a / c.file, c.empty ? "" : testenv::ReadFile(kArt + "/" + c.file));
        testenv::WriteFile(a / "hlxsplitflap1.cfg", c.config);
        const auto r = testenv::Run(FLIPDECK_EXE, {"-rx"}, a.path(), Env("1"));
        EXPECT_EQ(r.exitStatus, c.exitCode & 0xFF) << c.config << c.file;
        EXPECT_NE(r.err.find(c.stderrText), std::string::npos) << r.err;
    }
}

// A flap file with a picture that cannot be loaded ends the program as a damaged file
// does, and the log says which picture and why.
TEST_F(Flipdeck, APictureThatCannotBeLoadedIsLoggedWithItsReason) {
    // A PNG header naming 20000 x 20000 pixels, and bytes of no picture.
    std::string huge("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x4e\x20\0\0\x4e\x20", 24);
    huge += std::string(100, '\0');
    const struct {
        const char* name;
        std::string picture;
        const char* reason;
    } cases[] = {{"Huge", huge, "20000 x 20000 pixels, more than 8192 x 8192\n"},
                 {"Broken", "no picture", "not decoded: "}};
    for (const auto& c : cases) {
        testenv::TempDir a;
        Prepare(a);
        std::string file = testenv::ReadFile(a / "hlxflapw.dat");
        d3d::AppendResRecord(
            file, c.name, {reinterpret_cast<const uint8_t*>(c.picture.data()), c.picture.size()});
        testenv::WriteFile(a / "hlxflapw.dat", file);
        const auto r = testenv::Run(FLIPDECK_EXE, {"-rx"}, a.path(), Env("1"));
        EXPECT_EQ(r.exitStatus, 847 & 0xFF) << c.name;
        const std::string line =
            std::string("\"") + c.name + "\" of hlxflapw.dat not loaded: " + c.reason;
        EXPECT_NE(Log(a).find(line), std::string::npos) << Log(a);
    }
}

TEST_F(Flipdeck, SetupModeMovesTheWindowAndSavesItsConfiguration) {
    testenv::TempDir a;
    Prepare(a);
    plat::MakeDirectories(root_ / "OrbenaConfigs");
    testenv::WriteFile(root_ / "OrbenaConfigs/hlxsplitflap1.cfg", "winx 10\nwiny 15\n");
    // F2 enters setup mode, two right arrows and one up move it, F3 saves, F2 leaves.
    testenv::WriteFile(a / "input.txt",
                       "3000 key 113\n3100 key 39\n3200 key 39\n3300 key 38\n"
                       "3400 key 65\n3500 key 114\n3600 key 113\n");
    testenv::Env env = Env("6");
    env.vars.push_back({"COCKPIT_INPUT", a / "input.txt"});
    env.vars.push_back({"COCKPIT_TRACE", a / "trace.txt"});
    const auto r = testenv::Run(FLIPDECK_EXE, {"-rx"}, a.path(), env);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    const std::string cfg = testenv::ReadFile(root_ / "OrbenaConfigs/hlxsplitflap1.cfg");
    EXPECT_NE(cfg.find("winx 20\n"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("winy 10\n"), std::string::npos) << cfg;
    const drawtrace::Trace trace = drawtrace::ReadTrace(a / "trace.txt");
    for (const char* text :
         {"XLOC", "HEIGHT", "TO INCREASE WINDOW WIDTH - W", "F3 - SAVE", "MORE INFO IN DOCS"})
        EXPECT_NE(drawtrace::FirstFrameWith(trace, text), nullptr) << text;
    EXPECT_EQ(drawtrace::FirstFrameWith(trace, "BRIGHT"), nullptr) << "no brightness row";
}

// The configuration folder on a full disk: F3 reports the failure and changes neither
// the file nor its backup, and leaves no "ParmOut.txt".
TEST_F(Flipdeck, SetupSaveOnAFullDiskIsReportedAndChangesNothing) {
    testenv::SmallDisk disk;
    if (!disk.ok()) GTEST_SKIP() << "no small file system to fill: " << disk.why();
    testenv::TempDir a;
    Prepare(a);
    ASSERT_TRUE(plat::MakeDirectories(disk / "OrbenaConfigs"));
    const std::string cfg = disk / "OrbenaConfigs/hlxsplitflap1.cfg";
    const std::string backup = disk / "OrbenaConfigs/hlxsplitflap1-backup.cfg";
    testenv::WriteFile(cfg, "winx 10\nwiny 15\n");
    testenv::WriteFile(backup, "winx 5\n");
    ASSERT_TRUE(disk.Fill());
    // F2, a move to the right, F3, F2.
    testenv::WriteFile(a / "input.txt", "3000 key 113\n3100 key 39\n3300 key 114\n3500 key 113\n");
    testenv::Env env = Env("5");
    env.vars.push_back({"COCKPIT_ROOT", disk.path()});
    env.vars.push_back({"COCKPIT_INPUT", a / "input.txt"});
    const auto r = testenv::Run(FLIPDECK_EXE, {"-rx"}, a.path(), env);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_NE(r.err.find("MessageBox [Info] Error Writing Parameter File"), std::string::npos)
        << r.err;
    EXPECT_NE(Log(a).find("Unable to write the parameter file"), std::string::npos) << Log(a);
    EXPECT_EQ(testenv::ReadFile(cfg), "winx 10\nwiny 15\n");
    EXPECT_EQ(testenv::ReadFile(backup), "winx 5\n");
    EXPECT_FALSE(plat::FileExists(disk / "OrbenaConfigs/ParmOut.txt"));
}

// A window size of no pixels or beyond any display is refused with a message, and the
// window opens at its default size.
TEST_F(Flipdeck, AnImpossibleWindowSizeIsRefusedAndTheDefaultKept) {
    testenv::TempDir a;
    Prepare(a);
    testenv::WriteFile(a / "hlxsplitflap1.cfg", "width 0\nheight 100000\n");
    testenv::Env env = Env("2");
    env.vars.push_back({"COCKPIT_SHOT", a.path()});
    const auto r = testenv::Run(FLIPDECK_EXE, {"-rx"}, a.path(), env);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    for (const char* box : {"MessageBox [Parameter Error] Invalid value for \"width\": 0. Ignored",
                            "MessageBox [Parameter Error] Invalid value for \"height\": 100000. "
                            "Ignored"})
        EXPECT_NE(r.err.find(box), std::string::npos) << r.err;
    plat::Image shot;
    ASSERT_TRUE(plat::LoadImageFile(a / "Flipdeck.png", shot)) << r.err;
    EXPECT_EQ(shot.width, 1000);
    EXPECT_EQ(shot.height, 800);
}

// The x of the text in the last frame of the window class, or -1.
double TextX(const drawtrace::Trace& trace, const std::string& windowClass,
             const std::string& text) {
    const drawtrace::Frame* frame = drawtrace::LastFrame(trace, windowClass);
    const drawtrace::Text* t = frame != nullptr ? drawtrace::FindText(*frame, text) : nullptr;
    return t != nullptr ? t->x : -1;
}

TEST_F(Flipdeck, EachWindowHasItsOwnSetupScreenAndSavesItsOwnFile) {
    testenv::TempDir a;
    Prepare(a);
    plat::MakeDirectories(root_ / "OrbenaConfigs");
    testenv::WriteFile(root_ / "OrbenaConfigs/hlxsplitflap1.cfg",
                       "twoflaps yes\nwidth 900\nheight 700\nontop no\nbrightness 0.9\n");
    testenv::WriteFile(root_ / "OrbenaConfigs/hlxsplitflap2.cfg",
                       "width 600\nheight 400\nontop yes\nbrightness 0.5\n");
    // F2 in the main window, W widens it to 905; F2 in the second window keeps both
    // windows' sizes as their sizes at setup entry; the right arrow moves the second
    // window; F3 in each window saves it.
    testenv::WriteFile(a / "input.txt",
                       "4000 Flipdeck key 113\n4200 Flipdeck key 87\n4400 TitleWin key 113\n"
                       "4600 TitleWin key 39\n4800 Flipdeck key 114\n5000 TitleWin key 114\n");
    testenv::Env env = Env("6");
    env.vars.push_back({"COCKPIT_INPUT", a / "input.txt"});
    env.vars.push_back({"COCKPIT_TRACE", a / "trace.txt"});
    const auto r = testenv::Run(FLIPDECK_EXE, {"-rx"}, a.path(), env);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    const drawtrace::Trace trace = drawtrace::ReadTrace(a / "trace.txt");
    EXPECT_NEAR(TextX(trace, "Flipdeck", "SETUP"), 0.53f * 905, 0.01f);
    EXPECT_NEAR(TextX(trace, "TitleWin", "SETUP"), 0.53f * 600, 0.01f);
    EXPECT_NEAR(TextX(trace, "Flipdeck", "F2 - DONE"), 0.15f * 905, 0.01f);
    EXPECT_NEAR(TextX(trace, "TitleWin", "F2 - DONE"), 0.15f * 600, 0.01f);
    // The saves leave the size change offered for saving (and marked for a restart).
    EXPECT_GT(TextX(trace, "Flipdeck", "F3 - SAVE"), 0);
    EXPECT_GT(TextX(trace, "TitleWin", "F3 - SAVE"), 0);
    const std::string mainFile = testenv::ReadFile(root_ / "OrbenaConfigs/hlxsplitflap1.cfg");
    const std::string secondFile = testenv::ReadFile(root_ / "OrbenaConfigs/hlxsplitflap2.cfg");
    EXPECT_NE(mainFile.find("width 905\n"), std::string::npos) << mainFile;
    EXPECT_NE(secondFile.find("winx 55\n"), std::string::npos) << secondFile;
    // Each file keeps its own window values: nothing of the second leaks into the main.
    EXPECT_NE(mainFile.find("ontop false\n"), std::string::npos) << mainFile;
    EXPECT_NE(mainFile.find("brightness  0.900000\n"), std::string::npos) << mainFile;
    EXPECT_NE(secondFile.find("ontop true\n"), std::string::npos) << secondFile;
    EXPECT_NE(secondFile.find("brightness  0.500000\n"), std::string::npos) << secondFile;
    EXPECT_EQ(secondFile.find("width 905\n"), std::string::npos) << secondFile;
}

// The mean of the red, green and blue bytes of a picture.
double MeanLevel(const std::string& png) {
    plat::Image img;
    if (!plat::LoadImageFile(png, img) || img.rgba.empty()) return -1;
    double sum = 0;
    for (size_t i = 0; i < img.rgba.size(); i += 4)
        sum += img.rgba[i] + img.rgba[i + 1] + img.rgba[i + 2];
    return sum / (3.0 * img.width * img.height);
}

TEST_F(Flipdeck, EachWindowDrawsWithTheBrightnessOfItsOwnFile) {
    // The pictures of both windows at the end of a run with the second file's brightness.
    auto levels = [&](const char* secondBrightness, double& main, double& second) {
        testenv::TempDir a;
        Prepare(a);
        plat::MakeDirectories(root_ / "OrbenaConfigs");
        testenv::WriteFile(root_ / "OrbenaConfigs/hlxsplitflap1.cfg",
                           "twoflaps yes\nwidth 300\nheight 200\nbrightness 1.0\n");
        testenv::WriteFile(
            root_ / "OrbenaConfigs/hlxsplitflap2.cfg",
            std::string("width 300\nheight 200\nbrightness ") + secondBrightness + "\n");
        // The start takes 2.5 s of pauses, then the textures load; the board must be up
        // well before the end also in the slower ThreadSanitizer build.
        testenv::Env env = Env("7");
        env.vars.push_back({"COCKPIT_SHOT", a / "shots"});
        const auto r = testenv::Run(FLIPDECK_EXE, {"-rx"}, a.path(), env);
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        main = MeanLevel(a / "shots/Flipdeck.png");
        second = MeanLevel(a / "shots/TitleWin.png");
    };
    double mainBright = 0, secondBright = 0, mainDimmed = 0, secondDimmed = 0;
    levels("1.0", mainBright, secondBright);
    levels("0.3", mainDimmed, secondDimmed);
    ASSERT_GT(mainBright, 10);
    ASSERT_GT(secondBright, 10);
    EXPECT_NEAR(mainDimmed / mainBright, 1.0, 0.05) << "the second file does not dim the main";
    EXPECT_GT(secondDimmed / secondBright, 0.2);
    EXPECT_LT(secondDimmed / secondBright, 0.4);
}

TEST_F(Flipdeck, EscEndsTheProgram) {
    testenv::TempDir a;
    Prepare(a);
    testenv::WriteFile(a / "input.txt", "3000 key 27\n");
    testenv::Env env = Env("30");
    env.vars.push_back({"COCKPIT_INPUT", a / "input.txt"});
    const auto start = std::chrono::steady_clock::now();
    const auto r = testenv::Run(FLIPDECK_EXE, {"-rx"}, a.path(), env);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// ---- whole program with the manager playing traffic ----

// One frame of a window as the draw trace tells it.
struct Frame {
    std::vector<std::string> textures;
    std::map<std::pair<int, int>, int> flaps;  // (y, x) -> character at rest, -1 turning
};

// The last whole frame of the window class in the trace (read from its tail).
bool LastFrame(const std::string& tracePath, const std::string& windowClass, Frame& out) {
    const drawtrace::Trace trace = drawtrace::ReadTraceTail(tracePath, 400000);
    const drawtrace::Frame* last = drawtrace::LastFrame(trace, windowClass);
    if (last == nullptr) return false;
    out = Frame{};
    for (const drawtrace::Sprite& s : last->sprites) {
        out.textures.push_back(s.name);
        int step = 0, character = 0;
        if (std::sscanf(s.name.c_str(), "Flaps%1d%2d.png", &step, &character) == 2)
            out.flaps[{static_cast<int>(s.y + 0.5), static_cast<int>(s.x + 0.5)}] =
                step == 5 ? character : -1;
    }
    return true;
}

char FlapChar(int c) {
    if (c < 0) return '?';
    if (c < 10) return static_cast<char>('0' + c);
    if (c == 10) return ' ';
    if (c == 37) return '.';
    return static_cast<char>('A' + c - 11);
}

// The text of row r of a field (left edge a, n flaps) on a board of w x h pixels.
std::string FieldText(const Frame& f, int w, int h, float a, int n, int row) {
    const int y = static_cast<int>(h - (0.24f + 0.06f * row) * h + 0.5f);
    std::string s;
    for (int j = 0; j < n; ++j) {
        const int x = static_cast<int>(a * w + 0.02f * w * j + 0.5f);
        auto it = f.flaps.find({y, x});
        s.push_back(it == f.flaps.end() ? '#' : FlapChar(it->second));
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// What each frame of the window showed, in order: 'S' the splash, 'H' the move hint,
// 'B' the board (its background first), '-' anything else.
std::string Screens(const drawtrace::Trace& trace, const std::string& windowClass) {
    std::string seq;
    for (const drawtrace::Frame& f : trace.frames) {
        if (f.window != windowClass) continue;
        char kind = '-';
        if (!f.sprites.empty() && f.sprites[0].order == 0) {
            const std::string& first = f.sprites[0].name;
            if (first == "Combo" || first == "Airborne" || first == "Ground") kind = 'B';
        }
        if (drawtrace::FindText(f, "VER. 1.180215 ") != nullptr) kind = 'S';
        if (drawtrace::FindText(f, "TO MOVE WINDOW") != nullptr) kind = 'H';
        seq.push_back(kind);
    }
    return seq;
}

struct Listed {
    std::string callSign, phase;
};

// The rows of a board: call sign and phase of every non-empty row.
std::vector<Listed> Rows(const Frame& f, int w, int h) {
    std::vector<Listed> rows;
    for (int r = 0; r < 11; ++r) {
        Listed l{FieldText(f, w, h, 0.077f, 15, r), FieldText(f, w, h, 0.589f, 12, r)};
        if (!l.callSign.empty()) rows.push_back(l);
    }
    return rows;
}

bool Shows(const std::vector<Listed>& rows, const std::vector<Listed>& want) {
    for (const Listed& w : want) {
        bool found = false;
        for (const Listed& r : rows) found |= r.callSign == w.callSign && r.phase == w.phase;
        if (!found) return false;
    }
    return rows.size() == want.size();
}

std::string Describe(const std::vector<Listed>& rows) {
    std::string s;
    for (const Listed& r : rows) s += "[" + r.callSign + " | " + r.phase + "] ";
    return s;
}

using Clock = std::chrono::steady_clock;

// How long the board may take to list the traffic once the flipdeck is connected: the
// manager delivers every 2 s, the board thread merges a delivery within 1 s and shows
// it on its next second, so about 4.5 s at the worst; 7 s leaves room for a loaded
// machine and a sanitizer build (a run here lists in about 2 s).
constexpr auto kListedWithin = std::chrono::seconds(7);
// The start-up screens without "-rx": two pauses of 3 s and 22 short frames, during
// which no board is drawn.
constexpr auto kStartupScreens = std::chrono::seconds(7);
// Then the flaps turn towards their texts, up to 37 characters of 5 frames each; at
// the paced 20 frames a second that is under 10 s, but a loaded machine draws slower.
constexpr auto kFlapsRestWithin = std::chrono::seconds(40);

class FlipdeckTraffic : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testenv::CopyFiles(kArt, work_.path()));
        plat::MakeDirectories(root_ / "OrbenaConfigs");
        // Airborne and ground traffic, delivered every 2 s; one aircraft reports code 129
        // (to be dropped) and never gets a row.
        testenv::WriteFile(work_ / "scenario.txt",
                           "0 every 2 traffic air 0 -101 140 UAL1532 B738 KORD G12\n"
                           "0 every 2 traffic air 1 -102 142 swa2201 B737 KPHX G14\n"
                           "0 every 2 traffic air 2 -103 129 GONE B737 KPHX G14\n"
                           "0 every 2 traffic ground 0 -201 136 FFT733 A320 KLAS B3\n"
                           "0 every 2 traffic ground 1 -202 134 DAL884 A321 KATL B4\n");
    }
    testenv::Env Env() const {
        return {{{"COCKPIT_ROOT", root_.path()},
                 {"COCKPIT_HEADLESS", "1"},
                 {"COCKPIT_EXIT_AFTER", "90"},
                 {"COCKPIT_NET_TIME_SCALE", "0.1"},
                 {"COCKPIT_TRACE", work_ / "trace.txt"}}};
    }
    void Config(const std::string& name, const std::string& text) {
        testenv::WriteFile(root_ / ("OrbenaConfigs/" + name + ".cfg"), text);
    }
    // The manager playing the scenario on port 9019, listening; nullptr when it never got the
    // port.
    std::unique_ptr<testenv::Child> Manager() {
        auto c = testenv::StartServer(COMMGR_EXE, {"--scenario", work_ / "scenario.txt"},
                                      mgrDir_.path(), Env(), mgrDir_ / "out.txt");
        if (c == nullptr || !testenv::WaitForText(mgrDir_ / "out.txt", "ComMgr listening", 10000))
            return nullptr;
        return c;
    }
    // When the flipdeck's log says it is connected to the manager; false when it never is.
    bool WaitForConnection(Clock::time_point& at) {
        if (!testenv::WaitForText(work_ / "HlxFlipdeck.log", "Connected to ComMgr", 30000))
            return false;
        at = Clock::now();
        return true;
    }
    // Polls the trace until the window's last frame, drawn over the background, lists as
    // many rows as wanted (exactly: with the wanted call signs and phases at rest), at most
    // until the deadline.
    bool WaitForRows(const std::string& windowClass, int w, int h, const std::vector<Listed>& want,
                     const char* background, bool exactly, Clock::time_point deadline,
                     std::string& seen) {
        for (;;) {
            Frame f;
            if (LastFrame(work_ / "trace.txt", windowClass, f)) {
                const auto rows = Rows(f, w, h);
                seen = Describe(rows);
                const bool hasBackground = !f.textures.empty() && f.textures.front() == background;
                if (hasBackground && (exactly ? Shows(rows, want) : rows.size() == want.size()))
                    return true;
            }
            if (Clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    testenv::TempDir root_, work_, mgrDir_;
};

const std::vector<Listed> kAirborne = {{"UAL1532", "ENROUTE"}, {"SWA2201", "LANDING"}};
const std::vector<Listed> kGround = {{"FFT733", "TAXIING"}, {"DAL884", "START UP"}};

TEST_F(FlipdeckTraffic, OneWindowListsBothListsOverCombo) {
    Config("hlxsplitflap1", "ip 127.0.0.1\nmask 255.0.0.0\nwidth 1000\nheight 800\n");
    auto mgr = Manager();
    ASSERT_NE(mgr, nullptr) << "the manager never got port 9019";
    testenv::Child deck(FLIPDECK_EXE, {}, work_.path(), Env());
    std::vector<Listed> all = kAirborne;
    all.insert(all.end(), kGround.begin(), kGround.end());
    Clock::time_point connected;
    ASSERT_TRUE(WaitForConnection(connected));
    std::string seen;
    EXPECT_TRUE(WaitForRows("Flipdeck", 1000, 800, all, "Combo", false,
                            connected + kStartupScreens + kListedWithin, seen))
        << "listed after the start-up screens: " << seen;
    EXPECT_TRUE(WaitForRows("Flipdeck", 1000, 800, all, "Combo", true,
                            Clock::now() + kFlapsRestWithin, seen))
        << seen;
    const drawtrace::Trace trace = drawtrace::ReadTrace(work_ / "trace.txt");
    // The splash for 11 frames, the move hint for 11 more, then only the board.
    const std::string screens = Screens(trace, "Flipdeck");
    const std::string start = std::string(11, 'S') + std::string(11, 'H') + "B";
    EXPECT_EQ(screens.substr(0, start.size()), start);
    EXPECT_EQ(screens.find_first_not_of('B', start.size()), std::string::npos) << screens;
    EXPECT_EQ(drawtrace::LastFrame(trace, "TitleWin"), nullptr) << "one window only";
    mgr->Signal(SIGTERM);
    EXPECT_EQ(mgr->Wait(5000), 0);
    EXPECT_EQ(deck.Wait(10000), 0) << "the manager's shutdown order ends the flipdeck";
}

TEST_F(FlipdeckTraffic, TwoWindowsShowAirborneAndGroundApart) {
    Config("hlxsplitflap1", "ip 127.0.0.1\nmask 255.0.0.0\ntwoflaps yes\nwidth 900\nheight 700\n");
    Config("hlxsplitflap2", "flapcolor yellow\nwidth 800\nheight 600\n");
    auto mgr = Manager();
    ASSERT_NE(mgr, nullptr) << "the manager never got port 9019";
    testenv::Child deck(FLIPDECK_EXE, {"-rx"}, work_.path(), Env());
    Clock::time_point connected;
    ASSERT_TRUE(WaitForConnection(connected));
    std::string seen;
    EXPECT_TRUE(WaitForRows("Flipdeck", 900, 700, kAirborne, "Airborne", false,
                            connected + kListedWithin, seen))
        << seen;
    EXPECT_TRUE(WaitForRows("TitleWin", 800, 600, kGround, "Ground", false,
                            connected + kListedWithin, seen))
        << seen;
    const auto rest = Clock::now() + kFlapsRestWithin;
    EXPECT_TRUE(WaitForRows("Flipdeck", 900, 700, kAirborne, "Airborne", true, rest, seen)) << seen;
    EXPECT_TRUE(WaitForRows("TitleWin", 800, 600, kGround, "Ground", true, rest, seen)) << seen;
    const std::string log = testenv::ReadFile(work_ / "HlxFlipdeck.log");
    EXPECT_NE(log.find("ReadResFile() - hlxflapw.dat"), std::string::npos);
    EXPECT_NE(log.find("ReadResFile() - hlxflapy.dat"), std::string::npos);
    deck.Signal(SIGTERM);
    EXPECT_EQ(deck.Wait(10000), 0);
}

}  // namespace
