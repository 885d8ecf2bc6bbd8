// resview as a whole program, headless: scripted keys page through the file and open
// the setup mode; the trace shows what each frame drew; the picture is saved at exit.
#include <gtest/gtest.h>

#include "drawtrace.h"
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
                      // Well after the last key: a loaded machine may start late.
                      {"COCKPIT_EXIT_AFTER", "3"}}};
    auto r = testenv::Run(RESVIEW_EXE, {std::string(COCKPIT_RUN_DIR) + "/cdu/CDUData.dat"},
                          dir.path(), env);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_NE(r.err.find("resview: 23 textures of"), std::string::npos);
    const drawtrace::Trace trace = drawtrace::ReadTrace(dir / "trace.txt");
    // The fonts page, then the page with the bezel, then the setup screen.
    const drawtrace::Frame* fonts =
        drawtrace::FirstFrameWith(trace, "ABCXYZ 0123456789 .-=/+,<> eefg");
    const drawtrace::Frame* bezel = nullptr;
    for (const auto& f : trace.frames)
        if (bezel == nullptr && drawtrace::FindSprite(f, "CDU") != nullptr) bezel = &f;
    const drawtrace::Frame* setup = drawtrace::FirstFrameWith(trace, "SETUP");
    ASSERT_NE(fonts, nullptr);
    ASSERT_NE(bezel, nullptr);
    ASSERT_NE(setup, nullptr);
    EXPECT_LT(fonts, bezel);
    EXPECT_LT(bezel, setup);
    ASSERT_FALSE(trace.frames.empty());
    EXPECT_EQ(trace.frames[0].number, 1u);
    EXPECT_EQ(trace.frames[0].window, "ResView-CDUData-0");
    plat::Image shot;
    ASSERT_TRUE(plat::LoadImageFile(dir / "shots/ResView-CDUData-0.png", shot));
    EXPECT_EQ(shot.width, 1024);
    EXPECT_EQ(shot.height, 768);
}

// The frames that begin a run of the program: its frame 1.
std::vector<const drawtrace::Frame*> FirstFrames(const drawtrace::Trace& trace) {
    std::vector<const drawtrace::Frame*> firsts;
    for (const auto& f : trace.frames)
        if (f.number == 1 && f.window == "ResView-CDUData-0") firsts.push_back(&f);
    return firsts;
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
    for (int i = 0; i < 500 && FirstFrames(drawtrace::ReadTrace(dir / "trace.txt")).size() < 2; ++i)
        plat::SleepMs(20);
    plat::SleepMs(1500);
    const drawtrace::Trace trace = drawtrace::ReadTrace(dir / "trace.txt");
    const auto firsts = FirstFrames(trace);
    ASSERT_EQ(firsts.size(), 2u);
    const drawtrace::Frame* setup = drawtrace::FirstFrameWith(trace, "SETUP");
    ASSERT_NE(setup, nullptr);
    EXPECT_LT(setup, firsts[1]) << "the new copy shows no setup screen";
    for (const drawtrace::Frame* f = firsts[1]; f != trace.frames.data() + trace.frames.size(); ++f)
        EXPECT_EQ(drawtrace::FindText(*f, "SETUP"), nullptr) << f->number;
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
