// The setup mode: its keys, its screen, the window procedure and the restart rule.
#include <cstdio>

#include "d3d/fonts.h"
#include "d3dfixture.h"
#include "platform/process.h"
#include "runtime/config.h"
#include "runtime/fixedtext.h"
#include "runtime/identity.h"
#include "runtime/sysframe.h"

namespace {

using plat::vk::Add;
using plat::vk::Down;
using plat::vk::F2;
using plat::vk::F3;
using plat::vk::Left;
using plat::vk::OemMinus;
using plat::vk::Right;
using plat::vk::Up;

// Counts calls of the restart hook; SetUp zeroes it and installs CountRestart, so each test sees
// only the restarts it caused.
int g_restarts = 0;
void CountRestart() {
    ++g_restarts;
}

// Every test starts from a fresh shared setup state and a zero restart count, with CountRestart as
// the restart hook. Key feeds SetupKey directly whatever the window's mode, while Proc goes
// through the window procedure, which dispatches by mode and by the handlers in handlers_.
class Setup : public D3dTest {
  protected:
    void SetUp() override {
        D3dTest::SetUp();
        // d3d::Setup() is one state shared by every window, so without this reset the step, flags
        // and control state would carry over from the previous test.
        d3d::Setup() = d3d::SetupState{};
        g_restarts = 0;
        d3d::SetRestartHook(&CountRestart);
    }
    void TearDown() override {
        // Cleared so no later suite's restart lands in this counter.
        d3d::SetRestartHook(nullptr);
        D3dTest::TearDown();
    }
    void Key(int vk) { d3d::SetupKey(win_, vk); }
    // Builds an event for the test window with only type, key and wheel set; wheel carries a
    // signed amount such as 120 or -120.
    void Proc(plat::EventType type, int key = 0, int wheel = 0) {
        plat::Event ev;
        ev.type = type;
        ev.window = win_.handle;
        ev.key = key;
        ev.wheel = wheel;
        d3d::DisplayWindowProc(win_, ev, handlers_);
    }
    d3d::WindowKeyHandlers handlers_;
};

// Traced from x = y = 100: Right at the initial step 1 gives 101, and '5' then Right gives 106. At
// step 5, D, Down and S move x to 111 and y to 110. At step 9, Left and A give 93, and Up and W
// give 92, so the letters act as the arrows.
TEST_F(Setup, StepKeysAndMoves) {
    ASSERT_TRUE(Open(300, 200));
    win_.x = 100;
    win_.y = 100;
    Key(Right);
    EXPECT_EQ(win_.x, 101);  // step 1 at first
    Key('5');
    Key(Right);
    EXPECT_EQ(win_.x, 106);
    Key('D');
    Key(Down);
    Key('S');
    EXPECT_EQ(win_.x, 111);  // the step persists
    EXPECT_EQ(win_.y, 110);
    Key('9');
    Key(Left);
    Key('A');
    Key(Up);
    Key('W');
    EXPECT_EQ(win_.x, 93);
    EXPECT_EQ(win_.y, 92);
    EXPECT_TRUE(d3d::Setup().changedSinceSave);
    // The move reaches the platform window, not only the record.
    plat::WindowRect r = plat::GetWindowRect(win_.handle);
    EXPECT_EQ(r.x, 93);
    EXPECT_EQ(r.y, 92);
    // A digit key that is not a step leaves the step at 9.
    Key('0');  // not a step
    EXPECT_EQ(d3d::Setup().step, 9);
}

// Brightness is clamped to the range 0 to 1.5 and moves 0.05 per key here (1.5 to 1.45). G lowers
// it, H raises it, and the text brightness follows.
TEST_F(Setup, BrightnessLimits) {
    ASSERT_TRUE(Open(300, 200));
    d3d::Drawing().brightness = 0.03f;
    Key('G');
    EXPECT_EQ(d3d::Drawing().brightness, 0.0f);
    EXPECT_EQ(d3d::Drawing().textBrightness, 0.0f);
    d3d::Drawing().brightness = 1.48f;
    Key('H');
    EXPECT_EQ(d3d::Drawing().brightness, 1.5f);
    EXPECT_EQ(d3d::Drawing().textBrightness, 1.5f);
    Key('G');
    EXPECT_FLOAT_EQ(d3d::Drawing().brightness, 1.45f);
    EXPECT_FALSE(d3d::Setup().changedSinceSave);  // brightness offers no save
}

// Height is derived from the new width: at step 4, 400 + 4 = 404 and 404 × 1.4545455 = 587.6,
// truncated to 587. Two minus presses give 396 and 396 × 1.4545455 = 576.0. A resize offers a save
// and marks a restart but leaves changedSinceSave unset, which the moves and the bezel key do set.
TEST_F(Setup, ResizeSetsHeightFromWidthAndMarksTheRestart) {
    ASSERT_TRUE(Open(400, 400));
    Key('4');
    Key(Add);
    EXPECT_EQ(win_.width, 404);
    EXPECT_EQ(win_.height, 587);  // 404 x 1.4545455, truncated
    Key(OemMinus);
    Key(OemMinus);
    EXPECT_EQ(win_.width, 396);
    EXPECT_EQ(win_.height, 576);
    EXPECT_EQ(plat::GetWindowRect(win_.handle).width, 396);
    EXPECT_TRUE(d3d::Setup().saveOffered);
    EXPECT_TRUE(d3d::Setup().restartNeeded);
    EXPECT_FALSE(d3d::Setup().changedSinceSave);
}

// Resizing stops at the smallest and the largest width whose size the configuration still
// takes, so F3 never saves a size the next start refuses; a window outside that range only
// comes towards it.
TEST_F(Setup, ResizeStopsWithinTheSizesTheConfigurationTakes) {
    // From 120 wide at step 9, twenty minus presses end on kMinSetupWidth, and the height 145 is
    // that width times the ratio, truncated.
    ASSERT_TRUE(Open(120, 174));
    Key('9');
    for (int i = 0; i < 20; ++i) Key(OemMinus);
    EXPECT_EQ(win_.width, d3d::kMinSetupWidth);
    EXPECT_EQ(win_.height, 145);
    EXPECT_EQ(plat::GetWindowRect(win_.handle).width, d3d::kMinSetupWidth);

    // A record without a window at the other end (no huge window is made).
    d3d::DisplayWindow big;
    // big has no platform window, so only the record changes. From 11260 at step 1, three Adds
    // reach 11263 (11263 × 1.4545455 = 16382.5, truncated to 16382), and the fourth changes
    // nothing.
    big.width = 11260;
    // Resets the step to 1, since the test window left it at 9.
    d3d::Setup() = d3d::SetupState{};
    d3d::SetupKey(big, Add);
    d3d::SetupKey(big, Add);
    d3d::SetupKey(big, Add);
    d3d::SetupKey(big, Add);
    EXPECT_EQ(big.width, 11263);
    EXPECT_EQ(big.height, 16382);
    EXPECT_TRUE(d3d::Setup().restartNeeded);
    // With a fresh state, an Add at the limit shows that restartNeeded is set only when the width
    // actually changes.
    d3d::Setup() = d3d::SetupState{};
    d3d::SetupKey(big, Add);
    EXPECT_EQ(big.width, 11263);
    EXPECT_FALSE(d3d::Setup().restartNeeded) << "no change at the limit";
    EXPECT_LE(big.height, rt::kMaxWindowSize);

    // A width under the minimum is never shrunk further, and an Add puts it straight on the
    // minimum rather than adding the step (60 + 1).
    win_.width = 60;  // from a hand-made file
    Key(OemMinus);
    EXPECT_EQ(win_.width, 60);
    Key(Add);
    EXPECT_EQ(win_.width, d3d::kMinSetupWidth);
}

// The context keeps the size it was opened with, and until the restart its frame is stretched over
// the resized window. At step 9, two Adds give 218, and 218 × 1.4545455 = 317.09, truncated to
// 317.
TEST_F(Setup, AfterAResizeTheFrameIsStretchedOverTheWindowUntilTheRestart) {
    ASSERT_TRUE(Open(200, 290));
    ASSERT_TRUE(Load(PackOf({"White"})));
    Key('9');
    Key(Add);
    Key(Add);
    ASSERT_EQ(win_.width, 218);
    ASSERT_EQ(win_.height, 317);
    // The context keeps the size it was made with; white over the left half of it.
    const int ctx = win_.context;
    d3d::ClearFrame(ctx);
    d3d::BeginSprites(ctx);
    d3d::ResetWorld();
    // A 100 × 290 sprite centred at (50, 145) covers the left half of the 200 × 290 context.
    d3d::ScaleWorld(100, 290);
    d3d::TranslateWorld(50, 145, 0.1f);
    d3d::SetTextureWindow(ctx, 0, 0, 0, 1, 1);
    d3d::DrawTexture(ctx, 0);
    d3d::EndSprites(ctx);
    plat::Image frame;
    ASSERT_TRUE(plat::ReadFrame(win_.handle, frame));
    ASSERT_EQ(frame.width, 218);
    ASSERT_EQ(frame.height, 317);
    auto white = [&](int x, int y) {
        // Frame pixels are RGBA, row-major, four bytes each; only red is tested, and above 200
        // counts as white.
        return frame.rgba[(static_cast<size_t>(y) * frame.width + x) * 4] > 200;
    };
    // The half is stretched to 109 of the 218 columns, over the whole height.
    for (int y : {0, 150, 316}) {
        EXPECT_TRUE(white(0, y)) << y;
        // Columns 106 and 112 sit three columns either side of the 109-column edge.
        EXPECT_TRUE(white(106, y)) << y;
        EXPECT_FALSE(white(112, y)) << y;
        EXPECT_FALSE(white(217, y)) << y;
    }
}

TEST_F(Setup, KeysOutsideTheRangeOnlySetTheStep) {
    ASSERT_TRUE(Open(300, 200));
    const int x = win_.x, w = win_.width;
    // None of these codes moves the window, resizes it or marks a change.
    for (int vk : {8, 27, 36, 190, 191, 255}) Key(vk);
    EXPECT_EQ(win_.x, x);
    EXPECT_EQ(win_.width, w);
    EXPECT_FALSE(d3d::Setup().changedSinceSave);
}

TEST_F(Setup, KeyCodeDisplayAndBezel) {
    ASSERT_TRUE(Open(300, 200));
    // B switches the bezel off from 1 and marks a change. Z makes the next key show its code in
    // one box, 55 for '7'.
    win_.bezel = 1;
    Key('B');
    EXPECT_EQ(win_.bezel, 0);
    EXPECT_TRUE(d3d::Setup().changedSinceSave);
    Key('Z');
    Key('7');
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "KEY|KEY: 55\n");
}

