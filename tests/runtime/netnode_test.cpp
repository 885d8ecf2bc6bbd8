// The receive path of a node, fed datagram by datagram without sockets.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "nodefixture.h"
#include "platform/net.h"
#include "platform/process.h"
#include "runtime/describe.h"
#include "runtime/identity.h"
#include "runtime/linelimit.h"
#include "runtime/startup.h"

namespace {

// Feeds datagrams straight into the receive path through the NodeTables helpers; Text builds
// address messages and FreePort finds ports for tests that start the node's sockets.
class Receive : public NodeTables {
  protected:
    // A loopback port that nobody holds, for a node's monitor socket.
    static uint16_t FreePort() {
        uint32_t lo = 0;
        EXPECT_TRUE(plat::ParseIpv4("127.0.0.1", lo));
        // Binding to port 0 lets the system choose; the socket closes when this function returns,
        // so the port it reports is free again for the node.
        plat::UdpSocket free;
        EXPECT_TRUE(free.Open() && free.Bind(lo, 0));
        return free.LocalPort();
    }
    std::vector<uint8_t> Text(std::string_view text, int16_t from = 2) {
        std::vector<uint8_t> payload(text.begin(), text.end());
        auto d = FromManager(rt::kClassControl, rt::kMsgAddress, payload);
        // Bytes 32 and 33 hold the source, 2 by default, which the other tests use as the
        // manager's; 29 marks another node.
        rt::StoreLE<int16_t>(d.data() + 32, from);
        return d;
    }
};

TEST_F(Receive, VersionIsCheckedOnceAndTheDatagramDropped) {
    rt::SetConnectedForTest(true, kManagerSource);
    for (int i = 0; i < 3; ++i) {
        auto d = RawItems().Int(50, 5).Datagram();
        // Every copy carries version 30115 where 30116 is required, with serials 0, 1 and 2 so no
        // serial error mixes in; none is applied and the complaint and its source line appear
        // once.
        rt::StoreLE<int32_t>(d.data() + 28, 30115);
        rt::StoreLE<int32_t>(d.data() + 8, i);
        Feed(d);
    }
    EXPECT_EQ(rt::GetCRi(50), 0);
    EXPECT_EQ(
        Count(Log(),
              "ValidateMsgVersion(Update) - Incorrect Version. Found: 30115  Required: 30116\n"),
        1u);
    EXPECT_EQ(Count(Log(), "  Source: 2   Destination 12\n"), 1u);
}

TEST_F(Receive, SerialGapsAreCountedAndResynchronised) {
    rt::SetConnectedForTest(true, kManagerSource);
    // 19999 is followed by 0 without an error, so the numbering wraps there; 0 to 5 skips 1 to 4,
    // one serial error, and 6 is then in order. Each update writes its serial as item 50, so 6 is
    // the last applied.
    for (int serial : {19998, 19999, 0, 5, 6}) {
        auto d = RawItems().Int(50, serial).Datagram();
        rt::StoreLE<int32_t>(d.data() + 8, serial);
        Feed(d);
    }
    EXPECT_EQ(rt::GetNetStats().serialErrors, 1);
    EXPECT_EQ(rt::GetNetStats().received, 5);
    EXPECT_NE(Log().find("Serial Error. Expected: 1, Received: 5\n"), std::string::npos);
    EXPECT_EQ(rt::GetCRi(50), 6);
}

TEST_F(Receive, TotalCountWrapsAfter9999AndClearsSerialErrors) {
    rt::SetConnectedForTest(true, kManagerSource);
    auto d = FromManager(rt::kClassControl, rt::kMsgKeepAlive, {});
    for (int i = 0; i < 10000; ++i) {
        // Serials 0 to 4, then 500 where 5 is expected (one error), then 501 onwards in order; the
        // 9999th datagram leaves the counts at 9999 and 1, and the 10000th wraps received to 1 and
        // clears the error count.
        rt::StoreLE<int32_t>(d.data() + 8, i == 5 ? 500 : (i < 5 ? i : i + 495));
        Feed(d);
        if (i == 9998) {
            EXPECT_EQ(rt::GetNetStats().received, 9999);
            EXPECT_EQ(rt::GetNetStats().serialErrors, 1);
        }
    }
    EXPECT_EQ(rt::GetNetStats().received, 1);
    EXPECT_EQ(rt::GetNetStats().serialErrors, 0);
}

TEST_F(Receive, UnconnectedNodeHandlesOnlyAddressAndShutdown) {
    Feed(RawItems().Int(50, 5).Datagram());
    EXPECT_EQ(rt::GetCRi(50), 0);
    // An address message needs an IP and a port; without the port it is ignored and SysError
    // becomes 7.
    Feed(Text("127.0.0.1"));  // the port is missing
    EXPECT_FALSE(rt::Connected());
    EXPECT_NE(Log().find("Invalid ADR MSg received. (Ignored)\n"), std::string::npos);
    EXPECT_EQ(rt::SysError(), 7);
    Feed(Text("127.0.0.1 9"));
    EXPECT_TRUE(rt::Connected());
    for (const char* line :
         {"Connected from IP: 127.0.0.1\n", "GetUdpMsg() - Connected to ComMgr (3)\n",
          "ComMgr   IP: 127.0.0.1\n", "ComMgr Port: 9\n"})
        EXPECT_NE(Log().find(line), std::string::npos) << line;
    // Both address messages count as replies, the unusable one too.
    EXPECT_EQ(rt::GetNetStats().addressReplies, 2);
}

TEST_F(Receive, ForeignSenderIsDroppedAndCountedWithoutEndingTheProgram) {
    rt::SetConnectedForTest(true, kManagerSource);
    for (int i = 0; i < 3; ++i) {
        auto d = RawItems().Int(50, 5).Datagram();
        // Source 29 is not the manager: each copy is dropped and counted, but the complaint is
        // logged once.
        rt::StoreLE<int16_t>(d.data() + 32, 29);
        Feed(d);
    }
    EXPECT_EQ(rt::GetCRi(50), 0);
    EXPECT_EQ(rt::GetNetStats().dropped, 3);
    EXPECT_EQ(Count(Log(), "Message from NOT db manager\n"), 1u);
    const uint8_t shortOne[10] = {};
    // A 10-byte datagram is dropped and counted like a stranger's.
    Feed(shortOne);
    EXPECT_EQ(rt::GetNetStats().dropped, 4);
}

TEST_F(Receive, TextMessagesAreLoggedWithTheirSender) {
    rt::SetConnectedForTest(true, kManagerSource);
    Feed(FromManager(rt::kClassControl, rt::kMsgText, rt::BuildTextPayload(0x102, "Gear down")));
    EXPECT_NE(Log().find("Msg From: 2  Alarm Class: 2  Msg: Gear down\n"), std::string::npos);
}

TEST_F(Receive, ConfiguredAddressAndMaskAreTakenAsTheyAre) {
    std::string ip, mask;
    ASSERT_TRUE(rt::GetNetMaskAndIp("10.1.2.3", "255.255.0.0", ip, mask));
    EXPECT_EQ(ip, "10.1.2.3");
    EXPECT_EQ(mask, "255.255.0.0");  // no rule of the address class changes it
    ASSERT_TRUE(rt::GetNetMaskAndIp("192.168.7.9", "", ip, mask));
    EXPECT_EQ(mask, "255.255.255.0");
    EXPECT_EQ(Log().find("Official name"), std::string::npos);  // the resolver was not asked
}

TEST_F(Receive, StartWithoutUsableTextsEndsTheProcess) {
    // The threadsafe style re-executes the test program for each death statement instead of
    // forking a process that may already hold other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(rt::InitUDP(nullptr, 9, 12, nullptr, "255.0.0.0", 1, 1),
                ::testing::ExitedWithCode(1567 % 256), "exit code 1567");
    EXPECT_EXIT(rt::InitUDP(nullptr, 9, 12, "127.0.0.1", nullptr, 1, 1),
                ::testing::ExitedWithCode(1568 % 256), "exit code 1568");
    EXPECT_EXIT(rt::InitUDP(nullptr, 9, 12, "0.0.0.0", "255.0.0.0", 1, 1),
                ::testing::ExitedWithCode(1569 % 256), "exit code 1569");
}

