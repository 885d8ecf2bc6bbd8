/*
 * Checks the chart catalog end to end. AuditCharts scans the scale folders under the maps
 * directory and writes Catalog.txt, one line per pack giving scale, north, south, west, east and
 * name. LoadCatalog then reads those lines back into the shared map table, slotted by scale, and
 * writes the binary table hlxmap.dat. Each test starts from an empty table, with the chart paths
 * pointed at its own temporary directory, so both calls must come after the fixture's SetUp. Log
 * lines name a scale one above its slot index, so slot 1 is logged as scale 2.
 */
#include "chart/catalog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chart/mapload.h"
#include "chart/maptable.h"
#include "logfixture.h"
#include "packfixture.h"
#include "platform/files.h"
#include "runtime/bytes.h"

namespace {

// North, south, west, east: the order in which the catalog line in OnlyOneScaleFolder prints them.
const rt::GeoBox kDenver{40.0, 39.0, -105.5, -104.0};

struct CatalogTest : LogInTempDir {
    void SetUp() override {
        LogInTempDir::SetUp();
        chart::ClearMapTable();
        // Both chart paths point into this test's temporary directory, and the Maps folder must
        // exist before any pack is written into it.
        chart::Paths().workDir = dir_.path();
        chart::Paths().mapsDir = maps_;
        plat::MakeDirectories(maps_);
    }
    std::string Catalog() const { return testenv::ReadFile(dir_ / "Catalog.txt"); }
    // Built from dir_, a base-class member, which is already set when this initialiser runs.
    std::string maps_ = dir_ / "Maps";
};

TEST_F(CatalogTest, OnlyOneScaleFolder) {
    chartfake::WritePack(maps_, "M05DENVER", kDenver);
    ASSERT_TRUE(chart::AuditCharts());
    const std::string log = Log();
    // M05 is the only folder present, so each of the other three is logged as missing and M05 is
    // not.
    for (const char* name : {"M01", "M10", "M00"})
        EXPECT_NE(log.find(std::string("AuditCharts() - No ") + name + " directory found\n"),
                  std::string::npos)
            << name;
    EXPECT_EQ(log.find("No M05 directory"), std::string::npos);
    EXPECT_NE(log.find("1 maps have been cataloged\n"), std::string::npos);
    EXPECT_EQ(Catalog(), "5 40.000000 39.000000 -105.500000 -104.000000 M05DENVER\n");
}

TEST_F(CatalogTest, CatalogLinesBecomeRecordsAndTheTableFile) {
    chartfake::WritePack(maps_, "M01DENVER", kDenver);
    chartfake::WritePack(maps_, "M01SPRINGS", {39.0, 38.5, -105.0, -104.5});
    chartfake::WritePack(maps_, "M10FRONT", {42.0, 37.0, -108.0, -102.0});
    ASSERT_TRUE(chart::AuditCharts());
    EXPECT_EQ(chart::LoadCatalog(dir_.path()), 3);
    const chart::MapTable& t = chart::Maps();
    // Both M01 packs land in slot 1 and the M10 pack in slot 3; map numbers run on across scales,
    // so FRONT is number 2.
    EXPECT_EQ(t.counts[1], 2);
    EXPECT_EQ(t.counts[3], 1);
    const chart::MapRecord& springs = t.slots[1][1];
    EXPECT_TRUE(springs.valid);
    EXPECT_FALSE(springs.tilesLoaded);
    EXPECT_EQ(springs.mapNumber, 1);
    EXPECT_EQ(springs.north, 39.0);
    EXPECT_EQ(springs.west, -105.0);
    EXPECT_STREQ(springs.packPath.data(), (maps_ + "/M01/M01SPRINGS.mpak").c_str());
    // The scale folder is kept with backslashes, unlike the pack path.
    EXPECT_STREQ(springs.scaleDir.data(), "\\M01\\");
    EXPECT_EQ(t.slots[3][0].mapNumber, 2);

    // "hlxmap.dat": the count, then per map its path and south, north, west, east.
    const std::string table = testenv::ReadFile(dir_ / "hlxmap.dat");
    // After a 4-byte count, each record is a 400-byte path and four doubles, 432 bytes in all: 4 +
    // 3 * 432 = 1300.
    ASSERT_EQ(table.size(), 4u + 3 * (400 + 32));
    int32_t count = 0;
    std::memcpy(&count, table.data(), 4);
    EXPECT_EQ(count, 3);
    // The second record starts at 4 + 432 = 436, and its path ends with a terminator inside its
    // 400 bytes.
    const char* second = table.data() + 4 + 432;
    EXPECT_STREQ(second, (maps_ + "/M01/M01SPRINGS.mpak").c_str());
    double edges[4];
    std::memcpy(edges, second + 400, sizeof edges);
    // hlxmap.dat stores south before north, the reverse of the catalog line.
    EXPECT_EQ(edges[0], 38.5);
    EXPECT_EQ(edges[1], 39.0);
    EXPECT_EQ(edges[2], -105.0);
    EXPECT_EQ(edges[3], -104.5);
    EXPECT_NE(Log().find("Scale 2 contains 2 maps\n"), std::string::npos);
}

TEST_F(CatalogTest, PacksWithBadNamesOrScalesAreSkippedAndTheRestKept) {
    chartfake::WritePack(maps_, "M01DENVER", kDenver);
    // A pack named for scale 2 lying in the M01 folder, and one whose name has no digits.
    const std::string odd = chartfake::WritePack(maps_, "M02ODD", kDenver);
    // Moving these packs into M01 makes folder and name disagree; each one is logged and skipped,
    // while DENVER is kept.
    plat::RenameFile(odd, maps_ + "/M01/M02ODD.mpak");
    const std::string bad = chartfake::WritePack(maps_, "MXXBAD", kDenver);
    plat::RenameFile(bad, maps_ + "/M01/MXXBAD.mpak");
    ASSERT_TRUE(chart::AuditCharts());
    EXPECT_EQ(chart::LoadCatalog(dir_.path()), 1);
    EXPECT_NE(Log().find("map name \"M02ODD\" names no scale"), std::string::npos);
    EXPECT_NE(Log().find("map name \"MXXBAD\" names no scale"), std::string::npos);
    EXPECT_EQ(chart::Maps().counts[1], 1);
}

TEST_F(CatalogTest, HandEditedCatalogLinesCannotStopTheCatalog) {
    chartfake::WritePack(maps_, "M01DENVER", kDenver);
    testenv::WriteFile(dir_ / "Catalog.txt",
                       "7 40 39 -105 -104 M07NONE\n"           // an unknown scale
                       "1 40 39 -105 -104 ../../etc/passwd\n"  // no map name
                       "garbage\n"
                       "1 40 39 -105 -104 M01MISSING\n"  // no such pack
                       "1 40 39 -105.5 -104 M01DENVER\n");
    // Only the last line yields a record: the unknown scale, the non-map name, the unparsable line
    // and the missing pack are each passed over, the missing pack with a log line.
    EXPECT_EQ(chart::LoadCatalog(dir_.path()), 1);
    EXPECT_NE(
        Log().find("LoadMapData(1) - Map file unavailable: " + maps_ + "/M01/M01MISSING.mpak\n"),
        std::string::npos);
    EXPECT_EQ(chart::Maps().counts[1], 1);
    EXPECT_STREQ(chart::Maps().slots[1][0].packPath.data(),
                 (maps_ + "/M01/M01DENVER.mpak").c_str());
}

TEST_F(CatalogTest, AHundredAndFirstMapOfAScaleIsSkipped) {
    std::string catalog;
    chartfake::WritePack(maps_, "M01DENVER", kDenver);
    // The same pack listed 101 times overflows slot 1, which holds 100; the return of 101 is those
    // 100 plus the M10 map.
    for (int i = 0; i < 101; ++i) catalog += "1 40 39 -105.5 -104 M01DENVER\n";
    catalog += "10 42 37 -108 -102 M10FRONT\n";
    chartfake::WritePack(maps_, "M10FRONT", {42.0, 37.0, -108.0, -102.0});
    testenv::WriteFile(dir_ / "Catalog.txt", catalog);
    EXPECT_EQ(chart::LoadCatalog(dir_.path()), 101);
    EXPECT_EQ(chart::Maps().counts[1], 100);
    EXPECT_EQ(chart::Maps().counts[3], 1);
    EXPECT_NE(Log().find("LoadCatalog() - Scale 2 is full, skipping map M01DENVER\n"),
              std::string::npos);
}

TEST_F(CatalogTest, APackGoneBeforeTheCatalogIsReadGetsNoRecord) {
    chartfake::WritePack(maps_, "M01DENVER", kDenver);
    const std::string gone = chartfake::WritePack(maps_, "M01GONE", kDenver);
    chartfake::WritePack(maps_, "M01LAST", kDenver);
    ASSERT_TRUE(chart::AuditCharts());
    // The pack is deleted after cataloguing, so its line is read but finds no pack.
    plat::DeleteFile(gone);
    EXPECT_EQ(chart::LoadCatalog(dir_.path()), 2);  // and the program goes on
    // LAST moves up to index 1 of slot 1, leaving no hole, and the table file holds just two
    // 432-byte records.
    EXPECT_STREQ(chart::Maps().slots[1][1].packPath.data(), (maps_ + "/M01/M01LAST.mpak").c_str());
    EXPECT_EQ(testenv::ReadFile(dir_ / "hlxmap.dat").size(), 4u + 2 * 432);
}

TEST_F(CatalogTest, ARunRewritesTheCatalogWhole) {
    // A 5000-byte junk catalog must be replaced whole, not appended to or parsed.
    testenv::WriteFile(dir_ / "Catalog.txt", std::string(5000, 'x'));
    chartfake::WritePack(maps_, "M00AIRPORT", {39.9, 39.8, -104.8, -104.6});
    ASSERT_TRUE(chart::AuditCharts());
    EXPECT_EQ(Catalog(), "0 39.900000 39.800000 -104.800000 -104.600000 M00AIRPORT\n");
    // Written through a temporary file: nothing else is left in the folder.
    for (const std::string& name : plat::ListDirectory(dir_.path(), "*"))
        EXPECT_TRUE(name == "Catalog.txt" || name == "Maps" || name == "test.log") << name;
}

TEST_F(CatalogTest, MapNames) {
    struct Case {
        const char* name;
        bool ok;
    };
    // The leading M may be lower case and the name may end right after its digits; M02 and X01 are
    // refused, as are names that are too short or hold a slash, a backslash or a space.
    const Case cases[] = {{"M01DENVER", true},  {"m10x", true},       {"M00", true},
                          {"M02DENVER", false}, {"X01DENVER", false}, {"M1", false},
                          {"M01A/B", false},    {"M01A\\B", false},   {"M01 A", false}};
    for (const Case& c : cases) EXPECT_EQ(chart::UsableMapName(c.name), c.ok) << c.name;
}

}  // namespace
