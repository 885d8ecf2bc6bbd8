/*
 * Tests how flipdeck settings are read. The marker file SecondProg.txt chooses the second program
 * identity, and each identity has its own pair of config files. One window keeps the main
 * defaults. With twoflaps set, the second file fills a second window that starts from its own
 * defaults. Window-only values are kept per file, while the program-wide parameters stay those of
 * the main file. Resource failure exit codes, path logging and the message box raised for a
 * configuration error are also covered. Each test starts from reset global parameters and the main
 * identity.
 */
#include "flipdeck/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logfixture.h"

namespace {

struct FlipdeckSettingsTest : LogInTempDir {
    void SetUp() override {
        LogInTempDir::SetUp();
        // Resets the global parameters, so values read by an earlier test cannot leak into this
        // one.
        rt::Params() = rt::Parameters{};
        rt::SetOwnIdentity(rt::IdentityOf(rt::Identity::Flipdeck));
        // Records each message box caption instead of showing a box, so a test can check which
        // boxes were raised.
        plat::SetMessageBoxSink([this](std::string_view caption, std::string_view) {
            captions_.emplace_back(caption);
        });
    }
    void TearDown() override {
        // Removes the sink before the base teardown, because the lambda captures this fixture and
        // must not be called after it is gone.
        plat::SetMessageBoxSink(nullptr);
        LogInTempDir::TearDown();
    }
    std::vector<std::string> captions_;
    void Write(const std::string& name, const std::string& text) {
        // Appends ".cfg" to the name and writes into the temporary directory set up by
        // LogInTempDir.
        testenv::WriteFile(dir_ / (name + ".cfg"), text);
    }
};

TEST_F(FlipdeckSettingsTest, SecondProgMarkerChoosesTheSecondInstance) {
    // Without the marker file the main identity is chosen.
    EXPECT_EQ(flip::ChooseFlipdeckIdentity().identity, rt::Identity::Flipdeck);
    // An empty marker file is enough: only its presence matters.
    testenv::WriteFile(dir_ / "SecondProg.txt", "");
    const rt::ProgramIdentity& id = flip::ChooseFlipdeckIdentity();
    EXPECT_EQ(id.nodeId, 27);
    EXPECT_EQ(id.monitorPort, 41112);
    EXPECT_STREQ(id.windowClass, "Flipdeck2");
    EXPECT_STREQ(id.configName, "hlxsplitflap3");
    EXPECT_STREQ(id.configName2, "hlxsplitflap4");
}

TEST_F(FlipdeckSettingsTest, OneWindowKeepsTheMainDefaults) {
    flip::FlipdeckSettings s;
    ASSERT_EQ(flip::ReadFlipdeckSettings(s, rt::IdentityOf(rt::Identity::Flipdeck)), 0);
    EXPECT_FALSE(s.twoWindows);
    const flip::WindowSettings& w = s.window[flip::kMainWindow];
    EXPECT_EQ(w.x, 10);
    EXPECT_EQ(w.y, 15);
    EXPECT_EQ(w.width, 1000);
    EXPECT_EQ(w.height, 800);
    EXPECT_EQ(w.colour, rt::FlapColour::White);
    EXPECT_STREQ(w.configName, "hlxsplitflap1");
    // A single window takes the background "Combo". With two windows the main one takes "Airborne"
    // and the second "Ground".
    EXPECT_STREQ(flip::BackgroundName(s.twoWindows, flip::kMainWindow), "Combo");
}

TEST_F(FlipdeckSettingsTest, TwoWindowsEachWithItsOwnColourAndDefaults) {
    rt::SetOwnIdentity(rt::IdentityOf(rt::Identity::Flipdeck2));
    // Under the second identity the files hlxsplitflap3 and hlxsplitflap4 are read. "twoflaps yes"
    // in the main file turns on the second window.
    Write("hlxsplitflap3", "twoflaps yes\nflapcolor white\nwinx 300\n");
    Write("hlxsplitflap4", "flapcolor yellow\nheight 500\n");
    flip::FlipdeckSettings s;
    ASSERT_EQ(flip::ReadFlipdeckSettings(s, rt::IdentityOf(rt::Identity::Flipdeck2)), 0);
    ASSERT_TRUE(s.twoWindows);
    const flip::WindowSettings& a = s.window[flip::kMainWindow];
    const flip::WindowSettings& b = s.window[flip::kSecondWindow];
    EXPECT_EQ(a.x, 300);
    EXPECT_EQ(a.height, 800);
    // Values the second file leaves out come from the second window's defaults (x 50, y 25, width
    // 800), not from the main file.
    EXPECT_EQ(b.x, 50) << "the second window starts from its own defaults";
    EXPECT_EQ(b.y, 25);
    EXPECT_EQ(b.width, 800);
    EXPECT_EQ(b.height, 500);
    EXPECT_STREQ(flip::FlapResourceFile(a.colour), "hlxflapw.dat");
    EXPECT_STREQ(flip::FlapResourceFile(b.colour), "hlxflapy.dat");
    EXPECT_STREQ(b.configName, "hlxsplitflap4");
    EXPECT_STREQ(flip::BackgroundName(true, flip::kMainWindow), "Airborne");
    EXPECT_STREQ(flip::BackgroundName(true, flip::kSecondWindow), "Ground");
}

TEST_F(FlipdeckSettingsTest, EachWindowKeepsTheWindowValuesOfItsOwnFile) {
    Write("hlxsplitflap1", "twoflaps yes\nip 127.0.0.1\nontop no\nbrightness 0.9\n");
    Write("hlxsplitflap2",
          "ip 10.0.0.1\nontop yes\nbrightness 0.5\ncustomsize 0.8\ncustomoffset 0.25\n");
    flip::FlipdeckSettings s;
    ASSERT_EQ(flip::ReadFlipdeckSettings(s, rt::IdentityOf(rt::Identity::Flipdeck)), 0);
    ASSERT_TRUE(s.twoWindows);
    // Each window's config holds the onTop, brightness, customSize and customOffset of its own
    // file. Sizes the main file omits stay at their defaults.
    const rt::Parameters& a = s.window[flip::kMainWindow].config;
    const rt::Parameters& b = s.window[flip::kSecondWindow].config;
    EXPECT_FALSE(a.onTop);
    EXPECT_DOUBLE_EQ(a.brightness, 0.9);
    EXPECT_DOUBLE_EQ(a.customSize, 1.0);
    EXPECT_DOUBLE_EQ(a.customOffset, 0.0);
    EXPECT_EQ(a.width, 1000);
    EXPECT_TRUE(b.onTop);
    EXPECT_DOUBLE_EQ(b.brightness, 0.5);
    EXPECT_DOUBLE_EQ(b.customSize, 0.8);
    EXPECT_DOUBLE_EQ(b.customOffset, 0.25);
    EXPECT_EQ(b.width, 800);
    // The second file never sets twoflaps, yet its config carries the program's true value.
    EXPECT_TRUE(b.twoFlaps) << "the program's value, written back as it is";
    // The program's own values stay those of the main file.
    EXPECT_FALSE(rt::Params().onTop);
    EXPECT_DOUBLE_EQ(rt::Params().brightness, 0.9);
    EXPECT_DOUBLE_EQ(rt::Params().customSize, 1.0);
    EXPECT_STREQ(rt::Params().ip.data(), "127.0.0.1");
}

TEST_F(FlipdeckSettingsTest, ResourceFailureCodes) {
    // Yellow fails with 846 in either window. White fails with 847 in the main window and 848 in
    // the second.
    EXPECT_EQ(flip::ResourceExitCode(flip::kMainWindow, rt::FlapColour::White), 847);
    EXPECT_EQ(flip::ResourceExitCode(flip::kMainWindow, rt::FlapColour::Yellow), 846);
    EXPECT_EQ(flip::ResourceExitCode(flip::kSecondWindow, rt::FlapColour::Yellow), 846);
    EXPECT_EQ(flip::ResourceExitCode(flip::kSecondWindow, rt::FlapColour::White), 848);
}

TEST_F(FlipdeckSettingsTest, LogsTheWorkingDirectoryAndAnEmptyDataPath) {
    flip::LogFlipdeckPaths();
    // Expects the working directory after "P1 -> " and an empty data path between the arrow marks.
    EXPECT_NE(Log().find("P1 -> " + plat::CurrentDirectory() + "\n"), std::string::npos);
    EXPECT_NE(Log().find("FilePath: -><-\n"), std::string::npos);
}

TEST_F(FlipdeckSettingsTest, AConfigurationErrorIsReported) {
    // "stby yes" in the main file makes the read return -1 and raise exactly one box, captioned
    // "Info".
    Write("hlxsplitflap1", "stby yes\n");
    flip::FlipdeckSettings s;
    EXPECT_EQ(flip::ReadFlipdeckSettings(s, rt::IdentityOf(rt::Identity::Flipdeck)), -1);
    EXPECT_EQ(captions_, std::vector<std::string>{"Info"});
}

}  // namespace
