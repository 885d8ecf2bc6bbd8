// mapgen: makes the chart's map packs of a region from public data, and shows what a
// pack holds.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "chart/mappack.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "runtime/fixedtext.h"
#include "runtime/navdb.h"
#include "tools/mapgen/plan.h"
#include "tools/mapgen/render.h"
#include "tools/mapgen/sources.h"

namespace {

// Printed to stdout by --help. The limits it states, such as the --name length, the --side
// multiple and the region bounds, are enforced separately in ParseBuild, so the two must change
// together.
const char kUsage[] =
    "usage: mapgen build --out DIR --region S,W,N,E [--navdata PATH] [--runways FILE]\n"
    "                    [--atlas DIR] [--scales LIST] [--name NAME] [--side PX]\n"
    "                    [--quality Q] [--quiet]\n"
    "       mapgen info PACK...\n"
    "       mapgen --help\n"
    "\n"
    "build   draws the map packs of a region into the scale folders M00, M01, M05 and M10\n"
    "        of DIR (made when missing), the folders the chart reads:\n"
    "          M10  0.2 NM a pixel     M05  0.1 NM a pixel     M01  0.02 NM a pixel\n"
    "        cover the region with a grid of packs that overlap by half a pack, so that\n"
    "        every point of it lies at least a quarter of a pack inside one of them;\n"
    "          M00  0.005 NM a pixel   one pack around each airport of the region that has\n"
    "        runway ends in the runway file.\n"
    "        A pack is named <folder><NAME>-R<row>C<column> (rows from the north, columns\n"
    "        from the west) or <folder><NAME>-<airport>, with \".mpak\". An existing pack of\n"
    "        that name is replaced. The same input gives the same bytes.\n"
    "  --out DIR        the maps folder.\n"
    "  --region S,W,N,E the region in degrees (south, west, north, east; latitudes within\n"
    "                   +-85, and west below east: a region across 180 degrees is two).\n"
    "  --navdata PATH   a navigation database (HlxData.dat, or the folder holding it):\n"
    "                   compass roses of its VORs, its airports' names and runways.\n"
    "  --runways FILE   OurAirports runways.csv: runway ends and widths.\n"
    "  --atlas DIR      the world-atlas package of Natural Earth data (the folder with\n"
    "                   countries-10m.json, or the one holding the unpacked \"package\"):\n"
    "                   land, water and borders. Without it the maps show the navigation\n"
    "                   data alone, on plain land.\n"
    "  --scales LIST    scale numbers to make, of 0,1,5,10 (default: all four).\n"
    "  --name NAME      1 to 20 letters, digits or '_' (default MAP).\n"
    "  --side PX        pack side in pixels, a multiple of 256 up to 8192 (default 2048).\n"
    "  --quality Q      JPEG quality 1..100 (default 85).\n"
    "  --quiet          no progress lines.\n"
    "info    prints the header and the tile table of each pack.\n"
    "\n"
    "Exit status: 0 done; 1 an input could not be read, a pack could not be written, or\n"
    "(info) a pack is unusable; 2 bad command line; 123 a damaged navigation database.\n";

// The message goes to stderr. Callers return the 2 directly as the exit status for a bad command
// line.
int Usage(const std::string& what) {
    std::fprintf(stderr, "mapgen: %s\n(mapgen --help tells more)\n", what.c_str());
    return 2;
}

// Accepts only a comma-separated list of finite numbers. "10,5" gives {10,5}. "10,", ",5", "1,,2"
// and "10;5" are refused. Empty text gives an empty list and true, so callers check the count. The
// text is copied because strtod needs a NUL-terminated string.
bool ParseNumbers(std::string_view text, std::vector<double>& out) {
    out.clear();
    std::string s(text);
    const char* p = s.c_str();
    while (*p) {
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        if (end == p || !std::isfinite(v)) return false;
        out.push_back(v);
        p = end;
        if (*p == ',') {
            ++p;
            if (*p == '\0') return false;
        } else if (*p != '\0') {
            return false;
        }
    }
    return true;
}

// Accepts exactly one whole number from lo to hi inclusive. Because strtod reads it, "2048.0" and
// "2e3" pass as 2048 and 2000.
bool ParseInt(std::string_view text, int lo, int hi, int& out) {
    std::vector<double> v;
    if (!ParseNumbers(text, v) || v.size() != 1 || v[0] != std::floor(v[0]) || v[0] < lo ||
        v[0] > hi)
        return false;
    out = static_cast<int>(v[0]);
    return true;
}

// The default scales are in the same descending order that ParseBuild sorts an explicit --scales
// into.
struct BuildArgs {
    std::string out, navdata, runways, atlas, name = "MAP";
    rt::GeoBox region;
    bool haveRegion = false;
    std::vector<int> scales = {10, 5, 1, 0};
    int side = 2048, quality = 85;
    bool quiet = false;
};

// Empty when the arguments make sense; else what is wrong.
std::string ParseBuild(int argc, char** argv, BuildArgs& a) {
    // Options start after the command in argv[1]. Every option except --quiet takes the next
    // argument as its value, even one that begins with "--". A repeated option overwrites the
    // earlier value.
    for (int i = 2; i < argc; ++i) {
        const std::string_view opt = argv[i];
        if (opt == "--quiet") {
            a.quiet = true;
            continue;
        }
        if (i + 1 >= argc) return std::string(opt) + " needs a value";
        const std::string_view v = argv[++i];
        if (opt == "--out") {
            a.out = v;
        } else if (opt == "--navdata") {
            a.navdata = v;
        } else if (opt == "--runways") {
            a.runways = v;
        } else if (opt == "--atlas") {
            a.atlas = v;
        } else if (opt == "--name") {
            if (v.empty() || v.size() > 20 || !std::all_of(v.begin(), v.end(), [](char c) {
                    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                }))
                return "--name: 1 to 20 letters, digits or '_', not \"" + std::string(v) + "\"";
            a.name = v;
        } else if (opt == "--region") {
            std::vector<double> n;
            if (!ParseNumbers(v, n) || n.size() != 4)
                return "--region: four numbers S,W,N,E, not \"" + std::string(v) + "\"";
            // GeoBox is filled north, south, west, east from the text's S,W,N,E, so "10,20,30,40"
            // gives north 30, south 10, west 20, east 40.
            a.region = {n[2], n[0], n[1], n[3]};
            // Equal edges fail too, so a region must have some height and width.
            if (!(a.region.south < a.region.north) || !(a.region.west < a.region.east))
                return "--region: south must lie below north and west below east";
            if (a.region.south < -85 || a.region.north > 85 || a.region.west < -180 ||
                a.region.east > 180)
                return "--region: latitudes within -85 .. 85, longitudes within -180 .. 180";
            a.haveRegion = true;
        } else if (opt == "--scales") {
            std::vector<double> n;
            if (!ParseNumbers(v, n) || n.empty())
                return "--scales: a list of 0, 1, 5 and 10, not \"" + std::string(v) + "\"";
            a.scales.clear();
            for (double s : n) {
                // A scale must be whole and known to FindScale. Repeats are dropped, so "1,10,1"
                // ends up as {10,1}.
                if (s != std::floor(s) || mapgen::FindScale(static_cast<int>(s)) == nullptr)
                    return "--scales: no scale " + rt::Format("%g", s) + " (0, 1, 5, 10)";
                if (std::find(a.scales.begin(), a.scales.end(), static_cast<int>(s)) ==
                    a.scales.end())
                    a.scales.push_back(static_cast<int>(s));
            }
            // Sorting through reverse iterators leaves the scales in descending order.
            std::sort(a.scales.rbegin(), a.scales.rend());
        } else if (opt == "--side") {
            if (!ParseInt(v, 256, 8192, a.side) || a.side % 256 != 0)
                return "--side: a multiple of 256 from 256 to 8192, not \"" + std::string(v) + "\"";
        } else if (opt == "--quality") {
            if (!ParseInt(v, 1, 100, a.quality))
                return "--quality: 1 to 100, not \"" + std::string(v) + "\"";
        } else {
            return "unknown option " + std::string(opt);
        }
    }
    // The required options are checked only after every argument has been read, so options may
    // come in any order.
    if (a.out.empty()) return "build needs --out DIR";
    if (!a.haveRegion) return "build needs --region S,W,N,E";
    return {};
}

// At the end of ReadInputs, `draw` is given pointers to `atlas` and `runways` in this same object.
// An Inputs must therefore stay where it is, not copied or moved, while `draw` is in use.
struct Inputs {
    mapgen::Atlas atlas;
    bool haveAtlas = false;
    mapgen::RunwayTable runways;
    bool haveRunways = false;
    mapgen::DrawData draw;
};

// Reads what the arguments name; false (after saying why) when a named input is unusable.
bool ReadInputs(const BuildArgs& a, Inputs& in) {
    std::string error;
    // A missing --atlas, or a folder without the atlas file, is only a warning, and the maps are
    // drawn without land. An atlas file that exists but cannot be read or parsed ends the build.
    if (!a.atlas.empty()) {
        const std::string path = mapgen::FindAtlasFile(a.atlas);
        if (path.empty()) {
            std::fprintf(stderr,
                         "mapgen: no %s in %s: drawing from the navigation data alone "
                         "(no land, water or borders)\n",
                         mapgen::kAtlasFile, a.atlas.c_str());
        } else if (!mapgen::ReadAtlas(path, in.atlas, error)) {
            std::fprintf(stderr, "mapgen: %s\n", error.c_str());
            return false;
        } else {
            in.haveAtlas = true;
            if (!a.quiet)
                std::fprintf(stderr, "mapgen: %s: %zu land rings, %zu border lines\n", path.c_str(),
                             in.atlas.land.size(), in.atlas.borders.size());
        }
    } else {
        std::fprintf(stderr,
                     "mapgen: no --atlas: drawing from the navigation data alone "
                     "(no land, water or borders)\n");
    }
    if (!a.runways.empty()) {
        if (!mapgen::ReadRunways(a.runways, in.runways, error)) {
            std::fprintf(stderr, "mapgen: %s\n", error.c_str());
            return false;
        }
        in.haveRunways = true;
    }
    if (!a.navdata.empty()) {
        std::string path = a.navdata;
        // A folder is taken to be the one holding HlxData.dat.
        if (plat::DirectoryExists(path)) path = plat::JoinPath(path, "HlxData.dat");
        if (!plat::FileExists(path)) {
            std::fprintf(stderr, "mapgen: no navigation database at %s\n", a.navdata.c_str());
            return false;
        }
        // A damaged database ends mapgen as it ends the programs, with exit status 123;
        // the programs' message box becomes a line here.
        static std::string loading;
        // The sink lambda captures nothing, so it reads the path from this static variable. The
        // sink is cleared right after the load.
        loading = path;
        plat::SetMessageBoxSink([](std::string_view, std::string_view) {
            std::fprintf(stderr, "mapgen: %s: not a usable navigation database\n", loading.c_str());
        });
        rt::LoadNavDatabase(plat::ResolvePath(path));
        plat::SetMessageBoxSink(nullptr);
        for (const rt::AirportRec& r : rt::Airports())
            in.draw.airports.push_back(
                {std::string(rt::TextOf(r.ident)), {r.latitude, r.longitude}});
        for (const rt::NavAidRec& r : rt::NavAids())
            in.draw.navaids.push_back(
                {std::string(rt::TextOf(r.ident)), {r.latitude, r.longitude}, r.stationType});
    }
    // The pointers are set only for data that was actually read. Otherwise they stay as DrawData's
    // defaults.
    if (in.haveAtlas) in.draw.atlas = &in.atlas;
    if (in.haveRunways) in.draw.runways = &in.runways;
    return true;
}

// The airports of the region with runways to draw, each centred on its runways.
std::vector<mapgen::AirportSpot> AirportsToMap(const BuildArgs& a, const Inputs& in) {
    // Airports are skipped if they lie outside the region, have no runway rows, or have an ident
    // containing anything but letters and digits, since the ident becomes part of the pack's file
    // name. The centre is the middle of the box around all runway ends. It is used only when it
    // lies within 5 NM of the database position; otherwise the database position is used. The list
    // is sorted by ident, so the order of the plans does not depend on the order of the database.
    std::vector<mapgen::AirportSpot> spots;
    if (!in.haveRunways) return spots;
    for (const mapgen::AirportMark& m : in.draw.airports) {
        if (!rt::BoxContains(a.region, m.pos)) continue;
        const auto it = in.runways.find(m.ident);
        if (it == in.runways.end() || it->second.empty()) continue;
        std::vector<rt::Position> ends;
        for (const mapgen::RunwayLine& r : it->second) ends.insert(ends.end(), r.ends, r.ends + 2);
        const rt::GeoBox b = mapgen::BoundsOf(ends);
        // Ends far from the airport (a wrong row of the file) do not move the pack.
        const rt::Position centre{(b.north + b.south) / 2, (b.west + b.east) / 2};
        const bool usable = std::all_of(m.ident.begin(), m.ident.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c));
        });
        if (usable)
            spots.push_back({m.ident, rt::DistanceNm(centre, m.pos) < 5.0 ? centre : m.pos});
    }
    std::sort(spots.begin(), spots.end(),
              [](const auto& x, const auto& y) { return x.ident < y.ident; });
    return spots;
}

