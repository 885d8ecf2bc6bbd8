// Windows, their event queue and pictures, headless (dummy video, software renderer).
#include "platform/window.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "drawtrace.h"
#include "platform/images.h"
#include "platform/process.h"
#include "platform/sprites.h"
#include "testenv.h"

namespace {

// Each test creates its own windows in a headless process that shares one event queue with the
// other tests.
class WindowTest : public ::testing::Test {
  protected:
    // The headless switch is set before any window is created. The class is registered again in
    // every test's SetUp, and the assertion expects that repeated registration succeeds.
    void SetUp() override {
        ::setenv("COCKPIT_HEADLESS", "1", 1);
        ASSERT_TRUE(plat::RegisterWindowClass("WinTest"));
        // Events an earlier test left (a resize, a destroyed window) are not this test's.
        for (plat::Event ev; plat::PeekEvent(ev);) {
        }
    }
    // The window is placed at (10, 20) with the given size, and its title is the class name
    // followed by " title". The hidden and framed fields keep their WindowPlace defaults.
    plat::WindowHandle Make(const char* cls, int w = 64, int h = 48) {
        plat::WindowPlace place;
        place.className = cls;
        place.title = std::string(cls) + " title";
        place.x = 10;
        place.y = 20;
        place.width = w;
        place.height = h;
        return plat::CreatePopupWindow(place);
    }
    // Waits up to 2 s for the next event.
    bool Next(plat::Event& ev) { return plat::WaitEvent(ev, 2000); }
};

// CreatePopupWindow returns null for a class that was never registered.
TEST_F(WindowTest, UnregisteredClassMakesNoWindow) {
    EXPECT_EQ(Make("NeverRegistered"), nullptr);
}

// Headless windows use the software renderer. GetWindowRect reflects MoveWindow and ResizeWindow
// at once, and this window is expected to be the main window.
TEST_F(WindowTest, PlaceSizeAndSoftwareRenderer) {
    plat::WindowHandle w = Make("WinTest", 120, 90);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(plat::RendererName(w), "software");
    plat::WindowRect r = plat::GetWindowRect(w);
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 20);
    EXPECT_EQ(r.width, 120);
    EXPECT_EQ(r.height, 90);
    plat::MoveWindow(w, 33, 44);
    plat::ResizeWindow(w, 100, 80);
    r = plat::GetWindowRect(w);
    EXPECT_EQ(r.x, 33);
    EXPECT_EQ(r.y, 44);
    EXPECT_EQ(r.width, 100);
    EXPECT_EQ(r.height, 80);
    EXPECT_EQ(plat::MainWindow(), w);
}

// Joining the thread before reading ensures both messages were posted. The user message keeps its
// target window, and the quit message carries code 7. Both arrive in posting order.
TEST_F(WindowTest, MessagesPostedFromAnotherThreadArriveInOrder) {
    plat::WindowHandle w = Make("WinTest");
    ASSERT_NE(w, nullptr);
    std::thread t([w] {
        plat::PostUserMessage(w, 4);
        plat::PostQuitMessage(7);
    });
    t.join();
    plat::Event ev;
    ASSERT_TRUE(Next(ev));
    EXPECT_EQ(ev.type, plat::EventType::User);
    EXPECT_EQ(ev.user, 4);
    EXPECT_EQ(ev.window, w);
    ASSERT_TRUE(Next(ev));
    EXPECT_EQ(ev.type, plat::EventType::Quit);
    EXPECT_EQ(ev.code, 7);
}

// The paints of the window waiting now.
int PaintsOf(plat::WindowHandle w) {
    int n = 0;
    for (plat::Event ev; plat::PeekEvent(ev);)
        if (ev.type == plat::EventType::Paint && ev.window == w) ++n;
    return n;
}

