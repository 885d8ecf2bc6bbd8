/*
 * Checks the split-flap board: how characters map to flap positions, how one flap turns frame by
 * frame, the layout built for a 1000 x 800 board, how a row's text is set and drawn, and the phase
 * names. A flap shows image 5 x character + step, where steps 0 to 3 show the current character
 * turning and step 4 shows a character at rest. StepFlap advances one frame and reports whether
 * the flap moved. SetBoardText only sets targets; the flaps then turn through StepFlap or through
 * DrawBoard, which draws every flap and steps it.
 */
#include "flipdeck/board.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using flip::Flap;

// Digits map to 0 to 9, A to Z to 11 to 36 and the dot to 37; anything else, lower case included,
// is kBlank.
int Char(char c) {
    return flip::FlapCharacter(c);
}

// The images a flap shows frame by frame until it comes to rest (at most limit frames).
std::vector<int> Turn(Flap& flap, int limit = 500) {
    std::vector<int> images;
    while (flip::StepFlap(flap) && static_cast<int>(images.size()) < limit)
        images.push_back(flip::FlapImage(flap));
    return images;
}

// Five images per character: 5 x 12 + 4 = 64 is B at rest.
int Image(int character, int step) {
    return 5 * character + step;
}

TEST(FlapCharacters, MapsTheSetAndBlanksTheRest) {
    EXPECT_EQ(Char('0'), 0);
    EXPECT_EQ(Char('9'), 9);
    EXPECT_EQ(Char('A'), 11);
    EXPECT_EQ(Char('Z'), 36);
    EXPECT_EQ(Char('.'), 37);
    for (char c : {' ', 'a', 'z', '\n', '-', '\0', '\xff'}) EXPECT_EQ(Char(c), flip::kBlank) << +c;
}

TEST(FlapStepping, BlankToAShowsTheBlanksLeafFourFramesThenA) {
    Flap flap;
    // A new flap rests on the blank at step 4, and with no change of target StepFlap reports no
    // movement.
    EXPECT_EQ(flip::FlapImage(flap), Image(flip::kBlank, 4)) << "a new flap is a blank at rest";
    EXPECT_FALSE(flip::StepFlap(flap)) << "at rest on its target it does not move";
    flap.target = Char('A');
    // The blank shows as character 10: its four turning frames, then A at rest, five frames in
    // all.
    EXPECT_EQ(Turn(flap), (std::vector<int>{Image(10, 0), Image(10, 1), Image(10, 2), Image(10, 3),
                                            Image(Char('A'), 4)}));
    EXPECT_EQ(flap.current, Char('A'));
}

TEST(FlapStepping, FramesPerChange) {
    struct Case {
        int kind;
        char from, to;
        size_t frames;
    };
    // Each character passed costs five frames. A text flap cycles 0..9, blank, A..Z, dot and
    // wraps, so Z (36) to blank passes 36, 37 and 0 to 9: twelve characters, 60 frames. A clock
    // flap cycles 0..9 and the blank, so 9 to 0 passes 9 and the blank (10 frames) and 0 to 9
    // passes nine characters (45 frames).
    const Case cases[] = {
        {flip::kTextFlap, ' ', 'B', 10},
        {flip::kTextFlap, '.', '9', 50},  // wraps from "." to "0"
        {flip::kTextFlap, 'Z', ' ', 5 * 12},
        {flip::kTextFlap, 'A', 'A', 0},
        {flip::kClockFlap, '9', '0', 10},
        {flip::kClockFlap, '0', '9', 45},
    };
    for (const Case& c : cases) {
        Flap flap;
        flap.kind = c.kind;
        // Puts the flap at rest on the start character before the new target is given.
        flap.current = flap.target = Char(c.from);
        flap.target = Char(c.to);
        const std::vector<int> images = Turn(flap);
        EXPECT_EQ(images.size(), c.frames) << c.from << " to " << c.to;
        EXPECT_EQ(flap.current, Char(c.to));
        // Every change ends at rest, on step 4.
        EXPECT_EQ(flap.step, 4);
    }
}

