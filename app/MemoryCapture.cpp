// The frame queue: allocation, push, pop, flush and the newest and oldest records under one lock.
#include "MemoryCapture.h"

#include "kernel/Kernel.h"
#include "testing/Probes.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

std::atomic<std::uint64_t> FrameBudgetCap{DefaultFrameBudgetCap};
std::atomic<std::uint64_t> FreeMemoryFloor{DefaultFreeMemoryFloor};

namespace {

// ---- Pixel buffers

std::atomic<std::size_t> BytesInUse{0};
// The level of BytesInUse at or below which a waiting producer is woken; 0 when none waits (a free
// tells it only then: the event costs the kernel's lock).
std::atomic<std::size_t> RoomWakeLevel{0};
// A live pass waits for room: every free wakes it.
std::atomic<bool> LiveRoomWait{false};

struct TPooledBuffer {
    BYTE* Data;
    std::size_t Bytes;
};
std::mutex PoolLock;
std::vector<TPooledBuffer> Pool;
std::size_t PoolBytes = 0;

std::size_t MappedSize(std::size_t bytes) {
    static const std::size_t page = static_cast<std::size_t>(std::max(sysconf(_SC_PAGESIZE), 4096L));
    return (std::max<std::size_t>(bytes, 1) + page - 1) / page * page;
}

void Unmap(BYTE* data, std::size_t bytes) {
    munmap(data, bytes);
}

BYTE* TakeBuffer(std::size_t bytes) {
    {
        std::lock_guard<std::mutex> lock(PoolLock);
        // The buffer freed last is taken first: its pages are the likeliest to be in the cache.
        for (auto it = Pool.rbegin(); it != Pool.rend(); ++it)
            if (it->Bytes == bytes) {
                BYTE* data = it->Data;
                Pool.erase(std::next(it).base());
                PoolBytes -= bytes;
                return data;
            }
    }
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return data == MAP_FAILED ? nullptr : static_cast<BYTE*>(data);
}

void GiveBack(BYTE* data, std::size_t bytes) {
    std::vector<TPooledBuffer> unmap;
    {
        std::lock_guard<std::mutex> lock(PoolLock);
        // Buffers of another size are of no more use: the frame size has changed. The pool holds
        // buffers of one size only, so its first tells.
        if (!Pool.empty() && Pool.front().Bytes != bytes) {
            unmap.swap(Pool);
            PoolBytes = 0;
        }
        if (Pool.size() < FramePoolMaxBuffers && PoolBytes + bytes <= FramePoolMaxBytes) {
            Pool.push_back({data, bytes});
            PoolBytes += bytes;
            data = nullptr;
        }
    }
    if (data) Unmap(data, bytes);
    for (const TPooledBuffer& b : unmap)
        Unmap(b.Data, b.Bytes);
}

// ---- Frame queue

std::mutex QueueLock;
ImageLst* FrameQueueHead = nullptr;
ImageLst* FrameQueueTail = nullptr;
std::size_t FrameQueueCount = 0;
// The newest queued record of a recording (null when none is queued) and the pixel bytes of all of
// them; written under QueueLock.
ImageLst* NewestRecordingFrame = nullptr;
std::atomic<std::size_t> RecordingBytes{0};

std::atomic<bool> NewFrameNoticePending{false};
std::atomic<std::size_t> FramesSinceStep{0};

// Frees a list of records detached from the queue.
void FreeList(ImageLst* list) {
    while (list) {
        ImageLst* next = list->Next;
        FreeFrame(list);
        list = next;
    }
}

bool TakeAllocFault() {
    return TestProbes::FrameAllocationRefused && TestProbes::FrameAllocationRefused();
}

} // namespace

ImageLst* AllocFrame(int width, int height, const std::string& text) {
    if (width < 0 || height < 0 || TakeAllocFault()) return nullptr;
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    auto* frame = new (std::nothrow) ImageLst;
    if (!frame) return nullptr;
    // At least one byte, so a record always owns a buffer it can free.
    frame->BufferBytes = MappedSize(bytes);
    frame->Data = TakeBuffer(frame->BufferBytes);
    if (!frame->Data) {
        delete frame;
        return nullptr;
    }
    BytesInUse += frame->BufferBytes;
    frame->Width = width;
    frame->Height = height;
    try {
        frame->TimeStamp = text;
    } catch (const std::bad_alloc&) {
        FreeFrame(frame);
        return nullptr;
    }
    return frame;
}

