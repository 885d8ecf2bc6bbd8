// What the render loop does after each pass besides drawing: the flap sound and
// the end of the start-up screens.
#pragma once

namespace flip {

// The flap sound plays once when flaps start moving and stops when all rest.
struct FlapSound {
    bool playing = false;
};
enum class SoundAction { None, Play, Stop };
SoundAction FlapSoundAfterPass(FlapSound& sound, bool anyFlapMoved);

// The splash ends after the 11th frame and the move hint after 11 more; each end is
// followed by a pause of 3 seconds, and the end of the hint shows the second window.
constexpr int kStartupScreenFrames = 11;
constexpr int kStartupScreenPauseMs = 3000;

struct StartupScreens {
    bool splashDone = false;
    bool hintDone = false;
    int frames = 0;             // frames of the screen now showing
    bool countingHint = false;  // whether those frames are the hint's
};
enum class StartupStep { None, SplashEnded, HintEnded };
StartupStep StartupScreensAfterPass(StartupScreens& screens);

}  // namespace flip
