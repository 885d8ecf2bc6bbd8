// The lamps: what each handler makes of its variables, SetLamp, flashing and sounds.
#include "annunciator/lamps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "annunfixture.h"
#include "runtime/fixedtext.h"

namespace {

using annuntest::FakeVars;
using annuntest::RecordingPlayer;

// Fixture that evaluates lamps one at a time. The sound files exist in the temp folder, the
// announcer plays into a RecordingPlayer, and time comes from a fake clock set far past the quiet
// period so sounds are not held back.
class LampTest : public LogInTempDir {
  public:
    void SetUp() override {
        LogInTempDir::SetUp();
        annun::InitLampTable(table);
        testenv::WriteFile(dir_ / "Annun.wav", "x");
        testenv::WriteFile(dir_ / "horn1.wav", "x");
        testenv::WriteFile(dir_ / "on.wav", "x");
        testenv::WriteFile(dir_ / "off.wav", "x");
        announcer.startDir = dir_.path();
        announcer.player = &player;
        announcer.now = annuntest::FakeNow;
        // If g_now were still inside the quiet period, the sound expectations below would see
        // nothing played.
        annuntest::g_now = 100000;  // long past the quiet period
        ctx.vars = &vars;
        ctx.announcer = &announcer;
        ctx.simConnected = true;
    }
    annun::AnnunLamp& Lamp(int number) { return table[size_t(number - 1)]; }
    std::string Legend(int number) { return std::string(rt::TextOf(Lamp(number).legend)); }
    // Each call is one evaluation, so for a flashing lamp each call is one step of its flash.
    void Eval(int number) { annun::EvaluateLamp(Lamp(number), ctx); }
    // The file names played, without their folder.
    std::vector<std::string> Played() const {
        std::vector<std::string> names;
        // When a name has no '/', rfind returns npos and npos + 1 wraps to 0, so the whole name is
        // kept.
        for (const auto& p : player.played) names.push_back(p.substr(p.rfind('/') + 1));
        return names;
    }

