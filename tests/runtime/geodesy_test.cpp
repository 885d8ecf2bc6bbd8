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

}  // namespace
