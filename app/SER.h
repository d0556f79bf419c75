// SER sequence writer: a 178-byte header and raw 8-bit frames, the frame count patched on close.
//
// One SER file is open at a time. The recorder calls these on the user-interface thread only.
#pragma once

#include "kernel/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Size of the header; the first frame starts here.
inline constexpr int SerHeaderBytes = 178;
// Byte offset of the frame count in the header.
inline constexpr int SerFrameCountOffset = 38;
// 100-nanosecond ticks from 0001-01-01 00:00:00 to 1970-01-01 00:00:00.
inline constexpr std::int64_t SerTicksAtUnixEpoch = 621355968000000000LL;

// The open file's descriptor (-1 when none) and the frames appended since it was created.
extern int SerFile;
extern std::int32_t SerFrameCount;

// Creates the file (replacing one of that name) and writes the header with frame count 0 and both
// start times taken from one reading of the clock. Returns -3 on success, -1 when the file could not
// be created or the header not written completely (nothing stays open then).
int CreateSer(const std::string& fileName, int width, int height, int depth);
// Appends byteCount bytes of pixels as the next frame; false when it could not be written whole
// (it is cut off again and not counted) or no file is open.
bool AddSerFrame(const BYTE* pixels, int byteCount);

// A frame is written in slices of this many bytes, so a write can stop between two of them.
inline constexpr std::size_t SerSliceBytes = 256 * 1024;
enum TSerWrite { swDone, swPaused, swFailed };
// Writes the frame slice by slice and asks pause() after each one; when it answers true with part of
// the frame left, returns swPaused and the next call (with the same pixels) goes on from there. swDone
// once the frame is whole and counted; swFailed as AddSerFrame's false. A frame left part-written is
// cut off by CloseSer, so the file holds exactly the frames it counts.
TSerWrite AddSerFrameSlices(const BYTE* pixels, int byteCount, const std::function<bool()>& pause);
// Writes the frame count into the header, cuts off a frame left part-written and closes the file.
// Does nothing when none is open.
void CloseSer();
// Writes one 32-bit little-endian integer at the file's current position.
void WriteSerInt(std::int32_t value);

// The two start times of a header for a moment given in microseconds since 1970-01-01 UTC and the
// local zone's offset from UTC at that moment, in seconds.
struct TSerStartTimes {
    std::int64_t Local = 0;
    std::int64_t Utc = 0;
};
TSerStartTimes SerStartTimes(std::int64_t unixMicroseconds, std::int64_t utcOffsetSeconds);
