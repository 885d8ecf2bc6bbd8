/*
 * Checks how NavUpdates.txt lines change the loaded navaids: ADD, DEL and REP in any letter case,
 * station type codes read from text, the 10 NM same-type search that finds or refuses a station,
 * the run-time fields a replacement keeps, the malformed lines that stop the file, and the exit
 * once additions pass navaddcount. Each test loads a small database, writes the update file into
 * the temporary directory and reads the outcome from records, log and collected message boxes.
 */
#include "runtime/navupdate.h"

#include <gtest/gtest.h>

#include "navfixture.h"

namespace {

class NavUpdate : public NavDbTest {
  protected:
    void Apply(const std::string& text) {
        testenv::WriteFile(dir_ / "NavUpdates.txt", text);
        rt::ApplyNavUpdates();
    }
};
using NavUpdateDeathTest = NavUpdate;

TEST(StationType, EndingsDecideInOrder) {
    struct Case {
        const char* text;
        int32_t code;
    } cases[] = {
        {"NDB", 2},        {"TACAN DME", 4},   {"COMPASS LOCATOR", 2},
        {"VORTAC DME", 5}, {"VOR-DME DME", 1}, {"VOR-DME", 1},
        {"VOR/DME", 1},    {"NDB/DME", 2},     {"DME", 3},
        {"VOR DME", 3},    {"LOM", 14},        {"GS", 11},
        {"VORTAC", 5},     {"VOR", 1},         {"LDA", 1},
        {"ILS-cat-I", 9},  {"ILS-CAT-II", 9},  {"ILS-cat-III", 9},
        {"ils-cat-i", 15}, {"LOC", 10},        {"TACAN", 1},
        {"vor", 15},       {"", 15},           {"MARKER", 15},
    };
    // Texts such as "", "MARKER" and lowercase "vor" give 15, the same type a deleted station is
    // left with; "ILS-cat-I" gives 9 but "ils-cat-i" gives 15.
    for (const auto& c : cases) EXPECT_EQ(rt::StationTypeCode(c.text), c.code) << c.text;
}

TEST_F(NavUpdate, AddInAnyCaseAndRefuseTheSameStationTwice) {
    Load({NavAid("ABC", 40.0, -100.0, 1)});
    // Traced: the comment and blank lines are skipped; the first ADD, ended by CR LF, becomes
    // record 1; the second lies 0.05 degrees (about 3 NM) from it with the same VOR type and is
    // refused; the third is an NDB, another type, so it is added near the loaded VOR.
    Apply(
        "// a comment\n"
        "\n"
        "add, ABC, 45.0, -100.0, VOR, 11390, 3, 4, x, KXYZ, 27L, y\r\n"
        "ADD,ABC,45.05,-100.0,VOR,11390\n"
        "Add , ABC , 40.05 , -100.0 , NDB , 3320\n");
    ASSERT_EQ(rt::NavAidCount(), 3);
    const rt::NavAidRec& added = *rt::GetNavAid(1);
    EXPECT_EQ(rt::TextOf(added.ident), "ABC");
    EXPECT_DOUBLE_EQ(added.latitude, 45.0);
    EXPECT_EQ(added.stationType, 1);
    EXPECT_EQ(added.frequency, 11390);
    EXPECT_EQ(added.field7, 3);
    EXPECT_EQ(added.field8, 4);
    // The 7th and 8th fields fill field7 and field8, and the 10th and 11th the airport and runway
    // texts.
    EXPECT_EQ(rt::TextOf(added.airport), "KXYZ");
    EXPECT_EQ(rt::TextOf(added.runway), "27L");
    EXPECT_EQ(added.RecordNumber(), 1);
    EXPECT_EQ(added.Word(44), 1);
    EXPECT_EQ(added.Word(46), 1);
    EXPECT_EQ(added.Word(48), 0);
    EXPECT_TRUE(Logged("Added ABC\n"));
    EXPECT_TRUE(Boxed("Warning",
                      "Unable to ADD: ABC. There is already an existing station at\n"
                      "45.050000, -100.000000."));
    // A station of another type near the old VOR is a station of its own.
    EXPECT_EQ(rt::GetNavAid(2)->stationType, 2);
    EXPECT_EQ(rt::CountNavAids("ABC"), 3);
    EXPECT_EQ(rt::NextNavAid(1, "ABC"), 1);
}

TEST_F(NavUpdate, FilesCopiedWithAnotherCaseAreRead) {
    testenv::WriteFile(dir_ / "hlxdata.dat",
                       rt::EncodeNavDatabase({{NavAid("ABC", 40.0, -100.0, 1)}}, {}, {}));
    rt::LoadNavDatabase();
    EXPECT_EQ(rt::NavAidCount(), 1);
    testenv::WriteFile(dir_ / "NAVUPDATES.TXT", "ADD, XYZ, 45.0, -100.0, VOR, 11390\n");
    rt::ApplyNavUpdates();
    EXPECT_EQ(rt::CountNavAids("XYZ"), 1);
}

TEST_F(NavUpdate, DeleteTakesTheFirstOfTwoNearStations) {
    Load({NavAid("DUP", 40.0, -100.0, 2), NavAid("DUP", 40.05, -100.0, 2),
          NavAid("DUP", 40.0, -100.0, 1)});
    // The delete point at 40.02 is about 1.2 NM from the first NDB and 1.8 NM from the second, so
    // both qualify and the first in array order is taken; the VOR at the same spot is of another
    // type and stays.
    Apply(
        "DEL, DUP, 40.02, -100.0, NDB, 0\n"
        "DEL, ZZZ, 40.0, -100.0, NDB, 0\n");
    // A deleted station stays in the table with type 15.
    EXPECT_EQ(rt::GetNavAid(0)->stationType, 15);
    EXPECT_EQ(rt::GetNavAid(1)->stationType, 2);
    EXPECT_EQ(rt::GetNavAid(2)->stationType, 1);
    EXPECT_TRUE(Logged("Deleting: DUP\n"));
    EXPECT_TRUE(Boxed("Info",
                      "Could not DELETE: ZZZ. There is no station of the same type (VOR, DME, "
                      "ILS, ...) less than 10 NM from the delete location."));
}

TEST_F(NavUpdate, ReplaceKeepsTheRunTimeFieldsAndMatchesTheType) {
    rt::NavAidRec old = NavAid("SEA", 47.43, -122.31, 1, 11680);
    old.SetRecordNumber(0);
    old.SetWord(46, 6);
    old.SetWord(48, 8);
    // Record 0 is a VOR and record 1 a DME (type 3) at the same spot.
    Load({old, NavAid("SEA", 47.43, -122.31, 3, 11680)});
    // linked is set after loading because LoadNavDatabase clears it.
    rt::GetNavAid(0)->linked = 1;
    Apply("REP, SEA, 47.44, -122.30, VOR DME, 11690\n");  // read as a DME
    EXPECT_EQ(rt::GetNavAid(0)->frequency, 11680) << "the VOR is not the DME of the line";
    EXPECT_EQ(rt::GetNavAid(1)->frequency, 11690);
    Apply(
        "REP, SEA, 47.44, -122.30, VOR, 11700, 1, 2, , KSEA, 16C\n"
        "REP, SEA, 48.44, -122.30, VOR, 11700\n");
    const rt::NavAidRec& r = *rt::GetNavAid(0);
    EXPECT_EQ(r.frequency, 11700);
    EXPECT_DOUBLE_EQ(r.latitude, 47.44);
    // The record number, the words at 46 and 48 and linked come from the old record; position,
    // frequency and runway come from the line.
    EXPECT_EQ(r.RecordNumber(), 0);
    EXPECT_EQ(r.Word(46), 6);
    EXPECT_EQ(r.Word(48), 8);
    EXPECT_EQ(r.linked, 1);
    EXPECT_EQ(rt::TextOf(r.runway), "16C");
    EXPECT_TRUE(Logged("Replacing: SEA\n"));
    EXPECT_TRUE(Boxed("Info",
                      "Could not replace: SEA. There is no station of the same type (VOR, DME, "
                      "ILS, ...) less than 10 NM from replacement Navaid. To force a replacement "
                      "delete the old station first then  do an ADD."));
}

TEST_F(NavUpdate, MalformedLinesStopTheFile) {
    struct Case {
        const char* line;
        const char* caption;  // the message, when the line has one
        const char* text;
    } cases[] = {
        {"MOV, AAA, 1, 1, VOR, 11000", "Error", "MOV is not a valid action (REP, DEL, ADD)."},
        {"ADD, , 1, 1, VOR, 11000", nullptr, nullptr},
        {"ADD, ABCDEFGHIJ, 1, 1, VOR, 11000", nullptr, nullptr},
        {"ADD, AAA, , 1, VOR, 11000", nullptr, nullptr},
        {"ADD, AAA, north, 1, VOR, 11000", nullptr, nullptr},
        {"ADD, AAA, nan, 1, VOR, 11000", nullptr, nullptr},
        {"ADD, AAA, 1, -inf, VOR, 11000", nullptr, nullptr},
        {"ADD, AAA, 90.001, 1, VOR, 11000", nullptr, nullptr},
        {"ADD, AAA, -1e6, 1, VOR, 11000", nullptr, nullptr},
        {"ADD, AAA, 1, 180.5, VOR, 11000", nullptr, nullptr},
        {"DEL, AAA, 1, NAN, VOR, 11000", nullptr, nullptr},
        {"ADD, AAA, 1, 1, , 11000", nullptr, nullptr},
        {"ADD, AAA, 1, 1, VOR", nullptr, nullptr},
        {"ADD, AAA, 1, 1, VOR, 11000, 0, 0, 0, KLONGNAME1", nullptr, nullptr},
        {"ADD, AAA, 1, 1, VOR, 11000, 0, 0, 0, KSEA, 16LXX", "error",
         "AAA - Runway name too long: 16LXX"},
    };
    for (const auto& c : cases) {
        Load({});
        boxes_.clear();
        // Each case is followed by a good ADD; a count of 0 shows the bad line ended the file
        // before it.
        Apply(std::string(c.line) + "\nADD, LATER, 1, 1, VOR, 11000\n");
        EXPECT_EQ(rt::NavAidCount(), 0) << c.line;
        if (c.caption != nullptr)
            EXPECT_TRUE(Boxed(c.caption, c.text)) << c.line;
        else
            EXPECT_TRUE(boxes_.empty()) << c.line;
    }
    // An unknown station type is reported and skipped; the file goes on.
    Load({});
    Apply("ADD, AAA, 1, 1, BEACON, 11000\nADD, LATER, 1, 1, VOR, 11000\n");
    EXPECT_TRUE(Boxed("Error", "Do not understand station type: BEACON for station: AAA. Ignored"));
    EXPECT_EQ(rt::NavAidCount(), 1);
    // Positions on the edges of the ranges are taken.
    Load({});
    Apply("ADD, EDGE, -90, 180, VOR, 11000\nADD, EDGE, 90, -180, VOR, 11000\n");
    EXPECT_EQ(rt::NavAidCount(), 2);
    // Lines are read up to 199 characters: the rest of a longer line is dropped.
    Load({});
    Apply("ADD, LONG, 1, 1, VOR, 11000, 0, 0, " + std::string(300, 'x') +
          "\nADD, NEXT, 2, 2, VOR, 11000\n");
    EXPECT_EQ(rt::NavAidCount(), 2);
}

TEST_F(NavUpdateDeathTest, AdditionsBeyondNavaddcountEndTheProgram) {
    // ONE and TWO are added; the second ONE lies about 0.6 NM from the first with the same type
    // and is refused without counting; THREE would be a third addition over navAddCount 2, so the
    // exit is 9934, seen as 9934 % 256 = 206.
    rt::Params().navAddCount = 2;
    Load({});
    BoxesToStandardError();
    EXPECT_EXIT(Apply("ADD, ONE, 1, 1, VOR, 11000\n"
                      "ADD, TWO, 2, 2, VOR, 11000\n"
                      "ADD, ONE, 1.01, 1, VOR, 11000\n"  // refused: no addition
                      "ADD, THREE, 3, 3, VOR, 11000\n"),
                ::testing::ExitedWithCode(9934 % 256),
                "Number of ADDs exceeded allocated space: 2. Use configurationparameter "
                "\"navaddcount\" to set higher limit. Program will exit.(.|\n)*exit code 9934");
    EXPECT_TRUE(Logged("Added TWO\n"));
}

}  // namespace
