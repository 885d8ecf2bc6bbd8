/*
 * Runs the program log. SimLogInit picks a folder where a new file can be created, moves the
 * previous log to a backup and truncates the file. SimLog then appends time-stamped lines while
 * holding the log lock record. The first thread to log registers that lock record. Failures to
 * take or release the lock go to "Urgent.log" and the console and set the log-lock system error.
 * The path has a guard of its own, and readers get a copy of it.
 */
#include "runtime/simlog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/files.h"
#include "platform/process.h"
#include "runtime/fixedtext.h"
#include "runtime/resource.h"
#include "runtime/sysframe.h"

namespace rt {

namespace {

// A longer path keeps only its first 399 characters, so a 450-character path loses its last 51.
constexpr size_t kMaxLogPath = 399;

std::mutex g_pathMutex;  // guards g_logPath only; never held while logging
// This path holds until SimLogInit chooses one. It becomes empty when no folder accepts a new
// file, and then SimLog drops every line.
std::string g_logPath = "HLXCom.log";
// Set by SimLogInit. A SimLog call made while this is false runs SimLogInit with the default name
// first.
std::atomic<bool> g_logInitialised{false};
// ReportLogLockFailure's exchange lets only the first failure in the process write an urgent line;
// later failures write nothing.
std::atomic<bool> g_urgentMade{false};
ResourceRecord g_logLock = MakeResourceRecord("LogMutex");
// Recursive, so the log line written during registration can re-enter MakeLogLock on the same
// thread without deadlocking.
std::recursive_mutex g_logLockMaking;

// The log lock is registered by whichever thread logs first, exactly once. Registering
// logs a line itself, which comes back here on the same thread and finds the lock made.
void MakeLogLock() {
    std::lock_guard<std::recursive_mutex> making(g_logLockMaking);
    if (g_logLock.handle == nullptr) RegisterResource(g_logLock);
}

void SetPath(std::string path) {
    if (path.size() > kMaxLogPath) path.resize(kMaxLogPath);
    std::lock_guard<std::mutex> lock(g_pathMutex);
    g_logPath = std::move(path);
}

// Creates the file for writing and deletes it at once. Returns true only if the create succeeded.
bool CanCreate(const std::string& probe) {
    FILE* f = std::fopen(probe.c_str(), "w");
    if (f == nullptr) return false;
    std::fclose(f);
    plat::DeleteFile(probe);
    return true;
}

// The file is opened and closed for every line. A file that cannot be opened drops the line
// without any report.
void AppendLine(const std::string& path, std::string_view text) {
    FILE* f = std::fopen(path.c_str(), "a");
    if (f == nullptr) return;
    std::string stamp = TimeStamp();
    std::fputs(stamp.c_str(), f);
    std::fputc(' ', f);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

void ReportLogLockFailure(const char* text) {
    if (g_urgentMade.exchange(true)) return;
    SetSysError(kErrLogLock);
    UrgentLog(text);
}

}  // namespace

std::string LogPath() {
    std::lock_guard<std::mutex> lock(g_pathMutex);
    return g_logPath;
}

std::string TimeStamp() {
    plat::LocalTime t = plat::GetLocalTime();
    return Format("%02d:%02d:%02d:%03d ", t.hour, t.minute, t.second, t.millisecond);
}

bool SetLogPath(const char* name) {
    std::string cwd = plat::CurrentDirectory();
    // Tries the current directory first, then the fixed fallback folder, probing each with a test
    // file of the same name.
    if (CanCreate(plat::JoinPath(cwd, "Rgy036"))) {
        SetPath(plat::JoinPath(cwd, name));
        return true;
    }
    if (CanCreate(plat::NativePath("\\Orbena\\Rgy036"))) {
        SetPath(plat::NativePath(std::string("\\Orbena\\") + name));
        return true;
    }
    // With an empty path, SimLog returns before taking the lock.
    SetPath(std::string());
    return false;
}

void RotateLog(const std::string& path) {
    // A path of five characters or fewer, or a file that does not exist yet, is left alone.
    if (path.size() <= 5) return;
    FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) return;
    std::fclose(f);
    // Replaces the last four characters, so "HLXCom.log" becomes "HLXCom1.log". The old backup is
    // deleted first so the rename has a free target.
    std::string backup = path.substr(0, path.size() - 4) + "1.log";
    plat::DeleteFile(backup);
    plat::RenameFile(path, backup);
}

bool SimLogInit(const char* name) {
    if (!SetLogPath(name)) return false;
    const std::string path = LogPath();
    RotateLog(path);
    g_logInitialised = true;
    // Read before MakeLogLock, so the first line can tell a repeated init apart from the first
    // one.
    const bool already = g_logLock.handle != nullptr;
    MakeLogLock();
    // The file is truncated only while the log lock is held.
    if (!GetLogMutex("SimLogInit()")) {
        ReportLogLockFailure("SimLogInit() - Can't get LogMutex\n");
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) {
        ReleaseLogMutex("SimLogInit(3)");
        return false;
    }
    std::fputs(already ? "Log Started - Already initialized\n" : "Log started.\n", f);
    std::fclose(f);
    ReleaseLogMutex("SimLogInit(2)");
    return true;
}

void SimLog(std::string_view text) {
    if (LogPath().empty()) return;
    MakeLogLock();
    if (!GetLogMutex("SimLog")) {
        ReportLogLockFailure("SimLog() - Can't get LogMutex\n");
        return;
    }
    if (!g_logInitialised) SimLogInit("HLXDefault.log");
    // Read again because SimLogInit may have replaced or emptied the path.
    std::string path = LogPath();
    if (!path.empty()) AppendLine(path, text);
    ReleaseLogMutex("SimLog(2)");
}

void SimLogF(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = FormatV(fmt, args);
    va_end(args);
    SimLog(text);
}

void UrgentLog(std::string_view text) {
    // Uses neither the log lock nor the log path, so it still writes when the log itself is
    // failing. The file name is relative to the current directory.
    AppendLine("Urgent.log", text);
}

bool GetLogMutex(const char* caller) {
    if (g_logLock.handle == nullptr) {
        std::string msg = Format("GetMutex() - Null Mutex. Caller: %s\n", caller);
        ConsolePrint(msg);
        UrgentLog(msg);
        SetSysError(kErrLogLock);
        return false;
    }
    // Waits at most kLogLockWaitMs. On a timeout the message names the current holder as well as
    // the caller.
    if (!g_logLock.handle->Lock(kLogLockWaitMs)) {
        std::string msg =
            Format("Log Mutex time out. Holder: %s Caller: %s\n", LogMutexHolder().c_str(), caller);
        UrgentLog(msg);
        ConsolePrint(msg);
        SetSysError(kErrLogLock);
        return false;
    }
    // Recording the holder after the take lets a timed-out thread in GetLogMutex name who holds
    // the lock.
    SetHolder(g_logLock, caller);
    return true;
}

void ReleaseLogMutex(const char* caller) {
    const char* complaint = nullptr;
    if (g_logLock.handle == nullptr) {
        complaint = "ReleaseLogMutex() - Null Mutex. Caller: %s\n";
    } else if (g_logLock.handle->HeldByCurrentThread()) {
        // The holder is reset before the unlock, so the next taker never sees a stale name.
        SetHolder(g_logLock, "No Holder");
        g_logLock.handle->Unlock();
    } else {
        complaint = "ReleaseLogMutex() - Error. Caller: %s\n";
    }
    if (complaint != nullptr) {
        std::string msg = Format(complaint, caller);
        UrgentLog(msg);
        ConsolePrint(msg);
        SetSysError(kErrLogLock);
    }
}

std::string LogMutexHolder() {
    return HolderOf(g_logLock);
}

}  // namespace rt
