// A tiny windowed program for the knob tests: prints every input event it gets and
// presents a blue frame per pass until the quit message.
#include <cstdio>

#include "platform/process.h"
#include "platform/sprites.h"
#include "platform/window.h"

int main(int argc, char** argv) {
    plat::SetCommandLine(argc, argv);
    if (!plat::RegisterWindowClass("ProbeWin")) return 3;
    plat::WindowSpec spec{"ProbeWin", "Probe", 0, 0, 40, 30, false};
    plat::WindowHandle w = plat::CreatePopupWindow(spec);
    if (w == nullptr) return 4;
    while (true) {
        plat::Event ev;
        while (plat::PeekEvent(ev)) {
            switch (ev.type) {
                case plat::EventType::KeyDown:
                    std::printf("key %d\n", ev.key);
                    break;
                case plat::EventType::LeftDown:
                    std::printf("click %d %d\n", ev.x, ev.y);
                    break;
                case plat::EventType::Wheel:
                    std::printf("wheel %d\n", ev.wheel);
                    break;
                case plat::EventType::Quit:
                    std::printf("quit %d\n", ev.code);
                    return ev.code;
                default:
                    break;
            }
        }
        plat::ClearFrame(w, 0, 0, 255);
        plat::PresentFrame(w);
        plat::SleepMs(20);
    }
}
