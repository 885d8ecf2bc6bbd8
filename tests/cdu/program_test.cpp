// The cdu as a whole program, headless, driven by scripted keyboard input and clicks
// on the bezel's keys, checked through its draw trace; on the loopback network with
// the manager and the probe, which sees the new-plan variable that EXEC sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "d3d/resfile.h"
#include "drawtrace.h"
#include "platform/files.h"
#include "platform/images.h"
#include "runtime/fixedtext.h"
#include "runtime/navdb.h"
#include "testenv.h"

namespace {

using testenv::Child;

constexpr int W = 790, H = 1150;  // the default window: height 1150, width 1150 x 0.6875

// The centre of a key whose top-left corner and size are fractions of the window.
std::string Click(double fx, double fy, double fw, double fh) {
    const int x = static_cast<int>(fx * W) + static_cast<int>(fw * W) / 2;
    const int y = static_cast<int>(fy * H) + static_cast<int>(fh * H) / 2;
    return "click " + std::to_string(x) + " " + std::to_string(y);
}
std::string FunctionKey(int k) {
    static const double cols[5] = {0.14545, 0.26727, 0.38545, 0.50545, 0.62545};
    if (k == 15) return Click(0.77273, 0.55875, 0.10455, 0.036875);
    if (k > 10) return Click(cols[(k - 11) % 2], k <= 12 ? 0.60625 : 0.655, 0.10455, 0.036875);
    return Click(cols[(k - 1) % 5], k <= 5 ? 0.5075 : 0.55875, 0.10455, 0.036875);
}
std::string LineKey(int row, bool right) {
    static const double rows[6] = {0.125, 0.18125, 0.2375, 0.29625, 0.3525, 0.41};
    return Click(right ? 0.88182 : 0.04545, rows[row - 1], 0.069091, 0.03);
}
std::string Letter(char c) {
    static const double rows[6] = {0.61625, 0.67625, 0.73625, 0.795, 0.855, 0.915};
    static const double cols[5] = {0.43818, 0.52727, 0.61818, 0.70909, 0.79455};
    const int i = c - 'A';
    return Click(cols[i % 5], rows[i / 5], 0.06, 0.04);
}

// The frames of the draw trace.
using drawtrace::CountText;
using drawtrace::Frame;
std::vector<Frame> Frames(const std::string& tracePath) {
    return drawtrace::ReadTrace(tracePath).frames;
}
bool HasText(const Frame& f, int colour, const std::string& text) {
    return drawtrace::FindText(f, text, colour) != nullptr;
}
const Frame* FirstWith(const std::vector<Frame>& frames, const std::string& text) {
    for (const auto& f : frames)
        if (CountText(f, text) > 0) return &f;
    return nullptr;
}
// The texture window's v of the EXEC light, or -1 when the frame has none.
double ExecLightV(const Frame& f) {
    const drawtrace::Sprite* light = drawtrace::FindSprite(f, "CDUExtras");
    return light != nullptr ? light->v : -1;
}

class CduProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        plat::MakeDirectories(root_ / "OrbenaConfigs");
        testenv::InstallCduFiles(work_.path());
    }
    testenv::Env Env(const std::string& exitAfter) const {
        return {{{"COCKPIT_ROOT", root_.path()},
                 {"COCKPIT_HEADLESS", "1"},
                 {"COCKPIT_EXIT_AFTER", exitAfter},
                 {"COCKPIT_NET_TIME_SCALE", "0.1"},
                 {"COCKPIT_INPUT", work_ / "input.txt"},
                 {"COCKPIT_TRACE", work_ / "trace.txt"}}};
    }
    // Writes the script: one event every step milliseconds from the start time.
    void Script(const std::vector<std::string>& events, int start = 4000, int step = 150) {
        std::string text;
        int t = start;
        for (const auto& e : events) {
            if (e.rfind("wait ", 0) == 0) {
                t += std::stoi(e.substr(5));
                continue;
            }
            text += std::to_string(t) + " " + e + "\n";
            t += step;
        }
        testenv::WriteFile(work_ / "input.txt", text);
    }
    // The manager on port 9019, listening.
    std::unique_ptr<Child> Manager(const std::vector<std::string>& args) {
        auto mgr =
            testenv::StartServer(COMMGR_EXE, args, mgrDir_.path(), Env("90"), mgrDir_ / "out.txt");
        if (mgr == nullptr || !testenv::WaitForText(mgrDir_ / "out.txt", "ComMgr listening", 10000))
            return nullptr;
        return mgr;
    }
    void Config(const std::string& text) {
        testenv::WriteFile(root_ / "OrbenaConfigs/HlxVIRIveru.cfg",
                           "ip 127.0.0.1\nmask 255.0.0.0\n" + text);
    }
    testenv::TempDir root_, work_, mgrDir_;
};

std::vector<std::string> Keys(const std::string& word) {
    std::vector<std::string> out;
    for (char c : word) out.push_back("key " + std::to_string(static_cast<int>(c)));
    return out;
}
void Append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

