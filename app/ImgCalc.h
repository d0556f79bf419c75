// 8-bit image arithmetic of the capture engine: level mapping, dark-frame subtraction, accumulation
// and averaging of dark exposures, and solar saturation marking. Pure functions on caller buffers;
// any thread, as long as no other thread touches the same buffers.
#pragma once

#include <atomic>

#include "kernel/WinTypes.h"

#include <cstddef>
#include <cstdint>

// The level mapping last built by StretchContrast (value in, value out).
extern std::int32_t ContrastTable[256];

// Builds ContrastTable for the black and white levels and maps the first count bytes through it.
// Equal levels are separated by one (0/0 becomes 0/1, b/b becomes b-1/b); white below black gives
// a hard step at white.
void StretchContrast(BYTE* pixels, int black, int white, std::size_t count);
// Builds ContrastTable for the levels (as StretchContrast) without mapping anything.
void BuildContrastTable(int black, int white);
// Whether the table lookups may use the processor's 64-byte permutes where it has them; tests clear
// it to run the portable path (set it before BuildContrastTable).
extern std::atomic<bool> ContrastVectorLookupAllowed;
// Maps count bytes of source through the table last built (BuildContrastTable or StretchContrast)
// into destination; the two may be the same buffer but must not otherwise overlap.
void ApplyContrastTable(const BYTE* source, BYTE* destination, std::size_t count);
// Subtracts the dark frame, clamping at 0; a saturated pixel (255) stays saturated.
void SubtractDark(BYTE* frame, const BYTE* dark, std::size_t count);
// first: accumulator := frame; otherwise accumulator += frame (16-bit).
void AccumulateFrame(std::uint16_t* accumulator, const BYTE* frame, std::size_t count, bool first);
// destination := accumulator div n (truncating); n below 1 counts as 1.
void AverageFrames(const std::uint16_t* accumulator, BYTE* destination, std::size_t count, int n);
// Every pixel above limit becomes shade.
void MarkSaturation(BYTE* pixels, int limit, int shade, std::size_t count);
