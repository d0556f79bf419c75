// Capture engine: frame conversion into the display bitmap, level mapping and preview paints, each
// beside a plain copy of the same output bytes.
#include "CMOSDLL.h"
#include "Globals.h"
#include "ImgCalc.h"
#include "MemoryCapture.h"
#include "preview.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int W = SensorWidth;
constexpr int H = SensorHeight;

// A full frame of noise, so no branch or table read is predictable.
ImageLst* FullFrame() {
    ImageLst* frame = AllocFrame(W, H, "");
    std::mt19937 random(5);
    for (int i = 0; i < W * H; ++i)
        frame->Data[i] = static_cast<BYTE>(random());
    return frame;
}

void CopyBytes(benchmark::State& state, std::size_t bytes) {
    std::vector<BYTE> source(bytes, 7), destination(bytes);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

// The reference of the conversions and the level mapping: one full 24-bit frame copied.
void BM_MemcpyFullFrame24(benchmark::State& state) {
    CopyBytes(state, std::size_t{W} * H * 3);
}
BENCHMARK(BM_MemcpyFullFrame24)->Unit(benchmark::kMillisecond);

void BM_ConvertMonoFrame(benchmark::State& state) {
    std::unique_ptr<ImageLst, void (*)(ImageLst*)> frame(FullFrame(), FreeFrame);
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(W, H);
    for (auto _ : state) {
        ConvertFrameToBitmap(*frame, false, bitmap);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * W * H * 3);
}
BENCHMARK(BM_ConvertMonoFrame)->Unit(benchmark::kMillisecond);

void BM_ConvertColourFrame(benchmark::State& state) {
    if (!LoadCameraDll("qhy5tdll.DLL")) {
        state.SkipWithError("camera library not found beside the benchmark");
        return;
    }
    std::unique_ptr<ImageLst, void (*)(ImageLst*)> frame(FullFrame(), FreeFrame);
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(W, H - 1);
    for (auto _ : state) {
        ConvertFrameToBitmap(*frame, true, bitmap);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * W * (H - 1) * 3);
}
BENCHMARK(BM_ConvertColourFrame)->Unit(benchmark::kMillisecond);

void BM_StretchContrastFullFrame24(benchmark::State& state) {
    std::vector<BYTE> pixels(std::size_t{W} * H * 3);
    std::mt19937 random(9);
    for (auto& p : pixels)
        p = static_cast<BYTE>(random());
    for (auto _ : state) {
        StretchContrast(pixels.data(), 20, 200, pixels.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(pixels.size()));
}
BENCHMARK(BM_StretchContrastFullFrame24)->Unit(benchmark::kMillisecond);

// The reference of a paint: the display bitmap at the zoom copied once.
void BM_MemcpyDisplayBitmap(benchmark::State& state) {
    const std::size_t zoom = static_cast<std::size_t>(state.range(0));
    CopyBytes(state, (W * zoom / 100) * (H * zoom / 100) * 3);
}
BENCHMARK(BM_MemcpyDisplayBitmap)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

// One paint of a fresh full frame with levels, at the zoom; the conversion is not timed.
void BM_PaintFrame(benchmark::State& state) {
    CreateFrameSemaphores(W, H);
    TForm form(nullptr);
    auto* box = new TScrollBox(&form);
    box->SetParent(&form);
    box->SetBounds(0, 0, 640, 480);
    auto* image = new TImage(box);
    image->SetParent(box);
    TBitmap display;
    display.SetPixelFormat(pf24bit);
    image->GetPicture()->SetGraphic(&display);
    TPREVIEW painter;
    painter.Initialize();
    painter.Image = image;
    painter.ScrollBox = box;
    painter.Zoom = static_cast<std::int32_t>(state.range(0));
    painter.BlackLevel = 20;
    painter.WhiteLevel = 200;
    std::unique_ptr<ImageLst, void (*)(ImageLst*)> frame(FullFrame(), FreeFrame);
    for (auto _ : state) {
        state.PauseTiming();
        ConvertFrameToPreview(*frame, false);
        PreviewPending = 1;
        state.ResumeTiming();
        painter.PaintFrame();
    }
}
BENCHMARK(BM_PaintFrame)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

} // namespace
