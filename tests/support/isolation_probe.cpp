// The second test process of isolation_test: a test executable like every other (the
// same main), which binds the manager's port while the test that started it holds it.
#include <gtest/gtest.h>

#include "platform/net.h"

namespace {

TEST(IsolationProbe, BindsTheManagerPort) {
    plat::UdpSocket socket;
    ASSERT_TRUE(socket.Open());
    EXPECT_TRUE(socket.Bind(0, 9019)) << "port 9019 is taken: this test shares its network";
}

}  // namespace
