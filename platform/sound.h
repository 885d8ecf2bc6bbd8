// Sound: WAV files played once (waiting for the end or not) or in a loop. A machine
// without an audio device (and every headless run) plays silence: not an error.
#pragma once

#include <string>

namespace plat {

enum class SoundMode { Wait, Async, Loop };

// False only when the file cannot be read as a sound; true when it played, is playing,
// or there is no audio device to play it on.
bool PlaySoundFile(const std::string& path, SoundMode mode);
void StopSound();
bool SoundPlaying();
// 0 (silent) to 1000 (full).
void SetSoundVolume(int volume);

}  // namespace plat
