// The whole live path of the program with the fast simulated camera: frames per second that the
// capture thread delivers while the main window converts and paints them, against the rate at
// which the camera alone delivers frames of the same size.
#include "LiveBenchSupport.h"

#include <cstring>

namespace {

using namespace live_bench;

// The frame number the test scene writes into the first four bytes of every frame.
std::uint32_t FrameNumber(const ImageLst* frame) {
    std::uint32_t n = 0;
    std::memcpy(&n, frame->Data, sizeof n);
    return n;
}

// Frames per second the capture thread delivers into the running main window.
double ProgramRate(int width, int height) {
    TForm1* form = OpenLiveWindow([](TForm1* window) {
        PreviewThread->Image = window->Image1;
        PreviewThread->ScrollBox = window->ScrollBox1;
        PreviewThread->StatusBar = window->StatusBar;
    });
    StartLiveCapture(width, height);

    // Skip the first second (start-up), then count the camera's frame numbers over MeasureMs. The
    // queue is read before each turn of the message loop, whose new-frame step empties it.
    std::uint32_t first = 0, last = 0;
    std::uint64_t firstTick = 0, lastTick = 0;
    const std::uint64_t begin = GetTickCount64();
    while (GetTickCount64() - begin < MeasureMs + 1000) {
        if (const ImageLst* newest = NewestFrame(); newest && newest->Width == width) {
            const std::uint64_t now = GetTickCount64();
            if (!firstTick && now - begin >= 1000) {
                firstTick = now;
                first = FrameNumber(newest);
            }
            if (firstTick) {
                lastTick = now;
                last = FrameNumber(newest);
            }
        }
        Application->ProcessMessages();
    }
    const double rate =
        lastTick > firstTick ? (last - first) * 1000.0 / static_cast<double>(lastTick - firstTick) : 0;
    CloseLiveWindow(form);
    return rate;
}

void LivePath(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    double camera = 0, program = 0;
    for (auto _ : state) {
        camera = CameraRate(width, height);
        program = ProgramRate(width, height);
    }
    state.counters["camera_fps"] = camera;
    state.counters["program_fps"] = program;
    state.counters["ratio"] = camera > 0 ? program / camera : 0;
}

BENCHMARK(LivePath)->Args({2048, 1536})->Args({640, 480})->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return live_bench::RunLiveBenchmarks(argc, argv, "bench_live", "test");
}
