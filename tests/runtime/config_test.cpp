/*
 * Checks reading and saving of configuration files through rt::ReadConfiguration and
 * rt::SaveParameters. A fixture logs into a temporary folder, resets the global parameters and
 * debug topics before each test, and collects message boxes instead of showing them. The reading
 * tests cover keyword case, per-keyword value checks and their boxes, range limits, a retired
 * keyword, and keywords that belong to one program's identity. They also cover which folder's file
 * wins and malformed input. The saving tests cover how comments and values are rewritten, the
 * backup file, and failures from a full disk or files that cannot be replaced.
 */
#include "runtime/config.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "logfixture.h"
#include "platform/msgbox.h"
#include "runtime/fixedtext.h"
#include "runtime/identity.h"

namespace {

// rt::Params() and the debug topics are process-wide state shared by every test, so each test
// starts from the reset done in SetUp.
class Config : public LogInTempDir {
  protected:
    // The base fixture prepares the log folder first. Then parameters and every debug topic are
    // cleared, and the CDU identity is chosen, which the tests below keep unless they switch it.
    // Boxes go to boxes_ so their exact caption and text can be checked.
    void SetUp() override {
        LogInTempDir::SetUp();
        rt::Params() = rt::Parameters{};
        for (int t = 0; t < static_cast<int>(rt::DebugTopic::Count); ++t)
            rt::SetDebug(static_cast<rt::DebugTopic>(t), false);
        rt::SetOwnIdentity(rt::IdentityOf(rt::Identity::Cdu));
        plat::SetMessageBoxSink([this](std::string_view caption, std::string_view text) {
            boxes_.emplace_back(std::string(caption), std::string(text));
        });
    }
    // The sink's lambda captures this, so it is removed before the fixture goes away. Otherwise a
    // later box would write into a destroyed boxes_.
    void TearDown() override {
        plat::SetMessageBoxSink(nullptr);
        LogInTempDir::TearDown();
    }
    // Writes text as name.cfg in dir_ and reads it back. The tests expect 0 after a normal read
    // and -1 when a retired keyword ends the read.
    int Read(const std::string& text, const char* name = "HlxVIRIveru") {
        testenv::WriteFile(dir_ / (std::string(name) + ".cfg"), text);
        return rt::ReadConfiguration(nullptr, name, false);
    }
    // Matches caption and text exactly against every box collected since boxes_ was last cleared.
    bool Boxed(const std::string& caption, const std::string& text) const {
        for (const auto& [c, t] : boxes_)
            if (c == caption && t == text) return true;
        return false;
    }
    std::vector<std::pair<std::string, std::string>> boxes_;
};

// Keywords match in any case (WINX, Width), but values do not. bezel's "YES" is refused with a box
// and bezel stays false, while ontop's "true" is taken.
TEST_F(Config, KeywordsAreCaseFreeValuesExact) {
    ASSERT_EQ(Read("WINX 300\nWidth 640\nbezel YES\nontop true\nrot cw\nip 127.0.0.1\n"), 0);
    const rt::Parameters& p = rt::Params();
    EXPECT_EQ(p.winx, 300);
    EXPECT_EQ(p.width, 640);
    EXPECT_FALSE(p.bezel);
    EXPECT_TRUE(Boxed("Parameter Error", "Invalid value for \"bezel\": YES. Ignored"));
    EXPECT_TRUE(p.onTop);
    EXPECT_EQ(p.rot, rt::Rotation::Cw);
    EXPECT_EQ(rt::TextOf(p.ip), "127.0.0.1");
    EXPECT_NE(Log().find("Configuration File Closed\n"), std::string::npos);
}

TEST_F(Config, ValueChecks) {
    struct Case {
        const char* line;
        const char* caption;  // nullptr: no box
        const char* text;
    } cases[] = {
        {"minrwlength 1200", "Error", "minrwlength must be greater than 1500 feet. ignored"},
        {"lat 200", "Parameter Error", "lat >= 180 OR <= -180.0. Ignored"},
        {"long -180", "Parameter Error", "long >= 180 OR <= -180.0. Ignored"},
        {"rot sideways", "Note", "Invalid rot parameter: sideways, ignored"},
        {"cdutype 747", "Error",
         "Invalid option for cdutype. Must be 777 or 737.\nUsing default of 737."},
        {"customaspect maybe", "Note", "aspectcustom must be true or false, parameter ignored"},
        {"debug Nonsense", "Error", "Invalid option for \"debug\": Nonsense. Ignored\n"},
        {"colour red", "Error", "Invalid options: \"colour\" and \"red\". Ignored\n"},
        {"thinbezel yes", "Error", "Invalid options: \"thinbezel\" and \"yes\". Ignored\n"},
        {"plansdir Flight", "Error",
         "Unable to read flight plan directory.\nDirectory path requires quotes."},
        {"brightness 2.5", nullptr, nullptr},
    };
    // Each line starts from cleared boxes and default parameters, so a box can only come from that
    // line.
    for (const auto& c : cases) {
        boxes_.clear();
        rt::Params() = rt::Parameters{};
        ASSERT_EQ(Read(std::string(c.line) + "\n"), 0) << c.line;
        // A null caption means the line must raise no box at all.
        if (c.caption == nullptr)
            EXPECT_TRUE(boxes_.empty()) << c.line;
        else
            EXPECT_TRUE(Boxed(c.caption, c.text)) << c.line;
    }
    // The last case left its values behind; the earlier ones are checked here again.
    EXPECT_DOUBLE_EQ(rt::Params().brightness, 1.5);
    // "brightness 2.5" ends as 1.5 in both brightness and textBrightness, without any box.
    EXPECT_DOUBLE_EQ(rt::Params().textBrightness, 1.5);
    // The refused lines in one file leave their defaults: minrwlength stays 7000 and lat stays 0.
    // The quoted plansdir keeps its inner space, and "ProfileID" turns on the ProfileId topic
    // regardless of case.
    rt::Params() = rt::Parameters{};
    ASSERT_EQ(
        Read("minrwlength 1200\nlat 200\nplansdir \"My Plans\"\ncdutype 777\ndebug ProfileID\n"),
        0);
    EXPECT_EQ(rt::Params().minRunwayLength, 7000);
    EXPECT_DOUBLE_EQ(rt::Params().lat, 0.0);
    EXPECT_EQ(rt::TextOf(rt::Params().plansDir), "My Plans");
    EXPECT_EQ(rt::Params().cduType, rt::CduType::B777);
    EXPECT_TRUE(rt::DebugOn(rt::DebugTopic::ProfileId));
}

// navaddcount is held to 0..10000. Out-of-range values, including ones too large for a 32-bit int,
// go to the nearer end and are logged, while values in range log nothing.
TEST_F(Config, NavaddcountStaysWithinItsRange) {
    struct Case {
        const char* value;
        int want;
        bool logged;
    } cases[] = {{"2", 2, false},          {"0", 0, false}, {"10000", 10000, false},
                 {"10001", 10000, true},   {"-5", 0, true}, {"99999999999", 10000, true},
                 {"-99999999999", 0, true}};
    for (const auto& c : cases) {
        rt::Params() = rt::Parameters{};
        ASSERT_EQ(Read(std::string("navaddcount ") + c.value + "\n"), 0) << c.value;
        EXPECT_EQ(rt::Params().navAddCount, c.want) << c.value;
        // For example, "-5" must log "navaddcount -5 outside 0 .. 10000: 0 used".
        const std::string line = std::string("navaddcount ") + c.value +
                                 " outside 0 .. 10000: " + std::to_string(c.want) + " used\n";
        EXPECT_EQ(Log().find(line) != std::string::npos, c.logged) << c.value;
    }
}

// stby makes the read return -1 after an "Info" box. Reading stops there, so winy on the following
// line stays 0.
TEST_F(Config, RetiredStbyIsFatalAndGroupsFollowTheNodeId) {
    EXPECT_EQ(Read("winx 5\nstby yes\nwiny 7\n"), -1);
    EXPECT_EQ(boxes_.back().first, "Info");
    EXPECT_EQ(rt::Params().winy, 0) << "reading stops at stby";

    // As the chart, thinbezel is taken. For the CDU the ValueChecks test shows the same line
    // refused with an Error box.
    rt::SetOwnIdentity(rt::IdentityOf(rt::Identity::ChartRight));
    ASSERT_EQ(Read("thinbezel yes\n", "HlxMapsRight"), 0);
    EXPECT_TRUE(rt::Params().thinBezel);
    // The flipdeck takes twoflaps and flapcolor from its first window's file.
    rt::SetOwnIdentity(rt::IdentityOf(rt::Identity::Flipdeck));
    ASSERT_EQ(Read("twoflaps yes\nflapcolor yellow\n", "hlxsplitflap1"), 0);
    EXPECT_TRUE(rt::Params().twoFlaps);
    EXPECT_EQ(rt::Params().flapColour, rt::FlapColour::Yellow);
    // twoflaps is cleared first so the next read can be seen to leave it false.
    rt::Params().twoFlaps = false;
    testenv::WriteFile(dir_ / "hlxsplitflap2.cfg", "twoflaps yes\nflapcolor pink\n");
    // The third argument true reads the second window's file. twoflaps there is not taken, and the
    // colour ends as White rather than the Yellow left by the first file.
    ASSERT_EQ(rt::ReadConfiguration(nullptr, "hlxsplitflap2", true), 0);
    EXPECT_FALSE(rt::Params().twoFlaps) << "the second window's file does not choose two windows";
    EXPECT_EQ(rt::Params().flapColour, rt::FlapColour::White);
}

// A missing file returns 0 and keeps the defaults. When OrbenaConfigs under dir_ holds the file,
// that copy wins over the one in dir_ (11, not 22).
TEST_F(Config, MissingFileAndTheConfigurationDirectory) {
    EXPECT_EQ(rt::ReadConfiguration(nullptr, "Nothing", false), 0);
    EXPECT_NE(Log().find("Configuration file not found. Using defaults\n"), std::string::npos);
    ASSERT_TRUE(plat::MakeDirectories(dir_ / "OrbenaConfigs"));
    testenv::WriteFile(dir_ / "OrbenaConfigs/HlxVIRIveru.cfg", "winx 11\n");
    testenv::WriteFile(dir_ / "HlxVIRIveru.cfg", "winx 22\n");
    ASSERT_EQ(rt::ReadConfiguration(nullptr, "HlxVIRIveru", false), 0);
    EXPECT_EQ(rt::Params().winx, 11) << "the configuration directory comes first";
    EXPECT_NE(Log().find("Configuration Directory Found.\n"), std::string::npos);
}

TEST_F(Config, HostileFilesNeverCrash) {
    std::string binary;
    // 7919 is odd, so i*7919 mod 256 runs through all 256 byte values every 256 steps. The 4096
    // bytes therefore hold each value 16 times, NUL and newline included.
    for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 7919) & 0xFF));
    const std::string cases[] = {
        binary,
        "winx " + std::string(10000, '9') + "\n" + std::string(10000, 'k') + " v\n",
        "plansdir \"never closed\nwinx 3\n",
        "mapsdir \"Maps Here\"",
        "winx 4\nheight",
        "defaultprofile \"" + std::string(600, 'p') + "\"\n",
        "ip " + std::string(5000, '1') + "\nmask " + std::string(300, '2') + "\n",
        "//\n// \n//x\n",
        std::string("winx\0 5\n", 8),
    };
    // Parameters are reset before each case, and every malformed file must still read with result
    // 0.
    for (const auto& text : cases) {
        rt::Params() = rt::Parameters{};
        EXPECT_EQ(Read(text), 0);
    }
    // Spot checks of what the last few cases left.
    EXPECT_EQ(rt::TextOf(rt::Params().mask).size(), 0u);
}