TEST_F(Receive, StartForgetsTheManagerSocketOfAnEarlierRun) {
    // The earlier run's manager socket exists before InitUDP starts the new run; SimComXmt then
    // returns -1 with Bad NodeSocket, so it was not carried over.
    ASSERT_TRUE(rt::CreateNodeDBConnection("127.0.0.1", 9));
    // The monitor port is saved here and restored after EndUDP so later tests see it unchanged.
    const uint16_t port = rt::MonitorPort();
    // Monitor port 0: a free one; the node ends long before its first registration.
    ASSERT_EQ(rt::InitUDP(nullptr, 0, 12, "127.0.0.1", "255.0.0.0", 1, 1), 0);
    rt::SetConnectedForTest(true, kManagerSource);
    auto d = RawItems().Int(50, 1).Datagram();
    const int sent = rt::SimComXmt(d);
    rt::EndUDP();
    rt::SetMonitorPort(port);
    EXPECT_EQ(sent, -1);
    EXPECT_NE(Log().find("SimComXmt() - Bad NodeSocket\n"), std::string::npos);
}

TEST_F(Receive, OversizedDatagramsAreDroppedLoggedOnceAndCounted) {
    uint32_t lo = 0;
    ASSERT_TRUE(plat::ParseIpv4("127.0.0.1", lo));
    const uint16_t port = FreePort();
    const uint16_t oldPort = rt::MonitorPort();
    // The node ends long before its first registration.
    ASSERT_EQ(rt::InitUDP(nullptr, port, 12, "127.0.0.1", "255.0.0.0", 1, 1), 0);
    plat::UdpSocket s;
    ASSERT_TRUE(s.Open());
    for (size_t size : {5000, 6000}) {  // 5000 bytes is already too many
        std::vector<uint8_t> huge(size, 0);
        huge[32] = 2;
        ASSERT_EQ(s.SendTo({lo, port}, huge), static_cast<int>(size));
    }
    // Polls for up to 100 × 20 ms = 2 s until both drops are counted; the stats are copied before
    // EndUDP.
    for (int i = 0; i < 100 && rt::GetNetStats().dropped < 2; ++i) plat::SleepMs(20);
    const rt::NetStats stats = rt::GetNetStats();
    const bool stopped = rt::NetworkStopped();
    rt::EndUDP();
    rt::SetMonitorPort(oldPort);
    EXPECT_EQ(stats.dropped, 2);
    EXPECT_EQ(stats.received, 0);
    EXPECT_FALSE(stopped);
    // The 6000-byte datagram is dropped and counted without a second log line.
    EXPECT_EQ(Count(Log(), "GetUDPMsg() - Buffer over run on DGRAM. Length = 5000\n"), 1u);
    EXPECT_EQ(Count(Log(), "Buffer over run"), 1u);
}

