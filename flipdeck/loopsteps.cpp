/*
 * Per-frame decisions of the render loop, kept as small state machines: each function updates its
 * state after one pass and returns the action to take.
 */
#include "flipdeck/loopsteps.h"

namespace flip {

SoundAction FlapSoundAfterPass(FlapSound& sound, bool anyFlapMoved) {
    // Play and Stop come only on a change, so the sound is not restarted every frame.
    if (anyFlapMoved) {
        if (sound.playing) return SoundAction::None;
        sound.playing = true;
        return SoundAction::Play;
    }
    if (!sound.playing) return SoundAction::None;
    sound.playing = false;
    return SoundAction::Stop;
}

StartupStep StartupScreensAfterPass(StartupScreens& s) {
    if (s.splashDone && s.hintDone) return StartupStep::None;
    if (s.countingHint != s.splashDone) {  // the splash ended by its own time
        // The counter restarts here so the hint gets its full count when splashDone was set
        // elsewhere.
        s.countingHint = s.splashDone;
        s.frames = 0;
    }
    // The splash lasts kStartupScreenFrames passes, then the hint lasts as many more.
    if (++s.frames < kStartupScreenFrames) return StartupStep::None;
    s.frames = 0;
    if (!s.splashDone) {
        s.splashDone = true;
        s.countingHint = true;
        return StartupStep::SplashEnded;
    }
    s.hintDone = true;
    return StartupStep::HintEnded;
}

}  // namespace flip
