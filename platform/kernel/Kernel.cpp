// Kernel handles: the handle table, last error, semaphores, events, waits and named file mappings.
//
// Sections: last error; handle table and objects; semaphores and events; waits; file mappings
// (cross-process names through lock files, then handles and views).
#include "kernel/Kernel.h"
#include "testing/Probes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// ---------------------------------------------------------------------------------------------
// Last error

namespace {
thread_local DWORD lastError = ERROR_SUCCESS;
}

DWORD GetLastError() {
    return lastError;
}
void SetLastError(DWORD code) {
    lastError = code;
}

// ---------------------------------------------------------------------------------------------
// Handle table and objects

namespace {

enum class TObjectKind { okSemaphore, okEvent, okMapping };

// One running wait; it is listed on each object it waits on and woken only by their changes.
struct TWaiter {
    std::condition_variable Wake;
};

struct TKernelObject {
    explicit TKernelObject(TObjectKind kind, std::string name) : Kind(kind), Name(std::move(name)) {}
    virtual ~TKernelObject() = default;
    const TObjectKind Kind;
    const std::string Name;
    int HandleCount = 0;           // open handles of a semaphore or event, under TKernelState::Lock
    std::vector<TWaiter*> Waiters; // running waits on a semaphore or event, under TKernelState::Lock
};

struct TSemaphore : TKernelObject {
    TSemaphore(std::string name, LONG count, LONG maximum)
        : TKernelObject(TObjectKind::okSemaphore, std::move(name)), Count(count), Maximum(maximum) {}
    LONG Count;
    const LONG Maximum;
};

struct TEvent : TKernelObject {
    TEvent(std::string name, bool manualReset, bool signalled)
        : TKernelObject(TObjectKind::okEvent, std::move(name)), ManualReset(manualReset),
          Signalled(signalled) {}
    const bool ManualReset;
    bool Signalled;
};

// Memory of a mapping stays in this process; only its name is shared with other processes.
struct TMapping : TKernelObject {
    TMapping(std::string name, DWORD protect, std::size_t size)
        : TKernelObject(TObjectKind::okMapping, std::move(name)), Protect(protect), Size(size),
          Memory(new (std::nothrow) unsigned char[size]()) {}
    const DWORD Protect;
    const std::size_t Size;
    std::unique_ptr<unsigned char[]> Memory;
    int Holders = 0; // handles plus views, under TMappingState::Lock
    int LockFd = -1; // the held lock file of a named mapping
    std::string LockPath;
};

// One open handle. Waiters keep the entry alive, so closing it while they wait is safe; they
// see Closed and return WAIT_FAILED.
struct THandleEntry {
    std::shared_ptr<TKernelObject> Object;
    bool Closed = false;
};

// Everything about semaphores, events and the handle table is guarded by one lock; a signal or a
// close wakes only the waits listed on that object, which then re-check all their objects.
struct TKernelState {
    std::mutex Lock;
    std::unordered_map<std::uintptr_t, std::shared_ptr<THandleEntry>> Handles;
    std::unordered_map<std::string, std::shared_ptr<TKernelObject>> Names; // semaphores and events
    std::uintptr_t NextId = 1;
};

TKernelState& Kernel() {
    // Never destroyed: threads may still wait or close handles while the process exits.
    static TKernelState* state = new TKernelState;
    return *state;
}

// Handles are never reused, so a stale handle is reported as invalid instead of reaching a newer object.
HANDLE AddHandleLocked(TKernelState& k, std::shared_ptr<TKernelObject> object) {
    const std::uintptr_t value = 0x1000 + 4 * k.NextId++;
    auto entry = std::make_shared<THandleEntry>();
    entry->Object = std::move(object);
    k.Handles.emplace(value, std::move(entry));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<THandleEntry> FindHandleLocked(TKernelState& k, HANDLE handle) {
    auto it = k.Handles.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == k.Handles.end() ? nullptr : it->second;
}

// Caller holds the kernel lock.
void WakeWaitersLocked(const TKernelObject& object) {
    for (TWaiter* waiter : object.Waiters)
        waiter->Wake.notify_one();
}

void ReleaseMappingHolder(const std::shared_ptr<TMapping>& mapping);

} // namespace

BOOL CloseHandle(HANDLE handle) {
    TKernelState& k = Kernel();
    std::shared_ptr<TKernelObject> object;
    {
        std::lock_guard<std::mutex> guard(k.Lock);
        auto it = k.Handles.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == k.Handles.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        it->second->Closed = true;
        object = it->second->Object;
        k.Handles.erase(it);
        if (object->Kind != TObjectKind::okMapping && --object->HandleCount == 0 && !object->Name.empty()) {
            auto named = k.Names.find(object->Name);
            if (named != k.Names.end() && named->second == object) k.Names.erase(named);
        }
        WakeWaitersLocked(*object);
    }
    if (object->Kind == TObjectKind::okMapping)
        ReleaseMappingHolder(std::static_pointer_cast<TMapping>(object));
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Semaphores and events

namespace {

// Creates a semaphore or event, or opens the existing object of that name.
template <typename TMake> HANDLE CreateSyncObject(TObjectKind kind, LPCSTR name, TMake make) {
    TKernelState& k = Kernel();
    std::lock_guard<std::mutex> guard(k.Lock);
    const std::string key = name ? name : "";
    if (!key.empty()) {
        auto it = k.Names.find(key);
        if (it != k.Names.end()) {
            if (it->second->Kind != kind) {
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            ++it->second->HandleCount;
            HANDLE handle = AddHandleLocked(k, it->second);
            SetLastError(ERROR_ALREADY_EXISTS);
            return handle;
        }
    }
    std::shared_ptr<TKernelObject> object = make(key);
    object->HandleCount = 1;
    if (!key.empty()) k.Names.emplace(key, object);
    HANDLE handle = AddHandleLocked(k, std::move(object));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

// Takes the object's signal if it has one. Caller holds the kernel lock.
bool TryAcquireLocked(TKernelObject& object) {
    if (object.Kind == TObjectKind::okSemaphore) {
        auto& semaphore = static_cast<TSemaphore&>(object);
        if (semaphore.Count == 0) return false;
        --semaphore.Count;
        return true;
    }
    auto& event = static_cast<TEvent&>(object);
    if (!event.Signalled) return false;
    if (!event.ManualReset) event.Signalled = false;
    return true;
}

template <typename TObject> TObject* FindObjectLocked(TKernelState& k, HANDLE handle, TObjectKind kind) {
    auto entry = FindHandleLocked(k, handle);
    if (!entry || entry->Object->Kind != kind) return nullptr;
    return static_cast<TObject*>(entry->Object.get());
}

BOOL SetEventState(HANDLE event, bool signalled) {
    TKernelState& k = Kernel();
    std::lock_guard<std::mutex> guard(k.Lock);
    auto* object = FindObjectLocked<TEvent>(k, event, TObjectKind::okEvent);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    object->Signalled = signalled;
    if (signalled) WakeWaitersLocked(*object);
    return TRUE;
}

} // namespace

HANDLE CreateSemaphoreA(void* /*attributes*/, LONG initialCount, LONG maximumCount, LPCSTR name) {
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateSyncObject(TObjectKind::okSemaphore, name, [&](const std::string& key) {
        return std::make_shared<TSemaphore>(key, initialCount, maximumCount);
    });
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount) {
    TKernelState& k = Kernel();
    std::lock_guard<std::mutex> guard(k.Lock);
    auto* object = FindObjectLocked<TSemaphore>(k, semaphore, TObjectKind::okSemaphore);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (releaseCount <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Compared as a difference so that huge release counts cannot overflow.
    if (releaseCount > object->Maximum - object->Count) {
        SetLastError(ERROR_TOO_MANY_POSTS);
        return FALSE;
    }
    if (previousCount) *previousCount = object->Count;
    object->Count += releaseCount;
    WakeWaitersLocked(*object);
    return TRUE;
}

HANDLE CreateEventA(void* /*attributes*/, BOOL manualReset, BOOL initialState, LPCSTR name) {
    return CreateSyncObject(TObjectKind::okEvent, name, [&](const std::string& key) {
        return std::make_shared<TEvent>(key, manualReset != FALSE, initialState != FALSE);
    });
}

BOOL SetEvent(HANDLE event) {
    return SetEventState(event, true);
}
BOOL ResetEvent(HANDLE event) {
    return SetEventState(event, false);
}

// ---------------------------------------------------------------------------------------------
// Waits

namespace {
constexpr DWORD MaximumWaitObjects = 64;

// Lists a wait on its objects for as long as it runs. Built and destroyed under the kernel lock,
// so a wait is listed before it first tests its objects and no signal is missed.
class TWaitRegistration {
public:
    TWaitRegistration(TWaiter& waiter, const std::vector<std::shared_ptr<THandleEntry>>& entries)
        : Waiter(waiter), Entries(entries) {
        for (const auto& entry : Entries)
            entry->Object->Waiters.push_back(&Waiter);
    }
    ~TWaitRegistration() {
        for (const auto& entry : Entries) {
            auto& waiters = entry->Object->Waiters;
            auto it = std::find(waiters.begin(), waiters.end(), &Waiter);
            if (it != waiters.end()) waiters.erase(it);
        }
    }
    TWaitRegistration(const TWaitRegistration&) = delete;
    TWaitRegistration& operator=(const TWaitRegistration&) = delete;

private:
    TWaiter& Waiter;
    const std::vector<std::shared_ptr<THandleEntry>>& Entries;
};

std::size_t WaitsOnObject(HANDLE handle) {
    TKernelState& k = Kernel();
    std::lock_guard<std::mutex> guard(k.Lock);
    auto entry = FindHandleLocked(k, handle);
    return entry ? entry->Object->Waiters.size() : 0;
}

// Hands the count of waits to the test hooks when a test program links them.
[[gnu::constructor]] void OfferWaitCount() {
    if (TestProbes::KernelLoaded) TestProbes::KernelLoaded(&WaitsOnObject);
}
} // namespace

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    if (count == 0 || count > MaximumWaitObjects || !handles || waitAll) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    TKernelState& k = Kernel();
    std::unique_lock<std::mutex> lock(k.Lock);
    std::vector<std::shared_ptr<THandleEntry>> entries;
    entries.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        auto entry = FindHandleLocked(k, handles[i]);
        if (!entry || entry->Object->Kind == TObjectKind::okMapping) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        entries.push_back(std::move(entry));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    TWaiter waiter;
    const TWaitRegistration registration(waiter, entries);
    for (;;) {
        for (const auto& entry : entries) {
            if (entry->Closed) {
                SetLastError(ERROR_INVALID_HANDLE);
                return WAIT_FAILED;
            }
        }
        for (DWORD i = 0; i < count; ++i) {
            if (TryAcquireLocked(*entries[i]->Object)) return WAIT_OBJECT_0 + i;
        }
        if (milliseconds == INFINITE) {
            waiter.Wake.wait(lock);
        } else if (std::chrono::steady_clock::now() >= deadline) {
            return WAIT_TIMEOUT;
        } else {
            waiter.Wake.wait_until(lock, deadline);
        }
        if (TestProbes::WaitWokeUp) TestProbes::WaitWokeUp();
    }
}

// ---------------------------------------------------------------------------------------------
// File mappings: names shared across processes
//
// A named mapping is held by keeping "<runtime folder>/map-<name>.lock" open with a shared flock;
// the system drops the lock when the holder ends, even by kill -9, so a name never outlives its
// last holder. flock cannot turn an exclusive lock into a shared one atomically, so creating and
// releasing names run under an exclusive flock on the folder's guard file:
//   create:  guard; open the name file; LOCK_EX|LOCK_NB granted -> nobody holds the name (new),
//            refused -> someone does (exists); then LOCK_SH, kept while the name is held; unguard.
//   release: guard; LOCK_EX|LOCK_NB granted -> we were the last holder, unlink the file; close; unguard.
// Under the guard no other process can test or unlink between our test and our shared lock, and
// unlinking never strands a process on a file that has left the folder. A file left by a crash is
// unlocked, so it reads as free and is reused.

namespace {

struct TMappingState {
    std::mutex Lock; // taken before TKernelState::Lock, never after
    std::unordered_map<std::string, std::shared_ptr<TMapping>> Names;
    std::multimap<const void*, std::shared_ptr<TMapping>> Views;
};

TMappingState& Mappings() {
    static TMappingState* state = new TMappingState;
    return *state;
}

// The per-user folder of the lock files, created private; empty when it cannot be trusted.
std::string RuntimeFolder() {
    std::string folder;
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (xdg && *xdg && stat(xdg, &info) == 0 && S_ISDIR(info.st_mode)) {
        folder = std::string(xdg) + "/skarvel";
    } else {
        folder = "/tmp/skarvel-" + std::to_string(getuid());
    }
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    // A folder that another user planted (or a link) would let them fake or steal names.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) return {};
    return folder;
}

// File name for a mapping name: safe characters kept, the rest as %XX; long names end in a hash.
std::string LockFileName(const std::string& name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : name) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    if (encoded.size() > 180) {
        std::uint64_t hash = 14695981039346656037ull; // FNV-1a
        for (unsigned char c : name)
            hash = (hash ^ c) * 1099511628211ull;
        encoded.resize(160);
        encoded += '#';
        for (int shift = 60; shift >= 0; shift -= 4)
            encoded += hex[(hash >> shift) & 15];
    }
    return "map-" + encoded + ".lock";
}

// Exclusive hold of the folder's guard file; holders keep it for a few system calls only.
class TGuard {
public:
    explicit TGuard(const std::string& folder) {
        Fd = open((folder + "/guard").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (Fd < 0) return;
        // Polled with a time-out: a holder that is stopped must not hang us for ever.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (flock(Fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
                close(Fd);
                Fd = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Held = true;
    }
    ~TGuard() {
        if (Fd >= 0) close(Fd); // closing drops the lock
    }
    TGuard(const TGuard&) = delete;
    TGuard& operator=(const TGuard&) = delete;
    bool Held = false;

private:
    int Fd = -1;
};

// Takes the name for the mapping; sets *exists when another holder had it. False when the lock
// file cannot be used at all.
bool HoldName(TMapping& mapping, bool* exists) {
    const std::string folder = RuntimeFolder();
    if (folder.empty()) return false;
    TGuard guard(folder); // without the guard (time-out) the answer is still right unless two creates race
    mapping.LockPath = folder + "/" + LockFileName(mapping.Name);
    mapping.LockFd = open(mapping.LockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (mapping.LockFd < 0) return false;
    *exists = flock(mapping.LockFd, LOCK_EX | LOCK_NB) != 0;
    if (flock(mapping.LockFd, LOCK_SH) != 0) {
        close(mapping.LockFd);
        mapping.LockFd = -1;
        return false;
    }
    return true;
}

void DropName(TMapping& mapping) {
    if (mapping.LockFd < 0) return;
    const std::string folder = RuntimeFolder();
    if (!folder.empty()) {
        TGuard guard(folder);
        // Converting our shared lock may drop it before failing; we are letting go anyway.
        if (guard.Held && flock(mapping.LockFd, LOCK_EX | LOCK_NB) == 0) unlink(mapping.LockPath.c_str());
    }
    close(mapping.LockFd);
    mapping.LockFd = -1;
}

void ReleaseMappingHolder(const std::shared_ptr<TMapping>& mapping) {
    TMappingState& m = Mappings();
    std::lock_guard<std::mutex> guard(m.Lock);
    if (--mapping->Holders > 0) return;
    if (!mapping->Name.empty()) {
        auto it = m.Names.find(mapping->Name);
        if (it != m.Names.end() && it->second == mapping) m.Names.erase(it);
        DropName(*mapping);
    }
}

HANDLE AddMappingHandle(const std::shared_ptr<TMapping>& mapping) {
    TKernelState& k = Kernel();
    std::lock_guard<std::mutex> guard(k.Lock);
    return AddHandleLocked(k, mapping);
}

} // namespace

HANDLE CreateFileMappingA(HANDLE file, void* /*attributes*/, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCSTR name) {
    // Only memory-backed mappings are offered.
    const std::uint64_t size = (static_cast<std::uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow;
    if (file != INVALID_HANDLE_VALUE || (protect != PAGE_READONLY && protect != PAGE_READWRITE) ||
        size == 0 || size > SIZE_MAX) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    TMappingState& m = Mappings();
    std::lock_guard<std::mutex> guard(m.Lock);
    const std::string key = name ? name : "";
    if (!key.empty()) {
        auto it = m.Names.find(key);
        if (it != m.Names.end()) {
            ++it->second->Holders;
            HANDLE handle = AddMappingHandle(it->second);
            SetLastError(ERROR_ALREADY_EXISTS);
            return handle;
        }
    }
    auto mapping = std::make_shared<TMapping>(key, protect, static_cast<std::size_t>(size));
    if (!mapping->Memory) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    bool exists = false;
    if (!key.empty()) {
        if (!HoldName(*mapping, &exists)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        m.Names.emplace(key, mapping);
    }
    mapping->Holders = 1;
    HANDLE handle = AddMappingHandle(mapping);
    SetLastError(exists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

void* MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow,
                    std::size_t bytes) {
    std::shared_ptr<TMapping> object;
    {
        TKernelState& k = Kernel();
        std::lock_guard<std::mutex> guard(k.Lock);
        auto entry = FindHandleLocked(k, mapping);
        if (entry && entry->Object->Kind == TObjectKind::okMapping)
            object = std::static_pointer_cast<TMapping>(entry->Object);
    }
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if ((desiredAccess & FILE_MAP_WRITE) && object->Protect == PAGE_READONLY) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const std::uint64_t offset = (static_cast<std::uint64_t>(offsetHigh) << 32) | offsetLow;
    if (offset >= object->Size || bytes > object->Size - offset) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    TMappingState& m = Mappings();
    std::lock_guard<std::mutex> guard(m.Lock);
    void* view = object->Memory.get() + offset;
    ++object->Holders;
    m.Views.emplace(view, object);
    return view;
}

BOOL UnmapViewOfFile(const void* view) {
    std::shared_ptr<TMapping> object;
    {
        TMappingState& m = Mappings();
        std::lock_guard<std::mutex> guard(m.Lock);
        auto it = m.Views.find(view);
        if (it == m.Views.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        object = std::move(it->second);
        m.Views.erase(it);
    }
    ReleaseMappingHolder(object);
    return TRUE;
}
