// Scenario files of the manager: timed lines that set variables, fill the traffic
// blocks (standing or moving), fly the aircraft along a route of named points, send a
// flight plan, send text messages or order a shutdown (format in the README).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commgr/manager.h"
#include "runtime/geodesy.h"
#include "runtime/traffic.h"
#include "runtime/transfer.h"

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
    Shutdown,
    Fly,
    Plan
};

// Variables a flight sets: position, heading (both headings), altitude, airspeed and
// ground speed.
constexpr int kVarLatitude = 11;
constexpr int kVarLongitude = 12;
constexpr int kVarHeading = 5;
constexpr int kVarHeadingShown = 6;
constexpr int kVarAltitude = 54;
constexpr int kVarAirspeed = 8;
constexpr int kVarGroundSpeed = 2;
constexpr double kFlyPeriod = 1.0;  // seconds between positions unless "every" says

// A leg of a flight: to a point at a ground speed, reaching an altitude at its end.
struct FlightLeg {
    std::string name;
    rt::Position to;
    double knots = 0.0;
    double altitude = 0.0;  // feet
};
struct Flight {
    rt::Position start;
    double altitude = 0.0;  // feet at the start
    std::vector<FlightLeg> legs;
};
// Where a flight is after some seconds: along the great circle of its leg, at the
// leg's speed, its altitude changing evenly over the leg. Past the last leg it stands
// at the last point with speed 0 (arrived).
struct FlightState {
    rt::Position at;
    double heading = 0.0;  // the course flown now, degrees
    double altitude = 0.0;
    double knots = 0.0;
    bool arrived = false;
};
FlightState FlightAt(const Flight& flight, double seconds);

struct ScenarioLine {
    int lineNumber = 0;
    std::string source;  // the line as written
    double at = 0.0;     // seconds from the start
    double every = 0.0;  // repeat period in seconds; 0: once
    double until = 0.0;  // no repeat after this time; 0: for ever
    Action action = Action::SetInt;
    int index = 0;     // variable, or traffic block 262 / 263
    int intValue = 0;  // integer value or delta; alarm class of a message
    double realValue = 0.0;
    std::string text;  // text value or message
    int slot = 0;      // traffic record 0..19
    rt::TrafficRecord record;
    bool moving = false;  // the record moves on its heading at its speed from time at
    Flight flight;
    rt::TransferPlan plan;  // the flight plan of a plan line, its legs complete
};

// The record a traffic line sends at the elapsed seconds: a moving one has gone from
// its position along its heading at its speed since the line's time.
rt::TrafficRecord TrafficAt(const ScenarioLine& line, double elapsed);

// Reads a whole scenario; on a bad line false with "line N: why" in error. Lines
// "point NAME LAT LON" name positions for the fly and plan lines after them.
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