TEST(FlapStepping, AClockFlapPassesTheBlankBetweenNineAndZero) {
    Flap flap;
    flap.kind = flip::kClockFlap;
    flap.current = 9;
    flap.target = 0;
    // Frames 0 to 3 turn the 9, frame 4 is the blank at rest, frames 5 to 8 turn the blank, and
    // frame 9 is 0 at rest.
    const std::vector<int> images = Turn(flap);
    ASSERT_EQ(images.size(), 10u);
    EXPECT_EQ(images[0], Image(9, 0)) << "9 turning";
    EXPECT_EQ(images[4], Image(flip::kBlank, 4)) << "the blank at rest";
    EXPECT_EQ(images[5], Image(flip::kBlank, 0)) << "the blank turning";
    EXPECT_EQ(images[9], Image(0, 4));
}

TEST(FlapStepping, TextFlapTurnsFromDotToZero) {
    Flap flap;
    flap.current = flip::kDot;
    flap.target = 0;
    const std::vector<int> images = Turn(flap);
    EXPECT_EQ(images.front(), Image(flip::kDot, 0));
    EXPECT_EQ(images.back(), Image(0, 4));
    // The dot's first turning image must still lie inside the image range.
    EXPECT_LT(images.front(), flip::kFlapImageCount);
}

struct BoardTest : ::testing::Test {
    std::unique_ptr<flip::Board> board = std::make_unique<flip::Board>();
    // Every test starts from a board built for a 1000 x 800 window.
    void SetUp() override { flip::BuildBoard(*board, 1000, 800); }
    // Writes each flap's target back as a character: _ for the blank, . for the dot, digits as
    // they are, and letters with A at 11.
    std::string Targets(int field, int row) const {
        std::string s;
        const auto& f = board->field[field];
        for (int j = 0; j < f.flapsPerRow; ++j) {
            const int t = f.row[row].flaps[j].target;
            s.push_back(t == flip::kBlank ? '_'
                        : t == flip::kDot ? '.'
                        : t < 10          ? '0' + t
                                          : 'A' + t - 11);
        }
        return s;
    }
};

TEST_F(BoardTest, LayoutOfTheFields) {
    const auto& call = board->field[flip::kCallSignColumn];
    // Call signs take 11 rows of 15 flaps spaced 20 pixels apart from x 77. Row 0 sits 0.24 of the
    // height below the top (800 - 192 = 608), and each row steps down 0.06 of the height, 48
    // pixels, so row 3 is at 800 - 0.42 x 800 = 464.
    EXPECT_EQ(call.rows, 11);
    EXPECT_EQ(call.flapsPerRow, 15);
    EXPECT_FLOAT_EQ(call.row[0].flaps[0].x, 77.0f);
    EXPECT_FLOAT_EQ(call.row[0].flaps[2].x, 77.0f + 40.0f);
    EXPECT_FLOAT_EQ(call.row[0].flaps[0].y, 800.0f - 0.24f * 800.0f);
    EXPECT_FLOAT_EQ(call.row[3].flaps[0].y, 800.0f - (0.24f + 0.18f) * 800.0f);
    const auto& phase = board->field[flip::kPhaseColumn];
    EXPECT_EQ(phase.flapsPerRow, 12);
    EXPECT_FLOAT_EQ(phase.row[0].flaps[0].x, 589.0f);
    const auto& minutes = board->field[flip::kClockMinutes];
    // The minutes are one row of two clock flaps, 0.91 of the height down: y 72.
    EXPECT_EQ(minutes.rows, 1);
    EXPECT_EQ(minutes.flapsPerRow, 2);
    EXPECT_EQ(minutes.row[0].flaps[1].kind, flip::kClockFlap);
    EXPECT_FLOAT_EQ(minutes.row[0].flaps[0].y, 800.0f * (1.0f - 0.91f));
}

TEST_F(BoardTest, SetBoardTextSetsTargetsAndBlanksTheRest) {
    // Lower case, the space and the newline become blank flaps, while RowText still gives back the
    // text as it was set.
    flip::SetBoardText(board->field[flip::kCallSignColumn], 2, "dlh 4.A\n9");
    EXPECT_EQ(Targets(flip::kCallSignColumn, 2), "____4.A_9______");
    EXPECT_EQ(flip::RowText(board->field[flip::kCallSignColumn], 2), "dlh 4.A\n9");
    flip::SetBoardText(board->field[flip::kText4Column], 0, "B7377777");
    EXPECT_EQ(Targets(flip::kText4Column, 0), "B737") << "cut at the field's flaps";
    // A text of 80 characters is kept as 49.
    flip::SetBoardText(board->field[flip::kCallSignColumn], 2, std::string(80, 'X'));
    EXPECT_EQ(flip::RowText(board->field[flip::kCallSignColumn], 2).size(), 49u);
    flip::SetBoardText(board->field[flip::kClockHours], 0, "1A");
    EXPECT_EQ(Targets(flip::kClockHours, 0), "1_") << "a clock flap knows no letters";
}

