// mapgen: its sources (TopoJSON land and borders, runway ends), the plan of packs, and
// the packs it writes, read back by the chart's codec; the command line as a child
// process sees it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chart/mappack.h"
#include "platform/images.h"
#include "runtime/fixedtext.h"
#include "testenv.h"
#include "tools/mapgen/json.h"
#include "tools/mapgen/plan.h"
#include "tools/mapgen/sources.h"

namespace {

// A square island, 39.5 .. 40.0 N and 105.0 .. 104.5 W, of two countries split at
// 104.75 W. Quantised: x = (lon + 106) / 0.001, y = (lat - 39) / 0.001, each arc's
// points after the first as differences. Arc 0 is the shared border (north to south);
// country B walks it backwards (~0).
const char kAtlas[] = R"({"type":"Topology",
  "transform":{"scale":[0.001,0.001],"translate":[-106,39]},
  "arcs":[[[1250,1000],[0,-500]],
          [[1250,500],[-250,0],[0,500],[250,0]],
          [[1250,1000],[250,0],[0,-500],[-250,0]]],
  "objects":{
    "land":{"type":"GeometryCollection","geometries":[{"type":"MultiPolygon","arcs":[[[1,2]]]}]},
    "countries":{"type":"GeometryCollection","geometries":[
      {"type":"Polygon","arcs":[[1,0]],"properties":{"name":"A"}},
      {"type":"Polygon","arcs":[[2,-1]],"properties":{"name":"B \u00c5"}}]}}})";

// Two runways of KDEN (one closed), one without its ends, one of an airport elsewhere.
const char kRunways[] =
    "\"id\",\"airport_ident\",\"width_ft\",\"closed\",\"le_ident\",\"le_latitude_deg\","
    "\"le_longitude_deg\",\"he_ident\",\"he_latitude_deg\",\"he_longitude_deg\"\n"
    "1,\"KDEN\",200,0,\"16R\",39.8954,-104.6962,\"34L\",39.8508,-104.6960\n"
    "2,\"KDEN\",150,1,\"16L\",39.8961,-104.6894,\"34R\",39.8551,-104.6893\n"
    "3,\"KDEN\",,0,\"07\",39.8403,-104.7162,\"25\",39.8406,-104.6763\n"
    "4,\"KDEN\",150,0,\"08\",,,\"26\",,\n"
    "5,\"KSEA\",150,0,\"16L\",47.4638,-122.3079,\"34R\",47.4312,-122.3080\n";

TEST(MapgenJson, ValuesAndErrors) {
    mapgen::JsonValue v;
    std::string error;
    ASSERT_TRUE(mapgen::ParseJson(R"( {"a":[1,-2.5e1,true,null,"x\"y\u00e9"],"b":{}} )", v, error))
        << error;
    ASSERT_NE(v.Find("a"), nullptr);
    const auto& a = v.Find("a")->items;
    ASSERT_EQ(a.size(), 5u);
    EXPECT_EQ(a[1].number, -25.0);
    EXPECT_TRUE(a[2].boolean);
    EXPECT_EQ(a[3].kind, mapgen::JsonValue::Kind::Null);
    EXPECT_EQ(a[4].text, "x\"y\xc3\xa9");
    EXPECT_EQ(v.Find("missing"), nullptr);
    for (const char* bad :
         {"", "[1,", "{\"a\" 1}", "[1 2]", "\"open", "[1]x", "tru", "[--]", "{\"a\":}"}) {
        EXPECT_FALSE(mapgen::ParseJson(bad, v, error)) << bad;
        EXPECT_NE(error.find("at byte"), std::string::npos) << bad;
    }
    // Deep nesting is refused, not followed down the stack.
    EXPECT_FALSE(mapgen::ParseJson(std::string(100000, '['), v, error));
    EXPECT_NE(error.find("nested too deeply"), std::string::npos);
}

