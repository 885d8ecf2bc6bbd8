/*
 * Keeps one private waypoint being entered (name, latitude and longitude) in a file-level record
 * that the FIX page's keys fill and its display reads back. 1L takes a name and loads that
 * waypoint's stored position if the name is already in the list; 2L and 3L take signed
 * coordinates; 5L adds the three to the private waypoint list and writes the list out. "DELETE" on
 * 1L removes the waypoint of the entered name. StartFixPage registers ForgetFixEntries for private
 * waypoint deletions, so the record is emptied through that callback as well as by direct calls.
 */
#include "cdu/pages/fix.h"

#include <array>
#include <string>

#include "cdu/cdustate.h"
#include "cdu/pageframe.h"
#include "cdu/pagetable.h"
#include "cdu/privatewpt.h"
#include "runtime/fixedtext.h"

namespace cdu {

namespace {
// Compared with == as a marker, so it must stay outside the ±90 and ±180 ranges that real
// coordinates take.
constexpr double kNotEntered = 200.0;  // a latitude or longitude not yet entered

struct FixEntries {
    // A zero first byte means no name has been entered; every check and the display test id[0].
    std::array<char, 10> id{};
    double latitude = kNotEntered, longitude = kNotEntered;
};
FixEntries g_fix;

// 2L and 3L: a hemisphere letter, then the coordinate.
void EnterCoordinate(bool latitude) {
    const std::string_view pad = ScratchpadText();
    const char positive = latitude ? 'N' : 'E', negative = latitude ? 'S' : 'W';
    // The pad cannot be empty here, because FixLineSelect returns on an empty scratchpad before
    // calling this.
    if (pad[0] != positive && pad[0] != negative) {
        WriteErrorPad("INVALID ENTRY");
        return;
    }
    double value = 0;
    const CoordStatus status = ParseCoordinateEntry(pad.substr(1), value);
    if (status != CoordStatus::Ok) {
        WriteErrorPad(CoordStatusMessage(status));
        return;
    }
    (latitude ? g_fix.latitude : g_fix.longitude) = pad[0] == negative ? -value : value;
    ClearScratchpad();
}

void DeleteEntered() {
    // Removes the waypoint named in the record, not the scratchpad's "DELETE". A name that is not
    // in the list gives an index below zero and is refused.
    const int index = PrivateWayPointIndex(rt::TextOf(g_fix.id));
    if (g_fix.id[0] == 0 || index < 0) {
        WriteErrorPad("UNABLE TO DELETE");
        return;
    }
    DeletePrivateWayPoint(index);
    ClearScratchpad();
    // The message reports whether the list file was written after the removal.
    WriteErrorPad(SavePrivateWayPoints() ? "WPT DELETED" : "UNABLE TO DELETE");
}

void SaveEntered() {
    // Checked in this order, so only the first missing entry is reported.
    if (g_fix.latitude == kNotEntered) return WriteErrorPad("MISSING LAT");
    if (g_fix.longitude == kNotEntered) return WriteErrorPad("MISSING LONG");
    if (g_fix.id[0] == 0) return WriteErrorPad("MISSING ID");
    if (AddPrivateWayPoint(rt::TextOf(g_fix.id), g_fix.latitude, g_fix.longitude) ==
        AddResult::Full)
        return WriteErrorPad("WPT LIST FULL");
    WriteErrorPad(SavePrivateWayPoints() ? "WPT SAVED" : "WPT NOT SAVED");
}

void DisplayFixPage() {
    DrawTitle("FIX");
    DrawField(Side::Left, 1, "WAYPOINT ID", g_fix.id[0] != 0 ? rt::TextOf(g_fix.id) : "eeeee");
    DrawLine(Side::Left, "LATITUDE", RowSize::Small, 2);
    DrawLine(Side::Left,
             g_fix.latitude == kNotEntered ? "eeeeeee" : CoordinateText(g_fix.latitude, true),
             RowSize::Large, 2);
    DrawLine(Side::Left, "LONGITUDE", RowSize::Small, 3);
    DrawLine(Side::Left,
             g_fix.longitude == kNotEntered ? "eeeeeee" : CoordinateText(g_fix.longitude, false),
             RowSize::Large, 3);
    DrawLine(Side::Left, "<SAVE", RowSize::Large, 5);
}

void FixLineSelect(int key) {
    const std::string_view pad = ScratchpadText();
    // 5L saves whatever has been entered, even with an empty scratchpad; every other key needs
    // scratchpad text.
    if (key == 5) return SaveEntered();
    if (pad.empty()) return;
    switch (key) {
        case 1:
            if (pad == "DELETE") return DeleteEntered();
            // The file keeps a name as one word: no blank, no control character.
            if (!IsPrivateName(pad)) return WriteErrorPad("INVALID ENTRY");
            rt::CopyText(g_fix.id, pad);
            ClearScratchpad();
            // Looked up with the copied name. An existing waypoint's position is loaded for
            // editing; a new name starts with both coordinates unentered.
            if (const auto p = FindPrivateWayPoint(rt::TextOf(g_fix.id))) {
                g_fix.latitude = p->latitude;
                g_fix.longitude = p->longitude;
            } else {
                g_fix.latitude = g_fix.longitude = kNotEntered;
            }
            break;
        case 2:
            EnterCoordinate(true);
            break;
        case 3:
            EnterCoordinate(false);
            break;
        default:
            break;
    }
}

// The entries of a deleted waypoint are not shown any longer.
void StartFixPage() {
    OnPrivateWayPointDeleted(&ForgetFixEntries);
}
}  // namespace

void ForgetFixEntries() {
    // Back to defaults: no name, and both coordinates at kNotEntered.
    g_fix = FixEntries{};
}

extern const PageRecord kFixPage{.page = PAGE_FIX,
                                 .display = &DisplayFixPage,
                                 .lineSelect = &FixLineSelect,
                                 .start = &StartFixPage};

}  // namespace cdu
