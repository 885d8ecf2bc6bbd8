// Keys become Windows virtual-key codes; sounds play silently without an audio device.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/sound.h"
#include "platform/window.h"
#include "platform/window_impl.h"
#include "testenv.h"

namespace {

// Letters map to their upper-case ASCII codes, both Ctrl keys share 17, and Caps Lock gives 0.
TEST(Keys, VirtualKeyCodes) {
    struct Case {
        SDL_Keycode sdl;
        int vk;
    } cases[] = {{SDLK_a, 65},       {SDLK_z, 90},      {SDLK_0, 48},        {SDLK_9, 57},
                 {SDLK_F2, 113},     {SDLK_F3, 114},    {SDLK_ESCAPE, 27},   {SDLK_BACKSPACE, 8},
                 {SDLK_SPACE, 32},   {SDLK_DELETE, 46}, {SDLK_LEFT, 37},     {SDLK_UP, 38},
                 {SDLK_RIGHT, 39},   {SDLK_DOWN, 40},   {SDLK_KP_PLUS, 107}, {SDLK_KP_MINUS, 109},
                 {SDLK_EQUALS, 187}, {SDLK_MINUS, 189}, {SDLK_PERIOD, 190},  {SDLK_LCTRL, 17},
                 {SDLK_RCTRL, 17},   {SDLK_KP_5, 101},  {SDLK_PAGEDOWN, 34}, {SDLK_RETURN, 13},
                 {SDLK_CAPSLOCK, 0}};
    for (const auto& c : cases) EXPECT_EQ(plat::VirtualKeyFromSdl(c.sdl), c.vk) << c.sdl;
}

// A WAV file of n silent 16-bit mono samples at 22050 Hz.
std::string Wav(size_t n) {
    // Appends v little-endian in the given number of bytes.
    auto le = [](std::string& s, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
    };
    // The RIFF size is 36 plus the data bytes. The 16-byte fmt chunk holds PCM format 1, one
    // channel, 22050 Hz, 44100 bytes a second, 2-byte frames and 16 bits.
    std::string s = "RIFF";
    le(s, static_cast<uint32_t>(36 + 2 * n), 4);
    s += "WAVEfmt ";
    le(s, 16, 4);
    le(s, 1, 2);
    le(s, 1, 2);
    le(s, 22050, 4);
    le(s, 44100, 4);
    le(s, 2, 2);
    le(s, 16, 2);
    s += "data";
    le(s, static_cast<uint32_t>(2 * n), 4);
    s.append(2 * n, '\0');
    return s;
}

TEST(Sound, PlaysWhatItCanReadAndRefusesTheRest) {
    ::setenv("COCKPIT_HEADLESS", "1", 1);
    testenv::TempDir dir;
    testenv::WriteFile(dir / "a.xrm", Wav(2205));  // 0.1 s, any file name
    testenv::WriteFile(dir / "text.wav", "no sound here");
    EXPECT_FALSE(plat::PlaySoundFile(dir / "missing.wav", plat::SoundMode::Wait));
    EXPECT_FALSE(plat::PlaySoundFile(dir / "text.wav", plat::SoundMode::Async));
    EXPECT_TRUE(plat::PlaySoundFile(dir / "a.xrm", plat::SoundMode::Wait));
    EXPECT_FALSE(plat::SoundPlaying());
    EXPECT_TRUE(plat::PlaySoundFile(dir / "a.xrm", plat::SoundMode::Loop));
    plat::SetSoundVolume(500);
    plat::StopSound();
    EXPECT_FALSE(plat::SoundPlaying());
}

}  // namespace
