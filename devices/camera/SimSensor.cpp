// Simulated sensor: scene synthesis, signal and noise model, frame rendering and mosaic interpolation.
#include "SimSensor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr int SensorPixels = SensorWidth * SensorHeight;
// Count of possible start offsets into the noise table; Render picks one at random for each frame.
constexpr int NoisePeriod = 1 << 22;
// Standard deviation of the table entries. NoiseToFrame's shift by 6 relies on it being 32:
// amplitude holds 2 sigma, and 2 sigma times n over 64 equals sigma times n over 32.
constexpr int NoiseSigma = 32;

constexpr double Bias = 4.0;            // ADU pedestal, before gain
constexpr double AduPerElectron = 0.25; // at gain 1
constexpr double ReadNoise = 6.0;       // electrons
constexpr float SkyStars = 12.0f;       // ADU/s at gain 1
constexpr float SeeingSigma = 1.6f;     // pixels
constexpr int StarCount = 900;

std::uint64_t SplitMix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits and scales them by 2 to the -53, giving [0, 1). Uniform times N therefore
// stays below N.
double Uniform(std::uint64_t& state) {
    return static_cast<double>(SplitMix(state) >> 11) * 0x1.0p-53;
}

// Non-negative remainder: adding n fixes a negative inner remainder, so Wrap(-1, 2048) is 2047.
int Wrap(int v, int n) {
    return ((v % n) + n) % n;
}

struct TStar {
    float X, Y, Peak, Red, Green, Blue;
};

const std::vector<TStar>& StarList() {
    // Built once on first call from a fixed seed, so every load of the library sees the same star
    // field.
    static const std::vector<TStar> stars = [] {
        std::vector<TStar> list;
        std::uint64_t seed = 20240611;
        for (int i = 0; i < StarCount; ++i) {
            TStar s;
            s.X = static_cast<float>(Uniform(seed) * SensorWidth);
            s.Y = static_cast<float>(Uniform(seed) * SensorHeight);
            double u = Uniform(seed);
            // Cubing u makes most stars faint. Peaks span 60 to 60000, and u = 0.5 gives about
            // 142.
            s.Peak = static_cast<float>(60.0 * std::pow(10.0, 3.0 * u * u * u));
            double c = Uniform(seed);
            s.Red = static_cast<float>(0.7 + 0.5 * c);
            s.Green = 0.95f;
            s.Blue = static_cast<float>(1.2 - 0.6 * c);
            list.push_back(s);
        }
        return list;
    }();
    return stars;
}

void NoiseToFrame(const std::uint8_t* __restrict signal, const std::uint8_t* __restrict amplitude,
                  const std::int8_t* __restrict noise, std::uint8_t* __restrict out, int count) {
    for (int i = 0; i < count; ++i) {
        // Noise has sigma 32 and amplitude is 2 sigma, so this adds noise of about sigma. For
        // example, noise 32 with amplitude 10 adds 5. The result is then clamped to 0..255.
        int v = signal[i] + ((noise[i] * amplitude[i]) >> 6);
        v = v < 0 ? 0 : v;
        out[i] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
    }
}

} // namespace

// Width and height are clamped first, so the ranges for Left and Bottom are never negative. A
// 3000-wide request becomes 2048 with Left 0. A negative exposure also counts as a change. Returns
// true only when nothing changed.
bool ClampSubframe(TFrameSettings& s) {
    const TFrameSettings before = s;
    s.Width = std::clamp(s.Width, 0, SensorWidth);
    s.Height = std::clamp(s.Height, 0, SensorHeight);
    s.Left = std::clamp(s.Left, 0, SensorWidth - s.Width);
    s.Bottom = std::clamp(s.Bottom, 0, SensorHeight - s.Height);
    s.ExposureMs = std::max(s.ExposureMs, 0);
    return s == before;
}

// Codes 0 and below read as 1, giving 0.125. Codes 0x20..0x50 snap to the nearer of 0x1F (3.875)
// and 0x51 (4.25), with ties going to 0x1F, so 0x38 gives 3.875. Codes above 0x67 read as 0x67,
// giving 15.
double GainOfCode(int code) {
    if (code <= 0x1F) return std::max(code, 1) / 8.0;
    if (code < 0x51) return code - 0x1F <= 0x51 - code ? 0x1F / 8.0 : 4.25;
    if (code <= 0x60) return 4.0 + (code - 0x50) / 4.0;
    return 8.0 + (std::min(code, 0x67) - 0x60);
}

TSimSensor::TSimSensor() = default;

