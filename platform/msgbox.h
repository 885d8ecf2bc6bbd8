// Message boxes: a real dialog on a display; headless, a line on standard error.
#pragma once

#include <functional>
#include <string_view>

namespace plat {

struct Window;  // a program window (the window service defines it)
using WindowHandle = Window*;

// Shows caption and text with an OK button and waits for it on a display. Headless
// (or without a display) the box is written to standard error and to the logger,
// and the call returns at once.
void ShowMessageBox(WindowHandle owner, std::string_view text, std::string_view caption);

// Where headless boxes are logged (the program's log); set once at start-up.
using MessageBoxLogger = void (*)(std::string_view line);
void SetMessageBoxLogger(MessageBoxLogger logger);

// A note of the platform layer itself (a knob it cannot follow, for instance): the line
// goes to standard error and to the logger above.
void ReportNote(std::string_view line);

// While set, every box goes to the sink only (no dialog, no stderr): for tests, and for
// readers whose complaints must not stop a start-up.
using MessageBoxSink = std::function<void(std::string_view caption, std::string_view text)>;
void SetMessageBoxSink(MessageBoxSink sink);

}  // namespace plat
