// Camera library binding: load by name, bind the 17 entry points, guarded wrappers, gain codes.
#include "CMOSDLL.h"

#include "kernel/Kernel.h"

#include <cmath>

TCameraEntries CameraEntries;
HMODULE CameraLibrary = nullptr;

namespace {

// Stores whatever GetProcAddress returned, so a name the library lacks leaves its entry null, and
// reports whether the entry was found.
template <class F> bool Bind(HMODULE lib, const char* name, F& entry) {
    entry = reinterpret_cast<F>(GetProcAddress(lib, name));
    return entry != nullptr;
}

// Unbinds every entry and unloads the library.
void Unload() {
    // Clears every entry before freeing the library, so no entry still points into a module that
    // is already unloaded.
    CameraEntries = {};
    if (CameraLibrary) FreeLibrary(CameraLibrary);
    CameraLibrary = nullptr;
}

// Nearest integer, ties to the even one.
int Nearest(double x) {
    // With the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(x)); // default rounding mode is to nearest even
}

} // namespace

bool LoadCameraDll(const std::string& name) {
    // Unbinding first means a failed load leaves nothing bound, not the previous library's
    // entries.
    Unload();
    HMODULE lib = LoadLibraryA(name.c_str());
    if (!lib) return false;
    auto& e = CameraEntries;
    // Combined with &= rather than &&, so every Bind runs even after a miss and any single missing
    // name makes the result false.
    bool all = true;
    // Lookup order matters to nobody but is kept as the library documents it.
    all &= Bind(lib, "openUSB", e.openUSB);
    all &= Bind(lib, "DEBUG", e.DEBUG);
    all &= Bind(lib, "ProgramCamera", e.ProgramCamera);
    all &= Bind(lib, "closeUSB", e.closeUSB);
    all &= Bind(lib, "_staticCall", e._staticCall);
    all &= Bind(lib, "CancelExposure", e.CancelExposure);
    all &= Bind(lib, "Exposure", e.Exposure);
    all &= Bind(lib, "ThreadedExposure", e.ThreadedExposure);
    all &= Bind(lib, "ExposureSemaphore", e.ExposureSemaphore);
    all &= Bind(lib, "SETBUFFERMODE", e.SETBUFFERMODE);
    all &= Bind(lib, "SetNoiseReduction", e.SetNoiseReduction);
    all &= Bind(lib, "GETBUFFER", e.GETBUFFER);
    all &= Bind(lib, "debayerImage", e.debayerImage);
    all &= Bind(lib, "debayerBuffer", e.debayerBuffer);
    all &= Bind(lib, "getVIDPID", e.getVIDPID);
    all &= Bind(lib, "getbufptr", e.getbufptr);
    all &= Bind(lib, "bufferCopy", e.bufferCopy);
    if (all) {
        CameraLibrary = lib;
        return true;
    }
    // On failure the library is released and the entries that were bound are cleared again, so the
    // set is either complete or empty.
    FreeLibrary(lib);
    CameraEntries = {};
    return false;
}

int OpenUSBChecked() {
    // Returns 0 unless both openUSB and _staticCall are bound.
    if (!CameraEntries._staticCall || !CameraEntries.openUSB) return 0;
    return CameraEntries.openUSB(0);
}

void StaticCallChecked() {
    if (CameraEntries._staticCall) CameraEntries._staticCall();
}

void CancelExposureChecked() {
    if (CameraEntries.CancelExposure) CameraEntries.CancelExposure();
}

int ProgramCameraChecked(int exposure, int left, int bottomRow, int width, int height, int red, int green,
                         int blue, int green2) {
    // Returns 2 when the entry is not bound; otherwise each gain percentage is converted to a
    // sensor code before the call.
    if (!CameraEntries.ProgramCamera) return 2;
    return CameraEntries.ProgramCamera(exposure, left, bottomRow, width, height, GainToSensorCode(red),
                                       GainToSensorCode(green), GainToSensorCode(blue),
                                       GainToSensorCode(green2));
}

void ThreadedExposureChecked(unsigned char* buffer) {
    if (CameraEntries.ThreadedExposure) CameraEntries.ThreadedExposure(buffer);
}

void ExposureSemaphoreChecked(HANDLE semaphore) {
    if (CameraEntries.ExposureSemaphore) CameraEntries.ExposureSemaphore(semaphore);
}

void SetNoiseReductionChecked(int value) {
    if (CameraEntries.SetNoiseReduction) CameraEntries.SetNoiseReduction(value);
}

void DebayerImageChecked(const unsigned char* source, unsigned char* destination, int width, int rows) {
    if (CameraEntries.debayerImage) CameraEntries.debayerImage(source, destination, width, rows);
}

std::uint16_t GainToSensorCode(double percent) {
    // Maps 0..100 % onto 0..15 and then encodes it in three bands. Percent 0 gives g 0.15 and code
    // 1 (eighth steps up to g 4, code 32). Percent 50 gives g 7.65, then 14.6, rounded to 15, so
    // 0x5F. Percent 100 gives 15.15, clamped to 15, then 7, so 0x67.
    double g = (percent + 1) * 15 / 100;
    if (g > 15) g = 15;
    if (g > 8) {
        // The upper band starts at 9, so g from just above 8 up to 9 gives 0x61.
        if (g < 9) g = 9;
        return static_cast<std::uint16_t>(Nearest(g - 8) + 0x60);
    }
    if (g > 4) {
        // The middle band starts at a quarter step, so its lowest code is 0x51. At exactly g 8 the
        // middle band gives 16 + 0x50, which is 0x60.
        if (g < 4.25) g = 4.25;
        return static_cast<std::uint16_t>(Nearest((g - 4) / 0.25) + 0x50);
    }
    return static_cast<std::uint16_t>(Nearest(g / 0.125));
}