// Nothing of a node's run outlives it: a second start in the same process behaves
// as the first (counters, serial numbering, lines reported once, the update error
// count that stops the network at six).
TEST_F(Receive, ASecondRunInOneProcessBehavesAsTheFirst) {
    const uint16_t port = FreePort();
    const uint16_t oldPort = rt::MonitorPort();
    struct Seen {
        bool connectedAtStart = true;
        rt::NetStats stats;
        int errors = 0;
        bool stopped = true;
        int value = 0;
        size_t serialLines = 0, strangerLines = 0;
    };
    auto run = [&] {
        Seen seen;
        // Only the log written during this run is searched, so the second run is not credited with
        // the first run's lines.
        const size_t logBefore = Log().size();
        // The node ends long before its first registration.
        EXPECT_EQ(rt::InitUDP(nullptr, port, 12, "127.0.0.1", "255.0.0.0", 1, 1), 0);
        seen.connectedAtStart = rt::Connected();
        int32_t serial = 1;
        // next stamps serials 1, 2, 3 and on in order, restarting at 1 in each run.
        auto next = [&](std::vector<uint8_t> d) {
            rt::StoreLE<int32_t>(d.data() + 8, serial++);
            return d;
        };
        Feed(next(Text("127.0.0.1 9")));  // the manager's first datagram of the run
        const auto update = next(RawItems().Int(50, 7).Datagram());
        Feed(update);
        Feed(update);                   // a serial error
        Feed(Text("127.0.0.1 9", 29));  // another node's: not in the numbering
        // Nine datagrams in all: the address, the update, its replay, the stranger and five
        // item-92 updates; the stranger counts as received as well as dropped.
        for (int k = 0; k < 5; ++k) Feed(next(RawItems().Int(92, 1).Datagram()));
        seen.stats = rt::GetNetStats();
        seen.errors = rt::UpdateErrorCount();
        seen.stopped = rt::NetworkStopped();
        seen.value = rt::GetCRi(50);
        rt::EndUDP();
        const std::string log = Log().substr(logBefore);
        seen.serialLines = Count(log, "Serial Error. Expected: ");
        seen.strangerLines = Count(log, "Message from NOT db manager\n");
        return seen;
    };
    const Seen first = run();
    const Seen second = run();
    rt::SetMonitorPort(oldPort);
    for (const Seen& s : {first, second}) {
        EXPECT_FALSE(s.connectedAtStart);
        EXPECT_EQ(s.stats.received, 9);
        EXPECT_EQ(s.stats.serialErrors, 1);
        EXPECT_EQ(s.stats.addressReplies, 1);
        EXPECT_EQ(s.stats.dropped, 1);
        // The five item-92 updates leave the update error count at 5, one short of stopping the
        // network.
        EXPECT_EQ(s.errors, 5);
        EXPECT_FALSE(s.stopped);
        EXPECT_EQ(s.value, 7);
        EXPECT_EQ(s.serialLines, 1u);
        EXPECT_EQ(s.strangerLines, 1u);
    }
}