TEST_F(CduProgram, RouteTypedOnThe737IsActivatedAndAnnounced) {
    Config("cdutype 737\n");
    testenv::WriteFile(work_ / "PrivateWayPoints.txt", "PHLAT 39.5 -104.9\n");
    std::vector<std::string> s = {FunctionKey(2)};
    Append(s, Keys("KDEN"));
    s.push_back(LineKey(1, false));
    Append(s, Keys("KCOS"));
    s.push_back(LineKey(1, true));
    s.push_back("wait 400");
    s.push_back(FunctionKey(14));  // RTE 2
    for (char c : std::string("POWDR")) s.push_back(Letter(c));
    s.push_back(LineKey(2, true));  // before KCOS
    Append(s, Keys("PHLAT"));
    s.push_back(LineKey(3, true));  // two fixes and a private point of that name
    s.push_back("wait 800");
    s.push_back(LineKey(3, false));  // the private one
    s.push_back("wait 400");
    s.push_back(FunctionKey(2));
    s.push_back(LineKey(5, true));  // ACTIVATE>
    s.push_back("wait 600");
    s.push_back(FunctionKey(15));  // EXEC
    s.push_back("wait 400");
    s.push_back(FunctionKey(14));
    Script(s);

    testenv::Env mgrEnv = Env("60");
    auto mgr = Manager({"--verbose"});
    ASSERT_NE(mgr, nullptr);
    Child probe(NETPROBE_EXE,
                {"--ip", "127.0.0.1", "--mask", "255.0.0.0", "--node", "11", "--port", "9092"},
                work_.path(), mgrEnv, work_ / "probe.txt");
    auto r = testenv::Run(CDU_EXE, {"-rx"}, work_.path(), Env("12"), 30000);
    ASSERT_EQ(r.exitStatus, 0) << r.err;

    const auto frames = Frames(work_ / "trace.txt");
    ASSERT_GT(frames.size(), 40u);
    // Page 1 with both airports, and the prompts of a complete plan.
    const Frame* rte1 = FirstWith(frames, "ACTIVATE>");
    ASSERT_NE(rte1, nullptr);
    for (const char* t : {"RTE", "1/2", "ORIGIN", "KDEN", "DEST", "KCOS", "<SAVE", "PERF INIT>"})
        EXPECT_TRUE(HasText(*rte1, -1, t)) << t;
    EXPECT_EQ(ExecLightV(*rte1), 0.11);
    // The choice among three points of one name.
    const Frame* select = FirstWith(frames, "SELECT WAYPOINT");
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(CountText(*select, "PHLAT  WAYPT"), 2);
    EXPECT_TRUE(HasText(*select, -1, "PHLAT  PRIVATE"));
    EXPECT_TRUE(HasText(*select, -1, "N39f30.00"));
    EXPECT_TRUE(HasText(*select, -1, "W104f54.00"));
    EXPECT_TRUE(HasText(*select, -1, "1/1"));
    EXPECT_TRUE(HasText(*select, -1, "<CANCEL"));
    EXPECT_TRUE(HasText(*select, -1, "PHLAT")) << "the entry stays in the scratchpad";
    // ACTIVATE> lit the EXEC light; EXEC put it out again.
    bool lit = false;
    for (const auto& f : frames) lit |= ExecLightV(f) == 0.21;
    EXPECT_TRUE(lit);
    const Frame& last = frames.back();
    EXPECT_EQ(ExecLightV(last), 0.11);
    // The route on RTE 2/2, row by row.
    EXPECT_TRUE(HasText(last, -1, "2/2"));
    EXPECT_EQ(CountText(last, "DIRECT"), 4);
    std::vector<std::string> route;
    for (const auto& t : last.texts)
        for (const char* p : {"KDEN", "POWDR", "PHLAT", "KCOS"})
            if (t.text == p) route.push_back(p);
    EXPECT_EQ(route, (std::vector<std::string>{"KDEN", "POWDR", "PHLAT", "KCOS"}));

    const std::string log = testenv::ReadFile(work_ / "HlxCDUR.log");
    EXPECT_NE(log.find("Flight Plan Activated\n"), std::string::npos);
    EXPECT_TRUE(testenv::WaitForText(work_ / "probe.txt", "var [257]=1", 3000))
        << testenv::ReadFile(work_ / "probe.txt");
}

// Typed text, with the period on its own key.
std::vector<std::string> Typed(const std::string& text) {
    std::vector<std::string> out;
    for (char c : text)
        out.push_back("key " + std::to_string(c == '.' ? 190 : static_cast<int>(c)));
    return out;
}

// KDEN to KCOS over POWDR on RTE pages 1 and 2 of the 737.
std::vector<std::string> TypedRoute() {
    std::vector<std::string> s = {FunctionKey(2)};
    Append(s, Typed("KDEN"));
    s.push_back(LineKey(1, false));
    Append(s, Typed("KCOS"));
    s.push_back(LineKey(1, true));
    s.push_back(FunctionKey(14));  // RTE 2
    Append(s, Typed("POWDR"));
    s.push_back(LineKey(2, true));  // before KCOS
    return s;
}