int Build(int argc, char** argv) {
    BuildArgs a;
    if (const std::string why = ParseBuild(argc, argv, a); !why.empty()) return Usage(why);
    const auto start = std::chrono::steady_clock::now();
    Inputs in;
    if (!ReadInputs(a, in)) return 1;

    std::vector<mapgen::PackPlan> plans;
    for (int number : a.scales) {
        // The dereference relies on every entry of a.scales being known to FindScale. ParseBuild
        // checks this for --scales; the defaults are used as given.
        const mapgen::ScaleInfo& scale = *mapgen::FindScale(number);
        if (number == 0) {
            if (!in.haveRunways)
                std::fprintf(stderr, "mapgen: no --runways: no M00 packs (they show runways)\n");
            const auto spots = AirportsToMap(a, in);
            if (in.haveRunways && spots.empty())
                std::fprintf(stderr,
                             "mapgen: no airport of the region has runway ends: no M00 packs\n");
            for (auto& p : mapgen::PlanAirports(scale, spots, a.side, a.name)) plans.push_back(p);
        } else {
            for (auto& p : mapgen::PlanGrid(scale, a.region, a.side, a.name)) plans.push_back(p);
        }
    }
    // A std::map keeps the folder names sorted, so the summary reads, for example, "M01 4, M10 1".
    std::map<std::string, int> perFolder;
    for (size_t i = 0; i < plans.size(); ++i) {
        const mapgen::PackPlan& plan = plans[i];
        const std::string dir = plat::JoinPath(a.out, plan.scale->dir);
        // A scale folder is made only when its first pack is about to be written.
        if (!plat::DirectoryExists(dir) && !plat::MakeDirectories(dir)) {
            std::fprintf(stderr, "mapgen: cannot make the folder %s\n", dir.c_str());
            return 1;
        }
        chart::MapPack pack;
        std::vector<uint8_t> bytes;
        // A failure in either MakePack or EncodeMapPack gets the same message and exit status.
        if (!mapgen::MakePack(plan, mapgen::DrawPack(plan, in.draw), a.quality, pack) ||
            !chart::EncodeMapPack(pack, bytes)) {
            std::fprintf(stderr, "mapgen: %s: the picture could not be encoded\n",
                         plan.stem.c_str());
            return 1;
        }
        const std::string path = plat::JoinPath(dir, plan.stem + ".mpak");
        std::string reason;
        // An existing pack with the same name is replaced. The encoded bytes are passed as a char
        // view of the same buffer.
        if (!plat::SafeReplaceFile(
                path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, reason)) {
            std::fprintf(stderr, "mapgen: cannot write %s: %s\n", path.c_str(), reason.c_str());
            return 1;
        }
        ++perFolder[plan.scale->dir];
        // The size is rounded up to whole KB, so 1025 bytes prints as 2.
        if (!a.quiet)
            std::fprintf(stderr, "mapgen: %s (%zu of %zu): %d x %d px, %zu tiles, %zu KB\n",
                         path.c_str(), i + 1, plans.size(), plan.side, plan.side, pack.tiles.size(),
                         (bytes.size() + 1023) / 1024);
    }
    std::string counts;
    for (const auto& [dir, n] : perFolder)
        counts += rt::Format("%s%s %d", counts.empty() ? "" : ", ", dir.c_str(), n);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The summary is printed even with --quiet when nothing was planned, so a run that makes no
    // packs still says so.
    if (!a.quiet || plans.empty())
        std::fprintf(stderr, "mapgen: %zu packs in %s%s%s%s, %.1f s\n", plans.size(), a.out.c_str(),
                     counts.empty() ? "" : " (", counts.c_str(), counts.empty() ? "" : ")",
                     seconds);
    return 0;
}