TEST(MapgenAtlas, LandRingsAndTheBordersTwoCountriesShare) {
    mapgen::Atlas atlas;
    std::string error;
    ASSERT_TRUE(mapgen::ParseAtlas(kAtlas, atlas, error)) << error;
    ASSERT_EQ(atlas.land.size(), 1u);
    const auto& ring = atlas.land[0];
    // Arc 1 (4 points) then arc 2 without its first, shared, point.
    ASSERT_EQ(ring.points.size(), 7u);
    EXPECT_NEAR(ring.points[0].latitude, 39.5, 1e-9);
    EXPECT_NEAR(ring.points[0].longitude, -104.75, 1e-9);
    EXPECT_NEAR(ring.points[1].longitude, -105.0, 1e-9);
    EXPECT_NEAR(ring.points[4].longitude, -104.5, 1e-9);
    EXPECT_NEAR(ring.bounds.north, 40.0, 1e-9);
    EXPECT_NEAR(ring.bounds.south, 39.5, 1e-9);
    EXPECT_NEAR(ring.bounds.west, -105.0, 1e-9);
    EXPECT_NEAR(ring.bounds.east, -104.5, 1e-9);
    // The coasts belong to one country each; only the shared arc is a border.
    ASSERT_EQ(atlas.borders.size(), 1u);
    ASSERT_EQ(atlas.borders[0].points.size(), 2u);
    EXPECT_NEAR(atlas.borders[0].points[0].latitude, 40.0, 1e-9);
    EXPECT_NEAR(atlas.borders[0].points[1].latitude, 39.5, 1e-9);
    EXPECT_NEAR(atlas.borders[0].points[1].longitude, -104.75, 1e-9);

    for (const char* bad : {R"({"type":"Topology","objects":{}})",
                            R"({"arcs":[],"objects":{"land":{"geometries":[]}}})",
                            R"({"arcs":[[[1]]],"objects":{}})", "[1,2"}) {
        EXPECT_FALSE(mapgen::ParseAtlas(bad, atlas, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    // An arc index beyond the arcs drops its ring, nothing more.
    ASSERT_TRUE(mapgen::ParseAtlas(
        R"({"arcs":[[[0,0],[1,0],[0,1]]],"objects":{
             "land":{"geometries":[{"type":"Polygon","arcs":[[7]]},{"type":"Polygon","arcs":[[0]]}]},
             "countries":{"geometries":[{"type":"Polygon","arcs":[[-9]]}]}}})",
        atlas, error))
        << error;
    EXPECT_EQ(atlas.land.size(), 1u);
    EXPECT_TRUE(atlas.borders.empty());
}

TEST(MapgenRunways, OpenRunwaysWithBothEnds) {
    testenv::TempDir dir;
    testenv::WriteFile(dir / "runways.csv", kRunways);
    mapgen::RunwayTable t;
    std::string error;
    ASSERT_TRUE(mapgen::ReadRunways(dir / "runways.csv", t, error)) << error;
    ASSERT_EQ(t.count("KDEN"), 1u);
    const auto& den = t["KDEN"];
    ASSERT_EQ(den.size(), 2u);  // not the closed one, not the one without ends
    EXPECT_EQ(den[0].names[0], "16R");
    EXPECT_EQ(den[0].names[1], "34L");
    EXPECT_EQ(den[0].widthFt, 200.0);
    EXPECT_NEAR(den[0].ends[1].latitude, 39.8508, 1e-9);
    EXPECT_EQ(den[1].widthFt, 100.0);  // no width given
    EXPECT_EQ(t["KSEA"].size(), 1u);

    EXPECT_FALSE(mapgen::ReadRunways(dir / "none.csv", t, error));
    testenv::WriteFile(dir / "short.csv", "\"airport_ident\",\"length_ft\"\n\"KDEN\",100\n");
    EXPECT_FALSE(mapgen::ReadRunways(dir / "short.csv", t, error));
    EXPECT_NE(error.find("runway end position"), std::string::npos);
}

