// The board update: once a second the traffic lists become board rows.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "flipdeck/board.h"
#include "runtime/traffic.h"
#include "runtime/vartable.h"

namespace flip {

constexpr int kAirborneList = rt::kTrafficAirborne;  // 262
constexpr int kGroundList = rt::kTrafficGround;      // 263

// The boards of the program: the main window's and, with two windows, the second's.
struct Boards {
    Board main;
    Board second;
    bool twoWindows = false;
    Board* Second() { return twoWindows ? &second : nullptr; }
    // The board that shows a traffic list.
    Board& For(int list) { return list == kGroundList && twoWindows ? second : main; }
};

using TrafficBlock = std::array<uint8_t, rt::kTrafficBlockSize>;

// Where the traffic lists come from.
class TrafficSource {
  public:
    virtual ~TrafficSource() = default;
    virtual bool Connected() = 0;
    // When the list's block is fresh: copies it, clears its fresh flag and says true.
    virtual bool TakeFresh(int list, TrafficBlock& block) = 0;
};

void ClearAllEntries(Boards& boards);

// One second's work at time now (seconds); testPattern: the debug topic "flipdeck".
void BoardUpdateTick(Boards& boards, TrafficSource& source, int64_t now, bool testPattern);

// Clears the entries, then runs BoardUpdateTick every second until stop is set.
void BoardUpdateThread(Boards& boards, TrafficSource& source, const std::atomic<bool>& stop);

}  // namespace flip
