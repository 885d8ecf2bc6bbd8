// Scenario files: their lines and their playing.
#include "commgr/scenario.h"

#include <gtest/gtest.h>

#include "runtime/fixedtext.h"
#include "testenv.h"

namespace {

rt::VarTable Types() {
    rt::VarTable t;
    rt::DefineStdVariables(t);
    return t;
}

TEST(Scenario, TheExampleInTheRepositoryReads) {
    std::vector<cm::ScenarioLine> lines;
    std::string error;
    ASSERT_TRUE(cm::ParseScenario(testenv::ReadFile(EXAMPLE_SCENARIO), Types(), lines, error))
        << error;
    EXPECT_GT(lines.size(), 10u);
}

TEST(Scenario, LinesAreReadWithTheirParts) {
    const char* text =
        "# comment\n"
        "\n"
        "0.5 int 50 -7\r\n"
        "1 every 0.25 addreal 11 -0.5\n"
        "2 text 292 -\n"
        "3 traffic ground 19 -5 2 DLH4AB A320 EDDF 1210 50.1 8.6 364 270 12\n"
        "4 message 3 Engine fire   left\n"
        "5 traffic air clear\n"
        "9 shutdown\n";
    std::vector<cm::ScenarioLine> lines;
    std::string error;
    ASSERT_TRUE(cm::ParseScenario(text, Types(), lines, error)) << error;
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].lineNumber, 3);
    EXPECT_EQ(lines[0].intValue, -7);
    EXPECT_DOUBLE_EQ(lines[1].every, 0.25);
    EXPECT_EQ(lines[1].action, cm::Action::AddReal);
    EXPECT_EQ(lines[2].text, "");
    EXPECT_EQ(lines[3].index, 263);
    EXPECT_EQ(lines[3].slot, 19);
    EXPECT_EQ(lines[3].record.identifier, -5);
    EXPECT_EQ(rt::TextOf(lines[3].record.callSign), "DLH4AB");
    EXPECT_EQ(rt::TextOf(lines[3].record.text4), "1210");
    EXPECT_DOUBLE_EQ(lines[3].record.speed, 12.0);
    EXPECT_EQ(lines[4].text, "Engine fire   left");
    EXPECT_EQ(lines[5].action, cm::Action::ClearTraffic);
    EXPECT_EQ(lines[6].action, cm::Action::Shutdown);
}

TEST(Scenario, BadLinesNameTheirNumberAndFault) {
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"x int 50 1", "line 2: a time in seconds comes first"},
        {"1 int 11 1", "line 2: index 11 is not a variable of this type"},
        {"1 int 299 1", "line 2: index 299 is not a variable of this type"},
        {"1 real 11 abc", "line 2: a real value is missing"},
        {"1 text 292 TOOLONGTEXT", "line 2: a text value holds at most 9 characters"},
        {"1 every 0 int 50 1", "line 2: every wants a positive period"},
        {"1 traffic sky 0 1 1 A B C D", "line 2: traffic air or traffic ground"},
        {"1 traffic air 20 1 1 A B C D", "line 2: slot 0..19 expected"},
        {"1 traffic air 0 1 1 A B C",
         "line 2: identifier, phase, call sign and texts 2 to 4 expected"},
        {"1 message 4 hi", "line 2: alarm class 1..3 expected"},
        {"1 int 50 1 2", "line 2: more words than the command takes"},
        {"1 jump", "line 2: unknown command \"jump\""},
    };
    for (const auto& c : cases) {
        std::vector<cm::ScenarioLine> lines;
        std::string error;
        EXPECT_FALSE(cm::ParseScenario(std::string("0 int 50 1\n") + c.line, Types(), lines, error))
            << c.line;
        EXPECT_EQ(error, c.error);
    }
}

TEST(Scenario, PlayerRunsLinesWhenDueAndRepeats) {
    std::vector<cm::ScenarioLine> lines;
    std::string error;
    ASSERT_TRUE(cm::ParseScenario("0 int 50 4\n1 every 0.5 add 50 1\n2 real 11 1.5\n3 shutdown\n",
                                  Types(), lines, error));
    std::vector<std::string> log;
    cm::Manager m([&](const std::string& line) { log.push_back(line); });
    cm::ScenarioPlayer player(std::move(lines));
    EXPECT_FALSE(player.Play(0.0, m));
    EXPECT_EQ(m.Table()[50].intValue, 4);
    player.Play(0.9, m);
    EXPECT_EQ(m.Table()[50].intValue, 4);
    player.Play(1.0, m);
    player.Play(1.2, m);
    player.Play(1.5, m);
    EXPECT_EQ(m.Table()[50].intValue, 6);
    EXPECT_DOUBLE_EQ(m.Table()[11].realValue, 38.8339);
    player.Play(2.0, m);
    EXPECT_DOUBLE_EQ(m.Table()[11].realValue, 1.5);
    EXPECT_FALSE(player.Finished());  // the repeating line never ends
    EXPECT_TRUE(player.Play(3.0, m));
    const std::vector<std::string> once = {"Scenario line 1: 0 int 50 4\n",
                                           "Scenario line 3: 2 real 11 1.5\n",
                                           "Scenario line 4: 3 shutdown\n"};
    std::vector<std::string> noted;
    for (const auto& l : log)
        if (l.rfind("Scenario line", 0) == 0) noted.push_back(l);
    EXPECT_EQ(noted, once);
}

}  // namespace
