// Each test process in a network of its own: the fixed ports of one test process are
// free in the next, and the nodes' registration broadcast still reaches the manager.
#include "isolation.h"

#include <gtest/gtest.h>

#include "platform/net.h"
#include "testenv.h"

namespace {

constexpr uint16_t kManagerPort = 9019;

bool OwnNetwork() {
    return testenv::CurrentNetworkScope() == testenv::NetworkScope::Own;
}

TEST(NetworkIsolation, TwoTestProcessesHoldTheManagerPortAtOnce) {
    if (!OwnNetwork()) GTEST_SKIP() << "this test process runs on the shared loopback";
    plat::UdpSocket held;
    ASSERT_TRUE(held.Open() && held.Bind(0, kManagerPort));
    // A second test process, started from this one: it binds the same port.
    testenv::TempDir dir;
    const auto probe = testenv::Run(ISOLATION_PROBE_EXE, {}, dir.path(), {});
    EXPECT_EQ(probe.exitStatus, 0) << probe.out << probe.err;
}

TEST(NetworkIsolation, RegistrationBroadcastReachesTheManagerPort) {
    if (!OwnNetwork()) GTEST_SKIP() << "this test process runs on the shared loopback";
    uint32_t lo = 0, broadcast = 0;
    ASSERT_TRUE(plat::ParseIpv4("127.0.0.1", lo) && plat::ParseIpv4("127.255.255.255", broadcast));
    plat::UdpSocket manager, node;
    ASSERT_TRUE(manager.Open() && manager.Bind(0, kManagerPort));
    ASSERT_TRUE(node.Open() && node.EnableBroadcast() && node.Bind(lo, 0));
    const uint8_t hello[] = {'r', 'e', 'g'};
    ASSERT_EQ(node.SendTo({broadcast, kManagerPort}, hello), 3);
    uint8_t buf[16];
    plat::NetAddress from;
    EXPECT_EQ(manager.ReceiveFrom(buf, &from, 5000), 3);
    EXPECT_EQ(from.ip, lo);
    EXPECT_EQ(from.port, node.LocalPort());
}

}  // namespace