TEST_F(Setup, SaveWritesPlaceAndSizeAndKeepsTheRestartMark) {
    // The file is made beforehand, holding the four keys the save should rewrite.
    ASSERT_TRUE(plat::MakeDirectories(dir_ / "OrbenaConfigs"));
    testenv::WriteFile(dir_ / "OrbenaConfigs/HlxVIRIveru.cfg",
                       "winx 1\nwiny 2\nwidth 3\nheight 4\n");
    ASSERT_TRUE(Open(400, 400));
    rt::CopyText(win_.configName, "HlxVIRIveru");
    win_.x = 10;
    win_.y = 20;
    // Add at step 1 gives width 401 and height 401 × 1.4545455 = 583.3, truncated to 583; Right
    // then gives x 11.
    Key(Add);
    Key(Right);
    Key(F3);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_FALSE(d3d::Setup().changedSinceSave);
    EXPECT_FALSE(d3d::Setup().saveOffered);
    // The save clears the change and save flags but keeps the restart mark, since the running
    // context still has its old size.
    EXPECT_TRUE(d3d::Setup().restartNeeded);
    const std::string cfg = testenv::ReadFile(dir_ / "OrbenaConfigs/HlxVIRIveru.cfg");
    EXPECT_NE(cfg.find("winx 11\n"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("winy 20\n"), std::string::npos);
    EXPECT_NE(cfg.find("width 401\n"), std::string::npos);
    EXPECT_NE(cfg.find("height 583\n"), std::string::npos);

    // A file that cannot be written: the box, and nothing else changes.
    rt::CopyText(win_.configName, "NoSuchConfig");
    // No file of this name is prepared, so the F3 below fails, shows the error box and keeps the
    // change flag that this Left sets.
    Key(Left);
    // Cleared so the last box can only come from this F3.
    boxes_.clear();
    Key(F3);
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_.back(), "Info|Error Writing Parameter File");
    EXPECT_TRUE(d3d::Setup().changedSinceSave);
}