TEST(MapgenPlan, EveryPointOfTheRegionLiesAQuarterPackInsideOnePack) {
    const rt::GeoBox region{40.6, 38.5, -105.6, -104.2};
    for (const mapgen::ScaleInfo& scale : mapgen::kScales) {
        if (scale.number == 0) continue;
        const int side = 2048;
        const auto plans = mapgen::PlanGrid(scale, region, side, "FR");
        ASSERT_FALSE(plans.empty());
        EXPECT_EQ(plans[0].stem, std::string(scale.dir) + "FR-R01C01");
        for (int i = 0; i <= 40; ++i)
            for (int j = 0; j <= 40; ++j) {
                const rt::Position p{region.south + (region.north - region.south) * i / 40,
                                     region.west + (region.east - region.west) * j / 40};
                double best = -1;
                for (const auto& plan : plans) {
                    double x = 0, y = 0;
                    ASSERT_TRUE(rt::ProjectToPicture(plan.box, p, side, side, x, y));
                    best = std::max(best, std::min({x, y, side - x, side - y}));
                }
                // A view's half is well below a quarter pack, so the chart can centre
                // the aircraft on some pack anywhere in the region.
                EXPECT_GE(best, side / 4.0 - 1.0)
                    << scale.dir << " " << p.latitude << " " << p.longitude;
            }
    }
    // A region smaller than half a pack takes one pack centred on it.
    const auto one =
        mapgen::PlanGrid(*mapgen::FindScale(5), {47.5, 47.4, -122.36, -122.26}, 2048, "SEA");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NEAR((one[0].box.north + one[0].box.south) / 2, 47.45, 1e-9);
    EXPECT_NEAR((one[0].box.west + one[0].box.east) / 2, -122.31, 1e-9);
    EXPECT_EQ(one[0].stem, "M05SEA-R01C01");
    // No pack reaches beyond a pole, however large.
    for (const auto& plan : mapgen::PlanGrid(*mapgen::FindScale(10), {85, 80, 0, 10}, 8192, "N")) {
        EXPECT_LE(plan.box.north, 90.0 + 1e-9);
        EXPECT_GE(plan.box.south, -90.0);
    }
    const auto polar =
        mapgen::PlanAirports(*mapgen::FindScale(10), {{"SOUTH", {-84.9, 0}}}, 8192, "P");
    ASSERT_EQ(polar.size(), 1u);
    EXPECT_GE(polar[0].box.south, -90.0 - 1e-9);
    EXPECT_EQ(polar[0].stem, "M10P-SOUTH");
}

// --- The tool itself ---------------------------------------------------------------

struct MapSet {
    testenv::TempDir dir;
    std::string maps() const { return dir / "maps"; }
};

testenv::RunResult RunMapgen(const std::vector<std::string>& args, const std::string& cwd) {
    return testenv::Run(MAPGEN_EXE, args, cwd, {}, 120000);
}

// Writes the atlas and runway fixtures into dir and builds a small set near KDEN.
testenv::RunResult BuildSmallSet(const std::string& dir, const std::string& out,
                                 const std::string& scales = "10,5,1,0") {
    testenv::WriteFile(dir + "/countries-10m.json", kAtlas);
    testenv::WriteFile(dir + "/runways.csv", kRunways);
    return RunMapgen({"build", "--out", out, "--region", "39.80,-104.75,39.92,-104.60", "--name",
                      "T", "--side", "512", "--scales", scales, "--navdata",
                      testenv::DemoWorldDir(), "--runways", dir + "/runways.csv", "--atlas", dir},
                     dir);
}

std::vector<std::string> PackFiles(const std::string& maps) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(maps))
        if (e.is_regular_file()) files.push_back(std::filesystem::relative(e.path(), maps));
    std::sort(files.begin(), files.end());
    return files;
}

// The pixel of a position as the chart finds it: the first tile (column by column) that
// contains it, then the position inside that tile.
bool PixelOf(const chart::MapPack& pack, rt::Position p, int& x, int& y) {
    const int rows = pack.pictureHeight / chart::kTileSide;
    for (size_t t = 0; t < pack.tiles.size(); ++t) {
        rt::MapPixel px;
        if (!rt::TilePixel(pack.tiles[t], p, chart::kTileSide, px)) continue;
        x = px.x + chart::kTileSide * static_cast<int>(t / rows);
        y = px.y + chart::kTileSide * static_cast<int>(t % rows);
        return true;
    }
    return false;
}

const uint8_t* PixelAt(const plat::Image& img, int x, int y) {
    return img.rgba.data() + (static_cast<size_t>(y) * img.width + x) * 4;
}

