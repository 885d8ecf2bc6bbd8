/*
 * Starts the flipdeck and runs it. The settings make one or two display windows. Each window gets
 * flap textures for its colour and a board sized to it, and a board thread fills the boards from
 * the network's traffic while the render loop draws them. Each pass of the loop handles the
 * waiting window events, updates the clock from the second pass on, and paces and draws every
 * window. It then starts or stops the flap sound and advances the start-up screens. All of this
 * shares the one Flipdeck record g. After the quit message the sound stops, the board thread is
 * stopped and joined, and the network and the main context are released.
 */
#include "flipdeck/program.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <thread>

#include "d3d/display.h"
#include "d3d/fonts.h"
#include "d3d/graphics.h"
#include "d3d/textures.h"
#include "flipdeck/boardupdate.h"
#include "flipdeck/loopsteps.h"
#include "flipdeck/pacing.h"
#include "flipdeck/settings.h"
#include "flipdeck/setupkeys.h"
#include "platform/process.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "runtime/fixedtext.h"
#include "runtime/netnode.h"
#include "runtime/simlog.h"
#include "runtime/startup.h"
#include "runtime/sysframe.h"
#include "runtime/vartable.h"

namespace flip {

namespace {

// User message that the shutdown poster sends to the window it is handed.
constexpr int kShutdownMessage = 4;
// Played asynchronously when flaps start moving and stopped when all rest.
constexpr const char* kFlapSoundFile = "Plx2.xrm";

// The program's windows and boards; the window procedure's key handlers are plain
// functions, so they live at process level.
struct Flipdeck {
    FlipdeckSettings settings;
    std::array<d3d::DisplayWindow, 2> window;
    // Null until RunFlipdeck builds it after the textures are found, so nothing that reads a board
    // may run before that.
    std::unique_ptr<Boards> boards;
    FramePacer pacer;
    ClockState clock;
    FlapSound sound;
    StartupScreens screens;
    // 1 or 2; it bounds every loop over window, so window[1] is left untouched with one window.
    int windows = 1;
};
Flipdeck g;

// Any index other than kMainWindow picks the second board.
Board& BoardOf(int w) {
    return w == kMainWindow ? g.boards->main : g.boards->second;
}

// The board's sprites go to the window's context through the shared world matrix.
class ContextSink : public SpriteSink {
  public:
    explicit ContextSink(int context) : context_(context) {}
    // The world matrix is shared, so it is reset for each sprite before being scaled to the
    // sprite's size and moved to its centre; the sprite's texture coordinates are then set for
    // this context.
    void Draw(const Sprite& s) override {
        d3d::ResetWorld();
        d3d::ScaleWorld(s.w, s.h);
        d3d::TranslateWorld(s.cx, s.cy, 0.1f);
        d3d::SetTextureWindow(context_, s.texture, s.u, s.v, s.uw, s.vh);
        d3d::DrawTexture(context_, s.texture);
    }

