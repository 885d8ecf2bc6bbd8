/*
 * Implements the named and process-private locks as flock locks on files in a per-user folder
 * under the drive root. A Mutex keeps its owner, depth and descriptor under m_. Lock first waits
 * on cv_ until no thread of this process holds it, and then, when named, polls a non-blocking
 * flock until the deadline. Unlock drops the file lock and wakes one waiter only when the
 * outermost hold ends. HoldInstanceLock takes the same kind of file lock once and never releases
 * it.
 */
#include "platform/locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "platform/files.h"
#include "platform/process.h"

namespace plat {

namespace {

// Every character other than an ASCII letter, digit, '-', '_' or '.' becomes '_', so the name
// cannot name another folder; "a/b c" gives "a_b_c.lock".
std::string LockFileName(std::string_view name) {
    std::string safe;
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_' || c == '.';
        safe.push_back(plain ? c : '_');
    }
    return JoinPath(LockDirectory(), safe + ".lock");
}

int OpenLockFile(std::string_view name) {
    std::string dir = LockDirectory();
    // Makes the folder on first use; -1 when it is missing and cannot be made. O_CREAT makes the
    // lock file itself when needed.
    if (!DirectoryExists(dir) && !MakeDirectories(dir)) return -1;
    return ::open(LockFileName(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
}

}  // namespace

std::string LockDirectory() {
    return JoinPath(JoinPath(DriveRoot(), "tmp"), "cockpit-locks-" + std::to_string(::getuid()));
}

Mutex::~Mutex() {
    if (fd_ >= 0) ::close(fd_);
}

bool Mutex::OpenNamed(std::string_view name) {
    if (fd_ >= 0) return true;
    fd_ = OpenLockFile(name);
    return fd_ >= 0;
}

bool Mutex::Lock(uint32_t timeoutMs) {
    // The deadline is taken before m_, so the wait for m_ and the flock polling share one timeout.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> lk(m_);
    const auto me = std::this_thread::get_id();
    if (depth_ > 0 && owner_ == me) {
        ++depth_;
        return true;
    }
    // False when another thread of this process still holds the lock at the deadline.
    if (!cv_.wait_until(lk, deadline, [this] { return depth_ == 0; })) return false;
    if (fd_ >= 0) {
        // Within the process we own it now; across processes poll the file lock.
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            // m_ is released during each 1 ms sleep so that Unlock and the other callers are not
            // blocked while the file lock is polled.
            lk.unlock();
            SleepMs(1);
            lk.lock();
            if (depth_ != 0) {  // another thread of ours took it meanwhile
                if (!cv_.wait_until(lk, deadline, [this] { return depth_ == 0; })) return false;
            }
        }
    }
    owner_ = me;
    depth_ = 1;
    return true;
}

bool Mutex::Unlock() {
    std::lock_guard<std::mutex> lk(m_);
    if (depth_ == 0 || owner_ != std::this_thread::get_id()) return false;
    // Only the outermost Unlock frees the file lock and wakes a waiter; nested holds just count
    // down.
    if (--depth_ == 0) {
        owner_ = std::thread::id{};
        if (fd_ >= 0) ::flock(fd_, LOCK_UN);
        cv_.notify_one();
    }
    return true;
}

bool Mutex::HeldByCurrentThread() {
    std::lock_guard<std::mutex> lk(m_);
    return depth_ > 0 && owner_ == std::this_thread::get_id();
}

InstanceLock HoldInstanceLock(std::string_view name) {
    int fd = OpenLockFile("instance-" + std::string(name));
    if (fd < 0) return InstanceLock::Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // EWOULDBLOCK means another process holds the lock; any other flock error leaves the state
        // unknown.
        const bool taken = errno == EWOULDBLOCK;
        ::close(fd);
        return taken ? InstanceLock::Taken : InstanceLock::Unavailable;
    }
    return InstanceLock::Held;  // the descriptor stays open (and locked) until the process ends
}

}  // namespace plat
