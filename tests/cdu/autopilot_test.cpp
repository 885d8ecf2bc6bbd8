// AUTOPILOT (OPTIONS 2R): its two pages, the toggles that write the inverse of what they
// show, and the entries with their limits and messages.
#include "cdu/pages/autopilot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "optionspagefixture.h"

namespace {

using drawtrace::FindText;

// Tests the CDU autopilot options pages through the OptionsPage fixture. Each test feeds variable
// values with Net and RawItems, presses line keys with Key or types and presses with Enter, then
// reads back the shown lines, the drawn frame, the scratchpad, the message and the written
// variables. SetUp resets the autopilot state and presses key 8, so every test starts on options
// sub-page 6 at page one. Next and Prev move between the two pages, which wrap. The free function
// EntryNumber is checked on its own, as an atoi-like reading that clamps instead of overflowing.
class Autopilot : public OptionsPage {
  protected:
    void SetUp() override {
        OptionsPage::SetUp();
        cdu::ResetAutopilotForTest();
        Key(8);  // OPTIONS: AUTO PILOT>
        ASSERT_EQ(cdu::Cdu().OptionsSubPage, 6);
    }
    // Sets variables 270 and 271 to 1. The altitude, speed and heading entries answer NO SIM
    // unless both are 1.
    static void LinksUp() { Net(RawItems().Int(270, 1).Int(271, 1)); }
    // The entry typed and the key pressed.
    static void Enter(const char* entry, int key) {
        cdu::SetScratchpad(entry);
        Key(key);
    }
    static std::string Pad() { return std::string(cdu::ScratchpadText()); }
};

TEST_F(Autopilot, PageOneShowsTheStatesAndMinimums) {
    Net(RawItems().Int(171, 1).Int(170, 0).Int(121, 3).Int(113, 0).Int(111, -1).Int(245, 1).Int(
        58, 200));
    const drawtrace::Frame f = Draw();
    EXPECT_NE(FindText(f, "AUTOPILOT", -1), nullptr);
    EXPECT_EQ(cdu::PageCounterText(), "1/2");
    const struct {
        int key;
        const char* label;
        const char* value;
    } lines[] = {{1, "FLIGHT DIR", "ON"}, {2, "AUTOPILOT", "OFF"}, {3, "THROTL ARM", "ON"},
                 {4, "VOR LOC", "OFF"},   {5, "APPROACH", "ON"},   {7, "TO/GA", "ON"},
                 {9, "MINIMUMS>", " 200"}};
    for (const auto& l : lines) {
        EXPECT_EQ(Line(l.key), l.value) << l.label;
        // Keys 1 to 6 are rows 1 to 6, and keys 7 to 12 are rows 1 to 6 again. So key 7 labels row
        // 1 and key 9 labels row 3.
        const int row = l.key <= 6 ? l.key : l.key - 6;
        bool labelled = false;
        // A label counts only at its row's label height, RowY(row, true), and at text size 0.019.
        // The same words elsewhere on the page do not count.
        for (const drawtrace::Text& t : f.texts)
            labelled |= t.text == l.label && std::abs(t.y - RowY(row, true)) < 0.01 &&
                        std::abs(t.size - 0.019) < 1e-6;
        EXPECT_TRUE(labelled) << l.label;
    }
    EXPECT_EQ(Line(6), "<RETURN");
    EXPECT_NE(FindText(f, std::string(32, 'e')), nullptr);
    EXPECT_EQ(FindText(f, "ALT HOLD"), nullptr);
}

// The reals shown whole; a value no int can hold shows at the end of the range, and one
// that is no number shows 0, where a plain conversion is undefined.
TEST_F(Autopilot, PageTwoShowsTheHoldsAndTheRealsWhole) {
    Net(RawItems()
            .Int(25, 1)
            .Int(22, 0)
            .Int(50, 7)
            .Real(14, 12345.9)
            .Real(17, 250.5)
            .Real(15, 359.99));
    Next();
    drawtrace::Frame f = Draw();
    EXPECT_EQ(cdu::PageCounterText(), "2/2");
    for (const char* t : {"ALT HOLD", "SPEED HOLD", "HDG HOLD", "ALTITUDE", "SPEED", "HEADING"})
        EXPECT_NE(FindText(f, t), nullptr) << t;
    EXPECT_EQ(Line(2), "ON");
    EXPECT_EQ(Line(3), "OFF");
    EXPECT_EQ(Line(4), "ON");
    // The reals are cut toward zero, not rounded, and right-aligned to five characters: 12345.9
    // shows 12345 and 359.99 shows 359.
    EXPECT_EQ(Line(8), "12345");
    EXPECT_EQ(Line(9), "  250");
    EXPECT_EQ(Line(10), "  359");
    EXPECT_EQ(FindText(f, "FLIGHT DIR"), nullptr);

    Net(RawItems()
            .Real(14, 1e300)
            .Real(17, std::numeric_limits<double>::quiet_NaN())
            .Real(15, -1e20));
    Draw();
    // Out-of-range reals clamp: 1e300 shows 999999999 and -1e20 shows -999999999. NaN shows 0.
    EXPECT_EQ(Line(8), "999999999");
    EXPECT_EQ(Line(9), "    0");
    EXPECT_EQ(Line(10), "-999999999");
    Prev();
    Draw();
    EXPECT_EQ(cdu::PageCounterText(), "1/2");
    Prev();
    Draw();
    EXPECT_EQ(cdu::PageCounterText(), "2/2") << "two pages, wrapping";
}

// Each toggle writes the inverse of the variable it shows into its command variable,
// whatever the command variable held; the shown one stays until the simulator reports.
TEST_F(Autopilot, TogglesWriteTheInverseOfTheShownState) {
    struct Toggle {
        int page, key, shown, command;
    } toggles[] = {{1, 1, 171, 173}, {1, 2, 170, 172}, {1, 3, 121, 184},
                   {1, 4, 113, 109}, {1, 5, 111, 108}, {1, 7, 245, 245},
                   {2, 2, 25, 25},   {2, 3, 22, 22},   {2, 4, 50, 50}};
    for (const Toggle& t : toggles) {
        if (t.page == 2) {
            cdu::ResetAutopilotForTest();
            Next();
        }
        // Only a shown 0 counts as off, so shown values 1 and 4 both write 0. Each is tried over a
        // command variable of 0 and of 1, to prove the old command value is ignored.
        for (int shown : {0, 1, 4}) {
            for (int before : {0, 1}) {
                // Where one variable is both, the shown value is the one it holds.
                Net(RawItems().Int(t.command, before).Int(t.shown, shown));
                Key(t.key);
                EXPECT_EQ(rt::GetCRi(t.command), shown == 0 ? 1 : 0)
                    << "key " << t.key << " shown " << shown << " command " << before;
                // Where the shown and command variables differ, the shown one must keep its value,
                // because the key writes only the command.
                if (t.shown != t.command) {
                    EXPECT_EQ(rt::GetCRi(t.shown), shown);
                }
            }
        }
    }
    // Without the links: the toggles still write.
    Net(RawItems().Int(270, 0).Int(271, 0).Int(25, 0));
    Key(2);
    EXPECT_EQ(rt::GetCRi(25), 1);
}

// The minimums round to the nearest ten, and a half rounds upward: 205 gives 210, but -15 gives
// -10. Input is read by EntryNumber, so "12.7" is 12 and becomes 10. Overflow saturates before
// rounding: 2147483647 rounds down to 2147483640 rather than up past the int range.
TEST_F(Autopilot, MinimumsToTheNearestTenWithoutALinkCheck) {
    struct Case {
        const char* entry;
        int written;
    } cases[] = {{"204", 200},
                 {"205", 210},
                 {"0", 0},
                 {"4", 0},
                 {"12.7", 10},
                 {"-15", -10},
                 {"99999999999999999999", 2147483640},
                 {"2147483645", 2147483640},
                 {"-99999999999999999999", -2147483640}};
    for (const Case& c : cases) {
        // Variable 58 is preset to 1234 so that any write, even of 0, can be seen.
        Net(RawItems().Int(58, 1234));
        Enter(c.entry, 9);
        EXPECT_EQ(rt::GetCRi(58), c.written) << c.entry;
        EXPECT_EQ(Pad(), "") << c.entry;
        EXPECT_EQ(Message(), "") << c.entry;
    }
    Net(RawItems().Int(58, 1234));
    Key(9);  // an empty scratchpad: nothing
    EXPECT_EQ(rt::GetCRi(58), 1234);
}

// Altitude, speed and heading: written when the simulator is linked and the entry within
// its limit; refused with the message otherwise, the scratchpad kept.
TEST_F(Autopilot, EntriesWithTheirLimitsAndMessages) {
    // Altitude is written cut down to hundreds (12345 gives 12300, 99 gives 0) within 0 to 99999.
    // Speed is accepted from 0 to 1000 and heading from 0 to 360, with the bounds themselves
    // taken. Huge entries fail through EntryNumber's clamping, not by wrapping into range.
    struct Case {
        int key, command;
        const char* entry;
        int written;  // -1: refused
        const char* message;
    } cases[] = {
        {8, 123, "12345", 12300, ""},
        {8, 123, "99999", 99900, ""},
        {8, 123, "0", 0, ""},
        {8, 123, "99", 0, ""},
        {8, 123, "100000", -1, "INMVALID ALT"},
        {8, 123, "-5", -1, "INMVALID ALT"},
        {8, 123, "-99999999999", -1, "INMVALID ALT"},
        {8, 123, "4294967295", -1, "INMVALID ALT"},
        {9, 124, "1000", 1000, ""},
        {9, 124, "250", 250, ""},
        {9, 124, "1001", -1, "INVALID SPEED"},
        {9, 124, "-1", -1, "INVALID SPEED"},
        {10, 122, "360", 360, ""},
        {10, 122, "0", 0, ""},
        {10, 122, "361", -1, "INVALID HDG"},
        {10, 122, "-360", -1, "INVALID HDG"},
    };
    Next();
    for (const Case& c : cases) {
        LinksUp();
        // Each command is preset to 777, so a refused entry shows up as that value left unchanged.
        Net(RawItems().Int(c.command, 777));
        cdu::ClearErrorPad();
        Enter(c.entry, c.key);
        EXPECT_EQ(Message(), c.message) << c.entry;
        if (c.written >= 0) {
            EXPECT_EQ(rt::GetCRi(c.command), c.written) << c.entry;
            EXPECT_EQ(Pad(), "") << c.entry;
        } else {
            EXPECT_EQ(rt::GetCRi(c.command), 777) << c.entry;
            EXPECT_EQ(Pad(), c.entry) << c.entry;
        }
    }
}

TEST_F(Autopilot, EntriesWithoutTheSimulatorLinkSayNoSim) {
    Next();
    for (int sim : {0, 1}) {
        for (int iface : {0, 1}) {
            // Skips the one pairing with both links up; every other pairing must refuse.
            if (sim == 1 && iface == 1) continue;
            for (int key : {8, 9, 10}) {
                Net(RawItems().Int(270, sim).Int(271, iface).Int(123, 5).Int(124, 5).Int(122, 5));
                cdu::ClearErrorPad();
                Enter("100", key);
                EXPECT_EQ(Message(), "NO SIM") << sim << iface << key;
                EXPECT_EQ(Pad(), "100");
                for (int var : {122, 123, 124}) EXPECT_EQ(rt::GetCRi(var), 5);
            }
        }
    }
    // An empty scratchpad says nothing.
    cdu::ClearScratchpad();
    cdu::ClearErrorPad();
    Key(8);
    EXPECT_EQ(Message(), "");
}

TEST_F(Autopilot, ReturnFromEitherPageAndKeysOfTheOtherPageDoNothing) {
    Net(RawItems().Int(25, 0).Int(173, 0).Int(171, 0));
    // On page one, key 2 is AUTOPILOT, so variable 25, shown as ALT HOLD on page two, must stay 0.
    Key(2);  // page 1: AUTOPILOT, not ALT HOLD
    EXPECT_EQ(rt::GetCRi(25), 0);
    Next();
    Key(1);  // page 2 has no 1L
    EXPECT_EQ(rt::GetCRi(173), 0);
    Key(6);
    // Key 6, RETURN, goes back to options sub-page 1 from either page. Re-entering with key 8
    // keeps the page last viewed rather than resetting to page one.
    EXPECT_EQ(cdu::Cdu().OptionsSubPage, 1);
    Key(8);
    EXPECT_EQ(cdu::Cdu().OptionsSubPage, 6);
    Draw();
    EXPECT_EQ(cdu::PageCounterText(), "2/2") << "the page is kept";
    Prev();
    Key(6);
    EXPECT_EQ(cdu::Cdu().OptionsSubPage, 1);
}

TEST(AutopilotEntry, ReadAsAtoiWouldWithoutOverflow) {
    struct Case {
        const char* entry;
        int value;
    } cases[] = {{"", 0},
                 {"ABC", 0},
                 {"12345", 12345},
                 {"  42", 42},
                 {"+7", 7},
                 {"-5", -5},
                 {"12.9", 12},
                 {"350A", 350},
                 {"2147483647", 2147483647},
                 {"2147483648", 2147483647},
                 {"-2147483648", -2147483647 - 1},
                 {"-2147483649", -2147483647 - 1},
                 {"99999999999999999999999999999", 2147483647}};
    // EntryNumber skips leading spaces, takes one sign and stops at the first non-digit. Past the
    // int range it clamps to INT_MAX or INT_MIN.
    for (const Case& c : cases) EXPECT_EQ(cdu::EntryNumber(c.entry), c.value) << c.entry;
}

}  // namespace
