/*
 * Starts and runs the cdu program. Start-up runs in a fixed order: shared mutexes, waypoint,
 * runway and procedure data, configuration, window and Direct3D, navigation data and checklist,
 * network, then textures and fonts. After that it starts the plan-sender and idle threads and the
 * proximity managers, and runs the message loop until a Quit event. The loop drains every pending
 * event, draws one frame and sleeps 100 ms. Teardown joins the threads before the managers, the
 * network and the graphics context are released. One global Program holds the window, the texture
 * indexes and the blinking-light state.
 */
#include "cdu/program.h"

#include <atomic>
#include <thread>

#include "cdu/cdustate.h"
#include "cdu/checklist.h"
#include "cdu/diversions.h"
#include "cdu/flightplan.h"
#include "cdu/keys.h"
#include "cdu/pageframe.h"
#include "cdu/pagetable.h"
#include "cdu/plansender.h"
#include "cdu/privatewpt.h"
#include "cdu/procstore.h"
#include "cdu/runwaydata.h"
#include "d3d/display.h"
#include "d3d/fonts.h"
#include "d3d/graphics.h"
#include "d3d/textures.h"
#include "platform/process.h"
#include "platform/window.h"
#include "runtime/config.h"
#include "runtime/fixedtext.h"
#include "runtime/identity.h"
#include "runtime/navdb.h"
#include "runtime/navupdate.h"
#include "runtime/netnode.h"
#include "runtime/proximity.h"
#include "runtime/simlog.h"
#include "runtime/startup.h"
#include "runtime/sysframe.h"
#include "runtime/vartable.h"

