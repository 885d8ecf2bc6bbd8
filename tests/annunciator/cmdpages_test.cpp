// The command window's pages: what each press writes, the refreshers and the headers.
#include "annunciator/cmdpages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>

#include "annunfixture.h"
#include "runtime/fixedtext.h"

namespace {

using annun::CmdImage;
using annun::PageId;
using Writes = std::vector<std::pair<int, int>>;

class CmdPagesTest : public ::testing::Test {
  protected:
    void SetUp() override { annun::BuildCmdPages(pages); }
    // Presses the button with the label on the current page, in its middle.
    void Press(const char* label) {
        for (const annun::CmdButton& b : annun::Page(pages, pages.current)) {
            if (b.id < 0) break;
            if (rt::TextOf(b.label) == label) {
                ASSERT_TRUE(
                    annun::PressCmd(pages, vars, (b.left + b.right) / 2, (b.top + b.bottom) / 2));
                return;
            }
        }
        FAIL() << "no button " << label;
    }
    const annun::CmdButton& Button(PageId page, int id) {
        // The id is used as the index into the page, so these tests rely on each button sitting at
        // the position of its id.
        return annun::Page(pages, page)[size_t(id)];
    }
    void Open(PageId page) {
        pages.current = page;
        // Clearing the writes lets each case compare only the writes its own presses made.
        vars.writes.clear();
    }

