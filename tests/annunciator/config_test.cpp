// The annunciator's configuration grammar and its rewrite from the setup mode.
#include "annunciator/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "annunfixture.h"
#include "platform/files.h"
#include "runtime/config.h"
#include "runtime/fixedtext.h"

namespace {

using annun::ReadResult;
using annuntest::BoxCatcher;

// Fixture that parses configuration text into `config` and `lamps` and gathers every message box
// the reader raises in `catcher`, so each test can check both the parsed values and the exact text
// shown to the user.
class AnnunConfigTest : public LogInTempDir {
  protected:
    // The lamp table and the configuration are reset before each parse, so several Read calls in
    // one test start from the same state; the result and the filled `config` and `lamps` belong to
    // the last call only.
    ReadResult Read(const std::string& text) {
        annun::InitLampTable(lamps);
        config = annun::AnnunConfig{};
        return annun::ReadAnnunText(text, config, lamps);
    }
    // Lamp numbers in the text count from 1 but the table counts from 0, so Lamp(7) is lamps[6].
    const annun::AnnunLamp& Lamp(int number) const { return lamps[size_t(number - 1)]; }
    // Joins the caught boxes with "|" so a failing expectation prints every message in one line.
    std::string Boxes() const {
        std::string all;
        for (const auto& b : catcher.boxes) all += b + "|";
        return all;
    }