TEST_F(Setup, AWindowWithItsOwnValuesIsMadeAndSavedWithThem) {
    // Zeroes the program's parameters so the later check that its winx stays 0 means something.
    rt::Params() = rt::Parameters{};
    rt::Parameters own;
    own.onTop = true;
    own.brightness = 0.5;
    own.customSize = 0.8;
    own.customOffset = 0.25;
    // Set before Open, so the window is made from own: its brightness feeds both brightness and
    // text brightness, customSize feeds the scale and customOffset the offset.
    win_.config = &own;
    ASSERT_TRUE(Open(400, 400));
    EXPECT_FLOAT_EQ(d3d::Drawing().brightness, 0.5f);
    EXPECT_FLOAT_EQ(d3d::Drawing().textBrightness, 0.5f);
    EXPECT_FLOAT_EQ(d3d::Drawing().scale, 0.8f);
    EXPECT_FLOAT_EQ(d3d::Drawing().offset, 0.25f);

    ASSERT_TRUE(plat::MakeDirectories(dir_ / "OrbenaConfigs"));
    testenv::WriteFile(dir_ / "OrbenaConfigs/HlxVIRIveru.cfg",
                       "winx 1\nontop no\nbrightness 1.0\ncustomoffset 0.0\n");
    rt::CopyText(win_.configName, "HlxVIRIveru");
    win_.x = 33;
    // Saving writes from own, returns 0 on success and copies the new winx back into own. Floats
    // are written with two spaces and six decimals, as the expected lines show.
    EXPECT_EQ(d3d::SaveWindowSettings(win_), 0);
    const std::string cfg = testenv::ReadFile(dir_ / "OrbenaConfigs/HlxVIRIveru.cfg");
    for (const char* line :
         {"winx 33\n", "ontop true\n", "brightness  0.500000\n", "customoffset  0.250000\n"})
        EXPECT_NE(cfg.find(line), std::string::npos) << line << cfg;
    EXPECT_EQ(own.winx, 33);
    EXPECT_EQ(rt::Params().winx, 0) << "the program's values are left alone";
}

