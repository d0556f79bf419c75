// The frame queue: allocation, push, pop, flush and the newest and oldest records under one lock.
#include "MemoryCapture.h"

#include "kernel/Kernel.h"

#include <mutex>
#include <new>

std::atomic<int> FrameAllocFaults{0};

namespace {

std::mutex QueueLock;
ImageLst* FrameQueueHead = nullptr;
ImageLst* FrameQueueTail = nullptr;
std::size_t FrameQueueCount = 0;

bool TakeAllocFault() {
    int faults = FrameAllocFaults.load();
    while (faults > 0) {
        if (FrameAllocFaults.compare_exchange_weak(faults, faults - 1)) return true;
    }
    return false;
}

} // namespace

ImageLst* AllocFrame(int width, int height, const std::string& text) {
    if (width < 0 || height < 0 || TakeAllocFault()) return nullptr;
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    auto* frame = new (std::nothrow) ImageLst;
    if (!frame) return nullptr;
    // At least one byte, so a record always owns a buffer it can free.
    frame->Data = new (std::nothrow) BYTE[bytes > 0 ? bytes : 1];
    if (!frame->Data) {
        delete frame;
        return nullptr;
    }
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
    delete[] frame->Data;
    delete frame;
}

void PushFrame(ImageLst* frame) {
    if (!frame) return;
    std::lock_guard<std::mutex> lock(QueueLock);
    frame->Next = nullptr;
    if (FrameQueueTail)
        FrameQueueTail->Next = frame;
    else
        FrameQueueHead = frame;
    FrameQueueTail = frame;
    ++FrameQueueCount;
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
    }
    while (list) {
        ImageLst* next = list->Next;
        FreeFrame(list);
        list = next;
    }
}

ImageLst* NewestFrame() {
    std::lock_guard<std::mutex> lock(QueueLock);
    return FrameQueueTail;
}

ImageLst* OldestFrame() {
    std::lock_guard<std::mutex> lock(QueueLock);
    return FrameQueueHead;
}

std::size_t QueuedFrameCount() {
    std::lock_guard<std::mutex> lock(QueueLock);
    return FrameQueueCount;
}

std::uint64_t FreePhysicalMemory() {
    return AvailablePhysicalMemory();
}
