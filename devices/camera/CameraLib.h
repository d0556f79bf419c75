// Entry points of the simulated camera library (libqhy5tdll.so) and the pointer types used to bind them.
//
// The library simulates a 2048 x 1536 8-bit camera. Every entry may be called from any thread.
// Exposures run on the library's own worker thread, which ends when the library is unloaded.
//
// Environment, read by `_staticCall` and by every `openUSB` call (or at the first exposure when neither
// was called), so a test can setenv and then call openUSB(0) to switch:
//   SKARVEL_SIM_SCENE   stars (default) | planet | sun | dark (camera covered) | test
//   SKARVEL_SIM_SENSOR  mono (default) | colour
//   SKARVEL_SIM_CAMERA  present (default) | absent (openUSB answers 0, exposures deliver nothing)
//                       | stuck (exposures never finish until cancelled)
//   SKARVEL_SIM_SPEED   real (default: exposure time plus read-out at 40e6 bytes/s) | fast (no delays)
//
// Frames: (width >> (binning - 1)) x (height >> (binning - 1)) bytes, the bottom row first. A binned pixel
// sums a 2 x 2 or 4 x 4 block of sensor pixels. The sub-frame is clamped to the sensor without ever growing:
// width and height to 0..2048 / 0..1536, then left and the start row so that the frame fits.
// Colour sensor mosaic, by frame row counted from the bottom and frame column: even rows G R G R ...,
// odd rows B G B G ... The red gain applies to R, green to G on even rows, blue to B, green2 to G on odd
// rows; a mono sensor uses the green gain.
//
// Gain codes: 0x01..0x1F give gain code / 8, 0x51..0x60 give 4 + (code - 0x50) / 4, 0x61..0x67 give
// 8 + (code - 0x60); other codes snap to the nearest valid one.
//
// The `test` scene is noise-free and ignores gain and exposure: the pixel whose lower-left sensor pixel is
// (sensorX, sensorY), sensorY counted from the sensor bottom, holds
//     (sensorX - guideX + 3 * (sensorY - guideY)) & 0xFF
// where (guideX, guideY) is the whole-pixel guide offset (0, 0 until GuideCommand moved the scene).
// Its first four bytes (the start of the bottom row) are then overwritten with the frame's sequence
// number, 32 bits little-endian, counting every delivered frame since the library was loaded from 1.
#pragma once

#include "kernel/WinTypes.h"

#define SIM_CAMERA_API __attribute__((visibility("default")))

// Entry points bound by name, in the order the program looks them up.
using TopenUSB = int (*)(int);
using TDEBUG = int (*)(int);
using TProgramCamera = int (*)(int exposure, int left, int startRow, int width, int height, int red,
                               int green, int blue, int green2);
using TcloseUSB = int (*)();
using T_staticCall = void (*)();
using TCancelExposure = void (*)();
using TExposure = int (*)(unsigned char* buffer);
using TThreadedExposure = void (*)(unsigned char* buffer);
using TExposureSemaphore = void (*)(HANDLE semaphore);
using TSETBUFFERMODE = int (*)(int);
using TSetNoiseReduction = void (*)(int);
using TGETBUFFER = int (*)(unsigned char* buffer);
using TdebayerImage = void (*)(const unsigned char* source, unsigned char* destination, int width, int rows);
using TdebayerBuffer = void (*)(const unsigned char* source, unsigned char* destination, int width, int rows);
using TgetVIDPID = int (*)();
using Tgetbufptr = unsigned char* (*)();
using TbufferCopy = void (*)(unsigned char* destination);

extern "C" {

// Opens the camera: 1 when present, 0 when absent. Re-reads the environment.
SIM_CAMERA_API int openUSB(int device);
// Sets the debug level (no output); returns the previous one.
SIM_CAMERA_API int DEBUG(int level);
// Sets exposure (ms, negative = 0), sub-frame in unbinned sensor pixels with the start row counted from
// the sensor bottom, and the four gain codes, for the next exposure. Returns 1, or 0 when the sub-frame
// had to be clamped.
SIM_CAMERA_API int ProgramCamera(int exposureMs, int left, int startRowFromBottom, int width, int height,
                                 int gainRed, int gainGreen, int gainBlue, int gainGreen2);
// Cancels a running exposure and closes the camera; exposures then deliver nothing until openUSB. Returns 1.
SIM_CAMERA_API int closeUSB();
// Reads the environment; call once before openUSB.
SIM_CAMERA_API void _staticCall();
// Ends a running exposure early: writes the cut-short (darker, complete) frame, releases the exposure's
// semaphore, and returns only after that, so the buffer is never touched once this returns.
// Does nothing when no exposure runs.
SIM_CAMERA_API void CancelExposure();
// Synchronous exposure into buffer; returns 1 when a frame was written, 0 when none can be (no camera,
// camera closed, null buffer). CancelExposure from another thread ends it early. Releases no semaphore.
SIM_CAMERA_API int Exposure(unsigned char* buffer);
// Starts an exposure and returns at once. When the frame is in the buffer, the semaphore last given to
// ExposureSemaphore is released once. A running exposure is cancelled first (its frame written, its
// semaphore released). With no camera, a closed camera or a null buffer, the semaphore is released at
// once and nothing is written.
SIM_CAMERA_API void ThreadedExposure(unsigned char* buffer);
// The semaphore the exposures started from now on release (null = none).
SIM_CAMERA_API void ExposureSemaphore(HANDLE semaphore);
// Stores the buffer mode; returns the previous one.
SIM_CAMERA_API int SETBUFFERMODE(int mode);
// Stored only.
SIM_CAMERA_API void SetNoiseReduction(int on);
// Copies the last delivered frame into buffer; returns its size in bytes (0 when none yet or null buffer).
SIM_CAMERA_API int GETBUFFER(unsigned char* buffer);
// Interpolates the mosaic source (rows + 1 rows of width bytes, bottom row first) into rows x width
// pixels of blue, green, red bytes, bottom row first, rows packed. Output row r comes from source rows
// r and r + 1 only; the source row `rows` is the last one read.
SIM_CAMERA_API void debayerImage(const unsigned char* source, unsigned char* destination, int width,
                                 int rows);
// Same as debayerImage.
SIM_CAMERA_API void debayerBuffer(const unsigned char* source, unsigned char* destination, int width,
                                  int rows);
// Vendor id in the high 16 bits, product id in the low 16 bits; 0 when the camera is absent.
SIM_CAMERA_API int getVIDPID();
// The library's copy of the last delivered frame (room for a full frame; valid while the library is
// loaded; rewritten by every frame).
SIM_CAMERA_API unsigned char* getbufptr();
// Copies the last delivered frame into destination (nothing when none yet).
SIM_CAMERA_API void bufferCopy(unsigned char* destination);

// Binning for the next exposure: 1, 2 or 3 (= 4 x 4); other values are ignored.
SIM_CAMERA_API void SetBinning(int binning);
// Vertical blanking 0..500 (clamped); stored only.
SIM_CAMERA_API void SetVBLANK(int vblank);
// Stored only.
SIM_CAMERA_API void CopyRight();
// Guide port: bits 0x20 declination + (scene moves up), 0x40 declination - (down), 0x80 right ascension +
// (scene moves right, +x), 0x10 right ascension - (left). Moves the sky scenes at 5 pixels a second
// for durationMs or until the next command; (0, 0) stops. The moved distance stays.
SIM_CAMERA_API void GuideCommand(int direction, int durationMs);
}
