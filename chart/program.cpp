/*
 * Runs the chart program: it registers the navigation locks, loads the navigation data, works out
 * the paths and reads the configuration, then creates one popup window and serves it from a
 * message loop until a quit arrives. The window state lives in g_win and is changed by key, wheel,
 * click and size events on the window thread. Each paint copies the size and bezel into the view
 * under the chart lock before composing a picture. A background thread runs one selection step per
 * update period under the same lock. When the loop ends, the stop flag ends that thread before the
 * proximity managers and UDP are stopped.
 */
#include "chart/program.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "chart/catalog.h"
#include "chart/geometry.h"
#include "chart/mapload.h"
#include "chart/maptable.h"
#include "chart/paint.h"
#include "chart/selection.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/window.h"
#include "runtime/config.h"
#include "runtime/fixedtext.h"
#include "runtime/navdb.h"
#include "runtime/navupdate.h"
#include "runtime/netnode.h"
#include "runtime/proximity.h"
#include "runtime/resource.h"
#include "runtime/simlog.h"
#include "runtime/startup.h"
#include "runtime/sysframe.h"
#include "runtime/vartable.h"

namespace chart {

namespace {

// User message value sent by the shutdown poster; WindowProc turns it into a quit.
constexpr int kShutdownMessage = 4;
// F2 key-up switches between these two modes; in setup mode keys also go to SetupKey and the wheel
// resizes the window.
constexpr int kModeNormal = 1, kModeSetup = 2;
constexpr uint32_t kSplashMs = 4000;

// The attribution panel (shown over the chart at (70, 70) after a click on the
// attribution line; its "OK" hides it again).
constexpr plat::CanvasRect kAttribution{70, 70, 470, 170};
// Placed at offset (200, 130) inside the attribution panel, so it covers x 270..339 and y
// 200..225.
constexpr plat::CanvasRect kAttributionOk{70 + 200, 70 + 130, 70, 26};

// Position and size are copied into the parameters only by Resize or by F3. The changed flag marks
// unsaved setup edits, and presentFailed keeps a present failure from being reported more than
// once.
struct ChartWindow {
    plat::WindowHandle handle = nullptr;
    int x = 100, y = 100, width = 600, height = 600;
    bool changed = false;
    int mode = kModeNormal;
    bool splashShown = false;
    bool keyTrace = false;
    bool attribution = false;
    int digit = 0;
    bool presentFailed = false;
};
ChartWindow g_win;
// Set after the message loop returns; the update thread checks it every 50 ms, so join waits at
// most about one step.
std::atomic<bool> g_stop{false};

// Asks for a paint from any thread; paints asked for before one is made are one.
void PostRepaint() {
    // Before the window exists the handle is null and the request is dropped.
    if (g_win.handle != nullptr) plat::InvalidateWindow(g_win.handle);
}

// Half-open test: the right and bottom edges lie outside the rectangle.
bool Inside(const plat::CanvasRect& r, int x, int y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

void DrawAttribution(plat::SurfaceHandle s) {
    const plat::CanvasRect& r = kAttribution;
    plat::FillRect(s, r, plat::Rgb(240, 240, 240));
    plat::FrameRect(s, r, kBlack, 1);
    plat::FontHandle f = ChartFont(5);
    const char* lines[] = {
        "Copyright Information",
        "OpenStreetMap cartography is licensed under the Creative Commons",
        "Attribution-ShareAlike 2.0 license.",
        "Map data \u00a9 OpenStreetMap contributors.",
        "Maps: Natural Earth (naturalearthdata.com), OurAirports (ourairports.com)",
        "Navigation data: x-plane-navdata (github.com/ptsmonteiro/x-plane-navdata)",
    };
    int y = r.y + 8;
    for (const char* line : lines) {
        plat::DrawText(s, f, r.x + 10, y, line, kBlack);
        y += 18;
    }
    plat::FillRect(s, kAttributionOk, plat::Rgb(210, 210, 210));
    plat::FrameRect(s, kAttributionOk, kBlack, 1);
    plat::DrawText(s, f, kAttributionOk.x + 26, kAttributionOk.y + 6, "OK", kBlack);
}

void Present(plat::SurfaceHandle s) {
    // A null surface means PaintChart drew nothing this time, so nothing is shown.
    if (s == nullptr) return;
    // The panel is drawn last onto the finished picture, so it covers the chart until OK is
    // clicked.
    if (g_win.attribution) DrawAttribution(s);
    // Only the first failure sets the error and alarm; the flag is never cleared, so later
    // failures stay silent.
    if (plat::PresentCanvas(g_win.handle, s) != 0 && !g_win.presentFailed) {
        g_win.presentFailed = true;
        rt::SetSysError(7);
        rt::SendAlarm(2, "BitBlt fail (2)");
        rt::SimLog("PaintChart() - BitBlt(10) fail\n");
    }
}

// The first paint: the catalog, the symbols and the start-up box.
void PaintFirst() {
    AuditCharts();
    // A missing symbol picture ends the process with the loader's code (111 to 113).
    if (const int code = LoadSymbols(Paths().workDir); code != 0) rt::FatalExit(code);
    PaintRequest request;
    request.clientWidth = g_win.width;
    request.clientHeight = g_win.height;
    Present(PaintSplash(request));
    // Blocks the window thread for the whole splash time; splashShown is set only afterwards, so
    // the next paint draws the chart.
    plat::SleepMs(kSplashMs);
    g_win.splashShown = true;
}

void PaintHandler() {
    if (!g_win.splashShown) {
        PaintFirst();
        return;
    }
    // A local snapshot of the window state; request.setup points at it and is valid only during
    // this call.
    SetupPanel panel{g_win.x, g_win.y, g_win.width, g_win.height, g_win.changed};
    PaintRequest request;
    request.clientWidth = g_win.width;
    request.clientHeight = g_win.height;
    request.setup = g_win.mode == kModeSetup ? &panel : nullptr;
    // Held while the view is written and the picture composed, so Update on the map thread cannot
    // run in the middle of a paint.
    std::lock_guard<std::mutex> lock(ChartLock());
    View().clientWidth = g_win.width;
    View().clientHeight = g_win.height;
    View().bezel = rt::Params().bezel;
    Present(Selection().noMap ? PaintNoChart(request) : PaintChart(request));
}

void Resize() {
    // Example: pressing N at the minimum width tries kMinClientSide - 1, which is clamped back to
    // kMinClientSide.
    g_win.width = std::clamp(g_win.width, kMinClientSide, rt::kMaxWindowSize);
    g_win.height = std::clamp(g_win.height, kMinClientSide, rt::kMaxWindowSize);
    rt::Params().width = g_win.width;
    rt::Params().height = g_win.height;
    plat::ResizeWindow(g_win.handle, g_win.width, g_win.height);
}

void SetupKey(int key) {
    if (g_win.keyTrace) rt::ShowMessage(g_win.handle, rt::Format("KEY: %d\n", key), "KEY");
    // Digits are stored and return early, so no repaint is asked for; KeyDown has already applied
    // keys 1 to 4 as scales.
    if (key >= '1' && key <= '9') {
        g_win.digit = key - '0';
        return;
    }
    switch (key) {
        case plat::vk::Left:
        case plat::vk::Up:
        case plat::vk::Right:
        case plat::vk::Down:
            // The nested conditional gives -1, +1 or 0, so Up and Down leave x unchanged; each
            // press moves the window one pixel.
            g_win.x += key == plat::vk::Left ? -1 : key == plat::vk::Right ? 1 : 0;
            g_win.y += key == plat::vk::Up ? -1 : key == plat::vk::Down ? 1 : 0;
            plat::MoveWindow(g_win.handle, g_win.x, g_win.y);
            g_win.changed = true;
            break;
        case 'B':
            rt::Params().bezel = !rt::Params().bezel;
            g_win.changed = true;
            break;
        case 'N':
        case 'W':
        case 'S':
        case 'T':
            // N narrows, W widens, S shortens and T heightens the window by one pixel.
            g_win.width += key == 'N' ? -1 : key == 'W' ? 1 : 0;
            g_win.height += key == 'S' ? -1 : key == 'T' ? 1 : 0;
            Resize();
            break;
        case plat::vk::OemPlus:
        case plat::vk::Add:
        case plat::vk::OemMinus:
        case plat::vk::Subtract: {
            // Plus keys (and wheel up) grow both sides by 1; minus keys shrink them by 1.
            const int step = key == plat::vk::OemPlus || key == plat::vk::Add ? 1 : -1;
            g_win.width += step;
            g_win.height += step;
            Resize();
            g_win.changed = true;
            break;
        }
        case 'Z':
            g_win.keyTrace = !g_win.keyTrace;
            break;
        case plat::vk::F2:
            g_win.mode = kModeNormal;
            break;
        case plat::vk::F3:
            rt::Params().winx = g_win.x;
            rt::Params().winy = g_win.y;
            rt::Params().width = g_win.width;
            rt::Params().height = g_win.height;
            // changed is cleared only when SaveParameters returns 0.
            if (rt::SaveParameters(g_win.handle, rt::OwnIdentity()->configName) == 0)
                g_win.changed = false;
            break;
        default:
            break;
    }
    // Every non-digit key reaches this line, unknown keys included.
    PostRepaint();
}

void KeyDown(int key) {
    if (key == plat::vk::Escape) {
        // Escape quits in either mode.
        plat::PostQuitMessage(0);
        return;
    }
    // F2 is ignored on key-down; the toggle happens on key-up, so auto-repeated key-downs cannot
    // flip the mode again.
    if (key == plat::vk::F2) return;
    if (key >= '1' && key <= '4') {
        // Keys 1 to 4 pick scale index 0 to 3 for the current seat, in both modes.
        const int scales = WithSeatScale(rt::GetCRi(var::MapScales), LeftSeat(), key - '1');
        rt::SetCRi(var::MapScales, scales, false);
    }
    if (g_win.mode == kModeSetup) SetupKey(key);
}

void Click(int x, int y) {
    // While the panel is shown, clicks outside OK are swallowed.
    if (g_win.attribution) {
        if (Inside(kAttributionOk, x, y)) {
            g_win.attribution = false;
            PostRepaint();
        }
        return;
    }
    // The hot zone is 101 px wide around the centre, y 11..79; with width 600 it covers x
    // 250..350.
    const int centre = g_win.width / 2;
    if (x >= centre - 50 && x <= centre + 50 && y >= 11 && y < 80) {
        g_win.attribution = true;
        PostRepaint();
    }
}

// The window procedure; false for what goes to the default procedure.
bool WindowProc(const plat::Event& ev) {
    switch (ev.type) {
        case plat::EventType::LeftDown:
            Click(ev.x, ev.y);
            return true;
        case plat::EventType::Wheel:
            // Ignored in normal mode; in setup mode it goes through the same path as the plus and
            // minus keys.
            if (g_win.mode == kModeSetup && ev.wheel != 0)
                SetupKey(ev.wheel > 0 ? plat::vk::OemPlus : plat::vk::OemMinus);
            return true;
        case plat::EventType::User:
            if (ev.user == kShutdownMessage) plat::PostQuitMessage(0);
            return true;
        case plat::EventType::KeyUp:
            // Other key-ups go to the default procedure.
            if (ev.key != plat::vk::F2) return false;
            g_win.mode = g_win.mode == kModeSetup ? kModeNormal : kModeSetup;
            PostRepaint();
            return true;
        case plat::EventType::Destroy:
            plat::PostQuitMessage(0);
            return true;
        case plat::EventType::Size: {
            // Only the minimum is applied here, not the maximum, and the parameters are left
            // unchanged.
            const plat::WindowRect r = plat::GetWindowRect(g_win.handle);
            g_win.width = std::max(r.width, kMinClientSide);
            g_win.height = std::max(r.height, kMinClientSide);
            return true;
        }
        case plat::EventType::Paint:
            PaintHandler();
            return true;
        case plat::EventType::KeyDown:
            KeyDown(ev.key);
            return true;
        default:
            return false;
    }
}

bool CreateChartWindow(const rt::ProgramIdentity& identity) {
    // A failed class registration ends the process with code 112.
    if (!plat::RegisterWindowClass(identity.windowClass)) rt::FatalExit(112);
    plat::WindowPlace place;
    place.className = identity.windowClass;
    place.title = "Chart";
    place.x = g_win.x;
    place.y = g_win.y;
    place.width = g_win.width;
    place.height = g_win.height;
    g_win.handle = plat::CreatePopupWindow(place);
    if (g_win.handle == nullptr) return false;
    // This first PaintHandler call shows the splash and returns only after kSplashMs.
    PaintHandler();  // showing the window paints it: the splash
    return true;
}

// Every 900 ms: clear the request flag and run one selection step.
void MapUpdateThread() {
    // The outer check ends the loop; the inner 50 ms slices make a stop take effect within one
    // slice.
    while (!g_stop.load()) {
        for (unsigned waited = 0; waited < kUpdatePeriodMs && !g_stop.load(); waited += 50)
            plat::SleepMs(50);
        if (g_stop.load()) break;
        if (rt::GetCRi(var::Request) != 0) rt::SetCRi(var::Request, 0);
        // The input is read before the lock is taken, so only Update runs under it.
        const AircraftInput input = ReadAircraftInput();
        std::lock_guard<std::mutex> lock(ChartLock());
        Update(input);
    }
}

int MessageLoop() {
    for (;;) {
        plat::Event ev;
        // A 100 ms timeout without an event just waits again.
        if (!plat::WaitEvent(ev, 100)) continue;
        if (ev.type == plat::EventType::Quit) return ev.code;
        // Events for other windows, and those WindowProc does not handle, go to the default
        // procedure.
        if (ev.window != g_win.handle || !WindowProc(ev)) plat::DefaultWindowProc(ev);
    }
}

}  // namespace

int RunChart(rt::Identity seat, int argc, char** argv) {
    const rt::ProgramIdentity& identity = rt::IdentityOf(seat);
    rt::BeginProgram(identity, argc, argv);

    // The three locks are registered before the navigation data is loaded and updated.
    rt::SetWayPointLock(rt::RegisterResource("WAYMutex"));
    rt::SetAirportLock(rt::RegisterResource("AIRMutex"));
    rt::SetNavAidLock(rt::RegisterResource("NAVMutex"));

    rt::LoadNavDatabase();
    rt::ApplyNavUpdates();

    ChartPaths& paths = Paths();
    // The working directory is cut to at most 499 characters.
    paths.workDir = plat::CurrentDirectory().substr(0, 499);
    paths.dataDir = DataDirectoryFor(paths.workDir);
    if (rt::Params().mapsDir[0] == '\0')
        rt::CopyText(rt::Params().mapsDir, DefaultMapsDir(paths.workDir));
    rt::SimLogF("Working Dir: %s\n", paths.workDir.c_str());

    rt::Parameters& p = rt::Params();
    // These defaults are written before ReadConfiguration runs.
    p.width = 600;
    p.height = 600;
    p.winx = 100;
    p.winy = 100;
    if (rt::ReadConfiguration(nullptr, identity.configName, false) != 0)
        rt::ConfigurationFailed("Parameter File Error", 50);
    g_win.x = p.winx;
    g_win.y = p.winy;
    // Only the minimum is applied here; the maximum is enforced by Resize.
    g_win.width = std::max(p.width, kMinClientSide);
    g_win.height = std::max(p.height, kMinClientSide);
    paths.mapsDir = ResolveMapsDir(rt::TextOf(p.mapsDir), paths.workDir);
    rt::SimLog("Parameter File successfully read\n");
    rt::StartConsole();

    // The loader and repainter are set before the window is created and before InitMaps.
    SetMapLoader(&LoadMap);
    SetRepainter(&PostRepaint);
    View().bezel = p.bezel;
    // If window creation fails, the program returns 0 without starting the map thread or UDP.
    if (!CreateChartWindow(identity)) return 0;

    plat::SleepMs(1000);
    rt::ShowStartupText(g_win.handle, 20, 20, "Starting Chart");
    {
        std::lock_guard<std::mutex> lock(ChartLock());
        InitMaps(paths.dataDir);
    }
    rt::SimLog("Chart list initialized\n");

    rt::SetShutdownPoster(
        [](plat::WindowHandle window) { plat::PostUserMessage(window, kShutdownMessage); });
    rt::SetOfflineStore(rt::OfflineStore::Snapshot);
    rt::InitUDP(g_win.handle, identity.monitorPort, identity.nodeId, p.ip.data(), p.mask.data(),
                rt::ProtocolMajor, rt::ProgramVersion);

    rt::StartProximityManagers(true, true, true);
    plat::SleepMs(3000);
    // The update thread starts 3 s after the proximity managers, and the loop starts 1 s after the
    // thread.
    std::thread mapThread(MapUpdateThread);
    plat::SleepMs(1000);

    const int code = MessageLoop();

    // Shutdown order: stop and join the map thread, then the proximity managers, UDP and the exit
    // hooks.
    g_stop.store(true);
    mapThread.join();
    rt::StopProximityManagers();
    rt::EndUDP();
    plat::RunExitHooks();
    return code;
}

}  // namespace chart
