// 8-bit image arithmetic: level mapping table, dark subtraction, accumulation, averaging, saturation.
#include "ImgCalc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

std::int32_t ContrastTable[256];

namespace {

int ClampByte(int v) {
    return std::clamp(v, 0, 255);
}

} // namespace

void StretchContrast(BYTE* pixels, int black, int white, std::size_t count) {
    black = ClampByte(black);
    white = ClampByte(white);
    if (black == white) {
        if (black == 0)
            white = 1;
        else
            --black;
    }
    for (int i = 0; i <= black; ++i)
        ContrastTable[i] = 0;
    for (int i = white; i <= 255; ++i)
        ContrastTable[i] = 255;
    if (white > black) {
        const double step = 255.0 / static_cast<double>(white - black);
        // nearbyint rounds ties to the even integer in the default rounding mode.
        for (int i = black; i <= white; ++i)
            ContrastTable[i] = static_cast<std::int32_t>(std::nearbyint(step * (i - black)));
    }
    if (!pixels || count == 0) return;

    // Two bytes per lookup: a table of every byte pair, built from ContrastTable.
    std::vector<std::uint16_t> pairs(65536);
    for (int hi = 0; hi < 256; ++hi) {
        const auto high = static_cast<std::uint16_t>(ContrastTable[hi] << 8);
        std::uint16_t* row = pairs.data() + (hi << 8);
        for (int lo = 0; lo < 256; ++lo)
            row[lo] = static_cast<std::uint16_t>(high | ContrastTable[lo]);
    }
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint16_t words[4];
        std::memcpy(words, pixels + i, 8);
        words[0] = pairs[words[0]];
        words[1] = pairs[words[1]];
        words[2] = pairs[words[2]];
        words[3] = pairs[words[3]];
        std::memcpy(pixels + i, words, 8);
    }
    for (; i < count; ++i)
        pixels[i] = static_cast<BYTE>(ContrastTable[pixels[i]]);
}

void SubtractDark(BYTE* frame, const BYTE* dark, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const BYTE p = frame[i];
        const BYTE d = dark[i];
        frame[i] = p == 255 ? BYTE{255} : (p > d ? static_cast<BYTE>(p - d) : BYTE{0});
    }
}

void AccumulateFrame(std::uint16_t* accumulator, const BYTE* frame, std::size_t count, bool first) {
    if (first) {
        for (std::size_t i = 0; i < count; ++i)
            accumulator[i] = frame[i];
    } else {
        for (std::size_t i = 0; i < count; ++i)
            accumulator[i] = static_cast<std::uint16_t>(accumulator[i] + frame[i]);
    }
}

void AverageFrames(const std::uint16_t* accumulator, BYTE* destination, std::size_t count, int n) {
    const unsigned divisor = n < 1 ? 1u : static_cast<unsigned>(n);
    for (std::size_t i = 0; i < count; ++i)
        destination[i] = static_cast<BYTE>(std::min<unsigned>(accumulator[i] / divisor, 255u));
}

void MarkSaturation(BYTE* pixels, int limit, int shade, std::size_t count) {
    if (!pixels || limit >= 255) return;
    const BYTE value = static_cast<BYTE>(ClampByte(shade));
    if (limit < 0) {
        std::memset(pixels, value, count);
        return;
    }
    const BYTE lim = static_cast<BYTE>(limit);
    for (std::size_t i = 0; i < count; ++i)
        if (pixels[i] > lim) pixels[i] = value;
}
