#include "runtime/geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr rt::Position kSea{47.449, -122.309};
constexpr rt::Position kLax{33.943, -118.408};

// Angle between two bearings, whatever side of north they lie.
double BearingGap(double a, double b) {
    const double d = std::fabs(a - b);
    return std::min(d, 360.0 - d);
}

TEST(Geodesy, KnownDistancesAndBearings) {
    struct Case {
        const char* what;
        rt::Position from, to;
        double nm, nmTolerance, bearing, bearingTolerance;
    } cases[] = {
        // About 830 NM south-south-east; published great-circle figures agree within 1 NM.
        {"KSEA to KLAX", kSea, kLax, 830.0, 1.0, 166.3, 0.5},
        {"KLAX to KSEA", kLax, kSea, 830.0, 1.0, 348.9, 0.5},
        {"the same point", kSea, kSea, 0.0, 0.0, 0.0, 0.0},
        {"one degree north", {10, 20}, {11, 20}, 60.04, 0.01, 0.0, 0.01},
        {"equator to the north pole", {0, 0}, {90, 0}, 5403.5, 0.5, 0.0, 0.01},
        {"the south pole northwards", {-90, 0}, {0, 0}, 5403.5, 0.5, 0.0, 0.01},
        {"the north pole southwards", {90, 0}, {0, 0}, 5403.5, 0.5, 180.0, 0.01},
        // Over the top: 1 degree up to the pole and 1 down the other side, leaving north.
        {"across the north pole", {89, 0}, {89, 180}, 120.08, 0.05, 0.0, 0.01},
        // Across the date line a short hop, not once round the world; the suite's pi
        // makes it 0.02 NM longer than the same hop elsewhere.
        {"east across the date line", {0, 179.5}, {0, -179.5}, 60.06, 0.02, 90.0, 0.01},
        {"west across the date line", {0, -179.5}, {0, 179.5}, 60.06, 0.02, 270.0, 0.01},
        {"date line, further north", {60, 179}, {61, -179}, 84.27, 0.05, 43.7, 0.05},
        // Half the world: 3440 x pi, whichever way it is measured (the bearing of the
        // second is any, as long as it is a bearing).
        {"antipodes on the equator", {0, 0}, {0, 180}, 10807.07, 0.05, 90.0, 0.01},
        {"antipodes elsewhere", {10, 20}, {-10, -160}, 10807.07, 0.05, 180.0, 180.0},
    };
    for (const Case& c : cases) {
        const double nm = rt::DistanceNm(c.from, c.to);
        EXPECT_NEAR(nm, c.nm, c.nmTolerance) << c.what;
        EXPECT_TRUE(std::isfinite(nm)) << c.what;
        const double b = rt::BearingDeg(c.from, c.to);
        EXPECT_GE(b, 0.0) << c.what;
        EXPECT_LE(b, 360.0) << c.what;
        EXPECT_LE(BearingGap(b, c.bearing), c.bearingTolerance) << c.what << ": " << b;
        // The four-number names of the navigation database give the same.
        EXPECT_EQ(rt::DistanceNm(c.from.latitude, c.from.longitude, c.to.latitude, c.to.longitude),
                  nm);
        EXPECT_EQ(rt::BearingDeg(c.from.latitude, c.from.longitude, c.to.latitude, c.to.longitude),
                  b);
    }
}

TEST(Geodesy, DistanceIsSymmetric) {
    EXPECT_DOUBLE_EQ(rt::DistanceNm(kSea, kLax), rt::DistanceNm(kLax, kSea));
}

TEST(Geodesy, DestinationPointComesBackToWhereTheBearingPointed) {
    struct Case {
        const char* what;
        rt::Position from, to;
        double tolerance;
    } cases[] = {
        {"KSEA to KLAX", kSea, kLax, 0.001},
        {"Denver to Colorado Springs", {39.8617, -104.6731}, {38.8058, -104.7008}, 0.001},
        {"south over the equator", {10, 10}, {-20, 40}, 0.001},
        // DistanceNm counts the hop over the date line 0.02 NM long (see above).
        {"across the date line", {0, 179.5}, {0, -179.5}, 0.02},
    };
    for (const Case& c : cases) {
        const rt::Position p = rt::DestinationPoint(c.from, rt::BearingDeg(c.from, c.to),
                                                    rt::DistanceNm(c.from, c.to));
        EXPECT_LT(rt::DistanceNm(p, c.to), c.tolerance)
            << c.what << ": " << p.latitude << " " << p.longitude;
    }
}

