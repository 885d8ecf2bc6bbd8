// Scenario files of the manager: timed lines that set variables, fill the traffic
// blocks, send text messages or order a shutdown (format in the README).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commgr/manager.h"
#include "runtime/traffic.h"

namespace cm {

enum class Action {
    SetInt,
    AddInt,
    SetReal,
    AddReal,
    SetText,
    Traffic,
    ClearTraffic,
    Message,
    Shutdown
};

struct ScenarioLine {
    int lineNumber = 0;
    std::string source;  // the line as written
    double at = 0.0;     // seconds from the start
    double every = 0.0;  // repeat period in seconds; 0: once
    Action action = Action::SetInt;
    int index = 0;     // variable, or traffic block 262 / 263
    int intValue = 0;  // integer value or delta; alarm class of a message
    double realValue = 0.0;
    std::string text;  // text value or message
    int slot = 0;      // traffic record 0..19
    rt::TrafficRecord record;
};

// Reads a whole scenario; on a bad line false with "line N: why" in error.
bool ParseScenario(std::string_view text, const rt::VarTable& types,
                   std::vector<ScenarioLine>& lines, std::string& error);

// Plays the lines against the manager as their times come.
class ScenarioPlayer {
  public:
    explicit ScenarioPlayer(std::vector<ScenarioLine> lines) : lines_(std::move(lines)) {
        next_.reserve(lines_.size());
        for (const auto& l : lines_) next_.push_back(l.at);
    }
    // Runs every line due at the elapsed seconds; true once a shutdown was played.
    bool Play(double elapsed, Manager& manager);
    bool Finished() const;

  private:
    std::vector<ScenarioLine> lines_;
    std::vector<double> next_;  // next time of each line; negative: done
};

}  // namespace cm
