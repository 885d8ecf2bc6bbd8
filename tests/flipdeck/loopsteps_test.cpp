/*
 * Tests two per-pass state machines that a loop drives once per pass. FlapSound turns a flag that
 * says whether any flap moved into sound actions that fire only when movement starts or stops.
 * StartupScreens counts passes and ends the splash screen, then the hint screen, each at most
 * once. A screen already marked done by the caller is never reported as ended.
 */
#include "flipdeck/loopsteps.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using flip::SoundAction;
using flip::StartupStep;

TEST(FlapSound, PlaysOnceWhileFlapsMoveAndStopsWhenTheyRest) {
    flip::FlapSound sound;
    std::vector<SoundAction> actions;
    // Traced: the first false gives None since nothing plays, the first true gives Play, further
    // trues give None, the first false gives Stop, another false gives None, and a new true gives
    // Play again.
    for (bool moved : {false, true, true, true, false, false, true})
        actions.push_back(flip::FlapSoundAfterPass(sound, moved));
    EXPECT_EQ(actions,
              (std::vector<SoundAction>{SoundAction::None, SoundAction::Play, SoundAction::None,
                                        SoundAction::None, SoundAction::Stop, SoundAction::None,
                                        SoundAction::Play}));
}

TEST(StartupScreens, SplashEndsAfterElevenFramesAndTheHintElevenLater) {
    flip::StartupScreens screens;
    std::vector<int> ends;
    for (int pass = 1; pass <= 40; ++pass) {
        const StartupStep step = flip::StartupScreensAfterPass(screens);
        // The splash end is kept as a positive pass number and the hint end as a negative one, so
        // one vector records both kinds and their order.
        if (step == StartupStep::SplashEnded) ends.push_back(pass);
        if (step == StartupStep::HintEnded) ends.push_back(-pass);
    }
    EXPECT_EQ(ends, (std::vector<int>{11, -22}));
    EXPECT_TRUE(screens.splashDone);
    EXPECT_TRUE(screens.hintDone);
}

TEST(StartupScreens, AScreenEndedByItsOwnTimeIsNotEndedAgain) {
    flip::StartupScreens screens;
    for (int pass = 1; pass <= 5; ++pass) flip::StartupScreensAfterPass(screens);
    // The test marks the splash done after five passes. Later passes must then never return
    // SplashEnded.
    screens.splashDone = true;  // its two seconds passed first
    for (int pass = 1; pass < 11; ++pass)
        EXPECT_EQ(flip::StartupScreensAfterPass(screens), StartupStep::None);
    // Ten passes give None, and the eleventh, pass 16 overall, ends the hint.
    EXPECT_EQ(flip::StartupScreensAfterPass(screens), StartupStep::HintEnded);
}

}  // namespace
