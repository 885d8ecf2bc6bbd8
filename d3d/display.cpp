/*
 * Runs a display window: creating it, routing its events, drawing a timed splash and a move hint,
 * drawing the setup screen, and acting on setup keys. Setup keys move, resize, change the bezel of
 * or brighten the window, and save its settings. State shared across the process lives in g_setup:
 * Control held, key step, save flags and key-code display. In normal mode DisplayWindowProc passes
 * keys to the caller's handlers; in setup mode it passes them to SetupKey, or to the flipdeck
 * handler on nodes 26 and 27. A resize sets restartNeeded, and leaving setup with F2 then calls
 * RestartProgram.
 */
#include "d3d/display.h"

#include <algorithm>

#include "d3d/fonts.h"
#include "d3d/graphics.h"
#include "platform/process.h"
#include "runtime/config.h"
#include "runtime/fixedtext.h"
#include "runtime/identity.h"
#include "runtime/simlog.h"
#include "runtime/sysframe.h"

namespace d3d {

namespace {

// One instance for the whole process, shared by every window and reached through Setup().
SetupState g_setup;
void (*g_restartHook)() = nullptr;

constexpr int kShutdownMessage = 4;
constexpr double kSetupTextSize = 0.025;

// On nodes 26 and 27, setup keys go to the caller's flipdeck handler, the wheel is not handled,
// and no brightness row is drawn.
bool FlipdeckNode() {
    const int id = rt::OwnNodeId();
    return id == 26 || id == 27;
}

// Whole seconds since the start time, starting the clock on the first call.
int64_t SecondsShowing(int64_t& start) {
    // A start of 0 means the clock has not started, so the first call returns 0. The splash and
    // hint show while the result is 2 or less.
    const int64_t now = plat::WallSeconds();
    if (start == 0) start = now;
    return now - start;
}

// Moving only marks the settings as changed, which offers F3; it needs no restart.
void MovedBy(DisplayWindow& w, int dx, int dy) {
    w.x += dx;
    w.y += dy;
    plat::MoveWindow(w.handle, w.x, w.y);
    g_setup.changedSinceSave = true;
}

void ResizedBy(DisplayWindow& w, int dw) {
    w.width += dw;
    // The height follows the width at a fixed ratio: for example, a width of 220 gives a height of
    // 320.
    w.height = static_cast<int>(w.width * 1.4545455);
    plat::ResizeWindow(w.handle, w.width, w.height);
    // Unlike a move, a resize needs a restart, which F2 then performs.
    g_setup.saveOffered = true;
    g_setup.restartNeeded = true;
}

void Text(int colour, double x, double y, const DisplayWindow& w, std::string_view text,
          double size, bool left) {
    // left chooses left alignment at x; otherwise the text is right-aligned at x.
    DrawFontText(colour, static_cast<float>(x), static_cast<float>(y), w, text, size,
                 left ? TextAlign::Left : TextAlign::Right);
}

}  // namespace

SetupState& Setup() {
    return g_setup;
}

bool CreateDisplayWindow(DisplayWindow& window, const char* className, const char* title) {
    // A failure to register the class ends the process, whereas a failure to create the window
    // returns false.
    if (!plat::RegisterWindowClass(className)) {
        rt::SimLog("Unable to Register Class Main\n");
        plat::ExitProcess(112);
    }
    plat::WindowPlace place;
    place.className = className;
    place.title = title != nullptr ? title : className;
    place.x = window.x;
    place.y = window.y;
    place.width = window.width;
    place.height = window.height;
    place.topmost = ConfigOf(window).onTop;
    window.handle = plat::CreatePopupWindow(place);
    if (window.handle == nullptr) return false;
    // The window takes the size it actually got, which may differ from the one requested.
    const plat::WindowRect r = plat::GetWindowRect(window.handle);
    window.width = r.width;
    window.height = r.height;
    return true;
}

void RememberSetupEntrySize(DisplayWindow& window) {
    window.entryWidth = window.width;
    window.entryHeight = window.height;
}

void EnterSetupMode(DisplayWindow& window) {
    // The size on entry fixes the setup screen's layout, so the layout stays put while the window
    // is resized.
    RememberSetupEntrySize(window);
    window.mode = kModeSetup;
}

bool DisplayWindowProc(DisplayWindow& window, const plat::Event& ev,
                       const WindowKeyHandlers& handlers) {
    switch (ev.type) {
        case plat::EventType::KeyDown:
            // Control is tracked in every mode, and every KeyDown counts as handled.
            if (ev.key == plat::vk::Control) {
                g_setup.controlHeld = true;
            } else if (window.mode != kModeSetup) {
                if (handlers.normalKey != nullptr) handlers.normalKey(window, ev.key);
            } else if (ev.key == plat::vk::F2) {
                window.mode = kModeNormal;
                // The restart happens only if a resize was made during setup.
                if (g_setup.restartNeeded) RestartProgram();
            } else if (FlipdeckNode()) {
                if (handlers.flipdeckSetupKey != nullptr) handlers.flipdeckSetupKey(window, ev.key);
            } else {
                SetupKey(window, ev.key);
            }
            return true;
        case plat::EventType::KeyUp:
            // Key releases other than Control are left to the caller.
            if (ev.key != plat::vk::Control) return false;
            g_setup.controlHeld = false;
            return true;
        case plat::EventType::Destroy:
            plat::PostQuitMessage(0);
            return true;
        case plat::EventType::Size:
            return true;
        case plat::EventType::Wheel:
            // Wheel steps act like + and -, resizing by the current step.
            if (window.mode != kModeSetup || FlipdeckNode()) return false;
            if (ev.wheel > 0) SetupKey(window, plat::vk::Add);
            if (ev.wheel < 0) SetupKey(window, plat::vk::Subtract);
            return true;
        case plat::EventType::User:
            if (ev.user != kShutdownMessage) return false;
            plat::PostQuitMessage(0);
            return true;
        default:
            return false;
    }
}

// Returns true while the splash was drawn this call; after more than 2 seconds it marks the splash
// done and never draws it again.
bool DrawSplash(DisplayWindow& window) {
    if (window.splashDone) return false;
    if (SecondsShowing(window.splashStart) > 2) {
        window.splashDone = 1;
        return false;
    }
    const double w = window.width, h = window.height;
    // Six right-aligned lines are stacked downward from 0.8 of the height, 0.09 of the height
    // apart.
    const int y0 = static_cast<int>(0.8 * h), step = static_cast<int>(0.09 * h);
    const std::string version = rt::Format("VER. %d.%03d ", 1, rt::ProgramVersion);
    const struct {
        double x;
        std::string_view text;
    } lines[6] = {
        {0.64, "COCKPIT DISPLAY SUITE"}, {0.84, "BY ITS BUILDERS"}, {0.69, version},
        {0.72, "COCKPIT.EXAMPLE.ORG"},   {0.70, "FREE SOFTWARE"},   {0.72, "SEE THE LICENSE FILE"}};
    for (int n = 0; n < 6; ++n)
        Text(-kFontGreen, static_cast<int>(lines[n].x * w), y0 - n * step, window, lines[n].text,
             0.035, false);
    return true;
}

bool DrawMoveHint(DisplayWindow& window) {
    if (window.hintDone) return false;
    if (SecondsShowing(window.hintStart) > 2) {
        window.hintDone = 1;
        return false;
    }
    const double w = window.width, h = window.height;
    Text(-kFontGreen, 0.754 * w, 0.741 * h, window, "TO MOVE WINDOW", 0.04, false);
    Text(-kFontGreen, 0.83 * w, 0.741 * h - 0.16 * h, window, "LEFT CLICK ON WINDOW", 0.04, false);
    Text(-kFontGreen, 0.73 * w, 0.741 * h - 0.32 * h, window, "THEN PRESS F2", 0.04, false);
    return true;
}

void DrawSetupScreen(const DisplayWindow& window) {
    // A zero entry size means setup was not entered through EnterSetupMode, so the current size is
    // used.
    const double w = window.entryWidth > 0 ? window.entryWidth : window.width;
    const double h = window.entryHeight > 0 ? window.entryHeight : window.height;
    // Only a window wider than 300 gets the key help lines.
    const bool wide = w > 300;
    const double y0 = wide ? 0.87 * h : 0.77 * h, s = 0.055 * h;
    const int green = kFontGreen;
    auto label = [&](double y, std::string_view text) {
        Text(green, 0.43 * w, y, window, text, kSetupTextSize, false);
    };
    auto value = [&](double y, const std::string& text) {
        Text(green, 0.63 * w, y, window, text, kSetupTextSize, false);
    };
    auto left = [&](double y, std::string_view text) {
        Text(green, 0.15 * w, y, window, text, kSetupTextSize, true);
    };
    Text(green, 0.53 * w, y0, window, "SETUP", kSetupTextSize, false);

    const bool flipdeck = FlipdeckNode();
    double y = wide ? y0 - s : y0 - 2 * s;
    const struct {
        const char* name;
        int value;
    } rows[4] = {
        {"XLOC", window.x}, {"YLOC", window.y}, {"WIDTH", window.width}, {"HEIGHT", window.height}};
    for (const auto& row : rows) {
        label(y, row.name);
        value(y, rt::Format("%d", row.value));
        y -= s;
    }
    if (!flipdeck) {
        label(y, "BRIGHT");
        value(y, rt::Format("%4.2f", Drawing().brightness));
        y -= s;
    }
    if (wide) {
        y -= 1.6 * s;
        static const char* const kCduHelp[] = {
            "USE RIGHT, LEFT, UP, AND DOWN", "ARROWS TO MOVE WINDOW", "TO INCREASE WINDOW SIZE +",
            "TO DECREASE WINDOW SIZE -", "BRIGHTNESS INC - G, DEC - H"};
        static const char* const kFlipdeckHelp[] = {
            "USE RIGHT, LEFT, UP, AND DOWN", "ARROWS TO MOVE WINDOW",
            "TO INCREASE WINDOW WIDTH - W",  "TO DECREASE WINDOW WIDTH - N",
            "TO DECREASE WINDOW HEIGHT - S", "TO INCREASE WINDOW HEIGHT - T"};
        if (flipdeck) {
            for (const char* line : kFlipdeckHelp) left(y, line), y -= s;
        } else {
            for (const char* line : kCduHelp) left(y, line), y -= s;
        }
    }
    left(y, "F2 - DONE");
    y -= s;
    // F3 is listed only while there is something to save.
    if (g_setup.changedSinceSave || g_setup.saveOffered) {
        left(y, "F3 - SAVE");
        y -= s;
    }
    if (window.width >= 300) left(y, "MORE INFO IN DOCS");
}

void SetupKey(DisplayWindow& window, int vk) {
    namespace vk_ = plat::vk;
    // While switched on with Z, every key's code is shown in a message box before it is acted on.
    if (g_setup.showKeyCodes) rt::ShowMessage(window.handle, rt::Format("KEY: %d\n", vk), "KEY");
    // Digits set the step from 1 to 9 used by later moves and resizes; the digit codes lie inside
    // the range accepted below, so they fall through to the default case.
    if (vk >= '1' && vk <= '9') g_setup.step = vk - '0';
    // Any key code outside 37..189 is ignored after the digit check.
    if (vk < 37 || vk > 189) return;
    const int step = g_setup.step;
    DrawingState& d = Drawing();
    switch (vk) {
        case vk_::Left:
        case 'A':
            MovedBy(window, -step, 0);
            break;
        case vk_::Up:
        case 'W':
            MovedBy(window, 0, -step);
            break;
        case vk_::Right:
        case 'D':
            MovedBy(window, step, 0);
            break;
        case vk_::Down:
        case 'S':
            MovedBy(window, 0, step);
            break;
        case 'B':
            window.bezel = window.bezel ? 0 : 1;
            g_setup.changedSinceSave = true;
            break;
        case 'G':
            // Brightness changes in steps of 0.05, clamped to 0..1.5, and text brightness follows
            // it. This does not mark the settings as changed.
            d.brightness = std::max(0.0f, d.brightness - 0.05f);
            d.textBrightness = d.brightness;
            break;
        case 'H':
            d.brightness = std::min(1.5f, d.brightness + 0.05f);
            d.textBrightness = d.brightness;
            break;
        case 'Z':
            g_setup.showKeyCodes = !g_setup.showKeyCodes;
            break;
        case vk_::Add:
        case vk_::OemPlus:
            ResizedBy(window, step);
            break;
        case vk_::Subtract:
        case vk_::OemMinus:
            ResizedBy(window, -step);
            break;
        case vk_::F3:
            // The save flags are cleared only when the save returns 0.
            if (SaveWindowSettings(window) == 0) {
                g_setup.changedSinceSave = false;
                g_setup.saveOffered = false;
            }
            break;
        default:
            break;
    }
}

int SaveWindowSettings(DisplayWindow& window) {
    rt::Parameters& p = ConfigOf(window);
    p.winx = window.x;
    p.winy = window.y;
    p.width = window.width;
    p.height = window.height;
    // The bezel is written to the parameters only on nodes 26 and 27.
    if (FlipdeckNode()) p.bezel = window.bezel != 0;
    const int result = rt::SaveParametersFrom(window.handle, window.configName.data(), p);
    // A nonzero result is both shown in a message box and returned to the caller.
    if (result != 0) rt::ShowMessage(window.handle, "Error Writing Parameter File", "Info");
    return result;
}

void RestartProgram() {
    // The alarm goes out before either path. With a hook set, the hook runs and this returns
    // without exiting.
    rt::SendAlarm(3, "Restarting");
    if (g_restartHook != nullptr) {
        g_restartHook();
        return;
    }
    // If no new copy can be started, the failure is logged and the process still exits with 0.
    if (!plat::RestartSelf("-rx")) rt::SimLog("RestartProgram() - Unable to start a new copy\n");
    plat::ExitProcess(0);
}

void SetRestartHook(void (*hook)()) {
    g_restartHook = hook;
}

}  // namespace d3d
