// artgen: every picture and sound, the same bytes on every run; the packs the programs
// load hold the names they look up, in the order they rely on.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "d3d/fonts.h"
#include "d3d/resfile.h"
#include "platform/images.h"
#include "testenv.h"

namespace {

// The records point into bytes, which must outlive them.
std::vector<d3d::ResRecord> Records(const std::string& bytes) {
    // A parse failure is reported as a non-fatal test failure, and whatever recs holds is still
    // returned. This is why callers check its emptiness or size.
    std::vector<d3d::ResRecord> recs;
    std::string error;
    EXPECT_TRUE(d3d::ParseResFile({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                                  recs, error))
        << error;
    return recs;
}

// artgen runs twice into separate folders. Every regular file of the first run is compared byte
// for byte with the file at the same relative path in the second. More than 400 files must exist,
// so that an almost empty output cannot pass.
TEST(Artgen, SameBytesOnEveryRun) {
    testenv::TempDir a, b;
    ASSERT_EQ(testenv::Run(ARTGEN_EXE, {"--out", a / "run"}, a.path(), {}, 60000).exitStatus, 0);
    ASSERT_EQ(testenv::Run(ARTGEN_EXE, {"--out", b / "run"}, b.path(), {}, 60000).exitStatus, 0);
    size_t files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(a / "run")) {
        if (!e.is_regular_file()) continue;
        ++files;
        const auto rel = std::filesystem::relative(e.path(), a / "run").string();
        EXPECT_EQ(testenv::ReadFile(e.path().string()), testenv::ReadFile(b / ("run/" + rel)))
            << rel;
    }
    EXPECT_GT(files, 400u);
    // The build's packs were made from the same pictures.
    for (const char* list : {"CDUData", "hlxflapw"}) {
        const std::string bytes =
            testenv::ReadFile(std::string(COCKPIT_RUN_DIR) +
                              (list[0] == 'C' ? "/cdu/" : "/flipdeck/") + list + ".dat");
        auto recs = Records(bytes);
        ASSERT_FALSE(recs.empty());
        EXPECT_EQ(std::string(recs[0].image.begin(), recs[0].image.end()),
                  testenv::ReadFile(a / (list[0] == 'C' ? "run/stage/cdu/CDU.png"
                                                        : "run/stage/white/Flaps100.png")));
    }
}

TEST(Artgen, CduPackHoldsTheBezelsLightsAndFonts) {
    const std::string bytes = testenv::ReadFile(std::string(COCKPIT_RUN_DIR) + "/cdu/CDUData.dat");
    auto recs = Records(bytes);
    std::vector<std::string> names;
    for (const auto& r : recs) names.push_back(r.name);
    for (const char* n : {"CDU", "CDU777", "CDUExtras", "CDUBezel", "CDUMsgs"})
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
    // Font sheet indices 1 to 18 are looked up by name; index 0 is not.
    for (int e = 1; e <= 18; ++e)
        EXPECT_NE(std::find(names.begin(), names.end(), d3d::kFontSheetNames[e]), names.end())
            << d3d::kFontSheetNames[e];
    // The bezel has the cdu's default window size; every picture decodes.
    for (const auto& r : recs) {
        plat::Image img;
        ASSERT_TRUE(plat::DecodeImage(r.image, img)) << r.name;
        // 790 by 1150 is also the size the key positions in the tests below are scaled by.
        if (r.name == "CDU") {
            EXPECT_EQ(img.width, 790);
            EXPECT_EQ(img.height, 1150);
        }
    }
}

TEST(Artgen, FlapPacksInIndexOrderInBothColours) {
    for (const char* file : {"/flipdeck/hlxflapw.dat", "/flipdeck/hlxflapy.dat"}) {
        const std::string bytes = testenv::ReadFile(std::string(COCKPIT_RUN_DIR) + file);
        auto recs = Records(bytes);
        // 38 characters times 5 flap frames make 190 records. The three named states follow at 190
        // to 192, then 18 more records not checked by name.
        ASSERT_EQ(recs.size(), 190u + 3u + 18u) << file;
        for (int c = 0; c < 38; ++c)
            for (int f = 0; f < 5; ++f) {
                char name[32];
                // Record 5*c+f holds frame f+1 of character c, written as a one-digit frame and a
                // two-digit character. For example, c 37 and f 4 give Flaps537.png at record 189.
                std::snprintf(name, sizeof name, "Flaps%1d%02d.png", f + 1, c);
                EXPECT_EQ(recs[5 * c + f].name, name);
            }
        EXPECT_EQ(recs[190].name, "Ground");
        EXPECT_EQ(recs[191].name, "Combo");
        EXPECT_EQ(recs[192].name, "Airborne");
    }
}

// The first and last row (from the top) of a rectangle of the picture that hold a pixel
// brighter than the threshold in every colour; -1, -1 when none does.
struct Rows {
    int first = -1, last = -1;
};
// Scans each row inside the rectangle clipped to the image and stops at the row's first bright
// pixel, since only whether a row holds ink matters. Bright means each of red, green and blue is
// above threshold; alpha is ignored.
Rows InkRows(const plat::Image& img, int x0, int y0, int w, int h, int threshold) {
    Rows rows;
    for (int y = std::max(0, y0); y < std::min(img.height, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width, x0 + w); ++x) {
            const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
            if (p[0] > threshold && p[1] > threshold && p[2] > threshold) {
                if (rows.first < 0) rows.first = y;
                rows.last = y;
                break;
            }
        }
    return rows;
}

TEST(Artgen, FullStopsSitOnTheBaseline) {
    // The flap at rest: "." (character 37) ends where "0" does, below the split line.
    const std::string white = std::string(COCKPIT_RUN_DIR) + "/stage/white/";
    plat::Image stop, zero;
    // Flaps537 and Flaps500 are frame 5 of characters 37 and 0. Threshold 160 counts only light
    // ink.
    ASSERT_TRUE(plat::LoadImageFile(white + "Flaps537.png", stop));
    ASSERT_TRUE(plat::LoadImageFile(white + "Flaps500.png", zero));
    const Rows s = InkRows(stop, 0, 0, stop.width, stop.height, 160);
    const Rows z = InkRows(zero, 0, 0, zero.width, zero.height, 160);
    ASSERT_GE(s.first, 0);
    ASSERT_GE(z.first, 0);
    // The stop's first ink row must be more than 2 pixels below half the height. The last ink rows
    // of stop and zero may differ by at most one pixel.
    EXPECT_GT(s.first, stop.height / 2 + 2);  // wholly below the split line
    EXPECT_NEAR(s.last, z.last, 1);

    // The cdu's number block: the "." key's label ends where the "0" key's beside it does.
    plat::Image bezel;
    ASSERT_TRUE(plat::LoadImageFile(std::string(COCKPIT_RUN_DIR) + "/stage/cdu/CDU.png", bezel));
    // Key boxes are fractions of the 790 by 1150 bezel, shifted 0.002 of the width left and then
    // shrunk 3 pixels on each side. For fx 0.14909 the box starts at x = int(0.14709*790)+3 = 119
    // and y = int(0.90375*1150)+3 = 1042. It spans int(0.059394*790)-6 = 40 by int(0.04375*1150)-6
    // = 44 pixels.
    auto keyLabel = [&](double fx) {
        return InkRows(bezel, static_cast<int>((fx - 0.002) * 790) + 3,
                       static_cast<int>(0.90375 * 1150) + 3, static_cast<int>(0.059394 * 790) - 6,
                       static_cast<int>(0.04375 * 1150) - 6, 200);
    };
    const Rows dot = keyLabel(0.14909), nought = keyLabel(0.23636);
    ASSERT_GE(dot.first, 0);
    ASSERT_GE(nought.first, 0);
    EXPECT_NEAR(dot.last, nought.last, 1);
    // The dot's first ink row must lie below the middle row of the 0 label, which puts the whole
    // dot in the label's lower half.
    EXPECT_GT(dot.first, (nought.first + nought.last) / 2);
}

TEST(Artgen, KeysThatActAlikeOnBothLayoutsLookAlike) {
    // Function keys 1, 2, 7, 8, 10 and 13 to 15 open the same page on the 737 and the
    // 777 (key 8 opens DEP/ARR on both): the two bezels show the same key there.
    const std::string stage = std::string(COCKPIT_RUN_DIR) + "/stage/cdu/";
    plat::Image b737, b777;
    ASSERT_TRUE(plat::LoadImageFile(stage + "CDU.png", b737));
    ASSERT_TRUE(plat::LoadImageFile(stage + "CDU777.png", b777));
    ASSERT_EQ(b737.width, b777.width);
    ASSERT_EQ(b737.height, b777.height);
    const double cols[5] = {0.14545, 0.26727, 0.38545, 0.50545, 0.62545};
    // Keys 1 to 5 form the top row and 6 to 10 the next, in five columns. Keys 11 to 14 use the
    // first two columns in two lower rows, and 15 sits apart. For example, key 13 maps to
    // cols[(13-11)%2] = cols[0] at row 0.655.
    auto keyAt = [&](int k, double& fx, double& fy) {
        if (k == 15) {
            fx = 0.77273, fy = 0.55875;
        } else if (k > 10) {
            fx = cols[(k - 11) % 2], fy = k <= 12 ? 0.60625 : 0.655;
        } else {
            fx = cols[(k - 1) % 5], fy = k <= 5 ? 0.5075 : 0.55875;
        }
    };
    // Counts the differing RGBA bytes of the two bezels in an int(0.10455*790) by
    // int(0.036875*1150) box, 82 by 42 pixels, at the key. The sizes were checked equal, so one
    // index serves both pictures.
    auto differing = [&](int k) {
        double fx = 0, fy = 0;
        keyAt(k, fx, fy);
        const int x0 = static_cast<int>((fx - 0.002) * 790), y0 = static_cast<int>(fy * 1150);
        int n = 0;
        for (int y = y0; y < y0 + static_cast<int>(0.036875 * 1150); ++y)
            for (int x = x0; x < x0 + static_cast<int>(0.10455 * 790); ++x)
                for (int c = 0; c < 4; ++c) {
                    const size_t i = (static_cast<size_t>(y) * b737.width + x) * 4 + c;
                    n += b737.rgba[i] != b777.rgba[i];
                }
        return n;
    };
    for (int k : {1, 2, 7, 8, 10, 13, 14, 15}) EXPECT_EQ(differing(k), 0) << "key " << k;
    // Keys that act differently are labelled differently.
    for (int k : {3, 6, 11, 12}) EXPECT_GT(differing(k), 0) << "key " << k;
}

TEST(Artgen, AnnunciatorChartAndSoundFiles) {
    const std::string run = COCKPIT_RUN_DIR;
    plat::Image lamp, cmd;
    for (const char* b :
         {"GrayButton.png", "GreenButton.png", "RedButton.png", "BlueButton.png",
          "OrangeButton.png", "SiennaButton.png", "VioletButton.png", "YellowButton.png"}) {
        // Each lamp picture must be 200 by 100; one Image object is reused for every load.
        ASSERT_TRUE(plat::LoadImageFile(run + "/annunciator/" + b, lamp)) << b;
        EXPECT_EQ(lamp.width, 200);
        EXPECT_EQ(lamp.height, 100);
    }
    for (const char* b :
         {"GrayCmdButton.png", "RedCmdButton.png", "YellowCmdButton.png", "GreenCmdButton.png"}) {
        ASSERT_TRUE(plat::LoadImageFile(run + "/annunciator/" + b, cmd)) << b;
        EXPECT_EQ(cmd.width, 240);
    }
    plat::Image img;
    ASSERT_TRUE(plat::LoadImageFile(run + "/chart/Airplane.png", img));
    EXPECT_EQ(img.width, 200);
    for (const char* s : {"AirportDot.png", "WaypointDot.png", "NavAidDot.png"})
        EXPECT_TRUE(plat::LoadImageFile(run + "/chart/" + s, img)) << s;
    // The .rls chart files are checked only for a bitmap's "BM" start, whatever their extension.
    for (const char* bmp : {"bcmtz.rls", "bcmtzt.rls"})
        EXPECT_EQ(testenv::ReadFile(run + "/chart/" + bmp).substr(0, 2), "BM") << bmp;
    for (const char* wav :
         {"annunciator/Annun.wav", "annunciator/horn1.wav", "flipdeck/Plx2.xrm"}) {
        const std::string bytes = testenv::ReadFile(run + "/" + wav);
        ASSERT_GT(bytes.size(), 44u) << wav;
        // A WAVE file has RIFF at offset 0, then a four-byte size, then WAVE and the fmt chunk id
        // at offset 8. More than 44 bytes means more than the canonical header, and this holds for
        // the .xrm file too.
        EXPECT_EQ(bytes.substr(0, 4), "RIFF") << wav;
        EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ") << wav;
    }
}

}  // namespace