// Each pack is read on its own. An unreadable pack is reported, sets the status to 1, and the rest
// are still listed.
int Info(int argc, char** argv) {
    if (argc < 3) return Usage("info needs a pack file");
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        chart::MapPack pack;
        const chart::PackStatus s = chart::ReadMapPackFile(argv[i], pack);
        if (s != chart::PackStatus::kOk) {
            std::fprintf(stderr, "mapgen: %s: %.*s\n", argv[i],
                         static_cast<int>(chart::PackStatusText(s).size()),
                         chart::PackStatusText(s).data());
            status = 1;
            continue;
        }
        const chart::PackHeader& h = pack.header;
        // Tiles are listed column by column, so tile t is in column t / rows and row t % rows.
        // With 4 rows, tile 5 is column 1, row 1.
        const int rows = pack.pictureHeight / chart::kTileSide;
        std::printf("%s\n", argv[i]);
        std::printf("  version %d, %d tiles, map name \"%s\"\n", h.version, h.tileCount,
                    std::string(rt::TextOf(h.mapName)).c_str());
        std::printf("  north %.6f  south %.6f  west %.6f  east %.6f\n", h.north, h.south, h.west,
                    h.east);
        std::printf("  picture %d x %d px (%d columns, %d rows of tiles), JPEG of %zu bytes\n",
                    pack.pictureWidth, pack.pictureHeight, pack.pictureWidth / chart::kTileSide,
                    rows, pack.picture.size());
        for (size_t t = 0; t < pack.tiles.size(); ++t) {
            const chart::TileBounds& b = pack.tiles[t];
            std::printf(
                "  tile %zu (column %zu, row %zu): north %.6f  south %.6f  west %.6f  east %.6f\n",
                t, t / static_cast<size_t>(rows), t % static_cast<size_t>(rows), b.north, b.south,
                b.west, b.east);
        }
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // argv[1] is the command. The three help spellings print the usage text to stdout and return
    // 0. Anything else unknown goes to Usage with exit status 2.
    if (argc < 2) return Usage("a command is needed: build or info");
    const std::string_view cmd = argv[1];
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (cmd == "build") return Build(argc, argv);
    if (cmd == "info") return Info(argc, argv);
    return Usage("unknown command " + std::string(cmd));
}