// 2000 invalidates from four threads must merge into a single pending paint for w, while the other
// window still gets its own paint.
TEST_F(WindowTest, InvalidatesFromOtherThreadsBecomeOnePaint) {
    plat::WindowHandle w = Make("WinTest");
    plat::WindowHandle other = Make("WinTest");
    ASSERT_NE(w, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(PaintsOf(w), 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([w] {
            for (int i = 0; i < 500; ++i) plat::InvalidateWindow(w);
        });
    for (auto& t : threads) t.join();
    plat::InvalidateWindow(other);
    plat::Event ev;
    int paints = 0, otherPaints = 0;
    while (plat::PeekEvent(ev)) {
        if (ev.type != plat::EventType::Paint) continue;
        ++(ev.window == w ? paints : otherPaints);
    }
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(otherPaints, 1);  // one window's request does not swallow another's
    // Once delivered, the next request is a paint of its own.
    plat::InvalidateWindow(w);
    EXPECT_EQ(PaintsOf(w), 1);
}

// Invalidates race with the drains on this thread, so the paint count can be anywhere from 1 to
// 2000. After the join and a final drain, no paint may be left pending: a request made during
// delivery is either merged or delivered, never queued for later.
TEST_F(WindowTest, InvalidatesWhileTheWindowThreadPaintsAllGetServed) {
    plat::WindowHandle w = Make("WinTest");
    ASSERT_NE(w, nullptr);
    std::atomic<bool> done{false};
    std::thread asker([&] {
        for (int i = 0; i < 2000; ++i) plat::InvalidateWindow(w);
        done = true;
    });
    int paints = 0;
    while (!done) paints += PaintsOf(w);
    asker.join();
    paints += PaintsOf(w);
    EXPECT_GE(paints, 1);
    EXPECT_LE(paints, 2000);
    EXPECT_EQ(PaintsOf(w), 0);  // nothing left behind
}

// An invalidate on a hidden window yields no paint, and showing it yields one. Showing it when it
// is already shown, or hiding it, yields none. A paint requested just before DestroyWindow is
// dropped, and a destroyed window reports itself as not visible.
TEST_F(WindowTest, HiddenWindowShownAndHiddenAgain) {
    plat::WindowPlace place;
    place.className = "WinTest";
    place.title = "Cmd";
    place.width = 40;
    place.height = 30;
    place.hidden = true;
    place.framed = true;
    plat::WindowHandle w = plat::CreatePopupWindow(place);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(plat::WindowVisible(w));
    plat::InvalidateWindow(w);
    EXPECT_EQ(PaintsOf(w), 0);  // hidden: nothing to paint
    plat::ShowWindow(w, true);
    EXPECT_TRUE(plat::WindowVisible(w));
    EXPECT_EQ(PaintsOf(w), 1);  // shown: it paints
    plat::ShowWindow(w, true);
    EXPECT_EQ(PaintsOf(w), 0);  // already shown
    plat::ShowWindow(w, false);
    EXPECT_FALSE(plat::WindowVisible(w));
    EXPECT_EQ(PaintsOf(w), 0);
    plat::ShowWindow(w, true);
    plat::InvalidateWindow(w);
    plat::DestroyWindow(w);
    EXPECT_EQ(PaintsOf(w), 0);  // a destroyed window paints no more
    EXPECT_FALSE(plat::WindowVisible(w));
}

// The default handling of Close destroys the window, which shows up as a Destroy event for that
// same window.
TEST_F(WindowTest, CloseDestroysTheWindowByDefault) {
    plat::WindowHandle w = Make("WinTest");
    ASSERT_NE(w, nullptr);
    plat::Event close;
    close.type = plat::EventType::Close;
    close.window = w;
    plat::DefaultWindowProc(close);
    plat::Event ev;
    ASSERT_TRUE(Next(ev));
    EXPECT_EQ(ev.type, plat::EventType::Destroy);
    EXPECT_EQ(ev.window, w);
}

// The read-back frame has the window's 8 x 4 size in RGBA, and its first pixel holds the clear
// colour with alpha 255.
TEST_F(WindowTest, FrameReadBackShowsTheClearColour) {
    plat::WindowHandle w = Make("WinTest", 8, 4);
    ASSERT_NE(w, nullptr);
    plat::ClearFrame(w, 10, 200, 30);
    plat::Image img;
    ASSERT_TRUE(plat::ReadFrame(w, img));
    ASSERT_EQ(img.width, 8);
    ASSERT_EQ(img.height, 4);
    EXPECT_EQ(img.rgba[0], 10);
    EXPECT_EQ(img.rgba[1], 200);
    EXPECT_EQ(img.rgba[2], 30);
    EXPECT_EQ(img.rgba[3], 255);
}

// An opaque image covers the frame with its own pixels, a translucent one is blended
// over it, and a modulation with alpha below 1 blends the opaque one too.
TEST_F(WindowTest, OpaqueAndTranslucentImagesOverTheFrame) {
    testenv::TempDir dir;
    plat::WindowHandle w = Make("WinTest", 4, 4);
    ASSERT_NE(w, nullptr);
    // Builds a 4 x 4 image of colour (200, 100, 50) with the given alpha, saves it as a PNG and
    // hands the encoded bytes to CreateTexture, so each texture goes through PNG decoding.
    auto texture = [&](uint8_t alpha) {
        plat::Image img;
        img.width = img.height = 4;
        for (int i = 0; i < 16; ++i) img.rgba.insert(img.rgba.end(), {200, 100, 50, alpha});
        const std::string path = dir / ("t" + std::to_string(alpha) + ".png");
        EXPECT_TRUE(plat::SavePng(img, path));
        const std::string bytes = testenv::ReadFile(path);
        return plat::CreateTexture(
            w, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    };
    // Each corner holds a frame position and then a texture coordinate, so the quad covers the
    // whole 4 x 4 frame with the whole texture.
    const std::array<plat::QuadCorner, 4> whole{
        {{0, 0, 0, 0}, {4, 0, 1, 0}, {4, 4, 1, 1}, {0, 4, 0, 1}}};
    struct Case {
        uint8_t imageAlpha;
        float alpha;
        uint8_t red;  // over a frame cleared to red 0
    } cases[] = {{255, 1.0f, 200}, {128, 1.0f, 100}, {255, 0.5f, 100}};
    for (const Case& c : cases) {
        plat::TextureHandle t = texture(c.imageAlpha);
        ASSERT_NE(t, nullptr);
        plat::ClearFrame(w, 0, 0, 0);
        plat::DrawQuad(w, t, whole, {1.0f, 1.0f, 1.0f, c.alpha});
        plat::Image frame;
        ASSERT_TRUE(plat::ReadFrame(w, frame));
        // Byte 4 * 5 is the red of pixel 5, which is row 1, column 1, an inner pixel. The
        // tolerance of 1 absorbs rounding, and the frame's alpha stays 255 in every case.
        EXPECT_NEAR(frame.rgba[4 * 5], c.red, 1) << int(c.imageAlpha) << " " << c.alpha;
        EXPECT_EQ(frame.rgba[4 * 5 + 3], 255);
        plat::DestroyTexture(t);
    }
}

// Six pixels with alpha from 100 to 105 must come back byte for byte, so alpha survives the PNG
// round trip unchanged.
TEST_F(WindowTest, ImagesRoundTripThroughPngAndRejectGarbage) {
    testenv::TempDir dir;
    plat::Image img;
    img.width = 3;
    img.height = 2;
    for (int i = 0; i < 6; ++i)
        img.rgba.insert(img.rgba.end(), {uint8_t(i * 40), uint8_t(255 - i), 7, uint8_t(100 + i)});
    ASSERT_TRUE(plat::SavePng(img, dir / "a.png"));
    plat::Image back;
    ASSERT_TRUE(plat::LoadImageFile(dir / "a.png", back));
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, img.rgba);
    const uint8_t junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    // Seven bytes that are no whole image must fail to decode and leave the width at 0. A missing
    // file must also fail to load.
    EXPECT_FALSE(plat::DecodeImage(junk, back));
    EXPECT_EQ(back.width, 0);
    EXPECT_FALSE(plat::LoadImageFile(dir / "missing.png", back));
}

}  // namespace

// Whole-process behaviour of the knobs: scripted input, exit-after and pictures.
namespace {

// The probe runs as a child process. Scripted events reach it in time order, and the 0.5 s
// exit-after ends it with a Quit of code 0. The final picture is saved under the window's class
// name, and with a shot every 2 the numbered picture ProbeWin-000002.png also appears. It is 40
// pixels wide and blue, matching the probe's window.
TEST(WindowKnobs, ScriptedInputExitAfterAndPicture) {
    testenv::TempDir dir;
    testenv::WriteFile(dir / "input.txt",
                       "50 key 65\n"
                       "60 click 3 4\n"
                       "70 wheel 120\n");
    testenv::Env env{{{"COCKPIT_HEADLESS", "1"},
                      {"COCKPIT_INPUT", dir / "input.txt"},
                      {"COCKPIT_EXIT_AFTER", "0.5"},
                      {"COCKPIT_SHOT", dir / "shots"},
                      {"COCKPIT_SHOT_EVERY", "2"}}};
    auto r = testenv::Run(WINDOW_PROBE_EXE, {}, dir.path(), env, 10000);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out,
              "key 65\n"
              "click 3 4\n"
              "wheel 120\n"
              "quit 0\n");
    plat::Image shot;
    ASSERT_TRUE(plat::LoadImageFile(dir / "shots/ProbeWin.png", shot));
    EXPECT_EQ(shot.width, 40);
    EXPECT_EQ(shot.rgba[0], 0);
    EXPECT_EQ(shot.rgba[1], 0);
    EXPECT_EQ(shot.rgba[2], 255);  // the probe clears to blue
    EXPECT_TRUE(plat::LoadImageFile(dir / "shots/ProbeWin-000002.png", shot));
}

// A script's window name may be the class ("ProbeWin") or the title ("Probe"). An unknown name
// drops its events and is reported once per name even though "ProbeWn" has two events. The report
// goes both to stderr and, through the message box logger the probe sets, to probe.log.
TEST(WindowKnobs, ScriptedEventsForAWindowThatDoesNotExistAreDroppedAndReported) {
    testenv::TempDir dir;
    testenv::WriteFile(dir / "input.txt",
                       "40 ProbeWin key 65\n"  // the class
                       "50 Probe key 66\n"     // the title
                       "60 ProbeWn key 67\n"
                       "70 ProbeWn click 3 4\n"
                       "80 Other wheel 120\n"
                       "90 key 68\n");
    testenv::Env env{{{"COCKPIT_HEADLESS", "1"},
                      {"COCKPIT_INPUT", dir / "input.txt"},
                      {"COCKPIT_EXIT_AFTER", "0.5"}}};
    auto r = testenv::Run(WINDOW_PROBE_EXE, {}, dir.path(), env, 10000);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out,
              "key 65\n"
              "key 66\n"
              "key 68\n"
              "quit 0\n");
    const std::string note =
        "COCKPIT_INPUT: no window has the title or class \"ProbeWn\"; its events are dropped\n";
    const std::string other =
        "COCKPIT_INPUT: no window has the title or class \"Other\"; its events are dropped\n";
    const std::string log = testenv::ReadFile(dir / "probe.log");
    auto reportedOnce = [&](const std::string& text) {
        const size_t at = text.find(note);
        EXPECT_NE(at, std::string::npos) << text;
        EXPECT_EQ(text.find(note, at + 1), std::string::npos) << text;  // once per name
        EXPECT_NE(text.find(other), std::string::npos) << text;
    };
    reportedOnce(r.err);
    reportedOnce(log);
}

