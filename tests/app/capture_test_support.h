// Helpers of the capture engine tests: waiting for a state while serving the user-interface thread,
// and the simulated camera chosen through its environment.
#pragma once

#include "CMOSDLL.h"
#include "common/PumpUntil.h"
#include "MemoryCapture.h"
#include "kernel/Kernel.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace capture_test {

// Polls the condition while serving posted messages and synchronous calls from worker threads;
// false when it did not come true within the time-out.
inline bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 10000) {
    return PumpUntil(condition, std::chrono::milliseconds(timeoutMs));
}

// Binds the simulated camera and opens it with the given behaviour, scene and sensor, in fast mode.
inline void OpenSimulatedCamera(const char* camera = "present", const char* scene = "test",
                                const char* sensor = "mono") {
    setenv("SKARVEL_SIM_SPEED", "fast", 1);
    setenv("SKARVEL_SIM_CAMERA", camera, 1);
    setenv("SKARVEL_SIM_SCENE", scene, 1);
    setenv("SKARVEL_SIM_SENSOR", sensor, 1);
    ASSERT_TRUE(LoadCameraDll("qhy5tdll.DLL"));
    StaticCallChecked();
    OpenUSBChecked();
}

// Unbinds the camera library and unloads it (the program keeps it to its end).
inline void UnloadCameraDll() {
    CameraEntries = {};
    if (CameraLibrary) FreeLibrary(CameraLibrary);
    CameraLibrary = nullptr;
}

// Back to a present camera, so a test that made it stuck leaves none behind; unbinds it again.
inline void RestoreSimulatedCamera() {
    setenv("SKARVEL_SIM_CAMERA", "present", 1);
    OpenUSBChecked();
    UnloadCameraDll();
}

} // namespace capture_test
