// 8-bit image arithmetic: level mapping table, dark subtraction, accumulation, averaging, saturation.
#include "ImgCalc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
// The vector path needs x86-64 and a GCC-style compiler for __builtin_cpu_supports and
// per-function target attributes.
#define SKARVEL_X86_LOOKUP 1
#include <immintrin.h>
#else
#define SKARVEL_X86_LOOKUP 0
#endif

// Integer copy for callers; the lookups themselves read ByteTable.
std::int32_t ContrastTable[256];
std::atomic<bool> ContrastVectorLookupAllowed{true};

namespace {

// Example: -20 becomes 0 and 300 becomes 255.
int ClampByte(int v) {
    return std::clamp(v, 0, 255);
}

// The last table built, as bytes, and as a table of every byte pair for the portable path (built
// only where that path is taken).
alignas(64) BYTE ByteTable[256];
// Entry (hi << 8) | lo holds ByteTable[hi] << 8 | ByteTable[lo], which is 128 KiB in all.
std::uint16_t PairTable[65536];

// Maps the bytes the wider paths leave over.
void LookupBytes(const BYTE* source, BYTE* destination, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        destination[i] = ByteTable[source[i]];
}

// Eight bytes per step: one 64-bit read and write, four byte-pair lookups.
void LookupPairs(const BYTE* source, BYTE* destination, std::size_t count) {
    // Each 16-bit slice of the word is read and written with the same layout, so the pairing holds
    // in either byte order. Example: count 13 does one step of 8, then 5 single bytes.
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t in;
        std::memcpy(&in, source + i, 8);
        const std::uint64_t out =
            std::uint64_t{PairTable[in & 0xffff]} | std::uint64_t{PairTable[(in >> 16) & 0xffff]} << 16 |
            std::uint64_t{PairTable[(in >> 32) & 0xffff]} << 32 | std::uint64_t{PairTable[in >> 48]} << 48;
        std::memcpy(destination + i, &out, 8);
    }
    LookupBytes(source + i, destination + i, count - i);
}

#if SKARVEL_X86_LOOKUP
// Processors with byte permutes look up 64 bytes at once: two 128-entry permutes, the top bit of
// each byte choosing between them.
bool HasByteLookup512() {
    // The processor check runs once; the test flag is read on every call.
    static const bool has = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
    return has && ContrastVectorLookupAllowed.load(std::memory_order_relaxed);
}

// The aligned loads need the table on a 64-byte boundary, which ByteTable's alignas provides. Each
// permute uses the low 7 bits of a byte, and the byte's top bit picks the upper half. Byte 200,
// for example, takes entry 72 of table + 128, which is table[200]. The function returns how many
// bytes it did: for count 300 that is 256, leaving 44 for LookupBytes.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) std::size_t
Lookup512(const BYTE* table, const BYTE* source, BYTE* destination, std::size_t count) {
    const __m512i t0 = _mm512_load_si512(table);
    const __m512i t1 = _mm512_load_si512(table + 64);
    const __m512i t2 = _mm512_load_si512(table + 128);
    const __m512i t3 = _mm512_load_si512(table + 192);
    std::size_t i = 0;
    for (; i + 128 <= count; i += 128) {
        const __m512i a = _mm512_loadu_si512(source + i);
        const __m512i b = _mm512_loadu_si512(source + i + 64);
        const __m512i aLow = _mm512_permutex2var_epi8(t0, a, t1);
        const __m512i aHigh = _mm512_permutex2var_epi8(t2, a, t3);
        const __m512i bLow = _mm512_permutex2var_epi8(t0, b, t1);
        const __m512i bHigh = _mm512_permutex2var_epi8(t2, b, t3);
        _mm512_storeu_si512(destination + i, _mm512_mask_blend_epi8(_mm512_movepi8_mask(a), aLow, aHigh));
        _mm512_storeu_si512(destination + i + 64,
                            _mm512_mask_blend_epi8(_mm512_movepi8_mask(b), bLow, bHigh));
    }
    for (; i + 64 <= count; i += 64) {
        const __m512i a = _mm512_loadu_si512(source + i);
        const __m512i low = _mm512_permutex2var_epi8(t0, a, t1);
        const __m512i high = _mm512_permutex2var_epi8(t2, a, t3);
        _mm512_storeu_si512(destination + i, _mm512_mask_blend_epi8(_mm512_movepi8_mask(a), low, high));
    }
    return i;
}
#endif

} // namespace