TEST(Geodesy, DestinationPointAlongAMeridianAndTheEquator) {
    const rt::Position north = rt::DestinationPoint({10, 20}, 0, 60.04);
    EXPECT_NEAR(north.latitude, 11.0, 1e-3);
    EXPECT_NEAR(north.longitude, 20.0, 1e-9);
    const rt::Position west = rt::DestinationPoint({0, 0}, 270, 120.08);
    EXPECT_NEAR(west.latitude, 0.0, 1e-4);  // 270 of the suite's degrees is not quite west
    EXPECT_NEAR(west.longitude, -2.0, 1e-3);
    const rt::Position still = rt::DestinationPoint(kSea, 123, 0);
    EXPECT_NEAR(still.latitude, kSea.latitude, 1e-9);
    EXPECT_NEAR(still.longitude, kSea.longitude, 1e-9);
}

TEST(Geodesy, DestinationPointKeepsLongitudeAndLatitudeOnTheEarth) {
    // East over the date line: the longitude comes out west, not beyond 180.
    const rt::Position east = rt::DestinationPoint({0, 179.5}, 90, 60.04);
    EXPECT_NEAR(east.longitude, -179.5, 1e-3);
    // Over the pole: down the meridian on the other side.
    const rt::Position over = rt::DestinationPoint({89, 0}, 0, 120.08);
    EXPECT_NEAR(over.latitude, 89.0, 1e-3);
    EXPECT_NEAR(std::fabs(over.longitude), 180.0, 1e-3);
    EXPECT_LE(over.longitude, 180.0);
    EXPECT_GE(over.longitude, -180.0);
    // A quarter of the true circumference northwards ends exactly at the pole, where
    // converting back with the suite's pi would give 90.0005 degrees.
    const rt::Position pole =
        rt::DestinationPoint({0, 0}, 0, rt::kEarthRadiusNm * std::numbers::pi / 2);
    EXPECT_LE(pole.latitude, 90.0);
    EXPECT_NEAR(pole.latitude, 90.0, 1e-6);
    const rt::Position south =
        rt::DestinationPoint({0, 0}, 180, rt::kEarthRadiusNm * std::numbers::pi / 2);
    EXPECT_GE(south.latitude, -90.0);
}

TEST(Geodesy, OnePiForEveryConversion) {
    // One degree of latitude is 3440 x 3.14159 / 180 NM; a truer pi would add 0.00005.
    EXPECT_NEAR(rt::DistanceNm({0, 0}, {1, 0}), 3440.0 * 3.14159 / 180.0, 1e-9);
    EXPECT_NEAR(rt::Degrees(rt::Radians(123.456)), 123.456, 1e-12);
    EXPECT_NEAR(rt::Degrees(rt::DistanceNm({0, 0}, {37, 0}) / rt::kEarthRadiusNm), 37.0, 1e-9);
}

// The map projection: pixels evenly spaced in latitude and longitude over a box.

TEST(MapProjection, KnownPointsOfAPicture) {
    const rt::GeoBox box{40.0, 39.0, -105.0, -104.0};
    struct Case {
        const char* what;
        rt::Position p;
        double x, y;
    } cases[] = {
        {"north-west corner", {40.0, -105.0}, 0.0, 0.0},
        {"south-east corner", {39.0, -104.0}, 512.0, 256.0},
        {"centre", {39.5, -104.5}, 256.0, 128.0},
        {"a quarter in", {39.75, -104.75}, 128.0, 64.0},
        {"west of the box", {39.5, -105.5}, -256.0, 128.0},
    };
    for (const Case& c : cases) {
        double x = -1, y = -1;
        ASSERT_TRUE(rt::ProjectToPicture(box, c.p, 512, 256, x, y)) << c.what;
        EXPECT_NEAR(x, c.x, 1e-9) << c.what;
        EXPECT_NEAR(y, c.y, 1e-9) << c.what;
    }
}

TEST(MapProjection, PictureAndPositionRoundTrip) {
    const rt::GeoBox box = rt::BoxAround({39.8617, -104.6731}, 0.1, 2048, 1536);
    for (double x : {0.0, 1.5, 700.25, 2048.0})
        for (double y : {0.0, 33.0, 1535.75}) {
            const rt::Position p = rt::PictureToPosition(box, x, y, 2048, 1536);
            double bx = 0, by = 0;
            ASSERT_TRUE(rt::ProjectToPicture(box, p, 2048, 1536, bx, by));
            EXPECT_NEAR(bx, x, 1e-6);
            EXPECT_NEAR(by, y, 1e-6);
        }
}