// Over-long words are cut rather than refused. A quoted value on a last line with no line end is
// still read.
TEST_F(Config, CutsLongValuesAndReadsTheLastLineWithoutLineEnd) {
    ASSERT_EQ(Read("ip " + std::string(5000, '1') + "\nmask " + std::string(300, '2') +
                   "\nmapsdir \"Maps Here\""),
              0);
    EXPECT_EQ(rt::TextOf(rt::Params().ip).size(), 199u) << "words end at 199 characters";
    // mask holds fewer characters than ip, so its 300 digits are cut to 24.
    EXPECT_EQ(rt::TextOf(rt::Params().mask).size(), 24u);
    EXPECT_EQ(rt::TextOf(rt::Params().mapsDir), "Maps Here");
    boxes_.clear();
    // The winx before the last line is kept. The bare keyword "height" with no line end is refused
    // with an empty value in its box.
    ASSERT_EQ(Read("winx 4\nheight"), 0);
    EXPECT_EQ(rt::Params().winx, 4);
    EXPECT_TRUE(Boxed("Error", "Invalid options: \"height\" and \"\". Ignored\n"));
}

TEST_F(Config, SaveKeepsCommentsRewritesOwnedValuesAndOrdersDebugLines) {
    const std::string original =
        "// my cdu settings here\n"
        "//\n"
        "winx 10\n"
        "//tight comment\n"
        "customsize 1.2\n"
        "minrwlength 7000\n"
        "debug fmc\n"
        "debug radios\n"
        "debug profileid\n"
        "debug syslog\n"
        "plansdir \"Old Plans\"\n"
        "defaultprofile \"Heavy Jet\"\n";
    // The first read fills the parameters. SaveParameters then works from the old file's lines
    // together with these values.
    ASSERT_EQ(Read(original), 0);
    // Three values change before the save. The file is in dir_ because no OrbenaConfigs folder
    // exists here.
    rt::Params().winx = 120;
    rt::Params().height = 480;
    rt::CopyText(rt::Params().plansDir, "New Plans");
    rt::SaveParameters(nullptr, "HlxVIRIveru");
    const std::string saved = testenv::ReadFile(dir_ / "HlxVIRIveru.cfg");
    // Comments gain a space after "//", winx and plansdir are rewritten where they stood, and
    // minrwlength and "debug fmc" are gone. Settings missing from the file (winy, width, height,
    // bezel) are added after the kept lines, and the debug lines come last in the order syslog,
    // profileID, radios.
    EXPECT_EQ(saved,
              "// my cdu settings here\n"
              "// \n"
              "winx 120\n"
              "// tight comment\n"
              "customsize 1.2\n"
              "plansdir \"New Plans\"\n"
              "defaultprofile \"Heavy Jet\"\n"
              "winy 0\n"
              "width 100\n"
              "height 480\n"
              "bezel no\n"
              "debug syslog\n"
              "debug profileID\n"
              "debug radios\n");
    // The file as it was before the save is kept unchanged as HlxVIRIveru-backup.cfg.
    EXPECT_EQ(testenv::ReadFile(dir_ / "HlxVIRIveru-backup.cfg"), original);
    // This save in dir_ shows the info box, while the saves into OrbenaConfigs in the next test
    // show none.
    EXPECT_TRUE(Boxed("INFO:",
                      "The updated configuration file has been created\nin your "
                      "Configurations directory."));

    // The saved file reads back to the same settings.
    rt::Params() = rt::Parameters{};
    // Reading the saved file back gives the same values, so the rewritten lines parse.
    ASSERT_EQ(rt::ReadConfiguration(nullptr, "HlxVIRIveru", false), 0);
    EXPECT_EQ(rt::Params().winx, 120);
    EXPECT_EQ(rt::TextOf(rt::Params().defaultProfile), "Heavy Jet");
    EXPECT_TRUE(rt::DebugOn(rt::DebugTopic::ProfileId));
}

