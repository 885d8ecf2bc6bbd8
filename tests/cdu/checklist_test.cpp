// The checklist file and the EICAS CHECKLIST page: what the reader keeps and reports,
// the page's lines and paging, and the remote control word it writes.
#include "cdu/checklist.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cdu/keys.h"
#include "cdu/pages/checklist.h"
#include "cdu/pages/options.h"
#include "cdufixture.h"
#include "pagewindow.h"
#include "platform/msgbox.h"

namespace {

constexpr int kNextPage = 1, kPrevPage = -1;

// Each test starts with no checklists and a fresh page, and every message box is kept in boxes_ as
// "caption: text", so a test can check both which boxes were raised and in what order.
class CheckListTest : public CduFixture {
  protected:
    void SetUp() override {
        CduFixture::SetUp();
        cdu::ClearCheckListsForTest();
        cdu::ResetCheckListPageForTest();
        // The sink captures this fixture, so TearDown removes it before the fixture goes away; a
        // box raised later would otherwise write into a destroyed boxes_.
        plat::SetMessageBoxSink([this](std::string_view caption, std::string_view text) {
            boxes_.push_back(std::string(caption) + ": " + std::string(text));
        });
    }
    void TearDown() override {
        plat::SetMessageBoxSink(nullptr);
        cdu::ClearCheckListsForTest();
        CduFixture::TearDown();
    }
    // The file in the working directory, each line ended with CR LF.
    static cdu::CheckListOutcome Read(const std::vector<std::string>& lines,
                                      const std::string& path = cdu::kCheckListFile) {
        // A trailing CR LF is added to every line, the last included, so the reader always sees
        // Windows line ends.
        std::string text;
        for (const auto& l : lines) text += l + "\r\n";
        testenv::WriteFile(path, text);
        return cdu::ReadCheckList();
    }
    static const cdu::CheckList& List(int i) { return cdu::CheckLists().lists[i]; }
    static std::string Name(int i) { return std::string(rt::TextOf(List(i).text)); }
    static std::string Col1(int i, int item) {
        return std::string(rt::TextOf(List(i).items[item].col1));
    }
    static std::string Col2(int i, int item) {
        return std::string(rt::TextOf(List(i).items[item].col2));
    }
    // The page as the OPTIONS group shows it, and its keys.
    static void Show() {
        cdu::Cdu().OptionsSubPage = 8;
        Display(cdu::PAGE_OPTIONS);
    }
    // The page is redrawn only while sub-page 8 is still current, because RETURN> moves OPTIONS
    // back to sub-page 1 and a redraw there would show another page.
    static void Key(int key) {
        LineKey(cdu::PAGE_OPTIONS, key);
        if (cdu::Cdu().OptionsSubPage == 8) Display(cdu::PAGE_OPTIONS);
    }
    static void Page(int step) {
        cdu::Cdu().CurrentPage = cdu::PAGE_OPTIONS;
        // Key 14 is NEXT PAGE and key 13 is PREV PAGE.
        cdu::PageKeyHandler(step == kNextPage ? 14 : 13);
        Display(cdu::PAGE_OPTIONS);
    }
    static std::string Line(int key) { return std::string(cdu::LineTextOf(key)); }
    static std::string Counter() { return std::string(cdu::PageCounterText()); }
    // The variable is an int, so the word is cast both ways; a pattern such as 0x8102FFFF
    // round-trips with its top bit intact.
    static uint32_t Word() { return static_cast<uint32_t>(rt::GetCRi(cdu::kEicasRemoteVar)); }
    static void SetWord(uint32_t word) { rt::SetCRi(cdu::kEicasRemoteVar, static_cast<int>(word)); }

