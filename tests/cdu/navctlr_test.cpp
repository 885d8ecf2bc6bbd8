// NAV CTLR (OPTIONS 1R): what it shows of the variables the network reports for each
// side, and what each key writes.
#include "cdu/pages/navctlr.h"

#include <gtest/gtest.h>

#include <string>

#include "optionspagefixture.h"

namespace {

using drawtrace::FindText;

// The variables of one side.
struct SideVars {
    int mode, range, airports, navaids, waypoints, vor1, adf1, vor2, adf2;
};
constexpr SideVars kCaptain{236, 225, 233, 234, 235, 209, 210, 207, 208};
constexpr SideVars kFirstOfficer{237, 224, 230, 231, 232, 213, 214, 211, 212};

class NavCtlr : public OptionsPage {
  protected:
    void SetUp() override {
        OptionsPage::SetUp();
        cdu::ResetNavCtlrForTest();
        Key(7);  // OPTIONS: NAV CTLR>
        ASSERT_EQ(cdu::Cdu().OptionsSubPage, 3);
    }
};

TEST_F(NavCtlr, ShowsEachSidesVariables) {
    Net(RawItems()
            .Int(236, 3)
            .Int(225, 5)
            .Int(233, 0)
            .Int(234, 7)
            .Int(235, 0)
            .Int(209, 1)
            .Int(210, 1)
            .Int(207, 0)
            .Int(208, 1)
            .Int(237, 7)
            .Int(224, 0)
            .Int(230, 1)
            .Int(231, 0)
            .Int(232, 1)
            .Int(213, 0)
            .Int(214, 0)
            .Int(211, 0)
            .Int(212, 1));
    drawtrace::Frame f = Draw();
    EXPECT_NE(FindText(f, "NAV CAPT"), nullptr);
    EXPECT_EQ(cdu::PageCounterText(), "1/2");
    for (const char* t : {"<MODE", "MODE>", "EXP APP", "<RANGE", "RANGE>", "160 NM", "SHOW APRTS",
                          "SHOW NAVAIDS", "SHOW WAYPTS", "ADF/VOR SW1", "ADF/VOR SW2", "<RETURN",
                          "eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee"})
        EXPECT_NE(FindText(f, t), nullptr) << t;
    EXPECT_EQ(Line(3), "NO");
    EXPECT_EQ(Line(4), "YES") << "any value but 0";
    EXPECT_EQ(Line(5), "NO");
    EXPECT_EQ(Line(9), "VOR") << "VOR wins over ADF";
    EXPECT_EQ(Line(10), "ADF");
    EXPECT_EQ(Line(6), "<RETURN");

    Next();
    f = Draw();
    EXPECT_NE(FindText(f, "NAV FO"), nullptr);
    EXPECT_EQ(FindText(f, "NAV CAPT"), nullptr);
    EXPECT_EQ(cdu::PageCounterText(), "2/2");
    EXPECT_NE(FindText(f, "PLAN MODE"), nullptr);
    EXPECT_NE(FindText(f, "5 NM"), nullptr);
    EXPECT_EQ(Line(3), "YES");
    EXPECT_EQ(Line(4), "NO");
    EXPECT_EQ(Line(5), "YES");
    EXPECT_EQ(Line(9), "OFF");
    EXPECT_EQ(Line(10), "ADF");
    Next();
    Draw();
    EXPECT_EQ(cdu::PageCounterText(), "1/2") << "two sides, wrapping";
    Prev();
    Draw();
    EXPECT_EQ(cdu::PageCounterText(), "2/2");
}

// Every mode and range by its name between its keys, right-aligned: the mode further
// right the longer its name; a value that is none shows EMPTY or NONE.
TEST_F(NavCtlr, NamesOfModesAndRanges) {
    const char* modes[] = {"EMPTY",     "EXP MAP",      "EXP MAP ARC",  "EXP VOR",
                           "EXP APP",   "CENTERED VOR", "CENTERED MAP", "CENTERED APP",
                           "PLAN MODE", "EMPTY",        "EMPTY"};
    const char* ranges[] = {"NONE",   "5 NM",   "10 NM",  "20 NM", "40 NM", "80 NM",
                            "160 NM", "320 NM", "640 NM", "NONE",  "NONE"};
    for (int v = -1; v <= 9; ++v) {
        Net(RawItems().Int(236, v).Int(225, v));
        const drawtrace::Frame f = Draw();
        const std::string mode = modes[v + 1], range = ranges[v + 1];
        const drawtrace::Text* m = FindText(f, mode);
        ASSERT_NE(m, nullptr) << v;
        EXPECT_NEAR(m->x, (0.58 + 0.003 * static_cast<double>(mode.size())) * W, 0.01) << mode;
        EXPECT_NEAR(m->y, RowY(1, false), 0.01);
        EXPECT_NEAR(GlyphSpan(f, *m).second, m->x, 0.01) << mode;
        EXPECT_LT(GlyphSpan(f, *m).first, m->x - 3 * 0.021 * W) << mode;
        const drawtrace::Text* r = FindText(f, range);
        ASSERT_NE(r, nullptr) << v;
        EXPECT_NEAR(r->x, 0.55 * W, 0.01) << range;
        EXPECT_NEAR(r->y, RowY(2, false), 0.01);
        EXPECT_NEAR(GlyphSpan(f, *r).second, r->x, 0.01) << range;
        EXPECT_LT(GlyphSpan(f, *r).first, r->x - 2 * 0.021 * W) << range;
        // Not keys' texts: the keys beside them keep their prompts.
        EXPECT_EQ(Line(1), "<MODE");
        EXPECT_EQ(Line(8), "RANGE>");
    }
}

// The mode and range keys of both sides, at the ends of their lists and with values
// that are no mode or range at all: those start again from 0, whichever key, and are
// never written back one step off.
TEST_F(NavCtlr, ModeWrapsRangeStopsAndStrangeValuesStartFromZero) {
    struct Case {
        int key;    // 1L, 1R (mode) or 2L, 2R (range)
        int value;  // as reported
        int written;
    } cases[] = {
        {1, 3, 2},          {7, 3, 4},
        {1, 0, 7},          {7, 7, 0},  // modes wrap
        {2, 3, 2},          {8, 3, 4},
        {2, 0, 0},          {8, 7, 7},  // ranges stop at 0 and 7
        {1, 9, 0},          {7, 9, 0},
        {1, 8, 0},          {7, 8, 0},
        {7, -1, 0},         {1, -1, 0},
        {2, 9, 0},          {8, 9, 0},
        {2, 8, 0},          {8, 8, 0},
        {8, -1, 0},         {2, -5, 0},
        {7, 2147483647, 0}, {1, -2147483647 - 1, 0},
    };
    for (const SideVars& side : {kCaptain, kFirstOfficer}) {
        for (const Case& c : cases) {
            const bool mode = c.key == 1 || c.key == 7;
            const int var = mode ? side.mode : side.range;
            Net(RawItems().Int(var, c.value));
            Key(c.key);
            EXPECT_EQ(rt::GetCRi(var), c.written)
                << "variable " << var << " key " << c.key << " value " << c.value;
        }
        Next();
    }
}

TEST_F(NavCtlr, ShowTogglesAndSwitchCycles) {
    for (const SideVars& side : {kCaptain, kFirstOfficer}) {
        struct Toggle {
            int key, var;
        } toggles[] = {{3, side.airports}, {4, side.navaids}, {5, side.waypoints}};
        for (const Toggle& t : toggles) {
            for (int value : {0, 1, 5, -1}) {
                Net(RawItems().Int(t.var, value));
                Key(t.key);
                EXPECT_EQ(rt::GetCRi(t.var), value == 0 ? 1 : 0) << t.key << " " << value;
            }
        }
        struct Switch {
            int key, vor, adf;
        } switches[] = {{9, side.vor1, side.adf1}, {10, side.vor2, side.adf2}};
        for (const Switch& s : switches) {
            Net(RawItems().Int(s.vor, 1).Int(s.adf, 0));
            for (const char* text : {"ADF", "OFF", "VOR", "ADF"}) {
                Key(s.key);
                Draw();
                EXPECT_EQ(Line(s.key), text) << s.key;
            }
            // Both set: VOR shows, and the key goes on to ADF.
            Net(RawItems().Int(s.vor, 1).Int(s.adf, 1));
            Key(s.key);
            EXPECT_EQ(rt::GetCRi(s.vor), 0);
            EXPECT_EQ(rt::GetCRi(s.adf), 1);
        }
        Next();
    }
}

TEST_F(NavCtlr, ReturnGoesBackToOptionsFromEitherSide) {
    for (bool fo : {false, true}) {
        if (fo) Next();
        Key(6);
        EXPECT_EQ(cdu::Cdu().OptionsSubPage, 1);
        EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_OPTIONS);
        Key(7);
    }
}

}  // namespace
