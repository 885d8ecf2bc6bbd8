// The PROGRESS pages (next waypoint, distance, times, speeds and altitudes, destination
// ETA, tuned radios) and the RADIOS page (entries into the BCD variables, swaps, ADF, the
// refusals), with the shared variables set as the network sets them.
#include <cmath>
#include <limits>
#include <utility>

#include "cdu/keys.h"
#include "cdu/pages/options.h"
#include "cdufixture.h"
#include "nodefixture.h"
#include "runtime/geodesy.h"
#include "runtime/netnode.h"

namespace {

using Strings = std::vector<std::string>;

// The variables the RADIOS page writes.
constexpr int kWritten[] = {297, 116, 298, 117, 126, 114, 127, 115, 258, 259};
constexpr int kUntouched = -7;

class RadioPages : public CduFixture {
  protected:
    void SetUp() override {
        CduFixture::SetUp();
        static bool registered = false;
        if (!registered) {
            rt::RegisterSystemResource("DATAMUTEX");
            registered = true;
        }
        rt::SetConnectedForTest(true);
        Ints({{270, 1}, {271, 1}});
    }
    void TearDown() override {
        rt::SetConnectedForTest(false);
        CduFixture::TearDown();
    }
    // Values arriving from the manager, taken into the snapshot at once.
    static void Reals(const std::vector<std::pair<int, double>>& values) {
        RawItems items;
        for (const auto& [index, v] : values) items.Real(index, v);
        rt::ParseStdUpdate(items.Datagram());
        rt::FreshenCopy();
    }
    static void Ints(const std::vector<std::pair<int, int>>& values) {
        RawItems items;
        for (const auto& [index, v] : values) items.Int(index, v);
        rt::ParseStdUpdate(items.Datagram());
        rt::FreshenCopy();
    }
    static void MarkWritten() {
        for (int v : kWritten) rt::SetCRi(v, kUntouched);
    }
    // A line-select key on RADIOS with an entry in the scratchpad.
    static void Press(int key, const char* entry) {
        cdu::ClearErrorPad();
        cdu::SetScratchpad(entry);
        cdu::Cdu().OptionsSubPage = 5;
        LineKey(cdu::PAGE_OPTIONS, key);
    }
    // The variables that the last keys changed, with their values.
    static std::vector<std::pair<int, int>> Changed() {
        std::vector<std::pair<int, int>> out;
        for (int v : kWritten)
            if (rt::GetCRi(v) != kUntouched) out.emplace_back(v, rt::GetCRi(v));
        return out;
    }
    // The lines of one frame of a page, 1L..6L then 1R..6R.
    static Strings Lines() {
        cdu::Cdu().LineText = {};
        cdu::DisplayPage();
        Strings out;
        for (int key = 1; key <= 12; ++key) out.emplace_back(cdu::LineTextOf(key));
        return out;
    }
    static Strings RadiosLines() {
        cdu::Cdu().CurrentPage = cdu::PAGE_OPTIONS;
        cdu::Cdu().OptionsSubPage = 5;
        return Lines();
    }
    static Strings ProgressLines() {
        cdu::Cdu().CurrentPage = cdu::PAGE_PROGRESS;
        return Lines();
    }
};

using Changes = std::vector<std::pair<int, int>>;

TEST_F(RadioPages, EntriesReachTheirVariablesAsBcd) {
    struct Case {
        int key;
        const char* entry;
        Changes changed;
        const char* message;
        const char* padAfter;
    } cases[] = {
        {1, "122.8", {{297, 0x2280}}, "", ""},
        {2, "122.81", {{116, 0x2280}}, "", ""},    // to the 25 kHz channel 122.800
        {3, "122.8125", {{298, 0x2282}}, "", ""},  // 122.825: the BCD holds 10 kHz
        {4, "136.975", {{117, 0x3697}}, "", ""},   // the top channel
        {4, "136.98", {}, "INVALID FREQ", "136.98"},
        {1, "117.99", {}, "INVALID FREQ", "117.99"},
        {7, "113.47", {{126, 0x1345}}, "", ""},  // to the 50 kHz step 113.45
        {8, "108", {{114, 0x0800}}, "", ""},
        {10, "117.95", {{115, 0x1795}}, "", ""},
        {9, "117.96", {}, "INVALID FREQ", "117.96"},
        {9, "12A", {}, "INVALID FREQ", "12A"},
        {5, "1750", {{258, 17500}}, "", ""},
        {11, "190", {{259, 1900}}, "", ""},
        {11, "189", {}, "INVALID FREQ", "189"},
        {5, "S", {}, "INVALID FREQ", "S"},  // no swap of the ADF
        {1, "", {}, "", ""},
        {12, "118", {}, "", "118"},
    };
    for (const Case& c : cases) {
        MarkWritten();
        Press(c.key, c.entry);
        EXPECT_EQ(Changed(), c.changed) << c.key << " " << c.entry;
        EXPECT_EQ(Message(), c.message) << c.key << " " << c.entry;
        EXPECT_EQ(Pad(), c.padAfter) << c.key << " " << c.entry;
    }
}

// The swap sends the standby value as the active one and the active as the standby. As
// doubles several of these values lie just below their hundredths (128.20 is
// 12819.99... hundredths), and they still go out whole.
TEST_F(RadioPages, SwapsExchangeActiveAndStandby) {
    Reals({{86, 128.20},
           {88, 121.5},
           {87, 118.1},
           {89, 132.45},
           {27, 113.45},
           {30, 109.1},
           {66, 110.3},
           {73, 117.95}});
    struct Case {
        int key;
        Changes changed;
    } cases[] = {
        {1, {{297, 0x2150}, {116, 0x2820}}}, {2, {{297, 0x2150}, {116, 0x2820}}},
        {3, {{298, 0x3245}, {117, 0x1810}}}, {4, {{298, 0x3245}, {117, 0x1810}}},
        {7, {{126, 0x0910}, {114, 0x1345}}}, {8, {{126, 0x0910}, {114, 0x1345}}},
        {9, {{127, 0x1795}, {115, 0x1030}}}, {10, {{127, 0x1795}, {115, 0x1030}}},
    };
    for (const Case& c : cases) {
        MarkWritten();
        Press(c.key, "S");
        EXPECT_EQ(Changed(), c.changed) << c.key;
        EXPECT_EQ(Message(), "") << c.key;
        EXPECT_EQ(Pad(), "") << c.key;
    }
    // A standby value that is no number is not sent.
    Reals({{89, std::numeric_limits<double>::quiet_NaN()}});
    MarkWritten();
    Press(3, "S");
    EXPECT_EQ(Changed(), Changes{});
    EXPECT_EQ(Message(), "INVALID FREQ");
}

TEST_F(RadioPages, WithoutTheSimulatorEveryKeyButReturnSaysNoSimCon) {
    struct Link {
        int sim, interface;
        bool connected;
    } links[] = {{0, 1, true}, {1, 0, true}, {1, 1, false}};
    for (const Link& l : links) {
        Ints({{270, l.sim}, {271, l.interface}});
        rt::SetConnectedForTest(l.connected);
        for (int key = 1; key <= 12; ++key) {
            if (key == 6) continue;
            MarkWritten();
            Press(key, key == 1 ? "S" : "118");
            EXPECT_EQ(Message(), "NO SIM CON") << key;
            EXPECT_EQ(Changed(), Changes{}) << key;
            EXPECT_EQ(Pad(), key == 1 ? "S" : "118") << key;
        }
        Press(6, "118");
        EXPECT_EQ(cdu::Cdu().OptionsSubPage, 1) << "<RETURN";
    }
}

TEST_F(RadioPages, RadiosShowsTheTunedFrequencies) {
    Reals({{86, 128.2},
           {88, 0},
           {87, 118.025},
           {89, 132.45},
           {27, 113.45},
           {30, 109.1},
           {66, 0},
           {73, std::numeric_limits<double>::infinity()}});
    Ints({{258, 3505}, {259, 0}});
    EXPECT_EQ(RadiosLines(),
              (Strings{"128.200", "eee.ee", "118.025", "132.450", " 350.5", "<RETURN", "113.45",
                       "109.10", "eee.ee", "eee.ee", "eeee", ""}));
    EXPECT_EQ(cdu::PageCounterText(), "1/1");
    // OPTIONS 5L leads here.
    cdu::Cdu().OptionsSubPage = 1;
    LineKey(cdu::PAGE_OPTIONS, 5);
    EXPECT_EQ(cdu::Cdu().OptionsSubPage, 5);
}

// ORIG (0 N, 0 E), WPA (0 N, 0.5 E), DEST (0 N, 1 E); the aircraft at 0 N, 0.2 E.
class ProgressPage : public RadioPages {
  protected:
    void SetUp() override {
        RadioPages::SetUp();
        OriginAndDestination("ORIG", "DEST");
        Insert("WPA", 1);
        Reals({{11, 0.0}, {12, 0.2}, {2, 300.0}, {8, 280.0}, {17, 0.0}, {54, 12345.6}, {49, 0}});
        Ints({{13, 600}, {256, 1}});
    }
};

TEST_F(ProgressPage, TheNextWaypointItsDistanceAndTimes) {
    Working().legs[1].altitude = 11000;
    cdu::Plan().legsStale = true;
    const double nm = rt::DistanceNm({0.0, 0.2}, {0.0, 0.5});
    const Strings lines = ProgressLines();
    EXPECT_EQ(cdu::PageCounterText(), "1/2");
    EXPECT_EQ(lines[2], rt::Format("%.1f NM", nm)) << "no leading blanks";
    // 3.6 minutes to WPA at 300 knots; DEST ETA: the legs from WPA on, 6.0 minutes.
    EXPECT_EQ(lines, (Strings{"", "WPA", "18.0 NM", "1003Z", "1000Z", "", "", "280 KTS", "300 KTS",
                              "11000", "12345", "1006Z"}));
}

TEST_F(ProgressPage, EtasAcrossMidnightStayOnTheClock) {
    struct Case {
        double longitude;  // of the aircraft
        double groundSpeed;
        int timeOfDay;
        const char* wptEta;
    } cases[] = {
        {0.2, 300, 1439, "0002Z"},
        {0.2, 300, 1436, "2359Z"},
        // 30.3 degrees (1819 NM) at 41 knots: 2662 minutes, into the third day.
        {-29.8, 41, 1439, "2021Z"},
        {0.2, 40, 600, "eeeeZ"},  // not moving
    };
    for (const Case& c : cases) {
        Reals({{12, c.longitude}, {2, c.groundSpeed}});
        Ints({{13, c.timeOfDay}});
        EXPECT_EQ(ProgressLines()[3], c.wptEta) << c.longitude << " " << c.timeOfDay;
    }
}

TEST_F(ProgressPage, WithoutANextWaypointTheFieldsShowTheEmptyMark) {
    for (int next : {-1, 3, 400}) {
        Ints({{256, next}});
        const Strings lines = ProgressLines();
        EXPECT_EQ(lines[1], "eeeee") << next;
        EXPECT_EQ(lines[2], "eeeee") << next;
        EXPECT_EQ(lines[3], "eeeeZ") << next;
        EXPECT_EQ(lines[9], "eeee ") << next;
    }
}

// The legs ORIG-WPA and WPA-DEST are 30.02 NM each.
TEST_F(ProgressPage, DestinationEtaAndItsSpeeds) {
    struct Case {
        double groundSpeed, selectedSpeed;
        int next;
        float plannedAtWpa;
        const char* destEta;
    } cases[] = {
        {30, 20, -1, 0, "1018Z"},     // 200 knots all the way: 18.0 minutes
        {30, 20, -1, 100, "1027Z"},   // 200, then 100 knots from WPA: 9.0 + 18.0
        {30, 250, -1, 0, "1014Z"},    // the selected speed: 7.2 + 7.2
        {300, 20, -1, 100, "1024Z"},  // the ground speed, then 100 knots: 6.0 + 18.0
        {300, 20, 1, 100, "1018Z"},   // from the next waypoint on: WPA-DEST only
        {30, 20, 1, 100, "1027Z"},    // no waypoint ETA below 40 knots: from the first
    };
    for (const Case& c : cases) {
        Working().legs[1].speed = c.plannedAtWpa;
        cdu::Plan().legsStale = true;
        Reals({{2, c.groundSpeed}, {17, c.selectedSpeed}});
        Ints({{256, c.next}});
        EXPECT_EQ(ProgressLines()[11], c.destEta)
            << c.groundSpeed << " " << c.selectedSpeed << " " << c.next << " " << c.plannedAtWpa;
    }
    // The destination reached at midnight shows no time.
    Working().legs[1].speed = 100;
    cdu::Plan().legsStale = true;
    Reals({{2, 300}});
    Ints({{256, -1}, {13, 1440 - 24}});
    EXPECT_EQ(ProgressLines()[11], "eeeeZ");
}

TEST_F(ProgressPage, CurrentAltitudeToTheNearestHundredAboveTheLimit) {
    struct Case {
        double altitude, limit;
        const char* shown;
    } cases[] = {
        {12345.6, 1000, "12345"},
        {12345.6, 1000.5, "12300"},
        {12350, 1001, "12400"},
        {950, 1001, " 1000"},
    };
    for (const Case& c : cases) {
        Reals({{54, c.altitude}, {49, c.limit}});
        EXPECT_EQ(ProgressLines()[10], c.shown) << c.altitude << " " << c.limit;
    }
}

// What arrives as no number, or as a number too large for a count, shows a mark or is
// held at the largest count; nothing of it is converted unchecked.
TEST_F(ProgressPage, NumbersThatAreNoTimeOrCountAreNeverConverted) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Reals({{11, nan}, {8, 1e300}, {2, inf}, {54, -1e300}, {49, 5000}});
    Working().legs[1].altitude = 1e30f;
    Working().legs[2].distance = 1e30f;  // the last leg keeps what it carries
    cdu::Plan().legsStale = true;
    // No distance from a position that is no number; an endless ground speed takes no time.
    EXPECT_EQ(ProgressLines(),
              (Strings{"", "WPA", "eeeee", "eeeeZ", "1000Z", "", "", "999999999 KTS", "  0 KTS",
                       "999999999", "-999999900", "1000Z"}));
    // A ground speed that is no number takes the fallback; a leg beyond any time gives none.
    Reals({{11, 0.0}, {2, nan}});
    Ints({{256, -1}});
    const Strings lines = ProgressLines();
    EXPECT_EQ(lines[8], "  0 KTS");
    EXPECT_EQ(lines[11], "eeeeZ");
    Working().legs[2].distance = 0;
    cdu::Plan().legsStale = true;
    EXPECT_EQ(ProgressLines()[11], "1018Z") << "200 knots";
}

