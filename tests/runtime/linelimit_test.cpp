// Bounded repetition of log lines, on a clock the test moves by hand.
#include "runtime/linelimit.h"

#include <gtest/gtest.h>

#include <memory>

#include "logfixture.h"

namespace {

rt::LineLimit g_kind("Kind A"), g_other("Kind B", 2);

class LineLimitTest : public LogInTempDir {
  protected:
    void SetUp() override {
        LogInTempDir::SetUp();
        rt::ResetLineLimitsForTest();
    }
    // How many of n lines, one every stepMs from t, the kind admits.
    static uint32_t Admitted(rt::LineLimit& kind, uint32_t n, uint32_t t, uint32_t stepMs) {
        uint32_t admitted = 0;
        for (uint32_t i = 0; i < n; ++i) admitted += rt::AdmitLineAt(kind, t + i * stepMs) ? 1 : 0;
        return admitted;
    }
    size_t Lines(const std::string& text) const {
        const std::string log = Log();
        size_t n = 0;
        for (size_t p = log.find(text); p != std::string::npos; p = log.find(text, p + 1)) ++n;
        return n;
    }
};

TEST_F(LineLimitTest, AFloodWritesTheFirstLinesThenOneCountAMinute) {
    const uint32_t t0 = 0xFFFF0000u;  // the tick count wraps during the flood
    // 1000 lines a second for three minutes.
    EXPECT_EQ(Admitted(g_kind, 60000, t0, 1), rt::kLineBurst);
    EXPECT_EQ(Admitted(g_kind, 120000, t0 + 60000, 1), 0u);
    EXPECT_EQ(Lines("Kind A (repeated 59995 more times in 60 s, not logged)\n"), 1u);
    EXPECT_EQ(Lines("Kind A (repeated 60000 more times in 60 s, not logged)\n"), 1u);
    EXPECT_EQ(Lines("Kind A ("), 2u);  // the third minute is still running
    // The monitor's flush ends it although no line comes any more.
    rt::FlushLineLimitsAt(t0 + 180000 + 500, false);
    EXPECT_EQ(Lines("Kind A (repeated 60000 more times in 60 s, not logged)\n"), 2u);
    // After a quiet minute the kind is written again.
    EXPECT_EQ(Admitted(g_kind, 3, t0 + 300000, 1000), 3u);
    rt::FlushLineLimitsAt(t0 + 400000, true);
    EXPECT_EQ(Lines("Kind A ("), 3u);  // nothing was counted
}

TEST_F(LineLimitTest, KindsAreCountedApartAndTheLastCountIsWrittenAtTheEnd) {
    struct Case {
        rt::LineLimit& kind;
        uint32_t lines;
        uint32_t admitted;
    } cases[] = {{g_kind, 4, 4}, {g_kind, 3, 1}, {g_other, 10, 0}};
    uint32_t t = 1000;
    EXPECT_EQ(Admitted(g_other, 2, t, 1), 2u);
    for (const Case& c : cases) {
        EXPECT_EQ(Admitted(c.kind, c.lines, t, 10), c.admitted) << c.kind.label;
        t += 1000;
    }
    EXPECT_EQ(Lines("Kind"), 0u);
    rt::FlushLineLimitsAt(t, false);  // no minute is over yet
    EXPECT_EQ(Lines("Kind"), 0u);
    rt::FlushLineLimitsAt(t, true);
    EXPECT_EQ(Lines("Kind A (repeated 2 more times in 3 s, not logged)\n"), 1u);
    EXPECT_EQ(Lines("Kind B (repeated 10 more times in 3 s, not logged)\n"), 1u);
}

TEST_F(LineLimitTest, LinesBelowTheBurstAreAllWrittenMinuteByMinute) {
    // Four lines a minute, for ten minutes: never a count line.
    uint32_t admitted = 0;
    for (uint32_t minute = 0; minute < 10; ++minute)
        admitted += Admitted(g_kind, 4, minute * 60000 + 7, 15000);
    EXPECT_EQ(admitted, 40u);
    rt::FlushLineLimitsAt(10 * 60000 + 7, true);
    EXPECT_EQ(Lines("Kind A ("), 0u);
}

TEST_F(LineLimitTest, AKindThatIsGoneLeavesTheFlush) {
    // A module's state made anew takes its kinds with it, counts and all.
    auto gone = std::make_unique<rt::LineLimit>("Kind C", 1);
    EXPECT_EQ(Admitted(*gone, 3, 1000, 10), 1u);
    gone.reset();
    EXPECT_EQ(Admitted(g_kind, 7, 1000, 10), rt::kLineBurst);
    rt::FlushLineLimitsAt(2000, true);
    rt::ResetLineLimitsForTest();
    EXPECT_EQ(Lines("Kind C ("), 0u);
    EXPECT_EQ(Lines("Kind A (repeated 2 more times in 1 s, not logged)\n"), 1u);
}

TEST_F(LineLimitTest, SimLogLimitedWritesTheAdmittedLines) {
    for (int i = 0; i < 50; ++i) rt::SimLogLimited(g_kind, "a complaint\n");
    EXPECT_EQ(Lines("a complaint\n"), rt::kLineBurst);
}

}  // namespace