// A node with its threads on a free loopback port, and sockets that play managers.
class LiveNode : public Receive {
  protected:
    // InitUDP starts the node's threads on a free loopback port; the previous monitor port is kept
    // for TearDown.
    void SetUp() override {
        Receive::SetUp();
        ASSERT_TRUE(plat::ParseIpv4("127.0.0.1", lo_));
        port_ = FreePort();
        oldPort_ = rt::MonitorPort();
        // The node's first registration is 5 s away: these tests end before it.
        ASSERT_EQ(rt::InitUDP(nullptr, port_, 12, "127.0.0.1", "255.0.0.0", 1, 1), 0);
    }
    void TearDown() override {
        // The node is ended before the monitor port is set back and the base fixture tears down.
        rt::EndUDP();
        rt::SetMonitorPort(oldPort_);
        Receive::TearDown();
    }
    // A socket on a free loopback port, playing a manager.
    std::unique_ptr<plat::UdpSocket> Manager() {
        auto s = std::make_unique<plat::UdpSocket>();
        EXPECT_TRUE(s->Open() && s->Bind(lo_, 0));
        return s;
    }
    void SendAddress(plat::UdpSocket& from, const std::string& text) {
        auto d = Text(text);
        // Each address message gets the next serial from serial_, so the node sees an unbroken
        // numbering.
        rt::StoreLE<int32_t>(d.data() + 8, serial_++);
        ASSERT_EQ(from.SendTo({lo_, port_}, d), static_cast<int>(d.size()));
    }
    // The text of the next Text message that arrives at the socket, or "" after 3 s.
    static std::string NextText(plat::UdpSocket& at) {
        std::array<uint8_t, 5000> buf;
        // Each receive waits up to 3000 ms and datagrams that are not Text messages are skipped,
        // so a stream of other messages extends the wait.
        for (int n; (n = at.ReceiveFrom(buf, nullptr, 3000)) >= 0;) {
            rt::DatagramHeader h;
            int cls = 0;
            std::string text;
            const auto d = std::span<const uint8_t>(buf.data(), static_cast<size_t>(n));
            if (rt::DecodeHeader(d, h) && h.msgType == rt::kMsgText &&
                rt::ParseTextPayload(d.subspan(rt::kHeaderSize), cls, text))
                return text;
        }
        return "";
    }