// Dark current is 2..4 per pixel, in the units of the scene planes. SensorPixels / 2500 hot pixels
// then get 400..3400; a position drawn twice keeps its last value. The fixed seed gives the same
// map on every load.
void TSimSensor::BuildDarkMap() {
    FDark.resize(SensorPixels);
    std::uint64_t seed = 7771;
    for (float& d : FDark)
        d = static_cast<float>(2.0 + 2.0 * Uniform(seed));
    const int hot = SensorPixels / 2500;
    for (int i = 0; i < hot; ++i) {
        const int at = static_cast<int>(Uniform(seed) * SensorPixels);
        FDark[at] = static_cast<float>(400.0 + 3000.0 * Uniform(seed));
    }
}

void TSimSensor::BuildNoiseTable() {
    // One extra frame's worth of entries lets a window starting anywhere below NoisePeriod still
    // cover a full frame.
    FNoise.resize(NoisePeriod + SensorPixels);
    std::uint64_t seed = 99173;
    // Sum of four uniforms: close enough to a Gaussian and cheap to draw.
    for (std::int8_t& n : FNoise) {
        const std::uint64_t r = SplitMix(seed);
        const int sum = static_cast<int>(r & 0xFFFF) + static_cast<int>((r >> 16) & 0xFFFF) +
                        static_cast<int>((r >> 32) & 0xFFFF) + static_cast<int>(r >> 48);
        // The four parts over 65536 each lie roughly in [0, 1). Their sum has mean about 2 and
        // variance 1/3, so this gives mean 0 and variance 1.
        const double g = (sum / 65536.0 - 2.0) / std::sqrt(1.0 / 3.0);
        n = static_cast<std::int8_t>(std::clamp(std::lround(g * NoiseSigma), -127l, 127l));
    }
}

