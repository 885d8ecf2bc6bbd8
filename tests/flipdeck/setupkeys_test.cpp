/*
 * Tests SetupPlaceKey, which changes a WindowPlace by five pixels for each key press and says what
 * it did. Keys 37 to 40 move the window. 'N' and 'W' shrink and widen its width, and 'S' and 'T'
 * shrink and grow its height. Key 114 asks for a save. Any other key returns None and changes
 * nothing. Sizes are clamped between kMinWindowSize and 16384, and a press that can change nothing
 * returns None.
 */
#include "flipdeck/setupkeys.h"

#include <gtest/gtest.h>

namespace {

using flip::SetupKeyResult;

TEST(FlipdeckSetupKeys, MoveAndSizeByFivePixels) {
    struct Case {
        int key;
        SetupKeyResult result;
        flip::WindowPlace after;
    };
    // Every case starts from x 100, y 200, width 1000, height 800. Key 37 gives x 95 and key 39
    // gives x 105. Key 38 gives y 195 and key 40 gives y 205.
    const Case cases[] = {
        {37, SetupKeyResult::Moved, {95, 200, 1000, 800}},
        {38, SetupKeyResult::Moved, {100, 195, 1000, 800}},
        {39, SetupKeyResult::Moved, {105, 200, 1000, 800}},
        {40, SetupKeyResult::Moved, {100, 205, 1000, 800}},
        {'N', SetupKeyResult::Resized, {100, 200, 995, 800}},
        {'W', SetupKeyResult::Resized, {100, 200, 1005, 800}},
        {'S', SetupKeyResult::Resized, {100, 200, 1000, 795}},
        {'T', SetupKeyResult::Resized, {100, 200, 1000, 805}},
        {114, SetupKeyResult::Save, {100, 200, 1000, 800}},
        {'A', SetupKeyResult::None, {100, 200, 1000, 800}},  // no step keys or brightness
        {'5', SetupKeyResult::None, {100, 200, 1000, 800}},
        {107, SetupKeyResult::None, {100, 200, 1000, 800}},
    };
    for (const Case& c : cases) {
        // Each case uses a fresh place, so one key's change never carries into the next case.
        flip::WindowPlace p{100, 200, 1000, 800};
        EXPECT_EQ(flip::SetupPlaceKey(p, c.key), c.result) << c.key;
        EXPECT_EQ(p.x, c.after.x) << c.key;
        EXPECT_EQ(p.y, c.after.y) << c.key;
        EXPECT_EQ(p.width, c.after.width) << c.key;
        EXPECT_EQ(p.height, c.after.height) << c.key;
    }
}

TEST(FlipdeckSetupKeys, NAndSStopAtTheSmallestWindow) {
    ASSERT_EQ(flip::kMinWindowSize, 50);
    // Width 57 shrinks to 52, then to 50 because the next step would pass the minimum, and then
    // stays there with None. Height 53 goes straight to 50.
    flip::WindowPlace p{100, 200, 57, 53};
    EXPECT_EQ(flip::SetupPlaceKey(p, 'N'), SetupKeyResult::Resized);
    EXPECT_EQ(p.width, 52);
    EXPECT_EQ(flip::SetupPlaceKey(p, 'N'), SetupKeyResult::Resized);
    EXPECT_EQ(p.width, 50) << "the last step stops at the smallest size";
    EXPECT_EQ(flip::SetupPlaceKey(p, 'N'), SetupKeyResult::None);
    EXPECT_EQ(p.width, 50);
    EXPECT_EQ(flip::SetupPlaceKey(p, 'S'), SetupKeyResult::Resized);
    EXPECT_EQ(p.height, 50);
    EXPECT_EQ(flip::SetupPlaceKey(p, 'S'), SetupKeyResult::None);
    EXPECT_EQ(p.height, 50);
    EXPECT_EQ(flip::SetupPlaceKey(p, 'W'), SetupKeyResult::Resized);
    EXPECT_EQ(flip::SetupPlaceKey(p, 'T'), SetupKeyResult::Resized);
    EXPECT_EQ(p.width, 55);
    EXPECT_EQ(p.height, 55);

    // A window already below the smallest size (from a hand-made file) does not shrink.
    flip::WindowPlace small{0, 0, 20, -5};
    // A size already below the minimum is neither shrunk further nor raised to the minimum.
    EXPECT_EQ(flip::SetupPlaceKey(small, 'N'), SetupKeyResult::None);
    EXPECT_EQ(flip::SetupPlaceKey(small, 'S'), SetupKeyResult::None);
    EXPECT_EQ(small.width, 20);
    EXPECT_EQ(small.height, -5);
}

TEST(FlipdeckSetupKeys, WAndTStopAtTheLargestSizeTheConfigurationTakes) {
    // 16382 plus 5 would be 16387, so the width stops at 16384. The height, 16380, also stops at
    // 16384 instead of 16385.
    flip::WindowPlace p{0, 0, 16382, 16380};
    EXPECT_EQ(flip::SetupPlaceKey(p, 'W'), SetupKeyResult::Resized);
    EXPECT_EQ(p.width, 16384);
    EXPECT_EQ(flip::SetupPlaceKey(p, 'W'), SetupKeyResult::None);
    EXPECT_EQ(p.width, 16384);
    EXPECT_EQ(flip::SetupPlaceKey(p, 'T'), SetupKeyResult::Resized);
    // At the largest size a further step returns None and leaves the height unchanged.
    EXPECT_EQ(flip::SetupPlaceKey(p, 'T'), SetupKeyResult::None);
    EXPECT_EQ(p.height, 16384);
}

}  // namespace
