/*
 * Tests the resource locks: refused registrations that end the process, the holder text a record
 * shows as it is taken and released, the timeout of a lock taken by name, and system locks looked
 * up by name. Failures are read back from the log and the system error code.
 */
#include "runtime/resource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "logfixture.h"
#include "runtime/sysframe.h"

namespace {

using Resource = LogInTempDir;
using ResourceDeathTest = LogInTempDir;

// Registering the same record twice, or a record with an empty name, ends the process.
TEST_F(ResourceDeathTest, RegistrationRefusalsEndTheProcess) {
    // Exit statuses carry 8 bits: 1000 arrives as 232 and 1002 as 234.
    EXPECT_EXIT(
        {
            rt::ResourceRecord r = rt::MakeResourceRecord("Twice");
            rt::RegisterResource(r);
            rt::RegisterResource(r);
        },
        ::testing::ExitedWithCode(1000 % 256), "exit code 1000");
    EXPECT_EXIT(
        {
            rt::ResourceRecord r = rt::MakeResourceRecord("");
            rt::RegisterResource(r);
        },
        ::testing::ExitedWithCode(1002 % 256), "exit code 1002");
}

TEST_F(Resource, RecordHolderFollowsTakesAndReleases) {
    rt::ResourceRecord r = rt::MakeResourceRecord("FlightMutex");
    ASSERT_TRUE(rt::RegisterResource(r));
    // The holder text runs Initialized, then the taker's name, then No Holder.
    EXPECT_EQ(rt::HolderOf(r), "Initialized");
    ASSERT_TRUE(rt::GetMutex(r, "GetUDPMsg(12)"));
    EXPECT_EQ(rt::HolderOf(r), "GetUDPMsg(12)");
    rt::ReleaseMutex(r, "GetUDPMsg(12)");
    EXPECT_EQ(rt::HolderOf(r), "No Holder");
    EXPECT_NE(Log().find("FlightMutex has been registered\n"), std::string::npos);

    // A record that was never registered has no mutex: taking it fails with system error 9.
    rt::ResourceRecord empty = rt::MakeResourceRecord("Never");
    rt::SetSysError(0);
    EXPECT_FALSE(rt::GetMutex(empty, "Caller1"));
    EXPECT_EQ(rt::SysError(), 9);
    EXPECT_NE(Log().find("GetMutex() - Null Mutex. Caller: Caller1\n"), std::string::npos);

    rt::SetSysError(0);
    rt::ReleaseMutex(r, "NotHeld");  // released already: refused
    EXPECT_EQ(rt::SysError(), 5);
    EXPECT_NE(Log().find("ReleaseResource() - Error. Caller: NotHeld\n"), std::string::npos);
}

// The lock is taken on a thread that ends without releasing it, so the wait below can only time
// out.
TEST_F(Resource, NameFormTimeOutLogsOnlyFailed) {
    rt::ResourceHandle h = rt::RegisterResource("Traffic");
    std::thread([h] { ASSERT_TRUE(rt::GetResource(h, "Holder")); }).join();  // never released
    EXPECT_EQ(rt::ResourceHolder(), "Holder");
    rt::SetSysError(42);
    const std::string before = Log();
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(rt::GetResource(h, "Waiter"));
    // The wait gives up after at least 2400 ms, leaves the preset error 42 alone and keeps the
    // holder unchanged.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2400));
    EXPECT_EQ(rt::SysError(), 42);
    // Dropping 14 characters skips the 13-character time stamp and the space after it.
    EXPECT_EQ(Log().substr(before.size()).substr(14), "GetResource() - Failed\n");
    EXPECT_EQ(rt::ResourceHolder(), "Holder");
}

TEST_F(Resource, SystemLocksAreMadeOncePerName) {
    rt::ResourceHandle a = rt::RegisterSystemResource("PROFILEMUTEX");
    EXPECT_EQ(rt::RegisterSystemResource("PROFILEMUTEX"), a);
    EXPECT_EQ(rt::FindSystemResource("PROFILEMUTEX"), a);
    // DATAMUTEX is registered only by the node fixture, so it is unknown in this test.
    EXPECT_EQ(rt::FindSystemResource("DATAMUTEX"), nullptr);
    EXPECT_TRUE(a->IsNamed());
    rt::ResourceLock lock(a, "Test");
    EXPECT_TRUE(lock.Held());
}

}  // namespace