    BoxCatcher catcher;
    annun::AnnunConfig config;
    annun::LampTable lamps;
};

// Per the expectations, the window size follows the grid: 3 columns give 3*200+10 = 610 wide and 4
// rows give 4*100+10 = 410 high, with 12 lamps. Without rows and cols the size is 750 by 546 and
// no lamps are counted.
TEST_F(AnnunConfigTest, GridKeywordsGiveTheWindowSizeAndTheLampCount) {
    ASSERT_EQ(Read("rows 4\ncols 3\n"), ReadResult::Ok);
    EXPECT_EQ(config.settings.width, 610);
    EXPECT_EQ(config.settings.height, 410);
    EXPECT_EQ(config.settings.lampCount, 12);

    ASSERT_EQ(Read("winx 12\n"), ReadResult::Ok);
    EXPECT_EQ(config.settings.width, 750);
    EXPECT_EQ(config.settings.height, 546);
    EXPECT_EQ(config.settings.lampCount, 0);
    EXPECT_EQ(config.settings.winx, 12);
}

// Panel entries hold zero-based lamp indices, so "annun 7" is stored as 6, and -1 marks the end of
// the list. Going back to "panel a" clears panelBPresent, yet panel b keeps the entries it has
// read.
TEST_F(AnnunConfigTest, PanelBIsKeptOnlyWhenItsSectionIsLast) {
    ASSERT_EQ(Read("annun 7\npanel b\nannun 8\nannun 9\n"), ReadResult::Ok);
    EXPECT_TRUE(config.panelBPresent);
    EXPECT_EQ(config.a.entries[0], 6);
    EXPECT_EQ(config.a.entries[1], -1);
    EXPECT_EQ(config.b.entries[0], 7);
    EXPECT_EQ(config.b.entries[1], 8);

    ASSERT_EQ(Read("annun 7\npanel b\nannun 8\npanel a\nannun 10\n"), ReadResult::Ok);
    EXPECT_FALSE(config.panelBPresent);
    // The first part of this text put 6 in slot 0 and "annun 8" went to panel b, so annun 10 lands
    // in slot 1 as index 9.
    EXPECT_EQ(config.a.entries[1], 9) << "panel a goes on where it stopped";
    EXPECT_EQ(config.b.entries[0], 7);
}

// Colour names are matched without regard to case, and a name that isn't known becomes green
// rather than failing the read.
TEST_F(AnnunConfigTest, ColourNamesInAnyCase) {
    ASSERT_EQ(Read("annun 7\non RED\noff Sienna\nannun 8\non purple\noff gray\n"), ReadResult::Ok);
    EXPECT_EQ(Lamp(7).onColour, annun::kRed);
    EXPECT_EQ(Lamp(7).offColour, annun::kSienna);
    EXPECT_EQ(Lamp(8).onColour, annun::kGreen) << "an unknown name is green";
    EXPECT_EQ(Lamp(8).offColour, annun::kGray);
    EXPECT_TRUE(Lamp(7).configured);
}

TEST_F(AnnunConfigTest, StartUpFailuresAndTheirMessages) {
    // horn1.wav exists in the test folder, so the cases that name it raise no "cannot find" box.
    testenv::WriteFile(dir_ / "horn1.wav", "x");
    struct Case {
        const char* text;
        ReadResult result;
        const char* box;
    } cases[] = {
        {"rows 9\ncols 9\n", ReadResult::Failed,
         "Error: The Annunciator has a Maximum of 72 buttons\nRows: 9 * Cols: 9 exceed this "
         "amount.\nPlease reduce Rows and/or Columns."},
        {"rows 9\ncols 8\n", ReadResult::Ok, nullptr},
        {"sndon \"horn1.wav\"\nannun 3\n", ReadResult::Failed,
         "Error: sndon must follow an \"annun\" entry."},
        {"annun 3\nsndoff \"horn1.wav\"\n", ReadResult::Ok, nullptr},
        {"sndoff \"horn1.wav\"\n", ReadResult::Failed,
         "Error: sndoff must follow an \"annun\" entry."},
        {"annun 3\nsndon horn1.wav\n", ReadResult::Unquoted,
         "Error: Specification for \"sndon\" must be in quotes."},
        {"annun 3\nsndoff horn1.wav\n", ReadResult::Failed, nullptr},
        {"annun 3\nglow on\n", ReadResult::Failed, "Error: Invalid parm in config file: glow"},
        {"annun 3\nsndon \"nothere.wav\"\n", ReadResult::Ok,
         "Error: Cannot find sound file \"nothere.wav\"."},
    };
    // Boxes are cleared before each case so the count reflects only that case's text. A null `box`
    // means the case must raise no box at all. An unquoted sndoff fails with no box, while a
    // missing sound file still reads Ok but raises one.
    for (const Case& c : cases) {
        catcher.boxes.clear();
        EXPECT_EQ(Read(c.text), c.result) << c.text;
        if (c.box != nullptr) {
            ASSERT_EQ(catcher.boxes.size(), 1u) << c.text;
            EXPECT_EQ(catcher.boxes[0], c.box);
        } else {
            EXPECT_TRUE(catcher.boxes.empty()) << c.text << Boxes();
        }
    }
}

// Each value here is refused with one message, but the read as a whole still returns Ok.
TEST_F(AnnunConfigTest, ValuesThatAreRefusedOrIgnored) {
    struct Case {
        const char* text;
        const char* box;  // nullptr: none
    } cases[] = {
        {"annun 0\n", "Error: Invalid button number: 0. Ignored"},
        {"annun 77\n", "Error: Invalid button number: 77. Ignored"},
        {"sound true\n",
         "Warning: Valid options for Sound are\n\"on\": or \"off\". Invalid\n option ignored"},
        {"ontop maybe\n",
         "Warning: Valid options for OnTop are\n\"on\": or \"off\". Invalid\n option ignored"},
        {"panel c\n",
         "Warning: Valid options for \"panel\" are\n\"a\": or \"b\". Invalid\n option ignored"},
        {"debug loud\n", "Error: Invalid option for debug: loud.\nIgnored"},
    };
    for (const Case& c : cases) {
        catcher.boxes.clear();
        EXPECT_EQ(Read(c.text), ReadResult::Ok) << c.text;
        ASSERT_EQ(catcher.boxes.size(), 1u) << c.text;
        EXPECT_EQ(catcher.boxes[0], c.box);
    }
    // 76 is the highest lamp number accepted, and it is stored as index 75. Going by the
    // expectations, showcmdwin is not set by "on" but is set by "TRUE", while ontop accepts
    // "true".
    ASSERT_EQ(Read("annun 76\nshowcmdwin on\nontop true\nsound off\n"), ReadResult::Ok);
    EXPECT_EQ(config.a.entries[0], 75);
    EXPECT_FALSE(config.settings.showCmdWin);
    EXPECT_TRUE(config.settings.onTop);
    EXPECT_FALSE(config.settings.sound);
    ASSERT_EQ(Read("showcmdwin TRUE\n"), ReadResult::Ok);
    EXPECT_TRUE(config.settings.showCmdWin);
}

// The folder ends with exactly one backslash, whether or not the text already gave one.
TEST_F(AnnunConfigTest, SoundFolderGetsOneClosingBackslash) {
    ASSERT_EQ(Read("annunsounds \"\\Sounds\"\n"), ReadResult::Ok);
    EXPECT_EQ(config.settings.soundDir, "\\Sounds\\");
    ASSERT_EQ(Read("annunsounds \"\\Sounds\\\"\n"), ReadResult::Ok);
    EXPECT_EQ(config.settings.soundDir, "\\Sounds\\");
}

// Mend: these keywords before any "annun" wrote through lamp index -1.
TEST_F(AnnunConfigTest, LampKeywordsWithoutALampAreIgnoredAndLogged) {
    // Each lamp keyword is tried both before any "annun" and after a refused "annun 99". Every
    // lamp must then equal a freshly initialised table in legend, shift, flash flag and colours,
    // and the following "annun 9" must still be read.
    annun::LampTable fresh;
    annun::InitLampTable(fresh);
    for (const char* kw : {"legend HELLO", "horizadj 12", "flashon", "flashoff", "flashwhileon",
                           "flashwhileoff", "on red", "off red"}) {
        // A refused lamp number leaves the reader with no current lamp, the same as having no
        // "annun" line at all.
        for (const char* before : {"", "annun 99\n"}) {
            const std::string text = std::string(before) + kw + "\nannun 9\n";
            ASSERT_EQ(Read(text), ReadResult::Ok) << text;
            for (int n = 1; n <= annun::kLampCount; ++n) {
                const annun::AnnunLamp& l = Lamp(n);
                const annun::AnnunLamp& f = fresh[size_t(n - 1)];
                EXPECT_EQ(rt::TextOf(l.legend), rt::TextOf(f.legend)) << text;
                EXPECT_EQ(l.horizAdj, 0) << text;
                EXPECT_EQ(annun::HasFlashFlag(l), annun::HasFlashFlag(f)) << text;
                EXPECT_EQ(l.onColour, f.onColour) << text;
                EXPECT_EQ(l.offColour, f.offColour) << text;
            }
            EXPECT_EQ(config.a.entries[0], 8) << "the next lamp is read: " << text;
        }
    }
    // The skipped keyword is written to the log, not shown in a box.
    EXPECT_NE(Log().find("ReadAnnunConfig() - \"legend\" without an \"annun\" entry ignored\n"),
              std::string::npos);
}

// Mend: a 73rd lamp in one panel overflowed its list.
TEST_F(AnnunConfigTest, ASeventyThirdLampInAPanelIsRefused) {
    // The 73 lines fill panel a to its limit of 72. The 73rd is refused, the "legend LAST" after
    // it has no lamp to apply to, and panel b is still read afterwards.
    std::string text;
    // i % 76 + 1 gives the lamp numbers 1 to 73 in order, because i stays below 76.
    for (int i = 0; i < 73; ++i) text += "annun " + std::to_string(i % 76 + 1) + "\n";
    text += "legend LAST\npanel b\nannun 5\n";
    ASSERT_EQ(Read(text), ReadResult::Ok);
    EXPECT_EQ(config.a.count, 72);
    EXPECT_EQ(config.b.entries[0], 4) << "panel b is untouched by the overflow";
    EXPECT_EQ(config.b.count, 1);
    ASSERT_FALSE(catcher.boxes.empty());
    EXPECT_EQ(catcher.boxes.back(), "Error: Invalid button number: 73. Ignored");
    // Lamp 73 keeps the legend from InitLampTable, which shows that "legend LAST" was not applied
    // to it.
    EXPECT_EQ(rt::TextOf(Lamp(73).legend), "ANTI ICE # 1") << "the refused lamp has no legend";
}

// Mend: 0, negative and wrapping grids passed the 72 check.
TEST_F(AnnunConfigTest, EachGridSideIsOneToSeventyTwoAndTheProductIsTakenWide) {
    // Each side must be between 1 and 72 on its own. The product is checked as well: 65536 * 65536
    // is 2^32, which would wrap to 0 in a 32-bit int, and 99999999999 does not fit in an int at
    // all.
    for (const char* text :
         {"rows 0\ncols 5\n", "rows -2\ncols -3\n", "rows 5\ncols 0\n", "rows 65536\ncols 65536\n",
          "rows 73\ncols 1\n", "rows 99999999999\ncols 1\n"}) {
        catcher.boxes.clear();
        EXPECT_EQ(Read(text), ReadResult::Failed) << text;
        ASSERT_EQ(catcher.boxes.size(), 1u) << text;
        // rfind with a start position of 0 returns 0 only when the box begins with this prefix.
        EXPECT_EQ(catcher.boxes[0].rfind("Error: The Annunciator has a Maximum of 72 buttons", 0),
                  0u);
    }
    // Cell sizes near INT_MAX are still accepted, but the computed window width must come out
    // positive and no larger than rt::kMaxWindowSize.
    EXPECT_EQ(Read("rows 72\ncols 1\nbuttonwidth 2000000000\nborder 2000000000\n"), ReadResult::Ok);
    EXPECT_GT(config.settings.width, 0) << "a huge cell gives a window size that fits";
    EXPECT_LE(config.settings.width, rt::kMaxWindowSize);
}

// Mend: long legends, long lines and CR LF ends.
TEST_F(AnnunConfigTest, LegendsAreCutToTheirFieldAndLinesReadWhole) {
    // A 400-character legend is cut to 99 characters. The CR of each CR LF ending is dropped from
    // values, and the line after a long one is still parsed on its own.
    const std::string longText(400, 'L');
    ASSERT_EQ(
        Read("annun 7\r\nlegend   " + longText + "\r\nannun 8\r\nlegend GEAR UP\r\non red\r\n"),
        ReadResult::Ok);
    EXPECT_EQ(rt::TextOf(Lamp(7).legend), std::string(99, 'L'));
    EXPECT_EQ(rt::TextOf(Lamp(8).legend), "GEAR UP") << "no CR kept";
    EXPECT_EQ(Lamp(8).onColour, annun::kRed) << "the line after a long one is read";
    EXPECT_EQ(config.a.count, 2);
    EXPECT_TRUE(catcher.boxes.empty()) << Boxes();
}

TEST_F(AnnunConfigTest, RewriteKeepsLinesDropsPositionsAndEndsWithTheNewOne) {
    const std::string in =
        "// my panel\r\nwinx 10\r\nrows 2\n  winy 5\nannun 7\nflashon\nwinxy 3\nlegend winx\n";
    // Every winx and winy line is dropped, even when indented, while winxy and "legend winx" are
    // kept because only the keyword itself matches. Kept lines keep their own endings, and the new
    // position is appended at the end.
    EXPECT_EQ(annun::RewriteWithPosition(in, 40, -3),
              "// my panel\r\nrows 2\nannun 7\nflashon\nwinxy 3\nlegend winx\nwinx 40\nwiny -3\n");
    // A last line without a newline gets one before the new position lines are appended.
    EXPECT_EQ(annun::RewriteWithPosition("annun 7", 1, 2), "annun 7\nwinx 1\nwiny 2\n");
}

// A successful save returns 0, writes the rewritten text, keeps the previous text in the "-backup"
// file, and leaves no ParmOut.txt behind.
TEST_F(AnnunConfigTest, SaveLeavesTheBackup) {
    testenv::WriteFile(dir_ / "HlxAnnunLeft.cfg", "winx 1\nannun 5\n");
    EXPECT_EQ(annun::SaveAnnunConfig(nullptr, "HlxAnnunLeft", 7, 8), 0);
    EXPECT_EQ(testenv::ReadFile(dir_ / "HlxAnnunLeft.cfg"), "annun 5\nwinx 7\nwiny 8\n");
    EXPECT_EQ(testenv::ReadFile(dir_ / "HlxAnnunLeft-backup.cfg"), "winx 1\nannun 5\n");
    EXPECT_FALSE(plat::FileExists(dir_ / "ParmOut.txt"));
}

// Mend: a save that could not write its new file replaced the configuration with a
// two-line file.
TEST_F(AnnunConfigTest, ASaveThatCannotWriteKeepsTheOldFile) {
    testenv::WriteFile(dir_ / "HlxAnnunLeft.cfg", "rows 2\nannun 5\n");
    // A directory named ParmOut.txt stops the save from creating that file, which forces the
    // failure path.
    ASSERT_EQ(::mkdir((dir_ / "ParmOut.txt").c_str(), 0700), 0);  // cannot be made as a file
    // The save returns -1, the existing configuration is left as it was, no backup is made, and
    // the error box is raised.
    EXPECT_EQ(annun::SaveAnnunConfig(nullptr, "HlxAnnunLeft", 7, 8), -1);
    EXPECT_EQ(testenv::ReadFile(dir_ / "HlxAnnunLeft.cfg"), "rows 2\nannun 5\n");
    EXPECT_FALSE(plat::FileExists(dir_ / "HlxAnnunLeft-backup.cfg"));
    ASSERT_FALSE(catcher.boxes.empty());
    EXPECT_EQ(catcher.boxes.back(), "Error: Unable to Create Config File");

    catcher.boxes.clear();
    // With no existing configuration the save also fails, creates nothing, and raises exactly one
    // box.
    EXPECT_EQ(annun::SaveAnnunConfig(nullptr, "HlxAnnunRight", 7, 8), -1);
    EXPECT_FALSE(plat::FileExists(dir_ / "HlxAnnunRight.cfg")) << "no file made from nothing";
    EXPECT_EQ(catcher.boxes.size(), 1u);
}

}  // namespace