    uint32_t lo_ = 0;
    uint16_t port_ = 0, oldPort_ = 0;
    int32_t serial_ = 1;
};

TEST_F(LiveNode, UnusableAddressesDoNotConnectAndTheNextGoodOneDoes) {
    auto mgr = Manager();
    // No port, port 0, port 65536, a host name and a negative port: none of these connects.
    const char* const unusable[] = {"garbage", "127.0.0.1 0", "127.0.0.1 65536",
                                    "cockpit-manager 9019", "127.0.0.1 -7"};
    for (const char* text : unusable) SendAddress(*mgr, text);
    // Waits up to 1 s for all five to be counted before checking that none connected.
    for (int i = 0; i < 100 && rt::GetNetStats().addressReplies < 5; ++i) plat::SleepMs(10);
    ASSERT_EQ(rt::GetNetStats().addressReplies, 5);
    plat::SleepMs(700);  // two turns of the monitor: none of them counts as a sign of life
    EXPECT_FALSE(rt::Connected());
    EXPECT_EQ(Count(Log(), "Invalid ADR MSg received. (Ignored)\n"), std::size(unusable));
    EXPECT_EQ(rt::SysError(), 7);

    // An address with the manager socket's own port makes the node greet that socket.
    SendAddress(*mgr, "127.0.0.1 " + std::to_string(mgr->LocalPort()));
    EXPECT_EQ(NextText(*mgr), "Connected from IP: 127.0.0.1");  // the node sends to it
    EXPECT_TRUE(rt::Connected());
    EXPECT_EQ(Log().find("Already connected"), std::string::npos);
}

TEST_F(LiveNode, AfterADisconnectionAManagerOnAnotherPortIsFollowed) {
    auto first = Manager(), moved = Manager();
    SendAddress(*first, "127.0.0.1 " + std::to_string(first->LocalPort()));
    ASSERT_EQ(NextText(*first), "Connected from IP: 127.0.0.1");
    rt::SetConnectedForTest(false);  // what 15 s of silence do
    SendAddress(*moved, "127.0.0.1 " + std::to_string(moved->LocalPort()));
    EXPECT_EQ(NextText(*moved), "Connected from IP: 127.0.0.1");
    EXPECT_NE(Log().find("GetUdpMsg() - ComMgr has moved; following it\n"), std::string::npos);
    rt::SendTextMessage(12, 1, "after the move");
    EXPECT_EQ(NextText(*moved), "after the move");
    // The manager that was left behind is a stranger now.
    auto update = RawItems().Int(50, 77).Datagram();
    // The same serial is sent from both sockets; the first copy is dropped, so it does not use up
    // the number.
    rt::StoreLE<int32_t>(update.data() + 8, serial_);
    ASSERT_EQ(first->SendTo({lo_, port_}, update), static_cast<int>(update.size()));
    for (int i = 0; i < 100 && rt::GetNetStats().dropped < 1; ++i) plat::SleepMs(10);
    EXPECT_EQ(rt::GetNetStats().dropped, 1);
    EXPECT_EQ(rt::GetCRi(50), 0);
    ASSERT_EQ(moved->SendTo({lo_, port_}, update), static_cast<int>(update.size()));
    for (int i = 0; i < 100 && rt::GetCRi(50) != 77; ++i) plat::SleepMs(10);
    EXPECT_EQ(rt::GetCRi(50), 77);
}

