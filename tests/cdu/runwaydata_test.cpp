// "Runways.dat" as the cdu reads it.
#include "cdu/runwaydata.h"

#include <gtest/gtest.h>

#include <string>

#include "logfixture.h"
#include "runtime/bytes.h"
#include "runwayfile.h"

namespace {

using namespace runwayfile;

class RunwayData : public LogInTempDir {
  protected:
    void TearDown() override {
        cdu::ClearRunwayDataForTest();
        LogInTempDir::TearDown();
    }
};

TEST_F(RunwayData, AirportsAreFoundWithTheirRunwaysAndFrequencies) {
    cdu::SetRunwayDataForTest(
        Airport("KAAA", {{"09", 8000, 9999}, {"27", 8000, 11030}}, {{5, 11870}, {9, 12345}}) +
        Airport("KBBB", {{"18", 5000, 0}}, {}) + End() + Airport("KCCC", {{"01", 1, 0}}, {}));
    EXPECT_EQ(cdu::RunwayCount("KBBB"), 1);
    EXPECT_EQ(cdu::RunwayCount("KAAA"), 2);
    EXPECT_EQ(cdu::FrequencyCount("KAAA"), 2);
    EXPECT_EQ(cdu::RunwayName("KAAA", 1), "27");
    EXPECT_EQ(cdu::RunwayIls(1), 11030);
    EXPECT_EQ(cdu::RunwayLength(0), 8000);
    EXPECT_EQ(cdu::FrequencyValue(0), 11870);
    EXPECT_EQ(cdu::FrequencyKindName(cdu::FrequencyKindAt(0)), "TOWER");
    EXPECT_EQ(cdu::FrequencyKindName(cdu::FrequencyKindAt(1)), "UNDEF");
    // Index accessors out of range give nothing (once exit codes 444 and 445).
    EXPECT_EQ(cdu::RunwayIls(2), 0);
    EXPECT_EQ(cdu::FrequencyValue(-1), 0);
    EXPECT_EQ(cdu::RunwayName("KAAA", 5), "");
    // Past ENDXX, and names of another case, are not found.
    EXPECT_FALSE(cdu::FindAirportInfo("KCCC"));
    EXPECT_FALSE(cdu::FindAirportInfo("kaaa"));
    EXPECT_EQ(cdu::RunwayCount("KXXX"), 0);
    EXPECT_EQ(cdu::RunwayName("KXXX", 0), "");
}

TEST_F(RunwayData, WithoutTheFileNothingIsFoundAndTheProgramGoesOn) {
    EXPECT_FALSE(cdu::LoadRunwayData("Runways.dat"));
    // Once an exit with code 3291.
    EXPECT_FALSE(cdu::FindAirportInfo("KAAA"));
    EXPECT_EQ(cdu::RunwayCount("KAAA"), 0);
}

TEST_F(RunwayData, TheFileIsReadAndItsSizeLogged) {
    testenv::WriteFile("runways.dat", Airport("KAAA", {{"09", 1, 0}}, {}) + End());
    ASSERT_TRUE(cdu::LoadRunwayData("Runways.dat"));  // found without regard to case
    EXPECT_EQ(cdu::RunwayCount("KAAA"), 1);
    EXPECT_NE(Log().find("Runway data size: 57\n"), std::string::npos);
}

// Broken records end the walk where they stand: no read past the data.
TEST_F(RunwayData, BrokenRecordsAreBounded) {
    auto withCount = [](int32_t runways, int32_t freqs) {
        std::string s;
        PutName(s, "KBAD", 8);
        PutInt(s, runways);
        PutInt(s, freqs);
        return Airport("KAAA", {{"09", 1, 0}}, {}) + s + Airport("KZZZ", {}, {}) + End();
    };
    const std::string cases[] = {withCount(-1, 0),
                                 withCount(0, -1),
                                 withCount(0x7fffffff, 0),
                                 withCount(1000, 1000),
                                 Airport("KAAA", {{"09", 1, 0}}, {}) + "KB",  // no ENDXX
                                 Airport("KAAA", {{"09", 1, 0}}, {}) + std::string(40, 'X')};
    for (const std::string& data : cases) {
        cdu::SetRunwayDataForTest(data);
        EXPECT_EQ(cdu::RunwayCount("KAAA"), 1);
        EXPECT_FALSE(cdu::FindAirportInfo("KBAD"));
        EXPECT_FALSE(cdu::FindAirportInfo("KZZZ"));
    }
    // A name without its terminator is read to its field's end.
    cdu::SetRunwayDataForTest(Airport("ABCDEFGH", {{"0123456", 1, 0}}, {}) + End());
    EXPECT_EQ(cdu::RunwayName("ABCDEFGH", 0), "0123456");
}

}  // namespace