// Two runs: the first types a route, gives POWDR a speed on LEGS and a COM frequency on
// its RADIOS page and saves it; the second loads the file by its name on RTE 2L, shows the
// constraint and the frequency, and keeps the route when a mistyped name is not found.
TEST_F(CduProgram, ARouteSavedInOneRunIsLoadedInTheNext) {
    Config("");
    ASSERT_TRUE(plat::MakeDirectories(work_ / "Flight Plans"));
    std::vector<std::string> s = TypedRoute();
    s.push_back(FunctionKey(7));  // LEGS
    Append(s, Typed("250S"));
    s.push_back(LineKey(2, false));
    s.push_back(LineKey(2, true));  // POWDR RADIOS
    Append(s, Typed("128.075"));
    s.push_back(LineKey(2, false));  // COM 1
    s.push_back(FunctionKey(2));
    s.push_back(LineKey(5, false));  // <SAVE
    s.push_back("wait 500");
    Script(s, 3000, 120);
    auto r = testenv::Run(CDU_EXE, {"-rx"}, work_.path(), Env("10"), 30000);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    auto frames = Frames(work_ / "trace.txt");
    ASSERT_NE(FirstWith(frames, "SAVED"), nullptr);
    const Frame* legs = FirstWith(frames, "MOD RTE LEGS");
    ASSERT_NE(legs, nullptr);
    EXPECT_TRUE(HasText(*legs, -1, "eeee/")) << "no speed yet";
    const std::string file = testenv::ReadFile(work_ / "Flight Plans/KDEN KCOS STD.fpf");
    EXPECT_NE(file.find("id POWDR\n"), std::string::npos) << file;
    EXPECT_NE(file.find("speed 250\ncom1 128075\nend point\n"), std::string::npos) << file;

    std::remove((work_ / "trace.txt").c_str());
    s = {FunctionKey(2)};
    Append(s, Typed("KDEN KCOS STD"));
    s.push_back(LineKey(2, false));  // RTE 2L: load
    s.push_back("wait 400");
    Append(s, Typed("KDEN KCOS XXX"));
    s.push_back(LineKey(2, false));  // a name that is not there
    s.push_back("wait 400");
    s.push_back(FunctionKey(7));
    s.push_back("wait 400");
    s.push_back(LineKey(2, true));
    s.push_back("wait 400");
    Script(s, 3000, 120);
    r = testenv::Run(CDU_EXE, {"-rx"}, work_.path(), Env("9"), 30000);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    frames = Frames(work_ / "trace.txt");
    const Frame* loaded = FirstWith(frames, "LOADED");
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(HasText(*loaded, -1, "KDEN KCOS")) << "CO ROUTE";
    EXPECT_TRUE(HasText(*loaded, -1, "STD")) << "DESC";
    const Frame* missing = FirstWith(frames, "FLIGHT PLAN NOT FOUND");
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(HasText(*missing, -1, "KDEN KCOS")) << "the route and its name stay";
    legs = FirstWith(frames, "MOD RTE LEGS");
    ASSERT_NE(legs, nullptr);
    for (const char* t : {"KDEN", "POWDR", "KCOS", " 250/", "1/1", "<INDEX"})
        EXPECT_TRUE(HasText(*legs, -1, t)) << t;
    const Frame& radios = frames.back();
    for (const char* t : {"POWDR RADIOS", "COM 1", "128.075", "<RETURN"})
        EXPECT_TRUE(HasText(radios, -1, t)) << t;
    EXPECT_NE(testenv::ReadFile(work_ / "HlxCDUR.log")
                  .find("LoadFlightPlanFile() - Flight Plans\\KDEN KCOS XXX.fpf not found\n"),
              std::string::npos);
}

