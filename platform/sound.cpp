/*
 * Plays one sound at a time through SDL_mixer on a single mixing channel. A shared SoundSystem,
 * guarded by its mutex, holds the loaded chunk, the channel playing it and the volume. Audio opens
 * on the first PlaySoundFile that finds its file, and each new sound stops and frees the previous
 * one first.
 */
#include "platform/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <mutex>

#include "platform/files.h"
#include "platform/process.h"

namespace plat {

namespace {

struct SoundSystem {
    std::mutex mutex;
    bool tried = false, up = false;
    Mix_Chunk* chunk = nullptr;
    int channel = -1;
    int volume = MIX_MAX_VOLUME;
};

SoundSystem& Snd() {
    static SoundSystem s;
    return s;
}

bool OpenAudio(SoundSystem& s) {
    // Because tried is set first, a failed open is final: later calls do not retry and get the
    // first result.
    if (s.tried) return s.up;
    s.tried = true;
    if (Headless()) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    s.up = Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
    if (s.up) Mix_AllocateChannels(1);
    return s.up;
}

void StopLocked(SoundSystem& s) {
    if (s.channel >= 0) Mix_HaltChannel(s.channel);
    s.channel = -1;
    if (s.chunk != nullptr) Mix_FreeChunk(s.chunk);
    s.chunk = nullptr;
}

}  // namespace

bool PlaySoundFile(const std::string& path, SoundMode mode) {
    SoundSystem& s = Snd();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        std::string file = path;
        SDL_RWops* probe = SDL_RWFromFile(file.c_str(), "rb");
        if (probe == nullptr) {
            file = ResolvePath(path);
            probe = SDL_RWFromFile(file.c_str(), "rb");
        }
        if (probe == nullptr) return false;
        SDL_RWclose(probe);
        // Without audio, an existing file still counts as success.
        if (!OpenAudio(s)) return true;
        StopLocked(s);
        s.chunk = Mix_LoadWAV(file.c_str());
        if (s.chunk == nullptr) return false;
        Mix_VolumeChunk(s.chunk, s.volume);
        s.channel = Mix_PlayChannel(-1, s.chunk, mode == SoundMode::Loop ? -1 : 0);
        // A chunk that will not play still counts as success and returns at once, before any
        // waiting.
        if (s.channel < 0) return true;
    }
    // The wait runs after the lock is released, since SoundPlaying takes the same mutex.
    if (mode == SoundMode::Wait) {
        while (SoundPlaying()) SleepMs(10);
    }
    return true;
}

void StopSound() {
    SoundSystem& s = Snd();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.up) StopLocked(s);
}

bool SoundPlaying() {
    SoundSystem& s = Snd();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.up && s.channel >= 0 && Mix_Playing(s.channel) != 0;
}

void SetSoundVolume(int volume) {
    SoundSystem& s = Snd();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Example: 500 gives 500 * 128 / 1000 = 64, and 1000 gives MIX_MAX_VOLUME; values outside
    // 0..1000 are clamped first.
    s.volume = std::clamp(volume, 0, 1000) * MIX_MAX_VOLUME / 1000;
    if (s.chunk != nullptr) Mix_VolumeChunk(s.chunk, s.volume);
}

}  // namespace plat