// After a second save the backup holds the file as written by the first save, not the original
// "winx 1".
TEST_F(Config, SecondSaveReplacesTheBackup) {
    ASSERT_TRUE(plat::MakeDirectories(dir_ / "OrbenaConfigs"));
    const std::string path = dir_ / "OrbenaConfigs/HlxVIRIveru.cfg";
    testenv::WriteFile(path, "winx 1\n");
    ASSERT_EQ(rt::ReadConfiguration(nullptr, "HlxVIRIveru", false), 0);
    rt::Params().winx = 2;
    rt::SaveParameters(nullptr, "HlxVIRIveru");
    const std::string afterFirst = testenv::ReadFile(path);
    rt::Params().winx = 3;
    rt::SaveParameters(nullptr, "HlxVIRIveru");
    EXPECT_EQ(testenv::ReadFile(dir_ / "OrbenaConfigs/HlxVIRIveru-backup.cfg"), afterFirst);
    // rfind with position 0 only tests a prefix, so the file must start with "winx 3".
    EXPECT_EQ(testenv::ReadFile(path).rfind("winx 3\n", 0), 0u);
    // No ParmOut.txt remains in the folder after a successful save.
    EXPECT_FALSE(plat::FileExists(dir_ / "OrbenaConfigs/ParmOut.txt"));
    EXPECT_FALSE(Boxed("INFO:",
                       "The updated configuration file has been created\nin your "
                       "Configurations directory."));
}

