// The event pump: SDL events, posted messages, scripted input and the end of the run turned
// into the events of the window thread.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/window.h"
#include "platform/window_impl.h"

namespace plat {

// Maps an SDL keycode to our virtual key code, or returns 0 when the key has no mapping, and
// PumpSdl drops such keys. Letters become 'A'..'Z' whatever the shift state, and digits become
// '0'..'9'. F1..F12 and keypad 1..9 are mapped by offset, so each of those ranges must be
// consecutive on both sides.
int VirtualKeyFromSdl(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
    if (k >= SDLK_F1 && k <= SDLK_F12) return vk::F1 + (k - SDLK_F1);
    // Keypad 1..9 follow Numpad0, and keypad 0 is handled in the switch below. For example,
    // SDLK_KP_3 gives vk::Numpad0 + 1 + 2, which is Numpad0 + 3.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return vk::Numpad0 + 1 + (k - SDLK_KP_1);
    switch (k) {
        case SDLK_BACKSPACE:
            return vk::Back;
        case SDLK_TAB:
            return vk::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return vk::Return;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return vk::Shift;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return vk::Control;
        case SDLK_LALT:
        case SDLK_RALT:
            return vk::Menu;
        case SDLK_ESCAPE:
            return vk::Escape;
        case SDLK_SPACE:
            return vk::Space;
        case SDLK_PAGEUP:
            return vk::Prior;
        case SDLK_PAGEDOWN:
            return vk::Next;
        case SDLK_END:
            return vk::End;
        case SDLK_HOME:
            return vk::Home;
        case SDLK_LEFT:
            return vk::Left;
        case SDLK_UP:
            return vk::Up;
        case SDLK_RIGHT:
            return vk::Right;
        case SDLK_DOWN:
            return vk::Down;
        case SDLK_INSERT:
            return vk::Insert;
        case SDLK_DELETE:
            return vk::Delete;
        case SDLK_KP_0:
            return vk::Numpad0;
        case SDLK_KP_MULTIPLY:
            return vk::Multiply;
        case SDLK_KP_PLUS:
            return vk::Add;
        case SDLK_KP_MINUS:
            return vk::Subtract;
        case SDLK_KP_PERIOD:
            return vk::Decimal;
        case SDLK_KP_DIVIDE:
            return vk::Divide;
        case SDLK_SEMICOLON:
            return vk::OemSemicolon;
        case SDLK_EQUALS:
            return vk::OemPlus;
        case SDLK_COMMA:
            return vk::OemComma;
        case SDLK_MINUS:
            return vk::OemMinus;
        case SDLK_PERIOD:
            return vk::OemPeriod;
        case SDLK_SLASH:
            return vk::OemSlash;
        default:
            return 0;
    }
}

namespace {

// Turns waiting SDL events into ours.
void PumpSdl(WindowSystem& s) {
    // Before video is up there is nothing to poll, so the SDL queue is left untouched.
    if (!s.videoUp) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        Event ev;
        switch (e.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                ev.window = FindWindowById(e.key.windowID);
                ev.key = VirtualKeyFromSdl(e.key.keysym.sym);
                // A key of a window we do not know, or a key with no virtual code, is skipped
                // without producing an event.
                if (ev.window == nullptr || ev.key == 0) continue;
                ev.type = e.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
                // Only the left button becomes an event. Other buttons, and button releases, are
                // dropped.
                if (e.button.button != SDL_BUTTON_LEFT) continue;
                ev.window = FindWindowById(e.button.windowID);
                ev.type = EventType::LeftDown;
                ev.x = e.button.x;
                ev.y = e.button.y;
                break;
            case SDL_MOUSEWHEEL:
                ev.window = FindWindowById(e.wheel.windowID);
                ev.type = EventType::Wheel;
                // Each wheel notch counts 120. For example, y = -2 gives -240. A purely horizontal
                // scroll gives 0 and is dropped.
                ev.wheel = e.wheel.y * 120;
                if (ev.wheel == 0) continue;
                break;
            case SDL_WINDOWEVENT: {
                Window* w = FindWindowById(e.window.windowID);
                if (w == nullptr) continue;
                ev.window = w;
                // An expose produces no event of its own here. It queues a paint straight onto the
                // local queue, and that paint merges with any paint already pending for the
                // window.
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    QueuePaint(w, true);
                    continue;
                } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    ev.type = EventType::Close;
                } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    // The window's size is stored before the Size event is queued, so the handler
                    // already reads the new size.
                    w->width = e.window.data1;
                    w->height = e.window.data2;
                    ev.type = EventType::Size;
                } else if (e.window.event == SDL_WINDOWEVENT_MOVED) {
                    // A move only updates the stored position and queues no event.
                    w->x = e.window.data1;
                    w->y = e.window.data2;
                    continue;
                } else {
                    continue;
                }
                break;
            }
            default:
                continue;
        }
        // The button and wheel cases do not check the window, so an event for an unknown window is
        // dropped here.
        if (ev.window == nullptr) continue;
        s.local.push_back(ev);
    }
}

