// Picture readers at their bounds: a progressive JPEG of 10,000 scans (about 120 KB) through the
// JPEG class and the toolkit's reader, a 1 x 1 PNG carrying 200 large compressed text chunks, and
// an icon and a cursor holding a PNG with 100 of them. Each is refused or decoded; the target is
// under 1 s.
#include "vcl/Graphics.h"
#include "vcl/Jpeg.h"

#include "common/SmallPictures.h"

#include <benchmark/benchmark.h>

namespace {
using namespace SmallPictures;

// Runs one load; refusals count as done.
template <class F> void Load(F load) {
    try {
        load();
    } catch (const EInvalidGraphic&) {
    }
}

// Argument 0: the JPEG class (its own decoder), 1: the icon class (the toolkit's reader).
void BM_JpegOf10000Scans(benchmark::State& state) {
    const TBytes jpeg = ProgressiveJpeg(1448, 1448, 10000);
    state.SetLabel(std::to_string(jpeg.size() / 1024) + " KiB");
    for (auto _ : state) {
        if (state.range(0) == 0) {
            TJPEGImage image;
            Load([&] { image.LoadFromBytes(jpeg.data(), jpeg.size()); });
        } else {
            TIcon icon;
            Load([&] { icon.LoadFromBytes(jpeg.data(), jpeg.size()); });
        }
    }
}
BENCHMARK(BM_JpegOf10000Scans)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PngWith200TextChunks(benchmark::State& state) {
    const TBytes png = PngWithTexts(200);
    state.SetLabel(std::to_string(png.size() / 1024) + " KiB");
    for (auto _ : state) {
        TIcon icon;
        Load([&] { icon.LoadFromBytes(png.data(), png.size()); });
    }
}
BENCHMARK(BM_PngWith200TextChunks)->Unit(benchmark::kMillisecond);

// Argument 1: an icon file, 2: a cursor file, each holding a 16 x 16 PNG with 100 text chunks.
void BM_IconOfPngWith100TextChunks(benchmark::State& state) {
    const TBytes file = IcoHolding(PngOfPixels(16, 16, TBytes(16 * 16 * 4, 0x80), 100),
                                   static_cast<unsigned>(state.range(0)));
    state.SetLabel(std::string(state.range(0) == 2 ? "cursor, " : "icon, ") +
                   std::to_string(file.size() / 1024) + " KiB");
    for (auto _ : state) {
        TIcon icon;
        Load([&] { icon.LoadFromBytes(file.data(), file.size()); });
    }
}
BENCHMARK(BM_IconOfPngWith100TextChunks)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
