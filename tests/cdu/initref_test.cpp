// The INIT/REF pages and the take-off pages: their texts from the shared variables
// (temperature, wind, time, position), their keys, and the take-off speeds they write.
#include "cdu/pages/initref.h"

#include <cmath>
#include <limits>
#include <string>

#include "cdu/keys.h"
#include "cdufixture.h"
#include "nodefixture.h"

namespace {

// Quiet NaN stands for a variable that holds no number; in every table below it is shown as zero
// (temperature, wind direction, latitude).
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Fixture for the INIT/REF pages: variables go in through the same parse path the receive thread
// uses, and text comes out by line key after a frame is drawn.
class InitRef : public CduFixture {
  protected:
    void SetUp() override {
        CduFixture::SetUp();
        // Values that arrive from the manager reach the snapshot through this lock.
        rt::RegisterSystemResource("DATAMUTEX");
    }
    // Variables as the receive thread applies them.
    static void Receive(const RawItems& items) { rt::ParseStdUpdate(items.Datagram()); }
    // The text beside a key after one frame of the page.
    static std::string Shown(int page, int key) {
        // Drawing a frame first is what turns the variables just received into line text; without
        // it the key would still hold the previous frame's text.
        Display(page);
        return std::string(cdu::LineTextOf(key));
    }
    // Presses a line key on the given page, then draws whatever page is current afterwards, so a
    // key that changes page leaves the new page's text to be read.
    static void Key(int page, int key) {
        LineKey(page, key);
        Display(cdu::Cdu().CurrentPage);
    }
};

TEST_F(InitRef, TemperatureInBothScalesOnPerfInitAndN1Limits) {
    // Both scales drop the fraction toward zero: 59 F gives (59-32)*5/9 = 15 C; -0.5 F shows 0 F
    // and -18.06 C shows -18 C; 32.9 F shows 32 F and 0.5 C shows 0 C. Values of 1e300 are held to
    // nine nines with their sign, and NaN reads as 0 in both scales.
    const struct {
        double fahrenheit;
        const char* text;
    } cases[] = {
        {59, " 59fF   15fC"},
        {-40, "-40fF  -40fC"},
        {32.9, " 32fF    0fC"},
        {-0.5, "  0fF  -18fC"},
        {1e300, "999999999fF 999999999fC"},
        {-1e300, "-999999999fF -999999999fC"},
        {kNaN, "  0fF    0fC"},
    };
    for (const auto& c : cases) {
        Receive(RawItems().Real(cdu::kOatVar, c.fahrenheit));
        EXPECT_EQ(Shown(cdu::PAGE_PERF_INIT, 9), c.text) << c.fahrenheit;  // 3R T/C OAT
        // Sub-page 1 of TAKEOFF (the one with <TO and <TO-B) must show the same temperature text
        // at 1L.
        cdu::Cdu().TakeoffSubPage = 1;
        EXPECT_EQ(Shown(cdu::PAGE_TAKEOFF, 1), c.text) << c.fahrenheit;  // 1L OAT
    }
}

TEST_F(InitRef, WindOnPerfInit) {
    // Direction and speed keep only their whole part, direction padded with spaces to three places
    // and speed with zeros: 270.9/15.5 gives "270f/015", and 5/120 gives "  5f/120". A NaN
    // direction reads 0, and a speed of 1e12 is held to nine nines.
    const struct {
        double direction, speed;
        const char* text;
    } cases[] = {
        {270.9, 15.5, "270f/015"},
        {5, 120, "  5f/120"},
        {kNaN, 1e12, "  0f/999999999"},
    };
    for (const auto& c : cases) {
        // The direction goes to variable 33 and the speed to variable 34, in one datagram.
        Receive(RawItems().Real(33, c.direction).Real(34, c.speed));
        EXPECT_EQ(Shown(cdu::PAGE_PERF_INIT, 8), c.text) << c.direction;  // 2R CRZ WIND
    }
    EXPECT_EQ(Shown(cdu::PAGE_PERF_INIT, 7), "30000");
    EXPECT_EQ(Shown(cdu::PAGE_PERF_INIT, 1), "141.3/28.7");
}

TEST_F(InitRef, GmtOnPosInitFromTheTimeOfDay) {
    const struct {
        int minutes;
        const char* text;
    } cases[] = {
        {0, "eeeeZ"}, {-30, "eeeeZ"}, {1, "0001Z"}, {754, "1234Z"}, {1439, "2359Z"},
    };
    for (const auto& c : cases) {
        // Minutes of the day become hours and minutes: 754 = 12*60 + 34 gives "1234Z", and 1439
        // gives "2359Z". Zero and negative minutes both show the placeholder.
        Receive(RawItems().Int(13, c.minutes));
        EXPECT_EQ(Shown(cdu::PAGE_POS_INIT, 5), c.text) << c.minutes;  // 5L GMT
    }
}

TEST_F(InitRef, LastPositionAndReferenceAirportOnPosInit) {
    // Degrees and decimal minutes: 39.5 gives N39 and 0.5*60 = 30.00; -104.75 gives W104 and
    // 0.75*60 = 45.00.
    Receive(RawItems().Real(11, 39.5).Real(12, -104.75));
    EXPECT_EQ(Shown(cdu::PAGE_POS_INIT, 7), "N39f30.00 W104f45.00");
    // Until an origin exists, 2L shows the placeholder; once one is set, it shows the origin.
    EXPECT_EQ(Shown(cdu::PAGE_POS_INIT, 2), "eeee");
    OriginAndDestination("ORIG", "DEST");
    EXPECT_EQ(Shown(cdu::PAGE_POS_INIT, 2), "ORIG");
    // A position that is no position is shown within the coordinate range.
    Receive(RawItems().Real(11, kNaN).Real(12, -1e300));
    // A NaN latitude reads N0, and -1e300 is held to W180.
    EXPECT_EQ(Shown(cdu::PAGE_POS_INIT, 7), "N0f0.00 W180f0.00");
    // Key 12 is 6R, ROUTE>.
    Key(cdu::PAGE_POS_INIT, 12);
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_RTE);
}

