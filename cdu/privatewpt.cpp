#include "cdu/privatewpt.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <utility>

#include "platform/files.h"
#include "runtime/fixedtext.h"
#include "runtime/simlog.h"

namespace cdu {

namespace {
std::array<PrivateWayPoint, kMaxPrivateWayPoints> g_table{};
int g_count = 0;
void (*g_onDeleted)() = nullptr;

bool g_keepOld = false;  // the file held something that the load skipped

// A word of the file: its text (cut at kWordBytes; longer words hold no entry), the line
// on which it starts, and whether it is the first word of that line.
constexpr size_t kWordBytes = 64;
struct Word {
    std::string text;
    int line = 0;
    bool firstOnLine = false;
    bool cut = false;
};

// Splits the file into words at blanks, tabs and line breaks, as scanf's "%s" does.
class WordStream {
  public:
    explicit WordStream(std::istream& in) : in_(in) {}
    bool Next(Word& word) {
        int c = in_.get();
        for (; c != EOF && IsSpace(c); c = in_.get()) Passed(c);
        if (c == EOF) return false;
        word = Word{std::string(), line_, atLineStart_, false};
        atLineStart_ = false;
        for (; c != EOF && !IsSpace(c); c = in_.get()) {
            if (word.text.size() < kWordBytes)
                word.text.push_back(static_cast<char>(c));
            else
                word.cut = true;
        }
        if (c != EOF) Passed(c);
        return true;
    }

