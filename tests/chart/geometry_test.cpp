/*
 * Checks the chart geometry helpers on maps built in memory. PixelOnMap turns a latitude and
 * longitude into a picture pixel by finding the tile that holds the point, while EdgesContain
 * checks only the map's outer edges. PlaceView keeps a view window over the picture, and
 * BezelMargin, RoundClamped and ClampReal bound sizes and values. Each test clears the shared map
 * table first, since AddMap appends to it.
 */
#include "chart/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fakemaps.h"

namespace {

struct GeometryTest : ::testing::Test {
    void SetUp() override { chart::ClearMapTable(); }
};

// Two columns of one row: tile 0 covers longitudes -105 .. -104, tile 1 -104 .. -103.
chart::MapRecord TwoTiles() {
    // Clearing again keeps the map at index 0 of slot 1; the returned copy is marked loaded, which
    // PixelOnMap requires, without touching the table.
    chart::ClearMapTable();
    chartfake::AddMap(1, 40.0, 39.0, -105.0, -103.0, 2, 1);
    chart::MapRecord map = chart::Maps().slots[1][0];
    map.tilesLoaded = true;
    return map;
}

TEST_F(GeometryTest, PixelsOfPositionsOnTheTiles) {
    const chart::MapRecord map = TwoTiles();
    struct Case {
        double lat, lon;
        bool ok;
        int x, y;
    };
    // With 256-pixel tiles the picture is 512 by 256; the point 39.5, -104.5 lies half way across
    // tile 0 and half way down it, giving 128, 128.
    const Case cases[] = {
        {40.0, -105.0, true, 0, 0},      // the north-west corner
        {39.5, -104.5, true, 128, 128},  // the middle of tile 0
        {40.0, -104.0, true, 256, 0},    // tile 0's east edge: still tile 0, its last column
        {39.5, -103.5, true, 384, 128},  // the middle of tile 1
        {39.0, -103.0, true, 512, 256},  // the south-east corner: on the picture's edge
        {40.5, -104.5, false, 0, 0},     // north of the map
        {39.5, -102.9, false, 0, 0},     // east of the map
    };
    for (const Case& c : cases) {
        int x = -1, y = -1;
        EXPECT_EQ(chart::PixelOnMap(map, c.lat, c.lon, x, y), c.ok) << c.lat << " " << c.lon;
        if (!c.ok) continue;
        EXPECT_EQ(x, c.x) << c.lat << " " << c.lon;
        EXPECT_EQ(y, c.y) << c.lat << " " << c.lon;
    }
}

TEST_F(GeometryTest, AGapBetweenTilesHoldsNoPixelInsideTheEdges) {
    chart::MapRecord map = TwoTiles();
    // The map's outer edges still hold -103.9 but no tile does, so EdgesContain and PixelOnMap
    // disagree; -103.25 is the middle of the narrowed tile 1, and its pixel is still counted from
    // column 1's start at 256.
    map.tiles[1] = {40.0, 39.0, -103.5, -103.0};  // -104 .. -103.5 is covered by no tile
    int x = 0, y = 0;
    EXPECT_TRUE(chart::EdgesContain(map, 39.5, -103.9));
    EXPECT_FALSE(chart::PixelOnMap(map, 39.5, -103.9, x, y));
    EXPECT_TRUE(chart::PixelOnMap(map, 39.5, -103.25, x, y));
    EXPECT_EQ(x, 256 + 128);
}

TEST_F(GeometryTest, MapsWithoutUsableTilesHoldNoPixel) {
    struct Case {
        const char* what;
        void (*spoil)(chart::MapRecord&);
    };
    // Each case spoils one copy of the map; 39.75, -104.75 lies in tile 0, so every case would
    // otherwise hold a pixel.
    const Case cases[] = {
        {"not loaded", [](chart::MapRecord& m) { m.tilesLoaded = false; }},
        {"no tile rows", [](chart::MapRecord& m) { m.tileRows = 0; }},
        {"no tile columns", [](chart::MapRecord& m) { m.tileColumns = 0; }},
        {"a tile of no height", [](chart::MapRecord& m) { m.tiles[0].south = m.tiles[0].north; }},
        {"a tile of no width", [](chart::MapRecord& m) { m.tiles[0].east = m.tiles[0].west; }},
        {"a tile edge NaN",
         [](chart::MapRecord& m) { m.tiles[0].north = std::numeric_limits<double>::quiet_NaN(); }},
    };
    for (const Case& c : cases) {
        chart::MapRecord map = TwoTiles();
        c.spoil(map);
        int x = 0, y = 0;
        EXPECT_FALSE(chart::PixelOnMap(map, 39.75, -104.75, x, y)) << c.what;
    }
}

TEST_F(GeometryTest, TheViewStaysOnThePicture) {
    struct Case {
        int imageW, imageH, viewW, viewH, x, y;
        int cx, cy, dx, dy;
    };
    // In the second case a 400 by 300 view's centre can go no further than 1024 - 200 = 824 and
    // 1024 - 150 = 874, so dx and dy take the 176 and 136 left over.
    const Case cases[] = {
        {1024, 1024, 400, 300, 500, 500, 500, 500, 0, 0},        // inside: centred
        {1024, 1024, 400, 300, 1000, 1010, 824, 874, 176, 136},  // near the south-east corner
        {1024, 1024, 400, 300, 30, 20, 200, 150, -170, -130},    // near the north-west corner
        {256, 256, 400, 300, 100, 100, 56, 150, 44, -50},        // a picture under the view
    };
    for (const Case& c : cases) {
        int x = c.x, y = c.y, dx = 99, dy = 99;
        chart::PlaceView(c.imageW, c.imageH, c.viewW, c.viewH, x, y, dx, dy);
        EXPECT_EQ(x, c.cx);
        EXPECT_EQ(y, c.cy);
        EXPECT_EQ(dx, c.dx);
        EXPECT_EQ(dy, c.dy);
        // The aircraft keeps its place on the screen: view centre + offset = its pixel.
        EXPECT_EQ(x + dx, c.x);
        EXPECT_EQ(y + dy, c.y);
    }
}

TEST_F(GeometryTest, BezelMarginFollowsTheWidth) {
    // Below a width of 450 the margin stays 25; from 450 on it is 25 + 25 * width / 825 in integer
    // division, which gives 38 at 450 and 50 at 825.
    EXPECT_EQ(chart::BezelMargin(449), 25);
    EXPECT_EQ(chart::BezelMargin(450), 25 + 25 * 450 / 825);
    EXPECT_EQ(chart::BezelMargin(825), 50);
}

TEST_F(GeometryTest, RealsFromTheNetworkAreHeldInRange) {
    // NaN goes to the low bound, infinities to the nearer bound, and 359.6 rounds up to 360; for
    // NaN, ClampReal gives back its last argument.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(chart::RoundClamped(nan, 0, 999), 0);
    EXPECT_EQ(chart::RoundClamped(inf, 0, 999), 999);
    EXPECT_EQ(chart::RoundClamped(-inf, -5, 999), -5);
    EXPECT_EQ(chart::RoundClamped(1e300, 0, 360), 360);
    EXPECT_EQ(chart::RoundClamped(359.6, 0, 360), 360);
    EXPECT_EQ(chart::ClampReal(nan, -90, 90, 47.0), 47.0);
}

}  // namespace
