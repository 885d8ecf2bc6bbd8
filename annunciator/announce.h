// Announcements: a sound file played when a lamp changes, silent for ten seconds after
// the start and after each connection of the simulator.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace annun {

constexpr uint32_t kQuietPeriodMs = 10000;

// What plays a file; the program's plays through the platform's sound service and waits
// for the end, a test's records the calls.
class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    // False when the file cannot be played.
    virtual bool Play(const std::string& path, int volume) = 0;
};

SoundPlayer& PlatformPlayer();

struct Announcer {
    bool soundOn = true;
    int volume = 900;
    std::string soundDir;  // "" or ending with a backslash
    std::string startDir;  // the working directory at the program's start
    SoundPlayer* player = nullptr;
    // The monotonic clock in ms (the platform's tick count unless a test gives its own).
    uint32_t (*now)() = nullptr;
    // Written by the watch thread, read by the painting thread.
    std::atomic<uint32_t> quietStart{0};
};

// Starts a quiet period now.
void StartQuietPeriod(Announcer& announcer);
bool InQuietPeriod(const Announcer& announcer);

// Plays the named file (blocking until it ends) unless the sound is off, the quiet
// period runs or the file is missing.
void PlayAnnouncement(Announcer& announcer, const std::string& name);

}  // namespace annun