// The flight plan on the network: a modified plan is not sent; EXEC sends the plan and
// the disk plan at once, and the unchanged plan goes again ten seconds later. A cdu that
// registers afterwards takes that plan over from the manager.
TEST_F(CduProgram, ThePlanGoesOutAfterExecAndASecondCduTakesItOver) {
    Config("");
    std::vector<std::string> s = TypedRoute();
    s.push_back(FunctionKey(2));
    s.push_back(LineKey(5, true));  // ACTIVATE>
    s.push_back("wait 2500");       // MOD for a while: nothing is sent
    const int execAt = 3000 + 120 * static_cast<int>(s.size()) + 2500;
    s.push_back(FunctionKey(15));  // EXEC
    s.push_back(FunctionKey(7));   // LEGS
    Script(s, 3000, 120);
    auto mgr = Manager({"--verbose"});
    ASSERT_NE(mgr, nullptr);
    Child probe(
        NETPROBE_EXE,
        {"--ip", "127.0.0.1", "--mask", "255.0.0.0", "--node", "11", "--port", "9092", "256=1"},
        work_.path(), Env("90"), work_ / "probe.txt");
    ASSERT_TRUE(testenv::WaitForText(mgrDir_ / "out.txt", "Registered", 5000));

    const auto start = std::chrono::steady_clock::now();
    auto since = [&] {
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - start)
                                    .count());
    };
    // When each send began: the probe prints a plan line for each poll in which one of
    // the send's datagrams came, so the lines of one send come within a second.
    std::vector<int> planAt;
    {
        Child cdu(CDU_EXE, {"-rx"}, work_.path(), Env("26"), work_ / "cdu-out.txt");
        size_t seen = 0;
        int lastLine = -10000;
        while (since() < 25000 && planAt.size() < 2) {
            const std::string out = testenv::ReadFile(work_ / "probe.txt");
            size_t n = 0;
            for (size_t at = out.find("flight plan: "); at != std::string::npos;
                 at = out.find("flight plan: ", at + 1))
                ++n;
            if (n > seen) {
                if (since() - lastLine > 1000) planAt.push_back(since());
                lastLine = since();
                seen = n;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(cdu.Wait(30000), 0);
    }
    const std::string out = testenv::ReadFile(work_ / "probe.txt");
    ASSERT_EQ(planAt.size(), 2u) << out;
    // Not before EXEC, and within 1.5 s of it (with room for a slow start of the clock).
    EXPECT_GT(planAt[0], execAt) << out;
    EXPECT_LT(planAt[0], execAt + 2500) << out;
    EXPECT_GT(planAt[1] - planAt[0], 8500) << out;
    EXPECT_LT(planAt[1] - planAt[0], 12500) << out;
    EXPECT_NE(out.find("flight plan: plan serial 0, 3 legs, complete 1, active 1"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("disk plan: plan serial 0, 3 legs, complete 1, active 1"), std::string::npos)
        << out;
    EXPECT_NE(out.find("\"POWDR\""), std::string::npos) << out;
    // The LEGS page of the active plan, its active leg (variable 256) in magenta.
    auto frames = Frames(work_ / "trace.txt");
    ASSERT_FALSE(frames.empty());
    const Frame& last = frames.back();
    EXPECT_TRUE(HasText(last, -1, "ACT RTE LEGS"));
    EXPECT_TRUE(HasText(last, -3, "POWDR"));
    EXPECT_TRUE(HasText(last, -1, "KDEN"));

    // The second cdu: no route of its own, it shows the plan it took over.
    testenv::TempDir work2;
    testenv::InstallCduFiles(work2.path());
    testenv::WriteFile(work2 / "input.txt", "6000 " + FunctionKey(7) + "\n");
    testenv::Env env = Env("9");
    env.vars.push_back({"COCKPIT_INPUT", work2 / "input.txt"});
    env.vars.push_back({"COCKPIT_TRACE", work2 / "trace.txt"});
    auto r = testenv::Run(CDU_EXE, {"-rx"}, work2.path(), env, 30000);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const std::string log = testenv::ReadFile(work2 / "HlxCDUR.log");
    EXPECT_NE(log.find("SendFlightPlanThread() - Left CDU exists, terminating FP updates\n"),
              std::string::npos)
        << log;
    frames = Frames(work2 / "trace.txt");
    ASSERT_FALSE(frames.empty());
    std::string shown;
    for (const auto& t : frames.back().texts)
        shown += std::to_string(t.colour) + " " + t.text + "\n";
    for (const char* t : {"ACT RTE LEGS", "KDEN", "KCOS"})
        EXPECT_TRUE(HasText(frames.back(), -1, t)) << t << "\n" << shown << log;
    EXPECT_TRUE(HasText(frames.back(), -3, "POWDR"));
}

TEST_F(CduProgram, The777LayoutFixPageAndItsRefusals) {
    Config("cdutype 777\n");
    // Typed before any page key: only the scratchpad line shows.
    std::vector<std::string> s = {"key 65", "key 66", "wait 600", "key 8", "key 8"};
    Append(s, {FunctionKey(12), "wait 600", FunctionKey(6)});
    Append(s, Keys("HOME"));
    s.push_back(LineKey(1, false));
    Append(s, Keys("N47"));
    s.push_back("key 32");
    s.push_back("key 50");
    s.push_back("key 54");
    s.push_back(LineKey(2, false));  // "N47 26": no seconds, refused
    s.push_back("wait 400");
    Script(s);
    auto r = testenv::Run(CDU_EXE, {"-rx"}, work_.path(), Env("9"), 30000);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const auto frames = Frames(work_ / "trace.txt");
    ASSERT_FALSE(frames.empty());
    const Frame* typed = FirstWith(frames, "AB");
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->texts.size(), 1u) << "no page before the first page key";
    EXPECT_NE(FirstWith(frames, "INOP"), nullptr) << "key 12 of the 777";
    const Frame& last = frames.back();
    EXPECT_NE(drawtrace::FindSprite(last, "CDU777"), nullptr);
    for (const char* t :
         {"FIX", "WAYPOINT ID", "HOME", "LATITUDE", "eeeeeee", "<SAVE", "INVALID ENTRY"})
        EXPECT_TRUE(HasText(last, -1, t)) << t;
    EXPECT_EQ(CountText(last, "N47 26"), 0) << "the message line hides the scratchpad";
}

TEST_F(CduProgram, DarkScreenWithoutAvionicsPowerAndTheBlinkingLinkLight) {
    Config("");
    std::vector<std::string> s = {FunctionKey(2)};
    Append(s, Keys("KDEN"));
    Script(s);
    testenv::Env mgrEnv = Env("60");
    auto mgr = Manager({"--verbose"});
    ASSERT_NE(mgr, nullptr);
    // Avionics off and the interface link down, set before the cdu joins.
    Child probe(NETPROBE_EXE,
                {"--ip", "127.0.0.1", "--mask", "255.0.0.0", "--node", "11", "--port", "9092",
                 "191=0", "271=0"},
                work_.path(), mgrEnv, work_ / "probe.txt");
    ASSERT_TRUE(testenv::WaitForText(mgrDir_ / "out.txt", "Registered", 5000));
    auto r = testenv::Run(CDU_EXE, {"-rx"}, work_.path(), Env("8"), 30000);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const auto frames = Frames(work_ / "trace.txt");
    ASSERT_GT(frames.size(), 30u);
    int lit = 0, dark = 0;
    for (size_t i = frames.size() - 30; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        const drawtrace::Sprite* lights = drawtrace::FindSprite(f, "CDUMsgs");
        const bool light = lights != nullptr && lights->u == 0.22 && lights->v == 0.11;
        EXPECT_NE(drawtrace::FindSprite(f, "CDU"), nullptr) << i;
        EXPECT_EQ(ExecLightV(f), -1) << i;
        EXPECT_EQ(CountText(f, "KDEN") + CountText(f, "RTE"), 0) << i;
        (light ? lit : dark)++;
    }
    EXPECT_GT(lit, 5) << "the link light blinks";
    EXPECT_GT(dark, 5);
}

TEST_F(CduProgram, ArtworkFaultsEndTheStartWithTheirCodes) {
    Config("");
    const std::string whole = testenv::ReadFile(work_ / "CDUData.dat");
    std::vector<d3d::ResRecord> records;
    std::string error;
    ASSERT_TRUE(d3d::ParseResFile(
        std::span(reinterpret_cast<const uint8_t*>(whole.data()), whole.size()), records, error));
    struct Case {
        const char* missing;  // "" : no file at all
        int code;
    } cases[] = {{"", 848}, {"CDU777", -1}, {"CDUExtras", -2}, {"CDUBezel", -3}, {"CDUMsgs", -4}};
    for (const Case& c : cases) {
        std::string file;
        for (const auto& r : records)
            if (r.name != c.missing) d3d::AppendResRecord(file, r.name, r.image);
        if (c.code == 848)
            std::remove((work_ / "CDUData.dat").c_str());
        else
            testenv::WriteFile(work_ / "CDUData.dat", file);
        auto r = testenv::Run(CDU_EXE, {}, work_.path(), Env("20"), 30000);
        EXPECT_EQ(r.exitStatus, (c.code + 256) % 256) << c.missing;
        EXPECT_NE(r.err.find("exit code " + std::to_string(c.code)), std::string::npos) << r.err;
        const std::string log = testenv::ReadFile(work_ / "HlxCDUR.log");
        if (c.code == 848) {
            EXPECT_NE(log.find("Main() - ReadResFile() - returned error\n"), std::string::npos);
        } else {
            EXPECT_NE(r.err.find("MessageBox [System Error] Initialize Texture Indexes failure: " +
                                 std::to_string(c.code)),
                      std::string::npos)
                << r.err;
        }
        EXPECT_NE(log.find("ExitCode: " + std::to_string(c.code) + "\n"), std::string::npos);
    }
}

// The configuration folder on a full disk: the setup mode's F3 reports the failure and
// changes neither the file nor its backup, and leaves no "ParmOut.txt".
TEST_F(CduProgram, SetupSaveOnAFullDiskIsReportedAndChangesNothing) {
    testenv::SmallDisk disk;
    if (!disk.ok()) GTEST_SKIP() << "no small file system to fill: " << disk.why();
    ASSERT_TRUE(plat::MakeDirectories(disk / "OrbenaConfigs"));
    const std::string cfg = disk / "OrbenaConfigs/HlxVIRIveru.cfg";
    const std::string backup = disk / "OrbenaConfigs/HlxVIRIveru-backup.cfg";
    const std::string old = "ip 127.0.0.1\nmask 255.0.0.0\nwinx 10\n";
    testenv::WriteFile(cfg, old);
    testenv::WriteFile(backup, "winx 5\n");
    ASSERT_TRUE(disk.Fill());
    Script({"key 113", "key 39", "key 114", "key 113"});  // F2, right, F3, F2
    testenv::Env env = Env("7");
    env.vars.push_back({"COCKPIT_ROOT", disk.path()});
    auto r = testenv::Run(CDU_EXE, {"-rx"}, work_.path(), env, 30000);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_NE(r.err.find("MessageBox [Info] Error Writing Parameter File"), std::string::npos)
        << r.err;
    EXPECT_NE(testenv::ReadFile(work_ / "HlxCDUR.log").find("No space left on device"),
              std::string::npos);
    EXPECT_EQ(testenv::ReadFile(cfg), old);
    EXPECT_EQ(testenv::ReadFile(backup), "winx 5\n");
    EXPECT_FALSE(plat::FileExists(disk / "OrbenaConfigs/ParmOut.txt"));
}

// A window height of no pixels is refused with a message; the cdu opens at its default
// size instead of ending before its window.
TEST_F(CduProgram, AnImpossibleWindowSizeIsRefusedAndTheDefaultKept) {
    Config("height 0\n");
    testenv::WriteFile(work_ / "input.txt", "");
    testenv::Env env = Env("3");
    env.vars.push_back({"COCKPIT_SHOT", work_.path()});
    auto r = testenv::Run(CDU_EXE, {"-rx"}, work_.path(), env, 30000);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_NE(r.err.find("MessageBox [Parameter Error] Invalid value for \"height\": 0. Ignored"),
              std::string::npos)
        << r.err;
    plat::Image shot;
    ASSERT_TRUE(plat::LoadImageFile(work_ / "HlxCDUR.png", shot)) << r.err;
    EXPECT_EQ(shot.width, W);
    EXPECT_EQ(shot.height, H);
}

}  // namespace

