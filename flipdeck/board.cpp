/*
 * Turns traffic records into rows of split-flap characters and animates them. MergeTrafficRecord
 * fills BoardEntry slots. AgeAndShowEntries turns those entries into row texts through
 * SetBoardText, which sets each flap's atomic target. DrawBoard, called once a frame, steps every
 * flap towards its target and emits one sprite per flap. Entry i maps to row i of every column
 * field; an entry with a negative identifier is live, and 0 marks a free one.
 */
#include "flipdeck/board.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "runtime/fixedtext.h"

namespace flip {

namespace {

// Placement of one field: left and top are fractions of the window, rows lie kRowPitch apart and
// flaps kFlapWidth apart.
struct FieldLayout {
    int rows, flaps;
    float left, top;
    int kind;
};

// In the order of FieldIndex.
constexpr std::array<FieldLayout, kFieldCount> kLayout{{
    {11, 15, 0.077f, 0.24f, kTextFlap},  // call sign
    {11, 4, 0.394f, 0.24f, kTextFlap},   // text 3
    {11, 4, 0.491f, 0.24f, kTextFlap},   // text 2
    {11, 12, 0.589f, 0.24f, kTextFlap},  // phase
    {11, 4, 0.847f, 0.24f, kTextFlap},   // text 4
    {1, 2, 0.05f, 0.91f, kClockFlap},    // clock hours
    {1, 2, 0.1f, 0.91f, kClockFlap},     // clock minutes
}};

constexpr float kFlapWidth = 0.02f;
constexpr float kFlapHeight = 0.05f;
constexpr float kRowPitch = 0.06f;

// Clock flaps wrap after 11 characters, text flaps after 38.
int CycleOf(const Flap& flap) {
    return flap.kind == kClockFlap ? kClockCycle : kTextCycle;
}

struct PhaseNameEntry {
    int code;
    const char* name;
};
// The final null entry is skipped by PhaseName. Codes not listed, such as kPhaseDrop (129), give
// "UNDEFINED".
constexpr std::array<PhaseNameEntry, 19> kPhaseNames{{
    {128, "INITIAL"},    {130, "FLIGHT PLAN"}, {131, "CLEARANCE"},   {132, "PUSHBACK"},
    {133, "PUSHBACK"},   {134, "START UP"},    {135, "TAXI RDY"},    {136, "TAXIING"},
    {137, "HOLDING"},    {138, "TAKING OFF"},  {139, "DEPARTING"},   {140, "ENROUTE"},
    {141, "IN PATTERN"}, {142, "LANDING"},     {143, "ROLLING OUT"}, {144, "GO AROUND"},
    {145, "TAXIING"},    {146, "SHUT DOWN"},   {0, nullptr},
}};

std::string Upper(std::string_view s) {
    std::string out(s);
    // Casting to unsigned char keeps toupper defined for bytes above 127.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

void StorePhase(BoardEntry& e, int code) {
    e.phase = code;
    rt::CopyText(e.phaseName, Upper(PhaseName(code)));
}

}  // namespace

int FlapCharacter(char c) {
    if (c == '.') return kDot;
    // '7' gives 7, 'A' gives 11, 'Z' gives 36; a space or a lower-case letter gives the blank.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return 11 + (c - 'A');
    return kBlank;
}

bool StepFlap(Flap& flap) {
    const int target = flap.target.load(std::memory_order_relaxed);
    // A flap at rest on its target stays still; otherwise it keeps turning, even if the target
    // changes mid-turn.
    if (flap.step == kRestStep && target == flap.current) return false;
    // Five calls move one character. From blank at rest with target 'A' (11), the first call wraps
    // step 5 to 0 and sets current to 11. Four more calls bring step to 4, where the flap rests.
    if (++flap.step == kStepsPerCharacter) {
        flap.step = 0;
        if (++flap.current >= CycleOf(flap)) flap.current = 0;
    }
    return true;
}

int FlapImage(const Flap& flap) {
    int character = flap.current;
    // While turning, current already names the next character, so the image belongs to the one
    // before it, with wrap. A text flap at current 0, step 2 shows image 5 x 37 + 2 = 187; at
    // rest, current 11 shows image 59.
    if (flap.step != kRestStep) character = (character == 0 ? CycleOf(flap) : character) - 1;
    return kStepsPerCharacter * character + flap.step;
}

void BuildBoard(Board& board, int w, int h) {
    const float W = static_cast<float>(w), H = static_cast<float>(h);
    board.windowWidth = W;
    board.windowHeight = H;
    for (int f = 0; f < kFieldCount; ++f) {
        const FieldLayout& l = kLayout[f];
        Field& field = board.field[f];
        field.rows = l.rows;
        field.flapsPerRow = l.flaps;
        for (int r = 0; r < kMaxRows; ++r) {
            Row& row = field.row[r];
            row.text.fill('\0');
            for (int j = 0; j < kMaxFlapsPerRow; ++j) {
                Flap& flap = row.flaps[j];
                // x and y are pixels while width and height stay fractions. At 1000 x 500,
                // call-sign flap 2 of row 1 sits at x = 77 + 40 = 117 and y = 500 - 0.30 x 500 =
                // 350.
                flap.x = l.left * W + kFlapWidth * W * j;
                flap.y = H - (l.top + kRowPitch * r) * H;
                flap.width = kFlapWidth;
                flap.height = kFlapHeight;
                flap.kind = l.kind;
                flap.target.store(kBlank, std::memory_order_relaxed);
                flap.step = kRestStep;
                flap.current = kBlank;
            }
        }
    }
}

void SetBoardText(Field& field, int row, std::string_view text) {
    if (row < 0 || row >= field.rows || row >= kMaxRows) plat::ExitProcess(2234);
    Row& r = field.row[row];
    rt::CopyText(r.text, text);
    const std::string_view kept = rt::TextOf(r.text);
    for (int j = 0; j < field.flapsPerRow; ++j) {
        Flap& flap = r.flaps[j];
        // Characters beyond the flaps stay in the row text but are not shown; a newline or any
        // unmapped character becomes the blank.
        int target = j < static_cast<int>(kept.size()) ? FlapCharacter(kept[j]) : kBlank;
        // A clock flap turns through the digits and the blank only.
        if (target >= CycleOf(flap)) target = kBlank;
        flap.target.store(target, std::memory_order_relaxed);
    }
}

std::string_view RowText(const Field& field, int row) {
    if (row < 0 || row >= field.rows || row >= kMaxRows) return {};
    return rt::TextOf(field.row[row].text);
}

bool DrawBoard(Board& board, SpriteSink* sink) {
    const float W = board.windowWidth, H = board.windowHeight;
    // The background is centred and stretched slightly past the window, to 1.01 W by 1.06 H.
    if (sink != nullptr && board.background >= 0)
        sink->Draw(Sprite{board.background, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f * W, 0.5f * H, 1.01f * W,
                          1.06f * H});
    bool moved = false;
    for (Field& field : board.field) {
        for (int r = 0; r < field.rows; ++r) {
            for (int j = 0; j < field.flapsPerRow; ++j) {
                Flap& flap = field.row[r].flaps[j];
                // Every flap steps even without a sink, so the result tells whether any flap is
                // still turning.
                moved |= StepFlap(flap);
                // Flap images use the middle 60 % of the texture's width (u from 0.2 to 0.8).
                if (sink != nullptr)
                    sink->Draw(Sprite{FlapImage(flap), 0.2f, 0.0f, 0.6f, 1.0f, flap.x, flap.y,
                                      flap.width * W, flap.height * H});
            }
        }
    }
    return moved;
}

const char* PhaseName(int code) {
    for (const auto& p : kPhaseNames)
        if (p.name != nullptr && p.code == code) return p.name;
    return "UNDEFINED";
}

void MergeTrafficRecord(const rt::TrafficRecord& record, Entries& entries, int64_t now) {
    // A record of an aircraft to be dropped is ignored: it takes no row, and a listed
    // aircraft that reports it ages out 10 s after its last other record.
    if (record.phase == kPhaseDrop) return;
    // Looks for an existing entry by identifier first; a new aircraft takes the first free entry,
    // or is dropped when all 11 are in use.
    BoardEntry* entry = nullptr;
    for (BoardEntry& e : entries)
        if (e.identifier == record.identifier) {
            entry = &e;
            break;
        }
    if (entry != nullptr) {
        entry->age = 0;
        // Every record of a known aircraft resets its age, but its phase and texts are refreshed
        // at most once per 13 s.
        if (now - entry->lastUpdate < 13) return;
        entry->lastUpdate = now;
        if (entry->phase != record.phase) StorePhase(*entry, record.phase);
    } else {
        for (BoardEntry& e : entries)
            if (e.identifier == 0) {
                entry = &e;
                break;
            }
        if (entry == nullptr) return;
        entry->age = 0;
        // shown 0 makes the next AgeAndShowEntries write all five columns of this row.
        entry->shown = 0;
        entry->identifier = record.identifier;
        entry->lastUpdate = now;
        StorePhase(*entry, record.phase);
    }
    // Texts are taken up to their terminator or the end of their record field,
    // then cut to the entry's field.
    rt::CopyText(entry->callSign, rt::TextOf(record.callSign));
    rt::CopyText(entry->text2, rt::TextOf(record.text2));
    rt::CopyText(entry->text3, rt::TextOf(record.text3));
    rt::CopyText(entry->text4, rt::TextOf(record.text4));
}

void AgeAndShowEntries(Entries& entries, Board& board) {
    auto& f = board.field;
    // Free entries age too; only live ones are checked below.
    for (BoardEntry& e : entries) ++e.age;
    for (int i = 0; i < kEntryCount; ++i) {
        BoardEntry& e = entries[i];
        if (e.identifier >= 0) continue;
        // An age above 9 means ten or more ticks without a record; the entry is freed and its row
        // blanked.
        if (e.age > 9 || e.phase == kPhaseDrop) {
            e.identifier = 0;
            e.phaseName.fill('\0');
            for (int column :
                 {kCallSignColumn, kText2Column, kText3Column, kText4Column, kPhaseColumn})
                SetBoardText(f[column], i, "");
            continue;
        }
        // On rows already shown only the phase and text 4 are refreshed; the call sign and texts 2
        // and 3 are written once, when the entry is first shown.
        if (RowText(f[kPhaseColumn], i) != rt::TextOf(e.phaseName))
            SetBoardText(f[kPhaseColumn], i, rt::TextOf(e.phaseName));
        if (RowText(f[kText4Column], i) != rt::TextOf(e.text4))
            SetBoardText(f[kText4Column], i, rt::TextOf(e.text4));
    }
    for (int j = 0; j < kEntryCount; ++j) {
        BoardEntry& e = entries[j];
        if (e.identifier >= 0 || e.shown != 0) continue;
        // The phase name ends in a newline: one more blank flap.
        SetBoardText(f[kPhaseColumn], j, std::string(rt::TextOf(e.phaseName)) + "\n");
        // Call signs are upper-cased so that lower-case letters show as letters, not blanks.
        SetBoardText(f[kCallSignColumn], j, Upper(rt::TextOf(e.callSign)));
        SetBoardText(f[kText2Column], j, rt::TextOf(e.text2));
        SetBoardText(f[kText3Column], j, rt::TextOf(e.text3));
        SetBoardText(f[kText4Column], j, rt::TextOf(e.text4));
        e.shown = 1;
    }
}

void UpdateClock(ClockState& clock, Board& main, Board* second, const plat::LocalTime& now) {
    // The clock is rewritten only when the minute differs from the one last shown.
    if (now.minute == clock.shownMinute) return;
    char hours[8], minutes[8];
    // Two digits with a leading zero: hour 7 becomes "07".
    std::snprintf(hours, sizeof hours, "%02d", now.hour);
    std::snprintf(minutes, sizeof minutes, "%02d", now.minute);
    for (Board* b : {&main, second}) {
        if (b == nullptr) continue;
        SetBoardText(b->field[kClockHours], 0, hours);
        SetBoardText(b->field[kClockMinutes], 0, minutes);
    }
    clock.shownMinute = now.minute;
}

void ShowTestPattern(Board& main, Board* second) {
    struct Pattern {
        const char* texts[5];
    };
    // Call sign, text 3, text 2, phase, text 4.
    constexpr Pattern kMain{{"ABCDEFGHIJKLMNO", "PQRS", "TUVW", "XYZ 12345678", "9.AB"}};
    constexpr Pattern kSecond{{"1234567890 ABCD", "EFGH", "IJKL", "MNOPQRSTUVWX", "YZ.1"}};
    constexpr std::array<FieldIndex, 5> kColumns{kCallSignColumn, kText3Column, kText2Column,
                                                 kPhaseColumn, kText4Column};
    // Rows 0 to 5, six in all, on every column; each space shows as a blank.
    for (int r = 0; r <= 5; ++r)
        for (size_t c = 0; c < kColumns.size(); ++c) {
            SetBoardText(main.field[kColumns[c]], r, kMain.texts[c]);
            if (second != nullptr) SetBoardText(second->field[kColumns[c]], r, kSecond.texts[c]);
        }
}

}  // namespace flip