    std::vector<std::string> boxes_;
};

// Seven checklists of a CR LF file: a title, items, the end mark.
std::vector<std::string> SevenCheckLists() {
    // A level-1 title, then seven level-2 checklists with two level-3 items each; "//" splits an
    // item into its two columns, and "99" ends the file.
    std::vector<std::string> lines = {"1 Boeing 737 normal"};
    for (int i = 1; i <= 7; ++i) {
        lines.push_back("2 List " + std::to_string(i));
        lines.push_back("3 Check fuel // on");
        lines.push_back("3 Seat belts");
    }
    lines.push_back("99");
    return lines;
}

// Six checklists fit on a page, so seven need two pages.
TEST_F(CheckListTest, SevenCheckListsOfACrLfFileShowOnTwoPages) {
    const cdu::CheckListOutcome out = Read(SevenCheckLists());
    EXPECT_EQ(out.result, cdu::CheckListResult::Read);
    EXPECT_EQ(out.path, cdu::kCheckListFile);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
    ASSERT_EQ(cdu::CheckLists().count, 7);
    EXPECT_EQ(rt::TextOf(cdu::CheckLists().title), "BOEING 737 NORMAL");
    // No line end is kept: the CR would show as a glyph.
    EXPECT_EQ(Name(6), "LIST 7");
    EXPECT_EQ(List(0).itemCount, 2);
    EXPECT_EQ(Col1(0, 0), "CHECK FUEL ") << "the text before // keeps its blank";
    EXPECT_EQ(Col2(0, 0), "ON");
    EXPECT_EQ(Col1(0, 1), "SEAT BELTS");
    EXPECT_EQ(Col2(0, 1), "");

    Show();
    EXPECT_EQ(Counter(), "1/2");
    for (int row = 1; row <= 6; ++row) EXPECT_EQ(Line(row), "<LIST " + std::to_string(row));
    const std::vector<std::string> right = {Line(7),  Line(8),  Line(9),
                                            Line(10), Line(11), Line(12)};
    // 5R has no function on this page, so its line stays empty.
    EXPECT_EQ(right, (std::vector<std::string>{"UP>", "DOWN>", "LEFT>", "RIGHT>", "", "RETURN>"}));
    Page(kNextPage);
    EXPECT_EQ(Counter(), "2/2");
    EXPECT_EQ(Line(1), "<LIST 7");
    EXPECT_EQ(Line(2), "");
    // Paging wraps both ways: NEXT on the last page shows page 1, and PREV on page 1 shows the
    // last page.
    Page(kNextPage);
    EXPECT_EQ(Counter(), "1/2") << "past the last page";
    Page(kPrevPage);
    EXPECT_EQ(Counter(), "2/2") << "before the first page";

    // 1L on page 2 picks the seventh checklist (index 6), counted as a change.
    SetWord(0x0000A5C3u);
    Key(1);
    EXPECT_EQ(Word(), 0x0106A5C3u);
    EXPECT_EQ(Message(), "LIST 7");
    // A line without a checklist does nothing.
    Key(2);
    EXPECT_EQ(Word(), 0x0106A5C3u);
}

TEST_F(CheckListTest, UpSixteenTimesWrapsItsOwnCounterOnly) {
    Read(SevenCheckLists());
    Show();
    // The low nibble holds UP (0xE = 14) and the next nibble holds DOWN (5).
    const uint32_t start = 0x3A07FF5Eu;  // DOWN 5, UP 14
    SetWord(start);
    // Two presses take UP from 14 to 15 and then to 0, and no carry reaches DOWN in bits 4-7.
    for (int i = 0; i < 2; ++i) Key(7);
    EXPECT_EQ(Word(), 0x3A07FF50u) << "14 + 2 wraps to 0 within bits 0-3";
    // Sixteen presses in all bring the 4-bit counter back to where it started.
    for (int i = 2; i < 16; ++i) Key(7);
    EXPECT_EQ(Word(), start);
}

TEST_F(CheckListTest, EachCursorKeyStepsItsOwnField) {
    Read(SevenCheckLists());
    Show();
    struct Case {
        int key;
        int shift;
    };
    // 1R UP bits 0-3, 2R DOWN 4-7, 3R LEFT 12-15, 4R RIGHT 8-11; every field starts at 15,
    // so a carry out of the field would show.
    for (const Case c : {Case{7, 0}, Case{8, 4}, Case{9, 12}, Case{10, 8}}) {
        // All four cursor nibbles are 0xF. The first press wraps the field to 0 and the second
        // sets it to 1, while the bits outside the field stay as they were.
        const uint32_t start = 0x8102FFFFu;
        SetWord(start);
        Key(c.key);
        EXPECT_EQ(Word(), start & ~(0xFu << c.shift)) << c.key;
        Key(c.key);
        EXPECT_EQ(Word(), (start & ~(0xFu << c.shift)) | (1u << c.shift)) << c.key;
    }
    // 5R does nothing.
    SetWord(0x12345678u);
    Key(11);
    EXPECT_EQ(Word(), 0x12345678u);
}

TEST_F(CheckListTest, ReturnClearsTheSelectionAndGoesBackToOptions) {
    Read(SevenCheckLists());
    Show();
    // Count 0xFF, index 4. Pressing 3L on page 1 selects index 2, and the count wraps from 255 to
    // 0, which gives 0x000212AB.
    SetWord(0xFF0412ABu);  // 255 changes so far: the count wraps to 0
    Key(3);
    EXPECT_EQ(Word(), 0x000212ABu);
    // RETURN> also counts as a change, so the count goes to 1, and it writes 0xFF into the index
    // byte, which gives 0x01FF12AB; the cursor bits keep 0x12AB.
    Key(12);
    EXPECT_EQ(Word(), 0x01FF12ABu);
    EXPECT_EQ(cdu::Cdu().OptionsSubPage, 1);
}

// The thirteenth level-2 line is refused and stops the reading, so the item after it is never
// read. The second box quotes the line that ended the reading.
TEST_F(CheckListTest, AThirteenthCheckListEndsTheReading) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 13; ++i) lines.push_back("2 List " + std::to_string(i));
    lines.push_back("3 Never read");
    lines.push_back("99");
    const cdu::CheckListOutcome out = Read(lines);
    EXPECT_EQ(out.result, cdu::CheckListResult::PrematureEnd);
    ASSERT_EQ(cdu::CheckLists().count, 12);
    EXPECT_EQ(Name(11), "LIST 12");
    EXPECT_EQ(List(11).itemCount, 0);
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0], "Error: Maximum level 2 statements is 12.\nChecklist line ignored.");
    EXPECT_EQ(boxes_[1],
              "Error: There was an error reading the Checklist file.\nCheck for a missing or "
              "incorrect level value.\nIs there a \"99\" at the end of the checklist file?\n"
              "Please review the Checklist documentation.\n\"2 List 13\"");
    // The log holds the same text as the box but without its newline.
    const std::string log = Log();
    EXPECT_NE(log.find("Maximum level 2 statements is 12.Checklist line ignored.\n"),
              std::string::npos);
    EXPECT_NE(log.find("ReadCheckList() - Premature end to reading checklist file.\n"),
              std::string::npos);
}