// Kept outside the test because the shutdown poster below captures nothing.
int g_shutdowns = 0;

TEST_F(Receive, WhileConnectedOnlyTheManagersSourceCounts) {
    g_shutdowns = 0;
    rt::SetShutdownPoster([](plat::WindowHandle) { ++g_shutdowns; });
    rt::SetConnectedForTest(true, kManagerSource);
    auto shutdown = FromManager(rt::kClassControl, rt::kMsgShutdown, {});
    rt::StoreLE<int32_t>(shutdown.data() + 8, 1);
    auto update = RawItems().Int(50, 5).Datagram();
    rt::StoreLE<int32_t>(update.data() + 8, 2);
    // From the manager's address but another port, or another address: dropped first.
    const plat::NetAddress strangers[] = {{kManagerSource.ip, 9020}, {0x7F000002, 9019}};
    for (const plat::NetAddress& from : strangers) {
        auto forged = shutdown;
        rt::StoreLE<int32_t>(forged.data() + 8, 4000);
        Feed(forged, from);
        Feed(RawItems().Int(50, 9).Datagram(), from);
    }
    EXPECT_EQ(g_shutdowns, 0);
    EXPECT_EQ(rt::GetCRi(50), 0);
    // Each stranger sends a shutdown and an update: four drops.
    EXPECT_EQ(rt::GetNetStats().dropped, 4);
    EXPECT_NE(Log().find("GetUdpMsg() - Foreign address 127.0.0.1 port 9020 dropped (ComMgr sends "
                         "from 127.0.0.1 port 9019)\n"),
              std::string::npos);
    // The manager's own datagrams go on in their numbering, untouched by the forgeries.
    Feed(update);
    // The update carries serial 2 and the shutdown serial 1; fed in that order, the update passes
    // and the shutdown is the one that runs back.
    EXPECT_EQ(rt::GetCRi(50), 5);
    EXPECT_EQ(rt::GetNetStats().serialErrors, 0);
    Feed(shutdown);  // the serial runs back: a serial error, yet handled
    EXPECT_EQ(g_shutdowns, 1);
    // An unconnected node still obeys a Shutdown from anywhere.
    rt::SetConnectedForTest(false);
    Feed(shutdown, strangers[0]);
    EXPECT_EQ(g_shutdowns, 2);
    rt::SetShutdownPoster(nullptr);
}

TEST_F(Receive, RepeatedComplaintsWriteABoundedNumberOfLines) {
    rt::SetConnectedForTest(true, kManagerSource);
    // A replayed update: each copy is a serial error.
    auto replayed = RawItems().Int(50, 5).Datagram();
    for (int i = 0; i < 1000; ++i) Feed(replayed);
    EXPECT_EQ(rt::GetNetStats().serialErrors, 999);
    // Strangers, and unusable addresses to an unconnected node (in their numbering).
    for (int i = 0; i < 1000; ++i) Feed(replayed, {0x7F000001, static_cast<uint16_t>(1000 + i)});
    rt::SetConnectedForTest(false);
    auto garbage = Text("garbage");
    for (int i = 0; i < 1000; ++i) {
        rt::StoreLE<int32_t>(garbage.data() + 8, 1 + i);
        Feed(garbage);
    }
    // Neither strangers nor addresses to an unconnected node add serial errors.
    EXPECT_EQ(rt::GetNetStats().serialErrors, 999);
    const std::string during = Log();
    // Each kind of complaint writes at most kLineBurst lines while it repeats.
    EXPECT_EQ(Count(during, "Serial Error. Expected: "), rt::kLineBurst);
    EXPECT_EQ(Count(during, "GetUdpMsg() - Foreign address "), rt::kLineBurst);
    EXPECT_EQ(Count(during, "Invalid ADR MSg received. (Ignored)\n"), rt::kLineBurst);
    EXPECT_EQ(Count(during, "SendTextMessage() - Send Error."), rt::kLineBurst);
    rt::FlushLineLimits(true);  // as the network does when it ends
    const std::string after = Log();
    // The summaries count what was held back: 999 serial errors less 994 and 1000 strangers less
    // 995 leave 5 lines each, the kLineBurst written above.
    for (const char* line : {"Serial Error (repeated 994 more times in ",
                             "GetUdpMsg() - Foreign address (repeated 995 more times in ",
                             "Invalid ADR MSg received. (Ignored) (repeated 995 more times in "})
        EXPECT_EQ(Count(after, line), 1u) << line;
}

