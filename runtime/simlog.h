// The program log: one text file named after the program, written line by line
// under the log lock, and "Urgent.log" for trouble with the log itself.
#pragma once

#include <string>
#include <string_view>

namespace rt {

constexpr unsigned kLogLockWaitMs = 2500;

bool SimLogInit(const char* name);
void SimLog(std::string_view text);
void SimLogF(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void UrgentLog(std::string_view text);

bool SetLogPath(const char* name);
void RotateLog(const std::string& path);
std::string LogPath();

bool GetLogMutex(const char* caller);
void ReleaseLogMutex(const char* caller);
std::string LogMutexHolder();

// "hh:mm:ss:mmm " in local time.
std::string TimeStamp();

}  // namespace rt
