// Locks: a process-private recursive mutex with bounded waits, and the same lock
// shared system-wide by name (a lock file under flock, freed by the kernel when its
// holder dies).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace plat {

class Mutex {
  public:
    Mutex() = default;
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Makes this lock system-wide under the name; false when its lock file cannot be
    // opened. Call once, before the first Lock.
    bool OpenNamed(std::string_view name);
    bool IsNamed() const { return fd_ >= 0; }

    // Waits at most timeoutMs. Re-entrant for the holding thread.
    bool Lock(uint32_t timeoutMs);
    // False when the calling thread does not hold the lock.
    bool Unlock();
    bool HeldByCurrentThread();

  private:
    std::mutex m_;
    std::condition_variable cv_;
    std::thread::id owner_{};
    int depth_ = 0;
    int fd_ = -1;
};

// RAII holder for a Mutex taken with a bounded wait.
class MutexGuard {
  public:
    MutexGuard(Mutex& m, uint32_t timeoutMs) : m_(m), held_(m.Lock(timeoutMs)) {}
    ~MutexGuard() {
        if (held_) m_.Unlock();
    }
    MutexGuard(const MutexGuard&) = delete;
    MutexGuard& operator=(const MutexGuard&) = delete;
    bool Held() const { return held_; }

  private:
    Mutex& m_;
    bool held_;
};

// Folder of the lock files: <drive root>/tmp/cockpit-locks-<uid>.
std::string LockDirectory();

enum class InstanceLock {
    Held,         // this process holds it for the rest of its life
    Taken,        // another process holds it
    Unavailable,  // its lock file cannot be opened: nobody can tell
};

// Takes the system-wide lock of the name for the rest of the process's life.
InstanceLock HoldInstanceLock(std::string_view name);

}  // namespace plat