TEST(MapProjection, ABoxWithoutSizeOrWithNaNProjectsNothing) {
    double x = 7, y = 7;
    const rt::Position p{39.5, -104.5};
    EXPECT_FALSE(rt::ProjectToPicture({39.5, 39.5, -105, -104}, p, 256, 256, x, y));
    EXPECT_FALSE(rt::ProjectToPicture({40, 39, -104.5, -104.5}, p, 256, 256, x, y));
    EXPECT_FALSE(rt::ProjectToPicture({39, 40, -105, -104}, p, 256, 256, x, y));  // upside down
    EXPECT_FALSE(rt::ProjectToPicture({NAN, 39, -105, -104}, p, 256, 256, x, y));
    EXPECT_FALSE(rt::ProjectToPicture({40, 39, -105, -104}, {NAN, -104.5}, 256, 256, x, y));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 7);
}

TEST(MapProjection, BoxAroundKeepsTheScaleInBothDirections) {
    // At 0.1 NM a pixel, 600 pixels are 60 NM: one degree of latitude, and at 60 degrees
    // north two degrees of longitude.
    const double nmPerPixel = rt::kNmPerDegree / 600.0;
    const rt::GeoBox box = rt::BoxAround({60.0, 10.0}, nmPerPixel, 600, 600);
    EXPECT_NEAR(box.north - box.south, 1.0, 1e-9);
    EXPECT_NEAR(box.north, 60.5, 1e-9);
    EXPECT_NEAR(box.east - box.west, 1.0 / std::cos(rt::Radians(60.0)), 1e-9);
    EXPECT_NEAR(box.east - box.west, 2.0, 1e-4);
    EXPECT_NEAR((box.east + box.west) / 2.0, 10.0, 1e-12);
    // East-west and north-south pixel distances agree on the ground near the centre.
    const double alongLat = rt::DistanceNm({60.0, box.west}, {60.0, box.east}) / 600.0;
    const double alongLon = rt::DistanceNm({box.south, 10.0}, {box.north, 10.0}) / 600.0;
    EXPECT_NEAR(alongLat, alongLon, alongLon * 0.01);
    // The latitude is kept off the poles, where a degree of longitude has no length.
    const rt::GeoBox polar = rt::BoxAround({90.0, 0.0}, 0.1, 100, 100);
    EXPECT_TRUE(std::isfinite(polar.east));
    EXPECT_GT(polar.east, polar.west);
}

TEST(MapProjection, TilePixelCutsTowardsZeroAndKeepsEdgesInTheTile) {
    const rt::GeoBox tile{40.0, 39.0, -105.0, -104.0};
    struct Case {
        const char* what;
        rt::Position p;
        bool ok;
        int x, y;
    } cases[] = {
        {"north-west corner", {40.0, -105.0}, true, 0, 0},
        {"east edge belongs to the tile", {39.5, -104.0}, true, 256, 128},
        {"south edge belongs to the tile", {39.0, -104.5}, true, 128, 256},
        {"just inside: cut, not rounded", {40.0 - 0.999 / 256, -105.0 + 1.999 / 256}, true, 1, 0},
        {"east of the tile", {39.5, -103.999}, false, 0, 0},
        {"north of the tile", {40.001, -104.5}, false, 0, 0},
        {"not a number", {NAN, -104.5}, false, 0, 0},
        {"huge", {1e300, -104.5}, false, 0, 0},
    };
    for (const Case& c : cases) {
        rt::MapPixel px{-1, -1};
        EXPECT_EQ(rt::TilePixel(tile, c.p, 256, px), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(px.x, c.x) << c.what;
            EXPECT_EQ(px.y, c.y) << c.what;
        }
    }
    // A tile without height or width places nothing (and divides by nothing).
    rt::MapPixel px;
    EXPECT_FALSE(rt::TilePixel({39.5, 39.5, -105, -104}, {39.5, -104.5}, 256, px));
    EXPECT_FALSE(rt::TilePixel({40, 39, -104.5, -104.5}, {39.5, -104.5}, 256, px));
}

}  // namespace
