/*
 * Tests map selection with a fake loader over a map table filled by chartfake::AddMap, with no
 * packs on disk. FakeLoad records each mode-1 load, fails for (scale, map) pairs listed as broken,
 * and marks the record's tiles as loaded; a repaint hook counts repaints. Step feeds one
 * AircraftInput with the scale in the right seat's byte. The tests cover reading and writing a
 * seat's byte, clamping the scale, choosing and keeping a map, the search order over scales, the
 * no-map screen, waiting for the painter before returning to the map replaced last, the 20-hit
 * check, the bezel's edge rule, and packs that fail.
 */
#include "chart/selection.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "chart/maptable.h"
#include "chart/paint.h"
#include "fakemaps.h"
#include "logfixture.h"
#include "runtime/config.h"
#include "runtime/identity.h"

namespace {

// The loads the selection asked for, and maps whose packs fail.
struct Loads {
    std::vector<std::pair<int, int>> calls;  // (scale, map) of mode 1
    std::set<std::pair<int, int>> broken;
    int repaints = 0;
};
// The loader and repainter are passed as plain functions, so their record lives in a global that
// SetUp resets.
Loads g_loads;

// Mode 2 returns at once when tiles are already loaded, before the broken check and without being
// recorded; other modes fail for broken pairs; only mode-1 calls go into calls.
bool FakeLoad(int scale, int map, int mode, const char*) {
    chart::MapRecord* r = chart::GetMapPtr(scale, map);
    if (mode == 2 && r->tilesLoaded) return true;
    if (g_loads.broken.count({scale, map}) != 0) return false;
    if (mode == 1) g_loads.calls.emplace_back(scale, map);
    r->tilesLoaded = true;
    return true;
}

struct SelectionTest : LogInTempDir {
    void SetUp() override {
        LogInTempDir::SetUp();
        rt::SetOwnIdentity(rt::IdentityOf(rt::Identity::ChartRight));
        // The log lines the tests look for are written only with this debug topic on.
        rt::SetDebug(rt::DebugTopic::MapSelection, true);
        chart::ClearMapTable();
        chart::ResetSelection();
        chart::View() = chart::ViewState{};
        g_loads = Loads{};
        chart::SetMapLoader(&FakeLoad);
        chart::SetRepainter([] { ++g_loads.repaints; });
    }
    void TearDown() override {
        chart::SetMapLoader(nullptr);
        chart::SetRepainter(nullptr);
        rt::SetDebug(rt::DebugTopic::MapSelection, false);
        LogInTempDir::TearDown();
    }
    // One step with the aircraft at a position and the right chart's scale byte.
    void Step(double lat, double lon, int rightScale) {
        chart::AircraftInput in;
        in.latitude = lat;
        in.longitude = lon;
        // The right seat's scale goes in the high byte; a value such as 0xF0 reads back as the
        // signed byte -16.
        in.mapScales = rightScale << 8;
        chart::Update(in);
    }
    const chart::SelectionState& S() const { return chart::Selection(); }
};

TEST_F(SelectionTest, EachSeatReadsItsOwnByteOfTheScaleVariable) {
    // With true the low byte is read, with false the high byte; bytes above 127 are read as
    // negative.
    EXPECT_EQ(chart::SeatScaleByte(0x0102, true), 2);
    EXPECT_EQ(chart::SeatScaleByte(0x0102, false), 1);
    EXPECT_EQ(chart::SeatScaleByte(0x8000, false), -128);  // a byte beyond 127 is below 0
    // Key "3" (scale 2) on each seat: only its byte changes.
    EXPECT_EQ(chart::WithSeatScale(0x0102, false, 2), 0x0202);
    EXPECT_EQ(chart::WithSeatScale(0x0102, true, 2), 0x0102);
    EXPECT_EQ(chart::WithSeatScale(0x0301, true, 0), 0x0300);
    // Only bits 8 to 15 can change; here they already hold 3, and the bits above them are kept.
    EXPECT_EQ(chart::WithSeatScale(0x7F0301, false, 3), 0x7F0301);
}

TEST_F(SelectionTest, OutOfRangeScalesAreCorrected) {
    chartfake::AddMap(3, 41.0, 37.0, -107.0, -103.0);
    // A requested scale of 7 is clamped to 3, the highest scale used; below, -16 is clamped to 0.
    Step(39.0, -105.0, 7);
    EXPECT_EQ(S().desiredScale, 3);
    EXPECT_NE(Log().find("Corrected DSM above 3\n"), std::string::npos);
    Step(39.0, -105.0, 0xF0);  // -16
    EXPECT_EQ(S().desiredScale, 0);
    EXPECT_NE(Log().find("Corrected DSM below 0\n"), std::string::npos);
}

TEST_F(SelectionTest, AMapOfTheDesiredScaleIsChosenAndKept) {
    chartfake::AddMap(1, 45.0, 44.0, -100.0, -99.0);  // elsewhere
    // AddMap returns the new map's index within its scale: 1 here, since a scale-1 map was added
    // first.
    const int here = chartfake::AddMap(1, 40.0, 39.0, -105.0, -104.0);
    chartfake::AddMap(2, 41.0, 38.0, -106.0, -103.0);
    Step(39.5, -104.5, 1);
    EXPECT_EQ(S().currentScale, 1);
    EXPECT_EQ(S().currentMap, here);
    ASSERT_EQ(g_loads.calls.size(), 1u);
    EXPECT_EQ(g_loads.calls[0], std::make_pair(1, here));
    // Moves that stay inside the chosen map count hits and load nothing more.
    for (int i = 0; i < 3; ++i) Step(39.6, -104.4, 1);
    EXPECT_EQ(S().mapHits, 3);
    EXPECT_EQ(g_loads.calls.size(), 1u);  // kept without loading again
    EXPECT_NE(Log().find("Scale: 1 and Map: 1 currently used\n"), std::string::npos);
}

TEST_F(SelectionTest, HigherScalesComeBeforeLowerOnes) {
    chartfake::AddMap(0, 40.0, 39.0, -105.0, -104.0);
    chartfake::AddMap(3, 42.0, 37.0, -107.0, -102.0);
    // Both maps hold the aircraft; the one at scale 3 wins although scale 1 was asked for.
    Step(39.5, -104.5, 1);
    EXPECT_EQ(S().currentScale, 3);
    chart::ClearMapTable();
    chart::ResetSelection();
    chartfake::AddMap(0, 40.0, 39.0, -105.0, -104.0);
    // With nothing at scale 2 or above, the search falls to scale 0.
    Step(39.5, -104.5, 2);  // nothing at 2 or 3: the lower scale
    EXPECT_EQ(S().currentScale, 0);
    EXPECT_EQ(S().currentMap, 0);
    EXPECT_NE(Log().find("Searching lower scale: 0\n"), std::string::npos);
}

TEST_F(SelectionTest, NoMapScreenOnlyFromTheThirdMiss) {
    chartfake::AddMap(1, 40.0, 39.0, -105.0, -104.0);
    Step(39.5, -104.5, 1);
    ASSERT_EQ(S().currentMap, 0);
    // The first two misses keep the chart blank without the notice; the third and later misses
    // show the no-map screen.
    const bool expected[] = {false, false, true, true};
    for (bool noMap : expected) {
        Step(10.0, 10.0, 1);
        EXPECT_EQ(S().noMap, noMap);
        EXPECT_EQ(S().currentScale, -1);
        EXPECT_EQ(S().currentMap, -1);
    }
    EXPECT_EQ(S().noMapCount, 2);
    Step(39.5, -104.5, 1);  // back on a map: the screen goes
    EXPECT_FALSE(S().noMap);
    EXPECT_EQ(S().noMapCount, 0);
}

TEST_F(SelectionTest, ReturningToTheMapBeforeWaitsForThePaintersReset) {
    chartfake::AddMap(1, 40.0, 39.0, -105.0, -104.0);
    chartfake::AddMap(1, 40.0, 39.0, -104.0, -103.0);
    Step(39.5, -104.5, 1);
    // Switching from map 0 to map 1 records map 0 as the old map.
    Step(39.5, -103.5, 1);
    ASSERT_EQ(S().currentMap, 1);
    EXPECT_EQ(S().oldMap, 0);
    Step(39.5, -104.5, 1);  // the map replaced last: not switched back at once
    EXPECT_EQ(S().currentScale, -1);
    EXPECT_NE(Log().find("OldScale (1) and Old Index (0)being used again\n"), std::string::npos);
    // Clearing oldScale stands for a paint with no current scale, after which map 0 may be chosen
    // again.
    chart::Selection().oldScale = -1;  // what a paint without a current scale does
    Step(39.5, -104.5, 1);
    EXPECT_EQ(S().currentScale, 1);
    EXPECT_EQ(S().currentMap, 0);
}

TEST_F(SelectionTest, BackFromNowhereOntoTheMapReplacedLast) {
    chartfake::AddMap(1, 40.0, 39.0, -105.0, -104.0);
    chartfake::AddMap(1, 40.0, 39.0, -104.0, -103.0);
    Step(39.5, -104.5, 1);
    Step(39.5, -103.5, 1);
    for (int i = 0; i < 3; ++i) Step(10.0, 10.0, 1);
    ASSERT_TRUE(S().noMap);
    Step(39.5, -104.5, 1);  // the map replaced last: not switched to at once
    EXPECT_TRUE(S().noMap);
    chart::PaintRequest request;
    // Painting the notice screen lets the next step choose map 0 again.
    ASSERT_NE(chart::PaintNoChart(request), nullptr);  // the window shows the notice
    Step(39.5, -104.5, 1);
    EXPECT_FALSE(S().noMap) << "the notice screen lets the map be chosen again";
    EXPECT_EQ(S().currentMap, 0);
}

TEST_F(SelectionTest, TwentyHitsLetThePainterAskForANewChoice) {
    chartfake::AddMap(1, 40.0, 39.0, -105.0, -104.0);
    Step(39.5, -104.5, 1);
    // The first step chooses the map and the next 19 are hits, so mapHits is 19 and the check
    // keeps the map; the 20th hit makes it drop the choice.
    for (int i = 0; i < 19; ++i) Step(39.5, -104.5, 1);
    chart::MapHitCheck();
    EXPECT_EQ(S().currentScale, 1);
    EXPECT_NE(Log().find("MapHits 19\n"), std::string::npos);
    Step(39.5, -104.5, 1);
    chart::MapHitCheck();
    EXPECT_EQ(S().currentScale, -1);
    EXPECT_EQ(S().mapHits, 0);
    EXPECT_NE(Log().find("Invalidating map\n"), std::string::npos);
}

TEST_F(SelectionTest, WithTheBezelAMapMustShowTheAircraftAwayFromItsEdge) {
    chart::View().bezel = true;
    chart::View().clientWidth = 406;  // a view of 400 x 400
    chart::View().clientHeight = 406;
    // 4 x 4 tiles of 0.25 degrees: 1024 pixels, 0.25 degrees = 256 pixels.
    chartfake::AddMap(1, 40.0, 39.0, -105.0, -104.0, 4, 4);
    chartfake::AddMap(1, 40.5, 39.5, -105.5, -104.5, 4, 4);
    // Ten pixels from the first map's west edge: the view cannot centre it (dx = -190).
    Step(39.5, -105.0 + 10.0 / 1024, 1);
    EXPECT_EQ(S().currentMap, -1);
    EXPECT_NE(Log().find("P3 - Not Usable\n"), std::string::npos);
    Step(39.5, -104.75, 1);  // well inside both: the first
    EXPECT_EQ(S().currentMap, 0);
    chart::ResetSelection();
    // 0.01 degrees is about 10 pixels from the first map's north edge, too close; the second map's
    // north edge is 0.51 degrees away.
    Step(39.99, -104.75, 1);  // near the first's north edge; the second has room
    EXPECT_EQ(S().currentMap, 1);
}

TEST_F(SelectionTest, AMapWhosePackFailsIsSkipped) {
    chartfake::AddMap(1, 40.0, 39.0, -105.0, -104.0);
    chartfake::AddMap(1, 40.0, 39.0, -105.0, -104.0);
    // Both maps hold the aircraft; the first one's load fails, so the second is chosen.
    g_loads.broken.insert({1, 0});
    Step(39.5, -104.5, 1);
    EXPECT_EQ(S().currentMap, 1);
}

TEST_F(SelectionTest, AMapThatFailsOnTheSwitchIsNotShown) {
    chartfake::AddMap(1, 40.0, 39.0, -105.0, -104.0);
    chart::Maps().slots[1][0].tilesLoaded = true;  // tested before
    // With tilesLoaded already set, a mode-2 call returns true at once, while a mode-1 call
    // reaches the broken check and fails, so the switch does not happen.
    g_loads.broken.insert({1, 0});
    Step(39.5, -104.5, 1);
    EXPECT_EQ(S().currentScale, -1);
    EXPECT_EQ(S().currentMap, -1);
}

}  // namespace
