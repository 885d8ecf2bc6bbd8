/*
 * Parses scenario text into ScenarioLine records, then plays them against the Manager as time
 * advances. ParseScenario reads the text line by line and skips blank and '#' lines. "point" lines
 * fill a name-to-position map that lives only for the parse, so a point must come before any fly
 * or plan line that uses it; every other line goes through ParseLine into the output vector. Plan
 * serials count from 1 in file order. ScenarioPlayer::Play runs each line whose next time has
 * come, then reschedules or retires it, taking fly positions from FlightAt and moving traffic from
 * TrafficAt.
 */
#include "commgr/scenario.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "runtime/fixedtext.h"
#include "runtime/wire.h"

namespace cm {

namespace {

// Accepts only a string that strtod consumes whole and whose value is finite: "12.5" passes, while
// "12x", "" and "inf" fail. v is written even when the result is false.
bool ToDouble(const std::string& s, double& v) {
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(v);
}

// The same whole-string rule in base 10, also rejecting values outside the int32 range; v is left
// untouched on failure.
bool ToInt(const std::string& s, int& v) {
    char* end = nullptr;
    long l = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || end != s.c_str() + s.size() || l < INT32_MIN || l > INT32_MAX) return false;
    v = static_cast<int>(l);
    return true;
}

// Takes what is left of the stream's line with leading blanks and tabs trimmed; empty when only
// whitespace remains. Used both to catch extra words and to take a message's free text.
std::string Rest(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    const size_t b = rest.find_first_not_of(" \t");
    return b == std::string::npos ? std::string() : rest.substr(b);
}

// "-" stands for an empty text.
std::string Word(const std::string& w) {
    return w == "-" ? std::string() : w;
}

// Traffic texts may fill their whole field, without a terminator; longer ones are cut.
template <size_t N>
void Fill(std::array<char, N>& field, const std::string& word) {
    // Zeroing first means a shorter text ends in zeros; a longer one is cut to N characters with
    // no terminator, so "ABCDEFGHIJ" in an 8-character field keeps "ABCDEFGH".
    const std::string text = Word(word);
    field.fill(0);
    std::copy_n(text.begin(), std::min(N, text.size()), field.begin());
}

using Points = std::map<std::string, rt::Position, std::less<>>;

constexpr size_t kPointNameMax = 9;  // what a plan leg's name holds
constexpr size_t kFlightNumberMax = 7;
// The cap on a plan line's point count, checked in ParsePlan.
constexpr int kPlanPointsMax = rt::kPlanLegCount - 1;  // a valid plan has 1..29 legs

// Each error path assigns why and yields false through the comma expression. An empty lon means
// fewer than three words were given.
bool ParsePoint(std::istringstream& in, Points& points, std::string& why) {
    std::string name, lat, lon;
    rt::Position p;
    in >> name >> lat >> lon;
    if (lon.empty() || !ToDouble(lat, p.latitude) || !ToDouble(lon, p.longitude))
        return why = "point wants a name, a latitude and a longitude", false;
    if (name.size() > kPointNameMax) return why = "a point name holds at most 9 characters", false;
    if (std::fabs(p.latitude) > 90 || std::fabs(p.longitude) > 180)
        return why = "a latitude -90..90 and a longitude -180..180 expected", false;
    // emplace leaves the map unchanged for a name already present, so a second definition is an
    // error rather than an overwrite.
    if (!points.emplace(name, p).second) return why = "point " + name + " is named twice", false;
    if (!Rest(in).empty()) return why = "more words than the command takes", false;
    return true;
}

bool FindPoint(const Points& points, const std::string& name, rt::Position& p, std::string& why) {
    const auto it = points.find(name);
    if (it == points.end())
        return why = "unknown point \"" + name + "\" (a point line names it first)", false;
    p = it->second;
    return true;
}

// fly START ALT (POINT KNOTS ALT)...
bool ParseFly(std::istringstream& in, const Points& points, Flight& f, std::string& why) {
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    // The word count must be 2 + 3k with k of at least 1: 5 words give one leg and 8 give two,
    // while 6 or 7 are rejected.
    if (w.size() < 5 || (w.size() - 2) % 3 != 0)
        return why =
                   "fly wants a start point and its altitude, then point, speed and altitude "
                   "for every leg",
               false;
    if (!FindPoint(points, w[0], f.start, why)) return false;
    if (!ToDouble(w[1], f.altitude)) return why = "bad altitude " + w[1], false;
    for (size_t i = 2; i < w.size(); i += 3) {
        FlightLeg leg;
        leg.name = w[i];
        if (!FindPoint(points, w[i], leg.to, why)) return false;
        // The speed must be positive because FlightAt divides the leg distance by it.
        if (!ToDouble(w[i + 1], leg.knots) || leg.knots <= 0)
            return why = "a speed above 0 knots expected, not " + w[i + 1], false;
        if (!ToDouble(w[i + 2], leg.altitude)) return why = "bad altitude " + w[i + 2], false;
        f.legs.push_back(leg);
    }
    return true;
}

// plan FLIGHTNUMBER POINT...: an active, complete plan of serial `serial`, its legs
// with the course and distance to the next point as the cdu computes them.
bool ParsePlan(std::istringstream& in, const Points& points, int32_t serial, rt::TransferPlan& plan,
               std::string& why) {
    std::string number;
    std::vector<std::string> names;
    in >> number;
    for (std::string word; in >> word;) names.push_back(word);
    // Checked before any field is written, so a bad count leaves plan untouched.
    if (names.empty() || names.size() > kPlanPointsMax)
        return why = "plan wants a flight number (- for none) and 1 to 29 points", false;
    number = Word(number);
    if (number.size() > kFlightNumberMax)
        return why = "a flight number holds at most 7 characters", false;
    // Reset so that no legs or flags from an earlier use of this plan remain.
    plan = rt::TransferPlan{};
    plan.header.legCount = static_cast<int32_t>(names.size());
    plan.header.serial = serial;
    plan.header.complete = 1;
    plan.header.active = 1;
    rt::CopyText(std::span<char>(plan.header.flightNumber), number);
    for (size_t i = 0; i < names.size(); ++i) {
        rt::Position p;
        if (!FindPoint(points, names[i], p, why)) return false;
        rt::PlanLeg& leg = plan.legs[i];
        leg.latitude = p.latitude;
        leg.longitude = p.longitude;
        leg.serial = serial;
        leg.index = static_cast<int16_t>(i);
        // -1 in reserved0 marks that no time to the next point is known, since a plan line carries
        // no speed.
        leg.reserved0 = -1;  // time to the next point: none without a speed
        rt::CopyText(std::span<char>(leg.name), names[i]);
    }
    // Only the legs actually filled are passed, so the unused legs keep their zeroed values.
    rt::SetCoursesToNext(std::span(plan.legs).first(names.size()));
    return true;
}

// The grammar is TIME [every PERIOD [until TIME]] COMMAND ARGS. Except for the point lines handled
// by ParseScenario, each command fills only the fields of l that it uses.
bool ParseLine(const std::string& raw, const rt::VarTable& types, const Points& points,
               int32_t& planSerial, ScenarioLine& l, std::string& why) {
    std::istringstream in(raw);
    std::string word;
    in >> word;
    if (!ToDouble(word, l.at) || l.at < 0) return why = "a time in seconds comes first", false;
    in >> word;
    if (word == "every") {
        std::string p;
        in >> p;
        if (!ToDouble(p, l.every) || l.every <= 0)
            return why = "every wants a positive period", false;
        in >> word;
        if (word == "until") {
            in >> p;
            // For example, "10 every 5 until 30" runs at 10, 15, 20, 25 and 30. After the run at
            // 30 the next time is 35, which is past until, so Play retires the line.
            if (!ToDouble(p, l.until) || l.until <= l.at)
                return why = "until wants a time after the line's own", false;
            in >> word;
        }
    }
    auto variable = [&](int type) {
        std::string idx;
        in >> idx;
        // The index must be within 0..STD_VAR_COUNT-1 before types is read. Short-circuit
        // evaluation ensures this, and the variable's declared type must then match the command.
        if (!ToInt(idx, l.index) || l.index < 0 || l.index >= rt::STD_VAR_COUNT ||
            types[l.index].type != type)
            return why = "index " + idx + " is not a variable of this type", false;
        return true;
    };
    std::string value;
    if (word == "int" || word == "add") {
        l.action = word == "int" ? Action::SetInt : Action::AddInt;
        if (!variable(rt::kVarInteger)) return false;
        in >> value;
        if (!ToInt(value, l.intValue)) return why = "an integer value is missing", false;
    } else if (word == "real" || word == "addreal") {
        l.action = word == "real" ? Action::SetReal : Action::AddReal;
        if (!variable(rt::kVarReal)) return false;
        in >> value;
        if (!ToDouble(value, l.realValue)) return why = "a real value is missing", false;
    } else if (word == "text") {
        l.action = Action::SetText;
        if (!variable(rt::kVarText)) return false;
        in >> value;
        if (value.empty()) return why = "a text value is missing (- for empty)", false;
        l.text = Word(value);
        // The 9-character limit applies after "-" has become the empty text.
        if (l.text.size() > 9) return why = "a text value holds at most 9 characters", false;
    } else if (word == "traffic") {
        std::string which, slot;
        in >> which >> slot;
        if (which != "air" && which != "ground")
            return why = "traffic air or traffic ground", false;
        // For traffic lines, index holds the block constant rather than a variable index.
        l.index = which == "air" ? rt::kTrafficAirborne : rt::kTrafficGround;
        // "clear" returns at once, so words after it are not checked.
        if (slot == "clear") {
            l.action = Action::ClearTraffic;
            return true;
        }
        l.action = Action::Traffic;
        if (!ToInt(slot, l.slot) || l.slot < 0 || l.slot >= 20)
            return why = "slot 0..19 expected", false;
        std::string id, phase, call, t2, t3, t4;
        in >> id >> phase >> call >> t2 >> t3 >> t4;
        // All six words are read in order, so an empty t4 shows that too few words were given.
        if (!ToInt(id, l.record.identifier) || !ToInt(phase, l.record.phase) || t4.empty())
            return why = "identifier, phase, call sign and texts 2 to 4 expected", false;
        Fill(l.record.callSign, call);
        Fill(l.record.text2, t2);
        Fill(l.record.text3, t3);
        Fill(l.record.text4, t4);
        double* position[] = {&l.record.latitude, &l.record.longitude, &l.record.altitude,
                              &l.record.heading, &l.record.speed};
        // Up to five numbers fill latitude, longitude, altitude, heading and speed in that order.
        // Fields not given keep their values in the record.
        size_t given = 0;
        for (; given < std::size(position) && in >> value; ++given) {
            if (value == "moving") break;
            if (!ToDouble(value, *position[given])) return why = "bad number " + value, false;
        }
        // After all five numbers, one more word is read: only "moving" is allowed there, and any
        // other word is an error. If input runs out, value still holds the last number.
        if (given == std::size(position) && in >> value && value != "moving")
            return why = "more words than the command takes", false;
        if (value == "moving") {
            // Moving needs all five fields because TrafficAt moves the record along its heading at
            // its speed.
            if (given < std::size(position))
                return why =
                           "moving wants the latitude, longitude, altitude, heading and "
                           "speed before it",
                       false;
            l.moving = true;
        }
    } else if (word == "message") {
        l.action = Action::Message;
        in >> value;
        if (!ToInt(value, l.intValue) || l.intValue < 1 || l.intValue > 3)
            return why = "alarm class 1..3 expected", false;
        // A message takes the rest of the line, spaces included, and returns early so it skips the
        // extra-words check.
        l.text = Rest(in);
        return true;
    } else if (word == "shutdown") {
        l.action = Action::Shutdown;
    } else if (word == "fly") {
        l.action = Action::Fly;
        // A fly line repeats every kFlyPeriod seconds unless "every" was given, so the position
        // keeps refreshing until Play retires the line on arrival.
        if (l.every <= 0) l.every = kFlyPeriod;
        return ParseFly(in, points, l.flight, why);
    } else if (word == "plan") {
        l.action = Action::Plan;
        // The pre-increment gives the first plan serial 1 and each later plan the next number.
        return ParsePlan(in, points, ++planSerial, l.plan, why);
    } else {
        return why = "unknown command \"" + word + "\"", false;
    }
    if (!Rest(in).empty()) return why = "more words than the command takes", false;
    return true;
}

}  // namespace

