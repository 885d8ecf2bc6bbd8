#include "cdu/privatewpt.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>

#include "cdu/fixpage.h"
#include "platform/files.h"
#include "runtime/fixedtext.h"
#include "runtime/simlog.h"

namespace cdu {

namespace {
std::array<PrivateWayPoint, kMaxPrivateWayPoints> g_table{};
int g_count = 0;

// A line of the file longer than this holds no entry.
constexpr size_t kLineBytes = 256;

enum class LineRead { Line, TooLong, End };

// The next line without its line break, within the buffer; a longer line is passed over
// to its end and reported as too long.
LineRead NextLine(std::istream& in, std::array<char, kLineBytes>& buffer, std::string_view& text) {
    in.getline(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const std::streamsize got = in.gcount();
    if (in.bad() || (in.fail() && got == 0)) return LineRead::End;
    if (in.fail()) {  // the buffer filled before the line ended
        in.clear();
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        return LineRead::TooLong;
    }
    // got counts the line break too, unless the file ended the line.
    const size_t length = static_cast<size_t>(got) - (in.eof() ? 0 : 1);
    text = std::string_view(buffer.data(), std::min(length, buffer.size()));
    return LineRead::Line;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Splits a line into its blank-separated words; returns their number (the words beyond
// the array are counted, not kept).
template <size_t N>
int SplitWords(std::string_view text, std::array<std::string_view, N>& words) {
    int n = 0;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        if (i == text.size()) break;
        const size_t start = i;
        while (i < text.size() && !IsBlank(text[i])) ++i;
        if (static_cast<size_t>(n) < N) words[n] = text.substr(start, i - start);
        ++n;
    }
    return n;
}

bool ReadNumber(std::string_view text, double& out) {
    if (text.empty()) return false;
    const std::string word(text);
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    return end == word.c_str() + word.size() && std::isfinite(out);
}

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool AllDigitsOrPoint(std::string_view text) {
    for (char c : text)
        if (!IsDigit(c) && c != '.') return false;
    return true;
}
}  // namespace

int LoadPrivateWayPoints(const std::string& path) {
    g_count = 0;
    std::ifstream in(plat::ResolvePath(path), std::ios::binary);
    if (!in) return 0;
    std::array<char, kLineBytes> buffer{};
    std::string_view text;
    for (int line = 1; line < std::numeric_limits<int>::max(); ++line) {
        const LineRead read = NextLine(in, buffer, text);
        if (read == LineRead::End) break;
        std::array<std::string_view, 3> words{};
        const int n = read == LineRead::Line ? SplitWords(text, words) : 0;
        if (read == LineRead::Line && n == 0) continue;  // an empty line
        double la = 0, lo = 0;
        if (n != 3 || !ReadNumber(words[1], la) || !ReadNumber(words[2], lo)) {
            rt::SimLogF("LoadPrivateWayPoints() - Line %d unreadable, skipped\n", line);
            continue;
        }
        if (g_count == kMaxPrivateWayPoints) {
            rt::SimLogF("LoadPrivateWayPoints() - More than %d entries, the rest is ignored\n",
                        kMaxPrivateWayPoints);
            break;
        }
        const std::string name(words[0]);
        if (name.size() > static_cast<size_t>(kPrivateNameChars) ||
            std::fabs(la) > kCoordinateLimit || std::fabs(lo) > kCoordinateLimit) {
            rt::SimLogF("LoadPrivateWayPoints() - Line %d (%.20s) left out\n", line, name.c_str());
            continue;
        }
        PrivateWayPoint& w = g_table[g_count++];
        w.latitude = la;
        w.longitude = lo;
        rt::CopyText(w.name, Upper(name));
    }
    return g_count;
}

bool SavePrivateWayPoints(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) return false;
    bool ok = true;
    for (int i = 0; i < g_count; ++i)
        ok = std::fprintf(f, "%s %lf %lf\n", g_table[i].name.data(), g_table[i].latitude,
                          g_table[i].longitude) > 0 &&
             ok;
    return std::fclose(f) == 0 && ok;
}

bool IsPrivateName(std::string_view name) {
    if (name.empty() || name.size() > static_cast<size_t>(kPrivateNameChars)) return false;
    for (char c : name)
        if (!IsDigit(c) && !(c >= 'A' && c <= 'Z')) return false;
    return true;
}

AddResult AddPrivateWayPoint(std::string_view name, double latitude, double longitude) {
    const std::string upper = Upper(name);
    if (!IsPrivateName(upper)) return AddResult::BadName;
    const int existing = PrivateWayPointIndex(upper);
    if (existing < 0 && g_count == kMaxPrivateWayPoints) return AddResult::Full;
    PrivateWayPoint& w = g_table[existing >= 0 ? existing : g_count++];
    w.latitude = latitude;
    w.longitude = longitude;
    rt::CopyText(w.name, upper);
    return existing >= 0 ? AddResult::Replaced : AddResult::Added;
}

bool DeletePrivateWayPoint(int index) {
    if (index < 0 || index >= g_count) return false;
    for (int i = index; i + 1 < g_count; ++i) g_table[i] = g_table[i + 1];
    --g_count;
    g_table[g_count] = PrivateWayPoint{};
    ForgetFixEntries();
    return true;
}

std::optional<PrivatePosition> FindPrivateWayPoint(std::string_view name) {
    const int i = PrivateWayPointIndex(name);
    if (i < 0) return std::nullopt;
    return PrivatePosition{g_table[i].latitude, g_table[i].longitude};
}

int PrivateWayPointIndex(std::string_view name) {
    for (int i = 0; i < g_count; ++i)
        if (rt::TextOf(g_table[i].name) == name) return i;
    return -1;
}

int PrivateWayPointCount() {
    return g_count;
}

const PrivateWayPoint* GetPrivateWayPoint(int index) {
    return index >= 0 && index < g_count ? &g_table[index] : nullptr;
}

void ClearPrivateWayPoints() {
    g_table.fill(PrivateWayPoint{});
    g_count = 0;
}

std::string CoordinateText(double value, bool latitude) {
    const char hemisphere = latitude ? (value < 0 ? 'S' : 'N') : (value < 0 ? 'W' : 'E');
    const double magnitude = std::fabs(value);
    const int degrees = static_cast<int>(magnitude);
    return rt::Format("%c%df%3.2f", hemisphere, degrees, (magnitude - degrees) * 60.0);
}

CoordStatus ParseCoordinateEntry(std::string_view text, double& value) {
    if (!text.empty() && text[0] == ' ') text.remove_prefix(1);
    auto at = [&](size_t i) { return i < text.size() ? text[i] : '\0'; };
    if (at(1) == '.' || at(2) == '.' || at(3) == '.') {
        if (!AllDigitsOrPoint(text)) return CoordStatus::InvalidEntry;
        const double v = std::atof(std::string(text).c_str());
        if (v > 180.0) return CoordStatus::InvalidDegs;
        value = v;
        return CoordStatus::Ok;
    }
    // Degrees: one to three digits and one separator that is not a digit.
    size_t digits = 0;
    while (digits < 3 && IsDigit(at(digits))) ++digits;
    if (digits == 0 || at(digits) == '\0' || IsDigit(at(digits))) return CoordStatus::InvalidEntry;
    const int degrees = std::atoi(std::string(text.substr(0, digits)).c_str());
    if (degrees > 180) return CoordStatus::InvalidDegs;
    text.remove_prefix(digits + 1);
    // Minutes: one or two digits and a blank.
    size_t m = 0;
    while (m < 2 && IsDigit(at(m))) ++m;
    if (m == 0 || at(m) != ' ') return CoordStatus::InvalidEntry;
    const int minutes = std::atoi(std::string(text.substr(0, m)).c_str());
    if (minutes > 59) return CoordStatus::InvalidMinutes;
    text.remove_prefix(m + 1);
    if (!AllDigitsOrPoint(text)) return CoordStatus::InvalidEntry;
    const double seconds = std::atof(std::string(text).c_str());
    if (seconds > 59.999) return CoordStatus::InvalidSeconds;
    value = degrees + minutes / 60.0 + seconds / 3600.0;
    return CoordStatus::Ok;
}

const char* CoordStatusMessage(CoordStatus status) {
    switch (status) {
        case CoordStatus::InvalidEntry:
            return "INVALID ENTRY";
        case CoordStatus::InvalidDegs:
            return "INVALID DEGS";
        case CoordStatus::InvalidMinutes:
            return "INVALID MINUTES";
        case CoordStatus::InvalidSeconds:
            return "INVALID SECONDS";
        case CoordStatus::Ok:
            break;
    }
    return "";
}

}  // namespace cdu
