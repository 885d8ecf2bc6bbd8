// A tiny windowed program for the knob tests: prints every input event it gets and
// presents a blue frame per pass until the quit message; what the platform layer logs
// goes into "probe.log". With the argument "restart"
// it starts a new copy of itself with "-rx" and ends; a copy started with "-rx" writes
// its arguments into "restarted.txt" and ends. With the argument "canvas" it also has a
// hidden framed window "ProbeCmd" (title "Orbena"), shown by the key S: it paints a canvas
// (green, "HELLO" in black) on each Paint event and prints "paint"; its events are printed
// with its class after them.
#include <cstdio>
#include <string>

#include "platform/canvas.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/sprites.h"
#include "platform/window.h"

namespace {
void LogLine(std::string_view line) {
    if (FILE* f = std::fopen("probe.log", "a")) {
        std::fwrite(line.data(), 1, line.size(), f);
        std::fclose(f);
    }
}
}  // namespace

int main(int argc, char** argv) {
    plat::SetCommandLine(argc, argv);
    plat::SetMessageBoxLogger(&LogLine);
    const auto& args = plat::CommandLine();
    if (args.back() == "-rx") {
        FILE* f = std::fopen("restarted.txt", "w");
        if (f == nullptr) return 5;
        for (size_t i = 1; i < args.size(); ++i) std::fprintf(f, "%s ", args[i].c_str());
        std::fclose(f);
        return 0;
    }
    if (args.size() > 1 && args[1] == "restart") {
        if (!plat::RestartSelf("-rx")) return 6;
        plat::ExitProcess(0);
    }
    if (!plat::RegisterWindowClass("ProbeWin")) return 3;
    plat::WindowPlace place{"ProbeWin", "Probe", 0, 0, 40, 30, false};
    plat::WindowHandle w = plat::CreatePopupWindow(place);
    if (w == nullptr) return 4;
    plat::WindowHandle cmd = nullptr;
    plat::SurfacePtr picture;
    plat::FontPtr font;
    if (args.size() > 1 && args[1] == "canvas") {
        if (!plat::RegisterWindowClass("ProbeCmd")) return 3;
        plat::WindowPlace second{"ProbeCmd", "Orbena", 0, 0, 30, 20, false};
        second.hidden = true;
        second.framed = true;
        cmd = plat::CreatePopupWindow(second);
        picture.reset(plat::CreateSurface(30, 20));
        font.reset(plat::CreateFont("Arial", 12, 700));
        if (cmd == nullptr || !picture || !font) return 4;
    }
    auto from = [w](const plat::Event& ev) {
        return ev.window == w ? std::string() : " " + plat::WindowClassName(ev.window);
    };
    while (true) {
        plat::Event ev;
        while (plat::PeekEvent(ev)) {
            switch (ev.type) {
                case plat::EventType::KeyDown:
                    std::printf("key %d%s\n", ev.key, from(ev).c_str());
                    if (cmd != nullptr && ev.key == 'S') plat::ShowWindow(cmd, true);
                    break;
                case plat::EventType::LeftDown:
                    std::printf("click %d %d%s\n", ev.x, ev.y, from(ev).c_str());
                    break;
                case plat::EventType::Wheel:
                    std::printf("wheel %d\n", ev.wheel);
                    break;
                case plat::EventType::Quit:
                    std::printf("quit %d\n", ev.code);
                    return ev.code;
                case plat::EventType::Paint:
                    if (ev.window != cmd) break;
                    std::printf("paint%s\n", from(ev).c_str());
                    plat::FillRect(picture.get(), {0, 0, 30, 20}, plat::Rgb(0, 200, 0));
                    plat::DrawText(picture.get(), font.get(), 1, 2, "HELLO", 0);
                    plat::PresentCanvas(cmd, picture.get());
                    break;
                default:
                    break;
            }
        }
        plat::ClearFrame(w, 0, 0, 255);
        plat::PresentFrame(w);
        plat::SleepMs(20);
    }
}