// On failure, lines keeps whatever earlier lines were pushed before the bad one.
bool ParseScenario(std::string_view text, const rt::VarTable& types,
                   std::vector<ScenarioLine>& lines, std::string& error) {
    std::istringstream in{std::string(text)};
    std::string raw;
    int number = 0;
    Points points;
    int32_t planSerial = 0;
    while (std::getline(in, raw)) {
        // Blank and comment lines are counted too, so "line N" refers to the line in the file.
        ++number;
        // Drops the carriage return left by CRLF line ends, so the last word compares as written.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const size_t b = raw.find_first_not_of(" \t");
        if (b == std::string::npos || raw[b] == '#') continue;
        std::string why;
        std::istringstream words(raw);
        std::string first;
        words >> first;
        ScenarioLine l;
        l.lineNumber = number;
        // The source text keeps everything after the leading blanks; Play writes it to the log.
        l.source = raw.substr(b);
        // A point line is parsed from words, which has already consumed "point". Any other line is
        // parsed again from raw, starting with its time.
        if (first == "point" ? !ParsePoint(words, points, why)
                             : !ParseLine(raw, types, points, planSerial, l, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        if (first != "point") lines.push_back(std::move(l));
    }
    return true;
}

// Walks the legs and subtracts each leg's duration, nm / knots * 3600. For example, a 60 nm leg at
// 240 knots takes 900 s; at t = 450 the part is 0.5, so the flight is 30 nm along the great circle
// with its altitude halfway between the two ends.
FlightState FlightAt(const Flight& f, double seconds) {
    FlightState s;
    s.at = f.start;
    s.altitude = f.altitude;
    // With no legs the flight stands at its start with heading and speed 0.
    if (f.legs.empty()) return s;
    s.heading = rt::BearingDeg(f.start, f.legs.front().to);
    rt::Position from = f.start;
    double fromAltitude = f.altitude;
    double t = std::max(0.0, seconds);
    for (const FlightLeg& leg : f.legs) {
        const double nm = rt::DistanceNm(from, leg.to);
        const double legSeconds = nm / leg.knots * 3600.0;
        // The comparison is strict, so at exactly legSeconds the leg counts as flown. A
        // zero-length leg has legSeconds 0 and is always skipped.
        if (t < legSeconds) {
            const double part = t / legSeconds;
            s.at = rt::DestinationPoint(from, rt::BearingDeg(from, leg.to), nm * part);
            s.heading = rt::BearingDeg(s.at, leg.to);
            s.altitude = fromAltitude + (leg.altitude - fromAltitude) * part;
            s.knots = leg.knots;
            return s;
        }
        t -= legSeconds;
        // The course at the end of the leg: the reverse of the course back, turned.
        if (nm > 0) s.heading = std::fmod(rt::BearingDeg(leg.to, from) + 180.0, 360.0);
        from = leg.to;
        fromAltitude = leg.altitude;
    }
    // Past the last leg the flight stands at the last point with speed 0 and is marked arrived.
    s.at = from;
    s.altitude = fromAltitude;
    s.arrived = true;
    return s;
}

namespace {

// Sets the flight's variables; true once it has arrived.
bool PlayFlight(const Flight& flight, double seconds, Manager& m) {
    // The one heading is written to both heading variables, and the leg speed to both airspeed and
    // ground speed.
    const FlightState s = FlightAt(flight, seconds);
    m.SetReal(kVarLatitude, s.at.latitude);
    m.SetReal(kVarLongitude, s.at.longitude);
    m.SetReal(kVarHeading, s.heading);
    m.SetReal(kVarHeadingShown, s.heading);
    m.SetReal(kVarAltitude, s.altitude);
    m.SetReal(kVarAirspeed, s.knots);
    m.SetReal(kVarGroundSpeed, s.knots);
    return s.arrived;
}

}  // namespace

// The position is always computed from the line's written position, not added to earlier results.
// For example, at 300 knots, 120 s after the line's time, the record is 10 nm along its heading.
// Times before the line's own time count as 0.
rt::TrafficRecord TrafficAt(const ScenarioLine& l, double elapsed) {
    rt::TrafficRecord r = l.record;
    if (!l.moving) return r;
    const double nm = r.speed * std::max(0.0, elapsed - l.at) / 3600.0;
    const rt::Position p = rt::DestinationPoint({r.latitude, r.longitude}, r.heading, nm);
    r.latitude = p.latitude;
    r.longitude = p.longitude;
    return r;
}

bool ScenarioPlayer::Play(double elapsed, Manager& m) {
    bool shutdown = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        // A negative next time means the line is done; a future one means it is not yet due. A
        // line overdue by several periods runs once per call, because its next time moves on by
        // only one period each run.
        if (next_[i] < 0 || next_[i] > elapsed) continue;
        const ScenarioLine& l = lines_[i];
        // Rescheduling comes before the action, so a fly line's arrival below can still retire the
        // line.
        next_[i] = l.every > 0 ? next_[i] + l.every : -1.0;
        if (l.until > 0 && next_[i] > l.until) next_[i] = -1.0;
        if (l.every <= 0)  // repeating lines would fill the log
            m.Note("Scenario line " + std::to_string(l.lineNumber) + ": " + l.source + "\n");
        switch (l.action) {
            case Action::SetInt:
                m.SetInteger(l.index, l.intValue);
                break;
            case Action::AddInt:
                m.AddInteger(l.index, l.intValue);
                break;
            case Action::SetReal:
                m.SetReal(l.index, l.realValue);
                break;
            case Action::AddReal:
                m.AddReal(l.index, l.realValue);
                break;
            case Action::SetText:
                m.SetText(l.index, l.text);
                break;
            case Action::Traffic:
                m.SetTrafficRecord(l.index, l.slot, TrafficAt(l, elapsed));
                break;
            case Action::ClearTraffic:
                m.ClearTraffic(l.index);
                break;
            case Action::Message:
                m.SendText(l.intValue, l.text);
                break;
            case Action::Shutdown:
                m.SendShutdown();
                shutdown = true;
                break;
            case Action::Fly:
                // The time passed to PlayFlight counts from the fly line's own time, whatever its
                // period.
                if (PlayFlight(l.flight, elapsed - l.at, m)) {
                    next_[i] = -1.0;
                    m.Note("Scenario line " + std::to_string(l.lineNumber) + ": arrived at " +
                           l.flight.legs.back().name + "\n");
                }
                break;
            case Action::Plan:
                // CutPlan gives whole datagrams; the header is cut off because SendPlan takes only
                // the payload.
                for (const auto& d : rt::CutPlan(l.plan.header, l.plan.legs, rt::kMsgFlightPlan))
                    m.SendPlan(rt::kMsgFlightPlan,
                               std::span<const uint8_t>(d).subspan(rt::kHeaderSize));
                break;
        }
    }
    return shutdown;
}

// True once every line is retired; an empty scenario is finished at once.
bool ScenarioPlayer::Finished() const {
    for (double n : next_)
        if (n >= 0) return false;
    return true;
}

}  // namespace cm
