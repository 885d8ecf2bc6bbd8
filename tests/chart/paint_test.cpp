/*
 * Tests the chart painter: the texts of the data boxes and traffic labels, the grid that lets one
 * label into each cell, turning a picture, and whole frames painted over a 4 x 4 pack of the
 * Denver box. The ChartPaint fixture sets identity, parameters, nav-data locks, symbol and bezel
 * art, writes and catalogs the pack, loads it, and fills the selection by hand, so no selection
 * step runs. Inputs from the network are fed through RawItems into ParseStdUpdate, with traffic
 * written as 80-byte records into a block. Each Paint takes the chart lock, paints either the
 * chart or the no-map screen, writes a trace frame and reads back its texts.
 */
#include "chart/paint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "chart/catalog.h"
#include "chart/geometry.h"
#include "chart/mapload.h"
#include "chart/maptable.h"
#include "chart/selection.h"
#include "drawtrace.h"
#include "golden.h"
#include "nodefixture.h"
#include "packfixture.h"
#include "platform/trace.h"
#include "runtime/config.h"
#include "runtime/fixedtext.h"
#include "runtime/identity.h"
#include "runtime/navdb.h"
#include "runtime/proximity.h"

namespace {

const std::string kArt = std::string(COCKPIT_RUN_DIR) + "/chart";
// One degree of latitude by 1.5 of longitude; with 4 x 4 tiles the picture is 1024 x 1024.
const rt::GeoBox kDenver{40.0, 39.0, -105.5, -104.0};

TEST(ChartTexts, DataBoxes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::string got, want;
    };
    // Worked values: 52260 s is 14 h 31 min, so "GMT: 14:31"; 86400 s shows as "24:00" while 90000
    // s (25 h) shows as "01:00"; altitudes round to tens (3456 to 3460, 996 to 1000); headings and
    // airspeeds round to whole numbers; NaN gives zero.
    const Case cases[] = {
        {chart::LongitudeText(-122.31), "Long: -122.31"},
        {chart::LongitudeText(-80.123), "Long: -80.12"},
        {chart::LongitudeText(5.1234), "Long:   5.123"},
        {chart::LatitudeText(39.5), "Lat:  39.50"},
        {chart::LatitudeText(nan), "Lat:   0.00"},
        {chart::GmtText(90000), "GMT: 01:00"},  // 25 hours
        {chart::GmtText(86400), "GMT: 24:00"},
        {chart::GmtText(52260), "GMT: 14:31"},
        {chart::HeadingText(5.2), "Hdg:  5"},
        {chart::HeadingText(99.6), "Hdg: 100"},
        {chart::HeadingText(nan), "Hdg:  0"},
        {chart::AltitudeText(3456), "Alt: 3460"},
        {chart::AltitudeText(54), "Alt: 50"},
        {chart::AltitudeText(996), "Alt: 1000"},
        {chart::AltitudeText(37004), "Alt: 37000"},
        {chart::AltitudeText(1e300), "Alt: 999990"},  // held, never converted out of range
        {chart::AirspeedText(5), "IAS: 5"},
        {chart::AirspeedText(45.4), "IAS: 45"},
        {chart::AirspeedText(250), "IAS: 250"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    // The label text and its indent depend on how many characters the altitude shows; NaN gives
    // "0" and a huge negative value is clamped to "-99999".
    int indent = 0;
    EXPECT_EQ(chart::TrafficAltitudeText(900, indent), "900");
    EXPECT_EQ(indent, 13);
    EXPECT_EQ(chart::TrafficAltitudeText(6200, indent), "62");
    EXPECT_EQ(indent, 10);
    EXPECT_EQ(chart::TrafficAltitudeText(11000, indent), "110");
    EXPECT_EQ(indent, 7);
    EXPECT_EQ(chart::TrafficAltitudeText(nan, indent), "0");
    EXPECT_EQ(chart::TrafficAltitudeText(-1e300, indent), "-99999");
}

TEST(ChartTexts, OneLabelPerGridCellAndNoneOffTheView) {
    chart::LabelGrid grid;
    // 500 x 250 gives cells of 20 x 10, so (41, 12) and (59, 19) both fall in cell (2, 1), while
    // (60, 19) is cell (3, 1) and (41, 20) is cell (2, 2).
    grid.Clear(500, 250);  // cells of 20 x 10 pixels
    EXPECT_TRUE(grid.Take(41, 12));
    EXPECT_FALSE(grid.Take(59, 19));  // the same cell
    EXPECT_TRUE(grid.Take(60, 19));
    EXPECT_TRUE(grid.Take(41, 20));
    // Points just outside the view, or far outside it, are refused rather than mapped to a cell.
    for (auto [x, y] : {std::pair{-1, 5}, {5, -1}, {500, 5}, {5, 250}, {-100000, 100000}})
        EXPECT_FALSE(grid.Take(x, y)) << x << " " << y;
    // Clear frees every cell, so the first cell can be taken again.
    grid.Clear(500, 250);
    EXPECT_TRUE(grid.Take(41, 12));
}

TEST(ChartTexts, TurningAPicture) {
    // A 3 x 2 picture, pixels numbered by their red value.
    plat::Image in;
    in.width = 3;
    in.height = 2;
    // Four bytes per pixel in RGBA order; rows read 10 11 12 and 13 14 15.
    for (int i = 0; i < 6; ++i) in.rgba.insert(in.rgba.end(), {uint8_t(10 + i), 0, 0, 255});
    auto red = [](const plat::Image& im) {
        std::vector<int> out;
        for (size_t i = 0; i < im.rgba.size(); i += 4) out.push_back(im.rgba[i]);
        return out;
    };
    plat::Image out;
    chart::TurnPicture(in, 3, out);  // a half turn
    EXPECT_EQ(red(out), (std::vector<int>{15, 14, 13, 12, 11, 10}));
    // A quarter turn of a picture that is not square: turned about the centre (to half a
    // pixel) and cut to the same size; what the turned picture does not cover stays empty.
    chart::TurnPicture(in, 2, out);  // clockwise: the left column, read upwards, on top
    EXPECT_EQ(out.width, 3);
    // Width and height stay 3 x 2; only two columns can be covered by the turned pixels, so the
    // third column stays 0 in both quarter turns.
    EXPECT_EQ(red(out), (std::vector<int>{13, 10, 0, 14, 11, 0}));
    chart::TurnPicture(in, 1, out);  // counter-clockwise: the right column on the left
    EXPECT_EQ(red(out), (std::vector<int>{11, 14, 0, 10, 13, 0}));
}

// A painted chart over a pack written by the codec, with the painter's inputs set by
// hand; the draw trace is read back.
class ChartPaint : public NodeTables {
  protected:
    void SetUp() override {
        NodeTables::SetUp();
        rt::SetOwnIdentity(rt::IdentityOf(rt::Identity::ChartRight));
        rt::Params() = rt::Parameters{};
        rt::SetOfflineStore(rt::OfflineStore::Snapshot);
        rt::SetNavAidLock(rt::RegisterResource("NAVMutex"));
        rt::SetWayPointLock(rt::RegisterResource("WAYMutex"));
        rt::SetAirportLock(rt::RegisterResource("AIRMutex"));
        rt::ResetProximityLists();
        // Both the symbol art and the bezel art must load, or every frame test stops here.
        ASSERT_EQ(chart::LoadSymbols(kArt), 0);
        ASSERT_TRUE(chart::LoadBezel(kArt, false));
        chart::Paths().workDir = dir_.path();
        chart::Paths().mapsDir = dir_ / "Maps";
        // 4 x 4 tiles over kDenver; the aircraft placed below at 39.5, -104.75 is the centre of
        // the box.
        chartfake::WritePack(dir_ / "Maps", "M01DENVER", kDenver, 4, 4);
        chart::ClearMapTable();
        ASSERT_TRUE(chart::AuditCharts());
        ASSERT_EQ(chart::LoadCatalog(dir_.path()), 1);
        chart::ResetLoadedMap();
        chart::ResetSelection();
        chart::ResetPaintState();
        // Scale 1, map 0 is the only map in the catalog; the selection below is set to match it.
        ASSERT_TRUE(chart::LoadMap(1, 0, chart::kLoadAlways, "test"));
        chart::SelectionState& s = chart::Selection();
        s.currentScale = 1;
        s.currentMap = 0;
        s.desiredScale = 1;
        s.latitude = 39.5;
        s.longitude = -104.75;
        s.heading = 250;
        s.altitude = 11000;
        s.airspeed = 250;
        // Draw calls go to this trace file; Paint reads it back.
        plat::SetTraceFile(dir_ / "trace.txt");
    }
    void TearDown() override {
        plat::SetTraceFile("");
        rt::ResetProximityLists();
        NodeTables::TearDown();
    }
    // Paints once (with the picture presented nowhere) and returns the frame's texts.
    drawtrace::Frame Paint(int w = 500, int h = 400, plat::SurfaceHandle* out = nullptr) {
        chart::PaintRequest request;
        request.clientWidth = w;
        request.clientHeight = h;
        std::lock_guard<std::mutex> lock(chart::ChartLock());
        plat::SurfaceHandle s =
            chart::Selection().noMap ? chart::PaintNoChart(request) : chart::PaintChart(request);
        if (out != nullptr) *out = s;
        plat::TraceFrame(++frames_, "test");
        const drawtrace::Trace t = drawtrace::ReadTrace(dir_ / "trace.txt");
        return t.frames.empty() ? drawtrace::Frame{} : t.frames.back();
    }
    // Applies the items as one standard update datagram, as if they came from the network.
    static void Vars(RawItems& items) { rt::ParseStdUpdate(items.Datagram()); }
    // Puts an aircraft into record `slot` of the traffic block.
    void Aircraft(size_t slot, int32_t identifier, const char* call, double lat, double lon,
                  double altitude, double heading, double speed) {
        rt::TrafficRecord rec;
        rec.identifier = identifier;
        rec.latitude = lat;
        rec.longitude = lon;
        rec.altitude = altitude;
        rec.heading = heading;
        rec.speed = speed;
        rt::CopyText(rec.callSign, call);
        // Record slot starts at slot * 80 bytes, so slot must stay below kTrafficBlockSize / 80.
        rt::EncodeTrafficRecord(rec, std::span<uint8_t, 80>(block_.data() + slot * 80, 80));
    }
    std::array<uint8_t, rt::kTrafficBlockSize> block_{};
    uint64_t frames_ = 0;
    std::vector<rt::NavAidRec> navaids_ = std::vector<rt::NavAidRec>(4);
};

TEST_F(ChartPaint, DataBoxesTrafficAndThePlan) {
    Aircraft(0, -101, "UAL1532", 39.6, -104.7, 11000, 250, 240);
    // Identifier 0 marks a free record; the test expects its call sign to be left out.
    Aircraft(1, 0, "IDLE1", 39.6, -104.7, 11000, 250, 240);  // not active
    RawItems items;
    // Item 13 carries the time (52260 s gives "GMT: 14:31") and item 262 the traffic block.
    items.Int(13, 52260).Raw(262, block_.data(), block_.size());
    Vars(items);
    chart::SelectionState& s = chart::Selection();
    s.planValid = true;
    s.plan.header.legCount = 2;
    rt::CopyText(s.plan.legs[0].name, "POWDR");
    s.plan.legs[0].latitude = 39.4;
    s.plan.legs[0].longitude = -105.3;
    rt::CopyText(s.plan.legs[1].name, "FAR");
    // A waypoint far outside the box: the test expects its name to be left out while the one on
    // the map is drawn.
    s.plan.legs[1].latitude = 20.0;  // off the map
    s.plan.legs[1].longitude = -105.3;

    const drawtrace::Frame f = Paint();
    for (const char* text : {"Lat:  39.50", "Long: -104.75", "GMT: 14:31", "Hdg: 250", "Alt: 11000",
                             "IAS: 250", "Map 2/2", "UAL1532", "110", "250\u00b0/240", "POWDR",
                             "REQUESTED SCALE: 2  CLOSEST SCALE: 2", "DENVER"})
        EXPECT_NE(drawtrace::FindText(f, text), nullptr) << text;
    EXPECT_EQ(drawtrace::FindText(f, "IDLE1"), nullptr);
    EXPECT_EQ(drawtrace::FindText(f, "FAR"), nullptr);
    EXPECT_EQ(drawtrace::FindText(f, "No Connection"), nullptr);
    // The traffic label of the first free place: (7, -42) from the mark.
    const drawtrace::Text* call = drawtrace::FindText(f, "UAL1532", 0x0000FF);
    ASSERT_NE(call, nullptr);
}

TEST_F(ChartPaint, RealsFromTheNetworkAreHeldBeforeTheyAreUsed) {
    rt::SetConnectedForTest(true);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double lat, lon, heading, altitude;
        bool fallback;
        double wantLat, wantHeading, wantAltitude;
    };
    // Cases: a normal fix passes through; a NaN latitude, or a position within 0.001 degrees of
    // 0,0, switches to the fallback position with heading and altitude 0; an out-of-range
    // latitude, heading and altitude are clamped to 90, 0 and 999999.
    const Case cases[] = {
        {39.5, -104.75, 90.0, 5000.0, false, 39.5, 90.0, 5000.0},
        {nan, -104.75, 90.0, 5000.0, true, chart::kFallbackLatitude, 0.0, 0.0},
        {1e308, -104.75, nan, 1e300, false, 90.0, 0.0, 999999.0},
        {0.001, -0.001, 90.0, 5000.0, true, chart::kFallbackLatitude, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        RawItems items;
        // Items 270 and 271 set to 1 keep the link notices away; 11, 12, 6 and 54 carry latitude,
        // longitude, heading and altitude.
        items.Int(270, 1)
            .Int(271, 1)
            .Real(11, c.lat)
            .Real(12, c.lon)
            .Real(6, c.heading)
            .Real(54, c.altitude);
        Vars(items);
        const chart::AircraftInput in = chart::ReadAircraftInput();
        EXPECT_EQ(in.latitude, c.wantLat) << c.lat;
        EXPECT_EQ(in.heading, c.wantHeading) << c.lat;
        EXPECT_EQ(in.altitude, c.wantAltitude) << c.lat;
        if (c.fallback) {
            EXPECT_EQ(in.longitude, chart::kFallbackLongitude);
        }
    }
    rt::SetConnectedForTest(false);
}

TEST_F(ChartPaint, AtTheAirportScaleTheGroundTrafficShowsItsCallSignOnly) {
    // A scale-0 pack around the aircraft; the catalog must be rebuilt to hold both packs.
    chartfake::WritePack(dir_ / "Maps", "M00KDEN", {39.6, 39.4, -104.9, -104.6}, 2, 2);
    chart::ClearMapTable();
    ASSERT_TRUE(chart::AuditCharts());
    ASSERT_EQ(chart::LoadCatalog(dir_.path()), 2);
    ASSERT_TRUE(chart::LoadMap(0, 0, chart::kLoadAlways, "test"));
    chart::Selection().currentScale = 0;
    chart::Selection().currentMap = 0;
    Aircraft(0, -101, "UAL1532", 39.52, -104.74, 11000, 250, 240);
    std::array<uint8_t, rt::kTrafficBlockSize> air = block_;
    block_ = {};
    Aircraft(0, -201, "FFT733", 39.52, -104.74, 5434, 90, 15);
    RawItems items;
    // The first block goes in item 262 and the second in item 263; at scale 0 the test expects
    // only the second block's aircraft, in black and without its altitude line (5434 ft would show
    // as "54").
    items.Raw(262, air.data(), air.size()).Raw(263, block_.data(), block_.size());
    Vars(items);
    const drawtrace::Frame f = Paint();
    EXPECT_NE(drawtrace::FindText(f, "FFT733", 0x000000), nullptr);
    EXPECT_EQ(drawtrace::FindText(f, "UAL1532"), nullptr);
    EXPECT_EQ(drawtrace::FindText(f, "54"), nullptr) << "no altitude line at this scale";
    EXPECT_NE(drawtrace::FindText(f, "Map 2/1"), nullptr);
}

TEST_F(ChartPaint, TwoNavaidsInOneGridCellGetOneLabel) {
    RawItems items;
    // Item 231 set to 1 makes the painter draw navaids.
    items.Int(231, 1);
    Vars(items);
    const char* names[] = {"AAA", "BBB", "CCC"};
    // 0.001 degrees is under one pixel on the 1024-pixel picture 1.5 degrees wide, so AAA and BBB
    // share a grid cell; CCC lies about 100 pixels away.
    const double lons[] = {-104.75, -104.749, -104.6};  // two close together, one apart
    for (int i = 0; i < 3; ++i) {
        rt::CopyText(navaids_[i].ident, names[i]);
        navaids_[i].latitude = 39.5;
        navaids_[i].longitude = lons[i];
        rt::LinkNavAid(navaids_[i]);
    }
    const drawtrace::Frame f = Paint();
    // The list is walked from its head: the last linked first.
    EXPECT_NE(drawtrace::FindText(f, "CCC"), nullptr);
    EXPECT_NE(drawtrace::FindText(f, "BBB"), nullptr);
    EXPECT_EQ(drawtrace::FindText(f, "AAA"), nullptr);
}

TEST_F(ChartPaint, LinkNoticesWhileConnected) {
    rt::SetConnectedForTest(true);
    RawItems items;
    // With 270 at 1 and 271 at 0 the painter shows the interface notice; the second update swaps
    // them for the simulator notice.
    items.Int(270, 1).Int(271, 0);
    Vars(items);
    drawtrace::Frame f = Paint();
    EXPECT_NE(drawtrace::FindText(f, "No Connection"), nullptr);
    EXPECT_NE(drawtrace::FindText(f, "To Interface"), nullptr);
    RawItems sim;
    sim.Int(270, 0).Int(271, 1);
    Vars(sim);
    f = Paint();
    EXPECT_NE(drawtrace::FindText(f, "To Simulator"), nullptr);
    rt::SetConnectedForTest(false);
}

TEST_F(ChartPaint, NoMapScreenAndNothingWithoutACurrentMap) {
    chart::Selection().noMap = true;
    drawtrace::Frame f = Paint();
    EXPECT_NE(drawtrace::FindText(f, "No Map Available"), nullptr);
    EXPECT_NE(drawtrace::FindText(f, "  39.50  -104.75"), nullptr);
    chart::Selection().noMap = false;
    // With no current scale the painter returns no picture and clears oldScale, which the
    // selection waits for before choosing the old map again.
    chart::Selection().currentScale = -1;
    chart::Selection().oldScale = 1;
    plat::SurfaceHandle s = nullptr;
    Paint(500, 400, &s);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(chart::Selection().oldScale, -1) << "the painter lets the old map be chosen again";
}

TEST_F(ChartPaint, TinyWindowsAndPicturesSmallerThanTheView) {
    // A map of one tile in a large window: the picture lies inside the view.
    chartfake::WritePack(dir_ / "Maps", "M01SMALL", {39.6, 39.4, -104.9, -104.6}, 1, 1);
    ASSERT_TRUE(chart::AuditCharts());
    chart::ClearMapTable();
    ASSERT_EQ(chart::LoadCatalog(dir_.path()), 2);
    ASSERT_TRUE(chart::LoadMap(1, 1, chart::kLoadAlways, "test"));
    chart::Selection().currentMap = 1;
    plat::SurfaceHandle s = nullptr;
    Paint(900, 700, &s);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(plat::SurfaceWidth(s), 900);
    // The view stays where the aircraft keeps its place: the picture (256 pixels, the
    // aircraft in its middle) lies in the view's lower right corner, black elsewhere.
    EXPECT_EQ(plat::GetPixel(s, 10, 350) & 0xFFFFFF, 0u);
    EXPECT_EQ(plat::GetPixel(s, 600, 600) & 0xFFFFFF, 0u);
    EXPECT_NE(plat::GetPixel(s, 700, 500) & 0xFFFFFF, 0u);
    EXPECT_NE(plat::GetPixel(s, 890, 690) & 0xFFFFFF, 0u);
    // A window resized to nothing keeps the smallest size.
    Paint(0, -5, &s);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(plat::SurfaceWidth(s), chart::kMinClientSide);
    EXPECT_EQ(plat::SurfaceHeight(s), chart::kMinClientSide);
}

TEST_F(ChartPaint, GoldenPicture) {
    Aircraft(0, -101, "SWA2201", 39.45, -104.65, 6200, 350, 150);
    RawItems items;
    items.Int(13, 52260).Int(231, 1).Raw(262, block_.data(), block_.size());
    Vars(items);
    rt::CopyText(navaids_[0].ident, "DEN");
    navaids_[0].latitude = 39.42;
    navaids_[0].longitude = -104.85;
    rt::LinkNavAid(navaids_[0]);
    rt::Params().bezel = true;
    plat::SurfaceHandle s = nullptr;
    Paint(400, 400, &s);
    ASSERT_NE(s, nullptr);
    plat::Image picture;
    ASSERT_TRUE(plat::ReadSurface(s, picture));
    // Antialiased edges may land a step apart from one cairo build to another.
    testenv::CheckGolden(picture, std::string(GOLDEN_DIR) + "/chart.png",
                         std::string(ACTUAL_DIR) + "/chart-actual.png", 2);
}

}  // namespace