// Fills light planes, in ADU per second at gain 1, for every sensor pixel. Mono uses one plane;
// colour uses red, green and blue planes, and unused planes are cleared. The inputs are recorded
// so Render can tell when a rebuild is due.
void TSimSensor::BuildScene(TSimScene scene, bool colour, int guideX, int guideY) {
    const int planes = colour ? 3 : 1;
    for (int p = 0; p < 3; ++p) {
        if (p < planes)
            FPlanes[p].assign(SensorPixels, 0.0f);
        else
            FPlanes[p].clear();
    }
    auto put = [&](int index, float value, float r, float g, float b) {
        if (colour) {
            FPlanes[0][index] += value * r;
            FPlanes[1][index] += value * g;
            FPlanes[2][index] += value * b;
        } else {
            FPlanes[0][index] += value;
        }
    };

    if (scene == ssStars) {
        for (int p = 0; p < planes; ++p)
            std::fill(FPlanes[p].begin(), FPlanes[p].end(), SkyStars * (colour ? 0.85f + 0.15f * p : 1.0f));
        // ceil(4 sigma) = 7, so each star paints a 15 x 15 patch.
        const int reach = static_cast<int>(std::ceil(4 * SeeingSigma));
        const float k = -1.0f / (2 * SeeingSigma * SeeingSigma);
        for (const TStar& s : StarList()) {
            // Together with Wrap below, a star pushed past one edge by guiding reappears at the
            // opposite edge.
            const float cx = s.X + guideX;
            const float cy = s.Y + guideY;
            const int ix = static_cast<int>(std::floor(cx));
            const int iy = static_cast<int>(std::floor(cy));
            for (int dy = -reach; dy <= reach; ++dy) {
                const int y = Wrap(iy + dy, SensorHeight);
                const float fy = iy + dy + 0.5f - cy;
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int x = Wrap(ix + dx, SensorWidth);
                    const float fx = ix + dx + 0.5f - cx;
                    // The profile is sampled at pixel centres. fx and fy are measured before
                    // wrapping, so a star split across an edge keeps one continuous shape.
                    put(y * SensorWidth + x, s.Peak * std::exp(k * (fx * fx + fy * fy)), s.Red, s.Green,
                        s.Blue);
                }
            }
        }
    } else if (scene == ssPlanet) {
        // An ellipse with semi-axes 150 x 140 sits at the centre plus the guide offset. It does
        // not wrap: the loop box is clamped to the sensor, so the disc can slide off.
        const float cx = SensorWidth / 2.0f + guideX, cy = SensorHeight / 2.0f + guideY;
        const float a = 150.0f, b = 140.0f;
        for (int p = 0; p < planes; ++p)
            std::fill(FPlanes[p].begin(), FPlanes[p].end(), 3.0f);
        const int y0 = std::max(0, static_cast<int>(cy - b) - 1);
        const int y1 = std::min(SensorHeight - 1, static_cast<int>(cy + b) + 1);
        const int x0 = std::max(0, static_cast<int>(cx - a) - 1);
        const int x1 = std::min(SensorWidth - 1, static_cast<int>(cx + a) + 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const float nx = (x + 0.5f - cx) / a, ny = (y + 0.5f - cy) / b;
                const float rr = nx * nx + ny * ny;
                if (rr >= 1.0f) continue;
                const float mu = std::sqrt(1.0f - rr);
                const float band = 0.5f + 0.5f * std::sin(ny * 11.0f + 0.6f * std::sin(nx * 3.0f));
                // The band term spans 0.65..1.0. The limb term falls from 1 at the centre to 0.35
                // at the rim.
                const float value = 1600.0f * (0.65f + 0.35f * band) * (0.35f + 0.65f * std::sqrt(mu));
                put(y * SensorWidth + x, value, 0.9f + 0.1f * band, 0.62f + 0.31f * band,
                    0.42f + 0.36f * band);
            }
    } else if (scene == ssSun) {
        // The centre lies 900 rows below the sensor, so only the cap of the disc shows, and its
        // edge crosses the middle column at row 900.
        const float cx = SensorWidth / 2.0f + guideX, cy = -900.0f + guideY, radius = 1800.0f;
        struct TSpot {
            float X, Y, Umbra, Penumbra;
        };
        // The spots sit at rows 600 and 520. Light drops to 0.2 inside the umbra and to 0.6 inside
        // the penumbra.
        const TSpot spots[] = {{cx - 300, cy + 1500, 12, 28}, {cx + 350, cy + 1420, 8, 20}};
        for (int y = 0; y < SensorHeight; ++y)
            for (int x = 0; x < SensorWidth; ++x) {
                const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
                const float d = std::sqrt(dx * dx + dy * dy);
                float value;
                if (d < radius) {
                    const float mu = std::sqrt(1.0f - (d / radius) * (d / radius));
                    value = 40000.0f * (0.4f + 0.6f * mu);
                    for (const TSpot& s : spots) {
                        const float sd = std::hypot(x + 0.5f - s.X, y + 0.5f - s.Y);
                        if (sd < s.Umbra)
                            value *= 0.2f;
                        else if (sd < s.Penumbra)
                            value *= 0.6f;
                    }
                } else {
                    // Beyond the limb, a glow of 305 decays by a factor of e every 60 pixels
                    // towards 5.
                    value = 5.0f + 300.0f * std::exp((radius - d) / 60.0f);
                }
                put(y * SensorWidth + x, value, 1.0f, 0.9f, 0.72f);
            }
    }
    // ssDark: the camera is covered, the planes stay empty.
    FScene = scene;
    FColour = colour;
    FGuideX = guideX;
    FGuideY = guideY;
    FSceneValid = true;
}

// Precomputes each frame pixel's expected level and noise amplitude for the sub-frame, binning,
// gains and exposure. Render only adds table noise to these, so this reruns only when those inputs
// or the scene change.
void TSimSensor::BuildSignal(const TFrameSettings& s, int exposureMs) {
    if (FDark.empty()) BuildDarkMap();
    const int fw = s.FrameWidth(), fh = s.FrameHeight(), bf = s.BinFactor();
    FSignal.resize(static_cast<std::size_t>(fw) * fh);
    FAmplitude.resize(FSignal.size());
    const double seconds = exposureMs / 1000.0;
    double gain[4];
    for (int i = 0; i < 4; ++i)
        gain[i] = GainOfCode(s.Gains[i]);

    for (int oy = 0; oy < fh; ++oy) {
        const int sy = s.Bottom + oy * bf;
        for (int ox = 0; ox < fw; ++ox) {
            const int sx = s.Left + ox * bf;
            // Mosaic site of this frame pixel: plane and gain index.
            int plane = 0, g = 1;
            if (FColour) {
                if ((oy & 1) == 0) {
                    plane = (ox & 1) ? 0 : 1;
                    g = (ox & 1) ? 0 : 1;
                } else {
                    plane = (ox & 1) ? 1 : 2;
                    g = (ox & 1) ? 3 : 2;
                }
            }
            const float* light = FPlanes[plane].data();
            double sum = 0.0;
            // A binned pixel sums light and dark current over its bf x bf block, so 2 x 2 binning
            // collects four times the signal.
            for (int j = 0; j < bf; ++j) {
                const int row = (sy + j) * SensorWidth + sx;
                for (int i = 0; i < bf; ++i)
                    sum += light[row + i] + FDark[row + i];
            }
            // Example: sky 12 plus dark 3 for 1000 ms at gain code 8 gives e = 15 and level 19.
            // With read 1.5, sigma is sqrt(3.75 + 2.25 + 0.25) = 2.5, so the amplitude byte is 5.
            const double e = sum * seconds * gain[g];
            const double level = Bias + e;
            const double read = ReadNoise * AduPerElectron * gain[g];
            const double sigma = std::sqrt(e * gain[g] * AduPerElectron + read * read + 0.25);
            const std::size_t at = static_cast<std::size_t>(oy) * fw + ox;
            FSignal[at] = static_cast<std::uint8_t>(std::min(255.0, std::round(level)));
            // A level more than 2 sigma above 255 would clip nearly all noise, so it gets
            // amplitude 0 and stays a flat 255.
            FAmplitude[at] = level >= 255.0 + 2 * sigma
                                 ? 0
                                 : static_cast<std::uint8_t>(std::min(255.0, std::round(2 * sigma)));
        }
    }
    FSignalSettings = s;
    FSignalExposure = exposureMs;
    FSignalValid = true;
}