TEST_F(BoardTest, ARowOutsideTheFieldEndsTheProcess) {
    // Row 11 of the 11-row phase field, row 1 of the one-row clock and row -1 all end the process;
    // the exit status is 2234 & 0xFF = 186.
    EXPECT_EXIT(flip::SetBoardText(board->field[flip::kPhaseColumn], 11, "X"),
                ::testing::ExitedWithCode(2234 & 0xFF), "");
    EXPECT_EXIT(flip::SetBoardText(board->field[flip::kClockHours], 1, "1"),
                ::testing::ExitedWithCode(2234 & 0xFF), "");
    EXPECT_EXIT(flip::SetBoardText(board->field[flip::kPhaseColumn], -1, "X"),
                ::testing::ExitedWithCode(2234 & 0xFF), "");
}

struct Recorder : flip::SpriteSink {
    std::vector<flip::Sprite> sprites;
    // Keeps every sprite that DrawBoard hands over, in order.
    void Draw(const flip::Sprite& s) override { sprites.push_back(s); }
};

TEST_F(BoardTest, DrawBoardDrawsBackgroundThenEveryFlapAndReportsMovement) {
    board->background = 200;
    Recorder rec;
    // A blank board at rest still draws but reports no movement.
    EXPECT_FALSE(flip::DrawBoard(*board, &rec)) << "a blank board at rest";
    // One background, then 11 rows of 15 + 4 + 4 + 12 + 4 = 39 flaps (429), then two hour and two
    // minute flaps: 434 sprites.
    ASSERT_EQ(rec.sprites.size(), 1u + 11 * (15 + 4 + 4 + 12 + 4) + 2 + 2);
    const flip::Sprite& bg = rec.sprites[0];
    EXPECT_EQ(bg.texture, 200);
    EXPECT_FLOAT_EQ(bg.cx, 500.0f);
    EXPECT_FLOAT_EQ(bg.cy, 400.0f);
    // The background is centred on the window and drawn at 1010 x 848, larger than the 1000 x 800
    // board.
    EXPECT_FLOAT_EQ(bg.w, 1010.0f);
    EXPECT_FLOAT_EQ(bg.h, 848.0f);
    const flip::Sprite& flap = rec.sprites[1];
    // The first flap sprite uses the blank-at-rest image as its texture and is 20 x 40 pixels at x
    // 77, with u from 0.2 across 0.6 of the width.
    EXPECT_EQ(flap.texture, Image(flip::kBlank, 4));
    EXPECT_FLOAT_EQ(flap.u, 0.2f);
    EXPECT_FLOAT_EQ(flap.uw, 0.6f);
    EXPECT_FLOAT_EQ(flap.vh, 1.0f);
    EXPECT_FLOAT_EQ(flap.w, 20.0f);
    EXPECT_FLOAT_EQ(flap.h, 40.0f);
    EXPECT_FLOAT_EQ(flap.cx, 77.0f);

    flip::SetBoardText(board->field[flip::kCallSignColumn], 0, "A");
    int frames = 0;
    while (flip::DrawBoard(*board, nullptr)) ++frames;
    EXPECT_EQ(frames, 5);
    rec.sprites.clear();
    flip::DrawBoard(*board, &rec);
    EXPECT_EQ(rec.sprites[1].texture, Image(Char('A'), 4));
}

TEST(PhaseNames, ByCode) {
    struct Case {
        int code;
        const char* name;
    };
    const Case cases[] = {{128, "INITIAL"},     {129, "UNDEFINED"}, {130, "FLIGHT PLAN"},
                          {132, "PUSHBACK"},    {133, "PUSHBACK"},  {135, "TAXI RDY"},
                          {136, "TAXIING"},     {145, "TAXIING"},   {138, "TAKING OFF"},
                          {143, "ROLLING OUT"}, {146, "SHUT DOWN"}, {147, "UNDEFINED"},
                          {0, "UNDEFINED"},     {-136, "UNDEFINED"}};
    // Codes 132 and 133 share a name, as do 136 and 145; 129, codes past 146, 0 and negative codes
    // are UNDEFINED.
    for (const Case& c : cases) EXPECT_STREQ(flip::PhaseName(c.code), c.name) << c.code;
}

}  // namespace
