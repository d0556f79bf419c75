// The frame record ImageLst and the first-in first-out frame queue between the capture thread and
// the user-interface thread.
//
// One producer (the capture thread allocates, fills and pushes records) and one consumer (the
// user-interface thread reads the newest or oldest record, pops and flushes). Only the consumer frees
// queued records, so a record it has read as newest or oldest stays valid until it pops it itself.
// One lock guards the head, the tail and every Next link; it is held for a few link updates only,
// never while pixels are converted or written.
#pragma once

#include "kernel/WinTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One captured frame. Data holds Width × Height 8-bit pixels, rows without padding, the bottom row of
// the image first; the record owns it.
struct ImageLst {
    BYTE* Data = nullptr;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    // The next newer record in the queue; null for the newest. Guarded by the queue's lock.
    ImageLst* Next = nullptr;
    // The overlay text built when the exposure began.
    std::string TimeStamp;
    // The recording the exposure began in (TVideoCapture::BeginRecording); 0 outside recordings (a
    // live frame). Set before the record is queued.
    std::uint32_t Generation = 0;
    // Bytes of the mapping that holds Data (AllocFrame's own).
    std::size_t BufferBytes = 0;
};

// A new record with a pixel buffer of width × height bytes (contents undefined) and a copy of text;
// not queued. Null when the memory cannot be had (the caller drops that exposure). Pixel buffers are
// mapped from the system one by one, so a freed buffer's memory goes back to it; freed buffers of the
// last size are kept for reuse up to FramePoolMaxBuffers and FramePoolMaxBytes, enough for the frames
// queued between two steps at the camera's fastest rate, so a steady stream maps no new memory.
ImageLst* AllocFrame(int width, int height, const std::string& text);
// Frees a record that is not in the queue, with its pixels. Null is ignored.
void FreeFrame(ImageLst* frame);
inline constexpr std::size_t FramePoolMaxBuffers = 256;
inline constexpr std::size_t FramePoolMaxBytes = std::size_t{64} << 20;
// Pixel bytes of every record allocated and not yet freed, and of the buffers kept for reuse.
std::size_t FrameBytesInUse();
std::size_t FramePoolBytes();
// Returns the buffers kept for reuse to the system.
void DrainFramePool();

// ---- Memory budget of the frames (checked by the capture thread where it allocates)

// Free memory kept for the system: the frames' budget leaves it free, and below it a recording ends
// once what it captured is written (256 MB; tests raise it).
extern std::atomic<std::uint64_t> FreeMemoryFloor;
inline constexpr std::uint64_t DefaultFreeMemoryFloor = std::uint64_t{256} << 20;
// The frames' budget: the smallest of the cap, a quarter of the memory the process may use (the
// physical memory, or the control group's limit when that is lower), and the free memory less
// FreeMemoryFloor, counting the frames' own bytes (inUse) as free.
std::uint64_t FrameBudgetFor(std::uint64_t physical, std::uint64_t cgroupLimit, std::uint64_t available,
                             std::uint64_t inUse, std::uint64_t cap);