TEST(WindowKnobs, AnExitAfterTooLongForTheMillisecondCountIsCutNotZero) {
    // 4294968 seconds are 704 ms more than 32 bits of milliseconds hold: the program must
    // not end after 704 ms but play its script.
    testenv::TempDir dir;
    // The scripted quit at 1100 ms ends the program long before the capped limit, and it is
    // printed as "quit 0".
    testenv::WriteFile(dir / "input.txt", "1000 key 65\n1100 quit\n");
    testenv::Env env{{{"COCKPIT_HEADLESS", "1"},
                      {"COCKPIT_INPUT", dir / "input.txt"},
                      {"COCKPIT_EXIT_AFTER", "4294968"}}};
    auto r = testenv::Run(WINDOW_PROBE_EXE, {}, dir.path(), env, 10000);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, "key 65\nquit 0\n");
    const std::string note =
        "COCKPIT_EXIT_AFTER=4294968 is too long: the program ends after 2592000 seconds\n";
    const size_t at = r.err.find(note);
    EXPECT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(note, at + 1), std::string::npos) << r.err;
    EXPECT_NE(testenv::ReadFile(dir / "probe.log").find(note), std::string::npos);
}

// In canvas mode the hidden ProbeCmd window still receives input addressed by its class, and its
// title "Orbena" addresses it too. Key 83 is 'S', which shows the window and causes its single
// paint. A scripted shot saves each named window's picture as class-name.png, while an unknown
// window writes nothing. The canvas drawing is traced as ProbeCmd's frame 1, with "HELLO" in
// colour 0.
TEST(WindowKnobs, ASecondHiddenCanvasWindowTakesItsScriptedInputAndLeavesItsPicture) {
    testenv::TempDir dir;
    testenv::WriteFile(dir / "input.txt",
                       "50 ProbeCmd click 1 1\n"  // hidden, but it has the input
                       "100 key 83\n"             // S shows it: one paint
                       "150 Orbena click 3 4\n"
                       "200 ProbeCmd key 65\n"
                       "250 ProbeCmd shot shown\n"
                       "260 shot main\n"
                       "270 Missing shot gone\n");
    testenv::Env env{{{"COCKPIT_HEADLESS", "1"},
                      {"COCKPIT_INPUT", dir / "input.txt"},
                      {"COCKPIT_EXIT_AFTER", "0.5"},
                      {"COCKPIT_TRACE", dir / "trace.txt"},
                      {"COCKPIT_SHOT", dir / "shots"}}};
    auto r = testenv::Run(WINDOW_PROBE_EXE, {"canvas"}, dir.path(), env, 10000);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out,
              "click 1 1 ProbeCmd\n"
              "key 83\n"
              "paint ProbeCmd\n"
              "click 3 4 ProbeCmd\n"
              "key 65 ProbeCmd\n"
              "quit 0\n");
    plat::Image shot;
    ASSERT_TRUE(plat::LoadImageFile(dir / "shots/ProbeCmd.png", shot));
    ASSERT_EQ(shot.width, 30);
    EXPECT_EQ(shot.rgba[1], 200);  // the canvas's green at the top-left
    ASSERT_TRUE(plat::LoadImageFile(dir / "shots/ProbeWin.png", shot));
    EXPECT_EQ(shot.rgba[2], 255);  // and the sprite window keeps its blue
    // The scripted shots: each window's picture of that moment under its own name.
    ASSERT_TRUE(plat::LoadImageFile(dir / "shots/ProbeCmd-shown.png", shot));
    EXPECT_EQ(shot.width, 30);
    EXPECT_EQ(shot.rgba[1], 200);
    ASSERT_TRUE(plat::LoadImageFile(dir / "shots/ProbeWin-main.png", shot));
    EXPECT_EQ(shot.rgba[2], 255);
    EXPECT_FALSE(std::filesystem::exists(dir / "shots/Missing-gone.png"));
    const drawtrace::Trace t = drawtrace::ReadTrace(dir / "trace.txt");
    const drawtrace::Frame* f = drawtrace::LastFrame(t, "ProbeCmd");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->number, 1u);
    EXPECT_NE(drawtrace::FindText(*f, "HELLO", 0), nullptr);
}

TEST(WindowKnobs, RestartStartsANewCopyWithRxAfterTheOldOneEnded) {
    testenv::TempDir dir;
    // The copy writes every argument followed by a blank, so the file ends with "-rx ". Because
    // the copy starts only after the original has ended, the file is waited for rather than read
    // at once.
    auto r = testenv::Run(WINDOW_PROBE_EXE, {"restart", "more"}, dir.path(), {}, 10000);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_TRUE(testenv::WaitForText(dir / "restarted.txt", "restart more -rx ", 10000));
}

}  // namespace