// Unlike a thirteenth checklist, a thirteenth item only raises a warning: it is dropped, and
// reading goes on with the next checklist.
TEST_F(CheckListTest, AThirteenthItemIsIgnoredAndReadingGoesOn) {
    std::vector<std::string> lines = {"2 First"};
    for (int i = 1; i <= 13; ++i) lines.push_back("3 Item " + std::to_string(i));
    lines.push_back("2 Second");
    lines.push_back("3 Item");
    lines.push_back("99");
    EXPECT_EQ(Read(lines).result, cdu::CheckListResult::Read);
    ASSERT_EQ(cdu::CheckLists().count, 2);
    EXPECT_EQ(List(0).itemCount, 12);
    EXPECT_EQ(Col1(0, 11), "ITEM 12");
    EXPECT_EQ(List(1).itemCount, 1);
    EXPECT_EQ(boxes_, std::vector<std::string>{
                          "Warning: Maximum level 3 statements is 12.\nChecklist line ignored."});
}

TEST_F(CheckListTest, LongColumnsAreCutToTheirFields) {
    // 34 characters is the longest column that is kept whole; 35 is one more.
    const std::string fits(34, 'A'), over(35, 'B');
    struct Case {
        std::string line, col1, col2, box;
    };
    // Text is upper-cased. Column 1 keeps the blank before "//", and blanks after "//" are skipped
    // before column 2 starts. When column 2 is empty after those blanks, no box is raised.
    const std::vector<Case> cases = {
        {fits + "//" + fits, fits, fits, ""},
        {over + "//x", over.substr(0, 34), "X",
         "Warning: Maximum CheckList line length is 35.\n " + over + " Truncated."},
        {"x //   " + over, "X ", over.substr(0, 34),
         "Warning: Maximum CheckList Col2 length is 34.\n " + over + " Truncated."},
        {"no value //   ", "NO VALUE ", "", ""},
    };
    for (const Case& c : cases) {
        boxes_.clear();
        Read({"2 List", "3 " + c.line, "99"});
        ASSERT_EQ(List(0).itemCount, 1) << c.line;
        EXPECT_EQ(Col1(0, 0), c.col1) << c.line;
        EXPECT_EQ(Col2(0, 0), c.col2) << c.line;
        EXPECT_EQ(boxes_,
                  c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box})
            << c.line;
    }
}

