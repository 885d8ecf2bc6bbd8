// UDP sockets on the loopback interface and the address helpers.
#include "platform/net.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Net, Ipv4TextBothWays) {
    uint32_t ip = 0;
    // Parts pack most significant first, so 127, 255, 0, 1 give 0x7FFF0001. The bad inputs cover
    // too few or too many parts, a value over 255, an empty part, non-digits and a trailing space.
    ASSERT_TRUE(plat::ParseIpv4("127.255.0.1", ip));
    EXPECT_EQ(ip, 0x7FFF0001u);
    EXPECT_EQ(plat::Ipv4Text(ip), "127.255.0.1");
    for (const char* bad : {"", "1.2.3", "1.2.3.4.", "256.1.1.1", "1..2.3", "a.b.c.d", "1.2.3.4 "})
        EXPECT_FALSE(plat::ParseIpv4(bad, ip)) << bad;
}

TEST(Net, DatagramLengthIsWholeEvenWhenCut) {
    uint32_t lo = 0;
    ASSERT_TRUE(plat::ParseIpv4("127.0.0.1", lo));
    plat::UdpSocket rx, tx;
    ASSERT_TRUE(rx.Open() && rx.Bind(lo, 0));
    ASSERT_TRUE(tx.Open());
    std::vector<uint8_t> big(6000, 7);
    // Reading 6000 bytes into a 5000-byte buffer still reports 6000. With nothing queued,
    // ReceiveFrom returns kReceiveTimedOut and WaitReadable returns -1.
    ASSERT_EQ(tx.SendTo({lo, rx.LocalPort()}, big), 6000);
    std::vector<uint8_t> buf(5000);
    plat::NetAddress from;
    EXPECT_EQ(rx.ReceiveFrom(buf, &from, 1000), 6000);
    EXPECT_EQ(from.ip, lo);
    EXPECT_EQ(rx.ReceiveFrom(buf, &from, 10), plat::kReceiveTimedOut);
    plat::UdpSocket* socks[] = {&rx};
    EXPECT_EQ(plat::WaitReadable(socks, 10), -1);
    uint32_t local = 0;
    ASSERT_TRUE(plat::LocalAddressFor(lo, local));
    EXPECT_EQ(local, lo);
}

}  // namespace
