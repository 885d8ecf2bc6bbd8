/*
 * Creates the process's locks and records who holds them. A ResourceRecord carries its own lock
 * and holder text; it is taken with GetMutex and given back with ReleaseMutex. A bare handle from
 * RegisterResource(name) or RegisterSystemResource is taken with GetResource and given back with
 * ReleaseResource, and its holder is written into one shared text. System locks are kept by name,
 * so each name yields a single handle. NewLock never destroys a lock, so a handle stays valid for
 * the life of the process.
 */
#include "runtime/resource.h"

#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "platform/process.h"
#include "runtime/fixedtext.h"
#include "runtime/simlog.h"
#include "runtime/sysframe.h"

namespace rt {

namespace {

// GetResource takes this while already holding a handle's lock, so code holding it must not wait
// on any other lock.
std::mutex g_holderMutex;  // guards every holder text; innermost of all locks
// One text shared by all handles: the caller of the latest successful GetResource on any handle.
// ReleaseResource does not clear it.
std::array<char, 50> g_sharedHolder = {'U', 'n', 'I', 'n', 'i', 't', 'e', 'd', '\0'};

std::mutex g_systemMutex;
std::map<std::string, ResourceHandle>& SystemLocks() {
    // Heap-allocated and never deleted, so the map stays usable during static destruction.
    static auto* locks = new std::map<std::string, ResourceHandle>();
    return *locks;
}

// Every lock lives for the whole process; the pool keeps them all.
ResourceHandle NewLock() {
    static std::mutex poolMutex;
    static auto* pool = new std::vector<ResourceHandle>();
    // With nothrow, a failed allocation yields null, and every caller turns null into a fatal
    // exit.
    ResourceHandle handle = new (std::nothrow) plat::Mutex();
    if (handle != nullptr) {
        std::lock_guard<std::mutex> lock(poolMutex);
        pool->push_back(handle);
    }
    return handle;
}

void Complain(const std::string& text) {
    SimLog(text);
    ConsolePrint(text);
}

}  // namespace

ResourceRecord MakeResourceRecord(const char* id) {
    ResourceRecord record;
    // A null id becomes empty text, which RegisterResource then ends with exit 1002.
    CopyText(record.id, id != nullptr ? id : "");
    return record;
}

void SetHolder(ResourceRecord& record, const char* holder) {
    std::lock_guard<std::mutex> lock(g_holderMutex);
    CopyText(record.holder, holder != nullptr ? holder : "");
}

std::string HolderOf(const ResourceRecord& record) {
    std::lock_guard<std::mutex> lock(g_holderMutex);
    return std::string(TextOf(record.holder));
}

std::string ResourceHolder() {
    std::lock_guard<std::mutex> lock(g_holderMutex);
    return std::string(TextOf(g_sharedHolder));
}

bool RegisterResource(ResourceRecord& record) {
    // Registering a record that already has a handle ends the process with 1000.
    if (record.handle != nullptr) plat::ExitProcess(1000);
    if (TextOf(record.id).empty()) plat::ExitProcess(1002);
    ResourceHandle handle = NewLock();
    if (handle == nullptr) {
        SetSysError(kErrLockCreate);
        SetSysError(kErrProgram);
        SendAlarm(3, "RegisterResource() - NULL Mutex handle");
        FatalExit(1001);
    }
    record.handle = handle;
    SimLog(Format("%s has been registered\n", std::string(TextOf(record.id)).c_str()));
    // The holder reads "Initialized" until the first GetMutex.
    SetHolder(record, "Initialized");
    return true;
}

ResourceHandle RegisterResource(const char* name) {
    ResourceHandle handle = NewLock();
    SimLog(Format("%s has been registered\n", name));
    if (handle == nullptr) {
        SetSysError(kErrLockCreate);
        SimLog("RegisterResource() - NULL Mutex handle\n");
        FatalExit(7765);
    }
    return handle;
}

ResourceHandle RegisterSystemResource(const char* name) {
    std::lock_guard<std::mutex> lock(g_systemMutex);
    auto& locks = SystemLocks();
    // A name registered before returns its existing handle, without creating a lock or logging.
    auto it = locks.find(name);
    if (it != locks.end()) return it->second;
    ResourceHandle handle = NewLock();
    SimLog(Format("%s has been registered\n", name));
    // A named lock that cannot be opened is fatal, with the same exit code as a failed allocation.
    if (handle == nullptr || !handle->OpenNamed(name)) {
        SetSysError(kErrLockCreate);
        SimLog("RegisterResource() - NULL Mutex handle\n");
        FatalExit(7765);
    }
    locks.emplace(name, handle);
    return handle;
}

ResourceHandle FindSystemResource(const char* name) {
    std::lock_guard<std::mutex> lock(g_systemMutex);
    auto& locks = SystemLocks();
    auto it = locks.find(name);
    return it == locks.end() ? nullptr : it->second;
}

bool GetMutex(ResourceRecord& record, const char* caller) {
    if (record.handle == nullptr) {
        SetSysError(kErrNoLockHandle);
        Complain(Format("GetMutex() - Null Mutex. Caller: %s\n", caller));
        return false;
    }
    // Waits up to kRecordWaitMs. On timeout the message names the holder written by the last
    // successful GetMutex.
    if (!record.handle->Lock(kRecordWaitMs)) {
        SetSysError(kErrLockTimeout);
        Complain(
            Format("Mutex time out. Holder: %s Caller: %s\n", HolderOf(record).c_str(), caller));
        return false;
    }
    SetHolder(record, caller);
    return true;
}

void ReleaseMutex(ResourceRecord& record, const char* caller) {
    if (record.handle == nullptr) {
        SetSysError(kErrNoLockHandle);
        Complain(Format("GetResource() - Null Mutex. Caller: %s\n", caller));
        return;
    }
    // Only the owning thread can release. A call from any other thread logs and leaves the lock
    // held.
    if (!record.handle->HeldByCurrentThread()) {
        SetSysError(kErrLockRelease);
        Complain(Format("ReleaseResource() - Error. Caller: %s\n", caller));
        return;
    }
    // The holder is reset before unlocking, so it cannot overwrite the name written by the next
    // thread to take the lock.
    SetHolder(record, "No Holder");
    record.handle->Unlock();
}

bool GetResource(ResourceHandle handle, const char* caller) {
    if (handle == nullptr) {
        SetSysError(kErrNoLockHandle);
        Complain(Format("GetResource() - Null Mutex. Caller: %s\n", caller));
        return false;
    }
    // Waits up to kNameWaitMs. A timeout logs one line and sets no system error.
    if (!handle->Lock(kNameWaitMs)) {
        SimLog("GetResource() - Failed\n");
        return false;
    }
    std::lock_guard<std::mutex> lock(g_holderMutex);
    CopyText(g_sharedHolder, caller != nullptr ? caller : "");
    return true;
}

void ReleaseResource(ResourceHandle handle, const char* caller) {
    if (handle == nullptr) {
        SetSysError(kErrNoLockHandle);
        Complain(Format("ReleaseResource() - Null Mutex. Caller: %s\n", caller));
        return;
    }
    // A failed unlock is only reported; no system error is set.
    if (!handle->Unlock()) Complain(Format("ReleaseResource() - Error. Caller: %s\n", caller));
}

}  // namespace rt