TEST_F(CheckListTest, AnOverlongLineIsReadWhole) {
    // Its end would read as a checklist of its own if the line were read in pieces.
    const std::string longItem = "3 " + std::string(148, 'X') + "2 SPILL " + std::string(200, 'Y');
    EXPECT_EQ(Read({"2 List", longItem, "3 Next", "99"}).result, cdu::CheckListResult::Read);
    ASSERT_EQ(cdu::CheckLists().count, 1);
    ASSERT_EQ(List(0).itemCount, 2);
    EXPECT_EQ(Col1(0, 0), std::string(34, 'X'));
    EXPECT_EQ(Col1(0, 1), "NEXT");
}

TEST_F(CheckListTest, CheckListNamesAreCutToTheirStore) {
    // Blanks after the level are skipped. The 29-character name is kept to its first 24, "ENGINE
    // START WITH GROUND", and the cut is logged with the whole name. A name of exactly 24
    // characters is kept whole.
    const std::string name = "Engine start with ground cart";  // 29 characters
    EXPECT_EQ(Read({"2      " + name, "2 " + std::string(24, 'n'), "99"}).result,
              cdu::CheckListResult::Read);
    ASSERT_EQ(cdu::CheckLists().count, 2);
    EXPECT_EQ(Name(0), "ENGINE START WITH GROUND");
    EXPECT_EQ(Name(1), std::string(24, 'N'));
    EXPECT_NE(Log().find("ReadCheckList() - Checklist name cut to 24 characters: ENGINE START "
                         "WITH GROUND CART\n"),
              std::string::npos);
    // The message that confirms a selection shows the name as it was stored, after the cut.
    Show();
    Key(1);
    EXPECT_EQ(Message(), "ENGINE START WITH GROUND");
}

// An item that comes before any level-2 line is logged but raises no box, and the checklist read
// after it keeps only its own item.
TEST_F(CheckListTest, AnItemBeforeAnyCheckListIsIgnoredAndLogged) {
    EXPECT_EQ(Read({"1 Title", "3 Orphan // item", "2 List", "3 Own", "99"}).result,
              cdu::CheckListResult::Read);
    ASSERT_EQ(cdu::CheckLists().count, 1);
    EXPECT_EQ(List(0).itemCount, 1);
    EXPECT_EQ(Col1(0, 0), "OWN");
    EXPECT_TRUE(boxes_.empty());
    EXPECT_NE(Log().find("ReadCheckList() - Item before any checklist ignored: 3 Orphan // item\n"),
              std::string::npos);
}

TEST_F(CheckListTest, AFileWithoutItsEndMarkKeepsWhatWasRead) {
    struct Case {
        std::vector<std::string> lines;
        std::string lastLine;
    };
    // Both ways of ending early keep the checklist and item already read, report PrematureEnd and
    // quote the last line read in one box.
    const std::vector<Case> cases = {
        {{"2 List", "3 Item"}, "3 Item"},                  // no 99
        {{"2 List", "3 Item", "two items"}, "two items"},  // a line without a level
    };
    for (const Case& c : cases) {
        boxes_.clear();
        const cdu::CheckListOutcome out = Read(c.lines);
        EXPECT_EQ(out.result, cdu::CheckListResult::PrematureEnd);
        EXPECT_EQ(out.lastLine, c.lastLine);
        EXPECT_EQ(cdu::CheckLists().count, 1);
        EXPECT_EQ(List(0).itemCount, 1);
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_NE(boxes_[0].find("\"" + c.lastLine + "\""), std::string::npos) << boxes_[0];
    }
}