// The demonstration store's SIDs of KDEN and the pilot's STARs of KCOS with their
// runways: picked on DEP/ARR, shown first on LEGS, and sent after EXEC.
TEST_F(CduProgram, DepArrLoadsAStoreSidAndACustomStarThatGoOutAfterExec) {
    Config("");
    plat::MakeDirectories(work_ / "Procedures");
    testenv::WriteFile(work_ / "Procedures/KCOS.txt",
                       "APRTNAME KCOS\n"
                       "BEGINSTAR DRAKE2\nRUNWAY 17L\nRUNWAY 17R\n"
                       "WAYPOINT DRAKE LAT 38.606681 LONG -104.414217 END WPT\n"
                       "WAYPOINT FRANO LAT 38.850431 LONG -104.549225 END WPT\nEND PROC\n"
                       "BEGINSTAR MOGAL2\nRUNWAY 35R\n"
                       "WAYPOINT MOGAL LAT 39.125417 LONG -104.685167 ALT 9000 END WPT\n"
                       "WAYPOINT HUMPE LAT 38.879472 LONG -104.685611 END WPT\nEND PROC\n"
                       "END APRT\n");
    std::vector<std::string> s = TypedRoute();
    s.push_back(FunctionKey(8));     // DEP ARR
    s.push_back(LineKey(1, false));  // <DEP
    s.push_back("wait 600");
    s.push_back(LineKey(2, false));  // SHAFT1
    s.push_back(LineKey(6, true));   // SELECT>
    s.push_back("wait 600");
    s.push_back(LineKey(6, false));  // <RETURN
    s.push_back(LineKey(2, true));   // ARR>
    s.push_back("wait 600");
    s.push_back(LineKey(2, true));  // runway 35R
    s.push_back("wait 600");
    s.push_back(LineKey(1, false));  // MOGAL2
    s.push_back(LineKey(6, true));   // SELECT>
    s.push_back("wait 600");
    s.push_back(FunctionKey(7));  // LEGS, MOD
    s.push_back("wait 600");
    s.push_back(FunctionKey(2));    // RTE
    s.push_back(LineKey(5, true));  // ACTIVATE>
    s.push_back(FunctionKey(15));   // EXEC
    s.push_back(FunctionKey(7));    // LEGS
    Script(s, 3000, 150);
    auto mgr = Manager({});
    ASSERT_NE(mgr, nullptr);
    Child probe(NETPROBE_EXE,
                {"--ip", "127.0.0.1", "--mask", "255.0.0.0", "--node", "11", "--port", "9092"},
                work_.path(), Env("90"), work_ / "probe.txt");
    ASSERT_TRUE(testenv::WaitForText(mgrDir_ / "out.txt", "Registered", 5000));
    {
        Child cdu(CDU_EXE, {"-rx"}, work_.path(), Env("22"), work_ / "cdu-out.txt");
        EXPECT_EQ(cdu.Wait(40000), 0);
    }
    const auto frames = Frames(work_ / "trace.txt");
    ASSERT_FALSE(frames.empty());
    const std::string log = testenv::ReadFile(work_ / "HlxCDUR.log");
    // DEPARTURES: the store's SIDs and the first five runway ends of KDEN.
    const Frame* dep = FirstWith(frames, "DEPARTURES");
    ASSERT_NE(dep, nullptr) << log;
    for (const char* t : {"PHLAT1", "SHAFT1", "16R", "34L", "16L", "34R", "17L", "1/3", "KDEN"})
        EXPECT_TRUE(HasText(*dep, -1, t)) << t;
    EXPECT_NE(FirstWith(frames, "SID LOADED <S>"), nullptr);
    // ARRIVALS of KCOS filtered by 35R: MOGAL2 only.
    const Frame* arr = nullptr;
    for (const auto& f : frames)
        if (CountText(f, "ARRIVALS") > 0 && CountText(f, "<SEL>") > 0) arr = &f;
    ASSERT_NE(arr, nullptr);
    EXPECT_TRUE(HasText(*arr, -1, "MOGAL2"));
    EXPECT_FALSE(HasText(*arr, -1, "DRAKE2"));
    EXPECT_NE(FirstWith(frames, "STAR LOADED <C>"), nullptr);
    // LEGS starts with the SID.
    const Frame& last = frames.back();
    EXPECT_TRUE(HasText(last, -1, "ACT RTE LEGS"));
    std::vector<std::string> legs;
    for (const auto& t : last.texts)
        for (const char* p : {"SHAFT", "SARAH", "ALIKE", "POWDR"})
            if (t.text == p) legs.push_back(p);
    ASSERT_FALSE(legs.empty());
    EXPECT_EQ(legs.front(), "SHAFT");
    // The probe sees both procedures in the disk plan.
    ASSERT_TRUE(testenv::WaitForText(work_ / "probe.txt", "STAR \"MOGAL2\"", 5000))
        << testenv::ReadFile(work_ / "probe.txt");
    const std::string out = testenv::ReadFile(work_ / "probe.txt");
    EXPECT_NE(out.find("SID \"SHAFT1\" kind 1, 3 legs, runways none"), std::string::npos) << out;
    EXPECT_NE(out.find("STAR \"MOGAL2\" kind 2, 2 legs, runways 35R"), std::string::npos) << out;
}

