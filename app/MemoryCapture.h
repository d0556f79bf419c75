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
    // The recording the exposure began in (TVideoCapture::BeginRecording); 0 outside recordings.
    std::uint32_t Generation = 0;
};

// A new record with a pixel buffer of width × height bytes (contents undefined) and a copy of text;
// not queued. Null when the memory cannot be had (the caller drops that exposure).
ImageLst* AllocFrame(int width, int height, const std::string& text);
// Frees a record that is not in the queue, with its pixels. Null is ignored.
void FreeFrame(ImageLst* frame);

// Capture thread: appends the record as the newest.
void PushFrame(ImageLst* frame);
// User-interface thread: unlinks the oldest record and frees it; nothing on an empty queue.
void PopFrame();
// User-interface thread: pops until the queue is empty. A push that comes meanwhile waits for the
// lock; records pushed after the flush took its last look stay queued.
void FlushFrames();
// User-interface thread: the newest (tail) and oldest (head) records, null when the queue is empty.
ImageLst* NewestFrame();
ImageLst* OldestFrame();
// Number of queued records (any thread; a snapshot).
std::size_t QueuedFrameCount();

// Bytes of free physical memory as the system reports them.
std::uint64_t FreePhysicalMemory();

// Tests only: the next count calls of AllocFrame fail as if the memory were exhausted.
extern std::atomic<int> FrameAllocFaults;