  private:
    static bool IsSpace(int c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }
    void Passed(int c) {
        if (c != '\n') return;
        ++line_;
        atLineStart_ = true;
    }
    std::istream& in_;
    int line_ = 1;
    bool atLineStart_ = true;
};

// A word that is a number as a whole ("nan" and "inf" are numbers here, not positions).
bool ReadNumber(const Word& word, double& out) {
    if (word.text.empty() || word.cut) return false;
    char* end = nullptr;
    out = std::strtod(word.text.c_str(), &end);
    return end == word.text.c_str() + word.text.size();
}

bool IsPosition(double latitude, double longitude) {
    return std::isfinite(latitude) && std::isfinite(longitude) &&
           std::fabs(latitude) <= kCoordinateLimit && std::fabs(longitude) <= kCoordinateLimit;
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

// The file is a stream of words, three to an entry: name, latitude, longitude, with any
// blanks and line breaks between them ("A 1 2 B 3 4" on one line, or one entry spread
// over three lines). An entry whose words are numbers where they should be, but which
// cannot be used (a name that is too long or holds a control character, a latitude or
// longitude that is "nan" or "inf" or lies off the earth), is skipped and reading goes on
// with the next word. When a latitude or longitude is not a number at all, the words
// are out of step: reading starts again at that word when it begins a line (it is most
// likely the name of the next entry, after an entry that lacks a number), else at the
// next word that begins a line. So an entry with a missing, extra or broken word costs
// at most the rest of its line, not the entries of the lines after it (unless a name
// there is itself a number, which then reads as the missing one). Every skipped entry
// is logged with the line on which it starts.
int LoadPrivateWayPoints(const std::string& path) {
    g_count = 0;
    g_keepOld = false;
    std::ifstream in(plat::ResolvePath(path), std::ios::binary);
    if (!in) return 0;
    WordStream words(in);
    std::optional<Word> next;  // a word read ahead, where reading starts again
    auto take = [&](Word& w) {
        if (!next) return words.Next(w);
        w = std::move(*next);
        next.reset();
        return true;
    };
    auto restartAt = [&](Word bad) {
        while (!bad.firstOnLine)
            if (!words.Next(bad)) return;
        next = std::move(bad);
    };
    enum class Got { Number, End, Other };
    auto number = [&](Word& w, double& value) {
        if (!take(w)) return Got::End;
        return ReadNumber(w, value) ? Got::Number : Got::Other;
    };
    Word name, lat, lon;
    while (take(name)) {
        double la = 0, lo = 0;
        Got got = number(lat, la);
        const Word* bad = &lat;
        if (got == Got::Number) {
            got = number(lon, lo);
            bad = &lon;
        }
        if (got != Got::Number) {
            rt::SimLogF("LoadPrivateWayPoints() - Line %d unreadable, skipped\n", name.line);
            g_keepOld = true;
            if (got == Got::End) break;
            restartAt(*bad);
            continue;
        }
        if (g_count == kMaxPrivateWayPoints) {
            rt::SimLogF("LoadPrivateWayPoints() - More than %d entries, the rest is ignored\n",
                        kMaxPrivateWayPoints);
            g_keepOld = true;
            break;
        }
        const std::string upper = Upper(name.text);
        if (name.cut || !IsPrivateName(upper) || !IsPosition(la, lo)) {
            rt::SimLogF("LoadPrivateWayPoints() - Line %d (%.20s) left out\n", name.line,
                        name.text.c_str());
            g_keepOld = true;
            continue;
        }
        PrivateWayPoint& w = g_table[g_count++];
        w.latitude = la;
        w.longitude = lo;
        rt::CopyText(w.name, upper);
    }
    return g_count;
}

namespace {
// "PrivateWayPoints.txt" -> "PrivateWayPoints-old.txt", then "-old2", "-old3", ...: the
// first name that is free, so that an earlier kept file is never replaced.
std::string KeptFileName(const std::string& path) {
    const bool txt = path.size() > 4 && path.compare(path.size() - 4, 4, ".txt") == 0;
    const std::string stem = txt ? path.substr(0, path.size() - 4) : path;
    for (int n = 1; n < 100; ++n) {
        const std::string name =
            stem + "-old" + (n == 1 ? std::string() : std::to_string(n)) + (txt ? ".txt" : "");
        if (!plat::FileExists(name) && !plat::DirectoryExists(name)) return name;
    }
    return std::string();
}

// Before the first rewrite of a file from which the load skipped something, the file
// is kept as it is beside it: what the pilot wrote is never lost.
bool KeepOldFile(const std::string& path) {
    if (!g_keepOld || !plat::FileExists(path)) {
        g_keepOld = false;
        return true;
    }
    std::string old, reason;
    const std::string kept = KeptFileName(path);
    if (kept.empty()) {
        reason = "no free name beside it";
    } else if (!plat::ReadWholeFile(path, old)) {
        reason = "it cannot be read";
    } else if (plat::SafeReplaceFile(kept, old, reason)) {
        rt::SimLogF(
            "SavePrivateWayPoints() - %s held entries that could not be read; it is "
            "kept as %s\n",
            path.c_str(), kept.c_str());
        g_keepOld = false;
        return true;
    }
    rt::SimLogF("SavePrivateWayPoints() - Unable to keep %s: %s\n", path.c_str(), reason.c_str());
    return false;
}
}  // namespace

bool SavePrivateWayPoints(const std::string& path) {
    if (!KeepOldFile(path)) return false;
    std::string text;
    for (int i = 0; i < g_count; ++i)
        text += rt::Format("%s %lf %lf\n", g_table[i].name.data(), g_table[i].latitude,
                           g_table[i].longitude);
    std::string reason;
    if (plat::SafeReplaceFile(path, text, reason)) return true;
    rt::SimLogF("SavePrivateWayPoints() - %s\n", reason.c_str());
    return false;
}

bool IsPrivateName(std::string_view name) {
    if (name.empty() || name.size() > static_cast<size_t>(kPrivateNameChars)) return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= ' ' || u == 0x7F) return false;  // a blank or a control character
    }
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
    if (g_onDeleted != nullptr) g_onDeleted();
    return true;
}

void OnPrivateWayPointDeleted(void (*callback)()) {
    g_onDeleted = callback;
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
    // A position from another node may be anything: held to 180 degrees (no number: 0)
    // before it becomes a whole number.
    const double magnitude = std::isfinite(value) ? std::min(std::fabs(value), 180.0) : 0.0;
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
