/*
 * Tests the process log: time-stamped lines, keeping one older log on each start, which paths are
 * rotated, and the fallback to the Orbena folder when the working directory takes no files. The
 * log is process-wide, so each case that starts it runs in a forked child with its own working
 * directory.
 */
#include "runtime/simlog.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "platform/files.h"
#include "testenv.h"

namespace {

// Each case runs in a child process with its own working directory: the log is
// process-wide state.
template <typename Body>
int InChild(const std::string& cwd, Body body) {
    // The child changes directory and ends with _exit, which skips atexit handlers, so the test
    // framework's state in the child is never torn down or reported twice.
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(cwd.c_str()) != 0) ::_exit(99);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal gives -1, which fails every comparison with 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each call writes a stamp before its text even when the previous text did not end its line, so
// both stamps land on one line; only the "Log started." line has none.
TEST(SimLog, StampedLinesRunOnWithoutLineEnds) {
    testenv::TempDir dir;
    ASSERT_EQ(InChild(dir.path(),
                      [] {
                          if (!rt::SimLogInit("MAPS_RIGHT.log")) return 1;
                          rt::SimLog("first part ");
                          rt::SimLog("second\n");
                          return 0;
                      }),
              0);
    std::string log = testenv::ReadFile(dir / "MAPS_RIGHT.log");
    std::regex line(
        "Log started\\.\n"
        "[0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{3}  first part [0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{3}  "
        "second\n");
    EXPECT_TRUE(std::regex_match(log, line)) << log;
    EXPECT_TRUE(
        std::regex_match(rt::TimeStamp(), std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{3} ")));
}

// Each start moves the existing log to MAPS_RIGHT1.log, replacing the one there, so only the
// previous run survives and no second generation is made from it.
TEST(SimLog, OneOlderGenerationSurvives) {
    testenv::TempDir dir;
    for (const char* text : {"run one\n", "run two\n", "run three\n"}) {
        ASSERT_EQ(InChild(dir.path(),
                          [text] {
                              rt::SimLogInit("MAPS_RIGHT.log");
                              rt::SimLog(text);
                              return 0;
                          }),
                  0);
    }
    EXPECT_NE(testenv::ReadFile(dir / "MAPS_RIGHT.log").find("run three"), std::string::npos);
    std::string older = testenv::ReadFile(dir / "MAPS_RIGHT1.log");
    EXPECT_NE(older.find("run two"), std::string::npos);
    EXPECT_EQ(older.find("run one"), std::string::npos);
    EXPECT_FALSE(plat::FileExists(dir / "MAPS_RIGHT11.log"));
}

// A long path is rotated to a1.log, but a bare five-character name stays where it is.
TEST(SimLog, ShortPathsAreNeverRotated) {
    testenv::TempDir dir;
    testenv::WriteFile(dir / "a.log", "old");
    rt::RotateLog(dir / "a.log");  // long path: rotated
    EXPECT_TRUE(plat::FileExists(dir / "a1.log"));
    ASSERT_EQ(InChild(dir.path(),
                      [] {
                          testenv::WriteFile("x.log", "old");
                          rt::RotateLog("x.log");  // five characters
                          return plat::FileExists("x.log") && !plat::FileExists("x1.log") ? 0 : 1;
                      }),
              0);
}

TEST(SimLog, FallsBackToTheOrbenaFolderThenOff) {
    testenv::TempDir root, gone;
    ASSERT_TRUE(plat::MakeDirectories(root / "Orbena"));
    auto unwritableCwd = [&](bool withFallback) {
        // Removing the working directory after chdir leaves the child in a folder that takes no
        // files.
        return InChild(gone.path(), [&, withFallback] {
            // A working directory that no longer exists takes no files, even for root.
            ::rmdir(gone.path().c_str());
            ::setenv("COCKPIT_ROOT", withFallback ? root.path().c_str() : "/nonexistent-root", 1);
            bool ok = rt::SimLogInit("HlxCDUR.log");
            rt::SimLog("after fallback\n");
            // With COCKPIT_ROOT set, the log lands in its Orbena folder; without a usable root,
            // start fails, the path is empty, and SimLog must still be callable.
            if (withFallback) return ok && rt::LogPath() == root / "Orbena/HlxCDUR.log" ? 0 : 1;
            return !ok && rt::LogPath().empty() ? 0 : 1;
        });
    };
    EXPECT_EQ(unwritableCwd(true), 0);
    EXPECT_NE(testenv::ReadFile(root / "Orbena/HlxCDUR.log").find("after fallback"),
              std::string::npos);
    // The folder is made again because the child must chdir into it before removing it.
    ASSERT_TRUE(plat::MakeDirectories(gone.path()));
    EXPECT_EQ(unwritableCwd(false), 0);
}

}  // namespace