TEST_F(Receive, RandomAndTruncatedDatagramsOfEveryKind) {
    std::mt19937 rng(99);
    // Pairs of class and message type to build; the valid items go only into class 1, type 3, half
    // the time.
    const std::pair<int32_t, int32_t> kinds[] = {{1, 3},  {2, 4},  {2, 5},  {2, 9},
                                                 {1, 10}, {1, 11}, {2, 12}, {2, 23},
                                                 {1, 26}, {1, 27}, {1, 28}, {3, 3}};
    const size_t sizes[] = {0, 2, 4, 8, 12, 14, 312, 996, 1604, 2132};
    // Valid items to cut and mix in: an integer, a real, a text and a traffic block.
    RawItems valid;
    std::vector<uint8_t> block(1600, 0x41);
    valid.Int(50, 1).Real(11, 2.0).Raw(295, "ABCDEFGHIJ", 10).Raw(262, block.data(), block.size());
    rt::VarTable types;
    rt::DefineStdVariables(types);
    size_t described = 0;
    for (int round = 0; round < 20000; ++round) {
        // Every round starts from a reset network connected to the manager, so rounds do not
        // depend on each other.
        rt::ResetNetworkForTest();
        rt::SetConnectedForTest(true, kManagerSource);
        ASSERT_TRUE(rt::CreateNodeDBConnection("127.0.0.1", 9));  // alarms go to the discard port
        const auto [cls, type] = kinds[rng() % std::size(kinds)];
        std::vector<uint8_t> payload;
        if (cls == 1 && type == 3 && rng() % 2) {
            payload = valid.bytes;
        } else {
            // Two times in three the size is a listed size plus -1, 0 or 1, otherwise any size
            // below 4964; the modulo keeps every size below 4964.
            size_t n = rng() % 3 ? sizes[rng() % std::size(sizes)] + rng() % 3 - 1 : rng() % 4964;
            payload.resize(n % 4964);
            // Bytes are below 30 two times in three and any value otherwise.
            for (auto& b : payload) b = static_cast<uint8_t>(rng() % 3 ? rng() % 30 : rng());
        }
        auto d = FromManager(cls, type, payload, static_cast<int32_t>(rng() % 10) - 2);
        // One datagram in four is cut to a random length from 0 to its full size, and one in 50 of
        // those still 34 bytes long, enough for the source at 32, gets source 7.
        if (rng() % 4 == 0) d.resize(rng() % (d.size() + 1));
        if (d.size() >= 34 && rng() % 50 == 0) rt::StoreLE<int16_t>(d.data() + 32, 7);
        Feed(d);  // the sanitizers watch every read
        rt::DatagramHeader h;
        // Only datagrams with a readable header are described; the summed text length shows at
        // least one was.
        if (rt::DecodeHeader(d, h))  // the readable trace of the same bytes
            described +=
                rt::DescribeDatagram(h, std::span<const uint8_t>(d).subspan(rt::kHeaderSize), types)
                    .size();
    }
    EXPECT_GT(described, 0u);
    // The node still works: a whole update applies.
    rt::ResetNetworkForTest();
    rt::SetConnectedForTest(true, kManagerSource);
    Feed(RawItems().Int(50, 4321).Datagram());
    EXPECT_EQ(rt::GetCRi(50), 4321);
}

}  // namespace