// Saving re-reads the old file. A line it cannot identify ("lat" with no value) stops the save
// with a box, and the file stays as it was with no ParmOut.txt.
TEST_F(Config, SaveStopsOnAnUnreadableSetting) {
    testenv::WriteFile(dir_ / "HlxVIRIveru.cfg", "customsize 1.1\nlat\n");
    rt::SaveParameters(nullptr, "HlxVIRIveru");
    EXPECT_TRUE(Boxed("Error", "Unable to identify parameter in old configuration file: lat"));
    EXPECT_EQ(testenv::ReadFile(dir_ / "HlxVIRIveru.cfg"), "customsize 1.1\nlat\n");
    EXPECT_FALSE(plat::FileExists(dir_ / "ParmOut.txt")) << "no unfinished file is left";
    // A name with no configuration file anywhere is reported with a box naming it.
    rt::SaveParameters(nullptr, "Missing");
    EXPECT_TRUE(Boxed("Error", "Unable to open config file: \"Missing\" for updating."));
}

// A window of no pixels, or larger than any display, is refused like any bad value.
TEST_F(Config, WindowSizesOutsideOneTo16384AreRefused) {
    // Only 1..16384 is accepted for width and height. Zero, negative, over-large and non-numeric
    // values are all refused.
    struct Case {
        const char* line;
        bool taken;
    } cases[] = {{"width 0", false},    {"width -5", false},    {"width 100000", false},
                 {"width wide", false}, {"height 0", false},    {"height 16385", false},
                 {"width 1", true},     {"height 16384", true}, {"width 640", true}};
    for (const auto& c : cases) {
        boxes_.clear();
        rt::Params() = rt::Parameters{};
        // Non-default starting values make a refused line visible: it must leave 790 and 1150
        // untouched.
        rt::Params().width = 790;
        rt::Params().height = 1150;
        ASSERT_EQ(Read(std::string(c.line) + "\n"), 0) << c.line;
        // The line is split at its first space, so "height 16385" gives kw "height" and value
        // "16385".
        const std::string kw = std::string(c.line).substr(0, std::string(c.line).find(' '));
        const std::string value = std::string(c.line).substr(kw.size() + 1);
        const int got = kw == "width" ? rt::Params().width : rt::Params().height;
        if (c.taken) {
            EXPECT_TRUE(boxes_.empty()) << c.line;
            // std::stoi is only reached for the accepted cases, whose values are all numbers.
            EXPECT_EQ(got, std::stoi(value)) << c.line;
        } else {
            EXPECT_TRUE(Boxed("Parameter Error",
                              "Invalid value for \"" + kw + "\": " + value + ". Ignored"))
                << c.line;
            EXPECT_EQ(got, kw == "width" ? 790 : 1150) << "the default stays: " << c.line;
        }
    }
}