// Loads the COCKPIT_INPUT script on the first call only. scriptRead is set even when the variable
// is unset or the file cannot be read, so the script is never retried. Each call then releases, in
// script order, every entry whose atMs has been reached. scriptNext only moves forward, so each
// entry is delivered once, and all entries due by now go out in the same call.
void FeedScript(WindowSystem& s) {
    if (!s.scriptRead) {
        s.scriptRead = true;
        const char* path = std::getenv("COCKPIT_INPUT");
        if (path != nullptr && path[0] != '\0') {
            std::string text, errors;
            if (!ReadWholeFile(path, text)) {
                std::fprintf(stderr, "COCKPIT_INPUT: cannot read %s\n", path);
            } else {
                s.script = ParseInputScript(text, &errors);
                if (!errors.empty())
                    std::fprintf(stderr, "COCKPIT_INPUT %s: %s", path, errors.c_str());
            }
        }
    }
    const uint32_t now = ProgramMs();
    while (s.scriptNext < s.script.size() && s.script[s.scriptNext].atMs <= now) {
        const ScriptedEvent& se = s.script[s.scriptNext++];
        Event ev;
        ev.window = se.window.empty() ? MainWindow() : FindWindowByName(se.window);
        // Quit is exempt because it never targets a window.
        if (ev.window == nullptr && !se.window.empty() && se.verb != ScriptedEvent::Verb::Quit) {
            // A misspelt name must not drive another window: the event is dropped, and
            // the name is reported once.
            if (s.unknownWindows.insert(se.window).second)
                ReportNote("COCKPIT_INPUT: no window has the title or class \"" + se.window +
                           "\"; its events are dropped");
            continue;
        }
        switch (se.verb) {
            case ScriptedEvent::Verb::Key:
                ev.type = EventType::KeyDown;
                ev.key = se.a;
                break;
            case ScriptedEvent::Verb::KeyUp:
                ev.type = EventType::KeyUp;
                ev.key = se.a;
                break;
            case ScriptedEvent::Verb::Click:
                ev.type = EventType::LeftDown;
                ev.x = se.a;
                ev.y = se.b;
                break;
            case ScriptedEvent::Verb::Wheel:
                ev.type = EventType::Wheel;
                ev.wheel = se.a;
                break;
            case ScriptedEvent::Verb::Close:
                ev.type = EventType::Close;
                break;
            case ScriptedEvent::Verb::Shot:
                // No event: the picture last presented is saved now.
                if (ev.window != nullptr) SaveShot(*ev.window, "-" + se.name);
                continue;
            case ScriptedEvent::Verb::Quit:
                ev.type = EventType::Quit;
                ev.window = nullptr;
                break;
        }
        // An entry with no window name still has no target when there is no main window, and then
        // it is dropped.
        if (ev.type != EventType::Quit && ev.window == nullptr) continue;
        s.local.push_back(ev);
    }
}

