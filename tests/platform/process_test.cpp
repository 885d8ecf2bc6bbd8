// The process knobs read from the environment.
#include "platform/process.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

class ExitAfter : public ::testing::Test {
  protected:
    void TearDown() override { ::unsetenv("COCKPIT_EXIT_AFTER"); }
    // Sets the variable, then reads it back through ExitAfterMs.
    static std::optional<uint32_t> Ms(const char* value) {
        ::setenv("COCKPIT_EXIT_AFTER", value, 1);
        return plat::ExitAfterMs();
    }
};

TEST_F(ExitAfter, SecondsBecomeMillisecondsAndLongTimesAreCut) {
    // Seconds times 1000 are truncated, so 0.0004 gives 0 ms yet still has a value. Empty, zero,
    // negative, NaN and non-numeric text give none.
    EXPECT_EQ(Ms("2.5"), 2500u);
    EXPECT_EQ(Ms("0.0004"), 0u);
    // 4294968 seconds and more would overflow 32 bits of milliseconds.
    const uint32_t cut = static_cast<uint32_t>(plat::kMaxExitAfterSeconds * 1000.0);
    EXPECT_EQ(cut, 2592000000u);
    EXPECT_EQ(Ms("2592000"), cut);
    EXPECT_EQ(Ms("4294968"), cut);
    EXPECT_EQ(Ms("1e300"), cut);
    EXPECT_EQ(Ms("inf"), cut);
    for (const char* none : {"", "0", "-3", "nan", "soon"})
        EXPECT_FALSE(Ms(none).has_value()) << none;
    ::unsetenv("COCKPIT_EXIT_AFTER");
    EXPECT_FALSE(plat::ExitAfterMs().has_value());
}

}  // namespace
