// Named resource locks: lock records that remember their holder, and bare lock
// handles whose holder is one shared text. Every wait is bounded.
#pragma once

#include <array>
#include <string>

#include "platform/locks.h"

namespace rt {

constexpr unsigned kRecordWaitMs = 5000;
constexpr unsigned kNameWaitMs = 2500;

using ResourceHandle = plat::Mutex*;

struct ResourceRecord {
    ResourceHandle handle = nullptr;
    std::array<char, 50> holder{};
    std::array<char, 50> id{};
};

ResourceRecord MakeResourceRecord(const char* id);

// Record form: ends the process with 1000 (already registered), 1002 (no id) or
// through the fatal exit with 1001.
bool RegisterResource(ResourceRecord& record);
// Name form: a private lock; the fatal exit with 7765 when it cannot be made.
ResourceHandle RegisterResource(const char* name);
// A lock shared by every program of this computer under its name ("DATAMUTEX",
// "XMTMUTEX", "PROFILEMUTEX"); made once per process, later calls return it.
ResourceHandle RegisterSystemResource(const char* name);
ResourceHandle FindSystemResource(const char* name);

bool GetMutex(ResourceRecord& record, const char* caller);
void ReleaseMutex(ResourceRecord& record, const char* caller);
bool GetResource(ResourceHandle handle, const char* caller);
void ReleaseResource(ResourceHandle handle, const char* caller);

// Holder texts, read and written under a guard of their own.
void SetHolder(ResourceRecord& record, const char* holder);
std::string HolderOf(const ResourceRecord& record);
std::string ResourceHolder();  // the shared holder text of the name form

// Scoped takes: release on leaving the scope when the take succeeded.
class RecordLock {
  public:
    RecordLock(ResourceRecord& record, const char* caller, const char* releaser = nullptr)
        : record_(record),
          releaser_(releaser ? releaser : caller),
          held_(GetMutex(record, caller)) {}
    ~RecordLock() {
        if (held_) ReleaseMutex(record_, releaser_);
    }
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;
    bool Held() const { return held_; }

  private:
    ResourceRecord& record_;
    const char* releaser_;
    bool held_;
};

class ResourceLock {
  public:
    ResourceLock(ResourceHandle handle, const char* caller, const char* releaser = nullptr)
        : handle_(handle),
          releaser_(releaser ? releaser : caller),
          held_(GetResource(handle, caller)) {}
    ~ResourceLock() {
        if (held_) ReleaseResource(handle_, releaser_);
    }
    ResourceLock(const ResourceLock&) = delete;
    ResourceLock& operator=(const ResourceLock&) = delete;
    bool Held() const { return held_; }

  private:
    ResourceHandle handle_;
    const char* releaser_;
    bool held_;
};

}  // namespace rt
