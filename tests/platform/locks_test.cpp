/*
 * Tests plat::Mutex and the instance lock across threads and forked processes. An unnamed mutex
 * nests for its owner and refuses release by other threads. A named one blocks a second process
 * and is freed when its holder is killed. HoldInstanceLock reports Taken while another live
 * process holds the name. Children report results through their exit status, which the parent
 * reads with waitpid.
 */
#include "platform/locks.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "testenv.h"

namespace {

using Clock = std::chrono::steady_clock;

class Locks : public ::testing::Test {
  protected:
    // Each test runs with COCKPIT_ROOT set to its own temporary directory and cleared afterwards.
    void SetUp() override { ::setenv("COCKPIT_ROOT", root_.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("COCKPIT_ROOT"); }
    testenv::TempDir root_;
};

TEST_F(Locks, ReentrantForTheHolderBoundedForOthers) {
    plat::Mutex m;
    // The same thread takes the lock twice. Another thread then waits out its 150 ms timeout,
    // checked with 10 ms of slack, and fails.
    ASSERT_TRUE(m.Lock(100));
    ASSERT_TRUE(m.Lock(100));  // the same thread again
    std::atomic<bool> got{true};
    auto start = Clock::now();
    std::thread([&] { got = m.Lock(150); }).join();
    EXPECT_FALSE(got.load());
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(140));
    EXPECT_TRUE(m.Unlock());
    std::thread([&] { got = m.Lock(50); }).join();
    EXPECT_FALSE(got.load()) << "one release of two takes must keep the lock";
    EXPECT_TRUE(m.Unlock());
    EXPECT_FALSE(m.Unlock()) << "releasing a free lock is refused";
    std::thread([&] {
        got = m.Lock(50);
        EXPECT_TRUE(m.Unlock());
    }).join();
    EXPECT_TRUE(got.load());
}

TEST_F(Locks, ReleaseByAnotherThreadIsRefused) {
    plat::Mutex m;
    ASSERT_TRUE(m.Lock(10));
    bool released = true;
    std::thread([&] { released = m.Unlock(); }).join();
    EXPECT_FALSE(released);
    EXPECT_TRUE(m.Unlock());
}

TEST_F(Locks, NamedLockIsSharedBetweenProcesses) {
    plat::Mutex mine;
    ASSERT_TRUE(mine.OpenNamed("DATAMUTEX"));
    ASSERT_TRUE(mine.Lock(100));
    // The child exits 0 only if it opens the name and its Lock times out.
    pid_t child = ::fork();
    if (child == 0) {
        plat::Mutex theirs;
        bool opened = theirs.OpenNamed("DATAMUTEX");
        ::_exit(opened && !theirs.Lock(200) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a second process must wait while we hold it";
    EXPECT_TRUE(mine.Unlock());
}

TEST_F(Locks, AKilledHolderDoesNotBlockTheNextTaker) {
    int ready[2];
    // The pipe tells the parent once the child holds the lock, so the parent's first attempt
    // cannot come earlier.
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    if (child == 0) {
        plat::Mutex held;
        if (held.OpenNamed("XMTMUTEX") && held.Lock(1000)) {
            char c = 1;
            if (::write(ready[1], &c, 1) != 1) ::_exit(2);
        }
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    plat::Mutex mine;
    ASSERT_TRUE(mine.OpenNamed("XMTMUTEX"));
    EXPECT_FALSE(mine.Lock(100)) << "the child holds it";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // After the kill, the lock can be taken within the timeout.
    EXPECT_TRUE(mine.Lock(1000));
    EXPECT_TRUE(mine.Unlock());
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(Locks, InstanceLockIsHeldForTheProcessLife) {
    pid_t child = ::fork();
    // Each child exits with the InstanceLock value as its status.
    if (child == 0) ::_exit(static_cast<int>(plat::HoldInstanceLock("HlxCDUR")));
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(plat::InstanceLock::Held));
    // That process has ended, so its lock is free again; now we hold it.
    ASSERT_EQ(plat::HoldInstanceLock("HlxCDUR"), plat::InstanceLock::Held);
    child = ::fork();
    if (child == 0) ::_exit(static_cast<int>(plat::HoldInstanceLock("HlxCDUR")));
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(plat::InstanceLock::Taken))
        << "a second holder must be refused";
}

}  // namespace
