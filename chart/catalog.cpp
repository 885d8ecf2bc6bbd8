/*
 * Builds and loads the map catalog. AuditCharts scans the four scale folders for ".mpak" packs,
 * reads each pack's header and writes one text line per usable pack to "Catalog.txt". LoadCatalog
 * parses those lines and rechecks each name and pack. It then fills the scale slots of the shared
 * map table and writes the table as "hlxmap.dat". InitMaps runs in order: clear the table, load
 * the bezel, empty "hlxmap.dat", load the catalog. Missing folders and skipped packs or lines are
 * logged; a foreign pack version, an unwritable catalog, no packs or no maps end the program.
 */
#include "chart/catalog.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "chart/mappack.h"
#include "chart/maptable.h"
#include "chart/paint.h"
#include "platform/files.h"
#include "runtime/bytes.h"
#include "runtime/config.h"
#include "runtime/fixedtext.h"
#include "runtime/report.h"

namespace chart {

namespace {

constexpr const char* kCatalogFile = "Catalog.txt";
constexpr const char* kTableFile = "hlxmap.dat";
constexpr const char* kScaleDirs[] = {"M01", "M05", "M10", "M00"};
// 4 << 20 is 4194304, the byte limit handed to ReadWholeFile.
constexpr size_t kCatalogLimit = 4u << 20;  // far more than 400 lines

// The folder of a scale folder's name.
std::string ScaleFolder(std::string_view name) {
    const ChartPaths& p = Paths();
    // Packs live under the maps folder when one is set, else under the working folder.
    return plat::JoinPath(p.mapsDir.empty() ? p.workDir : p.mapsDir, name);
}

int ScaleNumberOfName(std::string_view name) {
    // Needs at least three characters, the second and third digits, as UsableMapName checks first;
    // e.g. "M05" gives 0*10 + 5 = 5.
    return (name[1] - '0') * 10 + (name[2] - '0');
}

// Catalogs one pack; false when it gets no line.
bool CatalogPack(const std::string& path, std::string& catalog) {
    PackHeader header;
    const PackStatus status = ReadPackHeaderFile(path, header);
    // A pack that cannot be opened is skipped without a log line.
    if (status == PackStatus::kCannotOpen) return false;
    if (status == PackStatus::kBadVersion) {
        rt::RaiseAlarm(8, 3, "Invalid catalog version");
        rt::FatalExit(490);
    }
    if (status != PackStatus::kOk) {
        rt::SimLogF("AuditCharts() - Skipping map pack %s: %.*s\n", path.c_str(),
                    static_cast<int>(PackStatusText(status).size()), PackStatusText(status).data());
        return false;
    }
    const std::string name = MapNameStem(header);
    if (!UsableMapName(name)) {
        rt::SimLogF("AuditCharts() - Skipping map pack %s: map name \"%s\" names no scale\n",
                    path.c_str(), name.c_str());
        return false;
    }
    // A line holds the scale number, the north, south, west and east edges and the name, the order
    // ParseLine reads back; %lf writes six decimals.
    catalog += rt::Format("%d %lf %lf %lf %lf %s\n", ScaleNumberOfName(name), header.north,
                          header.south, header.west, header.east, name.c_str());
    return true;
}

// One catalog line: scale number, edges and name; false when it is not one.
bool ParseLine(const std::string& line, int& scale, double edges[4], std::string& name) {
    char text[128] = {};
    // All six fields must convert. %127s stops at the first blank and fits text with its
    // terminator, so anything after the name is ignored.
    if (std::sscanf(line.c_str(), "%d %lf %lf %lf %lf %127s", &scale, &edges[0], &edges[1],
                    &edges[2], &edges[3], text) != 6)
        return false;
    name = text;
    return true;
}

void WriteTableFile(const MapTable& table) {
    // A record is the pack path field and four doubles. The file is the 4-byte map total, then the
    // records scale by scale, each with edges in south, north, west, east order, unlike the
    // catalog line.
    constexpr size_t kRecordBytes = sizeof(MapRecord::packPath) + 4 * sizeof(double);
    std::vector<uint8_t> bytes(sizeof(int32_t) + static_cast<size_t>(table.total) * kRecordBytes);
    rt::ByteWriter out(bytes);
    out.Field(static_cast<int32_t>(table.total));
    for (int s = 0; s < kScaleSlots; ++s) {
        for (int m = 0; m < table.counts[static_cast<size_t>(s)]; ++m) {
            const MapRecord* r = GetMapPtr(s, m);
            CheckMapPtr(r, s, m, "LoadCatalog");
            out.Field(r->packPath);
            out.Field(r->south);
            out.Field(r->north);
            out.Field(r->west);
            out.Field(r->east);
        }
    }
    std::string why;
    const std::string path = plat::JoinPath(Paths().workDir, kTableFile);
    // A failed write is only logged; the loaded table stays in use.
    if (!plat::SafeReplaceFile(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()},
                               why))
        rt::SimLogF("Error initializing hlxmap.dat\n%s\n", why.c_str());
}

}  // namespace

bool UsableMapName(std::string_view name) {
    // The checks run in order so ScaleNumberOfName only sees two digits after the first letter.
    if (name.size() < 3 || (name[0] != 'M' && name[0] != 'm')) return false;
    if (name[1] < '0' || name[1] > '9' || name[2] < '0' || name[2] > '9') return false;
    if (ScaleIndexOf(ScaleNumberOfName(name)) == kNoScale) return false;
    // No separators, colon, blanks or control bytes, so the name plus ".mpak" stays a single file
    // inside its scale folder.
    for (const char c : name)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) <= ' ') return false;
    return true;
}