    annun::LampTable table;
    FakeVars vars;
    RecordingPlayer player;
    annun::Announcer announcer;
    annun::LampContext ctx;
};

// With the simulator away, lamps 4 to 76 turn gray whatever their variables say, and nothing is
// played. Lamps 57 and 58 keep their legends while lamp 56 shows a single space.
TEST_F(LampTest, BeforeTheSimulatorConnectsLampsFourToSeventySixAreGray) {
    ctx.simConnected = false;
    vars.ints = {{76, 0xffff}, {51, 0xffff}, {23, 1}, {286, 150}};
    vars.reals = {{167, 100.0}, {165, 4000.0}};
    for (int n = 4; n <= annun::kLampCount; ++n) {
        Lamp(n).colour = annun::kRed;
        Eval(n);
        EXPECT_EQ(Lamp(n).colour, annun::kGray) << n;
    }
    EXPECT_EQ(Legend(57), "FUEL VALVE 1");
    EXPECT_EQ(Legend(58), "FUEL VALVE 2");
    EXPECT_EQ(Legend(56), " ");
    EXPECT_TRUE(player.played.empty());
}

TEST_F(LampTest, LightsLampsFollowTheirBits) {
    // 4 + 512 sets two bits; among lamps 7 to 14, only lamps 7 and 12 must turn green and the rest
    // gray.
    vars.ints[76] = 4 + 512;
    for (int n = 7; n <= 14; ++n) Eval(n);
    for (int n = 7; n <= 14; ++n)
        EXPECT_EQ(Lamp(n).colour, n == 7 || n == 12 ? annun::kGreen : annun::kGray) << n;
}

// Each case gives the variables one lamp reads and the legend and colour expected. Fuel totals
// below 500 are red, up to 999 yellow and from 1000 green, with the fraction dropped (499.9 shows
// 499). Autobrake is read from the bits at 8 and up, and a value it doesn't know shows "?" in red.
TEST_F(LampTest, SpecialHandlersLegendsAndColours) {
    struct Case {
        int lamp;
        std::map<int, int> ints;
        std::map<int, double> reals;
        const char* text;
        const char* legend;
        int colour;
    } cases[] = {
        {5, {}, {{167, 0.5}}, "", "GEAR MOVING", annun::kRed},
        {5, {}, {{167, 100.0}}, "", "GEAR DOWN", annun::kGreen},
        {5, {}, {{167, 0.0}}, "", "GEAR UP", annun::kGreen},
        {6, {}, {{125, 0.004}}, "", "FLAPS:   0%", annun::kGreen},
        {6, {}, {{125, 0.25}}, "", "FLAPS:  25%", annun::kGreen},
        {23, {}, {{11, -33.5}}, "", "LAT:  33.500S", annun::kGreen},
        {23, {}, {{11, 51.25}}, "", "LAT:  51.250N", annun::kGreen},
        {24, {}, {{12, -0.5}}, "", "LON:   0.500W", annun::kGreen},
        {24, {}, {{12, 7.0}}, "", "LON:   7.000E", annun::kGreen},
        {31, {{286, 9}}, {}, "", "V1: N/A", annun::kGray},
        {31, {{286, 140}}, {}, "", "V1: 140", annun::kGreen},
        {32, {{269, 150}}, {}, "", "V2: 150", annun::kGreen},
        {33, {{287, 0}}, {}, "", "VR: N/A", annun::kGray},
        {39, {}, {{165, 499.9}}, "", "FUEL TOT: 499", annun::kRed},
        {39, {}, {{165, 500.0}}, "", "FUEL TOT: 500", annun::kYellow},
        {39, {}, {{165, 999.0}}, "", "FUEL TOT: 999", annun::kYellow},
        {39, {}, {{165, 1000.0}}, "", "FUEL TOT: 1000", annun::kGreen},
        {48, {}, {{164, 2000.0}}, "", "FUEL R: 2000", annun::kGreen},
        {49, {}, {{163, 700.0}}, "", "FUEL L: 700", annun::kYellow},
        {50, {{51, 0}}, {}, "", "AUTO BRK: RTO", annun::kYellow},
        {50, {{51, 1 << 8}}, {}, "", "AUTO BRK: OFF", annun::kGreen},
        {50, {{51, 3 << 8}}, {}, "", "AUTO BRK: 2", annun::kYellow},
        {50, {{51, 6 << 8}}, {}, "", "AUTO BRK: ?", annun::kRed},
        {51, {{94, 35}, {93, 2}}, {}, "", "APU VOLTS:  3.5", annun::kRed},
        {51, {{94, 35}}, {}, "", "APU VOLTS:  3.5", annun::kGray},
        {51, {{94, 120}}, {}, "", "APU VOLTS: 12.0", annun::kGray},
        {51, {{94, 121}}, {}, "", "APU VOLTS: 12.1", annun::kYellow},
        {4, {}, {}, "EMPTY", "A/C TYPE: N/A", annun::kYellow},
        {4, {}, {}, "B738", "TYPE: B738", annun::kGreen},
        {55, {{93, 8}}, {}, "", "GPS/NAV: GPS", annun::kGreen},
        {55, {{93, 0}}, {}, "", "GPS/NAV: NAV", annun::kGreen},
    };
    for (const Case& c : cases) {
        // The table is reset for each case so no state from a previous case, such as the last
        // colour, carries over.
        annun::InitLampTable(table);
        vars.ints = c.ints;
        vars.reals = c.reals;
        vars.text = c.text;
        Eval(c.lamp);
        EXPECT_EQ(Legend(c.lamp), c.legend) << c.lamp;
        EXPECT_EQ(Lamp(c.lamp).colour, c.colour) << c.lamp << " " << c.legend;
    }
    // An empty aircraft type leaves lamp 4 with its initial legend and gray colour.
    annun::InitLampTable(table);
    vars.text = "";
    Eval(4);
    EXPECT_EQ(Legend(4), "A/C TYPE") << "an empty type changes nothing";
    EXPECT_EQ(Lamp(4).colour, annun::kGray);
}

// Mend: huge or NaN reals from the network overran the legend or converted out of range.
TEST_F(LampTest, HugeAndNanRealsStayWithinTheLegend) {
    const double inf = std::numeric_limits<double>::infinity();
    // Extremes and NaN from the variables must never give a legend longer than 20 characters.
    for (double v : {1e300, -1e300, std::nan(""), inf, -inf, 3e9}) {
        vars.reals = {{11, v}, {12, v}, {125, v}, {165, v}, {164, v}, {163, v}, {167, v}};
        for (int n : {5, 6, 23, 24, 39, 48, 49}) {
            annun::InitLampTable(table);
            Eval(n);
            EXPECT_LE(Legend(n).size(), 20u) << n << " " << v << " " << Legend(n);
        }
    }
    vars.reals = {{11, 1e300}};
    Eval(23);
    // A latitude of 1e300 is limited to 999.999, keeping its hemisphere letter.
    EXPECT_EQ(Legend(23), "LAT: 999.999N");
}

// The first evaluation only records the state. Per the expectations, with only an on sound set, a
// change to off plays it once, and a change back to on plays it twice, once for the colour and
// once for the state. Once an off sound is set, the change to off plays both sounds.
TEST_F(LampTest, SteadyLampPlaysNothingFirstAndItsSoundsOnChanges) {
    annun::AnnunLamp& lamp = Lamp(15);  // SEAT BELTS, variable 78
    rt::CopyText(lamp.onSound, "on.wav");
    vars.ints[78] = 1;
    Eval(15);
    EXPECT_TRUE(Played().empty()) << "the first evaluation is silent";
    vars.ints[78] = 0;
    Eval(15);
    EXPECT_EQ(Played(), (std::vector<std::string>{"on.wav"})) << "colour change only";
    vars.ints[78] = 1;
    Eval(15);
    EXPECT_EQ(Played(), (std::vector<std::string>{"on.wav", "on.wav", "on.wav"}))
        << "colour change, then state change";
    rt::CopyText(lamp.offSound, "off.wav");
    vars.ints[78] = 0;
    Eval(15);
    EXPECT_EQ(Played(),
              (std::vector<std::string>{"on.wav", "on.wav", "on.wav", "on.wav", "off.wav"}));
    Eval(15);
    EXPECT_EQ(player.played.size(), 5u) << "no change, no sound";
}

// The colours of a flashing lamp over its evaluations.
std::vector<int> Colours(LampTest* t, int number, int evaluations) {
    std::vector<int> out;
    for (int i = 0; i < evaluations; ++i) {
        t->Eval(number);
        out.push_back(t->Lamp(number).colour);
    }
    return out;
}

// Lamp 71 is first evaluated while off, so the change to 1 is a state change. After it the lamp
// shows red, toggles ten times (gray on odd steps), then stays red with flashing cleared. Only
// horn1.wav plays once.
TEST_F(LampTest, FlashOnShowsTenTogglesAndEndsOnTheOnColour) {
    annun::AnnunLamp& lamp = Lamp(71);  // STALL WARNING, flashon, red on gray
    vars.ints[23] = 0;
    Eval(71);
    player.played.clear();
    vars.ints[23] = 1;
    const auto colours = Colours(this, 71, 14);
    EXPECT_EQ(colours[0], annun::kRed);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(colours[size_t(i)], i % 2 == 1 ? annun::kGray : annun::kRed) << i;
    for (int i = 11; i < 14; ++i) EXPECT_EQ(colours[size_t(i)], annun::kRed) << i;
    EXPECT_FALSE(lamp.flashing);
    EXPECT_EQ(Played(), (std::vector<std::string>{"horn1.wav"}))
        << "the flash takes the on colour first: only the state change plays";
}

// While bit 16 stays set, the lamp keeps flashing even after 29 toggles. Once the bit is cleared,
// two evaluations end the flash on gray.
TEST_F(LampTest, FlashWhileOnGoesOnWhileOnAndEndsOnceTheCountIsReached) {
    vars.ints[51] = 16;  // FIRE ENG 1
    auto colours = Colours(this, 44, 30);
    EXPECT_TRUE(Lamp(44).flashing);
    EXPECT_NE(colours[28], colours[29]) << "still flashing after 29 toggles";
    vars.ints[51] = 0;
    Eval(44);
    Eval(44);
    EXPECT_FALSE(Lamp(44).flashing);
    EXPECT_EQ(Lamp(44).colour, annun::kGray);

    // Here the bit is cleared after only three toggles, so the flash keeps going until ten toggles
    // are reached and then ends on the off colour.
    annun::InitLampTable(table);
    vars.ints[51] = 16;
    Colours(this, 44, 4);  // three toggles
    vars.ints[51] = 0;
    colours = Colours(this, 44, 8);
    EXPECT_EQ(colours[0], annun::kGray);
    EXPECT_EQ(colours[1], annun::kRed) << "fewer than ten toggles: it goes on";
    EXPECT_TRUE(Lamp(44).flashing);
    Eval(44);
    EXPECT_FALSE(Lamp(44).flashing) << "ten toggles reached";
    EXPECT_EQ(Lamp(44).colour, annun::kGray);
}

// With flashOff set, the change to off plays the on sound and then the off sound, and once the
// flash is over the lamp rests on gray.
TEST_F(LampTest, FlashOffRequestsBothSoundsAndEndsOnTheOffColour) {
    annun::AnnunLamp& lamp = Lamp(15);
    lamp.flashOff = true;
    rt::CopyText(lamp.onSound, "on.wav");
    rt::CopyText(lamp.offSound, "off.wav");
    vars.ints[78] = 1;
    Eval(15);
    player.played.clear();
    vars.ints[78] = 0;
    Eval(15);
    EXPECT_EQ(Played(), (std::vector<std::string>{"on.wav", "off.wav"}));
    const auto colours = Colours(this, 15, 12);
    EXPECT_EQ(colours.back(), annun::kGray);
    EXPECT_FALSE(lamp.flashing);
}

// While disconnected both lamps go gray. After reconnecting, flash-flagged lamp 71 stays gray
// until its variable changes and changes back, while steady lamp 15 shows green at once.
TEST_F(LampTest, AFlashingLampLeftGrayByADisconnectStaysGrayUntilItsStateChanges) {
    vars.ints[23] = 1;
    vars.ints[78] = 1;
    Colours(this, 71, 12);  // its flash has ended
    Eval(15);
    ASSERT_FALSE(Lamp(71).flashing);
    ctx.simConnected = false;
    Eval(71);
    Eval(15);
    ctx.simConnected = true;
    Eval(71);
    Eval(15);
    EXPECT_EQ(Lamp(71).colour, annun::kGray) << "flash-flagged: no change, no colour";
    EXPECT_EQ(Lamp(15).colour, annun::kGreen) << "steady lamp: its colour at once";
    vars.ints[23] = 0;
    Eval(71);
    EXPECT_EQ(Lamp(71).colour, annun::kGray);
    vars.ints[23] = 1;
    Eval(71);
    EXPECT_EQ(Lamp(71).colour, annun::kRed);
}

TEST_F(LampTest, ConnectionLampsBlinkTenTimesAndAnnounce) {
    // Yellow is lamp 2's starting colour, so seeing 0 changes nothing and plays nothing. The
    // change to 1 plays Annun.wav once, shows green, toggles ten times to yellow and back, and
    // then stays green.
    vars.ints[271] = 0;
    Eval(2);
    EXPECT_EQ(Lamp(2).colour, annun::kYellow);
    EXPECT_TRUE(player.played.empty()) << "yellow is the colour it starts from";
    vars.ints[271] = 1;
    const auto colours = Colours(this, 2, 12);
    EXPECT_EQ(Played(), (std::vector<std::string>{"Annun.wav"}));
    EXPECT_EQ(colours[0], annun::kGreen);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(colours[size_t(i)], i % 2 == 1 ? annun::kYellow : annun::kGreen) << i;
    EXPECT_EQ(colours[11], annun::kGreen);
    EXPECT_EQ(Legend(2), "INT CONNECT");

    // Lamp 3 reads the simulator connection; finding it connected at its first evaluation already
    // makes it green and blinking.
    ctx.simConnected = true;
    Eval(3);
    EXPECT_EQ(Lamp(3).colour, annun::kGreen);
    EXPECT_TRUE(Lamp(3).blink.blinking) << "found at the first evaluation: blinks";
}

// Lamp 1 follows netConnected even while the simulator is away. It goes from gray to yellow and
// then to green, playing Annun.wav for each change.
TEST_F(LampTest, ComConnectFollowsTheNodeAlsoWhileTheSimulatorIsAway) {
    ctx.simConnected = false;
    EXPECT_EQ(Lamp(1).colour, annun::kGray);
    Eval(1);
    EXPECT_EQ(Lamp(1).colour, annun::kYellow);
    ctx.netConnected = true;
    Eval(1);
    EXPECT_EQ(Lamp(1).colour, annun::kGreen);
    EXPECT_EQ(Played(), (std::vector<std::string>{"Annun.wav", "Annun.wav"}));
}

// Inside the quiet period, a stall found at the first evaluation flashes red at once. No sound is
// played and no PlayAnnouncement entry is logged.
TEST_F(LampTest, StallAtConnectionFlashesAtOnceButStaysSilentInTheQuietPeriod) {
    annun::StartQuietPeriod(announcer);
    vars.ints[23] = 1;
    Eval(71);
    EXPECT_TRUE(Lamp(71).flashing);
    EXPECT_EQ(Lamp(71).colour, annun::kRed);
    EXPECT_TRUE(player.played.empty());
    EXPECT_EQ(Log().find("PlayAnnouncement"), std::string::npos);
}

}  // namespace
