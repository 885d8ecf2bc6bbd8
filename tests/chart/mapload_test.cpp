/*
 * Tests the real map loader against two packs written by the pack fixture, lying side by side.
 * Each SetUp writes a west and an east pack, audits them, builds a catalog of two, clears the
 * loaded map and the selection, and installs LoadMap as the loader that chart::Update calls. The
 * tests check what a load fills in, that first-time mode loads a map only once, how a pack cut
 * short is reported and passed over, and that the update thread and the painter, both under the
 * chart lock, agree on which map is loaded. Real loads are told from skipped ones by counting
 * their log lines.
 */
#include "chart/mapload.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "chart/catalog.h"
#include "chart/geometry.h"
#include "chart/maptable.h"
#include "chart/paint.h"
#include "chart/selection.h"
#include "logfixture.h"
#include "packfixture.h"
#include "platform/files.h"
#include "runtime/config.h"
#include "runtime/fixedtext.h"
#include "runtime/identity.h"

namespace {

// The two boxes meet at longitude -104.75, so a point on that meridian lies in both maps.
const rt::GeoBox kWest{40.0, 39.0, -105.5, -104.75};
const rt::GeoBox kEast{40.0, 39.0, -104.75, -104.0};

struct MapLoadTest : LogInTempDir {
    void SetUp() override {
        LogInTempDir::SetUp();
        rt::Params() = rt::Parameters{};
        rt::SetOwnIdentity(rt::IdentityOf(rt::Identity::ChartRight));
        chart::Paths().workDir = dir_.path();
        chart::Paths().mapsDir = maps_;
        // 3 columns by 4 rows of 256-pixel tiles give the 12 tiles and the 768 x 1024 picture that
        // the first test expects.
        west_ = chartfake::WritePack(maps_, "M01WEST", kWest, 3, 4);
        east_ = chartfake::WritePack(maps_, "M01EAST", kEast, 3, 4);
        chart::ClearMapTable();
        ASSERT_TRUE(chart::AuditCharts());
        // One catalog entry per pack; at scale 1 the east pack ends up at index 0 and the west
        // pack at index 1, as the tests below rely on.
        ASSERT_EQ(chart::LoadCatalog(dir_.path()), 2);
        chart::ResetLoadedMap();
        chart::ResetSelection();
        // Update loads through this hook, so the real loader is used here; TearDown clears it
        // again.
        chart::SetMapLoader(&chart::LoadMap);
    }
    void TearDown() override {
        chart::SetMapLoader(nullptr);
        LogInTempDir::TearDown();
    }
    // Counts each occurrence of the loader's log line for this pack, searching again from one past
    // the last match.
    size_t Loads(const std::string& pack) const {
        const std::string line = "Loading Map: " + pack;
        size_t n = 0;
        const std::string log = Log();
        for (size_t p = log.find(line); p != std::string::npos; p = log.find(line, p + 1)) ++n;
        return n;
    }
    // dir_ belongs to the base fixture, which is built before this member, so the path is ready
    // here.
    std::string maps_ = dir_ / "Maps";
    std::string west_, east_;
};

TEST_F(MapLoadTest, LoadingReadsTilesAndPictureFromMemory) {
    // Slot [1][1] is scale 1, map 1: the west pack.
    ASSERT_TRUE(chart::LoadMap(1, 1, chart::kLoadAlways, "test"));
    const chart::MapRecord& west = chart::Maps().slots[1][1];
    ASSERT_STREQ(west.packPath.data(), west_.c_str());
    EXPECT_TRUE(west.tilesLoaded);
    EXPECT_EQ(west.tileCount, 12);
    EXPECT_EQ(west.imageWidth, 768);
    EXPECT_EQ(west.imageHeight, 1024);
    EXPECT_EQ(west.tileColumns, 3);
    EXPECT_EQ(west.tileRows, 4);
    const chart::LoadedMap& loaded = chart::Loaded();
    ASSERT_TRUE(loaded.picture);
    EXPECT_EQ(plat::SurfaceWidth(loaded.picture.get()), 768);
    EXPECT_EQ(loaded.mapIndex, 1);
    EXPECT_EQ(std::string(rt::TextOf(loaded.lastPack)), west_);
    // The picture stays in memory; the test expects no current.jpg in the work directory.
    EXPECT_FALSE(plat::FileExists(dir_ / "current.jpg")) << "no picture file between two seats";
    int x = 0, y = 0;
    // The point 39.5, -105.125 is the centre of the west box, so it maps to half the picture: 768
    // / 2 = 384 and 1024 / 2 = 512.
    EXPECT_TRUE(chart::GetMapPoints(1, 1, 39.5, -105.125, x, y));
    EXPECT_EQ(x, 384);
    EXPECT_EQ(y, 512);
}

TEST_F(MapLoadTest, TheSecondModeLoadsAMapOnlyOnce) {
    ASSERT_TRUE(chart::LoadMap(1, 0, chart::kLoadFirstTime, "test"));
    // The second first-time call finds the map already loaded, so only one "Loading Map" line
    // appears.
    ASSERT_TRUE(chart::LoadMap(1, 0, chart::kLoadFirstTime, "test"));
    EXPECT_EQ(Loads(east_), 1u);
    // Always mode reloads even a loaded map, giving a second log line.
    ASSERT_TRUE(chart::LoadMap(1, 0, chart::kLoadAlways, "test"));
    EXPECT_EQ(Loads(east_), 2u);
    // The other map in mode 2 replaces the picture; its own record keeps its tiles.
    ASSERT_TRUE(chart::LoadMap(1, 1, chart::kLoadFirstTime, "test"));
    EXPECT_EQ(chart::Loaded().mapIndex, 1);
    EXPECT_TRUE(chart::Maps().slots[1][0].tilesLoaded);
}

TEST_F(MapLoadTest, ADamagedPackIsReportedOnceAndSkipped) {
    // The east pack cut short after the catalog was made: its picture runs past the end.
    std::string bytes = testenv::ReadFile(east_);
    // Dropping the last 100 bytes leaves the picture's stated length running past the end of the
    // file.
    testenv::WriteFile(east_, bytes.substr(0, bytes.size() - 100));
    EXPECT_FALSE(chart::LoadMap(1, 0, chart::kLoadAlways, "test"));
    // The test expects both modes to fail, the record to be marked damaged, no picture to be kept
    // and the error to be logged only once.
    EXPECT_FALSE(chart::LoadMap(1, 0, chart::kLoadFirstTime, "test"));
    EXPECT_TRUE(chart::Maps().slots[1][0].damaged);
    EXPECT_FALSE(chart::Loaded().picture);
    const std::string line = "LoadMap() - Unusable map pack " + east_ + ": ";
    const std::string log = Log();
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << "reported once";
    // The selection passes over it to the next map that holds the aircraft.
    chart::AircraftInput in;
    // Scale 1 in the high byte, the byte the right seat reads.
    in.mapScales = 1 << 8;
    in.latitude = 39.5;
    // On the shared edge both maps hold the aircraft; the damaged east map (index 0) is passed
    // over for the west one (index 1).
    in.longitude = -104.75;
    chart::Update(in);
    EXPECT_EQ(chart::Selection().currentScale, 1);
    EXPECT_EQ(chart::Selection().currentMap, 1);
}

TEST_F(MapLoadTest, PainterAndSelectionNeverSeeHalfALoad) {
    // The map-update thread switches between the two maps as fast as it can while the
    // window thread paints; both hold the chart lock, so a paint sees a whole picture
    // and the tile table that belongs to it.
    ASSERT_EQ(chart::LoadSymbols(std::string(COCKPIT_RUN_DIR) + "/chart"), 0);
    std::atomic<bool> stop{false};
    std::thread update([&] {
        chart::AircraftInput in;
        in.mapScales = 1 << 8;
        in.latitude = 39.5;
        for (int i = 0; i < 60; ++i) {
            // Even steps put the aircraft in the west box and odd steps in the east box, so each
            // step switches maps.
            in.longitude = i % 2 == 0 ? -105.0 : -104.5;
            {
                // The lock is released before the sleep, so the painter can take it between steps.
                std::lock_guard<std::mutex> lock(chart::ChartLock());
                chart::Update(in);
            }
            // As the real thread waits between steps: the painter gets its turns.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        stop = true;
    });
    int painted = 0;
    // stop is atomic because it is read here without the chart lock.
    while (!stop) {
        std::lock_guard<std::mutex> lock(chart::ChartLock());
        chart::PaintRequest request;
        request.clientWidth = 300;
        request.clientHeight = 300;
        // The selection and the loaded map are both read inside the same lock as the paint, so
        // they must match whenever a picture comes back.
        const chart::SelectionState& s = chart::Selection();
        plat::SurfaceHandle picture = chart::PaintChart(request);
        if (picture != nullptr) {
            ++painted;
            EXPECT_EQ(chart::Loaded().mapIndex, s.currentMap);
        }
    }
    update.join();
    EXPECT_GT(painted, 0);
}

}  // namespace
