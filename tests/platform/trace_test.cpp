// The draw trace: the parser on a hand-written trace, and the writer's records read back.
#include "platform/trace.h"

#include <gtest/gtest.h>

#include "drawtrace.h"
#include "testenv.h"

namespace {

using drawtrace::Frame;
using drawtrace::Trace;

// Two windows drawing in turn; texts with blanks and quotes; a sprite whose name has a
// blank; a line that is no record; the start of a frame not yet ended.
constexpr const char* kTrace =
    "sprite \"Combo\" 500.00 400.00 1000.00 800.00 0.000 0.000 1.000 1.000\n"
    "text -2 12.50 100.00 0.021 \"ACT RTE\"\n"
    "text 1 40.00 80.25 0.035 \"SAY \"HI\" \"\n"
    "frame 1 Flipdeck\n"
    "text 5 1.00 2.00 0.010 \"  \"\n"
    "sprite \"Flaps 511.png\" 77.00 608.00 20.00 40.00 0.720 0.210 0.190 0.060\n"
    "frame 1 TitleWin\n"
    "garbage\n"
    "text 3 1.00 2.00 0.010 missing quotes\n"
    "frame 2 Flipdeck\n"
    "text 2 9.00 9.00 0.020 \"HALF\"\n"
    "text 2 9.00 9.00 0.020 \"CUT";

// Records before a "frame" line belong to that frame. The frame line closes them and takes the
// frame's number and window. Order counts sprites and texts together within one frame, so the
// first frame's sprite is 0 and its first text is 1. The second frame counts again from 0, which
// gives its sprite order 1. A text's quotes are the first and the last on its line, so inner
// quotes and edge blanks are kept: "SAY "HI" " keeps its trailing blank.
TEST(DrawTrace, ParsesFramesOfTwoWindowsWithTheirTextsAndSprites) {
    const Trace t = drawtrace::ParseTrace(kTrace);
    ASSERT_EQ(t.frames.size(), 3u);
    const Frame& a = t.frames[0];
    EXPECT_EQ(a.number, 1u);
    EXPECT_EQ(a.window, "Flipdeck");
    ASSERT_EQ(a.sprites.size(), 1u);
    EXPECT_EQ(a.sprites[0].name, "Combo");
    EXPECT_EQ(a.sprites[0].order, 0);
    EXPECT_EQ(a.sprites[0].width, 1000.0);
    ASSERT_EQ(a.texts.size(), 2u);
    EXPECT_EQ(a.texts[0].colour, -2);
    EXPECT_EQ(a.texts[0].x, 12.5);
    EXPECT_EQ(a.texts[0].y, 100.0);
    EXPECT_EQ(a.texts[0].size, 0.021);
    EXPECT_EQ(a.texts[0].text, "ACT RTE");
    EXPECT_EQ(a.texts[0].order, 1);
    EXPECT_EQ(a.texts[1].text, "SAY \"HI\" ");
    EXPECT_EQ(a.texts[1].y, 80.25);

    const Frame& b = t.frames[1];
    EXPECT_EQ(b.window, "TitleWin");
    ASSERT_EQ(b.texts.size(), 1u);
    EXPECT_EQ(b.texts[0].text, "  ");
    ASSERT_EQ(b.sprites.size(), 1u);
    const drawtrace::Sprite& s = b.sprites[0];
    EXPECT_EQ(s.name, "Flaps 511.png");
    EXPECT_EQ(s.order, 1);
    EXPECT_EQ(s.x, 77.0);
    EXPECT_EQ(s.y, 608.0);
    EXPECT_EQ(s.height, 40.0);
    EXPECT_EQ(s.u, 0.72);
    EXPECT_EQ(s.v, 0.21);
    EXPECT_EQ(s.textureWidth, 0.19);
    EXPECT_EQ(s.textureHeight, 0.06);

    // The bad lines count and add nothing; the frame after them is empty.
    EXPECT_EQ(t.badLines, 2);
    // The third frame is Flipdeck's second, and it is empty because "garbage" and the unquoted
    // text before it were counted as bad rather than taken.
    EXPECT_EQ(t.frames[2].number, 2u);
    EXPECT_TRUE(t.frames[2].texts.empty());
    // What follows the last frame line is open; a line without its end is not yet there.
    ASSERT_EQ(t.open.texts.size(), 1u);
    EXPECT_EQ(t.open.texts[0].text, "HALF");
    // The open frame has number 0 because no frame line has ended it. The final "CUT" line has no
    // newline, so it is neither taken nor counted among the two bad lines.
    EXPECT_EQ(t.open.number, 0u);

    // LastFrame matches the window name exactly, so "Title" is not a prefix match for "TitleWin",
    // and it returns the latest frame of that window. FirstFrameWith compares whole texts.
    // FindText also requires the colour to match, which is why colour 2 misses the -2 text.
    EXPECT_EQ(drawtrace::LastFrame(t, "Flipdeck"), &t.frames[2]);
    EXPECT_EQ(drawtrace::LastFrame(t, "TitleWin"), &t.frames[1]);
    EXPECT_EQ(drawtrace::LastFrame(t, "Title"), nullptr);
    EXPECT_EQ(drawtrace::FirstFrameWith(t, "  "), &t.frames[1]);
    EXPECT_EQ(drawtrace::FirstFrameWith(t, "ACT"), nullptr) << "whole texts only";
    EXPECT_NE(drawtrace::FindText(a, "ACT RTE", -2), nullptr);
    EXPECT_EQ(drawtrace::FindText(a, "ACT RTE", 2), nullptr);
    EXPECT_EQ(drawtrace::FindSprite(b, "Flaps 511.png"), &b.sprites[0]);
    EXPECT_EQ(drawtrace::FindSprite(a, "Flaps 511.png"), nullptr);
}

// Each line is parsed alone and must count as exactly one bad line and leave no frame or open
// record. The lines cover a missing size, a non-numeric colour, an unclosed quote, a doubled
// blank, seven or nine sprite numbers instead of eight, an unquoted or unclosed sprite name, frame
// number 0, and a frame line missing its number or its window.
TEST(DrawTrace, BadRecordsAreCountedNotTaken) {
    const char* const bad[] = {
        "text 1 2.00 3.00 \"NO SIZE\"",
        "text x 2.00 3.00 0.100 \"A\"",
        "text 1 2.00 3.00 0.100 \"OPEN",
        "text 1  2.00 3.00 0.100 \"TWO BLANKS\"",
        "sprite \"A\" 1 2 3 4 5 6 7",
        "sprite \"A\" 1 2 3 4 5 6 7 8 9",
        "sprite A 1 2 3 4 5 6 7 8",
        "sprite \"A 1 2 3 4 5 6 7 8",
        "frame 0 Flipdeck",
        "frame Flipdeck",
        "frame 3",
    };
    for (const char* line : bad) {
        const Trace t = drawtrace::ParseTrace(std::string(line) + "\n");
        EXPECT_EQ(t.badLines, 1) << line;
        EXPECT_TRUE(t.frames.empty() && t.open.texts.empty() && t.open.sprites.empty()) << line;
    }
}

// Setting a trace file turns tracing on, and the empty path turns it off, so the last text is
// never written. Coordinates are written with two decimals and sizes and texture values with
// three: -4.126 becomes -4.13, 0.004 becomes 0.00 and 0.0006 becomes 0.001. Quotes are written as
// they are. Newline and tab become '?', so each record stays on one line.
TEST(DrawTrace, TheWritersLinesReadBack) {
    testenv::TempDir dir;
    plat::SetTraceFile(dir / "trace.txt");
    ASSERT_TRUE(plat::TraceOn());
    plat::TraceSprite("CDU\"777", 395.0f, 575.0f, 790.0f, 1150.0f, 0, 0, 1, 1);
    plat::TraceText(-1, 12.5f, 100.0f, 0.021, "RTE \"1\" ");
    plat::TraceText(3, -4.126, 0.004, 0.0006, "LINE\nBREAK\tTAB");
    plat::TraceFrame(7, "Flip deck");
    plat::TraceText(2, 1, 2, 0.5, "NEXT");
    plat::SetTraceFile("");
    plat::TraceText(2, 1, 2, 0.5, "NOT WRITTEN");
    EXPECT_FALSE(plat::TraceOn());

    const std::string text = testenv::ReadFile(dir / "trace.txt");
    // The format itself, byte for byte.
    EXPECT_EQ(text,
              "sprite \"CDU\"777\" 395.00 575.00 790.00 1150.00 0.000 0.000 1.000 1.000\n"
              "text -1 12.50 100.00 0.021 \"RTE \"1\" \"\n"
              "text 3 -4.13 0.00 0.001 \"LINE?BREAK?TAB\"\n"
              "frame 7 Flip deck\n"
              "text 2 1.00 2.00 0.500 \"NEXT\"\n");
    // Reading back yields one frame. Its window "Flip deck" keeps its blank, because the window
    // name is the rest of the frame line. "NEXT", written after the frame line, stays open.
    const Trace t = drawtrace::ReadTrace(dir / "trace.txt");
    EXPECT_EQ(t.badLines, 0);
    ASSERT_EQ(t.frames.size(), 1u);
    const Frame& f = t.frames[0];
    EXPECT_EQ(f.number, 7u);
    EXPECT_EQ(f.window, "Flip deck");
    ASSERT_EQ(f.sprites.size(), 1u);
    EXPECT_EQ(f.sprites[0].name, "CDU\"777");
    EXPECT_EQ(f.sprites[0].height, 1150.0);
    ASSERT_EQ(f.texts.size(), 2u);
    EXPECT_EQ(f.texts[0].text, "RTE \"1\" ");
    EXPECT_EQ(f.texts[0].colour, -1);
    EXPECT_EQ(f.texts[1].text, "LINE?BREAK?TAB") << "one record, one line";
    EXPECT_EQ(f.texts[1].x, -4.13);
    ASSERT_EQ(t.open.texts.size(), 1u);
    EXPECT_EQ(t.open.texts[0].text, "NEXT");
}

// Each of the 50 frames holds two texts and then its frame line, so frame n ends with "frame n W".
TEST(DrawTrace, TheTailHoldsOnlyWholeFrames) {
    testenv::TempDir dir;
    std::string text;
    for (int n = 1; n <= 50; ++n)
        text += "text 1 1.00 2.00 0.100 \"A" + std::to_string(n) + "\"\n" +
                "text 1 1.00 2.00 0.100 \"B\"\nframe " + std::to_string(n) + " W\n";
    testenv::WriteFile(dir / "trace.txt", text);
    // Cut inside frame 40: its first text is gone, so the tail begins with frame 41.
    const size_t at40 = text.find("\"A40\"");
    // The tail starts in the middle of A40's line. Everything up to and including the first frame
    // line, frame 40's, is dropped without being counted as bad, so frames 41 to 50 remain and
    // each keeps both of its texts.
    const Trace tail = drawtrace::ReadTraceTail(dir / "trace.txt", text.size() - at40);
    EXPECT_EQ(tail.badLines, 0);
    ASSERT_EQ(tail.frames.size(), 10u);
    EXPECT_EQ(tail.frames.front().number, 41u);
    EXPECT_EQ(tail.frames.front().texts.size(), 2u);
    EXPECT_EQ(drawtrace::LastFrame(tail, "W")->number, 50u);
    // A tail longer than the file is the whole file.
    EXPECT_EQ(drawtrace::ReadTraceTail(dir / "trace.txt", text.size() + 10).frames.size(), 50u);
    // A missing file gives an empty trace rather than a failure.
    EXPECT_TRUE(drawtrace::ReadTrace(dir / "none.txt").frames.empty());
}

}  // namespace