// Writes FrameWidth x FrameHeight bytes into out. The scene and signal are cached and rebuilt only
// when their inputs differ.
void TSimSensor::Render(const TFrameSettings& s, TSimScene scene, bool colour, int guideX, int guideY,
                        int exposureMs, std::uint32_t frameNumber, unsigned char* out) {
    const int fw = s.FrameWidth(), fh = s.FrameHeight(), bf = s.BinFactor();
    if (fw <= 0 || fh <= 0) return;

    if (scene == ssTest) {
        for (int r = 0; r < fh; ++r) {
            // Column c covers sensor column Left + c times bf, so base plus c times bf is the
            // header's formula, and the cast keeps the low 8 bits. Example: Left 10, Bottom 0, bf
            // 2, row 1 and no guide give base 16, and column 3 holds 22.
            const int base = s.Left - guideX + 3 * (s.Bottom + r * bf - guideY);
            unsigned char* row = out + static_cast<std::size_t>(r) * fw;
            for (int c = 0; c < fw; ++c)
                row[c] = static_cast<unsigned char>(base + c * bf);
        }
        // A frame smaller than four bytes gets only as many stamp bytes as it has.
        const int stamp = std::min(4, fw * fh);
        for (int i = 0; i < stamp; ++i)
            out[i] = static_cast<unsigned char>(frameNumber >> (8 * i));
        return;
    }

    // The dark scene has no light, so guiding is ignored and triggers no rebuild.
    if (scene == ssDark) guideX = guideY = 0;
    // New planes invalidate the signal derived from the old ones.
    if (!FSceneValid || scene != FScene || colour != FColour || guideX != FGuideX || guideY != FGuideY) {
        BuildScene(scene, colour, guideX, guideY);
        FSignalValid = false;
    }
    if (!FSignalValid || !(s == FSignalSettings) || exposureMs != FSignalExposure) BuildSignal(s, exposureMs);
    if (FNoise.empty()) BuildNoiseTable();

    // Each frame reads a random window of the table, so the same signal gets fresh noise.
    const int start = static_cast<int>(SplitMix(FRandom) % NoisePeriod);
    NoiseToFrame(FSignal.data(), FAmplitude.data(), FNoise.data() + start, out, fw * fh);
}

