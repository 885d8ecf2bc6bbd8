/*
 * Plays a lamp's announcement file through whichever SoundPlayer the Announcer holds. It skips the
 * file while sound is off or while a quiet period begun by StartQuietPeriod still runs, and it
 * logs when the file is missing. Time comes from the Announcer's `now` hook when one is set, and
 * otherwise from the platform tick count.
 */
#include "annunciator/announce.h"

#include "platform/files.h"
#include "platform/process.h"
#include "platform/sound.h"
#include "runtime/fixedtext.h"
#include "runtime/simlog.h"

namespace annun {

namespace {

class Platform : public SoundPlayer {
  public:
    bool Play(const std::string& path, int volume) override {
        // Any sound still playing is stopped first, so a new announcement cuts off the last one;
        // the call then blocks until the file ends.
        plat::StopSound();
        plat::SetSoundVolume(volume);
        return plat::PlaySoundFile(path, plat::SoundMode::Wait);
    }
};

uint32_t Now(const Announcer& a) {
    return a.now != nullptr ? a.now() : plat::TickCount();
}

}  // namespace

SoundPlayer& PlatformPlayer() {
    static Platform player;
    return player;
}

void StartQuietPeriod(Announcer& announcer) {
    announcer.quietStart.store(Now(announcer));
}

bool InQuietPeriod(const Announcer& announcer) {
    // A signed difference of the wrapping tick count: a start a moment in the future
    // (set by the watch thread after this thread read the clock) counts as quiet too.
    const auto since = static_cast<int32_t>(Now(announcer) - announcer.quietStart.load());
    // E.g. with a start of 1000, a time of 5000 gives 4000 and is quiet, while 11000 gives 10000
    // and is not; across a wrap, a start of 0xFFFFFF00 and a time of 0x100 give 512.
    return since < static_cast<int32_t>(kQuietPeriodMs);
}

void PlayAnnouncement(Announcer& announcer, const std::string& name) {
    if (!announcer.soundOn) return;
    if (InQuietPeriod(announcer)) return;
    const std::string path = announcer.soundDir.empty()
                                 ? plat::JoinPath(announcer.startDir, name)
                                 : plat::NativePath(announcer.soundDir + name);
    if (!plat::FileExists(path)) {
        rt::SimLog(rt::Format("Can't find sound file: %s\n", name.c_str()));
        return;
    }
    rt::SimLog(rt::Format("PlayAnnouncement: %s\n", path.c_str()));
    if (announcer.player == nullptr) return;
    if (!announcer.player->Play(path, announcer.volume)) {
        rt::SimLog("PlayAnnouncement() - Open fail\n");
        rt::SimLog(rt::Format("File: %s MCI Error: Unknown, Location: %d\n", name.c_str(), 1));
    }
}

}  // namespace annun
