// The bounds every picture reader applies to a picture's declared size before it allocates.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace PictureBounds {

// The most pixels a picture may have (the device-independent bitmap's limit), the longest side.
inline constexpr std::int64_t MaxPixels = std::int64_t(1) << 28;
inline constexpr std::int64_t MaxSide = 65535;

// A decoded picture may take at most this many bytes of bitmap per byte of file (above a small
// floor): a file of a few hundred bytes that declares 8192 x 8191 pixels is refused before
// anything is allocated for it. Compressed files of real pictures, even flat colour, stay below.
inline constexpr std::uint64_t MaxExpansion = 2048;
inline constexpr std::uint64_t MinBudget = std::uint64_t(4) << 20;

// The bitmap bytes a file of fileBytes bytes may decode to.
constexpr std::uint64_t Budget(std::uint64_t fileBytes) {
    constexpr std::uint64_t most = ~std::uint64_t(0) / MaxExpansion;
    return std::max(MinBudget, std::min(fileBytes, most) * MaxExpansion);
}

// True when a picture of width x height pixels, decoded at bytesPerPixel bytes each, is within
// the size limits and the budget of a file of fileBytes bytes. Any argument may be hostile.
constexpr bool Allowed(std::int64_t width, std::int64_t height, std::uint64_t bytesPerPixel,
                       std::uint64_t fileBytes) {
    if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide || width * height > MaxPixels)
        return false;
    return static_cast<std::uint64_t>(width * height) * std::min<std::uint64_t>(bytesPerPixel, 16) <=
           Budget(fileBytes);
}

// A progressive JPEG is decoded once per scan over every block of the picture, so a file of
// thousands of tiny scans costs thousands of passes. Scans times pixels may reach this much per
// byte of file (above a floor): ordinary progressive files of ten scans stay far below.
inline constexpr std::uint64_t MaxScanPixelsPerByte = 1024;
inline constexpr std::uint64_t MinScanPixels = std::uint64_t(1) << 28;

// The scans (start-of-scan markers) of a JPEG's bytes, counted by walking its segments and
// skipping each scan's coded data; stops at the end marker or where the bytes end.
inline std::uint64_t JpegScans(const unsigned char* b, std::size_t size) {
    std::uint64_t scans = 0;
    std::size_t i = 2; // after the start marker
    while (i + 1 < size) {
        if (b[i] != 0xFF) { // coded data of a scan: up to the next marker
            ++i;
            continue;
        }
        const unsigned char marker = b[i + 1];
        if (marker == 0xFF) { // fill byte
            ++i;
            continue;
        }
        i += 2;
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue; // no length
        if (marker == 0xD9 || i + 1 >= size) break;
        const std::size_t length = (std::size_t(b[i]) << 8) | b[i + 1];
        if (marker == 0xDA) ++scans;
        i += length;
    }
    return scans;
}

// True when decoding scans passes over a width x height picture is within what a file of
// fileBytes bytes may cost.
constexpr bool ScansAllowed(std::uint64_t scans, std::int64_t width, std::int64_t height,
                            std::uint64_t fileBytes) {
    if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide) return scans == 0;
    const auto pixels = static_cast<std::uint64_t>(width * height);
    const std::uint64_t most = ~std::uint64_t(0) / MaxScanPixelsPerByte;
    const std::uint64_t work = std::max(MinScanPixels, std::min(fileBytes, most) * MaxScanPixelsPerByte);
    return scans <= work / pixels;
}

} // namespace PictureBounds