namespace {

// One output row of the 2 x 2 interpolation, columns from x on; a is the green-red row, b the blue-green.
void DebayerTail(const unsigned char* a, const unsigned char* b, unsigned char* d, int x, int width) {
    // Each output pixel uses the 2 x 2 window starting at its column. The odd column reads index x
    // + 2, hence the bound width - 1.
    for (; x + 2 <= width - 1; x += 2) {
        d[0] = b[x];
        d[1] = static_cast<unsigned char>((a[x] + b[x + 1] + 1) >> 1);
        d[2] = a[x + 1];
        d[3] = b[x + 2];
        d[4] = static_cast<unsigned char>((a[x + 2] + b[x + 1] + 1) >> 1);
        d[5] = a[x + 1];
        d += 6;
    }
    // Width 4: the loop makes pixels 0 and 1, this makes 2, and 3 is copied. Width 5 skips this
    // step, and pixel 4 copies pixel 3.
    if (x <= width - 2) {
        d[0] = b[x];
        d[1] = static_cast<unsigned char>((a[x] + b[x + 1] + 1) >> 1);
        d[2] = a[x + 1];
        d += 3;
    }
    // The last column reuses the neighbourhood one to its left.
    d[0] = d[-3];
    d[1] = d[-2];
    d[2] = d[-1];
}

#if defined(__x86_64__)
// Shuffle masks that interleave 16 blue, green and red bytes into three 16-byte blocks of BGR pixels.
struct TInterleaveMasks {
    // For each block and channel, a row gives the source byte for output byte 16 times block plus
    // j, or -128 so that pshufb writes 0. alignas(16) suits the aligned loads.
    alignas(16) std::int8_t Mask[3][3][16]; // [output block][channel][byte]
    constexpr TInterleaveMasks() : Mask{} {
        for (int block = 0; block < 3; ++block)
            for (int channel = 0; channel < 3; ++channel)
                for (int j = 0; j < 16; ++j) {
                    const int p = 16 * block + j;
                    // Output byte p is channel p % 3 of pixel p / 3, so byte 16 is the green of
                    // pixel 5.
                    Mask[block][channel][j] = static_cast<std::int8_t>(p % 3 == channel ? p / 3 : -128);
                }
    }
};
constexpr TInterleaveMasks InterleaveMasks;

// 16 output pixels a step: even columns take blue from b[x], red from a[x + 1]; odd columns blue from
// b[x + 1], red from a[x]; green is the mean of the two diagonal greens. Returns the first column left.
__attribute__((target("ssse3"))) int DebayerRowSsse3(const unsigned char* a, const unsigned char* b,
                                                     unsigned char* d, int width) {
    const __m128i evenBytes = _mm_set1_epi16(0x00FF);
    const __m128i* masks = reinterpret_cast<const __m128i*>(InterleaveMasks.Mask);
    int x = 0;
    // The loads from x + 1 read up to index x + 16, which must not pass width - 1.
    for (; x + 16 <= width - 1; x += 16, d += 48) {
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x + 1));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x + 1));
        // These use the same picks as DebayerTail. _mm_avg_epu8 rounds like (p + q + 1) >> 1, so
        // both paths produce identical bytes.
        const __m128i blue = _mm_or_si128(_mm_and_si128(evenBytes, b0), _mm_andnot_si128(evenBytes, b1));
        const __m128i red = _mm_or_si128(_mm_and_si128(evenBytes, a1), _mm_andnot_si128(evenBytes, a0));
        const __m128i green = _mm_or_si128(_mm_and_si128(evenBytes, _mm_avg_epu8(a0, b1)),
                                           _mm_andnot_si128(evenBytes, _mm_avg_epu8(a1, b0)));
        // The masks give each output byte exactly one channel, so OR-ing three shuffles
        // interleaves the pixels.
        for (int block = 0; block < 3; ++block) {
            const __m128i out =
                _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(blue, _mm_load_si128(masks + 3 * block)),
                                          _mm_shuffle_epi8(green, _mm_load_si128(masks + 3 * block + 1))),
                             _mm_shuffle_epi8(red, _mm_load_si128(masks + 3 * block + 2)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * block), out);
        }
    }
    return x;
}

// Checked once at load. Without SSSE3, whole rows go through DebayerTail.
const bool HasSsse3 = __builtin_cpu_supports("ssse3");
#endif

} // namespace

void DebayerRows(const unsigned char* source, unsigned char* destination, int width, int rows) {
    if (!source || !destination || width <= 0 || rows <= 0) return;
    for (int r = 0; r < rows; ++r) {
        const unsigned char* lower = source + static_cast<std::size_t>(r) * width;
        const unsigned char* upper = lower + width;
        unsigned char* d = destination + static_cast<std::size_t>(r) * width * 3;
        // A one-column row has no left neighbour to copy, so it becomes the rounded grey mean of
        // its two source bytes.
        if (width == 1) {
            d[0] = d[1] = d[2] = static_cast<unsigned char>((lower[0] + upper[0] + 1) >> 1);
            continue;
        }
        // The G R source row is below even output rows and above odd ones, so a always holds G R
        // and b holds B G.
        const unsigned char* a = (r & 1) ? upper : lower;
        const unsigned char* b = (r & 1) ? lower : upper;
        int x = 0;
#if defined(__x86_64__)
        if (HasSsse3) x = DebayerRowSsse3(a, b, d, width);
#endif
        DebayerTail(a, b, d + 3 * x, x, width);
    }
}