// Queues at most one Quit in the whole run, guarded by quitSent. It fires when a stop has been
// requested or when the run has passed the ExitAfterMs limit. For example, with a limit of 5000,
// the first pump at or after 5000 ms sends it.
void CheckEnd(WindowSystem& s) {
    if (s.quitSent) return;
    const auto limit = ExitAfterMs();
    if (StopRequested() || (limit && ProgramMs() >= *limit)) {
        s.quitSent = true;
        Event ev;
        ev.type = EventType::Quit;
        s.local.push_back(ev);
    }
}

}  // namespace

// Gathers new events in a fixed order: posted messages first, then SDL events, script entries and
// the end check. Everything is appended to the local queue, so anything already waiting there
// comes out first. Returns the first event that is not a paint, or a paint for a live, visible
// window. Paints that are skipped are consumed. Returns false when the queue runs empty.
bool PeekEvent(Event& out) {
    WindowSystem& s = Sys();
    {
        // Posted messages can come from other threads, so they are moved to the local queue under
        // the same lock their posters take.
        std::lock_guard<std::mutex> lock(s.postMutex);
        while (!s.posted.empty()) {
            s.local.push_back(s.posted.front());
            s.posted.pop_front();
        }
    }
    PumpSdl(s);
    FeedScript(s);
    CheckEnd(s);
    while (!s.local.empty()) {
        out = s.local.front();
        s.local.pop_front();
        if (out.type != EventType::Paint) return true;
        // Cleared before the paint runs: a request made while it paints gets a paint of its
        // own. A hidden window paints when it is shown; a destroyed one paints no more.
        out.window->paintPending = false;
        if (!out.window->destroyed && out.window->visible) return true;
    }
    return false;
}

// Polls until an event arrives, sleeping at most 10 ms between tries. A timeout of 25 gives sleeps
// of 10, 10 and 5 ms. A timeout of 0 means exactly one try. The unsigned subtraction keeps the
// elapsed time right when the tick count wraps.
bool WaitEvent(Event& out, uint32_t timeoutMs) {
    const uint32_t start = TickCount();
    while (true) {
        if (PeekEvent(out)) return true;
        uint32_t waited = TickCount() - start;
        if (waited >= timeoutMs) return false;
        SleepMs(std::min<uint32_t>(10, timeoutMs - waited));
    }
}

void QueuePaint(Window* window, bool local) {
    // The exchange sets the pending flag and reports its old value. So a window has at most one
    // Paint queued until PeekEvent clears the flag, and further requests until then are merged
    // into that one.
    if (window == nullptr || window->paintPending.exchange(true)) return;
    Event ev;
    ev.type = EventType::Paint;
    ev.window = window;
    // The local queue is pushed without the lock, so only the window thread may pass local = true.
    // Other callers go through the locked posted queue.
    if (local) {
        Sys().local.push_back(ev);
        return;
    }
    std::lock_guard<std::mutex> lock(Sys().postMutex);
    Sys().posted.push_back(ev);
}

void InvalidateWindow(WindowHandle window) {
    QueuePaint(window, false);
}

// A user message can be posted from any thread, and it reaches the window at the next PeekEvent.
void PostUserMessage(WindowHandle window, int n) {
    Event ev;
    ev.type = EventType::User;
    ev.window = window;
    ev.user = n;
    std::lock_guard<std::mutex> lock(Sys().postMutex);
    Sys().posted.push_back(ev);
}

// The Quit carries the exit code and no window, so it is never dropped for lack of a target.
void PostQuitMessage(int code) {
    Event ev;
    ev.type = EventType::Quit;
    ev.code = code;
    std::lock_guard<std::mutex> lock(Sys().postMutex);
    Sys().posted.push_back(ev);
}

// A Close destroys the window. Every other event is ignored.
void DefaultWindowProc(const Event& event) {
    if (event.type == EventType::Close) DestroyWindow(event.window);
}

}  // namespace plat