TEST_F(InitRef, IndexAndIdentLeadToTheirPages) {
    EXPECT_EQ(Shown(cdu::PAGE_INIT_REF_INDEX, 7), "NAV DATA>");
    // 4L on the index does nothing but show INOP, and the page stays.
    Key(cdu::PAGE_INIT_REF_INDEX, 4);
    EXPECT_EQ(Message(), "INOP");
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_INIT_REF_INDEX);
    // 1L opens IDENT, and the change of page clears the INOP message left by the key before.
    Key(cdu::PAGE_INIT_REF_INDEX, 1);
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_IDENT);
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(cdu::LineTextOf(2), "V34 L818");
    EXPECT_EQ(cdu::LineTextOf(4), "V16.733");
    Key(cdu::PAGE_IDENT, 12);
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_POS_INIT);
    Key(cdu::PAGE_POS_INIT, 6);
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_INIT_REF_INDEX);
    Key(cdu::PAGE_INIT_REF_INDEX, 7);
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_NAV_DATA);
}

TEST_F(InitRef, MenuSwitchesVnavAndLnavAndOffersAltnOnThe737Only) {
    // On the layout the fixture starts with, 1R offers ALTN, and VNAV starts off.
    EXPECT_EQ(Shown(cdu::PAGE_MENU, 7), "ALTN ");
    EXPECT_EQ(cdu::LineTextOf(8), "VNAV  OFF");
    // 2R flips variable 254 and the line text with it.
    Key(cdu::PAGE_MENU, 8);
    EXPECT_EQ(rt::GetCRi(254), 1);
    EXPECT_EQ(cdu::LineTextOf(8), "VNAV  ON");
    EXPECT_EQ(cdu::LineTextOf(9), "LNAV  OFF");
    Key(cdu::PAGE_MENU, 9);
    // 3R sets variable 252; pressing 2R a second time puts 254 back to 0, so each key is a toggle.
    Key(cdu::PAGE_MENU, 8);
    EXPECT_EQ(rt::GetCRi(252), 1);
    EXPECT_EQ(rt::GetCRi(254), 0);
    EXPECT_EQ(cdu::LineTextOf(9), "LNAV  ON");
    Key(cdu::PAGE_MENU, 7);
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_ALTN_AIRPORTS);

    cdu::Cdu().CduType = cdu::kCdu777;
    // Clearing the lines first keeps the earlier frame's "ALTN " from satisfying the empty-text
    // check on the other layout.
    cdu::ClearLineTexts();
    EXPECT_EQ(Shown(cdu::PAGE_MENU, 7), "");
    Key(cdu::PAGE_MENU, 7);
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_MENU);
    // ORBENA> opens the OPTIONS page itself, whatever sub-page was shown last.
    cdu::Cdu().OptionsSubPage = 7;
    Key(cdu::PAGE_MENU, 10);
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_OPTIONS);
    EXPECT_EQ(cdu::Cdu().OptionsSubPage, 1);
}

