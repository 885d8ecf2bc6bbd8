// Scripted input: the lines of a COCKPIT_INPUT file.
#include "platform/scriptinput.h"

#include <gtest/gtest.h>

namespace {

using Verb = plat::ScriptedEvent::Verb;

// The script mixes a comment line, a blank line, a CRLF ending and out-of-order times, and none of
// these may produce an error; of its ten lines only the eight with a verb become events. They come
// back sorted by millisecond time, so the 100 ms click precedes the 500 ms key. A word between the
// time and the verb is the window name, and without one the name is empty.
TEST(ScriptInput, EveryVerbWithAndWithoutWindowName) {
    std::string errors;
    auto ev = plat::ParseInputScript(
        "# a comment\n"
        "500 key 113\n"
        "100 click 20 30\n"
        "\n"
        "700 TitleWin keyup 17\r\n"
        "800 wheel -120\n"
        "850 AnnunCmd close\n"
        "860 close\n"
        "870 AnnunCmd shot after-F4_2\n"
        "900 quit\n",
        &errors);
    EXPECT_EQ(errors, "");
    ASSERT_EQ(ev.size(), 8u);
    EXPECT_EQ(ev[0].atMs, 100u);  // sorted by time
    EXPECT_EQ(ev[0].verb, Verb::Click);
    EXPECT_EQ(ev[0].a, 20);
    EXPECT_EQ(ev[0].b, 30);
    EXPECT_EQ(ev[1].verb, Verb::Key);
    EXPECT_EQ(ev[1].a, 113);
    EXPECT_EQ(ev[1].window, "");
    EXPECT_EQ(ev[2].verb, Verb::KeyUp);
    EXPECT_EQ(ev[2].window, "TitleWin");
    EXPECT_EQ(ev[3].verb, Verb::Wheel);
    EXPECT_EQ(ev[3].a, -120);
    EXPECT_EQ(ev[4].verb, Verb::Close);
    EXPECT_EQ(ev[4].window, "AnnunCmd");
    EXPECT_EQ(ev[5].verb, Verb::Close);
    EXPECT_EQ(ev[5].window, "");
    EXPECT_EQ(ev[6].verb, Verb::Shot);
    EXPECT_EQ(ev[6].window, "AnnunCmd");
    EXPECT_EQ(ev[6].name, "after-F4_2");
    EXPECT_EQ(ev[7].verb, Verb::Quit);
}

TEST(ScriptInput, BadLinesAreReportedAndSkipped) {
    std::string errors;
    auto ev = plat::ParseInputScript(
        "x key 65\n"       // no time
        "10 key\n"         // no code
        "20 key 300\n"     // no virtual key
        "30 click 5\n"     // one coordinate
        "40 quit now\n"    // extra word
        "50 win\n"         // no verb
        "55 close 1\n"     // extra word
        "56 shot\n"        // no name
        "57 shot ../up\n"  // a name that would leave the picture folder
        "58 shot a b\n"    // two names
        "59 shot " +
            std::string(41, 'x') +
            "\n"  // too long
            "60 key 65\n",
        &errors);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].atMs, 60u);
    for (int line = 1; line <= 11; ++line)
        EXPECT_NE(errors.find("line " + std::to_string(line) + ":"), std::string::npos) << line;
    EXPECT_EQ(errors.find("line 12:"), std::string::npos);
}

// Passing nullptr for the error text is allowed. The sort is stable: the 5 ms key moves first, and
// the three 10 ms keys keep their file order 65, 66, 68.
TEST(ScriptInput, EqualTimesKeepTheirOrder) {
    auto ev = plat::ParseInputScript("10 key 65\n10 key 66\n5 key 67\n10 key 68\n", nullptr);
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0].a, 67);
    EXPECT_EQ(ev[1].a, 65);
    EXPECT_EQ(ev[2].a, 66);
    EXPECT_EQ(ev[3].a, 68);
}

}  // namespace