// Example: black 0 and white 2 give step 127.5, so i = 1 maps to 127.5, which rounds to even 128.
// With black 200 and white 100, the second loop overwrites 100..200 with 255 and the third loop is
// skipped. The result is 0 below 100 and 255 from 100 up.
void BuildContrastTable(int black, int white) {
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
    for (int i = 0; i < 256; ++i)
        ByteTable[i] = static_cast<BYTE>(ContrastTable[i]);
#if SKARVEL_X86_LOOKUP
    // The pair table is left from an earlier build here, so the allowed flag must keep its value
    // between building and applying.
    if (HasByteLookup512()) return;
#endif
    for (int hi = 0; hi < 256; ++hi) {
        const auto high = static_cast<std::uint16_t>(ByteTable[hi] << 8);
        std::uint16_t* row = PairTable + (hi << 8);
        for (int lo = 0; lo < 256; ++lo)
            row[lo] = static_cast<std::uint16_t>(high | ByteTable[lo]);
    }
}

void ApplyContrastTable(const BYTE* source, BYTE* destination, std::size_t count) {
    // Null buffers or a zero count leave destination untouched.
    if (!source || !destination || count == 0) return;
#if SKARVEL_X86_LOOKUP
    if (HasByteLookup512()) {
        const std::size_t done = Lookup512(ByteTable, source, destination, count);
        LookupBytes(source + done, destination + done, count - done);
        return;
    }
#endif
    LookupPairs(source, destination, count);
}

void StretchContrast(BYTE* pixels, int black, int white, std::size_t count) {
    BuildContrastTable(black, white);
    // Maps the buffer in place.
    ApplyContrastTable(pixels, pixels, count);
}

// No null checks: both buffers must hold count bytes. Example: 40 − 50 gives 0, and 255 stays 255
// whatever the dark value is.
void SubtractDark(BYTE* frame, const BYTE* dark, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const BYTE p = frame[i];
        const BYTE d = dark[i];
        frame[i] = p == 255 ? BYTE{255} : (p > d ? static_cast<BYTE>(p - d) : BYTE{0});
    }
}

// Sums wrap modulo 65536, so at most 257 full-scale frames (257 · 255 = 65535) add up exactly.
void AccumulateFrame(std::uint16_t* accumulator, const BYTE* frame, std::size_t count, bool first) {
    if (first) {
        for (std::size_t i = 0; i < count; ++i)
            accumulator[i] = frame[i];
    } else {
        for (std::size_t i = 0; i < count; ++i)
            accumulator[i] = static_cast<std::uint16_t>(accumulator[i] + frame[i]);
    }
}

// Example: 1000 with n = 3 gives 333. If n is smaller than the number of frames summed, the result
// saturates at 255.
void AverageFrames(const std::uint16_t* accumulator, BYTE* destination, std::size_t count, int n) {
    const unsigned divisor = n < 1 ? 1u : static_cast<unsigned>(n);
    for (std::size_t i = 0; i < count; ++i)
        destination[i] = static_cast<BYTE>(std::min<unsigned>(accumulator[i] / divisor, 255u));
}

void MarkSaturation(BYTE* pixels, int limit, int shade, std::size_t count) {
    // Only pixels strictly above limit change, so a limit of 255 or more changes none.
    if (!pixels || limit >= 255) return;
    const BYTE value = static_cast<BYTE>(ClampByte(shade));
    // A negative limit puts every byte above it, so the whole buffer becomes shade.
    if (limit < 0) {
        std::memset(pixels, value, count);
        return;
    }
    const BYTE lim = static_cast<BYTE>(limit);
    for (std::size_t i = 0; i < count; ++i)
        if (pixels[i] > lim) pixels[i] = value;
}