void FreeFrame(ImageLst* frame) {
    if (!frame) return;
    if (frame->Data) {
        BytesInUse -= frame->BufferBytes;
        GiveBack(frame->Data, frame->BufferBytes);
    }
    delete frame;
    // BytesInUse fell before the level is read, and a waiter sets its level before it reads
    // BytesInUse: one of the two sees the other.
    const std::size_t level = RoomWakeLevel.load();
    if ((level > 0 && BytesInUse.load() <= level) || LiveRoomWait.load()) SetEvent(FrameFreedEvent());
}

std::size_t FrameBytesInUse() {
    return BytesInUse.load();
}

std::size_t FramePoolBytes() {
    std::lock_guard<std::mutex> lock(PoolLock);
    return PoolBytes;
}

void DrainFramePool() {
    std::vector<TPooledBuffer> unmap;
    {
        std::lock_guard<std::mutex> lock(PoolLock);
        unmap.swap(Pool);
        PoolBytes = 0;
    }
    for (const TPooledBuffer& b : unmap)
        Unmap(b.Data, b.Bytes);
}

std::uint64_t FrameBudgetFor(std::uint64_t physical, std::uint64_t cgroupLimit, std::uint64_t available,
                             std::uint64_t inUse, std::uint64_t cap) {
    const std::uint64_t usable = cgroupLimit > 0 ? std::min(physical, cgroupLimit) : physical;
    const std::uint64_t free = available + inUse;
    const std::uint64_t floor = FreeMemoryFloor.load();
    const std::uint64_t room = free > floor ? free - floor : 0;
    return std::min({cap, usable / 4, room});
}

void ApplyFrameBudgetOverride() {
    const char* value = std::getenv("SKARVEL_FRAME_BUDGET_MB");
    if (!value || !*value) return;
    char* end = nullptr;
    const unsigned long long megabytes = std::strtoull(value, &end, 10);
    if (*end != '\0' || megabytes > (std::uint64_t{1} << 40)) return;
    const std::uint64_t bytes = static_cast<std::uint64_t>(megabytes) << 20;
    std::uint64_t cap = FrameBudgetCap.load();
    while (bytes < cap && !FrameBudgetCap.compare_exchange_weak(cap, bytes)) {
    }
}

