// The receive path of a node, fed datagram by datagram without sockets.
#include <gtest/gtest.h>

#include <random>

#include "nodefixture.h"
#include "platform/net.h"
#include "platform/process.h"
#include "runtime/describe.h"
#include "runtime/identity.h"
#include "runtime/startup.h"

namespace {

class Receive : public NodeTables {
  protected:
    std::vector<uint8_t> Text(std::string_view text, int16_t from = 2) {
        std::vector<uint8_t> payload(text.begin(), text.end());
        auto d = FromManager(rt::kClassControl, rt::kMsgAddress, payload);
        rt::StoreLE<int16_t>(d.data() + 32, from);
        return d;
    }
};

TEST_F(Receive, VersionIsCheckedOnceAndTheDatagramDropped) {
    rt::SetConnectedForTest(true);
    for (int i = 0; i < 3; ++i) {
        auto d = RawItems().Int(50, 5).Datagram();
        rt::StoreLE<int32_t>(d.data() + 28, 30115);
        rt::StoreLE<int32_t>(d.data() + 8, i);
        rt::HandleDatagram(d);
    }
    EXPECT_EQ(rt::GetCRi(50), 0);
    EXPECT_EQ(
        Count(Log(),
              "ValidateMsgVersion(Update) - Incorrect Version. Found: 30115  Required: 30116\n"),
        1u);
    EXPECT_EQ(Count(Log(), "  Source: 2   Destination 12\n"), 1u);
}

TEST_F(Receive, SerialGapsAreCountedAndResynchronised) {
    rt::SetConnectedForTest(true);
    for (int serial : {19998, 19999, 0, 5, 6}) {
        auto d = RawItems().Int(50, serial).Datagram();
        rt::StoreLE<int32_t>(d.data() + 8, serial);
        rt::HandleDatagram(d);
    }
    EXPECT_EQ(rt::GetNetStats().serialErrors, 1);
    EXPECT_EQ(rt::GetNetStats().received, 5);
    EXPECT_NE(Log().find("Serial Error. Expected: 1, Received: 5\n"), std::string::npos);
    EXPECT_EQ(rt::GetCRi(50), 6);
}

TEST_F(Receive, TotalCountWrapsAfter9999AndClearsSerialErrors) {
    rt::SetConnectedForTest(true);
    auto d = FromManager(rt::kClassControl, rt::kMsgKeepAlive, {});
    for (int i = 0; i < 10000; ++i) {
        rt::StoreLE<int32_t>(d.data() + 8, i == 5 ? 500 : (i < 5 ? i : i + 495));
        rt::HandleDatagram(d);
        if (i == 9998) {
            EXPECT_EQ(rt::GetNetStats().received, 9999);
            EXPECT_EQ(rt::GetNetStats().serialErrors, 1);
        }
    }
    EXPECT_EQ(rt::GetNetStats().received, 1);
    EXPECT_EQ(rt::GetNetStats().serialErrors, 0);
}

TEST_F(Receive, UnconnectedNodeHandlesOnlyAddressAndShutdown) {
    rt::HandleDatagram(RawItems().Int(50, 5).Datagram());
    EXPECT_EQ(rt::GetCRi(50), 0);
    rt::HandleDatagram(Text("127.0.0.1"));  // the port is missing
    EXPECT_FALSE(rt::Connected());
    EXPECT_NE(Log().find("Invalid ADR MSg received. (Ignored)\n"), std::string::npos);
    EXPECT_EQ(rt::SysError(), 7);
    rt::HandleDatagram(Text("127.0.0.1 9"));
    EXPECT_TRUE(rt::Connected());
    for (const char* line :
         {"Connected from IP: 127.0.0.1\n", "GetUdpMsg() - Connected to ComMgr (3)\n",
          "ComMgr   IP: 127.0.0.1\n", "ComMgr Port: 9\n"})
        EXPECT_NE(Log().find(line), std::string::npos) << line;
    EXPECT_EQ(rt::GetNetStats().addressReplies, 2);
}

TEST_F(Receive, ForeignSenderIsDroppedAndCountedWithoutEndingTheProgram) {
    rt::SetConnectedForTest(true);
    for (int i = 0; i < 3; ++i) {
        auto d = RawItems().Int(50, 5).Datagram();
        rt::StoreLE<int16_t>(d.data() + 32, 29);
        rt::HandleDatagram(d);
    }
    EXPECT_EQ(rt::GetCRi(50), 0);
    EXPECT_EQ(rt::GetNetStats().dropped, 3);
    EXPECT_EQ(Count(Log(), "Message from NOT db manager\n"), 1u);
    const uint8_t shortOne[10] = {};
    rt::HandleDatagram(shortOne);
    EXPECT_EQ(rt::GetNetStats().dropped, 4);
}

TEST_F(Receive, TextMessagesAreLoggedWithTheirSender) {
    rt::SetConnectedForTest(true);
    rt::HandleDatagram(
        FromManager(rt::kClassControl, rt::kMsgText, rt::BuildTextPayload(0x102, "Gear down")));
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
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(rt::InitUDP(nullptr, 9, 12, nullptr, "255.0.0.0", 1, 1),
                ::testing::ExitedWithCode(1567 % 256), "exit code 1567");
    EXPECT_EXIT(rt::InitUDP(nullptr, 9, 12, "127.0.0.1", nullptr, 1, 1),
                ::testing::ExitedWithCode(1568 % 256), "exit code 1568");
    EXPECT_EXIT(rt::InitUDP(nullptr, 9, 12, "0.0.0.0", "255.0.0.0", 1, 1),
                ::testing::ExitedWithCode(1569 % 256), "exit code 1569");
}

TEST_F(Receive, StartForgetsTheManagerSocketOfAnEarlierRun) {
    ASSERT_TRUE(rt::CreateNodeDBConnection("127.0.0.1", 9));
    const uint16_t port = rt::MonitorPort();
    // Monitor port 0: a free one; the node ends long before its first registration.
    ASSERT_EQ(rt::InitUDP(nullptr, 0, 12, "127.0.0.1", "255.0.0.0", 1, 1), 0);
    rt::SetConnectedForTest(true);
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
    uint16_t port = 0;
    {
        plat::UdpSocket free;  // a port nobody holds, for the monitor socket
        ASSERT_TRUE(free.Open() && free.Bind(lo, 0));
        port = free.LocalPort();
    }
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
    for (int i = 0; i < 100 && rt::GetNetStats().dropped < 2; ++i) plat::SleepMs(20);
    const rt::NetStats stats = rt::GetNetStats();
    const bool stopped = rt::NetworkStopped();
    rt::EndUDP();
    rt::SetMonitorPort(oldPort);
    EXPECT_EQ(stats.dropped, 2);
    EXPECT_EQ(stats.received, 0);
    EXPECT_FALSE(stopped);
    EXPECT_EQ(Count(Log(), "GetUDPMsg() - Buffer over run on DGRAM. Length = 5000\n"), 1u);
    EXPECT_EQ(Count(Log(), "Buffer over run"), 1u);
}

TEST_F(Receive, RandomAndTruncatedDatagramsOfEveryKind) {
    std::mt19937 rng(99);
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
        rt::ResetNetworkForTest();
        rt::SetConnectedForTest(true);
        ASSERT_TRUE(rt::CreateNodeDBConnection("127.0.0.1", 9));  // alarms go to the discard port
        const auto [cls, type] = kinds[rng() % std::size(kinds)];
        std::vector<uint8_t> payload;
        if (cls == 1 && type == 3 && rng() % 2) {
            payload = valid.bytes;
        } else {
            size_t n = rng() % 3 ? sizes[rng() % std::size(sizes)] + rng() % 3 - 1 : rng() % 4964;
            payload.resize(n % 4964);
            for (auto& b : payload) b = static_cast<uint8_t>(rng() % 3 ? rng() % 30 : rng());
        }
        auto d = FromManager(cls, type, payload, static_cast<int32_t>(rng() % 10) - 2);
        if (rng() % 4 == 0) d.resize(rng() % (d.size() + 1));
        if (d.size() >= 34 && rng() % 50 == 0) rt::StoreLE<int16_t>(d.data() + 32, 7);
        rt::HandleDatagram(d);  // the sanitizers watch every read
        rt::DatagramHeader h;
        if (rt::DecodeHeader(d, h))  // the readable trace of the same bytes
            described +=
                rt::DescribeDatagram(h, std::span<const uint8_t>(d).subspan(rt::kHeaderSize), types)
                    .size();
    }
    EXPECT_GT(described, 0u);
    // The node still works: a whole update applies.
    rt::ResetNetworkForTest();
    rt::SetConnectedForTest(true);
    rt::HandleDatagram(RawItems().Int(50, 4321).Datagram());
    EXPECT_EQ(rt::GetCRi(50), 4321);
}

}  // namespace
