// A fixture whose log lives in a fresh working directory of its own.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/files.h"
#include "runtime/simlog.h"
#include "testenv.h"

// Each test gets its own temporary directory as both working directory and COCKPIT_ROOT, with the
// simulation log opened there as test.log.
class LogInTempDir : public ::testing::Test {
  protected:
    // The working directory and COCKPIT_ROOT are switched before SimLogInit, so the log opens only
    // after both point at the temporary directory.
    void SetUp() override {
        oldCwd_ = plat::CurrentDirectory();
        ASSERT_TRUE(plat::SetCurrentDirectory(dir_.path()));
        ::setenv("COCKPIT_ROOT", dir_.path().c_str(), 1);
        ASSERT_TRUE(rt::SimLogInit("test.log"));
    }
    void TearDown() override {
        plat::SetCurrentDirectory(oldCwd_);
        ::unsetenv("COCKPIT_ROOT");
    }
    // Rereads the whole log file on each call, so it holds every line written so far.
    std::string Log() const { return testenv::ReadFile(rt::LogPath()); }

    testenv::TempDir dir_;
    std::string oldCwd_;
};
