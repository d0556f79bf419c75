// Camera library binding: loads the camera library by name, keeps its 17 entry points and offers
// guarded wrappers, so no caller calls an entry that is not bound. Holds no lock; any thread.
#pragma once

#include "CameraLib.h"
#include "kernel/WinTypes.h"

#include <cstdint>
#include <string>

struct TCameraEntries {
    TopenUSB openUSB = nullptr;
    TDEBUG DEBUG = nullptr;
    TProgramCamera ProgramCamera = nullptr;
    TcloseUSB closeUSB = nullptr;
    T_staticCall _staticCall = nullptr;
    TCancelExposure CancelExposure = nullptr;
    TExposure Exposure = nullptr;
    TThreadedExposure ThreadedExposure = nullptr;
    TExposureSemaphore ExposureSemaphore = nullptr;
    TSETBUFFERMODE SETBUFFERMODE = nullptr;
    TSetNoiseReduction SetNoiseReduction = nullptr;
    TGETBUFFER GETBUFFER = nullptr;
    TdebayerImage debayerImage = nullptr;
    TdebayerBuffer debayerBuffer = nullptr;
    TgetVIDPID getVIDPID = nullptr;
    Tgetbufptr getbufptr = nullptr;
    TbufferCopy bufferCopy = nullptr;
};

// The bound entry points (all empty until LoadCameraDll succeeds) and the library handle.
extern TCameraEntries CameraEntries;
extern HMODULE CameraLibrary;

// Loads the library and binds all 17 names; False (nothing bound, library unloaded) when one is missing.
// A library bound before is unbound and unloaded first; the program keeps the last one to its end.
bool LoadCameraDll(const std::string& name);

int OpenUSBChecked();
void StaticCallChecked();
void CancelExposureChecked();
int ProgramCameraChecked(int exposure, int left, int bottomRow, int width, int height, int red, int green,
                         int blue, int green2);
void ThreadedExposureChecked(unsigned char* buffer);
void ExposureSemaphoreChecked(HANDLE semaphore);
void SetNoiseReductionChecked(int value);
void DebayerImageChecked(const unsigned char* source, unsigned char* destination, int width, int rows);

// Gain percentage 0..100 to the sensor's 16-bit gain code.
std::uint16_t GainToSensorCode(double percent);

// The four entries imported directly (SetBinning, SetVBLANK, CopyRight, GuideCommand) come from
// CameraLib.h: the program links the library, so it does not start without it.
