// Small helpers of the runtime's failure reporting.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "runtime/linelimit.h"
#include "runtime/simlog.h"
#include "runtime/sysframe.h"

namespace rt {

// A message family reported once per process.
struct ReportedOnce {
    std::atomic<bool> done{false};
    bool First() { return !done.exchange(true); }
    void Reset() { done.store(false); }
};

// Sets the system error code and sends the text message of the alarm class.
inline void RaiseAlarm(int32_t sysError, int alarmClass, std::string_view text) {
    SetSysError(sysError);
    SendAlarm(alarmClass, text);
}

// The same and a log line, for a fault that a sender can repeat at will: the error
// code is set every time, the alarm and the line within the bounds of their kind.
inline void RaiseAlarmLimited(LineLimit& kind, int32_t sysError, int alarmClass,
                              std::string_view text, std::string_view logLine) {
    SetSysError(sysError);
    if (!AdmitLine(kind)) return;
    SendAlarm(alarmClass, text);
    SimLog(logLine);
}

}  // namespace rt