// Once the first runway look-up without "Runways.dat" ended the program (3291), and so did
// SELECT> for an airport that the store does not hold (171): now DEP/ARR says there is
// nothing and the program runs on to its end.
TEST_F(CduProgram, WithoutRunwayDataOrStoreDepArrRunsOn) {
    Config("");
    for (const char* f : {"Runways.dat", "HlxSindex.dat", "HlxSSb.dat"})
        plat::DeleteFile(work_ / f);
    std::vector<std::string> s = TypedRoute();
    s.push_back(FunctionKey(8));     // DEP ARR
    s.push_back(LineKey(1, false));  // <DEP
    s.push_back("wait 500");
    s.push_back(LineKey(1, false));
    s.push_back(LineKey(1, true));
    s.push_back(LineKey(6, true));  // SELECT>
    s.push_back(LineKey(6, false));
    s.push_back(LineKey(2, true));  // ARR>
    s.push_back("wait 500");
    s.push_back(LineKey(6, true));
    Script(s, 3000, 150);
    const auto r = testenv::Run(CDU_EXE, {"-rx"}, work_.path(), Env("12"), 40000);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    const auto frames = Frames(work_ / "trace.txt");
    ASSERT_FALSE(frames.empty());
    EXPECT_NE(FirstWith(frames, "NO SIDS THIS APRT"), nullptr);
    EXPECT_NE(FirstWith(frames, "NO STARS THIS APRT"), nullptr);
    EXPECT_TRUE(HasText(frames.back(), -1, "ARRIVALS"));
    const std::string log = testenv::ReadFile(work_ / "HlxCDUR.log");
    EXPECT_NE(log.find("LoadRunwayData() - no runway data\n"), std::string::npos) << log;
    EXPECT_NE(log.find("LoadProcStore() - no procedure store\n"), std::string::npos) << log;
}

