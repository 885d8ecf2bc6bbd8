// The navigation database and its updates in the programs that load them.
#include <gtest/gtest.h>

#include <string>

#include "packfixture.h"
#include "testenv.h"

namespace {

// Each test gets two fresh temporary folders. root_ is handed to the programs as their root, and
// work_ is the folder they run in.
class NavData : public ::testing::Test {
  protected:
    // The programs run without a display and stop on their own after exitAfter seconds, given as
    // text such as "5" or "14".
    testenv::Env Env(const char* exitAfter) const {
        return {{{"COCKPIT_ROOT", root_.path()},
                 {"COCKPIT_HEADLESS", "1"},
                 {"COCKPIT_EXIT_AFTER", exitAfter}}};
    }
    testenv::TempDir root_, work_;
};

// The chart and the CDU are each run in an empty folder. Both must end with status 123 and show an
// error box because HlxData.dat cannot be opened.
TEST_F(NavData, MissingDatabaseEndsTheProgram) {
    for (const char* exe : {CHART_EXE, CDU_EXE}) {
        testenv::TempDir dir;
        auto r = testenv::Run(exe, {}, dir.path(), Env("5"));
        EXPECT_EQ(r.exitStatus, 123) << exe;
        EXPECT_NE(r.err.find("MessageBox [Error] Unable to open HlxData.dat file."),
                  std::string::npos)
            << r.err;
    }
}

TEST_F(NavData, ChartLoadsTheDemoWorldAndStartsItsManagers) {
    testenv::InstallDemoWorld(work_.path());
    // One update line adds a VOR named NEWVR. The log must later report "Added NEWVR".
    testenv::WriteFile(work_ / "NavUpdates.txt", "ADD, NEWVR, 39.0, -104.5, VOR, 11500\n");
    // The chart's artwork and a map, so that it runs until its managers have started (its
    // start-up waits 9 s, the navaid manager 5 s after its start).
    testenv::CopyFiles(std::string(COCKPIT_RUN_DIR) + "/chart", work_.path());
    chartfake::WritePack(work_ / "Maps", "M01DENVER", {40.0, 39.0, -105.5, -104.0});
    // Fourteen seconds covers the 9 s start-up wait plus the navaid manager's 5 s, so every
    // manager has started before the exit.
    auto r = testenv::Run(CHART_EXE, {}, work_.path(), Env("14"));
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    const std::string log = testenv::ReadFile(work_ / "MAPS_RIGHT.log");
    for (const char* line : {"62 NavAids loaded (b).\n", "37 Waypoints loaded\n",
                             "43 Airports loaded\n", "Added NEWVR\n", "Airport Manager started\n",
                             "AirportMgr() - AirportsLinked: 0  AirportHWM: 0\n",
                             "NavAid Manager started\n", "WayPoint Manager started\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
    // The airports are loaded before the parameter file is read.
    EXPECT_LT(log.find("43 Airports loaded\n"), log.find("Parameter File successfully read\n"));
}

TEST_F(NavData, CduTakesNavaddcountFromItsConfiguration) {
    testenv::InstallDemoWorld(work_.path());
    // The limit is 2 while the update file holds three ADD lines, so the third one overflows the
    // allocated space.
    testenv::WriteFile(work_ / "HlxVIRIveru.cfg", "navaddcount 2\n");
    testenv::WriteFile(work_ / "NavUpdates.txt",
                       "ADD, ONE, 39.0, -104.5, VOR, 11500\n"
                       "add, TWO, 39.1, -104.5, VOR, 11500\n"
                       "ADD, THREE, 39.2, -104.5, VOR, 11500\n");
    // The second line's lowercase "add" still counts as an ADD, as "Added TWO" in the log shows.
    auto r = testenv::Run(CDU_EXE, {}, work_.path(), Env("5"));
    // A process exit status keeps only the low 8 bits, so 9934 arrives as 9934 % 256 = 206. The
    // full code is printed to stderr.
    EXPECT_EQ(r.exitStatus, 9934 % 256);
    EXPECT_NE(r.err.find("exit code 9934"), std::string::npos);
    EXPECT_NE(r.err.find("MessageBox [Error] Number of ADDs exceeded allocated space: 2."),
              std::string::npos)
        << r.err;
    EXPECT_NE(testenv::ReadFile(work_ / "HlxCDUR.log").find("Added TWO\n"), std::string::npos);
}

}  // namespace