TEST_F(Setup, LeavingRestartsOnlyAfterASizeChange) {
    ASSERT_TRUE(Open(400, 400));
    // Static so the capture-free lambda can reach it.
    static int normalKeys = 0;
    normalKeys = 0;
    // This handler sees keys only in normal mode and enters setup on F2. The F2 that leaves setup
    // is handled by the procedure and never reaches it, so the final count is 3: Q and the two
    // entering F2s.
    handlers_.normalKey = [](d3d::DisplayWindow& w, int vk) {
        ++normalKeys;
        if (vk == F2) d3d::EnterSetupMode(w);
    };
    Proc(plat::EventType::KeyDown, 'Q');
    EXPECT_EQ(normalKeys, 1);
    Proc(plat::EventType::KeyDown, F2);
    EXPECT_EQ(win_.mode, d3d::kModeSetup);
    // Entering records the window's size at that moment.
    EXPECT_EQ(win_.entryWidth, 400);
    EXPECT_EQ(win_.entryHeight, 400);
    Proc(plat::EventType::KeyDown, Right);  // a move is no size change
    Proc(plat::EventType::KeyDown, F2);
    EXPECT_EQ(win_.mode, d3d::kModeNormal);
    EXPECT_EQ(g_restarts, 0);

    // Resize, save, leave: still a restart.
    Proc(plat::EventType::KeyDown, F2);
    // A wheel amount of 120 acts like Add at step 1, giving 401.
    Proc(plat::EventType::Wheel, 0, 120);  // the wheel acts as +
    EXPECT_EQ(win_.width, 401);
    ASSERT_TRUE(plat::MakeDirectories(dir_ / "OrbenaConfigs"));
    testenv::WriteFile(dir_ / "OrbenaConfigs/HlxVIRIveru.cfg", "width 400\n");
    rt::CopyText(win_.configName, "HlxVIRIveru");
    Proc(plat::EventType::KeyDown, F3);
    EXPECT_FALSE(d3d::Setup().saveOffered);
    EXPECT_TRUE(boxes_.empty());
    // Saving did not clear the restart mark, so leaving calls the hook once.
    Proc(plat::EventType::KeyDown, F2);
    EXPECT_EQ(g_restarts, 1);
    EXPECT_EQ(normalKeys, 3);
}

