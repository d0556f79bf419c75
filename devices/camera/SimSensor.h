// Simulated sensor: sky scenes, dark current, hot pixels, noise and mosaic, rendered into 8-bit frames.
// Internal to the camera library. A TSimSensor is used by one thread at a time (the library's worker).
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int SensorWidth = 2048;
inline constexpr int SensorHeight = 1536;

enum TSimScene { ssStars, ssPlanet, ssSun, ssDark, ssTest };

// What one exposure is made of: sub-frame in unbinned sensor pixels (start row counted from the bottom),
// binning 1, 2 or 3 (= 4 x 4), exposure, and gain codes red, green, blue, green2.
struct TFrameSettings {
    int ExposureMs = 100;
    int Left = 0;
    int Bottom = 0;
    int Width = SensorWidth;
    int Height = SensorHeight;
    int Binning = 1;
    int Gains[4] = {0x0D, 0x0D, 0x0D, 0x0D};

    int BinFactor() const { return 1 << (Binning - 1); }
    int FrameWidth() const { return Width >> (Binning - 1); }
    int FrameHeight() const { return Height >> (Binning - 1); }
    int FrameBytes() const { return FrameWidth() * FrameHeight(); }
    bool operator==(const TFrameSettings&) const = default;
};

// Clamps a requested sub-frame to the sensor without ever making it larger. True when nothing changed.
bool ClampSubframe(TFrameSettings& settings);
// Linear gain of a sensor gain code; invalid codes snap to the nearest valid one.
double GainOfCode(int code);

// Renders frames. Keeps the scene at full resolution (rebuilt on scene, sensor or guide-offset change) and
// the noise-free signal of the current settings (rebuilt on any change); a frame only adds noise.
class TSimSensor {
public:
    TSimSensor();
    // Writes settings.FrameBytes() bytes into out. exposureMs may be shorter than the settings' one
    // (a cancelled exposure); frameNumber is stamped into `test` frames.
    void Render(const TFrameSettings& settings, TSimScene scene, bool colour, int guideX, int guideY,
                int exposureMs, std::uint32_t frameNumber, unsigned char* out);

private:
    void BuildScene(TSimScene scene, bool colour, int guideX, int guideY);
    void BuildSignal(const TFrameSettings& settings, int exposureMs);
    void BuildDarkMap();
    void BuildNoiseTable();

    // Scene radiance in ADU per second at gain 1, bottom row first: one plane (mono) or red, green, blue.
    std::vector<float> FPlanes[3];
    bool FSceneValid = false;
    TSimScene FScene = ssStars;
    bool FColour = false;
    int FGuideX = 0;
    int FGuideY = 0;

    // Dark current in ADU per second at gain 1, hot pixels included; fixed for the sensor.
    std::vector<float> FDark;
    // Gaussian noise, standard deviation 32, longer than a frame so a random start needs no wrap.
    std::vector<std::int8_t> FNoise;

    // Noise-free frame and per-pixel noise amplitude (standard deviation * 2) for FSignalSettings.
    bool FSignalValid = false;
    TFrameSettings FSignalSettings;
    int FSignalExposure = -1;
    std::vector<std::uint8_t> FSignal;
    std::vector<std::uint8_t> FAmplitude;

    std::uint64_t FRandom = 0x9E3779B97F4A7C15ull;
};

// Mosaic to blue-green-red, see debayerImage in CameraLib.h.
void DebayerRows(const unsigned char* source, unsigned char* destination, int width, int rows);
