// The annunciator's 76 lamps: each lamp's record, the table that says what it shows,
// and the routines that turn shared variables into a lamp's colour and legend,
// flashing and announcements included.
#pragma once

#include <array>
#include <string_view>

#include "annunciator/announce.h"
#include "annunciator/vars.h"

namespace annun {

// Lamp colours; the names are those the configuration accepts.
enum ColourCode : int {
    kRed = 1,
    kBlue = 2,
    kGreen = 3,
    kYellow = 4,
    kGray = 5,
    kWhite = 6,
    kOrange = 8,
    kViolet = 9,
    kSienna = 10,
};

constexpr int kLampCount = 76;
constexpr int kFlashToggles = 10;
constexpr int kStateMoving = 2;  // the GEAR lamp's third state

// How a lamp is evaluated at each paint.
enum class LampKind {
    None,         // the blank lamp of an empty place
    Standard,     // a variable's condition through SetLamp
    ComConnect,   // lamp 1
    IntConnect,   // lamp 2
    SimConnect,   // lamp 3
    AcType,       // lamp 4
    Gear,         // lamp 5
    Flaps,        // lamp 6
    Latitude,     // lamp 23
    Longitude,    // lamp 24
    VSpeed,       // lamps 31 to 33
    Fuel,         // lamps 39, 48, 49
    AutoBrake,    // lamp 50
    ApuVoltage,   // lamp 51
    PlaceHolder,  // lamp 56
};

// When a standard lamp's state is 1.
enum class Condition { NotZero, Bit };

// Which fuel thresholds a fuel lamp uses.
enum class FuelSide { Total, Right, Left };

struct FuelThresholds {
    std::array<int, 3> critical{500, 500, 500};  // by FuelSide
    std::array<int, 3> low{1000, 1000, 1000};
};

// The blink of lamps 2 and 3, which follow their connection on their own.
struct ConnectionBlink {
    bool blinking = false;
    int count = 0;
    int lastColour = kYellow;
};

struct AnnunLamp {
    LampKind kind = LampKind::None;
    int colour = kGray;
    int offColour = kGray;
    int onColour = kGreen;
    int lastColour = -1;
    int flashCount = 0;
    int lastState = -1;
    int horizAdj = 0;
    bool flashOn = false, flashOff = false, flashWhileOn = false, flashWhileOff = false;
    bool flashing = false;
    bool configured = false;
    std::array<char, 300> onSound{};
    std::array<char, 300> offSound{};
    std::array<char, 100> onText{};
    std::array<char, 100> offText{};
    std::array<char, 100> legend{};
    // What the kind reads: the variable, the bit of a Bit condition, the fuel side.
    int variable = -1;
    Condition condition = Condition::NotZero;
    int bit = 0;
    FuelSide fuel = FuelSide::Total;
    int number = 0;  // 1..76; 0 for the blank lamp
    ConnectionBlink blink;
};

using LampTable = std::array<AnnunLamp, kLampCount>;

// Every lamp with its defaults and starting legend, as at start-up before the
// configuration is read.
void InitLampTable(LampTable& table);
// The lamp painted for an empty place: gray, "UNUSED", evaluated by nothing.
AnnunLamp BlankLamp();
// The legend a lamp starts with.
std::string_view StartingLegend(int number);

// What the handlers see besides the lamp.
struct LampContext {
    VarAccess* vars = nullptr;
    Announcer* announcer = nullptr;
    bool simConnected = false;  // the watch thread's reading of variable 270
    bool netConnected = false;  // the node's link with the manager
    FuelThresholds fuel;
};

bool HasFlashFlag(const AnnunLamp& lamp);
void SetLamp(AnnunLamp& lamp, int state, LampContext& ctx);
void StopFlash(AnnunLamp& lamp, int state);
// The lamp's handler: colour and legend from the shared variables.
void EvaluateLamp(AnnunLamp& lamp, LampContext& ctx);

}  // namespace annun
