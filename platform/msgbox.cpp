/*
 * Routes message boxes and platform notes to a sink, a dialog, standard error and a logger. The
 * sink and logger live behind g_mutex. Each report copies them under the lock and calls them only
 * after releasing it, so a sink or logger that sets either one does not deadlock.
 */
#include "platform/msgbox.h"

#include <SDL.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/process.h"

namespace plat {

namespace {
std::mutex g_mutex;
MessageBoxSink g_sink;
MessageBoxLogger g_logger = nullptr;
}  // namespace

void SetMessageBoxLogger(MessageBoxLogger logger) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_logger = logger;
}

void SetMessageBoxSink(MessageBoxSink sink) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sink = std::move(sink);
}

void ReportNote(std::string_view line) {
    MessageBoxLogger logger = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        logger = g_logger;
    }
    std::string text(line);
    // Each written line ends in exactly one added newline when it lacks one; an empty note becomes
    // "\n".
    if (text.empty() || text.back() != '\n') text.push_back('\n');
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    if (logger != nullptr) logger(text);
}

void ShowMessageBox(WindowHandle /*owner*/, std::string_view text, std::string_view caption) {
    MessageBoxSink sink;
    MessageBoxLogger logger = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        sink = g_sink;
        logger = g_logger;
    }
    // A set sink takes the box alone: nothing reaches standard error or the logger.
    if (sink) {
        sink(caption, text);
        return;
    }
    std::string cap(caption), txt(text);
    if (!Headless()) {
        // A nonzero result means SDL could not show the dialog.
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, cap.c_str(), txt.c_str(),
                                     nullptr) == 0)
            return;
        // No dialog could be shown: fall through to the headless report.
    }
    // Caption "Error" and text "Disk full" give "MessageBox [Error] Disk full\n".
    std::string line = "MessageBox [" + cap + "] " + txt;
    if (line.empty() || line.back() != '\n') line.push_back('\n');
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    if (logger != nullptr) logger(line);
}

}  // namespace plat