// An unknown level ends the reading with BadLevel and no box. The checklist read before it stays,
// and "2 Later" is never read.
TEST_F(CheckListTest, ABadLevelIsOnlyReturned) {
    const cdu::CheckListOutcome out = Read({"2 List", "4 Check fuel", "2 Later", "99"});
    EXPECT_EQ(out.result, cdu::CheckListResult::BadLevel);
    EXPECT_EQ(out.lastLine, "4 Check fuel");
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(cdu::CheckLists().count, 1);
    // Zero, negative, above 99 and overflowing levels are all rejected in the same way.
    for (const char* level : {"0", "-2", "100", "99999999999"}) {
        EXPECT_EQ(Read({std::string(level) + " x"}).result, cdu::CheckListResult::BadLevel)
            << level;
    }
}

// The file in the configuration folder is preferred over the one in the working directory, even
// though its name differs in case and its lines end in LF only.
TEST_F(CheckListTest, TheConfigurationFolderComesFirstInAnyCase) {
    ASSERT_TRUE(plat::MakeDirectories("OrbenaConfigs"));  // the drive root is the test's folder
    Read({"2 Local", "99"});
    testenv::WriteFile("OrbenaConfigs/checklist.TXT", "2 Configured\n99\n");
    const cdu::CheckListOutcome out = cdu::ReadCheckList();
    EXPECT_EQ(out.result, cdu::CheckListResult::Read);
    EXPECT_NE(out.path.find("OrbenaConfigs/checklist.TXT"), std::string::npos) << out.path;
    ASSERT_EQ(cdu::CheckLists().count, 1);
    EXPECT_EQ(Name(0), "CONFIGURED");
}

// With the file gone, the checklists read earlier are dropped. The page still draws as 1/1; its
// keys leave the word as it was, and paging stays on 1/1.
TEST_F(CheckListTest, WithoutAFileThePageIsEmpty) {
    Read({"2 Old", "99"});
    std::remove(cdu::kCheckListFile);
    const cdu::CheckListOutcome out = cdu::ReadCheckList();
    EXPECT_EQ(out.result, cdu::CheckListResult::NoFile);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(cdu::CheckLists().count, 0);
    Show();
    EXPECT_EQ(Counter(), "1/1");
    EXPECT_EQ(Line(1), "");
    SetWord(7);
    Key(1);
    EXPECT_EQ(Word(), 7u);
    Page(kNextPage);
    EXPECT_EQ(Counter(), "1/1");
}

// Where the page's texts stand: the title and the counter at their own places, the lines
// beside their keys.
class CheckListDrawing : public CduPageWindow {
  protected:
    // The page is drawn in a real window of size W by H, so the places of the texts can be traced.
    void SetUp() override {
        CduPageWindow::SetUp();
        cdu::ResetCheckListPageForTest();
    }
    void TearDown() override {
        cdu::ClearCheckListsForTest();
        CduPageWindow::TearDown();
    }
};

TEST_F(CheckListDrawing, TitleCounterAndLinesStandInTheirPlaces) {
    testenv::WriteFile(cdu::kCheckListFile, "2 Before start\r\n99\r\n");
    ASSERT_EQ(cdu::ReadCheckList().result, cdu::CheckListResult::Read);
    cdu::Cdu().CurrentPage = cdu::PAGE_OPTIONS;
    cdu::Cdu().OptionsSubPage = 8;
    StartTrace();
    cdu::DisplayPage();
    const drawtrace::Trace trace = ReadDrawTrace();
    struct Place {
        std::string text;
        double x, y;
    };
    // Places are fractions of the window. Each row is 0.0575 H below the one above, starting from
    // the title row at 0.92 H, so RETURN> on row 6 stands at (0.92 - 0.345) H = 0.575 H.
    const std::vector<Place> places = {
        {"EICAS CHECKLIST", 0.365 * W, 0.92 * H},
        {"1/1", 0.75272727 * W, 0.92 * H},
        {"<BEFORE START", 0.18 * W, (0.92 - 0.0575) * H},
        {"UP>", 0.82363635 * W, (0.92 - 0.0575) * H},
        {"RETURN>", 0.82363635 * W, (0.92 - 0.0575 * 6) * H},
    };
    for (const Place& p : places) {
        const drawtrace::Text* t = drawtrace::FindText(trace.open, p.text, -1);
        ASSERT_NE(t, nullptr) << p.text;
        EXPECT_NEAR(t->x, p.x, 0.5) << p.text;
        EXPECT_NEAR(t->y, p.y, 0.5) << p.text;
    }
}

}  // namespace
