// Frame queue: first-in first-out order, the empty and one-record edges, allocation failure, and
// pushes racing pops and flushes from a second thread.
#include "MemoryCapture.h"
#include "testing/base/AllocationTesting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Frames carry their sequence number in their first four pixel bytes.
ImageLst* NumberedFrame(std::uint32_t number) {
    ImageLst* frame = AllocFrame(4, 1, "frame");
    if (frame) std::memcpy(frame->Data, &number, sizeof number);
    return frame;
}

std::uint32_t NumberOf(const ImageLst* frame) {
    std::uint32_t number = 0;
    std::memcpy(&number, frame->Data, sizeof number);
    return number;
}

// Walks the queue from the head (only while no other thread pushes) and returns the numbers.
std::vector<std::uint32_t> QueuedNumbers() {
    std::vector<std::uint32_t> numbers;
    const ImageLst* tail = NewestFrame();
    for (const ImageLst* f = OldestFrame(); f; f = f->Next) {
        numbers.push_back(NumberOf(f));
        if (!f->Next) {
            EXPECT_EQ(f, tail) << "following Next from the head must end at the tail";
        }
    }
    return numbers;
}

class FrameQueueTest : public testing::Test {
protected:
    void SetUp() override { FlushFrames(); }
    void TearDown() override {
        FlushFrames();
        AllocationTesting::FrameAllocFaults = 0;
    }
};

TEST_F(FrameQueueTest, AllocFrameGivesAnUnqueuedRecordWithItsSizesAndText) {
    ImageLst* frame = AllocFrame(512, 384, "12/03/2024 21:00:00.000 M42");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Width, 512);
    EXPECT_EQ(frame->Height, 384);
    EXPECT_EQ(frame->TimeStamp, "12/03/2024 21:00:00.000 M42");
    EXPECT_EQ(frame->Next, nullptr);
    ASSERT_NE(frame->Data, nullptr);
    std::memset(frame->Data, 0xAB, 512 * 384); // the whole buffer is writable
    EXPECT_EQ(QueuedFrameCount(), 0u);
    FreeFrame(frame);
}

TEST_F(FrameQueueTest, AFailedAllocationGivesNullAndTheNextOneSucceeds) {
    AllocationTesting::FrameAllocFaults = 1;
    EXPECT_EQ(AllocFrame(64, 64, ""), nullptr);
    ImageLst* frame = AllocFrame(64, 64, "");
    ASSERT_NE(frame, nullptr);
    FreeFrame(frame);
}

TEST_F(FrameQueueTest, PopOnAnEmptyQueueChangesNothing) {
    PopFrame();
    EXPECT_EQ(OldestFrame(), nullptr);
    EXPECT_EQ(NewestFrame(), nullptr);
    EXPECT_EQ(QueuedFrameCount(), 0u);
}

TEST_F(FrameQueueTest, FramesLeaveInTheOrderTheyCame) {
    for (std::uint32_t n = 1; n <= 3; ++n)
        PushFrame(NumberedFrame(n));
    EXPECT_EQ(QueuedNumbers(), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(NumberOf(OldestFrame()), 1u);
    EXPECT_EQ(NumberOf(NewestFrame()), 3u);
    PopFrame();
    EXPECT_EQ(QueuedNumbers(), (std::vector<std::uint32_t>{2, 3}));
    EXPECT_EQ(QueuedFrameCount(), 2u);
}

TEST_F(FrameQueueTest, PoppingTheOnlyRecordClearsHeadAndTail) {
    PushFrame(NumberedFrame(7));
    ASSERT_EQ(OldestFrame(), NewestFrame());
    PopFrame();
    EXPECT_EQ(OldestFrame(), nullptr);
    EXPECT_EQ(NewestFrame(), nullptr);
}

TEST_F(FrameQueueTest, APushAfterThePopsEmptiedTheQueueIsHeadAndTail) {
    PushFrame(NumberedFrame(1));
    PushFrame(NumberedFrame(2));
    PopFrame();
    PopFrame();
    ImageLst* frame = NumberedFrame(3);
    frame->Next = reinterpret_cast<ImageLst*>(0x1); // a stale link is cleared by the push
    PushFrame(frame);
    EXPECT_EQ(OldestFrame(), frame);
    EXPECT_EQ(NewestFrame(), frame);
    EXPECT_EQ(frame->Next, nullptr);
}

TEST_F(FrameQueueTest, FlushEmptiesTheQueueAndLaterPushesQueueAgain) {
    for (std::uint32_t n = 1; n <= 5; ++n)
        PushFrame(NumberedFrame(n));
    FlushFrames();
    EXPECT_EQ(OldestFrame(), nullptr);
    EXPECT_EQ(NewestFrame(), nullptr);
    PushFrame(NumberedFrame(6));
    EXPECT_EQ(QueuedNumbers(), (std::vector<std::uint32_t>{6}));
}

// One producer pushes numbered frames while this thread pops: every frame arrives once, in order.
TEST_F(FrameQueueTest, PopsRacingAProducerSeeEveryFrameInOrder) {
    constexpr std::uint32_t Count = 20000;
    std::thread producer([] {
        for (std::uint32_t n = 0; n < Count; ++n)
            PushFrame(NumberedFrame(n));
    });
    std::uint32_t expected = 0;
    while (expected < Count) {
        ImageLst* oldest = OldestFrame();
        if (!oldest) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(NumberOf(oldest), expected);
        PopFrame();
        ++expected;
    }
    producer.join();
    EXPECT_EQ(OldestFrame(), nullptr);
}

// Flushes racing a producer: whatever was pushed before a flush began is gone after it, and what
// stays queued at the end is an unbroken run of the newest frames.
TEST_F(FrameQueueTest, AFlushRacingAProducerFreesWhatCameBeforeAndKeepsWhatCameAfter) {
    constexpr std::uint32_t Count = 20000;
    std::atomic<std::uint32_t> pushed{0};
    std::thread producer([&] {
        for (std::uint32_t n = 0; n < Count; ++n) {
            PushFrame(NumberedFrame(n));
            pushed = n + 1;
        }
    });
    int flushes = 0;
    while (pushed < Count) {
        const std::uint32_t before = pushed;
        FlushFrames();
        ++flushes;
        if (const ImageLst* oldest = OldestFrame()) {
            ASSERT_GE(NumberOf(oldest), before) << "a frame pushed before the flush survived it";
        }
    }
    producer.join();
    EXPECT_GT(flushes, 0);
    const std::vector<std::uint32_t> left = QueuedNumbers();
    EXPECT_EQ(left.size(), QueuedFrameCount());
    for (std::size_t i = 0; i < left.size(); ++i)
        EXPECT_EQ(left[i], Count - left.size() + i);
    FlushFrames();
    EXPECT_EQ(NewestFrame(), nullptr);
}

} // namespace