// The cap; start-up may lower it from SKARVEL_FRAME_BUDGET_MB (a test hook), never raise it.
extern std::atomic<std::uint64_t> FrameBudgetCap;
inline constexpr std::uint64_t DefaultFrameBudgetCap = std::uint64_t{1024} << 20;
// Lowers FrameBudgetCap to the megabytes in SKARVEL_FRAME_BUDGET_MB when that is set.
void ApplyFrameBudgetOverride();
// The smallest memory limit of the process's control groups and their ancestors (memory.max of the
// unified hierarchy, memory.limit_in_bytes of the older one); 0 when none is set.
std::uint64_t ControlGroupMemoryLimit();
// The same from the text of /proc/self/cgroup (groups) and the hierarchy mounted at root.
std::uint64_t ControlGroupMemoryLimitIn(const std::string& root, const std::string& groups);
// The current budget, from FreePhysicalMemory.
std::uint64_t CurrentFrameBudget();
// Capture thread: the frames' bytes at or below which a producer held back by the budget takes up
// its work again for a frame of bytes: an eighth of the budget free (at least one frame, at most
// eight), so it then takes several frames in a row.
std::size_t FrameRoomWakeLevel(std::size_t bytes);
// Capture thread: true when a frame of bytes more keeps the frames within the budget. A frame is
// always admitted when no other frame is held, so a budget smaller than one frame slows the capture
// to one frame at a time but never stops it.
bool FrameWithinBudget(std::size_t bytes);
// Capture thread, live passes: frames of a recording wait in the queue for its file (its capture has
// ended) and the live frames held, with one of bytes more, are at most LiveFramesBesideRecording
// frames. Those frames do not hold the live view back: it keeps its pace while they are written, and
// the memory they take does not grow.
inline constexpr std::size_t LiveFramesBesideRecording = 2;
bool LiveFrameBesideRecording(std::size_t bytes);
// An auto-reset event set when a frame is freed while a producer held back by the budget waits on
// it (a TFrameRoomWait lives).
HANDLE FrameFreedEvent();
// Capture thread, around its wait for room: announced before it first tests the budget, so a frame
// freed after that test sets the event, once the frames' bytes have fallen to wakeAt or below (a
// wake per freed frame would cost the writer at the camera's fastest rates). A live pass (live) is
// woken by every freed frame, as LiveFrameBesideRecording may let it go on after any of them.
class TFrameRoomWait {
public:
    explicit TFrameRoomWait(std::size_t wakeAt, bool live = false);
    ~TFrameRoomWait();
    TFrameRoomWait(const TFrameRoomWait&) = delete;
    TFrameRoomWait& operator=(const TFrameRoomWait&) = delete;
};

// ---- New-frame notices: at most one WM_NEWFRAME is pending

// Capture thread, after PushFrame: true when the caller is to post WM_NEWFRAME (none is pending);
// a caller whose post failed calls WithdrawNewFrameNotice.
bool ClaimNewFrameNotice();
void WithdrawNewFrameNotice();
// User-interface thread, at the start of the WM_NEWFRAME step: ends the pending notice and returns
// the frames pushed since the last call.
std::size_t TakeNewFrames();

// Capture thread: appends the record as the newest and counts it for the next new-frame step.
void PushFrame(ImageLst* frame);
// User-interface thread: unlinks the oldest record and frees it; nothing on an empty queue.
void PopFrame();
// User-interface thread: pops until the queue is empty. A push that comes meanwhile waits for the
// lock; records pushed after the flush took its last look stay queued.
void FlushFrames();
// User-interface thread: the newest (tail) and oldest (head) records, null when the queue is empty.
ImageLst* NewestFrame();
ImageLst* OldestFrame();
// User-interface thread: a queued record carries the generation.
bool QueueHoldsGeneration(std::uint32_t generation);
// Pixel bytes of the queued records of recordings (Generation other than 0); any thread.
std::size_t RecordingBytesQueued();
// User-interface thread: frees the live records queued after the newest record of a recording (every
// record when none of a recording is queued); the number freed. Records pushed meanwhile wait for
// the lock and stay queued.
std::size_t DropLiveFrames();
// Number of queued records (any thread; a snapshot).
std::size_t QueuedFrameCount();
// What the queued records say, oldest first, copied under the queue's lock (any thread; a
// snapshot): each record's generation and time stamp.
struct TQueuedFrame {
    std::uint32_t Generation = 0;
    std::string TimeStamp;
};
std::vector<TQueuedFrame> QueuedFrames();

// Bytes of free physical memory as the system reports them, read at most every 50 ms. Inside a
// control group with a memory limit, no more than the group's room (ControlGroupMemoryRoom).
std::uint64_t FreePhysicalMemory();
// The smallest room left under a memory limit of the process's control groups and their ancestors:
// the limit less the group's usage (memory.current, or memory.usage_in_bytes on the older
// hierarchy) without its reclaimable file cache (inactive_file of memory.stat). NoControlGroupLimit
// when no limit is set.
inline constexpr std::uint64_t NoControlGroupLimit = ~std::uint64_t{0};
std::uint64_t ControlGroupMemoryRoom();
// The same from the text of /proc/self/cgroup (groups) and the hierarchy mounted at root.
std::uint64_t ControlGroupMemoryRoomIn(const std::string& root, const std::string& groups);