// A program's own setup keys get every key of the setup mode but F2, and the wheel as + and
// -; normal keys never reach them.
TEST_F(Setup, TheProgramsOwnSetupKeysAndWheel) {
    ASSERT_TRUE(Open(400, 400));
    static std::vector<int> keys;
    keys.clear();
    handlers_.setup.key = [](d3d::DisplayWindow&, int vk) { keys.push_back(vk); };
    handlers_.normalKey = [](d3d::DisplayWindow& w, int vk) {
        if (vk == F2) d3d::EnterSetupMode(w);
    };
    Proc(plat::EventType::KeyDown, 'W');
    Proc(plat::EventType::KeyDown, F2);
    Proc(plat::EventType::KeyDown, 'W');
    Proc(plat::EventType::KeyDown, F3);
    Proc(plat::EventType::Wheel, 0, 120);
    Proc(plat::EventType::Wheel, 0, -120);
    Proc(plat::EventType::KeyDown, F2);
    EXPECT_EQ(win_.mode, d3d::kModeNormal);
    EXPECT_EQ(keys, (std::vector<int>{'W', F3, Add, plat::vk::Subtract}));
    EXPECT_EQ(win_.width, 400) << "the common keys are not used";
}

// Control down and up set and clear controlHeld. The procedure returns true for user code 4 and
// false for 5, and afterwards a Quit event with code 0 is waiting in the queue.
TEST_F(Setup, ControlKeyShutdownAndDestroy) {
    ASSERT_TRUE(Open(200, 200));
    Proc(plat::EventType::KeyDown, plat::vk::Control);
    EXPECT_TRUE(d3d::Setup().controlHeld);
    Proc(plat::EventType::KeyUp, plat::vk::Control);
    EXPECT_FALSE(d3d::Setup().controlHeld);
    plat::Event user;
    user.type = plat::EventType::User;
    user.user = 4;
    EXPECT_TRUE(d3d::DisplayWindowProc(win_, user, handlers_));
    user.user = 5;
    EXPECT_FALSE(d3d::DisplayWindowProc(win_, user, handlers_));
    plat::Event ev;
    ASSERT_TRUE(plat::WaitEvent(ev, 1000));
    EXPECT_EQ(ev.type, plat::EventType::Quit);
    EXPECT_EQ(ev.code, 0);
}

