// resview as a whole program, headless: scripted keys page through the file and open
// the setup mode; the trace shows what each frame drew; the picture is saved at exit.
#include <gtest/gtest.h>

#include "platform/images.h"
#include "platform/process.h"
#include "testenv.h"

namespace {

TEST(Resview, PagesSetupModeTraceAndPicture) {
    testenv::TempDir dir;
    testenv::WriteFile(dir / "input.txt",
                       "400 key 34\n"     // Page Down: the first textures
                       "900 key 113\n");  // F2: the setup screen
    testenv::Env env{{{"COCKPIT_HEADLESS", "1"},
                      {"COCKPIT_INPUT", dir / "input.txt"},
                      {"COCKPIT_TRACE", dir / "trace.txt"},
                      {"COCKPIT_SHOT", dir / "shots"},
                      {"COCKPIT_EXIT_AFTER", "1.5"}}};
    auto r = testenv::Run(RESVIEW_EXE, {std::string(COCKPIT_RUN_DIR) + "/cdu/CDUData.dat"},
                          dir.path(), env);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_NE(r.err.find("resview: 23 textures of"), std::string::npos);
    const std::string trace = testenv::ReadFile(dir / "trace.txt");
    const size_t fonts = trace.find("\"ABCXYZ 0123456789 .-=/+,<> eefg\"");
    const size_t bezel = trace.find("sprite \"CDU\" ");
    const size_t setup = trace.find("\"SETUP\"");
    ASSERT_NE(fonts, std::string::npos);
    ASSERT_NE(bezel, std::string::npos);
    ASSERT_NE(setup, std::string::npos);
    EXPECT_LT(fonts, bezel);
    EXPECT_LT(bezel, setup);
    EXPECT_NE(trace.find("frame 1 ResView-CDUData-0\n"), std::string::npos);
    plat::Image shot;
    ASSERT_TRUE(plat::LoadImageFile(dir / "shots/ResView-CDUData-0.png", shot));
    EXPECT_EQ(shot.width, 1024);
    EXPECT_EQ(shot.height, 768);
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(Resview, LeavingSetupAfterAResizeRestartsWithRx) {
    testenv::TempDir dir;
    testenv::WriteFile(dir / "input.txt",
                       "200 key 113\n"    // F2: setup mode
                       "300 key 107\n"    // numeric +: one pixel wider
                       "400 key 113\n");  // F2: leave, and restart
    testenv::Env env{{{"COCKPIT_HEADLESS", "1"},
                      {"COCKPIT_INPUT", dir / "input.txt"},
                      {"COCKPIT_TRACE", dir / "trace.txt"},
                      {"COCKPIT_EXIT_AFTER", "1"}}};
    auto r = testenv::Run(RESVIEW_EXE, {std::string(COCKPIT_RUN_DIR) + "/cdu/CDUData.dat"},
                          dir.path(), env);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    // The new copy draws its own first frame once the old one has ended; it does not
    // play the script again, so it stays in normal mode until its time is up.
    const std::string firstFrame = "frame 1 ResView-CDUData-0\n";
    for (int i = 0; i < 500 && Count(testenv::ReadFile(dir / "trace.txt"), firstFrame) < 2; ++i)
        plat::SleepMs(20);
    plat::SleepMs(1500);
    const std::string trace = testenv::ReadFile(dir / "trace.txt");
    ASSERT_EQ(Count(trace, firstFrame), 2u);
    const std::string second = trace.substr(trace.rfind(firstFrame));
    EXPECT_EQ(second.find("\"SETUP\""), std::string::npos);
    EXPECT_NE(trace.find("\"SETUP\""), std::string::npos);
}

TEST(Resview, ClearErrors) {
    testenv::TempDir dir;
    testenv::Env env{{{"COCKPIT_HEADLESS", "1"}}};
    auto r = testenv::Run(RESVIEW_EXE, {"missing.dat"}, dir.path(), env);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.err.find("resview: cannot read missing.dat"), std::string::npos);
    testenv::WriteFile(dir / "bad.dat", std::string("\x05\0\0\0ab", 6));  // name cut off
    r = testenv::Run(RESVIEW_EXE, {"bad.dat"}, dir.path(), env);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.err.find("resview: cannot show bad.dat"), std::string::npos);
    r = testenv::Run(RESVIEW_EXE, {"--size", "5x5", "bad.dat"}, dir.path(), env);
    EXPECT_EQ(r.exitStatus, 2);
    r = testenv::Run(RESVIEW_EXE, {"--help"}, dir.path(), env);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_NE(r.out.find("usage: resview"), std::string::npos);
}

}  // namespace