namespace cdu {

namespace {

// Posted to the window as a user message by the shutdown poster set in RunCdu.
constexpr int kShutdownMessage = 4;
// Read each frame: 0 hides the page and the plan-modified mark, leaving only the bezel and the
// status light.
constexpr int kAvionicsVar = 191;
// When this reads 0 while connected, its status light blinks.
constexpr int kInterfaceLinkVar = 271;
constexpr int kSimLinkVar = 270;
// Pause after each frame, so frames come at most ten times a second.
constexpr uint32_t kFrameMs = 100;
// Only printed to the console at start-up.
constexpr int kFlightPlanBlock = 960, kProcedureBlock = 2096;
// The bezels, lights and fonts.
constexpr const char* kResourceFile = "CDUData.dat";
// The setup mode: the common keys, with the brightness row.
constexpr d3d::SetupDescription kSetup{&d3d::SetupKey, true, d3d::kSetupKeyHelp};

// Each stays -1 until InitializeTextureIndexes looks it up; a negative index means the texture was
// not found.
struct Textures {
    int bezel737 = -1, bezel777 = -1, extras = -1, bezelPlain = -1, messages = -1;
};

// lastFlip is the tick of the last blink toggle; lightOn is the current blink half.
struct Program {
    d3d::DisplayWindow window;
    Textures tex;
    bool lightOn = true;
    uint32_t lastFlip = 0;
};
Program g;

// Draws start-up text at x 20; the steps use y 20 to 100 so each shows on its own row.
void Status(int y, const char* text) {
    rt::ShowStartupText(g.window.handle, 20, y, text);
}

// F2 opens setup mode; every other key goes to the CDU key handler.
void NormalKey(d3d::DisplayWindow& window, int vk) {
    if (vk == plat::vk::F2)
        d3d::EnterSetupMode(window);
    else
        CduTypedKey(vk);
}

// The first missing texture gives -1 ("CDU" or "CDU777"), -2, -3 or -4.
int InitializeTextureIndexes() {
    const int ctx = g.window.context;
    g.tex.bezel737 = d3d::FindTexture(ctx, "CDU");
    g.tex.bezel777 = d3d::FindTexture(ctx, "CDU777");
    g.tex.extras = d3d::FindTexture(ctx, "CDUExtras");
    g.tex.bezelPlain = d3d::FindTexture(ctx, "CDUBezel");
    g.tex.messages = d3d::FindTexture(ctx, "CDUMsgs");
    // Both bezels are required whichever CDU type is configured.
    if (g.tex.bezel737 < 0 || g.tex.bezel777 < 0) return -1;
    if (g.tex.extras < 0) return -2;
    if (g.tex.bezelPlain < 0) return -3;
    if (g.tex.messages < 0) return -4;
    return 0;
}

// u, v, tw, th choose a sub-rectangle of the texture; w, h scale the sprite and x, y place it at
// depth 0.1.
void DrawSprite(int texture, float u, float v, float tw, float th, double w, double h, double x,
                double y) {
    const int ctx = g.window.context;
    d3d::ResetWorld();
    d3d::ScaleWorld(static_cast<float>(w), static_cast<float>(h));
    d3d::TranslateWorld(static_cast<float>(x), static_cast<float>(y), 0.1f);
    d3d::SetTextureWindow(ctx, texture, u, v, tw, th);
    d3d::DrawTexture(ctx, texture);
}

// Which status light blinks: -1 none, else its texture column.
float StatusLightColumn() {
    // The checks run in order, so without a connection the first light blinks whatever the link
    // variables hold.
    if (!rt::Connected()) return 0.11f;
    if (rt::GetCRi(kInterfaceLinkVar) == 0) return 0.22f;
    if (rt::GetCRi(kSimLinkVar) == 0) return 0.335f;
    return -1.0f;
}

void DrawFrame() {
    d3d::DisplayWindow& win = g.window;
    const int ctx = win.context;
    const double w = win.width, h = win.height;
    d3d::ClearFrame(ctx);
    d3d::BeginSpriteFrame(ctx);
    d3d::BeginSprites(ctx);
    const int avionics = rt::GetCRi(kAvionicsVar);
    // Splash or move hint take the whole frame unless the reload flag is set; the move hint is
    // tried only when no splash was drawn.
    const bool screens = !rt::ReloadFlag() && (d3d::DrawSplash(win) || d3d::DrawMoveHint(win));
    if (!screens && win.mode == d3d::kModeSetup) {
        d3d::DrawSetupScreen(win, kSetup);
    } else if (!screens) {
        const int bezel = Cdu().CduType == kCdu777 ? g.tex.bezel777 : g.tex.bezel737;
        DrawSprite(bezel, 0, 0, 1, 1, w, h, 0.502 * w, 0.5 * h);
        if (avionics != 0) {
            // A modified plan selects another row (v 0.21 instead of 0.11) of the extras texture.
            const float v = Plan().PlanModified ? 0.21f : 0.11f;
            DrawSprite(g.tex.extras, 0.72f, v, 0.19f, 0.06f, 0.1 * w, 0.02 * h, 0.827 * w,
                       0.46 * h);
            DisplayPage();
        }
        const uint32_t now = plat::TickCount();
        // Unsigned subtraction stays correct across tick wrap; the light toggles after more than
        // 1000 ms, and only while the bezel is drawn.
        if (now - g.lastFlip > 1000) {
            g.lightOn = !g.lightOn;
            g.lastFlip = now;
        }
        const float column = StatusLightColumn();
        if (g.lightOn && column >= 0)
            DrawSprite(g.tex.messages, column, 0.11f, 0.076f, 0.63f, 0.027 * w, 0.117 * h, 0.08 * w,
                       0.245 * h);
    }
    d3d::EndSprites(ctx);
    d3d::EndSpriteFrame(ctx);
    d3d::PresentFrame(ctx);
}

int RepaintLoop() {
    const d3d::WindowKeyHandlers handlers{&NormalKey, kSetup};
    for (;;) {
        plat::Event ev;
        while (plat::PeekEvent(ev)) {
            // The quit code becomes RunCdu's return value.
            if (ev.type == plat::EventType::Quit) return ev.code;
            if (ev.window != g.window.handle) {
                plat::DefaultWindowProc(ev);
                continue;
            }
            if (ev.type == plat::EventType::LeftDown) {
                // Clicks are passed on only in normal mode; in setup mode they are dropped.
                if (g.window.mode == d3d::kModeNormal) CduMouseClick(g.window.handle, ev.x, ev.y);
                continue;
            }
            if (!d3d::DisplayWindowProc(g.window, ev, handlers)) plat::DefaultWindowProc(ev);
        }
        DrawFrame();
        plat::SleepMs(kFrameMs);
    }
}

// Polls once a second, so joining it can take up to a second after stop is set.
void IdleThread(const std::atomic<bool>* stop) {
    while (!stop->load()) plat::SleepMs(1000);
}

}  // namespace

int RunCdu(int argc, char** argv) {
    const rt::ProgramIdentity& identity = rt::IdentityOf(rt::Identity::Cdu);
    rt::BeginProgram(identity, argc, argv);

    // Registered before any data is loaded or any thread starts.
    rt::RegisterResource(DiskFPMutex());
    rt::RegisterResource(SysFPMutex());
    rt::RegisterResource(DiversionMutex());
    rt::SetAirportLock(rt::RegisterResource("AIRMutex"));

    LoadPrivateWayPoints();
    // Both are optional: without them no runways and only the pilot's own procedures.
    LoadRunwayData();
    LoadProcStore();

    d3d::DisplayWindow& win = g.window;
    rt::CopyText(win.configName, identity.configName);
    rt::Parameters& params = rt::Params();
    // Defaults that ReadConfiguration may override.
    params.winx = 10;
    params.winy = 15;
    params.width = 679;
    params.height = 1150;
    params.bezel = false;
    params.cduType = rt::CduType::B737;
    // A nonzero result is a failed read.
    if (rt::ReadConfiguration(nullptr, identity.configName, false) != 0)
        rt::ConfigurationFailed("Error in Parameter File", 10);
    win.x = params.winx;
    win.y = params.winy;
    win.width = params.width;
    win.height = params.height;
    win.bezel = params.bezel ? 1 : 0;
    // Without a custom aspect the width follows the height: 1150 × 0.6875 = 790.625, giving 790.
    if (!params.customAspect) win.width = static_cast<int>(win.height * 0.6875 + 0.1);
    rt::ConsolePrint("Parameter File has been read.\n");
    rt::StartConsole();
    Cdu().CduType = params.cduType == rt::CduType::B777 ? kCdu777 : kCdu737;
    SetMinRunwayLength(params.minRunwayLength);

    // Without a window the program returns 0 before any graphics or network start.
    if (!d3d::CreateDisplayWindow(win, identity.windowClass)) return 0;
    plat::SleepMs(1000);
    Status(20, "Starting CDU");
    const bool rotated = params.rot != rt::Rotation::None;
    if ((rotated ? d3d::InitDirect3DRotated(win) : d3d::InitDirect3D(win)) < 0) {
        rt::SimLog(rotated ? "Can't Initialize 3D Graphics (1)\n"
                           : "Can't Initialize 3D Graphics (0)\n");
        rt::FatalExit(0);
    }
    plat::SleepMs(500);
    Status(40, "DirectX Initialized");

    rt::LoadNavDatabase();
    rt::ApplyNavUpdates();
    // Only a level number that the file must not hold stops the program.
    if (const CheckListOutcome checklist = ReadCheckList(win.handle);
        checklist.result == CheckListResult::BadLevel) {
        rt::SimLogF("ReadCheckList() - Incorrect level: %s\n", checklist.lastLine.c_str());
        rt::ShowMessage(win.handle,
                        rt::Format("Incorrect level: %s. See Checklist documentaion.\n",
                                   checklist.lastLine.c_str()),
                        "Warning");
        plat::ExitProcess(1);
    }

    // Shutdown requests reach RepaintLoop's queue as kShutdownMessage posts to this window.
    rt::SetShutdownPoster(
        [](plat::WindowHandle window) { plat::PostUserMessage(window, kShutdownMessage); });
    rt::InitUDP(win.handle, identity.monitorPort, identity.nodeId, params.ip.data(),
                params.mask.data(), rt::ProtocolMajor, rt::ProgramVersion);
    Status(60, "Comms Started");

    if (!d3d::ReadResFile(win.context, win, kResourceFile)) {
        rt::SetSysError(rt::kErrProgram);
        rt::SendAlarm(3, "ReadRes File Error");
        rt::SimLog("Main() - ReadResFile() - returned error\n");
        rt::FatalExit(848);
    }
    Status(80, "Textures Loaded");
    // The code is -1 to -4 as InitializeTextureIndexes returns it and becomes the exit code.
    if (const int code = InitializeTextureIndexes(); code != 0) {
        const std::string text = rt::Format("Initialize Texture Indexes failure: %d", code);
        rt::ShowMessage(win.handle, text, "System Error");
        rt::SimLog(text + "\n");
        rt::FatalExit(code);
    }
    d3d::InitFonts(win.context);
    SetPageWindow(&win);
    Status(100, "Fonts Ready");
    rt::ConsolePrint(rt::Format("FSL: %d\n", kFlightPlanBlock));
    rt::ConsolePrint(rt::Format("PRS: %d\n", kProcedureBlock));

    // An empty plan, neither complete nor active, before the sender starts: a plan that it
    // takes over from another cdu in its first pass must not be marked afterwards.
    InitWorkingPlan();
    // One flag stops both threads.
    std::atomic<bool> stop{false};
    std::thread sender(SendFlightPlanThread, &stop);
    std::thread idle(IdleThread, &stop);
    rt::SetAdaptiveAirportRadius(true);
    rt::StartProximityManagers(false, false, true);
    StartClosestAirports();
    plat::SleepMs(1000);

    // Built from the final window size, after configuration and the aspect rule.
    BuildKeyTables(win.width, win.height);
    StartPages();
    ClearScratchpad();
    ClearErrorPad();

    const int code = RepaintLoop();

    // Threads are joined before the proximity managers and UDP stop, so neither thread is still
    // running when they go.
    stop.store(true);
    sender.join();
    idle.join();
    StopClosestAirports();
    rt::StopProximityManagers();
    rt::EndUDP();
    d3d::ReleaseContext(win.context);
    plat::RunExitHooks();
    return code;
}

}  // namespace cdu