// The configuration directory on a file system that is full: the save is reported as
// failed, the file and its backup stay as they were, and no "ParmOut.txt" is left.
TEST_F(Config, AFullDiskChangesNeitherTheFileNorItsBackup) {
    testenv::SmallDisk disk;
    // A machine without a small file system to fill skips the test instead of failing.
    if (!disk.ok()) GTEST_SKIP() << "no small file system to fill: " << disk.why();
    ::setenv("COCKPIT_ROOT", disk.path().c_str(), 1);
    ASSERT_TRUE(plat::MakeDirectories(disk / "OrbenaConfigs"));
    const std::string cfg = disk / "OrbenaConfigs/HlxVIRIveru.cfg";
    const std::string backup = disk / "OrbenaConfigs/HlxVIRIveru-backup.cfg";
    const std::string old = "// my settings\nwinx 1\nwiny 2\nwidth 300\nheight 400\nbezel no\n";
    testenv::WriteFile(cfg, old);
    // The backup gets its own content so that any change to it would show.
    testenv::WriteFile(backup, "winx 0\n");
    ASSERT_EQ(rt::ReadConfiguration(nullptr, "HlxVIRIveru", false), 0);
    rt::Params().winx = 50;
    // The disk is filled only after the read, so the save is the first write to fail.
    ASSERT_TRUE(disk.Fill());
    // Each of two attempts must fail the same way, so a failed save leaves nothing that changes
    // the next one.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        EXPECT_EQ(rt::SaveParameters(nullptr, "HlxVIRIveru"), -1) << attempt;
        EXPECT_EQ(testenv::ReadFile(cfg), old) << attempt;
        EXPECT_EQ(testenv::ReadFile(backup), "winx 0\n") << attempt;
        EXPECT_FALSE(plat::FileExists(disk / "OrbenaConfigs/ParmOut.txt")) << attempt;
    }
    // The log must name the failing write and carry the system's no-space message.
    EXPECT_NE(Log().find("SaveParameters() - Unable to write the parameter file: write "),
              std::string::npos)
        << Log();
    EXPECT_NE(Log().find("No space left on device"), std::string::npos);

    // With room again the same save goes through and keeps the old file as the backup.
    disk.Unfill();
    // With room again the save returns 0, winx is rewritten to 50 with the comment kept, and the
    // old file becomes the backup.
    EXPECT_EQ(rt::SaveParameters(nullptr, "HlxVIRIveru"), 0);
    EXPECT_EQ(testenv::ReadFile(cfg),
              "// my settings\nwinx 50\nwiny 2\nwidth 300\nheight 400\nbezel no\n");
    EXPECT_EQ(testenv::ReadFile(backup), old);
}