    annun::CmdPages pages;
    annuntest::FakeVars vars;
};

TEST_F(CmdPagesTest, TopPageOpensPagesAndDoneHides) {
    Press("LIGHTS");
    EXPECT_EQ(pages.current, PageId::Lights);
    Press("AIRCRAFT LIGHTS");
    EXPECT_EQ(pages.current, PageId::Lights) << "the lights header keeps its page";
    Press("DONE");
    EXPECT_EQ(pages.current, PageId::Top);
    // DONE on a sub-page goes back to the top page; only DONE on the top page asks for the window
    // to hide.
    EXPECT_FALSE(pages.hideRequested);
    Press("CONTROLS");
    Press("CONTROLS");  // its header
    EXPECT_EQ(pages.current, PageId::Top);
    Press("DONE");
    EXPECT_EQ(pages.current, PageId::Top);
    EXPECT_TRUE(pages.hideRequested);
    EXPECT_TRUE(vars.writes.empty());
    // (200, 300) lies on a button's edge, and the hit test compares strictly, so no button is
    // pressed.
    EXPECT_FALSE(annun::PressCmd(pages, vars, 200, 300)) << "on an edge: strict comparison";
    EXPECT_FALSE(annun::PressCmd(pages, vars, 300, 400)) << "below the last right button";
}

TEST_F(CmdPagesTest, LightButtonsToggleTheirBitOfSeventySix) {
    Open(PageId::Lights);
    vars.ints[76] = 1 + 4;
    Press("TAXI");
    Press("LANDING");
    // 76 holds the lights as bits. TAXI adds 8 (5 becomes 13) and LANDING removes 4 (13 becomes
    // 9). The press colours its own button at once, without a refresh.
    EXPECT_EQ(vars.writes, (Writes{{76, 1 + 4 + 8}, {76, 1 + 8}}));
    EXPECT_EQ(Button(PageId::Lights, 1).image, CmdImage::Green);
    EXPECT_EQ(Button(PageId::Lights, 2).image, CmdImage::Gray);
    vars.ints[76] = 512;
    annun::RefreshCmdPage(pages, vars);
    EXPECT_EQ(Button(PageId::Lights, 3).image, CmdImage::Green);  // CABIN
    EXPECT_EQ(Button(PageId::Lights, 1).image, CmdImage::Gray);
}

TEST_F(CmdPagesTest, ControlsWriteTheirVariables) {
    struct Case {
        const char* label;
        std::map<int, int> ints;
        Writes writes;
    } cases[] = {
        {"FLAPS DOWN", {{72, 3}, {71, 4}}, {}},
        {"FLAPS DOWN", {{72, 2}, {71, 4}}, {{72, 3}}},
        {"FLAPS UP", {{72, 0}, {71, 4}}, {}},
        {"FLAPS UP", {{72, 2}, {71, 4}}, {{72, 1}}},
        // Mend: the lever stays within 0 .. positions - 1 for any values.
        {"FLAPS DOWN", {{72, INT_MAX}, {71, 4}}, {}},
        {"FLAPS DOWN", {{72, 9}, {71, INT_MIN}}, {}},
        {"FLAPS DOWN", {{72, -7}, {71, 4}}, {{72, 0}}},
        {"FLAPS UP", {{72, 9}, {71, 4}}, {{72, 3}}},
        {"FLAPS UP", {{72, INT_MIN}, {71, 4}}, {}},
        {"SPOILERS", {{82, 0}}, {{81, 100}, {82, 100}}},
        {"SPOILERS", {{82, 100}}, {{81, 0}, {82, 0}}},
        {"FLIGHT DIR", {{171, 0}}, {{173, 1}}},
        {"AUTO PILOT", {{170, 1}}, {{172, 0}}},
        {"A/T ARM", {{121, 0}}, {{184, 1}}},
        {"A/T", {{22, 1}}, {{22, 0}}},
        {"ARM SPLRS", {{80, 0}}, {{80, 1}}},
        {"GEAR", {{47, 0}}, {{47, 1}}},
    };
    for (const Case& c : cases) {
        Open(PageId::Controls);
        vars.ints = c.ints;
        Press(c.label);
        EXPECT_EQ(vars.writes, c.writes) << c.label;
        EXPECT_EQ(pages.current, PageId::Controls);
    }
    // The GEAR press sets its label itself, so it already reads GEAR UP without a refresh.
    EXPECT_EQ(rt::TextOf(Button(PageId::Controls, 9).label), "GEAR UP");
}

TEST_F(CmdPagesTest, RangeAndModeWrapForAnyValue) {
    struct Case {
        PageId page;
        const char* label;
        int var, value, written;
    } cases[] = {
        {PageId::CaptNav, "DEC RANGE", 225, 0, 7},    {PageId::CaptNav, "INC RANGE", 225, 7, 0},
        {PageId::CaptNav, "< MODE", 236, 0, 7},       {PageId::CaptNav, "MODE >", 236, 3, 4},
        {PageId::FoNav, "DEC RANGE", 224, 0, 7},      {PageId::FoNav, "MODE >", 237, 7, 0},
        {PageId::FoNav, "INC RANGE", 224, 100, 5},    {PageId::FoNav, "DEC RANGE", 224, -5, 2},
        {PageId::CaptNav, "MODE >", 236, INT_MAX, 0}, {PageId::CaptNav, "< MODE", 236, INT_MIN, 7},
    };
    for (const Case& c : cases) {
        Open(c.page);
        vars.ints = {{c.var, c.value}};
        Press(c.label);
        EXPECT_EQ(vars.writes, (Writes{{c.var, c.written}})) << c.label << " " << c.value;
    }
}

TEST_F(CmdPagesTest, NavigationHeadersShowRangeAndMode) {
    vars.ints = {{225, 7}, {236, 5}, {224, 0}, {237, 9}};
    const auto capt = annun::HeaderExtras(PageId::CaptNav, Button(PageId::CaptNav, 0), vars);
    // Range 7 is 5 << 7 = 640 NM, and 224 at 0 gives 5 NM. Mode 5 reads C-MAP and 9 reads NDEF.
    // The mode text is placed back from x 400 by an offset that differs with the text.
    EXPECT_EQ(capt[0].text, "640 NM");
    EXPECT_EQ(capt[0].x, 25);
    EXPECT_EQ(capt[0].y, 51 - 40);
    EXPECT_EQ(capt[1].text, "C-MAP");
    EXPECT_EQ(capt[1].x, 400 - 105);
    const auto fo = annun::HeaderExtras(PageId::FoNav, Button(PageId::FoNav, 0), vars);
    EXPECT_EQ(fo[0].text, "5 NM");
    EXPECT_EQ(fo[1].text, "NDEF");
    EXPECT_EQ(fo[1].x, 400 - 80);
    vars.ints = {{72, 2}, {71, 5}};
    EXPECT_EQ(annun::HeaderExtras(PageId::Controls, Button(PageId::Controls, 0), vars)[0].text,
              " F 2/5");
    vars.ints = {{72, 0}, {71, 5}};
    // With the flaps at 0 the controls header shows no flap text.
    EXPECT_EQ(annun::HeaderExtras(PageId::Controls, Button(PageId::Controls, 0), vars)[0].text, "");
    for (int i = -1; i <= 8; ++i) EXPECT_EQ(annun::RangeMiles(i), i >= 0 && i <= 7 ? 5 << i : 0);
}

TEST_F(CmdPagesTest, FirstOfficersPageChangesOnlyItsOwnVariables) {
    Open(PageId::FoNav);
    vars.ints = {{56, 0}, {230, 0}};
    Press("DEC RANGE");
    Press("DECLUTTER");
    Press("NAV AID FREQ");
    Press("AIRPORTS");
    // DEC RANGE from 0 wraps 224 to 7. DECLUTTER and NAV AID FREQ set bits 32 and 2 of 56, and
    // AIRPORTS sets 230 to 1. The captain's 225 and 236 are never written.
    EXPECT_EQ(vars.writes, (Writes{{224, 7}, {56, 32}, {56, 34}, {230, 1}}));
    EXPECT_EQ(Button(PageId::FoNav, 5).image, CmdImage::Green);
}

TEST_F(CmdPagesTest, MapSelectionHeaderAndLevels) {
    Open(PageId::MapSelection);
    EXPECT_EQ(Button(PageId::MapSelection, 0).image, CmdImage::Gray) << "until the first refresh";
    vars.ints[242] = 0;
    annun::RefreshCmdPage(pages, vars);
    // With 242 at 0 the header is yellow and every level is gray. A level press writes 242 and
    // turns both the header and that level green, and an unready table turns the header yellow
    // again.
    EXPECT_EQ(Button(PageId::MapSelection, 0).image, CmdImage::Yellow);
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(Button(PageId::MapSelection, n).image, CmdImage::Gray);
    Press("LEVEL 3");
    EXPECT_EQ(vars.writes, (Writes{{242, 3}}));
    EXPECT_EQ(Button(PageId::MapSelection, 0).image, CmdImage::Green);
    EXPECT_EQ(Button(PageId::MapSelection, 3).image, CmdImage::Green);
    vars.ints[242] = 2;
    annun::RefreshCmdPage(pages, vars);
    EXPECT_EQ(Button(PageId::MapSelection, 2).image, CmdImage::Green);
    EXPECT_EQ(Button(PageId::MapSelection, 3).image, CmdImage::Gray);
    vars.ready = false;
    annun::RefreshCmdPage(pages, vars);
    EXPECT_EQ(Button(PageId::MapSelection, 0).image, CmdImage::Yellow);
}

// The refresher asks for a paint only when the page differs from its last paint; a press
// that painted the page counts as that paint.
TEST_F(CmdPagesTest, TheRefreshTellsWhenThePageDiffersFromItsLastPaint) {
    Open(PageId::Controls);
    vars.ints = {{72, 1}, {71, 5}};
    EXPECT_TRUE(annun::RefreshCmdPage(pages, vars)) << "never painted";
    // painted stands for what the window last showed; here the test sets it by hand, as a paint
    // would.
    pages.painted = annun::ShownPage(pages, vars);
    EXPECT_FALSE(annun::RefreshCmdPage(pages, vars));
    vars.ints[71] = 6;  // only the header's " F 1/6" changes
    EXPECT_TRUE(annun::RefreshCmdPage(pages, vars));
    pages.painted = annun::ShownPage(pages, vars);
    // A press turns FLIGHT DIR green and is painted; the variable stays 0, so the
    // refresher turns it gray again: the window must be painted anew.
    Press("FLIGHT DIR");
    EXPECT_EQ(Button(PageId::Controls, 1).image, CmdImage::Green);
    pages.painted = annun::ShownPage(pages, vars);
    EXPECT_TRUE(annun::RefreshCmdPage(pages, vars));
    EXPECT_EQ(Button(PageId::Controls, 1).image, CmdImage::Gray);
}

TEST_F(CmdPagesTest, ControlsRefresherColoursAndLabels) {
    Open(PageId::Controls);
    vars.ints = {{171, 1}, {170, 0}, {80, 1}, {81, 100}, {121, 0}, {22, 1}, {72, 1}};
    vars.reals = {{17, 250.9}};
    annun::RefreshCmdPage(pages, vars);
    EXPECT_EQ(Button(PageId::Controls, 1).image, CmdImage::Green);
    EXPECT_EQ(Button(PageId::Controls, 2).image, CmdImage::Gray);
    EXPECT_EQ(Button(PageId::Controls, 3).image, CmdImage::Gray);
    EXPECT_EQ(Button(PageId::Controls, 4).image, CmdImage::Gray);
    EXPECT_EQ(Button(PageId::Controls, 8).image, CmdImage::Green);
    EXPECT_EQ(Button(PageId::Controls, 9).image, CmdImage::Green);
    // 17 is read as a real and shown whole, so 250.9 appears as 250.
    EXPECT_EQ(rt::TextOf(Button(PageId::Controls, 6).label), "A/T (250)");
    vars.reals = {{17, 1e300}};
    annun::RefreshCmdPage(pages, vars);
    EXPECT_EQ(rt::TextOf(Button(PageId::Controls, 6).label), "A/T (999999999)")
        << "a huge speed converts safely and fits the label";
}

}  // namespace

