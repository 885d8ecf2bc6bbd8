// Windows and their event queue. Keys arrive as Windows virtual-key codes, so that
// the key numbers the programs know hold on every keyboard. The knobs COCKPIT_INPUT
// (scripted input), COCKPIT_EXIT_AFTER and COCKPIT_SHOT are served here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/msgbox.h"

namespace plat {

// Virtual-key codes.
namespace vk {
constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Escape = 27,
              Space = 32, Prior = 33, Next = 34, End = 35, Home = 36, Left = 37, Up = 38,
              Right = 39, Down = 40, Insert = 45, Delete = 46, Numpad0 = 96, Multiply = 106,
              Add = 107, Subtract = 109, Decimal = 110, Divide = 111, F1 = 112, F2 = 113, F3 = 114,
              F12 = 123, OemSemicolon = 186, OemPlus = 187, OemComma = 188, OemMinus = 189,
              OemPeriod = 190, OemSlash = 191;
}  // namespace vk

enum class EventType { KeyDown, KeyUp, LeftDown, Wheel, Paint, Close, Destroy, Size, User, Quit };

struct Event {
    EventType type = EventType::Paint;
    WindowHandle window = nullptr;  // nullptr for Quit
    int key = 0;                    // KeyDown, KeyUp: virtual-key code
    int x = 0, y = 0;               // LeftDown: client pixels from the top-left
    int wheel = 0;                  // Wheel: +120 per notch away from the user
    int user = 0;                   // User: the message number
    int code = 0;                   // Quit: the exit code
};

struct WindowPlace {
    std::string className;
    std::string title;
    int x = 0, y = 0, width = 100, height = 100;
    bool topmost = false;
    bool hidden = false;  // made hidden: shown later with ShowWindow
    // With the window manager's frame (a thin border; SDL cannot ask for a frame without a
    // caption, so the manager may add one) instead of none.
    bool framed = false;
};

// Starts the video service once per class name; false when no window can be made
// (no video driver).
bool RegisterWindowClass(std::string_view className);

// A pop-up window without border (or framed, see WindowPlace) at x, y with a client area of
// width x height, shown at once unless made hidden (never shown on a screen while
// headless). nullptr on failure.
WindowHandle CreatePopupWindow(const WindowPlace& place);
// Destroys the window and queues its Destroy event.
void DestroyWindow(WindowHandle window);

void MoveWindow(WindowHandle window, int x, int y);
// Gives the window a new size. Like a swap chain, the picture keeps the size the window
// was made with, and each frame is stretched over the new size (the programs apply a new
// size by restarting).
void ResizeWindow(WindowHandle window, int width, int height);
void MinimiseWindow(WindowHandle window);
// Shows or hides the window. Showing a hidden window queues a paint for it.
void ShowWindow(WindowHandle window, bool show);
// False for a hidden or destroyed window.
bool WindowVisible(WindowHandle window);

struct WindowRect {
    int x = 0, y = 0, width = 0, height = 0;
};
WindowRect GetWindowRect(WindowHandle window);
const std::string& WindowClassName(WindowHandle window);

// The next waiting event, if any (does not wait). Also delivers the scripted input
// whose time has come, and Quit(0) once when COCKPIT_EXIT_AFTER has passed or
// SIGINT/SIGTERM arrived. Call from the thread that made the windows.
bool PeekEvent(Event& out);
// As PeekEvent, waiting at most timeoutMs for an event.
bool WaitEvent(Event& out, uint32_t timeoutMs);

// Thread-safe: asks for a Paint event of the window. Requests that come while one is waiting
// to be delivered are one with it, so a window thread gets one paint however often it is
// asked; headless too, where the system sends none. A hidden window gets its paint when it
// is shown.
void InvalidateWindow(WindowHandle window);

// Thread-safe: queue user message n for the window, or the quit message.
void PostUserMessage(WindowHandle window, int n);
void PostQuitMessage(int code);

// What the system does with an event nobody handled: Close destroys the window.
void DefaultWindowProc(const Event& event);

// The first window made by this process (the main window), or nullptr.
WindowHandle MainWindow();

struct DisplayMode {
    int width = 0, height = 0, refreshRate = 0;
};
// The modes of the display the window is on; false when they cannot be read.
bool ListDisplayModes(WindowHandle window, std::vector<DisplayMode>& out);
// The video driver in use ("x11", "wayland", "dummy"), or "none".
const char* VideoDriverName();

// Plain start-up text on the window, blue (0, 0, 255) on black (DejaVu Sans, 16 pixels): every
// line drawn so far is shown again with the new one, and the window is presented.
void DrawStatusText(WindowHandle window, int x, int y, std::string_view text);

}  // namespace plat
