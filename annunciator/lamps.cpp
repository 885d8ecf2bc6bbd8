/*
 * Turns shared simulator variables into each of the 76 lamps' colour, legend, flashing and
 * announcements. A constant table gives every lamp its kind, source variable, condition, colours,
 * texts, flash flags and on-sound, and InitLampTable copies it into a LampTable. EvaluateLamp runs
 * for one lamp at each paint and dispatches on its kind. Standard lamps reduce their variable to
 * state 0 or 1 and go through SetLamp, which either hands off to FlashRules or sets a steady
 * colour and plays a state sound. Other kinds build their legend with rt::Format. The state
 * carried between paints lives in the lamp: lastState, lastColour, flashCount, flashing and the
 * connection blink.
 */
#include "annunciator/lamps.h"

#include <algorithm>
#include <cmath>

#include "runtime/fixedtext.h"

namespace annun {

namespace {

// Bit values for LampRow::flags; InitLampTable tests each bit on its own, so a row may combine
// them, and the table never sets the flash-off flags.
enum Flag : unsigned { kNoFlag = 0, kFlashOn = 1, kFlashWhileOn = 2 };

// One row of the lamp table: what the lamp reads and what it starts with.
struct LampRow {
    const char* legend;
    LampKind kind;
    // The shared variable the lamp reads; -1 for lamps that read none (lamps 1, 3 and the
    // placeholder).
    int variable;
    Condition condition;
    // The mask tested under Condition::Bit; 0 where the condition is NotZero.
    int bit;
    int offColour, onColour;
    const char* offText;
    const char* onText;
    unsigned flags;
    const char* onSound;
};

// Short aliases that keep each table row on one line.
constexpr LampKind S = LampKind::Standard;
constexpr Condition NZ = Condition::NotZero;
constexpr Condition B = Condition::Bit;

// Lamps 1..76 in order.
constexpr std::array<LampRow, kLampCount> kLamps{{
    {"COM CONNECT", LampKind::ComConnect, -1, NZ, 0, kYellow, kGreen, "", "", kNoFlag, "Annun.wav"},
    {"INT CONNECT", LampKind::IntConnect, 271, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"SIM CONNECT", LampKind::SimConnect, -1, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"A/C TYPE", LampKind::AcType, 292, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"GEAR", LampKind::Gear, 167, NZ, 0, kGreen, kGreen, "GEAR UP", "GEAR DOWN", kNoFlag, ""},
    {"FLAPS", LampKind::Flaps, 125, NZ, 0, kGreen, kGreen, "", "", kNoFlag, ""},
    {"LANDING LIGHTS", S, 76, B, 4, kGray, kGreen, "", "", kNoFlag, ""},
    {"STROBE LIGHTS", S, 76, B, 16, kGray, kGreen, "", "", kNoFlag, ""},
    {"NAV LIGHTS", S, 76, B, 1, kGray, kGreen, "", "", kNoFlag, ""},
    {"TAXI LIGHTS", S, 76, B, 8, kGray, kGreen, "", "", kNoFlag, ""},
    {"LOGO LIGHTS", S, 76, B, 256, kGray, kGreen, "", "", kNoFlag, ""},
    {"CABIN LIGHTS", S, 76, B, 512, kGray, kGreen, "", "", kNoFlag, ""},
    {"PANEL LIGHTS", S, 76, B, 32, kGray, kGreen, "", "", kNoFlag, ""},
    {"BEACON", S, 76, B, 2, kGray, kGreen, "", "", kNoFlag, ""},
    {"SEAT BELTS", S, 78, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"NO SMOKING", S, 77, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"AUTO THRUST", S, 22, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"MSTR AVIONICS", S, 191, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"MSTR BATTERY", S, 185, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"PITOT HEAT", S, 79, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"AUTO PILOT", S, 170, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"FLIGHT DIR", S, 171, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"LATITUDE", LampKind::Latitude, 11, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"LONGITUDE", LampKind::Longitude, 12, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"NAV1 LCLZR", S, 40, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"NAV2 LCLZR", S, 44, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"LNAV ON", S, 251, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"LNAV ARMED", S, 252, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"VNAV ON", S, 253, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"VNAV ARMED", S, 254, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"V1", LampKind::VSpeed, 286, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"V2", LampKind::VSpeed, 269, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"VR", LampKind::VSpeed, 287, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"BRAKES", S, 84, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"PARK BRAKES", S, 51, B, 1, kGray, kGreen, "", "", kNoFlag, ""},
    {"SPOILERS ARMED", S, 80, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"SPOILER RIGHT", S, 81, NZ, 0, kGreen, kYellow, "", "", kNoFlag, ""},
    {"SPOILER LEFT", S, 82, NZ, 0, kGreen, kYellow, "", "", kNoFlag, ""},
    {"FUEL TOTAL", LampKind::Fuel, 165, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"DE-ICE", S, 83, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"INR MARKER", S, 51, B, 2, kGray, kGreen, "", "", kNoFlag, ""},
    {"OTR MARKER", S, 51, B, 8, kGray, kGreen, "", "", kNoFlag, ""},
    {"MDL MARKER", S, 51, B, 4, kGray, kGreen, "", "", kNoFlag, ""},
    {"FIRE ENG 1", S, 51, B, 16, kGray, kRed, "", "", kFlashWhileOn, ""},
    {"FIRE ENG 2", S, 51, B, 32, kGray, kRed, "", "", kFlashWhileOn, ""},
    {"FIRE ENG 3", S, 51, B, 64, kGray, kRed, "", "", kFlashWhileOn, ""},
    {"FIRE ENG 4", S, 51, B, 128, kGray, kRed, "", "", kFlashWhileOn, ""},
    {"FUEL LEFT", LampKind::Fuel, 164, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"FUEL RIGHT", LampKind::Fuel, 163, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"AUTO BRAKE", LampKind::AutoBrake, 51, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"APU VOLTAGE", LampKind::ApuVoltage, 94, NZ, 0, kGray, kYellow, "", "", kNoFlag, ""},
    {"APU ON", S, 93, B, 2, kGray, kGreen, "", "", kNoFlag, ""},
    {"APU SWITCH", S, 93, B, 4, kGray, kGreen, "", "", kNoFlag, ""},
    {"APU FIRE", S, 93, B, 1, kGray, kRed, "", "", kFlashWhileOn, "Annun.wav"},
    {"GPS/NAV", S, 93, B, 8, kGreen, kGreen, "GPS/NAV: NAV", "GPS/NAV: GPS", kNoFlag, ""},
    {"", LampKind::PlaceHolder, -1, NZ, 0, kGray, kGreen, "", "", kNoFlag, ""},
    {"FUEL VALVE 1", S, 95, B, 1, kGray, kGreen, "", "", kNoFlag, ""},
    {"FUEL VALVE 2", S, 95, B, 2, kGray, kGreen, "", "", kNoFlag, ""},
    {"HYD PUMP 1", S, 96, B, 1, kGray, kGreen, "", "", kNoFlag, ""},
    {"HYD PUMP 2", S, 96, B, 2, kGray, kGreen, "", "", kNoFlag, ""},
    {"HYD PUMP 3", S, 96, B, 4, kGray, kGreen, "", "", kNoFlag, ""},
    {"HYD PUMP 4", S, 96, B, 8, kGray, kGreen, "", "", kNoFlag, ""},
    {"FUEL PUMP 1", S, 186, B, 1, kGray, kGreen, "", "", kNoFlag, ""},
    {"FUEL PUMP 2", S, 186, B, 2, kGray, kGreen, "", "", kNoFlag, ""},
    {"FUEL PUMP 3", S, 186, B, 4, kGray, kGreen, "", "", kNoFlag, ""},
    {"FUEL PUMP 4", S, 186, B, 8, kGray, kGreen, "", "", kNoFlag, ""},
    {"CABIN EXIT 1", S, 98, B, 1, kGreen, kRed, "", "", kNoFlag, ""},
    {"CABIN EXIT 2", S, 98, B, 2, kGreen, kRed, "", "", kNoFlag, ""},
    {"CABIN EXIT 3", S, 98, B, 4, kGreen, kRed, "", "", kNoFlag, ""},
    {"CABIN EXIT 4", S, 98, B, 8, kGreen, kRed, "", "", kNoFlag, ""},
    {"STALL WARNING", S, 23, NZ, 0, kGray, kRed, "", "", kFlashOn, "horn1.wav"},
    {"OVER SPEED", S, 99, NZ, 0, kGray, kRed, "", "", kFlashOn, "horn1.wav"},
    {"ANTI ICE # 1", S, 187, B, 1, kGray, kGreen, "", "", kNoFlag, ""},
    {"ANTI ICE # 2", S, 187, B, 2, kGray, kGreen, "", "", kNoFlag, ""},
    {"ANTI ICE # 3", S, 187, B, 4, kGray, kGreen, "", "", kNoFlag, ""},
    {"ANTI ICE # 4", S, 187, B, 8, kGray, kGreen, "", "", kNoFlag, ""},
}};

// Lamp numbers are 1-based, so lamp n is row n-1 of kLamps; these are the numbers the code treats
// specially.
constexpr int kLampFuelRight = 48;
constexpr int kLampFuelLeft = 49;
constexpr int kLampVr = 33;
constexpr int kLampApuFire = 54;
constexpr int kLampValve1 = 57;
constexpr int kLampValve2 = 58;
// Bit 2 of this variable (the bit APU ON tests) decides ApuVoltageLamp's colour at low voltage.
constexpr int kApuStatusVar = 93;

void SetLegend(AnnunLamp& lamp, std::string_view text) {
    rt::CopyText(lamp.legend, text);
}

// Plays nothing for an empty sound name or when there is no announcer.
void Play(LampContext& ctx, const std::array<char, 300>& sound) {
    if (sound[0] == '\0' || ctx.announcer == nullptr) return;
    PlayAnnouncement(*ctx.announcer, std::string(rt::TextOf(sound)));
}

// The steady colour of a state and its announcement when it changes.
void SteadyColour(AnnunLamp& lamp, int state, LampContext& ctx) {
    // Only states 0 and 1 have a steady colour; the gear's moving state leaves the colour to its
    // caller.
    if (state != 0 && state != 1) return;
    lamp.colour = state == 1 ? lamp.onColour : lamp.offColour;
    // lastColour is -1 until the first evaluation, which records the colour silently. After that,
    // each colour change in either direction plays onSound. A lamp whose off and on colours match
    // (GEAR, GPS/NAV) never sounds here.
    if (lamp.lastColour == -1) {
        lamp.lastColour = lamp.colour;
    } else if (lamp.lastColour != lamp.colour) {
        lamp.lastColour = lamp.colour;
        Play(ctx, lamp.onSound);
    }
}

// offSound for 0, onSound for 1, and nothing for kStateMoving.
void StateSound(AnnunLamp& lamp, int state, LampContext& ctx) {
    if (state == 0) Play(ctx, lamp.offSound);
    if (state == 1) Play(ctx, lamp.onSound);
}

// The continuation of SetLamp for a lamp with a flash flag.
void FlashRules(AnnunLamp& lamp, int state, LampContext& ctx) {
    // The state is unchanged since the last paint: a lamp that is not flashing keeps its colour.
    if (state == lamp.lastState) {
        if (!lamp.flashing) return;
        // Flash-while lamps keep toggling for as long as their state lasts. Other lamps toggle
        // until flashCount reaches kFlashToggles (10), and StopFlash then settles the steady
        // colour.
        if ((lamp.flashWhileOn && state != 0) || (lamp.flashWhileOff && state == 0) ||
            lamp.flashCount < kFlashToggles) {
            lamp.colour = lamp.colour == lamp.offColour ? lamp.onColour : lamp.offColour;
            ++lamp.flashCount;
        } else {
            StopFlash(lamp, state);
        }
        return;
    }
    // The state changed. For example, FIRE ENG 1 (flashWhileOn, gray/red) going to 1 starts
    // flashing in red, and the following paints alternate red and gray while the bit stays set.
    if ((lamp.flashOn || lamp.flashWhileOn) && state != 0) {
        lamp.flashCount = 0;
        lamp.flashing = true;
        // lastColour is set to onColour first, so for state 1 SteadyColour sees no colour change
        // and plays nothing, leaving the sound to StateSound.
        lamp.colour = lamp.lastColour = lamp.onColour;
    } else if ((lamp.flashOff || lamp.flashWhileOff) && state == 0) {
        lamp.flashCount = 0;
        lamp.flashing = true;
        lamp.lastColour = lamp.onColour;
    }
    SteadyColour(lamp, state, ctx);
    StateSound(lamp, state, ctx);
    // Recorded so that the next paint can tell an unchanged state from a new one.
    lamp.lastState = state;
}

// Example: STROBE reads variable 76 with bit 16; a value of 20 gives 20 & 16 = 16, so state 1.
bool StandardState(const AnnunLamp& lamp, LampContext& ctx) {
    const int value = ctx.vars->GetInt(lamp.variable);
    return lamp.condition == Condition::Bit ? (value & lamp.bit) != 0 : value != 0;
}

// A real shown with "%7.3f" in a legend: finite and at most seven characters wide.
double ForDegrees(double value) {
    // NaN becomes 0, and the clamp also bounds infinities. The caller prints the magnitude with
    // the hemisphere letter, so 999.999 is the widest figure.
    if (std::isnan(value)) return 0.0;
    return std::clamp(value, -999.999, 999.999);
}

void ConnectionLamp(AnnunLamp& lamp, bool connected, const char* legend, LampContext& ctx) {
    ConnectionBlink& b = lamp.blink;
    // While blinking, each paint swaps green and yellow, up to kFlashToggles times, without
    // touching the legend.
    if (b.blinking && b.count < kFlashToggles) {
        lamp.colour = lamp.colour == kGreen ? kYellow : kGreen;
        ++b.count;
        return;
    }
    b.count = 0;
    b.blinking = false;
    lamp.colour = connected ? kGreen : kYellow;
    // b.lastColour starts yellow, so the first connected paint blinks and sounds, while a lamp
    // that starts disconnected stays silent. Example: the link comes up, the lamp turns green,
    // blinks for 10 paints, then stays green.
    if (lamp.colour != b.lastColour) {
        b.lastColour = lamp.colour;
        b.blinking = true;
        if (ctx.announcer != nullptr) PlayAnnouncement(*ctx.announcer, "Annun.wav");
    }
    SetLegend(lamp, legend);
}

void GearLamp(AnnunLamp& lamp, LampContext& ctx) {
    const double value = ctx.vars->GetReal(lamp.variable);
    // The GEAR variable is read as a real: 0 is up (state 0, legend "GEAR UP"), 99 or more is down
    // (state 1), and anything between, such as 50, is moving.
    if (value == 0.0) {
        SetLamp(lamp, 0, ctx);
    } else if (value >= 99.0) {
        SetLamp(lamp, 1, ctx);
    } else {
        // Moving: the flash bookkeeping goes on (a state outside 0 and 1 plays nothing),
        // but the lamp stays red.
        if (HasFlashFlag(lamp)) FlashRules(lamp, kStateMoving, ctx);
        SetLegend(lamp, "GEAR MOVING");
        lamp.colour = kRed;
        // Setting lastState to the moving state makes the next 0 or 1 count as a change, so
        // SetLamp's state sound plays.
        lamp.lastState = kStateMoving;
    }
}

void FuelLamp(AnnunLamp& lamp, LampContext& ctx) {
    // Example with the default thresholds 500 and 1000: a reading of 750.9 truncates to 750, which
    // is yellow, and 499 is red.
    const int n = TruncToInt(ctx.vars->GetReal(lamp.variable));
    // Indexes the threshold arrays: Total 0, Right 1, Left 2.
    const auto side = static_cast<size_t>(lamp.fuel);
    const char* format = lamp.fuel == FuelSide::Total   ? "FUEL TOT: %d"
                         : lamp.fuel == FuelSide::Right ? "FUEL R: %d"
                                                        : "FUEL L: %d";
    SetLegend(lamp, rt::Format(format, n));
    lamp.colour = n < ctx.fuel.critical[side] ? kRed : n < ctx.fuel.low[side] ? kYellow : kGreen;
}

void AutoBrakeLamp(AnnunLamp& lamp, LampContext& ctx) {
    // Bits 8 to 11 of the variable. Example: 0x0300 gives k = 3, shown as "AUTO BRK: 2" in yellow;
    // k from 6 to 15 shows "?" in red.
    const int k = (ctx.vars->GetInt(lamp.variable) >> 8) & 15;
    if (k == 0) {
        SetLegend(lamp, "AUTO BRK: RTO");
        lamp.colour = kYellow;
    } else if (k == 1) {
        SetLegend(lamp, "AUTO BRK: OFF");
        lamp.colour = kGreen;
    } else if (k <= 5) {
        SetLegend(lamp, rt::Format("AUTO BRK: %d", k - 1));
        lamp.colour = kYellow;
    } else {
        SetLegend(lamp, "AUTO BRK: ?");
        lamp.colour = kRed;
    }
}

void ApuVoltageLamp(AnnunLamp& lamp, LampContext& ctx) {
    // The variable holds tenths of a volt. Example: 125 gives "APU VOLTS: 12.5" and state 1, while
    // 80 gives state 0.
    const double volts = ctx.vars->GetInt(lamp.variable) / 10.0;
    SetLegend(lamp, rt::Format("APU VOLTS: %4.1f", volts));
    if (volts > 12.0) {
        SetLamp(lamp, 1, ctx);
    } else if (volts > 4.0) {
        SetLamp(lamp, 0, ctx);
    } else {
        // At 4 V or below SetLamp is not called, so lastState keeps its previous value.
        lamp.colour = (ctx.vars->GetInt(kApuStatusVar) & 2) != 0 ? kRed : kGray;
    }
}

// While the simulator is away most lamps turn gray; a few also take back their name.
void Disconnected(AnnunLamp& lamp) {
    // Flashing and lastState are left as they are. AcType and Gear take back their starting
    // legend, and of the V speeds only VR does, so V1 and V2 keep their last text.
    lamp.colour = kGray;
    switch (lamp.kind) {
        case LampKind::AcType:
        case LampKind::Gear:
            SetLegend(lamp, StartingLegend(lamp.number));
            break;
        case LampKind::VSpeed:
            if (lamp.number == kLampVr) SetLegend(lamp, StartingLegend(lamp.number));
            break;
        default:
            break;
    }
    if (lamp.number == kLampApuFire) lamp.flashCount = 0;
}

}  // namespace

std::string_view StartingLegend(int number) {
    // Number 0 (the blank lamp) and any number past 76 give "UNUSED".
    if (number < 1 || number > kLampCount) return "UNUSED";
    return kLamps[static_cast<size_t>(number - 1)].legend;
}

void InitLampTable(LampTable& table) {
    // table.size() and kLamps both have kLampCount entries. Each lamp starts from a fresh
    // AnnunLamp, so lastState, lastColour and the flash counters begin at their defaults.
    for (size_t i = 0; i < table.size(); ++i) {
        const LampRow& row = kLamps[i];
        AnnunLamp lamp;
        lamp.number = static_cast<int>(i) + 1;
        lamp.kind = row.kind;
        lamp.variable = row.variable;
        lamp.condition = row.condition;
        lamp.bit = row.bit;
        lamp.offColour = row.offColour;
        lamp.onColour = row.onColour;
        lamp.flashOn = (row.flags & kFlashOn) != 0;
        lamp.flashWhileOn = (row.flags & kFlashWhileOn) != 0;
        rt::CopyText(lamp.offText, row.offText);
        rt::CopyText(lamp.onText, row.onText);
        rt::CopyText(lamp.onSound, row.onSound);
        rt::CopyText(lamp.legend, row.legend);
        // Only these two numbers get a side; every other fuel lamp keeps FuelSide::Total.
        if (lamp.number == kLampFuelRight) lamp.fuel = FuelSide::Right;
        if (lamp.number == kLampFuelLeft) lamp.fuel = FuelSide::Left;
        table[i] = lamp;
    }
}

// Kind None and number 0: EvaluateLamp leaves it untouched, so it keeps the default gray.
AnnunLamp BlankLamp() {
    AnnunLamp lamp;
    rt::CopyText(lamp.legend, "UNUSED");
    return lamp;
}

bool HasFlashFlag(const AnnunLamp& lamp) {
    return lamp.flashOn || lamp.flashOff || lamp.flashWhileOn || lamp.flashWhileOff;
}

void StopFlash(AnnunLamp& lamp, int state) {
    lamp.flashing = false;
    lamp.flashCount = 0;
    lamp.lastState = state;
    lamp.colour = state != 0 ? lamp.onColour : lamp.offColour;
}

void SetLamp(AnnunLamp& lamp, int state, LampContext& ctx) {
    // The legend is swapped only when the text is non-empty; GEAR becomes "GEAR UP" or "GEAR
    // DOWN", while most lamps keep their legend.
    if (state == 1 && lamp.onText[0] != '\0') lamp.legend = lamp.onText;
    if (state == 0 && lamp.offText[0] != '\0') lamp.legend = lamp.offText;
    // Flash-flagged lamps are handled wholly by FlashRules, including their sounds.
    if (HasFlashFlag(lamp)) {
        FlashRules(lamp, state, ctx);
        return;
    }
    SteadyColour(lamp, state, ctx);
    // Silent on the first evaluation (lastState -1) and while the state is unchanged.
    if (lamp.lastState != state && lamp.lastState != -1) StateSound(lamp, state, ctx);
    lamp.lastState = state;
}

void EvaluateLamp(AnnunLamp& lamp, LampContext& ctx) {
    switch (lamp.kind) {
        case LampKind::None:
            return;
        case LampKind::ComConnect:
            // Lamp 1 follows the network link whether or not the simulator is connected.
            SetLamp(lamp, ctx.netConnected ? 1 : 0, ctx);
            return;
        case LampKind::IntConnect:
            // Lamp 2 reads variable 271 even while the simulator is away.
            ConnectionLamp(lamp, ctx.vars->GetInt(lamp.variable) != 0, "INT CONNECT", ctx);
            return;
        case LampKind::SimConnect:
            ConnectionLamp(lamp, ctx.simConnected, "SIM CONNECT", ctx);
            return;
        case LampKind::PlaceHolder:
            SetLegend(lamp, " ");
            lamp.colour = kGray;
            return;
        default:
            break;
    }
    // The valve lamps get their legend rewritten at every paint, before the simulator check.
    if (lamp.number == kLampValve1 || lamp.number == kLampValve2)
        SetLegend(lamp, StartingLegend(lamp.number));
    // Every kind below this point depends on the simulator; without it these lamps go gray through
    // Disconnected.
    if (!ctx.simConnected) {
        Disconnected(lamp);
        return;
    }
    switch (lamp.kind) {
        case LampKind::Standard:
            SetLamp(lamp, StandardState(lamp, ctx) ? 1 : 0, ctx);
            break;
        case LampKind::AcType: {
            const std::string type = ctx.vars->GetText();
            // Empty text leaves the previous legend and colour in place.
            if (type.empty()) break;
            if (type == "EMPTY") {
                SetLegend(lamp, "A/C TYPE: N/A");
                lamp.colour = kYellow;
            } else {
                SetLegend(lamp, rt::Format("TYPE: %s", type.c_str()));
                lamp.colour = kGreen;
            }
            break;
        }
        case LampKind::Gear:
            GearLamp(lamp, ctx);
            break;
        case LampKind::Flaps: {
            // Example: 0.375 gives 37.5, shown as "FLAPS:  37%" with state 1; only exactly 0 gives
            // state 0.
            const double percent = ctx.vars->GetReal(lamp.variable) * 100.0;
            SetLegend(lamp, rt::Format("FLAPS: %3d%%", TruncToInt(percent)));
            SetLamp(lamp, percent == 0.0 ? 0 : 1, ctx);
            break;
        }
        case LampKind::Latitude:
        case LampKind::Longitude: {
            lamp.colour = kGreen;
            const double deg = ForDegrees(ctx.vars->GetReal(lamp.variable));
            const bool lat = lamp.kind == LampKind::Latitude;
            const char* format = lat ? (deg < 0 ? "LAT: %7.3fS" : "LAT: %7.3fN")
                                     : (deg < 0 ? "LON: %7.3fW" : "LON: %7.3fE");
            SetLegend(lamp, rt::Format(format, deg < 0 ? -deg : deg));
            break;
        }
        case LampKind::VSpeed: {
            const int speed = ctx.vars->GetInt(lamp.variable);
            const std::string_view name = StartingLegend(lamp.number);
            // Below 10 the speed is shown as N/A in the off colour. Example: V1 at 142 shows "V1:
            // 142" in the on colour. This path does not go through SetLamp, so it never sounds or
            // flashes.
            if (speed < 10) {
                lamp.colour = lamp.offColour;
                SetLegend(lamp, std::string(name) + ": N/A");
            } else {
                lamp.colour = lamp.onColour;
                SetLegend(lamp, std::string(name) + rt::Format(": %3d", speed));
            }
            break;
        }
        case LampKind::Fuel:
            FuelLamp(lamp, ctx);
            break;
        case LampKind::AutoBrake:
            AutoBrakeLamp(lamp, ctx);
            break;
        case LampKind::ApuVoltage:
            ApuVoltageLamp(lamp, ctx);
            break;
        default:
            break;
    }
}

}  // namespace annun
