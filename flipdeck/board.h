// The split-flap board: fields of flaps that turn one step a frame towards their
// target characters, the board entries that hold the listed aircraft, and the clock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

#include "platform/process.h"
#include "runtime/traffic.h"

namespace flip {

// Flap characters: 0..9 the digits, 10 blank, 11..36 "A".."Z", 37 ".".
constexpr int kBlank = 10;
constexpr int kDot = 37;
constexpr int kTextCycle = 38;   // a text flap passes all 38 characters
constexpr int kClockCycle = 11;  // a clock flap passes the digits and the blank
constexpr int kRestStep = 4;
constexpr int kStepsPerCharacter = 5;
constexpr int kFlapImageCount = kTextCycle * kStepsPerCharacter;  // texture indexes 0..189

enum FlapKind : int { kTextFlap = 1, kClockFlap = 2 };

// "." to 37, digits and capital letters to their index, anything else to the blank.
int FlapCharacter(char c);

// One character cell. The target is written by the board thread and read by the
// render loop; step and current belong to the render loop alone.
struct Flap {
    float x = 0.0f, y = 0.0f;  // centre in window pixels, origin bottom-left
    float width = 0.02f, height = 0.05f;
    int kind = kTextFlap;
    std::atomic<int> target{kBlank};
    int step = kRestStep;
    int current = kBlank;
};

// Advances a flap one frame; true when it moved.
bool StepFlap(Flap& flap);
// Texture index of the image the flap shows now: 5 x character + step.
int FlapImage(const Flap& flap);

constexpr int kMaxRows = 11;
constexpr int kMaxFlapsPerRow = 15;
constexpr size_t kRowTextSize = 50;  // up to 49 characters

struct Row {
    std::array<char, kRowTextSize> text{};
    std::array<Flap, kMaxFlapsPerRow> flaps;
};

struct Field {
    int rows = 0;
    int flapsPerRow = 0;
    std::array<Row, kMaxRows> row;
};

enum FieldIndex : int {
    kCallSignColumn = 0,
    kText3Column,
    kText2Column,
    kPhaseColumn,
    kText4Column,
    kClockHours,
    kClockMinutes,
    kFieldCount
};

constexpr int kEntryCount = 11;

// One listed aircraft; entry i is row i of the board.
struct BoardEntry {
    int64_t lastUpdate = 0;  // seconds
    int32_t identifier = 0;  // 0: free
    int age = 0;             // seconds since the last delivery
    uint8_t shown = 0;
    int32_t phase = 0;
    std::array<char, 16> callSign{};
    std::array<char, 5> text2{};
    std::array<char, 5> text3{};
    std::array<char, 4> text4{};
    std::array<char, 30> phaseName{};
};

using Entries = std::array<BoardEntry, kEntryCount>;

struct Board {
    std::array<Field, kFieldCount> field;
    Entries entries;
    int background = -1;  // texture index of the board's background picture
    float windowWidth = 0.0f, windowHeight = 0.0f;
};

// Lays out the seven fields for a window of w x h pixels; every flap a blank at rest.
void BuildBoard(Board& board, int w, int h);

// Sets the targets of a row from a text (at most 49 characters are kept); flaps
// beyond the text turn to blank. A row outside the field ends the process with 2234.
void SetBoardText(Field& field, int row, std::string_view text);
std::string_view RowText(const Field& field, int row);

// One sprite of the board: a texture, the part of it (u, v, width, height as
// fractions) and where it goes (centre and size in window pixels, origin bottom-left).
struct Sprite {
    int texture = -1;
    float u = 0.0f, v = 0.0f, uw = 1.0f, vh = 1.0f;
    float cx = 0.0f, cy = 0.0f, w = 0.0f, h = 0.0f;
};

class SpriteSink {
  public:
    virtual ~SpriteSink() = default;
    virtual void Draw(const Sprite& sprite) = 0;
};

// Draws the background and every flap, advancing each flap one step; true when any
// flap moved. With no sink the flaps advance without drawing.
bool DrawBoard(Board& board, SpriteSink* sink);

// "TAXIING", "TAKING OFF", ...; "UNDEFINED" for an unknown code.
const char* PhaseName(int code);
constexpr int kPhaseDrop = 129;

// Takes one traffic record into a board's entries at the time now (seconds).
void MergeTrafficRecord(const rt::TrafficRecord& record, Entries& entries, int64_t now);
// The once-a-second ageing of the entries and the showing of their rows.
void AgeAndShowEntries(Entries& entries, Board& board);

// The minute last shown on the clock (0 at start).
struct ClockState {
    int shownMinute = 0;
};
// Sets both boards' clocks when the minute of the local time changed.
void UpdateClock(ClockState& clock, Board& main, Board* second, const plat::LocalTime& now);

// Rows 0..5 of the boards filled with every flap character (debug topic "flipdeck").
void ShowTestPattern(Board& main, Board* second);

}  // namespace flip
