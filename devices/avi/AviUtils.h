// The AVI library's entry points: uncompressed 24-bit AVI files written from DIB sections.
//
// The program finds these by name in libavi_utils.so (LoadLibraryA("avi_utils.dll") and
// GetProcAddress), or links the library. Calls on one file come from one thread at a time;
// different files may be written from different threads.
#pragma once

#include "kernel/WinTypes.h"

#include <cstdint>

extern "C" {

// Creates the file and writes its headers, taking the frame size from a 24-bit DIB section.
// Returns a positive handle, or -1 when the file cannot be created, its headers cannot be written
// (no file is left then) or the bitmap is not a 24-bit DIB section. Handles are never -1, -2 or -3.
__attribute__((visibility("default"))) std::intptr_t CreateAvi(const char* fileName, HBITMAP templateBitmap);

// Appends the bitmap as the next frame and writes it to the file; 1 when it is on disk whole, 0
// when not. Refused (0): unknown handles, bitmaps that are not 24-bit DIB sections of the
// template's size, frames that would take the file past the 4 GiB the 32-bit RIFF sizes can
// describe, and every frame after a failed write. A frame that could not be written whole is cut
// off again, so the file keeps the frames before it.
__attribute__((visibility("default"))) int AddAviFrame(std::intptr_t avi, HBITMAP bitmap);

// Writes the next part of a frame, at most maxBytes (at least one byte), so a caller can stop between
// parts: 1 when the frame is whole on disk, 2 when part of it is written and a later call with the
// same bitmap, unchanged, goes on with it, 0 as AddAviFrame's 0. A frame still part-written when the
// file closes is cut off.
__attribute__((visibility("default"))) int AddAviFramePart(std::intptr_t avi, HBITMAP bitmap,
                                                           std::uint32_t maxBytes);

// Writes the index, the frame count and the frame rate measured from the frames' arrival
// (25 frames per second for fewer than two frames), and closes the file. Returns the number of
// frames the file holds (0 when its header could not be finished), -1 for an unknown handle.
__attribute__((visibility("default"))) int CloseAvi(std::intptr_t avi);

// Entry-point types for GetProcAddress.
using TCreateAvi = std::intptr_t (*)(const char*, HBITMAP);
using TAddAviFrame = int (*)(std::intptr_t, HBITMAP);
using TAddAviFramePart = int (*)(std::intptr_t, HBITMAP, std::uint32_t);
using TCloseAvi = int (*)(std::intptr_t);
}
