// The OPTIONS page and STATS: the prompts, the keys that lead on, the plan cleared, and
// the network counters as the node counts them.
#include "cdu/pages/options.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "cdu/keys.h"
#include "cdufixture.h"
#include "nodefixture.h"

namespace {

using Strings = std::vector<std::string>;

class Options : public CduFixture {
  protected:
    void SetUp() override {
        CduFixture::SetUp();
        cdu::ResetOptionsForTest();
        rt::ResetNetworkForTest();
        cdu::ShowPage(cdu::PAGE_OPTIONS);
    }
    void TearDown() override {
        rt::ResetNetworkForTest();
        CduFixture::TearDown();
    }
    static void Key(int key) {
        LineKey(cdu::PAGE_OPTIONS, key);
        Show();
    }
    static void Show() {
        cdu::ClearLineTexts();
        Display(cdu::Cdu().CurrentPage);
    }
    static Strings Lines() {
        Strings out;
        for (int key = 1; key <= cdu::kLineKeys; ++key) out.emplace_back(cdu::LineTextOf(key));
        return out;
    }
    // Datagrams from the manager with these serials, as the receive thread takes them: an
    // Update, or an Address reply without its port (counted, then refused). The node is
    // not connected: it counts every datagram of the manager, and acts on Address only.
    static void Traffic(std::initializer_list<int> serials, bool address = false) {
        const std::string text = "127.0.0.1";
        const std::vector<uint8_t> payload(text.begin(), text.end());
        for (int serial : serials) {
            auto d = address ? FromManager(rt::kClassControl, rt::kMsgAddress, payload)
                             : RawItems().Int(50, serial).Datagram();
            rt::StoreLE<int32_t>(d.data() + 8, serial);
            rt::HandleDatagram(d, kManagerSource);
        }
    }
};

TEST_F(Options, TwelvePromptsAndTheKeysThatLeadOn) {
    Show();
    EXPECT_EQ(Lines(), (Strings{"<FP CLEAR", "<FP REVIEW", "<FP EXPORT", "<FP IMPORT",
                                "<SET RADIOS", "<MENU", "NAV CTLR>", "AUTO PILOT>", "SID/STAR>",
                                "EICAS>", "STATS>", "EXIT>"}));
    Key(11);
    EXPECT_EQ(cdu::Cdu().OptionsSubPage, 7);
    Key(6);  // STATS <RETURN
    EXPECT_EQ(cdu::Cdu().OptionsSubPage, 1);
    Key(10);
    EXPECT_EQ(cdu::Cdu().OptionsSubPage, 8);
    cdu::Cdu().OptionsSubPage = 1;
    Key(6);
    EXPECT_EQ(cdu::Cdu().CurrentPage, cdu::PAGE_MENU);
}

TEST_F(Options, ExitEndsWithCodeZeroFromTheOptionsPageOnly) {
    Key(12);
    EXPECT_EQ(ExitCodes(), std::vector<int>{0});
    Key(11);  // STATS: its 6R does nothing
    Key(12);
    EXPECT_EQ(ExitCodes(), std::vector<int>{0});
}

TEST_F(Options, FpClearEmptiesThePlan) {
    OriginAndDestination("ORIG", "DEST");
    Insert("WPA", 1);
    ASSERT_EQ(Points(), (Strings{"ORIG", "WPA", "DEST"}));
    cdu::SetScratchpad("KAAA");
    Key(1);
    EXPECT_TRUE(Points().empty());
    EXPECT_EQ(Message(), "FP CLEARED");
    EXPECT_EQ(Pad(), "");
    EXPECT_FALSE(cdu::Plan().PlanModified);
    EXPECT_EQ(cdu::Cdu().OptionsSubPage, 1);
}

TEST_F(Options, StatsShowTheNodesCounters) {
    Traffic({19998, 19999, 0, 5, 6});  // one gap
    Traffic({7, 8}, true);
    Key(11);
    EXPECT_EQ(Lines(), (Strings{"MSD SERIALS - 1", "TOT MSGS - 7", "REG REQS - 0", "REG ACKS - 2",
                                "", "<RETURN", "0 - DCON CNT", "", "", "", "", ""}));
    Traffic({9, 10, 11});
    Show();
    EXPECT_EQ(cdu::LineTextOf(2), "TOT MSGS - 10");
    EXPECT_EQ(cdu::LineTextOf(1), "MSD SERIALS - 1");
}

// The page reads the counters while the receive thread counts (ThreadSanitizer sees a
// read without the node's lock); the last frame shows the final counts.
TEST_F(Options, StatsAreReadWhileTheNodeCounts) {
    Key(11);
    std::atomic<bool> done{false};
    std::thread receiver([&] {
        for (int serial = 0; serial < 2000; ++serial) Traffic({serial});
        done.store(true);
    });
    while (!done.load()) Show();
    receiver.join();
    Show();
    EXPECT_EQ(cdu::LineTextOf(2), "TOT MSGS - 2000");
    EXPECT_EQ(cdu::LineTextOf(1), "MSD SERIALS - 0");
}

}  // namespace
