/*
 * Reads and writes the simulator's XML plan files with a small tag scanner of its own instead of a
 * general XML parser. Export builds the whole document in memory from the plan's points and passes
 * it to the platform layer to replace the target file. Import converts the file to UTF-8 and
 * copies the working plan under its lock, then clears the copy's points and procedures. It then
 * walks the tags with GetXMLId, and each ATCWaypoint goes to ParseWaypoint, which reads on through
 * the same XmlInput up to that waypoint's WorldPosition. Only a plan of at least two points
 * reaches CommitLoadedPlan.
 */
#include "cdu/fsxplan.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "cdu/cdustate.h"
#include "cdu/flightplan.h"
#include "cdu/planfiles.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "runtime/fixedtext.h"
#include "runtime/resource.h"
#include "runtime/simlog.h"

namespace cdu {

namespace {

// A plan file of the simulator is some kilobytes; anything far larger is not one.
constexpr size_t kMaxSimPlanBytes = 4u << 20;
// A value between two tags (an altitude, a waypoint type, a position).
constexpr size_t kMaxValueChars = 127;
// Used only to choose which message ParseWaypoint logs for an id with no closing quote: one of 199
// or more characters is reported as exceeding this size.
constexpr size_t kIdBufferChars = 200;
// Compared with a tag's element name; its length is also cut from the tag text, so ParseWaypoint
// gets only what follows the name.
constexpr std::string_view kWaypointTag = "ATCWaypoint";
constexpr std::string_view kDegreeSign = "\xC2\xB0";
// Every exported line ends with carriage return and line feed, the last one included.
constexpr std::string_view kLineEnd = "\r\n";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsBlank(char c) {
    // The cast keeps bytes above 0x7F, such as UTF-8 continuation bytes, from reaching
    // std::isspace as negative values, which the standard leaves undefined.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The element name of a tag's text: up to its first blank.
std::string_view TagName(std::string_view tag) {
    // For the tag text ATCWaypoint id="KSEA" this gives ATCWaypoint; a closing tag keeps its
    // slash, so /ATCWaypoint is a name of its own.
    const auto end = std::find_if(tag.begin(), tag.end(), IsBlank);
    return tag.substr(0, static_cast<size_t>(end - tag.begin()));
}

void ErrorBox(const std::string& text, const char* caption = "Error") {
    // The log gets exactly one line end added when the text lacks one; the box shows the text as
    // given.
    rt::SimLog(text.ends_with('\n') ? text : text + "\n");
    plat::ShowMessageBox(plat::MainWindow(), text, caption);
}

// The characters up to the next "<" (zero bytes dropped); false at the end of the
// document or past kMaxValueChars.
bool ReadXmlValue(XmlInput& in, std::string& out) {
    // The value is cleared first, so after a failure out holds only the characters read so far.
    out.clear();
    // The '<' is not consumed, so the next GetXMLId call reads the closing tag.
    while (in.at < in.text.size() && in.text[in.at] != '<') {
        const char c = in.text[in.at++];
        if (c == 0) continue;
        // A value of 127 characters passes; the 128th non-zero character fails, with in.at already
        // past it.
        if (out.size() >= kMaxValueChars) return false;
        out.push_back(c);
    }
    // Running to the end of the text with no following tag counts as failure, even when characters
    // were read.
    return in.at < in.text.size();
}

// --- file text ---

void AppendUtf8(std::string& out, uint32_t c) {
    // Each branch writes the shortest UTF-8 form: 0xE9 gives the two bytes 0xC3 (0xC0 | 3) and
    // 0xA9 (0x80 | 0x29).
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The text of a file as UTF-8: a file that begins with a UTF-16 byte-order mark (either
// order) is converted, a lone surrogate becoming U+FFFD; any other is taken as it is.
std::string AsUtf8(std::string_view bytes) {
    // Only the two byte-order marks switch to conversion; the mark itself is skipped because the
    // loop starts at byte 2.
    const bool little = bytes.starts_with("\xFF\xFE");
    if (!little && !bytes.starts_with("\xFE\xFF")) return std::string(bytes);
    auto unit = [&](size_t k) -> uint32_t {
        const auto a = static_cast<uint8_t>(bytes[k]), b = static_cast<uint8_t>(bytes[k + 1]);
        return little ? (static_cast<uint32_t>(b) << 8 | a) : (static_cast<uint32_t>(a) << 8 | b);
    };
    std::string out;
    out.reserve(bytes.size());
    // i + 1 < size requires a whole 16-bit unit, so a trailing odd byte is dropped.
    for (size_t i = 2; i + 1 < bytes.size();) {
        uint32_t c = unit(i);
        i += 2;
        // A high surrogate joins only with a low one right after it: D83D then DE00 gives 0x10000
        // + (0x3D << 10) + 0x200 = 0x1F600, and both units are consumed.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < bytes.size() && unit(i) >= 0xDC00 &&
            unit(i) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i) - 0xDC00);
            i += 2;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

// --- export ---

// One coordinate: hemisphere letter (0 counts as north or east), whole degrees, the
// degree sign, whole minutes, whole seconds with two decimals, closed by '",'. The
// magnitude is cut to whole seconds of arc; a value within a millionth of a second below
// a whole second (as the import's sum of degrees, minutes and seconds gives it back)
// counts as that second, so a plan exported again is written as it was read.
std::string CoordinateText(double v, bool latitude) {
    // A NaN or infinite coordinate is written as zero, north or east.
    if (!std::isfinite(v)) v = 0;
    const char hemisphere = latitude ? (v < 0 ? 'S' : 'N') : (v < 0 ? 'W' : 'E');
    // For -122.311775 the magnitude is 440322.39 seconds, cut to 440322: 122 degrees with 1122
    // seconds left, then 18 minutes and 42 seconds. The seconds field is always whole, so its two
    // decimals are always zero.
    const auto total = static_cast<long long>(std::floor(std::fabs(v) * 3600.0 + 1e-6));
    return rt::Format("%c%lld%s %lld' %5.2f\",", hemisphere, total / 3600,
                      std::string(kDegreeSign).c_str(), total % 3600 / 60,
                      static_cast<double>(total % 60));
}

std::string PositionText(const rt::PlanLeg& point) {
    // Each coordinate closes with its own quote and comma, so the text that follows, the altitude
    // on export, joins straight after the second comma, the layout ParseWorldPosition reads.
    return CoordinateText(point.latitude, true) + CoordinateText(point.longitude, false);
}

// Feet with the sign first: "+000433.00", "-000015.00".
std::string AltitudeText(float feet) {
    // A non-finite altitude is written as +000000.00. The width of nine counts the point and two
    // decimals, so 433 pads to 000433.00, and a million feet or more just widens the field.
    const double v = std::isfinite(feet) ? feet : 0.0;
    return rt::Format("%c%09.2f", v < 0 ? '-' : '+', std::fabs(v));
}

// A name the document holds as it is: not empty, no markup, no control character.
bool XmlSafe(std::string_view s) {
    // Only bytes below 0x20 and the four markup characters are refused; bytes above 0x7F pass, so
    // UTF-8 names are written unchanged.
    return !s.empty() && std::none_of(s.begin(), s.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == '<' || c == '>' || c == '&' || c == '"';
    });
}

// A word of the file's name: no folder separator, nothing a file name cannot hold.
bool FileNameSafe(std::string_view s) {
    // An empty word passes, which is what lets ExportToFSX accept an empty label.
    return s.find_first_of("\\/:*?\"<>|") == std::string_view::npos;
}

// Needs a count of at least 2. legs[0] is the departure and legs[count - 1] the destination, and
// every point from 0 through count - 1 becomes an ATCWaypoint of type Airport whose name serves as
// both id and ICAOIdent.
std::string ExportText(const rt::DiskPlan& plan, int count) {
    const rt::PlanLeg& origin = plan.legs[0];
    const rt::PlanLeg& dest = plan.legs[static_cast<size_t>(count - 1)];
    const std::string orig(rt::TextOf(origin.name)), destName(rt::TextOf(dest.name));
    std::string out = "\xEF\xBB\xBF";
    auto line = [&](const std::string& s) {
        out += s;
        out += kLineEnd;
    };
    line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    line("");
    line("<SimBase.Document Type=\"AceXML\" version=\"1,0\">");
    line("<Descr>AceXML Document</Descr>");
    line("<FlightPlan.FlightPlan>");
    // Names go in without escaping; ExportToFSX has already refused any point name that XmlSafe
    // rejects.
    line("<Title>" + orig + " to " + destName + "</Title>");
    line("<FPType>IFR</FPType>");
    line("<RouteType>HighAlt</RouteType>");
    line("<CruisingAlt>32000</CruisingAlt>");
    line("<DepartureID>" + orig + "</DepartureID>");
    line("<DepartureLLA>" + PositionText(origin) + "+001416.00</DepartureLLA>");
    line("<DestinationID>" + destName + "</DestinationID>");
    line("<DestinationLLA>" + PositionText(dest) + "+001416.00</DestinationLLA>");
    line("<Descr>DESC1, DESC2</Descr>");
    line("<DepartureName>" + orig + "</DepartureName>");
    line("<DestinationName>" + destName + "</DestinationName>");
    line("<AppVersion>");
    line("   <AppVersionMajor>10</AppVersionMajor>");
    line("   <AppVersionBuild>62608</AppVersionBuild>");
    line("</AppVersion>");
    for (int i = 0; i < count; ++i) {
        const rt::PlanLeg& p = plan.legs[static_cast<size_t>(i)];
        const std::string name(rt::TextOf(p.name));
        line("<ATCWaypoint id=\"" + name + "\">");
        line("   <ATCWaypointType>Airport</ATCWaypointType>");
        // The point's own altitude follows its position here; the import reads the position and
        // ignores the altitude.
        line("   <WorldPosition>" + PositionText(p) + AltitudeText(p.altitude) +
             "</WorldPosition>");
        line("<ICAO>");
        line("<ICAOIdent>" + name + "</ICAOIdent>");
        line("</ICAO>");
        line("</ATCWaypoint>");
    }
    line("</FlightPlan.FlightPlan>");
    line("</SimBase.Document>");
    return out;
}

// --- import ---

// Degrees, then minutes and seconds, of one coordinate from text[at]: the run of digits,
// then (each after skipping to the next digit) the runs of digits and points. at comes
// back just past the seconds. Every read stays within the text.
std::optional<double> ReadDegreesMinutesSeconds(std::string_view text, size_t& at) {
    // Converts the run at at with strtod; an empty run, or one made only of points, yields nothing
    // and fails the whole coordinate.
    auto run = [&](bool points) -> std::optional<double> {
        const size_t start = at;
        while (at < text.size() && (IsDigit(text[at]) || (points && text[at] == '.'))) ++at;
        const std::string s(text.substr(start, at - start));
        char* end = nullptr;
        const double v = std::strtod(s.c_str(), &end);
        if (s.empty() || end == s.c_str() || !std::isfinite(v)) return std::nullopt;
        return v;
    };
    // Passes the degree sign, apostrophe and blanks between fields; false when no digit is left.
    auto skipToDigit = [&] {
        while (at < text.size() && !IsDigit(text[at])) ++at;
        return at < text.size();
    };
    // Degrees take no point, so for 47° 26' 59.60" the runs are 47, 26 and 59.60, giving 47 +
    // 26/60 + 59.6/3600, about 47.44989.
    const auto degrees = run(false);
    if (!degrees || !skipToDigit()) return std::nullopt;
    const auto minutes = run(true);
    if (!minutes || !skipToDigit()) return std::nullopt;
    const auto seconds = run(true);
    if (!seconds) return std::nullopt;
    return *degrees + *minutes / 60.0 + *seconds / 3600.0;
}

// An id that can name a point: not empty, no sign first, no control character.
bool IdUnderstood(std::string_view id) {
    // A leading plus or minus sign is refused, as is any byte below 0x20; ParseWaypoint has
    // already turned blanks into '-' before this check.
    if (id.empty() || id[0] == '+' || id[0] == '-') return false;
    return std::none_of(id.begin(), id.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace

XmlTag GetXMLId(XmlInput& in, std::span<char> buffer) {
    const std::string_view t = in.text;
    // With no room even for the terminator, no tag can be returned.
    if (buffer.empty()) return XmlTag::Failed;
    for (;;) {
        // The search starts where the reader stands, so any text before the next '<', such as a
        // value nobody read, is passed over.
        const size_t open = t.find('<', std::min(in.at, t.size()));
        if (open == std::string_view::npos) {
            in.at = t.size();
            // The declaration check only adds a log line; the result is End either way.
            if (!in.xmlSeen)
                rt::SimLog(
                    "Import Flight Plan() - XML version tag not found. Not a FSX 10 flight "
                    "plan.\n");
            return XmlTag::End;
        }
        in.at = open + 1;
        const std::string_view rest = t.substr(in.at);
        // Comments and processing instructions, whatever their length.
        std::string_view close;
        size_t from = in.at;
        // The search for "-->" starts after "!--", so "<!-->" is not closed by its own dashes.
        if (rest.starts_with("!--")) {
            close = "-->";
            from += 3;
        } else if (rest.starts_with("?")) {
            close = "?>";
            // Only a processing instruction beginning ?xml or ?XML sets xmlSeen, and the flag
            // stays set for the life of the XmlInput.
            if (rest.starts_with("?xml") || rest.starts_with("?XML")) in.xmlSeen = true;
        }
        if (!close.empty()) {
            const size_t end = t.find(close, from);
            if (end == std::string_view::npos) {
                in.at = t.size();
                rt::SimLog("GetXMLId(2) - Input EOF encountered\n");
                return XmlTag::Failed;
            }
            // Resumes just past the closer and loops to the next '<'; a skipped comment or
            // instruction never returns Found.
            in.at = end + close.size();
            continue;
        }
        size_t n = 0;
        while (in.at < t.size() && t[in.at] != '>') {
            const char c = t[in.at++];
            if (c == 0) continue;
            // One byte is kept for the terminator: with kXmlTagBytes at 50, 49 characters fit and
            // the 50th fails.
            if (n + 1 >= buffer.size()) {
                rt::SimLogF("GetXMLId() - Buffer limit exceeded: %d\n", static_cast<int>(n));
                return XmlTag::Failed;
            }
            buffer[n++] = c;
        }
        // Reaching the end before '>' means the tag was never closed.
        if (in.at >= t.size()) {
            rt::SimLog("GetXMLId(2) - Input EOF encountered\n");
            return XmlTag::Failed;
        }
        // Steps past '>' so in.at stands at the start of the element's content.
        ++in.at;
        buffer[n] = 0;
        return XmlTag::Found;
    }
}

bool ParseWorldPosition(rt::PlanLeg& point, std::string_view text) {
    // Hemisphere letters must be upper case; the first character belongs to the latitude.
    if (text.empty() || (text[0] != 'N' && text[0] != 'S')) return false;
    size_t at = 1;
    const auto latitude = ReadDegreesMinutesSeconds(text, at);
    // No sign can be read here, so only the upper bound is checked; exactly 90 passes.
    if (!latitude || *latitude > 90.0) return false;
    at += 2;  // past the closing double quote and the comma
    if (at >= text.size() || (text[at] != 'E' && text[at] != 'W')) return false;
    const bool west = text[at++] == 'W';
    const auto longitude = ReadDegreesMinutesSeconds(text, at);
    if (!longitude || *longitude > 180.0) return false;
    // The point is written only after both coordinates pass, so a failure leaves it unchanged.
    point.latitude = text[0] == 'S' ? -*latitude : *latitude;
    point.longitude = west ? -*longitude : *longitude;
    return true;
}

bool ParseWaypoint(XmlInput& in, rt::DiskPlan& plan, int index, std::string_view rest) {
    while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
    if (!rest.starts_with("id=")) {
        rt::SimLog("ParseWaypoint() - Failed to find ID\n");
        return false;
    }
    // Four characters cover id= and the opening quote, which is not checked; the id runs up to the
    // next quote.
    const std::string_view text = rest.substr(std::min<size_t>(4, rest.size()));
    const size_t quote = text.find('"');
    if (quote == std::string_view::npos) {
        if (text.size() >= kIdBufferChars - 1)
            rt::SimLogF("ParseWaypoint() - Local buffer size exceeded: %d\n",
                        static_cast<int>(kIdBufferChars));
        else
            rt::SimLog("ParseWaypoint() - Unexpected end of string encountered\n");
        return false;
    }
    std::string id(text.substr(0, quote));
    // Blanks inside the id, tabs and line ends included, become '-', so "KSEA 2" is stored as
    // "KSEA-2".
    std::replace_if(id.begin(), id.end(), IsBlank, '-');
    // Checked before the id itself. index + 1 is the slot this waypoint fills, so index 28 fills
    // slot 29 and index 29 fails: at most 30 points with kMaxImportPoints at 30.
    if (index + 1 >= kMaxImportPoints) {
        ErrorBox(
            rt::Format("Import Flight Plan() - Maximum of %d points exceeded. Cannot import "
                       "this flight plan.",
                       kMaxImportPoints));
        return false;
    }
    if (!IdUnderstood(id)) {
        ErrorBox(rt::Format("ImportFlightPlan() - Cannot understand \"%s\"\nImport failed.",
                            id.c_str()));
        return false;
    }
    // The length is counted in bytes, after blanks became '-'; nine fit.
    if (id.size() > static_cast<size_t>(kMaxImportIdChars)) {
        ErrorBox(rt::Format("ImportFlightPlan() - Max ID Length is 9 Chars: %s\nImport failed.",
                            id.c_str()));
        return false;
    }
    rt::PlanLeg& point = plan.legs[static_cast<size_t>(index + 1)];
    rt::CopyText(point.name, id);
    // A known point's kind goes into reserved1; an unknown id is only logged and is still
    // imported.
    if (const auto known = FindKnownPoint(id))
        point.reserved1 = static_cast<int16_t>(known->kind);
    else
        rt::SimLogF("%s failed lookup\n", id.c_str());

    std::array<char, kXmlTagBytes> tag{};
    std::string value;
    // Reads on through the document up to this waypoint's position; tags not named below, such as
    // ICAO, are passed over.
    for (;;) {
        const XmlTag read = GetXMLId(in, tag);
        if (read == XmlTag::Failed) return false;
        if (read == XmlTag::End) {
            rt::SimLog("ParseWaypoint() - exit\n");
            return false;
        }
        const std::string_view name = TagName(rt::TextOf(tag));
        if (name == "ATCWaypointType") {
            // The waypoint type is read only to check it and is then ignored.
            if (!ReadXmlValue(in, value)) {
                rt::SimLog("Attempt to get ATCWayPointType value failed\n");
                return false;
            }
        } else if (name == "WorldPosition") {
            // Returns at the position, so tags after WorldPosition inside the element are left to
            // the caller's loop, which ignores them.
            if (ReadXmlValue(in, value) && ParseWorldPosition(point, value)) return true;
            rt::SimLog("ParseWorldPosition() - failed\n");
            return false;
        } else if (name == "/ATCWaypoint") {
            // The next waypoint's position is not this one's.
            rt::SimLogF("ParseWaypoint() - %s has no WorldPosition\n", id.c_str());
            return false;
        }
    }
}

bool ExportToFSX(const rt::DiskPlan& plan) {
    // legCount is clamped to 0..kMaxPlanPoints before use; fewer than two points export nothing,
    // and no log line is written.
    const int count = std::clamp(plan.header.legCount, 0, kMaxPlanPoints);
    if (count < 2) return false;
    const std::string_view label = rt::TextOf(plan.header.label);
    const std::string_view orig = rt::TextOf(plan.legs[0].name);
    const std::string_view dest = rt::TextOf(plan.legs[static_cast<size_t>(count - 1)].name);
    for (int i = 0; i < count; ++i) {
        const std::string_view name = rt::TextOf(plan.legs[static_cast<size_t>(i)].name);
        // Every point's name must pass XmlSafe, which also rules out an empty name; the first bad
        // one stops the export.
        if (!XmlSafe(name)) {
            rt::SimLogF("ExportToFSX() - Not exported: point %d \"%s\" cannot stand in the file\n",
                        i + 1, std::string(name).c_str());
            return false;
        }
    }
    // Origin and destination are already known to be non-empty; the label may be empty, and then
    // it adds nothing to the name.
    if (!FileNameSafe(orig) || !FileNameSafe(dest) || !FileNameSafe(label)) {
        rt::SimLogF("ExportToFSX() - Not exported: \"%s %s %s\" cannot be a file name\n",
                    std::string(orig).c_str(), std::string(dest).c_str(),
                    std::string(label).c_str());
        return false;
    }
    // For origin KSEA, destination KPDX and label A the file is <folder>\KSEA KPDX A.pln.
    std::string path =
        ConfiguredPlanDirectory() + "\\" + std::string(orig) + " " + std::string(dest);
    if (!label.empty()) path += " " + std::string(label);
    path += kSimPlanExtension;
    // An existing file of the name in another letter case is the one replaced.
    const std::string native = plat::ResolvePath(plat::NativePath(path));
    std::string why;
    // The file is written only after every name has passed; on failure, why carries the platform's
    // reason for the log.
    if (!plat::SafeReplaceFile(native, ExportText(plan, count), why)) {
        rt::SimLogF("ExportToFSX() - Unable to open file: %s\n", path.c_str());
        rt::SimLogF("ExportToFSX() - %s\n", why.c_str());
        return false;
    }
    rt::SimLogF("ExportToFSX() - %d points written to %s\n", count, path.c_str());
    // The message line reports success only after the file has been written.
    WriteErrorPad("FP EXPORTED");
    return true;
}

bool ImportFlightPlan(const std::string& path) {
    // The type is the last three characters in lower case, so a name ending in .PLN passes; a path
    // shorter than three characters is compared whole.
    std::string type = path.substr(path.size() - std::min<size_t>(3, path.size()));
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (type != "pln") {
        ErrorBox(rt::Format("Import Flight Plan: Unknown file type: %s\n", type.c_str()), "error");
        return false;
    }
    std::string bytes;
    // The read is given kMaxSimPlanBytes as its limit.
    if (!plat::ReadWholeFile(plat::NativePath(path), bytes, kMaxSimPlanBytes)) {
        ErrorBox(rt::Format("Unable to open file: %s\n", path.c_str()));
        return false;
    }
    const std::string text = AsUtf8(bytes);

    // The copy keeps everything except the points and procedures cleared below. The lock is held
    // only while copying, and parsing works on the copy without it.
    rt::DiskPlan plan;
    {
        rt::RecordLock lock(DiskFPMutex(), "ImportFlightPlan()");
        if (!lock.Held()) return false;
        plan = Plan().WorkingPlan;
    }
    for (auto& leg : plan.legs) ClearPointSlot(leg);
    ClearProcedure(plan.sid);
    ClearProcedure(plan.star);

    XmlInput in{.text = text};
    std::array<char, kXmlTagBytes> tag{};
    std::string value;
    // index is the last filled slot. It starts at -1 so the first waypoint fills slot 0, and it
    // moves on only after ParseWaypoint succeeds.
    int index = -1;
    for (;;) {
        const XmlTag read = GetXMLId(in, tag);
        if (read == XmlTag::End) break;
        if (read == XmlTag::Failed) {
            rt::SimLogF("ImportFlightPlan() - %s cannot be read to its end: nothing imported\n",
                        path.c_str());
            return false;
        }
        const std::string_view tagText = rt::TextOf(tag);
        const std::string_view name = TagName(tagText);
        if (name == "CruisingAlt") {
            // The cruising altitude is read only to check that it is well formed; its value is not
            // stored.
            if (!ReadXmlValue(in, value)) {
                ErrorBox("Import Failed: GetXMLValue() returned error trying to get Altitude");
                return false;
            }
        } else if (name == kWaypointTag) {
            // The tag text after the element name, such as id="KSEA" with its leading blank, is
            // passed on for the id.
            if (!ParseWaypoint(in, plan, index, tagText.substr(kWaypointTag.size()))) {
                ErrorBox(rt::Format("Import Failed. ParseWaypoint() - returned error: %s",
                                    std::string(tagText).c_str()));
                return false;
            }
            ++index;
        }
    }
    const int count = index + 1;
    // An imported plan is complete: it must hold an origin and a destination.
    if (count < 2) {
        rt::SimLogF("ImportFlightPlan() - %s holds %d waypoints: nothing imported\n", path.c_str(),
                    count);
        return false;
    }
    // The count is set only after every waypoint has passed, so the header never covers an
    // unfilled slot.
    plan.header.legCount = count;
    plan.header.complete = 1;
    plan.header.active = 0;
    // coRoute is the origin and destination names joined by one blank.
    const std::string coRoute =
        std::string(rt::TextOf(plan.legs[0].name)) + " " +
        std::string(rt::TextOf(plan.legs[static_cast<size_t>(count - 1)].name));
    if (!CommitLoadedPlan(plan, coRoute, "ImportFlightPlan()")) return false;
    rt::SimLogF("ImportFlightPlan() - %d points imported from %s\n", count, path.c_str());
    return true;
}

int LoadSimPlanFileNames() {
    const std::string dir = ConfiguredPlanDirectory();
    rt::SimLogF("LoadSimPlanFileNames() - WildCard: %s\\*%s\n", dir.c_str(),
                std::string(kSimPlanExtension).c_str());
    // Extensions match in any letter case, so X.PLN is listed too.
    const int count = ListPlanFolder(dir, {.extension = kSimPlanExtension, .anyCase = true});
    if (count < 0) {
        rt::SimLogF("LoadSimPlanFileNames() - %s cannot be read\n", dir.c_str());
        // An unreadable folder is logged and reported as zero names, the same as an empty one.
        return 0;
    }
    return count;
}

}  // namespace cdu
