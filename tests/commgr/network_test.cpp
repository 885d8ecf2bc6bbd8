// The manager, the probe and the programs as real processes on the loopback
// network, with the network's periods shortened tenfold (registration 0.5 s,
// keep-alive 0.4 s, silence 1.5 s).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "packfixture.h"
#include "platform/files.h"
#include "platform/net.h"
#include "platform/process.h"
#include "runtime/fixedtext.h"
#include "runtime/geodesy.h"
#include "runtime/identity.h"
#include "runtime/transfer.h"
#include "runtime/wire.h"
#include "testenv.h"

namespace {

using testenv::Child;

// Counts matches, including overlapping ones, because each search resumes one byte after the last
// match. For example, "aa" occurs 3 times in "aaaa".
size_t Count(const std::string& hay, const std::string& needle) {
    size_t n = 0;
    for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
    return n;
}

// The time of day in milliseconds at which the log line holding the text was
// written (each line starts with its "HH:MM:SS:mmm  " stamp); -1 when it is missing.
int StampMs(const std::string& log, const std::string& text) {
    // The stamp is taken from the 14 bytes just before the text, so the text must be the start of
    // a line's body.
    const size_t at = log.find(text);
    constexpr size_t kStamp = 14;
    int h = 0, m = 0, s = 0, ms = 0;
    // A match closer than 14 bytes to the start of the log has no room for a stamp in front of it.
    if (at == std::string::npos || at < kStamp ||
        std::sscanf(log.c_str() + at - kStamp, "%2d:%2d:%2d:%3d", &h, &m, &s, &ms) != 4)
        return -1;
    // For example, 01:02:03:004 gives ((1*60+2)*60+3)*1000+4 = 3723004.
    return ((h * 60 + m) * 60 + s) * 1000 + ms;
}

// A cdu made of a plain socket: it registers with the manager on the loopback and
// sends the datagrams it is given, as the cdu does, 10 ms apart.
class FakeCdu {
  public:
    FakeCdu() {
        plat::ParseIpv4("127.0.0.1", lo_);
        EXPECT_TRUE(socket_.Open() && socket_.Bind(lo_, 0));
        Register();
    }
    void Register() {
        // The socket's own port, so the manager's replies come back to this socket.
        const std::string text = "127.0.0.1 " + std::to_string(socket_.LocalPort()) + " 1 180215\n";
        Send(rt::kClassControl, rt::kMsgRegister,
             std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
    void Send(int32_t cls, int32_t type, std::span<const uint8_t> payload, int32_t count = 0) {
        rt::DatagramHeader h;
        h.msgClass = cls;
        h.msgType = type;
        h.count = count;
        h.serial = serial_.Next();
        h.from = 12;
        h.to = rt::ManagerNodeId;
        const auto d = rt::BuildDatagram(h, payload);
        // The whole datagram must go out in one send.
        EXPECT_EQ(socket_.SendTo({lo_, rt::kManagerPort}, d), static_cast<int>(d.size()));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Datagrams cut by the runtime, their serial and sender filled in here; registered
    // again first, as this cdu sends no keep-alives.
    void Send(const std::vector<std::vector<uint8_t>>& cut) {
        Register();
        for (const auto& d : cut) {
            rt::DatagramHeader h;
            ASSERT_TRUE(rt::DecodeHeader(d, h));
            // Class, type and count are kept from the cut header; the payload is everything after
            // it.
            Send(h.msgClass, h.msgType, std::span<const uint8_t>(d).subspan(rt::kHeaderSize),
                 h.count);
        }
    }

  private:
    uint32_t lo_ = 0;
    plat::UdpSocket socket_;
    rt::SerialCounter serial_;
};

// Runs the real programs as child processes. Each test gets fresh folders: root_ for the
// configuration, work_ for the programs' folders and the probes' output, and mgrDir_ for the
// manager.
class Network : public ::testing::Test {
  protected:
    void SetUp() override {
        // Gives the same loopback address and mask to four configuration names, so every program
        // that reads one finds its network on the loopback.
        for (const char* cfg : {"HlxVIRIveru", "HlxMapsRight", "HlxAnnunLeft", "hlxsplitflap1"})
            Config(cfg, "ip 127.0.0.1\nmask 255.0.0.0\n");
    }
    void Config(const std::string& name, const std::string& text) {
        plat::MakeDirectories(root_ / "OrbenaConfigs");
        testenv::WriteFile(root_ / ("OrbenaConfigs/" + name + ".cfg"), text);
    }
    testenv::Env Env(const char* exitAfter = "60") const {
        // Every child gets the same root, runs headless, is told to exit after exitAfter, and runs
        // with the network's periods shortened tenfold.
        return {{{"COCKPIT_ROOT", root_.path()},
                 {"COCKPIT_HEADLESS", "1"},
                 {"COCKPIT_EXIT_AFTER", exitAfter},
                 {"COCKPIT_NET_TIME_SCALE", "0.1"}}};
    }
    // Waits up to 10 s for the manager to report that it is listening, so nothing is sent to it
    // before then.
    std::unique_ptr<Child> Manager(std::vector<std::string> args = {"--verbose"}) {
        auto c = testenv::StartServer(COMMGR_EXE, args, mgrDir_.path(), Env(), MgrOut());
        EXPECT_NE(c, nullptr);
        EXPECT_TRUE(testenv::WaitForText(MgrOut(), "ComMgr listening", 10000));
        return c;
    }
    // Starts a probe with its node id and port. extra is appended to the standard arguments, out
    // receives what it prints, and input names a file whose lines it reads.
    std::unique_ptr<Child> Probe(int node, int port, std::vector<std::string> extra,
                                 const std::string& out, const std::string& input = {}) {
        std::vector<std::string> args = {
            "--ip",   "127.0.0.1",          "--mask", "255.0.0.0",
            "--node", std::to_string(node), "--port", std::to_string(port)};
        args.insert(args.end(), extra.begin(), extra.end());
        return std::make_unique<Child>(NETPROBE_EXE, args, work_.path(), Env(), out, input);
    }
    // Prepares a folder with the files each program loads, then starts the program there with no
    // arguments.
    std::unique_ptr<Child> Program(const char* exe, const std::string& dir) {
        plat::MakeDirectories(dir);
        testenv::InstallDemoWorld(dir);  // the navigation database of the cdu and the chart
        if (std::string(exe) == CDU_EXE) testenv::InstallCduFiles(dir);
        // The flipdeck loads its flap art from its working folder.
        if (std::string(exe) == FLIPDECK_EXE)
            testenv::CopyFiles(std::string(COCKPIT_RUN_DIR) + "/flipdeck", dir);
        // The chart its symbols, bezel and one map.
        if (std::string(exe) == CHART_EXE) {
            testenv::CopyFiles(std::string(COCKPIT_RUN_DIR) + "/chart", dir);
            chartfake::WritePack(plat::JoinPath(dir, "Maps"), "M01DENVER",
                                 {40.0, 39.0, -105.5, -104.0});
        }
        // The annunciator loads its button pictures from there too.
        if (std::string(exe) == ANNUN_EXE)
            testenv::CopyFiles(std::string(COCKPIT_RUN_DIR) + "/annunciator", dir);
        // The standard environment is used, so each program exits after the default exit-after
        // value unless it is stopped first.
        return std::make_unique<Child>(exe, std::vector<std::string>{}, dir, Env());
    }
    std::string MgrOut() const { return mgrDir_ / "out.txt"; }

    testenv::TempDir root_, work_, mgrDir_;
};

TEST_F(Network, NodeRegistersWithinOnePeriodAndKeepAlivesFlow) {
    auto mgr = Manager();
    auto cdu = Program(CDU_EXE, work_ / "cdu");
    // The cdu's log, in its working folder.
    const std::string log = work_ / "cdu/HlxCDUR.log";
    ASSERT_TRUE(
        testenv::WaitForText(log, "UDP services ver. 1.180215 successfully initialized", 10000));
    ASSERT_TRUE(testenv::WaitForText(log, "GetUdpMsg() - Connected to ComMgr (3)", 5000));
    // From the start of the node's threads to the connection, by the log's stamps.
    const std::string text = testenv::ReadFile(log);
    const int started = StampMs(text, "Network successfully initialized.\n");
    const int connected = StampMs(text, "GetUdpMsg() - Connected to ComMgr (3)\n");
    ASSERT_GE(started, 0);
    ASSERT_GE(connected, 0);
    // Adding a day in milliseconds and taking the remainder keeps the difference right across
    // midnight. For example, 86399900 then 200 gives 300.
    const int ms = (connected - started + 86400000) % 86400000;
    EXPECT_LT(ms, 500 + 200) << "the first registration goes out after one period (0.5 s); a "
                                "lost one would be repeated a period later";
    EXPECT_NE(text.find("Connected from IP: 127.0.0.1\n"), std::string::npos);

    // Keep-alives must flow in both directions in the manager's verbose output.
    ASSERT_TRUE(testenv::WaitForText(MgrOut(), "<- Keep Alive from 12 to 2", 5000));
    ASSERT_TRUE(testenv::WaitForText(MgrOut(), "-> Keep Alive from 2 to 12", 5000));
    // Longer than the silence period: still one registration, never disconnected.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const std::string out = testenv::ReadFile(MgrOut());
    EXPECT_EQ(Count(out, "Registered: CDU R (12)"), 1u);
    EXPECT_EQ(Count(out, "Registered again"), 0u);
    // At least four keep-alives from the cdu, with their period of 0.4 s.
    EXPECT_GE(Count(out, "<- Keep Alive from 12 to 2"), 4u);
    EXPECT_EQ(testenv::ReadFile(log).find("Disconnected"), std::string::npos);
    EXPECT_NE(out.find("Text from CDU R (12) class 1: Connected from IP: 127.0.0.1"),
              std::string::npos);
}

TEST_F(Network, IntegerSetInOneNodeArrivesInAnotherAndInLateNodes) {
    auto mgr = Manager();
    // The receiver must be connected before anything is set, so it sees the value arrive as a
    // relay.
    auto receiver = Probe(14, 9211, {}, work_ / "rx.txt");
    ASSERT_TRUE(testenv::WaitForText(work_ / "rx.txt", "connected", 5000));
    // The setter sets variable 50 to 7 and exits by itself; exit status 0 is expected.
    auto setter = Probe(11, 9212, {"50=7", "--exit-after", "3"}, work_ / "tx.txt");
    EXPECT_TRUE(testenv::WaitForText(work_ / "rx.txt", "var [50]=7", 5000));
    EXPECT_EQ(setter->Wait(10000), 0);
    // A node that joins later gets the value with the whole table at registration.
    auto late = Probe(24, 9213, {"--exit-after", "20"}, work_ / "late.txt");
    EXPECT_TRUE(testenv::WaitForText(work_ / "late.txt", "var [50]=7", 5000));
}

TEST_F(Network, ProbeHoldsValuesTypedWhileUnconnected) {
    auto mgr = Manager();
    auto receiver = Probe(14, 9216, {}, work_ / "rx.txt");
    ASSERT_TRUE(testenv::WaitForText(work_ / "rx.txt", "connected", 5000));
    // Two lines written in two forms, "56 5" and "57=6", both taken as values to set.
    testenv::WriteFile(work_ / "typed.txt", "56 5\n57=6\n");  // read before the link is up
    auto typist = Probe(11, 9217, {"--exit-after", "5"}, work_ / "tx.txt", work_ / "typed.txt");
    ASSERT_TRUE(testenv::WaitForText(work_ / "tx.txt", "\nconnected\n", 5000));
    const std::string tx = testenv::ReadFile(work_ / "tx.txt");
    // If the held lines are missing, find returns npos, the largest size_t, and the comparison
    // below fails.
    const size_t held = tx.find("held until connected: [56]=5\nheld until connected: [57]=6\n");
    EXPECT_LT(held, tx.find("\nconnected\n")) << tx;
    EXPECT_TRUE(testenv::WaitForText(work_ / "rx.txt", "var [56]=5\n", 5000));
    EXPECT_TRUE(testenv::WaitForText(work_ / "rx.txt", "var [57]=6\n", 5000));
}

TEST_F(Network, ProbePrintsPlansAsTheyArriveWithWhatIsWrong) {
    auto mgr = Manager();
    const std::string out = work_ / "plans.txt";
    auto probe = Probe(14, 9218, {}, out);
    ASSERT_TRUE(testenv::WaitForText(out, "connected", 5000));
    FakeCdu cdu;
    ASSERT_TRUE(testenv::WaitForText(MgrOut(), "Registered: CDU R (12)", 5000));
    rt::DiskPlan plan;
    // Fills the header and all kPlanLegCount legs with the serial and the names P0, P1 and so on,
    // so each printed leg can be found by its name.
    auto number = [&](int legCount, int serial) {
        plan.header.legCount = legCount;
        plan.header.serial = serial;
        plan.header.complete = 1;
        for (int i = 0; i < rt::kPlanLegCount; ++i) {
            plan.legs[i].serial = serial;
            rt::CopyText(plan.legs[i].name, "P" + std::to_string(i));
        }
    };
    // A 25-leg plan chunk by chunk: printed as far as it arrived.
    number(25, 8);
    // The expectations below show that the first chunk reaches leg 9 and the second leg 19.
    const auto cut = rt::CutPlan(plan.header, plan.legs, rt::kMsgFlightPlan);
    cdu.Send({cut[0]});
    EXPECT_TRUE(testenv::WaitForText(
        out, "flight plan, incomplete: plan serial 8, 25 legs, complete 0", 3000));
    EXPECT_TRUE(testenv::WaitForText(out, "  leg 9 \"P9\"", 3000));
    // The second chunk brings the sender's complete byte, but legs 20 to 24 are missing.
    cdu.Send({cut[1]});
    EXPECT_TRUE(testenv::WaitForText(out,
                                     "flight plan, failed its check (leg 20 out of place): plan "
                                     "serial 8, 25 legs, complete 1",
                                     3000));
    EXPECT_TRUE(testenv::WaitForText(out, "  leg 19 \"P19\"", 3000));
    // Thirty legs arrive whole, but a plan has at most 29.
    number(30, 9);
    // All chunks of the 30-leg plan go out in one batch, after a fresh registration.
    cdu.Send(rt::CutPlan(plan.header, plan.legs, rt::kMsgFlightPlan));
    EXPECT_TRUE(testenv::WaitForText(out,
                                     "flight plan, failed its check (leg count not 1..29): plan "
                                     "serial 9, 30 legs, complete 1",
                                     3000));
    // Leg 29 is printed, which shows all thirty legs arrived even though the plan failed its
    // check.
    EXPECT_TRUE(testenv::WaitForText(out, "  leg 29 \"P29\"", 3000));
    // A disk plan: its procedures with their legs.
    number(3, 10);
    plan.sid.kind = rt::kProcedureSid;
    plan.sid.legCount = 2;
    plan.sid.runwayCount = 1;
    rt::CopyText(plan.sid.name, "DVR2");
    rt::CopyText(plan.sid.runways[0], "RW25");
    rt::CopyText(plan.sid.legs[0].name, "DVR");
    rt::CopyText(plan.sid.legs[1].name, "BRK");
    plan.sid.legs[1].index = 1;
    plan.star.kind = rt::kProcedureStar;
    plan.star.legCount = 1;
    rt::CopyText(plan.star.name, "LAWS1");
    rt::CopyText(plan.star.legs[0].name, "LAWS");
    // The whole disk plan, with its SID and STAR, is cut by the runtime and sent in one batch.
    cdu.Send(rt::CutDiskPlan(plan));
    for (const char* text :
         {"disk plan: plan serial 10, 3 legs, complete 1", "  leg 2 \"P2\"",
          "  SID \"DVR2\" kind 1, 2 legs, runways RW25\n    leg 0 \"DVR\"", "    leg 1 \"BRK\"",
          "  STAR \"LAWS1\" kind 2, 1 legs, runways none\n    leg 0 \"LAWS\""})
        EXPECT_TRUE(testenv::WaitForText(out, text, 3000)) << text << "\n"
                                                           << testenv::ReadFile(out);
}

TEST_F(Network, NodeCountsSilenceAsDisconnectionAndReconnects) {
    auto mgr = Manager();
    auto cdu = Program(CDU_EXE, work_ / "cdu");
    const std::string log = work_ / "cdu/HlxCDUR.log";
    ASSERT_TRUE(testenv::WaitForText(log, "Connected to ComMgr (3)", 10000));
    // SIGKILL gives the manager no chance to send anything, so the node only hears silence.
    mgr->Signal(SIGKILL);  // no Shutdown: the manager just falls silent
    mgr->Wait(5000);
    // Timing starts once the manager is dead.
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(testenv::WaitForText(log, "Monitor(1) - Disconnected", 6000));
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
            .count();
    // The bound is below the 1.5 s silence period because the node last heard the manager before
    // t0.
    EXPECT_GE(ms, 1000) << "15 s of silence at a tenth of the time";
    auto again = Manager();
    ASSERT_TRUE(testenv::WaitForText(MgrOut(), "Registered: CDU R (12)", 5000));
    // Waits up to 5 s, 100 times 50 ms, for the cdu's second connection line.
    for (int i = 0; i < 100 && Count(testenv::ReadFile(log), "Connected to ComMgr (3)") < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Count(testenv::ReadFile(log), "Connected to ComMgr (3)"), 2u);
    // Wait(0) returning -1 means the cdu is still running.
    EXPECT_EQ(cdu->Wait(0), -1);
}

// SIGTERM and SIGINT both make the manager order the shutdown before it ends.
class NetworkStop : public Network, public ::testing::WithParamInterface<int> {};

TEST_P(NetworkStop, EveryProgramConnectsAndEndsOnTheShutdownOrder) {
    auto mgr = Manager();
    // Each program's executable, its folder under work_, its log file and the name the manager
    // registers it under.
    struct Prog {
        const char* exe;
        const char* dir;
        const char* log;
        const char* name;
    } progs[] = {{CDU_EXE, "cdu", "HlxCDUR.log", "CDU R (12)"},
                 {CHART_EXE, "chart", "MAPS_RIGHT.log", "MAPS R (29)"},
                 {ANNUN_EXE, "annunciator", "HlxAnnunL.log", "ANNUN L (22)"},
                 {FLIPDECK_EXE, "flipdeck", "HlxFlipdeck.log", "S FLAP (26)"}};
    std::vector<std::unique_ptr<Child>> children;
    // All four programs are started before any is waited for, so they register with the manager
    // concurrently.
    for (const auto& p : progs) children.push_back(Program(p.exe, work_ / p.dir));
    for (const auto& p : progs) {
        EXPECT_TRUE(testenv::WaitForText(work_ / (std::string(p.dir) + "/" + p.log),
                                         "Connected to ComMgr (3)", 10000))
            << p.dir;
        // Only 1 s is allowed, since the program's own log already shows it connected.
        EXPECT_TRUE(testenv::WaitForText(MgrOut(), std::string("Registered: ") + p.name, 1000));
    }
    mgr->Signal(GetParam());
    EXPECT_EQ(mgr->Wait(5000), 0);
    const std::string out = testenv::ReadFile(MgrOut());
    // Four nodes, matching the four programs started.
    const size_t sent = out.find("Shutdown sent to 4 node(s)\n");
    ASSERT_NE(sent, std::string::npos) << out;
    // The stop line is searched for only after the shutdown line, so it must come later.
    EXPECT_NE(out.find("ComMgr stopped\n", sent), std::string::npos) << out;
    for (size_t i = 0; i < children.size(); ++i) {
        // Each program must exit with status 0 and log that it received the shutdown.
        EXPECT_EQ(children[i]->Wait(5000), 0) << progs[i].dir;
        EXPECT_NE(testenv::ReadFile(work_ / (std::string(progs[i].dir) + "/" + progs[i].log))
                      .find("Shutdown Message Received\n"),
                  std::string::npos);
    }
}

// Names each instance after its signal instead of a number.
INSTANTIATE_TEST_SUITE_P(Signals, NetworkStop, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

TEST_F(Network, ScenarioDrivesTheNodes) {
    // Each scenario line starts with a time in seconds. The probe only has to have seen variable
    // 51 reach 3, and the shutdown at 2.5 s ends both programs.
    testenv::WriteFile(work_ / "s.txt",
                       "0 int 50 7\n"
                       "0 real 11 51.5\n"
                       "0 text 292 HELLO\n"
                       "0 traffic air 3 -77 4 DLH401 A320 EDDF 1210 50.0 8.5 9000 90 250\n"
                       "0.5 every 0.2 add 51 1\n"
                       "1.2 message 2 hello nodes\n"
                       "2.5 shutdown\n");
    // The probe starts before the manager and connects once the manager is up.
    auto probe = Probe(14, 9214, {}, work_ / "p.txt");
    auto mgr = Manager({"--scenario", work_ / "s.txt"});
    // The scenario's shutdown line, not a signal, must end the manager with status 0 within 15 s.
    EXPECT_EQ(mgr->Wait(15000), 0);
    EXPECT_EQ(probe->Wait(5000), 0);
    const std::string out = testenv::ReadFile(work_ / "p.txt");
    // Each expected line must appear somewhere in the probe's output, in any order.
    for (const char* text :
         {"connected\n", "var [50]=7\n", "var [11]=51.5\n", "var [292]=\"HELLO\"\n",
          "traffic 262 (air): 1 aircraft\n",
          "  3: id -77 phase 4 \"DLH401\" \"A320\" \"EDDF\" \"1210\" 50.0000 8.5000",
          "var [51]=3\n", "text from 2 class 2: hello nodes\n",
          "shutdown ordered by the manager\n"})
        EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
}

// Every number printed after "<prefix>" in the probe's output, in order.
std::vector<double> Values(const std::string& out, const std::string& prefix) {
    // strtod reads the number right after each prefix, giving one value per occurrence. It gives 0
    // where no number follows.
    std::vector<double> v;
    for (size_t p = out.find(prefix); p != std::string::npos; p = out.find(prefix, p + 1))
        v.push_back(std::strtod(out.c_str() + p + prefix.size(), nullptr));
    return v;
}

TEST_F(Network, TheFlyingScenarioSeenAtTheProbe) {
    const std::string out = work_ / "flight.txt";
    auto mgr = Manager({"--scenario", FLIGHT_SCENARIO});
    // Joining once the flight has begun, the probe gets its state with the table.
    ASSERT_TRUE(testenv::WaitForText(MgrOut(), "Scenario line", 5000));
    auto probe = Probe(14, 9219, {}, out);
    // The plan as a cdu sends it, checked and printed with its legs.
    EXPECT_TRUE(testenv::WaitForText(
        out, "flight plan: plan serial 1, 4 legs, complete 1, active 1, flight \"CKP12\"", 5000));
    for (const char* leg :
         {"  leg 0 \"KDEN\" 39.8617 -104.6731", "  leg 1 \"POWDR\" 39.3952 -105.4816",
          "  leg 2 \"LARKS\" 39.2574 -105.3052", "  leg 3 \"KCOS\" 38.8058 -104.7008"})
        EXPECT_TRUE(testenv::WaitForText(out, leg, 1000)) << leg;
    // Two deliveries of the traffic, 4 s apart, and a few seconds of flight.
    ASSERT_TRUE(testenv::WaitForText(out, "var [13]=52205\n", 10000));
    // Waits up to 5 s, 50 times 100 ms, for a second traffic line naming UAL1532.
    for (int i = 0; i < 50 && Count(testenv::ReadFile(out), "\"UAL1532\"") < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    mgr->Signal(SIGTERM);
    EXPECT_EQ(mgr->Wait(5000), 0);
    EXPECT_EQ(probe->Wait(5000), 0);
    const std::string text = testenv::ReadFile(out);
    for (const char* line : {"var [270]=1\n", "var [271]=1\n", "var [8]=250\n", "var [2]=250\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;

    // South-west out of Denver towards POWDR, about 250 knots (0.07 NM a second), climbing.
    const auto lat = Values(text, "var [11]="), lon = Values(text, "var [12]=");
    const auto alt = Values(text, "var [54]="), heading = Values(text, "var [5]=");
    ASSERT_GE(lat.size(), 4u) << text;
    EXPECT_NEAR(lat.front(), 39.8617, 0.01);
    // Each latitude must be lower than the one before: the aircraft heads south the whole time.
    for (size_t i = 1; i < lat.size(); ++i) EXPECT_LT(lat[i], lat[i - 1]) << i;
    ASSERT_GE(lon.size(), 4u);
    EXPECT_LT(lon.back(), lon.front());
    ASSERT_GE(alt.size(), 4u);
    EXPECT_GT(alt.back(), alt.front());
    ASSERT_FALSE(heading.empty());
    // The last heading must be within half a degree of the bearing from the first leg's point to
    // the second's.
    EXPECT_NEAR(heading.back(), rt::BearingDeg(39.8617, -104.6731, 39.395225, -105.481572), 0.5);
    const auto seconds = Values(text, "var [13]=");
    ASSERT_GE(seconds.size(), 2u);
    // The distance between the first and last positions, divided by the seconds that variable 13
    // shows between them, times 3600, gives the ground speed in knots.
    const double nm = rt::DistanceNm(lat.front(), lon.front(), lat.back(), lon.back());
    EXPECT_NEAR(nm / (seconds.back() - seconds.front()) * 3600, 250, 40)
        << nm << " NM in " << seconds.back() - seconds.front() << " s";

    // The traffic: the airborne aircraft move, the ground aircraft stand or taxi.
    EXPECT_NE(text.find("traffic 262 (air): 3 aircraft\n"), std::string::npos) << text;
    EXPECT_NE(text.find("traffic 263 (ground): 2 aircraft\n"), std::string::npos) << text;
    // The prefix ends just before UAL1532's first number, so Values reads that number from each
    // traffic delivery.
    const std::string ual = "0: id -101 phase 140 \"UAL1532\" \"B738\" \"KORD\" \"G12\" ";
    const auto ualLat = Values(text, ual);
    ASSERT_GE(ualLat.size(), 2u) << text;
    EXPECT_DOUBLE_EQ(ualLat.front(), 39.95);
    EXPECT_LT(ualLat.back(), ualLat.front());  // heading 250: a little south
    EXPECT_NE(text.find("1: id -202 phase 134 \"DAL884\""), std::string::npos);
}

TEST_F(Network, StrayAndOversizedDatagramsDoNotStopANode) {
    auto mgr = Manager();
    auto cdu = Program(CDU_EXE, work_ / "cdu");
    const std::string log = work_ / "cdu/HlxCDUR.log";
    ASSERT_TRUE(testenv::WaitForText(log, "Connected to ComMgr (3)", 10000));
    uint32_t lo = 0;
    plat::ParseIpv4("127.0.0.1", lo);
    plat::UdpSocket s;
    ASSERT_TRUE(s.Open());
    std::vector<uint8_t> stray(44, 0);
    stray[0] = 1;
    stray[4] = 3;
    stray[24] = 44;
    stray[28] = 0xA4;  // version 30116
    stray[29] = 0x75;
    stray[32] = 14;                     // from the simulator node, not the manager
    // Each pass sends the stray datagram and then a datagram of the given size, all from this
    // socket to port 9103.
    for (size_t size : {5000, 6000}) {  // 5000 bytes is already too many
        std::vector<uint8_t> huge(size, 0);
        huge[32] = 2;
        ASSERT_EQ(s.SendTo({lo, 9103}, stray), 44);
        ASSERT_EQ(s.SendTo({lo, 9103}, huge), static_cast<int>(size));
    }
    ASSERT_TRUE(testenv::WaitForText(log, "Buffer over run on DGRAM. Length = 5000", 3000));
    // Keep-alives from the cdu are counted before and after 1.5 s. More than one more means the
    // cdu is still working.
    const size_t before = Count(testenv::ReadFile(MgrOut()), "<- Keep Alive from 12");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_GT(Count(testenv::ReadFile(MgrOut()), "<- Keep Alive from 12"), before + 1);
    const std::string text = testenv::ReadFile(log);
    // Not from the manager's address: dropped before anything else is looked at.
    EXPECT_EQ(Count(text, "GetUdpMsg() - Foreign address 127.0.0.1 port "), 2u);
    EXPECT_EQ(Count(text, "Message from NOT db manager\n"), 0u);
    EXPECT_EQ(Count(text, "Buffer over run on DGRAM"), 1u);
    EXPECT_EQ(text.find("Stopping UDP thread"), std::string::npos);
    // The cdu is still running.
    EXPECT_EQ(cdu->Wait(0), -1);
}

TEST_F(Network, TakenMonitorPortIsReportedAndTheProbeEnds) {
    uint32_t lo = 0;
    plat::ParseIpv4("127.0.0.1", lo);
    plat::UdpSocket holder;
    // The holder takes port 9215 first, so the probe cannot bind it.
    ASSERT_TRUE(holder.Open() && holder.Bind(lo, 9215));
    auto r =
        testenv::Run(NETPROBE_EXE, {"--ip", "127.0.0.1", "--mask", "255.0.0.0", "--port", "9215"},
                     work_.path(), Env());
    // The probe must end by itself with status 2, report the error and log it.
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_NE(r.err.find("MessageBox [Error] Bind Error: Check for another copy of this program "
                         "executing. Exiting."),
              std::string::npos)
        << r.err;
    EXPECT_NE(testenv::ReadFile(work_ / "netprobe-11.log")
                  .find("InitUdp() - Monitor socket bind error\n"),
              std::string::npos);
}

// A datagram of 36 bytes, header only, from the manager's node id.
std::vector<uint8_t> HeaderOnly(int32_t cls, int32_t type) {
    rt::DatagramHeader h;
    h.msgClass = cls;
    h.msgType = type;
    h.from = rt::ManagerNodeId;
    h.to = 14;
    return rt::BuildDatagram(h, {});
}

// A manager, a probe (node 14) connected to it, and a socket of a stranger on the
// loopback.
class ProbeLink : public Network {
  protected:
    // Starts the manager and a probe as node 14 on the given port, waiting up to 10 s for the
    // probe to connect. It then opens the stranger's socket on a free loopback port.
    void Start(int port) {
        port_ = port;
        mgr_ = Manager();
        node_ = Probe(14, port, {}, rx_);
        ASSERT_TRUE(testenv::WaitForText(rx_, "connected\n", 10000))
            << testenv::ReadFile(rx_) << testenv::ReadFile(log_) << testenv::ReadFile(MgrOut());
        ASSERT_TRUE(plat::ParseIpv4("127.0.0.1", lo_));
        ASSERT_TRUE(stranger_.Open() && stranger_.Bind(lo_, 0));
    }
    // Sends from the stranger's socket to the probe's port, so the source is not the manager's
    // address.
    void FromStranger(std::span<const uint8_t> d) {
        ASSERT_EQ(stranger_.SendTo({lo_, port_}, d), static_cast<int>(d.size()));
    }
    // The manager falls silent: no Shutdown.
    void KillManager() {
        mgr_->Signal(SIGKILL);
        mgr_->Wait(5000);
    }

    // These paths build on work_, which the base fixture constructs first.
    const std::string rx_ = work_ / "rx.txt", log_ = work_ / "netprobe-14.log";
    uint16_t port_ = 0;
    uint32_t lo_ = 0;
    std::unique_ptr<Child> mgr_, node_;
    plat::UdpSocket stranger_;
};

TEST_F(ProbeLink, ManagerRestartedWithinTheSilenceGetsItsNodesBackAtOnce) {
    Start(9221);
    KillManager();  // the node still counts itself connected
    const std::string out = mgrDir_ / "again.txt";
    auto again = testenv::StartServer(COMMGR_EXE, {"--verbose"}, mgrDir_.path(), Env(), out);
    ASSERT_NE(again, nullptr);
    // The node's next keep-alive registers it: the Address and the whole state follow.
    EXPECT_TRUE(testenv::WaitForText(out, "Registered: SIM (14) at 127.0.0.1 port 9221", 5000))
        << testenv::ReadFile(out);
    // Only 100 ms is allowed, since the registration line is already there.
    EXPECT_TRUE(testenv::WaitForText(out, "from its keep-alive\n", 100));
    auto setter = Probe(11, 9222, {"50=7", "--exit-after", "3"}, work_ / "tx.txt");
    EXPECT_TRUE(testenv::WaitForText(rx_, "var [50]=7", 5000));
    EXPECT_EQ(setter->Wait(10000), 0);
    // Longer than the silence period after the restart: the link never went down.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(testenv::ReadFile(rx_).find("unconnected"), std::string::npos);
    EXPECT_EQ(testenv::ReadFile(log_).find("Monitor(1) - Disconnected"), std::string::npos);
}

TEST_F(ProbeLink, NodeFollowsAManagerThatCameBackAtAnotherAddress) {
    Start(9223);
    KillManager();
    // The restart waits until the probe has counted the manager as gone.
    ASSERT_TRUE(testenv::WaitForText(rx_, "unconnected\n", 10000))
        << testenv::ReadFile(rx_) << testenv::ReadFile(log_);
    const std::string out = mgrDir_ / "moved.txt";
    auto moved = testenv::StartServer(
        COMMGR_EXE, {"--verbose", "--address", "127.0.0.2", "--mask", "255.0.0.0"}, mgrDir_.path(),
        Env(), out);
    ASSERT_NE(moved, nullptr);
    ASSERT_TRUE(testenv::WaitForText(log_, "GetUdpMsg() - ComMgr has moved; following it\n", 5000))
        << testenv::ReadFile(out);
    // The probe's log must show the new address.
    EXPECT_TRUE(testenv::WaitForText(log_, "ComMgr   IP: 127.0.0.2\n", 1000));
    // The node's datagrams reach the manager at its new address.
    EXPECT_TRUE(testenv::WaitForText(out, "<- Keep Alive from 14 to 2", 5000));
    EXPECT_TRUE(testenv::WaitForText(
        out, "Text from SIM (14) class 1: Connected from IP: 127.0.0.2", 1000));
}

TEST_F(ProbeLink, ForgedShutdownFromAnotherPortLeavesAConnectedNodeRunning) {
    Start(9224);
    // A shutdown order from the manager's id, sent from the stranger's port.
    FromStranger(HeaderOnly(rt::kClassControl, rt::kMsgShutdown));
    ASSERT_TRUE(
        testenv::WaitForText(log_,
                             rt::Format("GetUdpMsg() - Foreign address 127.0.0.1 port %d dropped",
                                        stranger_.LocalPort()),
                             3000));
    // Wait(300) returning -1 means the probe is still running after 300 ms.
    EXPECT_EQ(node_->Wait(300), -1);
    // The manager's own order still ends it.
    mgr_->Signal(SIGTERM);
    EXPECT_EQ(node_->Wait(5000), 0);
    EXPECT_NE(testenv::ReadFile(rx_).find("shutdown ordered by the manager\n"), std::string::npos);
}

TEST_F(ProbeLink, FloodOfEmptyAndForgedDatagramsWritesABoundedLog) {
    Start(9225);
    // An update header with no items.
    const auto update = HeaderOnly(rt::kClassData, rt::kMsgUpdate);
    constexpr int kEach = 3000;
    for (int i = 0; i < kEach; ++i) {
        // An empty datagram.
        FromStranger({});
        FromStranger(update);
        if (i % 200 == 199)  // in bursts the node's socket buffer holds
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    node_->Signal(SIGTERM);  // the network's end writes what was only counted
    EXPECT_EQ(node_->Wait(5000), 0);
    const std::string text = testenv::ReadFile(log_);
    // Each kind of message is written out five times and then only counted.
    EXPECT_EQ(Count(text, "GetUdpMsg() - BR == 0\n"), 5u);
    EXPECT_EQ(Count(text, "GetUdpMsg() - Foreign address 127.0.0.1 port "), 5u);
    for (const char* kind : {"GetUdpMsg() - BR == 0", "GetUdpMsg() - Foreign address"}) {
        const size_t at = text.find(std::string(kind) + " (repeated ");
        ASSERT_NE(at, std::string::npos) << kind << "\n" << text;
        // The count begins after the kind plus the 11 characters of " (repeated ".
        const int counted = std::atoi(text.c_str() + at + std::strlen(kind) + 11);
        // More than half of the 3000 of each kind must have been counted, but no more than 2995,
        // as the first five were written out instead.
        EXPECT_GT(counted, kEach / 2) << kind;  // most arrived, each counted
        EXPECT_LE(counted, kEach - 5) << kind;
    }
    // 6000 datagrams must leave the log under 8000 bytes.
    EXPECT_LT(text.size(), 8000u) << "a bounded log";
}

TEST_F(Network, ManagerWarnsOfASecondNodeWithTheSameIdAndKeepsTheFirst) {
    auto mgr = Manager();
    const std::string first = work_ / "first.txt", second = work_ / "second.txt";
    auto a = Probe(14, 9226, {}, first);
    ASSERT_TRUE(testenv::WaitForText(first, "connected\n", 5000));
    // A second probe with the same id 14, on port 9227.
    auto b = Probe(14, 9227, {}, second);
    EXPECT_TRUE(testenv::WaitForText(MgrOut(),
                                     "Warning: SIM (14) claimed from 127.0.0.1 port 9227, but "
                                     "127.0.0.1 port 9226 holds it; the first is kept\n",
                                     5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // two registration periods
    // Searching for "\nconnected" does not match "unconnected", so any connection of the second
    // probe would show here.
    EXPECT_EQ(testenv::ReadFile(second).find("\nconnected"), std::string::npos);
    // The first probe must never have lost its link.
    EXPECT_EQ(testenv::ReadFile(first).find("unconnected"), std::string::npos);
}

}  // namespace
