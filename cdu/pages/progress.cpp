// The PROGRESS group: PROGRESS 1/2 (the next waypoint of the display legs with its
// distance and ETA, the time, speeds and altitudes, the destination ETA) and PROGRESS 2/2
// (the tuned COM and NAV radios). PREV PAGE and NEXT PAGE switch between the two; the
// pages take no line-select keys.
//
// Every number comes from the shared variables or from the plan; a value that is no
// number, or too large for a time or a count, shows the empty mark instead.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "cdu/cdustate.h"
#include "cdu/flightplan.h"
#include "cdu/pageframe.h"
#include "cdu/pagetable.h"
#include "cdu/radiofreq.h"
#include "runtime/fixedtext.h"
#include "runtime/geodesy.h"
#include "runtime/vartable.h"

namespace cdu {

namespace {

constexpr int kGroundSpeedVar = 2, kAirSpeedVar = 8, kLatitudeVar = 11, kLongitudeVar = 12;
constexpr int kTimeOfDayVar = 13, kSelectedSpeedVar = 17;
constexpr int kAltitudeRoundingVar = 49, kAltitudeVar = 54, kNextWaypointVar = 256;
// Below this ground speed (knots) there is no waypoint ETA, and the destination ETA
// takes the selected speed, or 200 knots.
constexpr double kMovingKnots = 40.0;
constexpr double kFallbackKnots = 200.0;
// More minutes than any flight takes: an ETA beyond is no time at all.
constexpr double kMaxMinutes = 1.0e6;
constexpr long long kMinutesPerDay = 24 * 60;

// "HHMMZ" of minutes since midnight, the hours counted modulo 24.
std::string ClockText(long long minutes) {
    if (minutes < 0) return "eeeeZ";
    return rt::Format("%02d%02dZ", static_cast<int>(minutes % kMinutesPerDay / 60),
                      static_cast<int>(minutes % 60));
}

// Whole minutes of a flight time, or nothing for a time that is no number or too long.
std::optional<long long> WholeMinutes(double minutes) {
    if (!(minutes >= 0.0 && minutes < kMaxMinutes)) return std::nullopt;
    return static_cast<long long>(minutes);
}

std::string Title(const std::array<char, 8>& flightNumber) {
    return std::string(rt::TextOf(flightNumber)) + " PROGRESS";
}

// The time at the destination: the legs from the start point on, each flown at the
// latest planned speed above 10 knots, else at the speed the aircraft makes.
std::string DestinationEta(const rt::TransferPlan& d, int count, int start, int timeOfDay) {
    double speed = rt::GetCRd(kGroundSpeedVar);
    if (!(speed >= kMovingKnots)) speed = rt::GetCRd(kSelectedSpeedVar);
    if (!(speed >= kMovingKnots)) speed = kFallbackKnots;
    double minutes = 0.0;
    for (int i = start; i < count; ++i) {
        const rt::PlanLeg& leg = d.legs[static_cast<size_t>(i)];
        if (leg.speed > 10.0f) speed = WholeOf(leg.speed);
        minutes += leg.distance / speed * 60.0;
    }
    const auto whole = WholeMinutes(minutes);
    if (!whole) return "eeeeZ";
    const long long t = timeOfDay + *whole;
    if (t % kMinutesPerDay == 0) return "eeeeZ";  // midnight counts as no time
    return ClockText(t);
}

void DisplayProgress1() {
    rt::TransferPlan d;
    bool planActive = false;
    if (!CopyDisplayLegs(d, planActive, "DisplayProgress()")) return;
    const int count = std::clamp(d.header.legCount, 0, kMaxPlanPoints);
    DrawTitle(Title(d.header.flightNumber));
    DrawPageCounter(1, 2);

    const int next = rt::GetCRi(kNextWaypointVar);
    const rt::PlanLeg* point =
        next >= 0 && next < count ? &d.legs[static_cast<size_t>(next)] : nullptr;
    const double groundSpeed = rt::GetCRd(kGroundSpeedVar);
    const int timeOfDay = rt::GetCRi(kTimeOfDayVar);
    std::optional<double> distance;
    if (point != nullptr) {
        const double nm = rt::DistanceNm({rt::GetCRd(kLatitudeVar), rt::GetCRd(kLongitudeVar)},
                                         {point->latitude, point->longitude});
        if (std::isfinite(nm)) distance = nm;
    }
    std::optional<long long> wptEta;
    if (distance && groundSpeed > kMovingKnots)
        if (const auto minutes = WholeMinutes(*distance / groundSpeed * 60.0))
            wptEta = timeOfDay + *minutes;

    DrawField(Side::Left, 2, "WPT NEXT",
              point != nullptr ? std::string(rt::TextOf(point->name)) : std::string("eeeee"));
    std::string dtg = "eeeee";
    if (distance) {
        dtg = rt::Format("%6.1f NM", *distance);
        dtg.erase(0, dtg.find_first_not_of(' '));
    }
    DrawField(Side::Left, 3, "WPT DTG", dtg);
    DrawField(Side::Left, 4, "WPT ETA", wptEta ? ClockText(*wptEta) : std::string("eeeeZ"));
    DrawField(Side::Left, 5, "CUR TIME", ClockText(timeOfDay));

    DrawField(Side::Right, 2, "AIR SPEED",
              rt::Format("%3d KTS", WholeOf(rt::GetCRd(kAirSpeedVar))));
    DrawField(Side::Right, 3, "GND SPEED", rt::Format("%3d KTS", WholeOf(groundSpeed)));
    DrawField(
        Side::Right, 4, "PLAN ALT",
        point != nullptr ? rt::Format("%5d", WholeOf(point->altitude)) : std::string("eeee "));
    int altitude = WholeOf(rt::GetCRd(kAltitudeVar));
    if (rt::GetCRd(kAltitudeRoundingVar) > 1000.0) altitude = (altitude + 50) / 100 * 100;
    DrawField(Side::Right, 5, "CUR ALT", rt::Format("%5d", altitude));
    // From the next waypoint when its ETA is a time of day other than midnight.
    const bool fromNext = wptEta && *wptEta >= 0 && *wptEta % kMinutesPerDay != 0;
    DrawField(Side::Right, 6, "DEST ETA", DestinationEta(d, count, fromNext ? next : 0, timeOfDay));
}

void DisplayProgress2() {
    std::array<char, 8> flightNumber{};
    {
        rt::RecordLock lock(DiskFPMutex(), "DisplayProgress2()");
        if (!lock.Held()) return;
        flightNumber = Plan().WorkingPlan.header.flightNumber;
    }
    DrawTitle(Title(flightNumber));
    DrawPageCounter(2, 2);
    // The active frequencies, MHz.
    constexpr std::pair<const char*, int> kRadios[] = {
        {"COM 1", 86}, {"COM 2", 87}, {"NAV 1", 27}, {"NAV 2", 66}};
    for (int row = 2; const auto& [label, var] : kRadios)
        DrawField(Side::Left, row++, label, MhzText(rt::GetCRd(var), "%6.2f"));
}

void Display() {
    if (Cdu().ProgressSubPage == 2)
        DisplayProgress2();
    else
        DisplayProgress1();
}

void PrevNext(int) {
    Cdu().ProgressSubPage = Cdu().ProgressSubPage == 2 ? 1 : 2;
}

void Enter() {
    Cdu().ProgressSubPage = 1;
}

}  // namespace

extern const PageRecord kProgressGroup{
    .page = PAGE_PROGRESS, .display = &Display, .prevNext = &PrevNext, .enter = &Enter};

}  // namespace cdu
