// Small helpers of the runtime's failure reporting.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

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

}  // namespace rt