bool AuditCharts() {
    rt::SimLog("Creating Map Catalog\n");
    std::string catalog;
    int counted = 0;
    for (const char* name : kScaleDirs) {
        const std::string dir = ScaleFolder(name);
        if (!plat::DirectoryExists(dir)) {
            rt::SimLogF("AuditCharts() - No %s directory found\n", name);
            // Of the four folders only a missing M00 raises an alarm; the others are logged and
            // passed over.
            if (std::strcmp(name, "M00") == 0) rt::SendAlarm(2, "No M00 directory found");
            continue;
        }
        for (const std::string& entry : plat::ListDirectory(dir, "*.mpak")) {
            const std::string path = plat::JoinPath(dir, entry);
            // counted grows for every ".mpak" entry that is not a folder, including packs that
            // CatalogPack skips.
            if (plat::DirectoryExists(path)) continue;
            ++counted;
            CatalogPack(path, catalog);
        }
    }
    std::string why;
    // The catalog is written even when empty, before the zero check ends the program.
    if (!plat::SafeReplaceFile(plat::JoinPath(Paths().workDir, kCatalogFile), catalog, why)) {
        rt::SimLogF("AuditCharts() - %s\n", why.c_str());
        rt::RaiseAlarm(8, 3, "Unable to create catalog");
        rt::FatalExit(456);
    }
    if (counted == 0) {
        rt::SimLog("No files were cataloged\n");
        rt::ShowMessage(nullptr, "No files were cataloged, exiting\n", "Error");
        rt::FatalExit(100);
    }
    rt::SimLogF("%d maps have been cataloged\n", counted);
    return true;
}

int LoadCatalog(const std::string& dir) {
    const std::string path = plat::JoinPath(dir, kCatalogFile);
    std::string text;
    if (!plat::ReadWholeFile(path, text, kCatalogLimit)) {
        rt::RaiseAlarm(8, 3, "Can't open catalog");
        rt::SimLogF("Can't open ASCII Catalog: %s", path.c_str());
        rt::FatalExit(195);
    }
    rt::SimLogF("%s is open\n", path.c_str());
    MapTable& table = Maps();
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        int number = 0;
        double e[4] = {};
        std::string name;
        if (!ParseLine(line, number, e, name)) continue;
        const int slot = ScaleIndexOf(number);
        // The name's digits must equal the line's scale number, so a line cannot file a map under
        // another scale's slot.
        if (!UsableMapName(name) || slot == kNoScale || ScaleNumberOfName(name) != number) {
            rt::SimLogF("LoadCatalog() - Skipping catalog line: %s\n", line.c_str());
            continue;
        }
        int& count = table.counts[static_cast<size_t>(slot)];
        if (count >= kMapsPerScale) {
            rt::SimLogF("LoadCatalog() - Scale %d is full, skipping map %s\n", slot + 1,
                        name.c_str());
            continue;
        }
        const std::string folder = name.substr(0, 3);
        const std::string pack = plat::JoinPath(ScaleFolder(folder), name + ".mpak");
        PackHeader header;
        // A path that does not fit packPath with its terminator is skipped rather than cut by
        // CopyText; the header is read again to confirm the pack is still there.
        if (pack.size() >= sizeof(MapRecord::packPath) ||
            ReadPackHeaderFile(pack, header) != PackStatus::kOk) {
            rt::SimLogF("LoadMapData(1) - Map file unavailable: %s\n", pack.c_str());
            continue;
        }
        MapRecord& r = table.slots[static_cast<size_t>(slot)][static_cast<size_t>(count)];
        r = MapRecord{};
        r.valid = true;
        r.packPresent = true;
        r.north = e[0];
        r.south = e[1];
        r.west = e[2];
        r.east = e[3];
        rt::CopyText(r.packPath, pack);
        // e.g. the name "M05ABC" gives "\M05\".
        rt::CopyText(r.scaleDir, "\\M" + name.substr(1, 2) + "\\");
        r.scaleIndex = slot;
        // Map numbers are the running total before this map, so they count from 0 in load order
        // across all scales.
        r.mapNumber = table.total++;
        ++count;
    }
    WriteTableFile(table);
    // Slots are logged counting from 1.
    for (int s = 0; s < kScaleSlots; ++s)
        rt::SimLogF("Scale %d contains %d maps\n", s + 1, table.counts[static_cast<size_t>(s)]);
    rt::SimLog("Catalog is closed\n");
    rt::SimLogF("%d Maps have been loaded\n", table.total);
    return table.total;
}

void InitMaps(const std::string& dataDir) {
    // Clearing first makes the total and counts start at zero for LoadCatalog.
    ClearMapTable();
    rt::SimLog("Map Storage Allocated\n");
    Paths().dataDir = dataDir;
    if (!LoadBezel(Paths().workDir, rt::Params().thinBezel)) {
        rt::RaiseAlarm(8, 3, "Bezel Load fail");
        rt::SimLog("BEZEL LOAD IMAGE FAILED");
        rt::FatalExit(193);
    }
    std::string why;
    // Emptied before loading; WriteTableFile later replaces it with the loaded table.
    if (!plat::SafeReplaceFile(plat::JoinPath(Paths().workDir, kTableFile), {}, why))
        rt::SimLog("Error initializing hlxmap.dat\n");
    if (LoadCatalog(Paths().workDir) == 0) {
        rt::ShowMessage(nullptr, "No Maps loaded", "Error");
        rt::RaiseAlarm(8, 3, "InitMaps() - No Maps Loaded");
        rt::FatalExit(194);
    }
    rt::SimLog("Maps have been initialized\n");
}

}  // namespace chart