// Each startup line is drawn in blue at its given place and logged as "Startup (x,y): text"; the
// checks scan the 18 rows below each y.
TEST_F(Setup, StartupTextIsDrawnOnTheWindowAndLogged) {
    ASSERT_TRUE(Open(200, 100));
    rt::ShowStartupText(win_.handle, 20, 20, "Starting CDU");
    rt::ShowStartupText(win_.handle, 20, 40, "DirectX Initialized");
    plat::Image frame;
    ASSERT_TRUE(plat::ReadFrame(win_.handle, frame));
    // Blue text on black: lit pixels are blue, none has red or green.
    int reddish = 0;
    auto litIn = [&](int y0, int y1) {
        int lit = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const uint8_t* p = &frame.rgba[(static_cast<size_t>(y) * frame.width + x) * 4];
                lit += p[2] > 128;
                // Counted over every band scanned, so no pixel in rows 0 to 57 may have red or
                // green.
                reddish += p[0] > 0 || p[1] > 0;
            }
        return lit;
    };
    EXPECT_GT(litIn(20, 38), 20);  // both lines, one below the other
    EXPECT_GT(litIn(40, 58), 20);
    EXPECT_EQ(litIn(0, 18), 0);
    EXPECT_EQ(reddish, 0);
    EXPECT_NE(Log().find("Startup (20,40): DirectX Initialized\n"), std::string::npos);
}

// TextsAtWidth rebuilds everything on each call: graphics reset, a new window, the CDU data pack,
// and fonts on the new context. It then enters setup mode before drawing, since the screen is laid
// out from the size at entry.
class SetupScreen : public Setup {
  protected:
    // The texts of the setup screen of a window of the width, 400 pixels high.
    std::vector<std::string> TextsAtWidth(int width, const d3d::SetupDescription& setup = {}) {
        d3d::ResetGraphicsForTest();
        win_ = d3d::DisplayWindow{};
        EXPECT_TRUE(Open(width, 400));
        std::string pack = testenv::ReadFile(std::string(COCKPIT_RUN_DIR) + "/cdu/CDUData.dat");
        EXPECT_TRUE(Load(pack));
        d3d::InitFonts(win_.context);
        d3d::EnterSetupMode(win_);
        StartTrace();
        d3d::DrawSetupScreen(win_, setup);
        std::vector<std::string> texts;
        for (const auto& t : ReadDrawTrace().open.texts) texts.push_back(t.text);
        return texts;
    }
    static bool Has(const std::vector<std::string>& texts, const std::string& t) {
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    }
};

// The help lines need a width above 300 and the docs line at least 300. The width itself shows as
// text, the brightness as 1.00, and the save line stays hidden while nothing has changed.
TEST_F(SetupScreen, HelpAndDocsLinesByWidth) {
    struct Case {
        int width;
        bool help, docs;
    } cases[] = {{299, false, false}, {300, false, true}, {301, true, true}};
    for (const auto& c : cases) {
        auto texts = TextsAtWidth(c.width);
        EXPECT_TRUE(Has(texts, "SETUP")) << c.width;
        EXPECT_TRUE(Has(texts, "XLOC")) << c.width;
        EXPECT_TRUE(Has(texts, std::to_string(c.width))) << c.width;
        EXPECT_TRUE(Has(texts, "BRIGHT")) << c.width;
        EXPECT_TRUE(Has(texts, "1.00")) << c.width;
        EXPECT_TRUE(Has(texts, "F2 - DONE")) << c.width;
        EXPECT_EQ(Has(texts, "BRIGHTNESS INC - G, DEC - H"), c.help) << c.width;
        EXPECT_EQ(Has(texts, "USE RIGHT, LEFT, UP, AND DOWN"), c.help) << c.width;
        EXPECT_EQ(Has(texts, "MORE INFO IN DOCS"), c.docs) << c.width;
        EXPECT_FALSE(Has(texts, "F3 - SAVE")) << c.width;
    }
}