// A configuration file that cannot be renamed over (immutable) or a folder that takes no
// new file: the save is reported as failed and leaves no "ParmOut.txt".
TEST_F(Config, ARefusedRenameIsReportedAndLeavesNoParmOut) {
    ASSERT_TRUE(plat::MakeDirectories(dir_ / "OrbenaConfigs"));
    const std::string cfg = dir_ / "OrbenaConfigs/HlxVIRIveru.cfg";
    const std::string backup = dir_ / "OrbenaConfigs/HlxVIRIveru-backup.cfg";
    testenv::WriteFile(cfg, "winx 1\n");
    testenv::WriteFile(backup, "winx 0\n");
    ASSERT_EQ(rt::ReadConfiguration(nullptr, "HlxVIRIveru", false), 0);
    rt::Params().winx = 7;
    {
        // The test is skipped if files cannot be made immutable here. Later blocks assert instead,
        // since this one has already shown it works.
        testenv::Immutable locked(cfg);
        if (!locked.ok()) GTEST_SKIP() << "no immutable files here: " << locked.why();
        // Renaming over an immutable file fails, so the save returns -1 and the log names the
        // rename.
        EXPECT_EQ(rt::SaveParameters(nullptr, "HlxVIRIveru"), -1);
        EXPECT_FALSE(plat::FileExists(dir_ / "OrbenaConfigs/ParmOut.txt"));
        EXPECT_NE(Log().find("RenameConfigFile() - Unable to rename config file: rename "),
                  std::string::npos)
            << Log();
    }
    {
        // An immutable folder takes no new file, so the save fails before any rename.
        testenv::Immutable locked(dir_ / "OrbenaConfigs");
        ASSERT_TRUE(locked.ok()) << locked.why();
        EXPECT_EQ(rt::SaveParameters(nullptr, "HlxVIRIveru"), -1);
        EXPECT_FALSE(plat::FileExists(dir_ / "OrbenaConfigs/ParmOut.txt"));
    }
    // After both refused saves the file and its backup are exactly as written.
    EXPECT_EQ(testenv::ReadFile(cfg), "winx 1\n");
    EXPECT_EQ(testenv::ReadFile(backup), "winx 0\n");

    // A backup that cannot be replaced does not stop the save; the log says so.
    {
        testenv::Immutable locked(backup);
        ASSERT_TRUE(locked.ok()) << locked.why();
        // An immutable backup only stops the backup step. The save itself returns 0.
        EXPECT_EQ(rt::SaveParameters(nullptr, "HlxVIRIveru"), 0);
    }
    EXPECT_EQ(testenv::ReadFile(cfg).rfind("winx 7\n", 0), 0u);
    EXPECT_EQ(testenv::ReadFile(backup), "winx 0\n");
    EXPECT_NE(Log().find("RenameConfigFile() - Saved, but the backup was not kept: "),
              std::string::npos);
    // The folder ends with exactly two entries, the file and its backup, with no ParmOut.txt or
    // other leftovers.
    EXPECT_EQ(plat::ListDirectory(dir_ / "OrbenaConfigs", "*").size(), 2u);
}

}  // namespace
