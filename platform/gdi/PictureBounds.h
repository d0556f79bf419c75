// The bounds every picture reader applies to a picture's declared size before it allocates.
#pragma once

#include <algorithm>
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

// How many pictures have passed every check and gone to a decoder in this process.
unsigned long DecodesForTesting();

} // namespace PictureBounds