namespace {

// Mend: the refresher rewrote labels and images while the main thread pressed and painted.
// Both now hold the pages' lock; under ThreadSanitizer this run shows it.
TEST_F(CmdPagesTest, TheRefresherAndThePressesShareThePagesUnderTheirLock) {
    Open(PageId::Controls);
    vars.ints = {{22, 1}, {47, 0}};
    vars.reals = {{17, 123.0}};
    std::atomic<bool> done{false};
    std::atomic<int> refreshes{0};
    std::thread refresher([&] {
        for (; !done.load(); ++refreshes) annun::RefreshCmdPage(pages, vars);
    });
    // The loop runs until there have been at least 300 presses and the refresher has made at least
    // 100 passes, so the two really overlap.
    for (int i = 0; i < 300 || refreshes.load() < 100; ++i) {
        ASSERT_TRUE(annun::PressCmd(pages, vars, 100, 500));  // GEAR: label and image
        // The label is read under the same lock that the presses and the refresher take, so a
        // half-written label would show up here.
        std::lock_guard<std::mutex> guard(pages.lock);
        const std::string_view label = rt::TextOf(annun::Page(pages, PageId::Controls)[9].label);
        EXPECT_TRUE(label == "GEAR UP" || label == "GEAR DOWN") << label;
    }
    done.store(true);
    refresher.join();
    // The refresher's last pass wrote the A/T label from 17 = 123.0.
    EXPECT_EQ(rt::TextOf(Button(PageId::Controls, 6).label), "A/T (123)");
}

}  // namespace
