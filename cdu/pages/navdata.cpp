// The NAV DATA group: what the navigation database, the private waypoints and the runway
// data hold about a name. Sub-pages: 1 the index, 2 AIRPORT DATA, 3 its RUNWAYS, 4 its
// COMS, 5 NAVAID (all stations of a name), 6 WAYPOINT, 7 NAV POINTS (every point of a
// name), 8 NAVAID (one station picked on NAV POINTS).
#include "cdu/pages/navdata.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cdu/cdustate.h"
#include "cdu/flightplan.h"
#include "cdu/pageframe.h"
#include "cdu/pagetable.h"
#include "cdu/privatewpt.h"
#include "cdu/runwaydata.h"
#include "runtime/fixedtext.h"
#include "runtime/navdb.h"

namespace cdu {

namespace {

// Keeps one file-wide state, g_nav, that every drawing and key handler reads and writes, so the
// sub-page on screen is whatever g_nav.sub last became. Display picks a drawer by sub each frame,
// while LineSelect and PrevNext change sub, the names and the indices, and Show stores the
// reference position and the sub-page to return to. Names come from the scratchpad, cut to nine
// characters, and are looked up in the navigation database, the private waypoints and the runway
// data. Search gathers every point of a name for the NAV POINTS list, whose picks open airport,
// navaid or waypoint sub-pages that lead back to it.
constexpr int kNameChars = 9;
// Search answers NOT FOUND for 20 or more matches, so results hold at most 19 points, which is
// four pages of five lines: (19 - 1) / 5 + 1 = 4.
constexpr size_t kMaxResults = 20;

// One Search hit: index is the record's position in the list its kind refers to, and name is the
// searched text, not read from the record.
struct NavPoint {
    double latitude = 0.0, longitude = 0.0;
    int index = 0;
    int kind = 0;  // kKindAirport .. kKindPrivate
    std::string name;
};

struct NavDataState {
    int sub = 1;
    std::string wptName, navName, aptName;
    double refLat = 0.0, refLon = 0.0;
    std::string shownName;         // the name whose matches are counted
    std::vector<int32_t> matches;  // of the shown waypoint or navaid name
    int match = 1;                 // 1-based
    // Where <RETURN of NAVAID (5) or WAYPOINT (6) leads: 1 when opened from the index, 7 when
    // opened from NAV POINTS.
    int returnSub = 1;
    int returnPage = PAGE_NONE;  // AIRPORT DATA opened from another page: back to it
    std::string searchName;
    std::vector<NavPoint> results;
    int resultsPage = 0;
    int pickedNavAid = -1;  // sub-page 8
} g_nav;

// Each NextWayPoint call resumes one past the last hit, and a negative result ends the walk, so
// every waypoint of the name is listed once, in database order.
std::vector<int32_t> WayPointsNamed(std::string_view name) {
    std::vector<int32_t> out;
    for (int32_t i = rt::NextWayPoint(0, name); i >= 0; i = rt::NextWayPoint(i + 1, name))
        out.push_back(i);
    return out;
}

// The small label goes in the side's label column and the value in large text on the same row.
void DrawLabelled(Side side, int row, std::string_view label, std::string_view text) {
    DrawRowText(row, RowSize::Small, side == Side::Left ? kLabelLeftColumn : kLabelRightColumn,
                label);
    DrawLine(side, text, RowSize::Large, row);
}

std::string Lat(double v) {
    return CoordinateText(v, true);
}
std::string Lon(double v) {
    return CoordinateText(v, false);
}

void DisplayIndex() {
    DrawTitleAt("NAV DATA", 0.428);
    DrawPageCounter(1, 1);
    DrawLine(Side::Left, "<WPT ID", RowSize::Large, 1);
    DrawLine(Side::Left, "<NAVAID ID", RowSize::Large, 2);
    DrawLine(Side::Left, "<AIRPORT ID", RowSize::Large, 3);
    DrawLine(Side::Left, "<INDEX", RowSize::Large, 6);
    DrawLine(Side::Right, "NAV POINT>", RowSize::Large, 2);
    DrawLine(Side::Right, "FLT PLANS>", RowSize::Large, 3);
}

// Resets returnPage, so <RETURN on AIRPORT DATA goes to the index unless a caller sets returnPage
// afterwards, as ShowAirportData does.
void Show(int sub, double lat, double lon, int returnSub) {
    g_nav.refLat = lat;
    g_nav.refLon = lon;
    g_nav.sub = sub;
    g_nav.returnSub = returnSub;
    g_nav.returnPage = PAGE_NONE;
}

// Airports, navaids, database waypoints and then private waypoints, the last compared by exact
// text. On no match, or on too many, the earlier results, sub-page and scratchpad stay as they
// were.
void Search() {
    const std::string name(ScratchpadText().substr(0, kNameChars));
    std::vector<NavPoint> found;
    for (int32_t i : rt::AirportsNamed(name)) {
        const rt::AirportRec* a = rt::GetAirport(i);
        found.push_back({a->latitude, a->longitude, i, kKindAirport, name});
    }
    for (int32_t i : rt::NavAidsNamed(name)) {
        const rt::NavAidRec* n = rt::GetNavAid(i);
        found.push_back({n->latitude, n->longitude, i, kKindNavAid, name});
    }
    for (int32_t i : WayPointsNamed(name)) {
        const rt::WayPointRec* w = rt::GetWayPoint(i);
        found.push_back({w->latitude, w->longitude, i, kKindWayPoint, name});
    }
    for (int i = 0; i < PrivateWayPointCount(); ++i) {
        const PrivateWayPoint* p = GetPrivateWayPoint(i);
        if (rt::TextOf(p->name) == name)
            found.push_back({p->latitude, p->longitude, i, kKindPrivate, name});
    }
    if (found.empty() || found.size() >= kMaxResults) return WriteErrorPad("NOT FOUND");
    g_nav.results = std::move(found);
    g_nav.searchName = name;
    g_nav.resultsPage = 0;
    g_nav.sub = 7;
    ClearScratchpad();
}

// Keys 6 (<INDEX) and 9 (FLT PLANS>) work with an empty scratchpad; keys 1, 2, 3 and 8 need a name
// there, and every other key does nothing.
void LineSelectIndex(int key) {
    if (key == 6) return ShowPage(PAGE_INIT_REF_INDEX);
    if (key == 9) return ShowPage(PAGE_FLIGHT_PLANS);
    if (ScratchpadText().empty()) return;
    const std::string name(ScratchpadText().substr(0, kNameChars));
    if (key == 1) {
        const rt::WayPointRec* w = rt::FindWayPoint(name);
        const auto p = FindPrivateWayPoint(name);
        if (w == nullptr && !p) return WriteErrorPad("NOT FOUND");
        g_nav.wptName = name;
        // A database waypoint wins over a private one of the same name for the reference position.
        Show(6, w ? w->latitude : p->latitude, w ? w->longitude : p->longitude, 1);
    } else if (key == 2) {
        const rt::NavAidRec* n = rt::FindNavAidByName(name);
        if (n == nullptr) return WriteErrorPad("NOT FOUND");
        g_nav.navName = name;
        Show(5, n->latitude, n->longitude, 1);
    } else if (key == 3) {
        const rt::AirportRec* a = rt::FindAirport(name);
        if (a == nullptr) return WriteErrorPad("NOT FOUND");
        g_nav.aptName = name;
        Show(2, a->latitude, a->longitude, 1);
    } else if (key == 8) {
        return Search();
    } else {
        return;
    }
    // Reached only after a successful lookup, so on NOT FOUND the typed name stays in the
    // scratchpad.
    ClearScratchpad();
}

void DisplayAirport() {
    DrawTitleAt("AIRPORT DATA", 0.392);
    DrawPageCounter(1, 1);
    DrawLabelled(Side::Left, 1, "ICAO", g_nav.aptName);
    DrawLabelled(Side::Left, 2, "LAT", Lat(g_nav.refLat));
    DrawLabelled(Side::Left, 3, "LONG", Lon(g_nav.refLon));
    DrawLine(Side::Left, "<RWYS", RowSize::Large, 4);
    DrawLine(Side::Left, "<COMS", RowSize::Large, 5);
    DrawLine(Side::Left, "<RETURN", RowSize::Large, 6);
}

// Runways and frequencies are drawn only for a name known as a location or as a private waypoint.
bool KnownPoint(const std::string& name) {
    return rt::FindLocation(name).has_value() || FindPrivateWayPoint(name).has_value();
}

void DisplayRunways() {
    DrawTitle(g_nav.aptName + " RUNWAYS");
    DrawLine(Side::Left, "<RETURN", RowSize::Large, 6);
    if (!KnownPoint(g_nav.aptName)) return;
    const int n = RunwayCount(g_nav.aptName);
    // Seven runways show 1/2, yet only the first five are drawn, and PrevNext does not page this
    // sub-page.
    DrawPageCounter(1, n / 5 + 1);
    for (int i = 0; i < std::min(n, 5); ++i) {
        const int row = i + 1;
        DrawRowText(row, RowSize::Small, kLabelLeftColumn, "RWY " + RunwayName(g_nav.aptName, i));
        const int32_t len = RunwayLength(i);
        DrawLine(Side::Left,
                 rt::Format("%d FT  %d M", len, static_cast<int>(std::trunc(len * 0.3048))),
                 RowSize::Large, row);
        // The value is in hundredths of a MHz, nudged up before dividing: 11030 becomes 110.300.
        // Nothing is drawn at 100 MHz or below, so a zero value shows no ILS.
        const double ils = (RunwayIls(i) + 0.0001) / 100.0;
        if (ils > 100.0) DrawLine(Side::Right, rt::Format("ILS %7.3f", ils), RowSize::Large, row);
    }
}

void DisplayComs() {
    DrawTitle(g_nav.aptName + " COMS");
    DrawLine(Side::Left, "<RETURN", RowSize::Large, 6);
    if (!KnownPoint(g_nav.aptName)) return;
    const int m = FrequencyCount(g_nav.aptName);
    DrawPageCounter(1, m / 5 + 1);
    for (int i = 0; i < std::min(m, 5); ++i) {
        DrawLine(Side::Left, FrequencyKindName(FrequencyKindAt(i)), RowSize::Large, i + 1);
        // The same hundredths scale as the ILS: 11890 shows as 118.900.
        DrawLine(Side::Right, rt::Format("%7.3f", (FrequencyValue(i) + 0.0001) / 100.0),
                 RowSize::Large, i + 1);
    }
}

// Counts the points of the name anew when it changed; match 1.
void Recount(const std::string& name, bool navaids) {
    // The prefix keeps a navaid and a waypoint of the same name from sharing one count.
    const std::string key = (navaids ? "N:" : "W:") + name;
    // Unchanged name: the match position survives redraws, so PREV and NEXT stepping holds.
    // Clearing shownName forces a fresh count that starts at match 1.
    if (g_nav.shownName == key) return;
    g_nav.shownName = key;
    g_nav.matches = navaids ? rt::NavAidsNamed(name) : WayPointsNamed(name);
    g_nav.match = 1;
}

void DrawMatchCount() {
    DrawLine(Side::Left,
             rt::Format("%d OF %d", g_nav.match, static_cast<int>(g_nav.matches.size())),
             RowSize::Large, 5);
}

// Database waypoints come first; a private waypoint is used only when none match, and with neither
// only the title and <RETURN are drawn.
void DisplayWayPoint() {
    Recount(g_nav.wptName, false);
    DrawTitle("WAYPOINT " + g_nav.wptName);
    DrawLine(Side::Left, "<RETURN", RowSize::Large, 6);
    if (!g_nav.matches.empty()) {
        // match is 1-based, hence the minus one.
        const rt::WayPointRec* w = rt::GetWayPoint(g_nav.matches[g_nav.match - 1]);
        g_nav.refLat = w->latitude;
        g_nav.refLon = w->longitude;
        DrawMatchCount();
    } else if (const auto p = FindPrivateWayPoint(g_nav.wptName)) {
        g_nav.refLat = p->latitude;
        g_nav.refLon = p->longitude;
    } else {
        return;
    }
    DrawLabelled(Side::Right, 2, "LAT", Lat(g_nav.refLat));
    DrawLabelled(Side::Right, 3, "LONG", Lon(g_nav.refLon));
}

const char* StationName(int32_t type) {
    switch (type) {
        case rt::kStationVor:
            return "VOR";
        case rt::kStationNdb:
            return "NDB";
        case rt::kStationTacan:
            return "TACAN";
        case rt::kStationVortac:
            return "VORTAC";
        case rt::kStationIls7:
        case rt::kStationIls8:
        case rt::kStationIls:
            return "ILS";
        default:
            return "UNDEF";
    }
}

// Sub-page 8 shows the station picked on NAV POINTS with no match count; sub-page 5 shows the
// current match of all stations of the name.
void DisplayNavAid() {
    const bool one = g_nav.sub == 8;
    int32_t index = g_nav.pickedNavAid;
    if (!one) {
        Recount(g_nav.navName, true);
        index = g_nav.matches.empty() ? -1 : g_nav.matches[g_nav.match - 1];
    }
    DrawTitle("NAVAID " + g_nav.navName);
    DrawLine(Side::Left, "<RETURN", RowSize::Large, 6);
    const rt::NavAidRec* n = rt::GetNavAid(index);
    if (n == nullptr) {
        DrawLine(Side::Left, g_nav.navName + " NOT FOUND", RowSize::Large, 4);
        return;
    }
    const char* type = StationName(n->stationType);
    DrawLabelled(Side::Right, 2, "TYPE", type);
    if (n->stationType == rt::kStationNdb)
        DrawLabelled(Side::Right, 3, "FREQ", rt::Format("%4.1f", n->frequency / 10.0 + 0.001));
    else if (std::string_view(type) != "UNDEF")
        DrawLabelled(Side::Right, 3, "FREQ", rt::Format("%6.2f", (n->frequency + 0.001) / 100.0));
    if (std::string_view(type) == "ILS") {
        DrawLabelled(Side::Right, 4, "AIRPORT", rt::TextOf(n->airport));
        DrawLabelled(Side::Right, 5, "RUNWAY", rt::TextOf(n->runway));
    }
    DrawLabelled(Side::Left, 2, "LAT", Lat(n->latitude));
    DrawLabelled(Side::Left, 3, "LONG", Lon(n->longitude));
    if (!one) DrawMatchCount();
}

// Five results make one page and six make two; with none, integer division toward zero still gives
// one page.
int ResultPages() {
    return (static_cast<int>(g_nav.results.size()) - 1) / 5 + 1;
}

void DisplayNavPoints() {
    DrawTitleAt("NAV POINTS", 0.41);
    DrawPageCounter(g_nav.resultsPage + 1, ResultPages());
    DrawTitleAt(g_nav.searchName, 0.26);
    if (g_nav.results.empty()) WriteErrorPad("NOT FOUND");
    for (int line = 1; line <= 5; ++line) {
        const size_t i = static_cast<size_t>(g_nav.resultsPage * 5 + line - 1);
        if (i >= g_nav.results.size()) break;
        const NavPoint& p = g_nav.results[i];
        DrawLine(Side::Left, p.name.substr(0, 5) + "  " + CandidateKindText(p.kind), RowSize::Large,
                 line);
        DrawRowText(line, RowSize::Large, {0.58, Align::Right}, Lat(p.latitude));
        DrawRowText(line, RowSize::Large, {0.78, Align::Right}, Lon(p.longitude));
    }
    DrawLine(Side::Left, "<RETURN", RowSize::Large, 6);
}

// Key 6 returns to the index and keys 7 to 12 are ignored. A pick opens sub-page 2, 8 or 6, with
// returnSub 7.
void LineSelectNavPoints(int key) {
    if (key == 6) {
        g_nav.sub = 1;
        return;
    }
    if (key > 5) return;
    const size_t i = static_cast<size_t>(g_nav.resultsPage * 5 + key - 1);
    if (i >= g_nav.results.size()) return;
    const NavPoint& p = g_nav.results[i];
    switch (p.kind) {
        case kKindAirport:
            g_nav.aptName = p.name;
            return Show(2, p.latitude, p.longitude, 7);
        case kKindNavAid:
            g_nav.navName = p.name;
            g_nav.pickedNavAid = p.index;
            return Show(8, p.latitude, p.longitude, 7);
        default:
            g_nav.wptName = p.name;
            // Forces DisplayWayPoint to count the picked name afresh from match 1.
            g_nav.shownName.clear();
            return Show(6, p.latitude, p.longitude, 7);
    }
}

void Display() {
    ClearLineTexts();
    switch (g_nav.sub) {
        case 2:
            return DisplayAirport();
        case 3:
            return DisplayRunways();
        case 4:
            return DisplayComs();
        case 5:
        case 8:
            return DisplayNavAid();
        case 6:
            return DisplayWayPoint();
        case 7:
            return DisplayNavPoints();
        default:
            return DisplayIndex();
    }
}

void LineSelect(int key) {
    switch (g_nav.sub) {
        case 1:
            return LineSelectIndex(key);
        case 2:
            if (key == 4) g_nav.sub = 3;
            if (key == 5) g_nav.sub = 4;
            // AIRPORT DATA opened by ShowAirportData goes back to the calling page; otherwise to
            // the index.
            if (key == 6 && g_nav.returnPage != PAGE_NONE) return ShowPage(g_nav.returnPage);
            if (key == 6) g_nav.sub = 1;
            return;
        case 3:
        case 4:
            if (key == 6) g_nav.sub = 2;
            return;
        case 5:
        case 6:
            if (key != 6) return;
            g_nav.sub = g_nav.returnSub;
            // The next NAVAID or WAYPOINT visit counts again even for the same name.
            g_nav.shownName.clear();
            return;
        case 7:
            return LineSelectNavPoints(key);
        case 8:
            if (key == 6) g_nav.sub = 7;
            return;
        default:
            return;
    }
}

// Steps wrap both ways: stepping back from match 1 gives the last match, and stepping on from the
// last page gives page 0. Other sub-pages ignore the keys.
void PrevNext(int step) {
    if (g_nav.sub == 5 || g_nav.sub == 6) {
        const int count = static_cast<int>(g_nav.matches.size());
        if (count == 0) return;
        g_nav.match += step;
        if (g_nav.match < 1) g_nav.match = count;
        if (g_nav.match > count) g_nav.match = 1;
    } else if (g_nav.sub == 7) {
        g_nav.resultsPage += step;
        if (g_nav.resultsPage < 0) g_nav.resultsPage = ResultPages() - 1;
        if (g_nav.resultsPage >= ResultPages()) g_nav.resultsPage = 0;
    }
}

// Each entry starts at the index with no counted name and no return page. The NAV POINTS results
// and the typed names are kept.
void Enter() {
    g_nav.sub = 1;
    g_nav.shownName.clear();
    g_nav.returnPage = PAGE_NONE;
}

}  // namespace

void ClearNavDataAirport() {
    g_nav.aptName.clear();
}

// aptName is replaced even when the lookup fails. returnPage is set after Show, because Show
// resets it to PAGE_NONE.
bool ShowAirportData(std::string_view name, int returnPage) {
    g_nav.aptName = std::string(name);
    const rt::AirportRec* a = rt::FindAirport(g_nav.aptName);
    if (a == nullptr) return false;
    ShowPage(PAGE_NAV_DATA);
    Show(2, a->latitude, a->longitude, 1);
    g_nav.returnPage = returnPage;
    return true;
}

// Display, LineSelect, PrevNext and Enter are reached from outside only through this record under
// PAGE_NAV_DATA.
extern const PageRecord kNavDataGroup{.page = PAGE_NAV_DATA,
                                      .display = &Display,
                                      .lineSelect = &LineSelect,
                                      .prevNext = &PrevNext,
                                      .enter = &Enter};

}  // namespace cdu
