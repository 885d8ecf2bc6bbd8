/*
 * Starts and runs the annunciator: RunAnnunciator loads the button pictures, reads the
 * configuration, makes the fonts and both windows, starts UDP and two worker threads, then runs a
 * polling message loop until a quit arrives. All state lives in the one global Annunciator. The
 * watch thread stores simConnected and asks the panel for a paint; the refresher asks the command
 * window for one. All painting and input handling happen on the message-loop thread, and the
 * command page is painted under the pages' lock. Shutdown sets stop, joins both threads, ends UDP
 * and releases pictures and fonts before the exit hooks run.
 */
#include "annunciator/program.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "annunciator/panel.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/window.h"
#include "runtime/config.h"
#include "runtime/fixedtext.h"
#include "runtime/netnode.h"
#include "runtime/simlog.h"
#include "runtime/startup.h"
#include "runtime/sysframe.h"

namespace annun {

namespace {

// User-message code that the shutdown poster sends to the panel; PanelMessage quits when it sees
// it.
constexpr int kShutdownMessage = 4;
// F4 shows or hides the command window from the panel (normal mode).
constexpr int kCmdWindowKey = plat::vk::F2 + 2;
// Sampling period of the watch thread, and so how often it asks the panel to repaint.
constexpr uint32_t kWatchMs = 500;
// Shared integer variable read as the simulator's connection state; any nonzero value counts as
// connected.
constexpr int kSimConnectedVar = 270;
constexpr uint32_t kRefreshMs = 300;
constexpr uint32_t kIdleMs = 20;

// Shared by the message loop and both worker threads; the atomics are the only fields a worker
// stores into, though the watcher also starts quiet periods on announcer.
struct Annunciator {
    const rt::ProgramIdentity* identity = nullptr;
    AnnunConfig config;
    LampTable lamps;
    AnnunLamp blank = BlankLamp();
    Announcer announcer;
    LampContext ctx;
    CmdPages cmd;
    ButtonArt art;
    plat::FontPtr legendFont, setupFont, cmdFont;
    plat::SurfacePtr panelPicture, cmdPicture;
    plat::WindowHandle panel = nullptr;
    plat::WindowHandle cmdWindow = nullptr;  // made hidden, lives for the whole run
    // Picks which list is painted: config.b when true, config.a otherwise.
    bool showB = false;
    SetupState setup;
    std::atomic<bool> simConnected{false};
    std::atomic<bool> stop{false};
};
Annunciator g;

// Copies both connection states into the lamp context first, so every lamp is evaluated against
// the current state; it paints off screen and then presents the whole picture.
void PaintPanelWindow() {
    g.ctx.simConnected = g.simConnected.load();
    g.ctx.netConnected = rt::Connected();
    PanelPaint p;
    p.settings = &g.config.settings;
    p.list = g.showB ? &g.config.b : &g.config.a;
    p.lamps = &g.lamps;
    p.blank = &g.blank;
    p.ctx = &g.ctx;
    p.art = &g.art;
    p.legendFont = g.legendFont.get();
    p.setupFont = g.setupFont.get();
    p.setup = &g.setup;
    PaintPanel(g.panelPicture.get(), p);
    plat::PresentCanvas(g.panel, g.panelPicture.get());
}

// Painted while shown; the refresher's requests for the hidden window are dropped.
void PaintCmdWindow() {
    // A paint request for the hidden window costs nothing here, so the refresher need not check
    // visibility.
    if (!plat::WindowVisible(g.cmdWindow)) return;
    {
        // The lock covers only the page paint; presenting the finished picture happens after it is
        // released.
        std::lock_guard<std::mutex> guard(g.cmd.lock);
        PaintCmdPage(g.cmdPicture.get(), g.cmd, NodeVars(), g.art, g.cmdFont.get());
    }
    plat::PresentCanvas(g.cmdWindow, g.cmdPicture.get());
}

void ShowCmdWindow(bool show) {
    plat::ShowWindow(g.cmdWindow, show);
}

// Lamps treat a table that is not Ready as disconnected; a quiet period starts only on the change
// from disconnected to connected, not on every pass while connected.
void SimWatchThread() {
    bool previous = false;
    while (!g.stop.load()) {
        plat::SleepMs(kWatchMs);
        VarAccess& vars = NodeVars();
        const bool now = vars.Ready() && vars.GetInt(kSimConnectedVar) != 0;
        g.simConnected.store(now);
        if (!previous && now) StartQuietPeriod(g.announcer);
        previous = now;
        // Asked on every pass whether anything changed or not, so the panel is repainted about
        // twice a second.
        plat::InvalidateWindow(g.panel);
    }
}

// Recolours the command page every 300 ms; the window is painted again when the page
// shows something else than its last paint (the same page would give the same picture).
void CmdRefreshThread() {
    while (!g.stop.load()) {
        plat::SleepMs(kRefreshMs);
        if (RefreshCmdPage(g.cmd, NodeVars())) plat::InvalidateWindow(g.cmdWindow);
    }
}

// ApplySetupKey changes winx and winy in place. A move puts both windows at the new place, so the
// command window stays over the panel.
void SetupKeyDown(int vk) {
    PanelSettings& s = g.config.settings;
    switch (ApplySetupKey(g.setup, vk, s.winx, s.winy)) {
        case SetupKey::Moved:
            plat::MoveWindow(g.panel, s.winx, s.winy);
            plat::MoveWindow(g.cmdWindow, s.winx, s.winy);
            break;
        case SetupKey::Info:
            rt::ShowMessage(g.panel,
                            "The Height and Width of the Annunciator\nPanel is set by adjusting "
                            "the Height and\nWidth of the Annunciator Lights in the\n"
                            "Configuration File",
                            "Info");
            break;
        case SetupKey::Save:
            SaveAnnunConfig(g.panel, g.identity->configName, s.winx, s.winy);
            break;
        case SetupKey::None:
            break;
    }
    // Repainted after every key, so the setup screen shows the new step or position.
    PaintPanelWindow();
}

// The panel window's messages; false for what the default handling takes.
bool PanelMessage(const plat::Event& ev) {
    switch (ev.type) {
        case plat::EventType::Paint:
            PaintPanelWindow();
            return true;
        case plat::EventType::Close:
            plat::PostQuitMessage(0);
            return true;
        case plat::EventType::KeyDown:
            // Escape quits in either mode; in setup mode every other key goes to SetupKeyDown, so
            // F4 does not toggle the command window there.
            if (ev.key == plat::vk::Escape) {
                plat::PostQuitMessage(0);
            } else if (g.setup.mode == 2) {
                SetupKeyDown(ev.key);
            } else if (ev.key == kCmdWindowKey) {
                ShowCmdWindow(!plat::WindowVisible(g.cmdWindow));
            }
            return true;
        case plat::EventType::KeyUp:
            if (ev.key == plat::vk::F2) {
                // Toggled on key up; in setup mode the F2 key down has already gone to
                // SetupKeyDown before this switches back to normal.
                g.setup.mode = g.setup.mode == 2 ? 1 : 2;
                PaintPanelWindow();
            }
            return true;
        // With no B list the panel stays on A. Nothing asks for a paint here, so the new list
        // shows at the watch thread's next request, within 500 ms. The press also goes on to the
        // default handling.
        case plat::EventType::LeftDown:
            if (!g.showB && g.config.panelBPresent)
                g.showB = true;
            else if (g.showB)
                g.showB = false;
            return false;
        case plat::EventType::User:
            if (ev.user == kShutdownMessage) plat::PostQuitMessage(0);
            return true;
        default:
            return false;
    }
}

void CmdMessage(const plat::Event& ev) {
    switch (ev.type) {
        case plat::EventType::Paint:
            PaintCmdWindow();
            break;
        case plat::EventType::LeftDown:
            if (!plat::WindowVisible(g.cmdWindow)) break;  // a hidden window takes no press
            // PressCmd may set hideRequested; it is cleared before hiding so the next press starts
            // fresh. Otherwise a repaint shows what the press changed.
            PressCmd(g.cmd, NodeVars(), ev.x, ev.y);
            if (g.cmd.hideRequested) {
                g.cmd.hideRequested = false;
                ShowCmdWindow(false);
            } else {
                PaintCmdWindow();
            }
            break;
        case plat::EventType::Close:
            // Closing the command window hides it; the program goes on.
            ShowCmdWindow(false);
            break;
        default:
            break;
    }
}

// Polls instead of blocking, so a Quit's code is returned as soon as it is seen; events for any
// other window are dropped.
int MessageLoop() {
    for (;;) {
        plat::Event ev;
        // Between events the thread looks every 20 ms: quick enough for a key or a click,
        // and a panel that is painted twice a second needs no more.
        if (!plat::PeekEvent(ev)) {
            plat::SleepMs(kIdleMs);
            continue;
        }
        if (ev.type == plat::EventType::Quit) return ev.code;
        if (ev.window == g.panel) {
            if (!PanelMessage(ev)) plat::DefaultWindowProc(ev);
        } else if (ev.window == g.cmdWindow) {
            CmdMessage(ev);
        }
    }
}

// Shows which picture could not be loaded, then ends the process with code 100.
[[noreturn]] void MissingImage(const std::string& name) {
    rt::ShowMessage(nullptr, rt::Format("Unable to find \"%s\"", name.c_str()), "Error");
    plat::ExitProcess(100);
}

}  // namespace

int RunAnnunciator(const rt::ProgramIdentity& identity, int argc, char** argv) {
    g.identity = &identity;
    rt::BeginProgram(identity, argc, argv);

    std::string missing;
    // The pictures are loaded before the configuration is read; a missing one ends the program
    // here.
    if (!LoadButtonImages(plat::CurrentDirectory(), g.art, missing)) MissingImage(missing);
    InitLampTable(g.lamps);
    g.announcer.player = &PlatformPlayer();
    g.announcer.startDir = plat::CurrentDirectory();
    StartQuietPeriod(g.announcer);

    // Unquoted ends with 100 and logs nothing here; Failed logs and then ends with 10.
    switch (ReadAnnunConfig(identity.configName, g.config, g.lamps)) {
        case ReadResult::Ok:
            break;
        case ReadResult::Unquoted:
            rt::FatalExit(100);
        case ReadResult::Failed:
            rt::SimLog("Error in parameter file, exiting\n");
            rt::FatalExit(10);
    }
    std::fputs("Parameter File has been read.\n", stdout);
    std::fflush(stdout);
    const PanelSettings& s = g.config.settings;
    g.announcer.soundOn = s.sound;
    g.announcer.volume = s.volume;
    g.announcer.soundDir = s.soundDir;
    // The lamp context is wired only after a successful read, because fuel comes from the
    // settings.
    g.ctx.vars = &NodeVars();
    g.ctx.announcer = &g.announcer;
    g.ctx.fuel = s.fuel;
    if (s.console) {
        rt::SetDebug(rt::DebugTopic::Console, true);
        rt::StartConsole();
    }

    BuildCmdPages(g.cmd);
    g.cmdPicture.reset(plat::CreateSurface(kCmdWidth, kCmdHeight));
    // Takes the size from PaintingGeometry, so an oversized configured size is capped the same way
    // painting caps it.
    g.legendFont.reset(plat::CreateFont("", PaintingGeometry(s).fontSize, 700));
    g.setupFont.reset(plat::CreateFont("", 15, 700));
    g.cmdFont.reset(plat::CreateFont("", 28, 700));

    // The panel is made first, so that it is the process's main window; the command
    // window follows at once, hidden, at the same place.
    plat::WindowPlace place;
    place.className = identity.windowClass;
    place.title = "Orbena - Annunciator";
    place.x = s.winx;
    place.y = s.winy;
    place.width = s.width;
    place.height = s.height;
    place.topmost = s.onTop;
    // If either class cannot be registered, the program returns 0 before making any window.
    if (!plat::RegisterWindowClass(identity.windowClass) || !plat::RegisterWindowClass("AnnunCmd"))
        return 0;
    g.panel = plat::CreatePopupWindow(place);
    // Sized to the configured window, as PaintPanel paints into a picture of the window's size.
    g.panelPicture.reset(plat::CreateSurface(s.width, s.height));
    plat::WindowPlace cmdPlace;
    cmdPlace.className = "AnnunCmd";
    cmdPlace.title = "Orbena";
    cmdPlace.x = s.winx;
    cmdPlace.y = s.winy;
    cmdPlace.width = kCmdWidth;
    cmdPlace.height = kCmdHeight;
    cmdPlace.hidden = true;
    cmdPlace.framed = true;
    g.cmdWindow = plat::CreatePopupWindow(cmdPlace);
    // Any failed window or picture ends the run with 0, before any thread or UDP is started.
    if (g.panel == nullptr || g.cmdWindow == nullptr || !g.panelPicture || !g.cmdPicture) return 0;
    plat::InvalidateWindow(g.panel);
    if (s.showCmdWin) ShowCmdWindow(true);

    plat::SleepMs(1000);
    rt::SetShutdownPoster(
        [](plat::WindowHandle window) { plat::PostUserMessage(window, kShutdownMessage); });
    rt::InitUDP(g.panel, identity.monitorPort, identity.nodeId, s.ip.c_str(), s.mask.c_str(),
                rt::ProtocolMajor, rt::ProgramVersion);
    // Started only after both windows exist, since both threads ask them for paints.
    std::thread refresher(CmdRefreshThread);
    std::thread watcher(SimWatchThread);
    plat::SleepMs(1000);

    const int code = MessageLoop();

    // Each thread notices stop within one of its sleeps (300 or 500 ms), so the joins end.
    g.stop.store(true);
    refresher.join();
    watcher.join();
    rt::EndUDP();
    g.panelPicture.reset();
    g.cmdPicture.reset();
    g.legendFont.reset();
    g.setupFont.reset();
    g.cmdFont.reset();
    // Replacing the art releases the twelve pictures and every kept scaled copy.
    g.art = ButtonArt{};
    plat::RunExitHooks();
    return code;
}

}  // namespace annun