namespace {

// The four nearest airports of the demonstration world, from its database, that have a
// runway of at least minFeet, nearest first (the first of two at one distance first).
std::vector<std::pair<std::string, double>> NearestWithRunway(rt::Position at, int minFeet) {
    std::vector<std::pair<std::string, double>> all;
    for (const rt::AirportRec& a : rt::Airports()) {
        bool longEnough = false;
        for (int i = 0; i < a.RunwayCount(); ++i)
            longEnough |= a.runways[i].lengthNm * 6076 + 1e-6 >= minFeet;
        if (longEnough)
            all.emplace_back(rt::TextOf(a.ident), rt::DistanceNm(at, {a.latitude, a.longitude}));
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& x, const auto& y) { return x.second < y.second; });
    all.resize(std::min<size_t>(all.size(), 4));
    return all;
}

// The airport names of an ALTN AIRPORTS frame, in the order drawn (line 1 first).
std::vector<std::string> ListedAirports(const Frame& f) {
    std::vector<std::string> out;
    for (const auto& t : f.texts)
        if (rt::FindAirport(t.text) != nullptr) out.push_back(t.text);
    return out;
}

}  // namespace

// North of Colorado Springs: ALTN AIRPORTS lists the four airports that the test finds
// in the database itself, with their distances and minutes, for the minimum runway length
// of the configuration; a shorter minimum entered at 5L brings a smaller field in, and the
// selected airport keeps its mark on its new line. DIVERT NOW to it: "DIVERTING NOW",
// PROGRESS, and on the network the new-plan, VNAV, LNAV and autopilot variables, the
// heading (wrapped: the course less the variation is negative) and the plan "DVRT".
TEST_F(CduProgram, AltnAirportsNearColoradoSpringsAndDivertNow) {
    const rt::Position here{38.95, -104.72};
    constexpr double kVariation = 180;
    rt::LoadNavDatabase(testenv::DemoWorldDir() + "/HlxData.dat");
    const auto first = NearestWithRunway(here, 8000);  // the configuration's minimum
    const auto second = NearestWithRunway(here, 5000);
    ASSERT_EQ(first.size(), 4u);
    ASSERT_EQ(second.size(), 4u);
    // Within the smallest radius of the airport list, so all of them are in it.
    for (const auto& [name, d] : second) ASSERT_LT(d, 50) << name;
    ASSERT_EQ(first[0].first, "KCOS");
    auto names = [](const auto& list) {
        std::vector<std::string> out;
        for (const auto& [name, d] : list) out.push_back(name);
        return out;
    };
    ASSERT_NE(names(first), names(second)) << "the demonstration world changed";

    testenv::WriteFile(work_ / "scenario.txt",
                       rt::Format("0 int 270 1\n0 int 271 1\n0 real 11 %.2f\n0 real 12 %.2f\n"
                                  "0 real 35 %.0f\n0 int 254 1\n0 int 252 1\n0 int 170 1\n",
                                  here.latitude, here.longitude, kVariation));
    Config("minrwlength 8000\n");
    std::vector<std::string> s = {FunctionKey(6), LineKey(1, true)};  // MENU, ALTN
    s.push_back("wait 5000");
    s.push_back(LineKey(1, false));  // the nearest: selected
    Append(s, Typed("5000"));
    s.push_back(LineKey(5, false));  // LENGTH
    s.push_back("wait 6500");
    s.push_back(LineKey(6, true));  // DIVERT NOW
    s.push_back("wait 2000");
    Script(s, 6000, 150);
    auto mgr = Manager({"--scenario", work_ / "scenario.txt"});
    ASSERT_NE(mgr, nullptr);
    Child probe(NETPROBE_EXE,
                {"--ip", "127.0.0.1", "--mask", "255.0.0.0", "--node", "11", "--port", "9092"},
                work_.path(), Env("90"), work_ / "probe.txt");
    ASSERT_TRUE(testenv::WaitForText(mgrDir_ / "out.txt", "Registered", 5000));
    auto r = testenv::Run(CDU_EXE, {"-rx"}, work_.path(), Env("25"), 40000);
    ASSERT_EQ(r.exitStatus, 0) << r.err;

    const auto frames = Frames(work_ / "trace.txt");
    const Frame* before = nullptr;
    const Frame* after = nullptr;
    for (const auto& f : frames) {
        if (CountText(f, "ALTN AIRPORTS") == 0) continue;
        if (ListedAirports(f) == names(first) && CountText(f, "8000") > 0 && before == nullptr)
            before = &f;
        if (ListedAirports(f) == names(second) && CountText(f, "5000") > 0) after = &f;
    }
    ASSERT_NE(before, nullptr) << testenv::ReadFile(work_ / "HlxCDUR.log");
    ASSERT_NE(after, nullptr);
    for (const char* t : {"DIST", "ETA", "<LENGTH", "<RETURN", "DIVERT NOW>"})
        EXPECT_TRUE(HasText(*before, -1, t)) << t;
    EXPECT_EQ(CountText(*before, ">"), 4);
    EXPECT_EQ(CountText(*before, "<SEL>"), 0);
    for (const auto& [name, d] : first) {
        EXPECT_TRUE(HasText(*before, -1, rt::Format("%7.2f", d))) << name;
        EXPECT_TRUE(HasText(*before, -1, rt::Format("%3d", static_cast<int>(d * 60 / 200))))
            << name;
    }
    bool radius = false;
    for (const auto& t : before->texts) {
        const int nm = std::atoi(t.text.c_str());
        radius |= t.text == std::to_string(nm) + " NM" && nm >= 50 && nm <= 200;
    }
    EXPECT_TRUE(radius);
    // The mark stays with KCOS, now on the second line.
    ASSERT_EQ(second[1].first, "KCOS");
    const drawtrace::Text* sel = drawtrace::FindText(*after, "<SEL>");
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(sel->y, drawtrace::FindText(*after, "KCOS")->y);

    const Frame* diverting = FirstWith(frames, "DIVERTING NOW");
    ASSERT_NE(diverting, nullptr);
    EXPECT_EQ(CountText(*diverting, "ALTN AIRPORTS"), 0);
    EXPECT_TRUE(HasText(frames.back(), -1, "DIVERTING NOW"));

    const rt::AirportRec* cos = rt::FindAirport("KCOS");
    const double course = rt::BearingDeg(here, {cos->latitude, cos->longitude});
    ASSERT_LT(course - kVariation, 0);
    const int heading = static_cast<int>(std::trunc(course - kVariation)) + 360;
    const std::vector<std::string> lines = {
        "var [257]=1\n",
        "var [254]=0\n",
        "var [252]=0\n",
        "var [170]=0\n",
        "var [122]=" + std::to_string(heading) + "\n",
        "flight plan: plan serial 999, 2 legs, complete 1, active 1"};
    for (const std::string& line : lines)
        EXPECT_TRUE(testenv::WaitForText(work_ / "probe.txt", line, 5000))
            << line << testenv::ReadFile(work_ / "probe.txt");
    const std::string out = testenv::ReadFile(work_ / "probe.txt");
    EXPECT_LT(out.find("var [254]=1\n"), out.find("var [254]=0\n"));
    EXPECT_NE(out.find("leg 0 \"DVRT\" 38.9500 -104.7200 alt 10000"), std::string::npos) << out;
    EXPECT_NE(
        out.find(rt::Format("leg 1 \"KCOS\" %.4f %.4f alt 10000", cos->latitude, cos->longitude)),
        std::string::npos)
        << out;
}