TEST_F(ProgressPage, PrevAndNextSwitchToTheRadiosPage) {
    Reals({{86, 118.1}, {87, 0}, {27, 113.45}, {66, 110.3}});
    cdu::PageKeyHandler(10);  // PROG: page 1
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_PROGRESS);
    cdu::PageKeyHandler(14);
    Strings lines = ProgressLines();
    EXPECT_EQ(cdu::PageCounterText(), "2/2");
    EXPECT_EQ(lines,
              (Strings{"", "118.10", "eee.ee", "113.45", "110.30", "", "", "", "", "", "", ""}));
    cdu::PageKeyHandler(14);
    ProgressLines();
    EXPECT_EQ(cdu::PageCounterText(), "1/2");
    cdu::PageKeyHandler(13);
    ProgressLines();
    EXPECT_EQ(cdu::PageCounterText(), "2/2");
    cdu::PageKeyHandler(10);
    ProgressLines();
    EXPECT_EQ(cdu::PageCounterText(), "1/2") << "the PROG key opens page 1";
    // The pages take no line-select keys.
    cdu::SetScratchpad("118");
    for (int key = 1; key <= 12; ++key) cdu::LineSelectHandler(key);
    EXPECT_EQ(Pad(), "118");
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_PROGRESS);
}

}  // namespace
