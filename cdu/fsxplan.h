// Simulator flight plans: the ".pln" files of the simulator's own planner, an XML
// document ("AceXML") with one ATCWaypoint element per point. The export writes the
// working plan as such a file into the configured plan folder; the import replaces the
// working plan's points with a file's waypoints.
//
// The import reads the whole file (UTF-8, or UTF-16 with its byte-order mark) into a plan
// of its own and puts it into the working plan, under "DiskFPMutex", only when every
// waypoint was good: a file that fails leaves the working plan as it was.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "runtime/transfer.h"

namespace cdu {

constexpr int kMaxImportPoints = 30;
constexpr int kMaxImportIdChars = 9;
constexpr size_t kXmlTagBytes = 50;  // a tag's text and its terminator
constexpr std::string_view kSimPlanExtension = ".pln";

// A document being read: its text and where the reader stands.
struct XmlInput {
    std::string_view text;
    size_t at = 0;
    bool xmlSeen = false;  // the "<?xml" declaration was read
};

enum class XmlTag {
    Found,   // the next tag's text (between "<" and ">") is in the buffer
    End,     // the document ended between tags: its normal end
    Failed,  // it ended inside a tag, or the tag does not fit the buffer (logged)
};

// Reads the next tag into buffer (zero bytes dropped, terminated). Comments and
// processing instructions are skipped whatever their length; "<?xml" marks the document.
XmlTag GetXMLId(XmlInput& in, std::span<char> buffer);

// One ATCWaypoint element, rest the tag's text after "ATCWaypoint": its id and its
// WorldPosition into plan point index + 1. False, logged (and for a refused id shown in
// a message box), when the waypoint cannot be imported.
bool ParseWaypoint(XmlInput& in, rt::DiskPlan& plan, int index, std::string_view rest);

// A WorldPosition value ("N47° 26' 59.60",W122° 18' 42.39",+000433.00") into the point's
// latitude and longitude; the altitude is not read. False for any other form (decimal
// degrees among them) or a position beyond the poles or 180 degrees.
bool ParseWorldPosition(rt::PlanLeg& point, std::string_view text);

// Writes plan (at least an origin and a destination) as
// "<plan folder>\ORIG DEST[ DESC].pln", replacing a file of that name whole;
// "FP EXPORTED" on the message line. Failures are logged only.
bool ExportToFSX(const rt::DiskPlan& plan);

// Reads a ".pln" file into the working plan; true when it was imported.
bool ImportFlightPlan(const std::string& path);

// Lists the ".pln" files of the configured plan folder into the plan file list; the
// number of names.
int LoadSimPlanFileNames();

}  // namespace cdu