namespace {

// The number in a limit or usage file; 0 for "max", an unreadable or a malformed file.
std::uint64_t ReadLimitFile(const std::string& path) {
    std::ifstream file(path);
    std::string text;
    if (!(file >> text) || text.empty() || text.size() > 19 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoull(text);
}

// The value of one entry of a memory.stat file ("inactive_file 1234"); 0 when it is absent.
std::uint64_t ReadStatEntry(const std::string& path, const std::string& key) {
    std::ifstream file(path);
    std::string name, value;
    for (int lines = 0; lines < 256 && file >> name >> value; ++lines) {
        if (name != key) continue;
        if (value.empty() || value.size() > 19 || value.find_first_not_of("0123456789") != std::string::npos)
            return 0;
        return std::stoull(value);
    }
    return 0;
}

// One memory hierarchy the process is in: the folder it is mounted at, the group's path in it and
// the names of its files.
struct TGroupHierarchy {
    std::string Root;
    std::string Path;
    const char* LimitFile;
    const char* UsageFile;
    const char* InactiveFileEntry;
};

// The memory hierarchies of the text of /proc/self/cgroup: the unified one ("0::/path") and the
// older memory hierarchy ("N:memory:/path").
std::vector<TGroupHierarchy> MemoryHierarchies(const std::string& root, const std::string& groups) {
    std::vector<TGroupHierarchy> found;
    std::size_t at = 0;
    while (at < groups.size()) {
        std::size_t end = groups.find('\n', at);
        if (end == std::string::npos) end = groups.size();
        const std::string line = groups.substr(at, end - at);
        at = end + 1;
        if (line.rfind("0::", 0) == 0) {
            found.push_back({root, line.substr(3), "memory.max", "memory.current", "inactive_file"});
        } else if (const std::size_t m = line.find(":memory:"); m != std::string::npos) {
            found.push_back({root + "/memory", line.substr(m + 8), "memory.limit_in_bytes",
                             "memory.usage_in_bytes", "total_inactive_file"});
        }
    }
    return found;
}

// Calls visit with the folder of the group and of each group above it up to the hierarchy's root.
template <class TVisit> void ForEachLevel(const TGroupHierarchy& h, TVisit visit) {
    std::string path = h.Path;
    if (path.size() > 4096 || path.find("..") != std::string::npos) return;
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    for (;;) {
        visit(h.Root + path + "/");
        if (path.empty()) break;
        path.erase(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/'));
    }
}

} // namespace

std::uint64_t ControlGroupMemoryLimitIn(const std::string& root, const std::string& groups) {
    // Either hierarchy may set limits on any level; the smallest holds.
    std::uint64_t limit = 0;
    for (const TGroupHierarchy& h : MemoryHierarchies(root, groups))
        ForEachLevel(h, [&](const std::string& folder) {
            const std::uint64_t value = ReadLimitFile(folder + h.LimitFile);
            if (value > 0 && (limit == 0 || value < limit)) limit = value;
        });
    return limit;
}

std::uint64_t ControlGroupMemoryRoomIn(const std::string& root, const std::string& groups) {
    std::uint64_t room = NoControlGroupLimit;
    for (const TGroupHierarchy& h : MemoryHierarchies(root, groups))
        ForEachLevel(h, [&](const std::string& folder) {
            const std::uint64_t limit = ReadLimitFile(folder + h.LimitFile);
            if (limit == 0) return;
            // The file cache the group may drop is room too: a recording fills it as it writes.
            const std::uint64_t usage = ReadLimitFile(folder + h.UsageFile);
            const std::uint64_t cache = ReadStatEntry(folder + "memory.stat", h.InactiveFileEntry);
            const std::uint64_t used = usage > cache ? usage - cache : 0;
            room = std::min(room, limit > used ? limit - used : 0);
        });
    return room;
}

namespace {

std::string OwnControlGroups() {
    std::ifstream file("/proc/self/cgroup");
    std::string groups, line;
    while (std::getline(file, line) && groups.size() < 65536)
        groups += line + "\n";
    return groups;
}

} // namespace

std::uint64_t ControlGroupMemoryLimit() {
    return ControlGroupMemoryLimitIn("/sys/fs/cgroup", OwnControlGroups());
}

std::uint64_t ControlGroupMemoryRoom() {
    static const std::string groups = OwnControlGroups();
    return ControlGroupMemoryRoomIn("/sys/fs/cgroup", groups);
}

std::uint64_t CurrentFrameBudget() {
    static const std::uint64_t physical = static_cast<std::uint64_t>(std::max(sysconf(_SC_PHYS_PAGES), 0L)) *
                                          static_cast<std::uint64_t>(std::max(sysconf(_SC_PAGESIZE), 0L));
    static const std::uint64_t cgroupLimit = ControlGroupMemoryLimit();
    // The frames are counted as free, and the pool's buffers are frames' memory too.
    return FrameBudgetFor(physical, cgroupLimit, FreePhysicalMemory(), FrameBytesInUse() + FramePoolBytes(),
                          FrameBudgetCap.load());
}

bool FrameWithinBudget(std::size_t bytes) {
    const std::size_t inUse = FrameBytesInUse();
    return inUse == 0 || inUse + MappedSize(bytes) <= CurrentFrameBudget();
}

bool LiveFrameBesideRecording(std::size_t bytes) {
    // A pop takes a record's bytes off the recording's before it frees them: read in this order,
    // one meanwhile can only make the live frames look more.
    const std::size_t inUse = FrameBytesInUse();
    const std::size_t recording = RecordingBytes.load();
    if (recording == 0) return false;
    const std::size_t live = inUse > recording ? inUse - recording : 0;
    return live + MappedSize(bytes) <= LiveFramesBesideRecording * MappedSize(bytes);
}

TFrameRoomWait::TFrameRoomWait(std::size_t wakeAt, bool live) {
    // One producer (the capture thread); at least one byte, so the level never reads as "none".
    RoomWakeLevel = std::max<std::size_t>(wakeAt, 1);
    LiveRoomWait = live;
}

TFrameRoomWait::~TFrameRoomWait() {
    RoomWakeLevel = 0;
    LiveRoomWait = false;
}

std::size_t FrameRoomWakeLevel(std::size_t bytes) {
    const std::size_t frame = MappedSize(bytes);
    const std::size_t budget = CurrentFrameBudget();
    const std::size_t free = std::clamp(budget / 8, frame, 8 * frame);
    return budget > free ? budget - free : 0;
}

HANDLE FrameFreedEvent() {
    static HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    return event;
}

bool ClaimNewFrameNotice() {
    return !NewFrameNoticePending.exchange(true);
}

void WithdrawNewFrameNotice() {
    NewFrameNoticePending = false;
}

std::size_t TakeNewFrames() {
    // The notice ends first: a frame pushed after this is told by a new notice.
    NewFrameNoticePending = false;
    return FramesSinceStep.exchange(0);
}

void PushFrame(ImageLst* frame) {
    if (!frame) return;
    {
        std::lock_guard<std::mutex> lock(QueueLock);
        frame->Next = nullptr;
        if (FrameQueueTail)
            FrameQueueTail->Next = frame;
        else
            FrameQueueHead = frame;
        FrameQueueTail = frame;
        ++FrameQueueCount;
        if (frame->Generation != 0) {
            NewestRecordingFrame = frame;
            RecordingBytes += frame->BufferBytes;
        }
    }
    ++FramesSinceStep;
}

void PopFrame() {
    ImageLst* oldest = nullptr;
    {
        std::lock_guard<std::mutex> lock(QueueLock);
        oldest = FrameQueueHead;
        if (!oldest) return;
        FrameQueueHead = oldest->Next;
        if (!FrameQueueHead) FrameQueueTail = nullptr;
        --FrameQueueCount;
        if (oldest->Generation != 0) RecordingBytes -= oldest->BufferBytes;
        if (oldest == NewestRecordingFrame) NewestRecordingFrame = nullptr;
    }
    FreeFrame(oldest);
}

void FlushFrames() {
    // Detach the whole list in one step, then free it outside the lock: a producer that pushes
    // meanwhile starts a new list and keeps its record.
    ImageLst* list = nullptr;
    {
        std::lock_guard<std::mutex> lock(QueueLock);
        list = FrameQueueHead;
        FrameQueueHead = nullptr;
        FrameQueueTail = nullptr;
        FrameQueueCount = 0;
        NewestRecordingFrame = nullptr;
        RecordingBytes = 0;
    }
    FreeList(list);
}

std::size_t DropLiveFrames() {
    ImageLst* list = nullptr;
    std::size_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(QueueLock);
        // Live records pushed after a recording's last are all behind it: its capture had ended.
        if (NewestRecordingFrame) {
            list = NewestRecordingFrame->Next;
            NewestRecordingFrame->Next = nullptr;
            FrameQueueTail = NewestRecordingFrame;
        } else {
            list = FrameQueueHead;
            FrameQueueHead = FrameQueueTail = nullptr;
        }
        for (const ImageLst* f = list; f; f = f->Next)
            ++dropped;
        FrameQueueCount -= dropped;
    }
    FreeList(list);
    return dropped;
}

ImageLst* NewestFrame() {
    std::lock_guard<std::mutex> lock(QueueLock);
    return FrameQueueTail;
}

ImageLst* OldestFrame() {
    std::lock_guard<std::mutex> lock(QueueLock);
    return FrameQueueHead;
}

bool QueueHoldsGeneration(std::uint32_t generation) {
    std::lock_guard<std::mutex> lock(QueueLock);
    for (const ImageLst* f = FrameQueueHead; f; f = f->Next)
        if (f->Generation == generation) return true;
    return false;
}

std::size_t RecordingBytesQueued() {
    return RecordingBytes.load();
}

std::size_t QueuedFrameCount() {
    std::lock_guard<std::mutex> lock(QueueLock);
    return FrameQueueCount;
}

std::vector<TQueuedFrame> QueuedFrames() {
    std::vector<TQueuedFrame> frames;
    std::lock_guard<std::mutex> lock(QueueLock);
    frames.reserve(FrameQueueCount);
    for (const ImageLst* f = FrameQueueHead; f; f = f->Next)
        frames.push_back(TQueuedFrame{f->Generation, f->TimeStamp});
    return frames;
}

std::uint64_t FreePhysicalMemory() {
    // Reading the system's figure costs more than a small frame's whole step at the camera's fastest
    // rate, and it is asked for several times per frame: one reading serves for 50 ms.
    static std::mutex lock;
    static std::uint64_t available = 0, readAt = 0;
    static bool known = false;
    std::lock_guard<std::mutex> guard(lock);
    const std::uint64_t now = GetTickCount64();
    if (!known || now - readAt >= 50) {
        available = std::min<std::uint64_t>(AvailablePhysicalMemory(), ControlGroupMemoryRoom());
        readAt = now;
        known = true;
    }
    return available;
}
