/*
 * Holds the process-wide state behind the platform's process services: the saved command line, a
 * stop flag set by signals or by request, the start instant for program time, and a list of exit
 * hooks. AddExitHook registers RunExitHooks with atexit on first use. ExitProcess calls
 * RunExitHooks directly before _Exit, which skips atexit, and a flag under the mutex limits the
 * hooks to one run. SetCommandLine must run before RestartSelf for the arguments to be repeated;
 * without it only the executable path is used. The COCKPIT_ environment knobs are read anew at
 * every call.
 */
#include "platform/process.h"

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

#include "platform/msgbox.h"

namespace plat {

namespace {
std::vector<std::string> g_args;
std::atomic<bool> g_stop{false};
// Set during static initialisation, so ProgramMs counts from then rather than from its first call.
const auto g_start = std::chrono::steady_clock::now();
std::mutex g_hookMutex;
std::vector<void (*)()> g_hooks;
bool g_hooksRun = false;
bool g_atexitSet = false;

// A signal handler: it only sets the atomic flag that StopRequested reads.
void OnStopSignal(int) {
    g_stop.store(true);
}
}  // namespace

uint32_t TickCount() {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // The cut to 32 bits keeps the low bits, so the count wraps after about 49.7 days (2^32 ms).
    return static_cast<uint32_t>(ms);
}

LocalTime GetLocalTime() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    ::localtime_r(&ts.tv_sec, &tm);
    LocalTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    // Nanoseconds become 0..999 ms; every field comes from the same clock reading, so they agree.
    t.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
    return t;
}

uint32_t ProgramMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now() - g_start).count());
}

int64_t WallSeconds() {
    return static_cast<int64_t>(std::time(nullptr));
}

void AddExitHook(void (*hook)()) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_hooks.push_back(hook);
    // Registers RunExitHooks only once, however many hooks are added.
    if (!g_atexitSet) {
        g_atexitSet = true;
        std::atexit(&RunExitHooks);
    }
}

void RunExitHooks() {
    std::vector<void (*)()> hooks;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        // A normal end of main reaches the hooks through atexit, and ExitProcess calls them
        // itself; this flag keeps either path from running them twice.
        if (g_hooksRun) return;
        g_hooksRun = true;
        // The hooks run from a copy, without the mutex held, so a hook may add another hook
        // without deadlocking; hooks added after this point never run.
        hooks = g_hooks;
    }
    for (auto hook : hooks) hook();
}

bool RestartSelf(const std::string& extraArg) {
    std::vector<std::string> args = g_args;
    if (args.empty()) args.push_back(ExecutablePath());
    // Example: args {prog, --x} with extraArg --x stay as they are, and {prog} becomes {prog,
    // --x}; a lone program name is never taken for extraArg.
    if (args.size() < 2 || args.back() != extraArg) args.push_back(extraArg);
    const std::string exe = ExecutablePath();
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The same environment, but the scripted input was this copy's to play.
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "COCKPIT_INPUT=", 14) != 0) envp.push_back(*e);
    envp.push_back(nullptr);
    // Taken before fork: the child polls getppid until it differs from this value, which happens
    // once this process has ended.
    const pid_t parent = ::getpid();
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // Wait (at most 10 s) until the old copy has gone and this one is re-parented.
        for (int i = 0; i < 1000 && ::getppid() == parent; ++i) ::usleep(10000);
        ::execve(exe.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    // True only means the fork succeeded; a failed execve shows only as the child's exit status
    // 127.
    return true;
}

void SleepMs(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void ExitProcess(int code) {
    RunExitHooks();
    if (code < 0 || code > 255) std::fprintf(stderr, "exit code %d\n", code);
    std::fflush(nullptr);
    // _Exit runs neither atexit handlers nor static destructors, which is why the hooks ran above.
    std::_Exit(code);
}

void SetCommandLine(int argc, char** argv) {
    g_args.clear();
    for (int i = 0; i < argc; ++i) g_args.emplace_back(argv[i] != nullptr ? argv[i] : "");
}

const std::vector<std::string>& CommandLine() {
    return g_args;
}

std::string ExecutablePath() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink writes no terminating null, hence the explicit length; on failure the first
    // argument serves instead.
    if (n <= 0) return g_args.empty() ? std::string() : g_args[0];
    return std::string(buf, static_cast<size_t>(n));
}

bool Headless() {
    const char* h = std::getenv("COCKPIT_HEADLESS");
    if (h != nullptr && h[0] == '1') return true;
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x == nullptr || x[0] == '\0') && (w == nullptr || w[0] == '\0');
}

std::optional<double> ExitAfterSeconds() {
    static std::atomic<bool> noted{false};
    const char* s = std::getenv("COCKPIT_EXIT_AFTER");
    if (s == nullptr || s[0] == '\0') return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(s, &end);
    // Text after the number is accepted, so "2.5s" reads as 2.5.
    if (end == s || !(v > 0)) return std::nullopt;  // NaN too
    if (v > kMaxExitAfterSeconds) {
        // exchange lets only the first caller, even among threads, write the note.
        if (!noted.exchange(true)) {
            char note[160];
            std::snprintf(note, sizeof note,
                          "COCKPIT_EXIT_AFTER=%.40s is too long: the program ends after %.0f "
                          "seconds",
                          s, kMaxExitAfterSeconds);
            ReportNote(note);
        }
        v = kMaxExitAfterSeconds;
    }
    return v;
}

std::optional<uint32_t> ExitAfterMs() {
    const auto seconds = ExitAfterSeconds();
    if (!seconds) return std::nullopt;
    // Example: 1.5 s gives 1500 ms. The cap keeps the product within uint32_t, since 2 592 000 000
    // is less than 4 294 967 295.
    return static_cast<uint32_t>(std::llround(*seconds * 1000.0));
}

void InstallStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    // sa_flags stays 0, without SA_RESTART, so a blocking call interrupted by the signal fails
    // with EINTR.
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
}

bool StopRequested() {
    return g_stop.load();
}
void RequestStop() {
    g_stop.store(true);
}

}  // namespace plat