  private:
    int context_;
};

// The traffic lists of the network node, read under "Traffic".
class NetworkTraffic : public TrafficSource {
  public:
    bool Connected() override { return rt::Connected(); }
    // The fresh flag is read, the buffer copied and the flag cleared under one lock, so each fresh
    // buffer is taken once. A failed lock returns false, the same as no fresh data.
    bool TakeFresh(int list, TrafficBlock& block) override {
        if (!rt::LockTraffic("BoardUpdateThread()")) return false;
        const bool fresh = rt::TrafficFresh(list);
        if (fresh) {
            const auto buffer = rt::TrafficBuffer(list);
            std::copy(buffer.begin(), buffer.end(), block.begin());
            rt::ClearTrafficFresh(list);
        }
        rt::UnlockTraffic("BoardUpdateThread()");
        return fresh;
    }
};

// Escape posts quit code 0, which RenderLoop then returns.
void NormalKey(d3d::DisplayWindow& window, int vk) {
    if (vk == plat::vk::Escape) plat::PostQuitMessage(0);
    if (vk != plat::vk::F2) return;
    // F2 in either window keeps both windows' sizes as their sizes at setup entry.
    for (int w = 0; w < g.windows; ++w) d3d::RememberSetupEntrySize(g.window[w]);
    // Only the window that got F2 enters setup mode.
    d3d::EnterSetupMode(window);
}

// Works on a copy of the window's place; only the fields the key changed are written back and
// applied to the real window.
void FlipdeckSetupKey(d3d::DisplayWindow& window, int vk) {
    WindowPlace place{window.x, window.y, window.width, window.height};
    d3d::SetupState& setup = d3d::Setup();
    switch (SetupPlaceKey(place, vk)) {
        case SetupKeyResult::Moved:
            window.x = place.x;
            window.y = place.y;
            plat::MoveWindow(window.handle, window.x, window.y);
            // A move is applied at once and only marks the place as unsaved.
            setup.changedSinceSave = true;
            break;
        case SetupKeyResult::Resized:
            window.width = place.width;
            window.height = place.height;
            plat::ResizeWindow(window.handle, window.width, window.height);
            // The board was built from the size at start-up, so a new size is offered for saving
            // and marked as needing a restart.
            setup.saveOffered = true;
            setup.restartNeeded = true;
            break;
        case SetupKeyResult::Save:
            // The flipdeck keeps its bezel choice with the place. A failure is reported by
            // the save; a size change stays offered and marked for restart.
            d3d::ConfigOf(window).bezel = window.bezel != 0;
            // A nonzero result leaves the place marked unsaved.
            if (d3d::SaveWindowSettings(window) != 0) break;
            setup.changedSinceSave = false;
            break;
        case SetupKeyResult::None:
            break;
    }
}

// The setup mode: the flipdeck's own keys, no brightness row.
const d3d::SetupDescription kSetup{&FlipdeckSetupKey, false, kSetupHelp};

// Paces and draws one frame of a window; true when a flap moved.
bool FlipdeckFrame(int w) {
    d3d::DisplayWindow& window = g.window[w];
    // One pacer serves both windows, so with two windows each pass counts two frames; PaceFrame
    // raises its thresholds for that case.
    const int sleep = PaceFrame(g.pacer, plat::WallSeconds(), g.windows == 2);
    if (sleep > 0) plat::SleepMs(static_cast<uint32_t>(sleep));

    // The drawing state is the program's: each window draws with its own brightness.
    d3d::DrawingState& drawing = d3d::Drawing();
    // Brightness comes from the window's own configuration on every frame, because the drawing
    // state is shared by both windows.
    drawing.brightness = static_cast<float>(d3d::ConfigOf(window).brightness);
    drawing.textBrightness = drawing.brightness;

    const int ctx = window.context;
    d3d::ClearFrame(ctx);
    d3d::BeginSpriteFrame(ctx);
    d3d::BeginSprites(ctx);
    bool moved = false;
    // While the reload flag is off, the splash and then the move hint replace everything else; the
    // setup screen or the board draws only when neither is showing.
    const bool screens =
        !rt::ReloadFlag() && (d3d::DrawSplash(window) || d3d::DrawMoveHint(window));
    if (!screens) {
        if (window.mode == d3d::kModeSetup) {
            d3d::DrawSetupScreen(window, kSetup);
        } else {
            ContextSink sink(ctx);
            // Only the board reports moving flaps; the start-up screens and the setup screen never
            // start the sound.
            moved = DrawBoard(BoardOf(w), &sink);
        }
    }
    d3d::EndSprites(ctx);
    d3d::EndSpriteFrame(ctx);
    d3d::PresentFrame(ctx);
    return moved;
}

void Status(int y, const char* text) {
    // Start-up status lines go to the main window at x 20.
    rt::ShowStartupText(g.window[kMainWindow].handle, 20, y, text);
}

// A background texture that is missing from the main context ends the program with 100.
void FindBackground(const char* name, const char* complaint) {
    // Looked up in the main context only; the board backgrounds of both windows are also taken
    // from it.
    if (d3d::FindTexture(g.window[kMainWindow].context, name) >= 0) return;
    rt::ShowMessage(nullptr, complaint, "Error");
    plat::ExitProcess(100);
}

// The main window ("Flipdeck Main") and, with two windows, the second (" "), at their
// configured places; a class that cannot be registered ends the program with 112.
bool CreateFlipdeckWindows(const rt::ProgramIdentity& identity) {
    // Settings are copied into every window before any is created. config points at the settings'
    // own record, so a saved change lands in FlipdeckSettings.
    for (int w = 0; w < g.windows; ++w) {
        const WindowSettings& s = g.settings.window[w];
        d3d::DisplayWindow& window = g.window[w];
        window.x = s.x;
        window.y = s.y;
        window.width = s.width;
        window.height = s.height;
        window.bezel = s.bezel ? 1 : 0;
        rt::CopyText(window.configName, s.configName);
        window.config = &g.settings.window[w].config;
    }
    if (!d3d::CreateDisplayWindow(g.window[kMainWindow], identity.windowClass, "Flipdeck Main"))
        return false;
    // The second window is made only with two windows and uses class TitleWin; a failure to create
    // either window returns false.
    return g.windows == 1 || d3d::CreateDisplayWindow(g.window[kSecondWindow], "TitleWin", " ");
}

// The render loop until the quit message; returns its code.
int RenderLoop() {
    const d3d::WindowKeyHandlers handlers{&NormalKey, kSetup};
    int passes = 0;
    for (;;) {
        plat::Event ev;
        // All waiting events are handled before any drawing, and a quit event leaves the loop at
        // once with its code.
        while (plat::PeekEvent(ev)) {
            if (ev.type == plat::EventType::Quit) return ev.code;
            d3d::DisplayWindow* target = nullptr;
            for (int w = 0; w < g.windows; ++w)
                if (ev.window == g.window[w].handle) target = &g.window[w];
            // Events that belong to no flipdeck window, or that the display procedure does not
            // take, go to the default procedure.
            if (target == nullptr || !d3d::DisplayWindowProc(*target, ev, handlers))
                plat::DefaultWindowProc(ev);
        }
        // The clock is skipped on the first pass and updated on every later one.
        if (++passes > 1)
            UpdateClock(g.clock, g.boards->main, g.boards->Second(), plat::GetLocalTime());
        bool moved = false;
        // Every window is drawn on each pass; moved is true if the flaps of any window moved.
        for (int w = 0; w < g.windows; ++w) moved |= FlipdeckFrame(w);

        switch (FlapSoundAfterPass(g.sound, moved)) {
            case SoundAction::Play:
                plat::PlaySoundFile(kFlapSoundFile, plat::SoundMode::Async);
                break;
            case SoundAction::Stop:
                plat::StopSound();
                break;
            case SoundAction::None:
                break;
        }

        // During a reload the start-up screens are not advanced.
        if (rt::ReloadFlag()) continue;
        d3d::DisplayWindow& main = g.window[kMainWindow];
        // The done flags live in the main window; they are copied into the step's state and the
        // result is written back.
        g.screens.splashDone = main.splashDone != 0;
        g.screens.hintDone = main.hintDone != 0;
        const StartupStep step = StartupScreensAfterPass(g.screens);
        main.splashDone = g.screens.splashDone;
        main.hintDone = g.screens.hintDone;
        // The second window is visible from its creation, so the end of the hint
        // has nothing more to show.
        if (step != StartupStep::None) plat::SleepMs(kStartupScreenPauseMs);
    }
}

}  // namespace

// The identity is chosen before BeginProgram, and the settings are read before the windows are
// made, because the windows take their places from them.
int RunFlipdeck(int argc, char** argv) {
    const rt::ProgramIdentity& identity = ChooseFlipdeckIdentity();
    rt::BeginProgram(identity, argc, argv);

    if (ReadFlipdeckSettings(g.settings, identity) != 0) {
        rt::SimLog("Error in parameter file, exiting\n");
        // A configuration error ends the program with 10.
        plat::ExitProcess(10);
    }
    rt::SimLog("Parameter File has been read\n");
    LogFlipdeckPaths();
    rt::StartConsole();

    g.windows = g.settings.twoWindows ? 2 : 1;
    // If a window cannot be made, the run ends with 0 before any texture or thread exists.
    if (!CreateFlipdeckWindows(identity)) return 0;

    plat::SleepMs(1000);
    Status(20, "Starting Flipdeck");
    for (int w = 0; w < g.windows; ++w)
        if (d3d::InitDirect3D(g.window[w]) < 0) return 0;
    plat::SleepMs(500);
    Status(40, "DirectX Initialized");

    for (int w = 0; w < g.windows; ++w) {
        const rt::FlapColour colour = g.settings.window[w].colour;
        // Each window's flap textures follow its colour, and the exit code tells window and colour
        // apart.
        if (!d3d::ReadResFile(g.window[w].context, g.window[w], FlapResourceFile(colour)))
            plat::ExitProcess(ResourceExitCode(w, colour));
    }
    FindBackground("Ground", "Unable to get GroundIndex");
    FindBackground("Combo", "Unable to get ComboIndex");
    FindBackground("Airborne", "Unable to get AirborneIndex");
    Status(80, "Textures Loaded");
    plat::SleepMs(1000);

    g.boards = std::make_unique<Boards>();
    g.boards->twoWindows = g.windows == 2;
    for (int w = 0; w < g.windows; ++w) {
        Board& board = BoardOf(w);
        // Boards are built once, from the window sizes at this point; a resize in setup mode does
        // not rebuild them.
        BuildBoard(board, g.window[w].width, g.window[w].height);
        board.background =
            d3d::FindTexture(g.window[kMainWindow].context, BackgroundName(g.windows == 2, w));
    }
    // Fonts are made in the main context only.
    d3d::InitFonts(g.window[kMainWindow].context);

    NetworkTraffic traffic;
    std::atomic<bool> stop{false};
    // The thread holds references to the boards, traffic and stop; all of them live until the join
    // below.
    std::thread boardThread(BoardUpdateThread, std::ref(*g.boards), std::ref(traffic),
                            std::cref(stop));

    rt::SetShutdownPoster(
        [](plat::WindowHandle window) { plat::PostUserMessage(window, kShutdownMessage); });
    // Networking starts after the board thread, bound to the main window's handle.
    rt::InitUDP(g.window[kMainWindow].handle, rt::MonitorPort(), identity.nodeId,
                rt::Params().ip.data(), rt::Params().mask.data(), rt::ProtocolMajor,
                rt::ProgramVersion);
    Status(60, "Comms Started");

    // Returns once the quit message arrives.
    const int code = RenderLoop();

    plat::StopSound();
    // Stop is set only after the loop ends, and the thread is joined before EndUDP, so the thread
    // never reads traffic after the network closes.
    stop.store(true);
    boardThread.join();
    rt::EndUDP();
    d3d::ReleaseContext(g.window[kMainWindow].context);
    plat::RunExitHooks();
    return code;
}

}  // namespace flip
