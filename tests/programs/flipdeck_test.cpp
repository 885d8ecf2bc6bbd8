// The flipdeck as a real child process, headless.
#include <gtest/gtest.h>

#include <string>

#include "testenv.h"

namespace {

class Flipdeck : public ::testing::Test {
  protected:
    testenv::Env Env(const char* exitAfter = "0.5") const {
        return {{{"COCKPIT_ROOT", root_.path()},
                 {"COCKPIT_HEADLESS", "1"},
                 {"COCKPIT_EXIT_AFTER", exitAfter}}};
    }
    std::string Log(const testenv::TempDir& dir) const {
        return testenv::ReadFile(dir / "HlxFlipdeck.log");
    }
    testenv::TempDir root_;
};

TEST_F(Flipdeck, ASecondCopyOfAnInstanceIsRefusedWhileTheSecondInstanceRuns) {
    testenv::TempDir a, b, c;
    testenv::Child first(FLIPDECK_EXE, {}, a.path(), Env("20"));
    ASSERT_TRUE(testenv::WaitForText(a / "HlxFlipdeck.log", "Parameter File has been read", 10000));
    const auto copy = testenv::Run(FLIPDECK_EXE, {}, b.path(), Env("20"));
    EXPECT_EQ(copy.exitStatus, 222);
    EXPECT_NE(copy.err.find("This program is already running."), std::string::npos);

    testenv::WriteFile(c / "SecondProg.txt", "");
    testenv::Child second(FLIPDECK_EXE, {}, c.path(), Env("20"));
    ASSERT_TRUE(testenv::WaitForText(c / "HlxFlipdeck.log", "Parameter File has been read", 10000));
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
    const auto r = testenv::Run(FLIPDECK_EXE, {}, a.path(), Env());
    EXPECT_EQ(r.exitStatus, 0);
    const std::string log = Log(a);
    EXPECT_NE(log.find("Parameter File has been read\n"), std::string::npos);
    EXPECT_NE(log.find("P1 -> "), std::string::npos);
    EXPECT_NE(log.find("FilePath: -><-\n"), std::string::npos);
}

}  // namespace