// Opens the TAKEOFF page on sub-page 2, the sub-page that holds the speed keys 8, 9 and 10.
class Takeoff : public InitRef {
  protected:
    void SetUp() override {
        InitRef::SetUp();
        cdu::ShowPage(cdu::PAGE_TAKEOFF);
        cdu::Cdu().TakeoffSubPage = 2;
    }
};

// Each speed up to its highest value; above it, below 1, signed or not a number:
// INVALID, with the variable and the scratchpad as they were.
TEST_F(Takeoff, SpeedsAreTakenWithinTheirLimitsOnly) {
    // Limits: key 8 (2R, variable 286) up to 199, key 9 (3R, 287) up to 225, key 10 (4R, 269) up
    // to 250. "099" is taken as 99. "4294967446" is 2^32 + 150, so a reading that wrapped at 32
    // bits would land on 150; it must still be refused.
    const struct {
        int key, var;
        const char* entry;
        int written;  // 0: refused
    } cases[] = {
        {8, 286, "199", 199},      {8, 286, "200", 0},    {9, 287, "225", 225},
        {9, 287, "226", 0},        {10, 269, "250", 250}, {10, 269, "251", 0},
        {8, 286, "-5", 0},         {8, 286, "ABC", 0},    {8, 286, "0", 0},
        {9, 287, "1E2", 0},        {10, 269, "12 ", 0},   {8, 286, "DELETE", 0},
        {8, 286, "4294967446", 0}, {10, 269, "099", 99},
    };
    for (const auto& c : cases) {
        // A preset value of 77 lets a refused entry show as an unchanged variable.
        rt::SetCRi(c.var, 77);
        cdu::SetScratchpad(c.entry);
        Key(cdu::PAGE_TAKEOFF, c.key);
        if (c.written != 0) {
            EXPECT_EQ(rt::GetCRi(c.var), c.written) << c.entry;
            EXPECT_EQ(Message(), "") << c.entry;
            EXPECT_EQ(Pad(), "") << c.entry;
            // The line shows the stored number, so "099" is drawn as "99".
            EXPECT_EQ(cdu::LineTextOf(c.key), std::to_string(c.written)) << c.entry;
        } else {
            EXPECT_EQ(rt::GetCRi(c.var), 77) << c.entry;
            EXPECT_EQ(Message(), "INVALID") << c.entry;
            EXPECT_EQ(Pad(), c.entry) << c.entry;
        }
        // Clearing the message and pad keeps one case's INVALID from carrying into the next.
        cdu::ClearErrorPad();
    }
}

TEST_F(Takeoff, UnsetSpeedsShowBoxesAndAnEmptyScratchpadDoesNothing) {
    // Only variable 287 is set; 286 and 269 are left at 0 and show the placeholder.
    rt::SetCRi(287, 140);
    Display(cdu::PAGE_TAKEOFF);
    EXPECT_EQ(cdu::LineTextOf(8), "eee");
    EXPECT_EQ(cdu::LineTextOf(9), "140");
    EXPECT_EQ(cdu::LineTextOf(10), "eee");
    EXPECT_EQ(cdu::LineTextOf(1), "5f");
    // 2R with an empty scratchpad gives no message and leaves variable 286 at 0.
    Key(cdu::PAGE_TAKEOFF, 8);
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(rt::GetCRi(286), 0);
}

TEST_F(Takeoff, N1LimitsAndTakeoffRefLeadToEachOther) {
    Key(cdu::PAGE_TAKEOFF, 6);  // <RETURN
    EXPECT_EQ(cdu::Cdu().TakeoffSubPage, 1);
    EXPECT_EQ(cdu::LineTextOf(2), "<TO");
    EXPECT_EQ(cdu::LineTextOf(5), "<TO-B");
    Key(cdu::PAGE_TAKEOFF, 9);  // CLB-1>
    EXPECT_EQ(Message(), "INOP");
    Key(cdu::PAGE_TAKEOFF, 12);  // TAKEOFF>
    EXPECT_EQ(cdu::Cdu().TakeoffSubPage, 2);
    EXPECT_EQ(cdu::LineTextOf(6), "<RETURN");
    // The first 6L returns to sub-page 1, where the same key is <PERF INIT.
    Key(cdu::PAGE_TAKEOFF, 6);
    Key(cdu::PAGE_TAKEOFF, 6);  // <PERF INIT
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_PERF_INIT);
}

}  // namespace
