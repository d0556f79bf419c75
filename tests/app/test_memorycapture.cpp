// Frame queue: first-in first-out order, the empty and one-record edges, allocation failure, pushes
// racing pops and flushes from a second thread, and the live frames beside a recording's.
#include "MemoryCapture.h"
#include "testing/base/AllocationTesting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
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

// ---- Live frames behind a recording's

// A frame of the generation (0: live) carrying its number.
ImageLst* FrameOf(std::uint32_t generation, std::uint32_t number) {
    ImageLst* frame = NumberedFrame(number);
    if (frame) frame->Generation = generation;
    return frame;
}

struct TDropCase {
    const char* Name;
    std::vector<std::uint32_t> Generations; // pushed in this order, numbered 0, 1, ...
    int PopsBefore;                         // oldest records popped before the drop
    std::vector<std::uint32_t> Left;        // the numbers queued after it
};

class DropLiveFramesTest : public FrameQueueTest, public testing::WithParamInterface<TDropCase> {};

TEST_P(DropLiveFramesTest, FreesTheLiveFramesBehindTheNewestOfARecording) {
    const TDropCase& c = GetParam();
    std::size_t recordingBytes = 0;
    for (std::uint32_t n = 0; n < c.Generations.size(); ++n) {
        ImageLst* frame = FrameOf(c.Generations[n], n);
        if (c.Generations[n] != 0 && static_cast<int>(n) >= c.PopsBefore)
            recordingBytes += frame->BufferBytes;
        PushFrame(frame);
    }
    for (int i = 0; i < c.PopsBefore; ++i)
        PopFrame();
    const std::size_t before = QueuedFrameCount();
    EXPECT_EQ(DropLiveFrames(), before - c.Left.size());
    EXPECT_EQ(QueuedNumbers(), c.Left);
    EXPECT_EQ(QueuedFrameCount(), c.Left.size());
    EXPECT_EQ(RecordingBytesQueued(), recordingBytes);
    // The queue goes on from what was left: a push becomes its newest, pops take it in order.
    PushFrame(FrameOf(0, 99));
    std::vector<std::uint32_t> expected = c.Left;
    expected.push_back(99);
    EXPECT_EQ(QueuedNumbers(), expected);
    FlushFrames();
    EXPECT_EQ(RecordingBytesQueued(), 0u);
    EXPECT_EQ(FrameBytesInUse(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Queues, DropLiveFramesTest,
                         testing::Values(TDropCase{"Empty", {}, 0, {}},
                                         TDropCase{"LiveOnly", {0, 0, 0}, 0, {}},
                                         TDropCase{"RecordingOnly", {4, 4}, 0, {0, 1}},
                                         TDropCase{"LiveBehindTheRecording", {4, 4, 0, 0}, 0, {0, 1}},
                                         TDropCase{"LiveBeforeTheRecordingStays", {0, 4, 4, 0}, 0, {0, 1, 2}},
                                         TDropCase{"TheRecordingsLastPopped", {4, 0, 0}, 1, {}},
                                         TDropCase{"APopLeavesTheNewestOfTheRecording", {4, 4, 0}, 1, {1}}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Whether a live pass may take one more frame beside the frames of a recording queued for its file.
struct TBesideCase {
    const char* Name;
    int Recording; // frames of a recording queued
    int Live;      // live frames held (queued or not)
    bool Fits;
};

class LiveBesideRecordingTest : public FrameQueueTest, public testing::WithParamInterface<TBesideCase> {};

TEST_P(LiveBesideRecordingTest, AtMostTwoLiveFramesBesideARecordingsFrames) {
    const TBesideCase& c = GetParam();
    constexpr int w = 640, h = 480;
    for (int i = 0; i < c.Recording; ++i) {
        ImageLst* frame = AllocFrame(w, h, "");
        frame->Generation = 7;
        PushFrame(frame);
    }
    std::vector<ImageLst*> held;
    for (int i = 0; i < c.Live; ++i)
        held.push_back(AllocFrame(w, h, ""));
    EXPECT_EQ(LiveFrameBesideRecording(static_cast<std::size_t>(w) * h), c.Fits);
    for (ImageLst* frame : held)
        FreeFrame(frame);
}

INSTANTIATE_TEST_SUITE_P(Holdings, LiveBesideRecordingTest,
                         testing::Values(TBesideCase{"NoRecordingQueued", 0, 0, false},
                                         TBesideCase{"NoLiveFrame", 3, 0, true},
                                         TBesideCase{"OneLiveFrame", 3, 1, true},
                                         TBesideCase{"TwoLiveFrames", 3, 2, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The capture thread pushes a recording's frames and then live frames while the user-interface
// thread writes the recording's (pops them) and drops the live ones: every frame of the recording
// is taken in order, and no live frame is left once the producer is done.
TEST_F(FrameQueueTest, DropsRacingAProducerLeaveTheRecordingsFramesInOrder) {
    constexpr std::uint32_t Recorded = 3000, Live = 20000;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (std::uint32_t n = 0; n < Recorded + Live; ++n)
            PushFrame(FrameOf(n < Recorded ? 1 : 0, n));
        done = true;
    });
    std::uint32_t next = 0;
    for (;;) {
        const bool finished = done;
        DropLiveFrames();
        const ImageLst* oldest = OldestFrame();
        if (oldest && oldest->Generation != 0) {
            ASSERT_EQ(NumberOf(oldest), next) << "a frame of the recording was lost or reordered";
            ++next;
            PopFrame();
        } else if (finished && !oldest) {
            break;
        }
    }
    producer.join();
    EXPECT_EQ(next, Recorded);
    EXPECT_EQ(RecordingBytesQueued(), 0u);
    EXPECT_EQ(FrameBytesInUse(), 0u);
}

} // namespace
