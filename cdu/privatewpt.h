// Private waypoints: up to 100 named positions that the pilot defines on the FIX page,
// kept in "PrivateWayPoints.txt" (blank-separated "name latitude longitude" entries,
// written one a line), and the coordinate texts of the CDU pages.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace cdu {

constexpr int kMaxPrivateWayPoints = 100;
constexpr int kPrivateNameChars = 6;
constexpr const char* kPrivateWayPointFile = "PrivateWayPoints.txt";
// The FIX page takes up to 180 degrees, minutes and seconds on top, for a latitude as for
// a longitude: a position it saves is below 181 (181.000000 at most in the file, written
// with six decimals), and the loader takes all of them.
constexpr double kCoordinateLimit = 181.0;

struct PrivateWayPoint {
    double latitude = 0.0, longitude = 0.0;
    std::array<char, kPrivateNameChars + 1> name{};
};

struct PrivatePosition {
    double latitude = 0.0, longitude = 0.0;
};

// Reads the file (the working directory's unless a path is given) as blank-separated
// entries of name, latitude and longitude; a missing file leaves the table empty. An
// entry that cannot be read or used is logged with its line number and skipped, and
// reading goes on; the number loaded is returned.
int LoadPrivateWayPoints(const std::string& path = kPrivateWayPointFile);
// Rewrites the whole file through a temporary beside it, so a failed save leaves the
// old file whole; false when it cannot be written. The first save after a load that
// skipped something first keeps the old file as "<name>-old.txt" (or "-old2", "-old3",
// ... when that name is taken).
bool SavePrivateWayPoints(const std::string& path = kPrivateWayPointFile);

// 1 to 6 characters, none a blank or a control character: a name that the file gives
// back as one word.
bool IsPrivateName(std::string_view name);

enum class AddResult { Added, Replaced, Full, BadName };
// Adds an entry, or gives an entry of the same name the new position. The name is
// upper-cased and must then be a private name (above).
AddResult AddPrivateWayPoint(std::string_view name, double latitude, double longitude);
// Removes the entry, then calls the deletion callback.
bool DeletePrivateWayPoint(int index);
// The one function called after an entry was deleted (the FIX page forgets what it
// shows); nullptr: none.
void OnPrivateWayPointDeleted(void (*callback)());
// Exact, case-sensitive.
std::optional<PrivatePosition> FindPrivateWayPoint(std::string_view name);
int PrivateWayPointIndex(std::string_view name);
int PrivateWayPointCount();
const PrivateWayPoint* GetPrivateWayPoint(int index);
void ClearPrivateWayPoints();

// "N47f26.98": hemisphere letter, whole degrees, "f" (the degree mark), minutes with
// two decimals. Magnitudes beyond 180 show as 180, a value that is no number as 0.
std::string CoordinateText(double value, bool latitude);

// A typed coordinate (the text after the hemisphere letter): decimal degrees
// ("47.4497") or degrees, minutes and seconds ("47 26 59.5").
enum class CoordStatus { Ok, InvalidEntry, InvalidDegs, InvalidMinutes, InvalidSeconds };
CoordStatus ParseCoordinateEntry(std::string_view text, double& value);
const char* CoordStatusMessage(CoordStatus status);

}  // namespace cdu