// A program's description: its own help lines, and no brightness row when it has none.
TEST_F(SetupScreen, TheProgramsHelpLinesAndBrightnessRow) {
    // The description's own help lines replace the default movement help, and with its second
    // field false the brightness row is left out; the size rows and F2 stay.
    static constexpr const char* kHelp[] = {"PRESS Q", "PRESS \"R\""};
    const d3d::SetupDescription own{nullptr, false, kHelp};
    auto texts = TextsAtWidth(400, own);
    EXPECT_TRUE(Has(texts, "PRESS Q"));
    EXPECT_TRUE(Has(texts, "PRESS \"R\""));
    EXPECT_FALSE(Has(texts, "BRIGHT"));
    EXPECT_FALSE(Has(texts, "USE RIGHT, LEFT, UP, AND DOWN"));
    EXPECT_TRUE(Has(texts, "HEIGHT"));
    EXPECT_TRUE(Has(texts, "F2 - DONE"));
}

// A move makes the save line appear. The title sits at 0.87 of the height (348 of 400) and each
// row one step of 0.055 (22 pixels) lower in y, so XLOC is at 326 and YLOC 22 less.
TEST_F(SetupScreen, SaveLineAfterAChangeAndRowsOneStepApart) {
    auto before = TextsAtWidth(400);
    Key(Right);
    StartTrace();
    d3d::DrawSetupScreen(win_);
    const drawtrace::Frame screen = ReadDrawTrace().open;
    EXPECT_NE(drawtrace::FindText(screen, "F3 - SAVE"), nullptr);
    const drawtrace::Text* x = drawtrace::FindText(screen, "XLOC");
    const drawtrace::Text* y = drawtrace::FindText(screen, "YLOC");
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    EXPECT_NEAR(x->y, 0.87f * 400 - 0.055f * 400, 0.01);  // first row one step below
    EXPECT_NEAR(x->y - y->y, 0.055f * 400, 0.01);
}

// Entering setup on another window records that window's own entry size and leaves win_'s alone.
// After win_ is widened to 500, the title stays at 0.53 × 400 = 212 and 0.87 × 400 = 348.
TEST_F(SetupScreen, EachWindowIsLaidOutForItsOwnSizeAtSetupEntry) {
    TextsAtWidth(400);
    d3d::DisplayWindow other;  // a second window of the program, 600 x 300
    other.width = 600;
    other.height = 300;
    d3d::EnterSetupMode(other);
    win_.width = 500;  // resized in setup mode: the screen keeps its size at entry
    StartTrace();
    d3d::DrawSetupScreen(win_);
    const drawtrace::Frame screen = ReadDrawTrace().open;
    const drawtrace::Text* setup = drawtrace::FindText(screen, "SETUP");
    ASSERT_NE(setup, nullptr);
    EXPECT_NEAR(setup->x, 0.53f * 400, 0.01);
    EXPECT_NEAR(setup->y, 0.87f * 400, 0.01);
    EXPECT_EQ(win_.entryWidth, 400);
    EXPECT_EQ(other.entryWidth, 600);
    EXPECT_EQ(other.entryHeight, 300);
}

// The start-up screens of a window of 400 x 400 with the fonts loaded.
class StartupScreen : public Setup {
  protected:
    // Open, Load and InitFonts run in this order, as in TextsAtWidth, so the fonts find the pack
    // on the window's context.
    void SetUp() override {
        Setup::SetUp();
        ASSERT_TRUE(Open(400, 400));
        std::string pack = testenv::ReadFile(std::string(COCKPIT_RUN_DIR) + "/cdu/CDUData.dat");
        ASSERT_TRUE(Load(pack));
        d3d::InitFonts(win_.context);
    }
    // Whether the frame drawn by the call showed the text.
    template <typename Draw>
    bool Shows(Draw draw, const std::string& text, bool& result) {
        // Traces one call, keeps the call's return in result and reports whether the text was
        // drawn in the opening frame.
        StartTrace();
        result = draw();
        return drawtrace::FindText(ReadDrawTrace().open, text) != nullptr;
    }
};

