// The common start-up of every program, run as real child processes.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "packfixture.h"
#include "testenv.h"

namespace {

// What the chart needs to keep running: its artwork and one map pack.
void InstallChartFiles(const std::string& dir) {
    testenv::CopyFiles(std::string(COCKPIT_RUN_DIR) + "/chart", dir);
    chartfake::WritePack(plat::JoinPath(dir, "Maps"), "M01DENVER", {40.0, 39.0, -105.5, -104.0});
}

class Startup : public ::testing::Test {
  protected:
    testenv::Env Env(const char* exitAfter = "0.3") const {
        return {{{"COCKPIT_ROOT", root_.path()},
                 {"COCKPIT_HEADLESS", "1"},
                 {"COCKPIT_EXIT_AFTER", exitAfter}}};
    }
    // The annunciator's button pictures and a configuration of each seat.
    static void InstallAnnunciator(const std::string& dir) {
        testenv::CopyFiles(std::string(COCKPIT_RUN_DIR) + "/annunciator", dir);
        for (const char* name : {"/HlxAnnunLeft.cfg", "/HlxAnnunRight.cfg"})
            testenv::WriteFile(dir + name, "rows 2\ncols 2\n");
    }
    testenv::TempDir root_, work_;
};

TEST_F(Startup, SecondCopyIsRefusedWhileTheOtherSeatRuns) {
    struct Pair {
        const char* first;
        const char* other;
        const char* log;
    } pairs[] = {{CHART_EXE, CHART_LEFT_EXE, "MAPS_RIGHT.log"},
                 {ANNUN_RIGHT_EXE, ANNUN_EXE, "HlxAnnunR.log"},
                 {CDU_EXE, FLIPDECK_EXE, "HlxCDUR.log"}};
    for (const auto& p : pairs) {
        testenv::TempDir a, b, c;
        for (const auto* d : {&a, &b, &c}) testenv::InstallCduFiles(d->path());
        // The flipdeck's flap art, the chart's art and maps and the annunciator's buttons, so
        // that they keep running.
        for (const auto* d : {&a, &b, &c}) {
            testenv::CopyFiles(std::string(COCKPIT_RUN_DIR) + "/flipdeck", d->path());
            InstallChartFiles(d->path());
            InstallAnnunciator(d->path());
        }
        testenv::Child first(p.first, {}, a.path(), Env("20"));
        ASSERT_TRUE(testenv::WaitForText(a / p.log, "Logging System Started", 10000)) << p.first;
        testenv::Child other(p.other, {}, b.path(), Env("20"));
        auto second = testenv::Run(p.first, {}, c.path(), Env("20"));
        EXPECT_EQ(second.exitStatus, 222) << p.first;
        EXPECT_NE(second.err.find("MessageBox [Error] This program is already running."),
                  std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(c / p.log)) << "a refused copy writes no log";
        EXPECT_FALSE(std::filesystem::exists(c / "HLXDefault.log"));
        EXPECT_EQ(other.Wait(300), -1) << p.other << " must still run beside " << p.first;
        EXPECT_EQ(first.Wait(0), -1);
    }
}

TEST_F(Startup, WithoutALockFolderNoCopyIsTakenForASecond) {
    // A plain file where the lock folder's parent should be: no lock file can be made.
    // That is no second copy; the program goes on until its system-wide locks fail.
    testenv::WriteFile(root_ / "tmp", "");
    InstallAnnunciator(work_.path());
    auto r = testenv::Run(ANNUN_EXE, {}, work_.path(), Env("0.5"));
    EXPECT_EQ(r.exitStatus, 7765 & 0xff) << r.err;
    EXPECT_NE(r.err.find("exit code 7765"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("already running"), std::string::npos);
    EXPECT_NE(testenv::ReadFile(work_ / "HlxAnnunL.log")
                  .find("CheckSingleInstance() - no instance lock in "),
              std::string::npos);
}

TEST_F(Startup, ReloadFlagOnlyForTheSingleArgument) {
    struct Case {
        std::vector<std::string> args;
        bool reload;
    } cases[] = {{{"-rx"}, true}, {{"-RX"}, false}, {{"-rx", "more"}, false}, {{}, false}};
    testenv::InstallCduFiles(work_.path());
    for (const auto& c : cases) {
        auto r = testenv::Run(CDU_EXE, c.args, work_.path(), Env());
        ASSERT_EQ(r.exitStatus, 0);
        std::string log = testenv::ReadFile(work_ / "HlxCDUR.log");
        EXPECT_EQ(log.find("This is a reload\n") != std::string::npos, c.reload)
            << (c.args.empty() ? "" : c.args[0]);
        EXPECT_NE(log.find(" Ver. 180215 started\n"), std::string::npos);
    }
    // Four runs in one folder leave the log and exactly one older generation.
    EXPECT_NE(testenv::ReadFile(work_ / "HlxCDUR1.log").find("Log started."), std::string::npos);
    EXPECT_EQ(testenv::ReadFile(work_ / "HlxCDUR11.log"), "");
}

TEST_F(Startup, RetiredKeywordEndsThroughTheFatalExit) {
    struct Case {
        const char* exe;
        const char* cfg;
        const char* log;
        int code;
        const char* caption;
    } cases[] = {{CDU_EXE, "HlxVIRIveru.cfg", "HlxCDUR.log", 10, "CDU R: Error Exit"},
                 {CHART_EXE, "HlxMapsRight.cfg", "MAPS_RIGHT.log", 50, "MAPS R: Error Exit"},
                 {CHART_LEFT_EXE, "HlxMapsLeft.cfg", "MAPS_LEFT.log", 50, "MAPS L: Error Exit"}};
    for (const auto& c : cases) {
        testenv::TempDir dir;
        testenv::InstallDemoWorld(dir.path());
        testenv::WriteFile(dir / c.cfg, "winx 10\nstby on\n");
        auto r = testenv::Run(c.exe, {}, dir.path(), Env("5"));
        EXPECT_EQ(r.exitStatus, c.code) << c.exe;
        EXPECT_NE(r.err.find(std::string("MessageBox [") + c.caption +
                             "] A fatal error has been encountered. Exiting\nPlease see log file"),
                  std::string::npos)
            << r.err;
        std::string log = testenv::ReadFile(dir / c.log);
        EXPECT_NE(log.find("Error in parameter file, exiting\n"), std::string::npos);
        EXPECT_NE(log.find("ExitCode: " + std::to_string(c.code) + "\n"), std::string::npos);
    }
}

TEST_F(Startup, StopSignalEndsCleanly) {
    testenv::InstallDemoWorld(work_.path());
    InstallChartFiles(work_.path());
    testenv::Child chart(CHART_EXE, {}, work_.path(), Env("30"));
    ASSERT_TRUE(testenv::WaitForText(work_ / "MAPS_RIGHT.log", "Chart list initialized", 15000));
    ::kill(chart.pid(), SIGTERM);
    // The rest of the start-up (4 s of waits) comes first, then the message loop ends.
    EXPECT_EQ(chart.Wait(10000), 0);
}

}  // namespace
