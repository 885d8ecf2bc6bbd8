// PlayAnnouncement: the sound setting, the quiet period on the monotonic clock, the
// folder and the log.
#include "annunciator/announce.h"

#include <gtest/gtest.h>

#include "annunfixture.h"

namespace {

using annuntest::g_now;

class AnnounceTest : public LogInTempDir {
  protected:
    // Each test starts with a quiet period begun at tick 5000, so plays before tick 15000 are held
    // back.
    void SetUp() override {
        LogInTempDir::SetUp();
        // The sound file is put in the start folder, which is where PlayAnnouncement finds it
        // while no sound folder is set.
        testenv::WriteFile(dir_ / "Annun.wav", "x");
        a.startDir = dir_.path();
        a.player = &player;
        a.now = annuntest::FakeNow;
        g_now = 5000;
        annun::StartQuietPeriod(a);
    }
    annun::Announcer a;
    annuntest::RecordingPlayer player;
};

TEST_F(AnnounceTest, NothingPlaysOrIsLoggedInTheTenSecondsAfterAStartOrConnection) {
    g_now = 5000 + 9999;
    annun::PlayAnnouncement(a, "Annun.wav");
    EXPECT_TRUE(player.played.empty());
    g_now = 5000 + 10000;
    annun::PlayAnnouncement(a, "Annun.wav");
    ASSERT_EQ(player.played.size(), 1u);
    EXPECT_EQ(player.played[0], dir_ / "Annun.wav");
    // No test set a volume here, so 900 is the Announcer's own volume passed on to the player.
    EXPECT_EQ(player.lastVolume, 900);
    annun::StartQuietPeriod(a);  // a new connection
    g_now += 5000;
    annun::PlayAnnouncement(a, "Annun.wav");
    EXPECT_EQ(player.played.size(), 1u);
    const std::string log = Log();
    EXPECT_NE(log.find("PlayAnnouncement: " + (dir_ / "Annun.wav") + "\n"), std::string::npos);
    // find and rfind meet only if the line appears once, so the two held-back plays logged
    // nothing.
    EXPECT_EQ(log.find("PlayAnnouncement:"), log.rfind("PlayAnnouncement:")) << "logged once";
}

TEST_F(AnnounceTest, TheQuietPeriodHoldsAcrossTheTickCountWrapAndForAStartAhead) {
    g_now = 0xFFFFF000u;
    annun::StartQuietPeriod(a);
    // From 0xFFFFF000 to 0x1000 is 8192 ms across the wrap, so the test expects the elapsed time
    // to be counted modulo 2^32 and the play to be held back.
    g_now = 0x00001000u;  // 8 s later, past the wrap
    annun::PlayAnnouncement(a, "Annun.wav");
    EXPECT_TRUE(player.played.empty());
    g_now = 0x00002000u + 10000;
    annun::PlayAnnouncement(a, "Annun.wav");
    EXPECT_EQ(player.played.size(), 1u);
    // The watch thread set the start a moment after this thread read the clock.
    a.quietStart = g_now + 20;
    annun::PlayAnnouncement(a, "Annun.wav");
    EXPECT_EQ(player.played.size(), 1u);
}

TEST_F(AnnounceTest, SoundOffPlaysAndLogsNothing) {
    g_now = 100000;
    a.soundOn = false;
    annun::PlayAnnouncement(a, "Annun.wav");
    annun::PlayAnnouncement(a, "none.wav");
    EXPECT_TRUE(player.played.empty());
    // "nnoun" matches "Announce" with either capital.
    EXPECT_EQ(Log().find("nnoun"), std::string::npos);
}

TEST_F(AnnounceTest, AMissingFileIsLoggedAndTheSoundFolderIsUsed) {
    g_now = 100000;
    annun::PlayAnnouncement(a, "none.wav");
    EXPECT_TRUE(player.played.empty());
    EXPECT_NE(Log().find("Can't find sound file: none.wav\n"), std::string::npos);

    plat::MakeDirectories(dir_ / "snd");
    testenv::WriteFile(dir_ / "snd/horn1.wav", "x");
    a.soundDir = "\\snd\\";  // from the drive root, which the fixture puts here
    a.volume = 300;
    annun::PlayAnnouncement(a, "horn1.wav");
    ASSERT_EQ(player.played.size(), 1u);
    EXPECT_EQ(player.played[0], dir_ / "snd/horn1.wav");
    // The Announcer's volume reaches the player unchanged.
    EXPECT_EQ(player.lastVolume, 300);
}

}  // namespace