TEST_F(StartupScreen, TheHintShowsAfterASplashThatTheProgramEnded) {
    // The flipdeck's loop ends the splash after its frames, long after its first frame.
    win_.splashStart = plat::WallSeconds() - 5;
    win_.splashDone = 1;
    bool showing = false;
    EXPECT_TRUE(Shows([&] { return d3d::DrawMoveHint(win_); }, "TO MOVE WINDOW", showing));
    EXPECT_TRUE(showing);
    EXPECT_EQ(win_.hintDone, 0);
    EXPECT_FALSE(Shows([&] { return d3d::DrawSplash(win_); }, "VER. 1.180215 ", showing));
    EXPECT_FALSE(showing);
}

TEST_F(StartupScreen, TheHintFollowsASplashThatEndedByItsOwnTime) {
    bool showing = false;
    EXPECT_TRUE(Shows([&] { return d3d::DrawSplash(win_); }, "VER. 1.180215 ", showing));
    EXPECT_TRUE(showing);
    // Moving splashStart back 3 seconds puts the splash past its 2 seconds: it returns false,
    // draws nothing and sets splashDone. The hint then shows until its own hintStart is 3 seconds
    // old, when it stops and sets hintDone.
    win_.splashStart -= 3;  // more than 2 whole seconds since its first frame
    EXPECT_FALSE(Shows([&] { return d3d::DrawSplash(win_); }, "VER. 1.180215 ", showing));
    EXPECT_FALSE(showing);
    EXPECT_EQ(win_.splashDone, 1);
    EXPECT_TRUE(Shows([&] { return d3d::DrawMoveHint(win_); }, "THEN PRESS F2", showing));
    EXPECT_TRUE(showing);
    win_.hintStart -= 3;  // the hint's own time
    EXPECT_FALSE(Shows([&] { return d3d::DrawMoveHint(win_); }, "TO MOVE WINDOW", showing));
    EXPECT_FALSE(showing);
    EXPECT_EQ(win_.hintDone, 1);
}

// Every glyph of the splash and the move hint lies inside the window at the programs'
// default sizes: the flipdeck's two windows and the cdu's.
class StartupScreenFits : public D3dTest,
                          public ::testing::WithParamInterface<std::pair<int, int>> {};

// The splash and the hint are traced together over every frame. Each sprite is centred on (x, y),
// so its box is checked against the window, and in a failure the sprite is named by the last text
// drawn before it.
TEST_P(StartupScreenFits, NoGlyphOutsideTheWindow) {
    const auto [width, height] = GetParam();
    ASSERT_TRUE(Open(width, height));
    ASSERT_TRUE(Load(testenv::ReadFile(std::string(COCKPIT_RUN_DIR) + "/cdu/CDUData.dat")));
    d3d::InitFonts(win_.context);
    StartTrace();
    ASSERT_TRUE(d3d::DrawSplash(win_));
    // Marked done by hand so the hint draws without waiting for the splash to time out.
    win_.splashDone = 1;
    ASSERT_TRUE(d3d::DrawMoveHint(win_));
    int glyphs = 0;
    const drawtrace::Trace trace = ReadDrawTrace();
    std::vector<const drawtrace::Frame*> frames{&trace.open};
    for (const auto& f : trace.frames) frames.push_back(&f);
    for (const drawtrace::Frame* frame : frames) {
        for (const auto& g : frame->sprites) {
            // The text this glyph belongs to: the last one drawn before it.
            std::string text;
            for (const auto& t : frame->texts)
                if (t.order < g.order) text = t.text;
            ++glyphs;
            EXPECT_GE(g.x - g.width / 2, 0.0) << text;
            EXPECT_LE(g.x + g.width / 2, width) << text;
            EXPECT_GE(g.y - g.height / 2, 0.0) << text;
            EXPECT_LE(g.y + g.height / 2, height) << text;
        }
    }
    // Requiring more than 100 glyphs keeps the test from passing on an empty trace.
    EXPECT_GT(glyphs, 100);
}

// The flipdeck's two default windows and the cdu's.
INSTANTIATE_TEST_SUITE_P(DefaultSizes, StartupScreenFits,
                         ::testing::Values(std::pair{1000, 800}, std::pair{800, 600},
                                           std::pair{790, 1150}));

}  // namespace