TEST(Mapgen, PacksReadBackThroughTheChartsCodec) {
    MapSet set;
    const auto r = BuildSmallSet(set.dir.path(), set.maps());
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_NE(r.err.find("M10T-R01C01.mpak (1 of 7)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("7 packs in"), std::string::npos) << r.err;
    EXPECT_EQ(PackFiles(set.maps()),
              (std::vector<std::string>{"M00/M00T-KDEN.mpak", "M01/M01T-R01C01.mpak",
                                        "M01/M01T-R01C02.mpak", "M01/M01T-R02C01.mpak",
                                        "M01/M01T-R02C02.mpak", "M05/M05T-R01C01.mpak",
                                        "M10/M10T-R01C01.mpak"}));
    for (const std::string& f : PackFiles(set.maps())) {
        chart::MapPack pack;
        ASSERT_EQ(chart::ReadMapPackFile(set.maps() + "/" + f, pack), chart::PackStatus::kOk) << f;
        // The map name is the file name with the picture's extension.
        EXPECT_EQ(chart::MapNameStem(pack.header) + ".mpak", f.substr(4)) << f;
        EXPECT_EQ(pack.pictureWidth, 512);
        EXPECT_EQ(pack.pictureHeight, 512);
        ASSERT_EQ(pack.tiles.size(), 4u);
        // Column by column: tile 1 lies below tile 0, tile 2 beside it; the tiles share
        // their edges and make up the map's edges.
        const auto& t = pack.tiles;
        EXPECT_EQ(t[0].north, pack.header.north);
        EXPECT_EQ(t[0].west, pack.header.west);
        EXPECT_EQ(t[1].north, t[0].south);
        EXPECT_EQ(t[1].west, t[0].west);
        EXPECT_EQ(t[2].west, t[0].east);
        EXPECT_EQ(t[2].north, t[0].north);
        EXPECT_NEAR(t[3].south, pack.header.south, 1e-12);
        EXPECT_NEAR(t[3].east, pack.header.east, 1e-12);
        // A quarter pack on the ground: 128 px at the scale's miles a pixel.
        const auto* scale = mapgen::FindScale(std::stoi(f.substr(1, 2)));
        ASSERT_NE(scale, nullptr);
        EXPECT_NEAR(rt::DistanceNm({t[0].north, t[0].west}, {t[0].south, t[0].west}),
                    256 * scale->nmPerPixel, 256 * scale->nmPerPixel * 0.01)
            << f;
    }
}

TEST(Mapgen, PicturesShowLandWaterAndRunwaysWhereTheTilesSayTheyLie) {
    MapSet set;
    const auto r = BuildSmallSet(set.dir.path(), set.maps());
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    chart::MapPack pack;
    ASSERT_EQ(chart::ReadMapPackFile(set.maps() + "/M05/M05T-R01C01.mpak", pack),
              chart::PackStatus::kOk);
    plat::Image img;
    ASSERT_TRUE(plat::DecodeImage(pack.picture, img));
    int x = 0, y = 0;
    // On the island, and on the water south of it.
    ASSERT_TRUE(PixelOf(pack, {39.70, -104.90}, x, y));
    const uint8_t* land = PixelAt(img, x, y);
    EXPECT_GT(land[0], 215) << x << "," << y;
    EXPECT_LT(std::abs(land[0] - land[2]), 30);
    ASSERT_TRUE(PixelOf(pack, {39.46, -104.62}, x, y));
    const uint8_t* water = PixelAt(img, x, y);
    EXPECT_GT(water[2], water[0] + 40) << x << "," << y;

    // KDEN's open runway 16R/34L, halfway between its ends, is drawn dark at M00 (2 px
    // beside its white centre line: 200 ft are 6.6 px there).
    ASSERT_EQ(chart::ReadMapPackFile(set.maps() + "/M00/M00T-KDEN.mpak", pack),
              chart::PackStatus::kOk);
    ASSERT_TRUE(plat::DecodeImage(pack.picture, img));
    ASSERT_TRUE(PixelOf(pack, {(39.8954 + 39.8508) / 2, (-104.6962 - 104.6960) / 2}, x, y));
    const uint8_t* runway = PixelAt(img, x + 2, y);
    EXPECT_LT(runway[0], 130) << x << "," << y;
    // The closed runway 16L/34R beside it is not drawn.
    ASSERT_TRUE(PixelOf(pack, {39.8756, -104.6893}, x, y));
    EXPECT_GT(PixelAt(img, x, y)[0], 200) << x << "," << y;
}

TEST(Mapgen, TheSameInputGivesTheSameBytes) {
    MapSet a, b;
    ASSERT_EQ(BuildSmallSet(a.dir.path(), a.maps()).exitStatus, 0);
    ASSERT_EQ(BuildSmallSet(b.dir.path(), b.maps()).exitStatus, 0);
    const auto files = PackFiles(a.maps());
    ASSERT_EQ(files, PackFiles(b.maps()));
    for (const std::string& f : files)
        EXPECT_TRUE(testenv::ReadFile(a.maps() + "/" + f) == testenv::ReadFile(b.maps() + "/" + f))
            << f;
}

TEST(Mapgen, WithoutAtlasOrRunwaysItSaysWhatTheMapsLack) {
    MapSet set;
    const auto r =
        RunMapgen({"build", "--out", set.maps(), "--region", "39.8,-104.75,39.9,-104.6", "--side",
                   "256", "--scales", "5,0", "--navdata", testenv::DemoWorldDir() + "/HlxData.dat"},
                  set.dir.path());
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_NE(r.err.find("drawing from the navigation data alone"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("no M00 packs"), std::string::npos) << r.err;
    EXPECT_EQ(PackFiles(set.maps()), std::vector<std::string>{"M05/M05MAP-R01C01.mpak"});
    // An atlas folder without the file is said too, and the maps are still made.
    const auto r2 = RunMapgen({"build", "--out", set.maps(), "--region", "39.8,-104.75,39.9,-104.6",
                               "--side", "256", "--scales", "10", "--atlas", set.dir.path()},
                              set.dir.path());
    ASSERT_EQ(r2.exitStatus, 0) << r2.err;
    EXPECT_NE(r2.err.find("no countries-10m.json in"), std::string::npos) << r2.err;
}

TEST(Mapgen, InfoPrintsHeaderAndTilesAndRefusesDamagedPacks) {
    MapSet set;
    ASSERT_EQ(BuildSmallSet(set.dir.path(), set.maps(), "5").exitStatus, 0);
    const std::string pack = set.maps() + "/M05/M05T-R01C01.mpak";
    auto r = RunMapgen({"info", pack}, set.dir.path());
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_NE(r.out.find("version 1, 4 tiles, map name \"M05T-R01C01.jpg\""), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("picture 512 x 512 px (2 columns, 2 rows of tiles)"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("tile 2 (column 1, row 0): north "), std::string::npos) << r.out;

    testenv::WriteFile(set.dir / "bad.mpak", testenv::ReadFile(pack).substr(0, 200));
    r = RunMapgen({"info", pack, set.dir / "bad.mpak", set.dir / "none.mpak"}, set.dir.path());
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.out.find("M05T-R01C01.mpak"), std::string::npos);  // the good one is printed
    EXPECT_NE(r.err.find("bad.mpak: short tile table"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("none.mpak: cannot be opened"), std::string::npos) << r.err;
}

TEST(Mapgen, CommandLineErrorsAndHelp) {
    testenv::TempDir dir;
    testenv::WriteFile(dir / "HlxData.dat", "\x05\x00");  // ends inside its first count
    const std::string out = dir / "maps";
    const std::vector<std::string> region = {"--region", "39,-105,40,-104"};
    const auto build = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {"build", "--out", out};
        args.insert(args.end(), region.begin(), region.end());
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    const struct {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{}, 2, "a command is needed"},
        {{"draw"}, 2, "unknown command draw"},
        {{"build", "--region", "39,-105,40,-104"}, 2, "build needs --out DIR"},
        {{"build", "--out", out}, 2, "build needs --region"},
        {{"build", "--out"}, 2, "--out needs a value"},
        {build({"--region", "39,-105,40"}), 2, "--region: four numbers"},
        {build({"--region", "39,-105,40,x"}), 2, "--region: four numbers"},
        {build({"--region", "40,-105,39,-104"}), 2, "south must lie below north"},
        {build({"--region", "39,-104,40,-105"}), 2, "west below east"},
        {build({"--region", "80,-105,86,-104"}), 2, "latitudes within -85 .. 85"},
        {build({"--scales", "2"}), 2, "--scales: no scale 2"},
        {build({"--scales", "5,"}), 2, "--scales: a list"},
        {build({"--side", "300"}), 2, "--side: a multiple of 256"},
        {build({"--side", "8448"}), 2, "--side: a multiple of 256"},
        {build({"--quality", "0"}), 2, "--quality: 1 to 100"},
        {build({"--name", "a/b"}), 2, "--name: 1 to 20 letters"},
        {build({"--name", ""}), 2, "--name: 1 to 20 letters"},
        {build({"--colour", "red"}), 2, "unknown option --colour"},
        {{"info"}, 2, "info needs a pack file"},
        {build({"--navdata", dir / "nowhere"}), 1, "no navigation database at"},
        {build({"--runways", dir / "none.csv"}), 1, "cannot read"},
        {build({"--navdata", dir / "HlxData.dat"}), 123, "not a usable navigation database"},
    };
    for (const auto& c : cases) {
        const auto r = RunMapgen(c.args, dir.path());
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        EXPECT_EQ(r.exitStatus, c.status) << line << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << line << "\n" << r.err;
    }
    // Nothing was made by a refused command.
    EXPECT_FALSE(std::filesystem::exists(out));

    const auto help = RunMapgen({"--help"}, dir.path());
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.out.rfind("usage: mapgen build", 0), 0u) << help.out;
}

}  // namespace
