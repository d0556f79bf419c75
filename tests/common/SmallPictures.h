// Tiny picture files that declare far more pixels than their bytes hold, with well-formed
// counterparts, and the peak resident memory of the test process around a step.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace SmallPictures {

using TBytes = std::vector<std::uint8_t>;

inline void PutLe16(TBytes& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void PutLe32(TBytes& out, std::uint32_t v) {
    for (int s = 0; s < 32; s += 8)
        out.push_back(static_cast<std::uint8_t>(v >> s));
}

inline void PutBe32(TBytes& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> s));
}

// A GIF of a width x height screen with one frame (of the screen's size unless given) whose data
// codes a single pixel: 35 bytes.
inline TBytes Gif(unsigned width, unsigned height, unsigned frameWidth = 0, unsigned frameHeight = 0) {
    TBytes out = {'G', 'I', 'F', '8', '9', 'a'};
    PutLe16(out, width);
    PutLe16(out, height);
    out.insert(out.end(), {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, ','}); // two-colour table
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe16(out, frameWidth ? frameWidth : width);
    PutLe16(out, frameHeight ? frameHeight : height);
    // No local table; code size 2: clear, pixel 0, end.
    out.insert(out.end(), {0, 2, 2, 0x44, 0x01, 0, ';'});
    return out;
}

// A 4-bit BMP: 118 bytes of headers and 16-colour palette, then pixelBytes bytes of pixels (a row
// of 32 pixels takes 16).
inline TBytes Bmp4(int width, int height, std::size_t pixelBytes) {
    TBytes out = {'B', 'M'};
    const std::uint32_t offset = 14 + 40 + 64;
    PutLe32(out, offset + static_cast<std::uint32_t>(pixelBytes));
    PutLe32(out, 0);
    PutLe32(out, offset);
    PutLe32(out, 40);
    PutLe32(out, static_cast<std::uint32_t>(width));
    PutLe32(out, static_cast<std::uint32_t>(height));
    PutLe16(out, 1);
    PutLe16(out, 4);
    for (std::uint32_t v : {0u, 0u, 2835u, 2835u, 16u, 0u})
        PutLe32(out, v);
    for (unsigned i = 0; i < 16; ++i)
        out.insert(out.end(),
                   {static_cast<std::uint8_t>(i * 16), 0x40, static_cast<std::uint8_t>(255 - i * 16), 0});
    out.insert(out.end(), pixelBytes, 0x12);
    return out;
}

// The first 72 bytes of a PNG of 8000 x 4000 RGBA pixels (a 128 MB picture): the header, with a
// correct check sum, and the start of its data.
inline TBytes TruncatedPng() {
    static const char bytes[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x1f\x40\x00\x00\x0f\xa0"
        "\x08\x06\x00\x00\x00\x77\x6b\x2a\xb8\x00\x02\x03\xa0\x49\x44\x41\x54\x78\xda\xed\xdd\x31\x11\x00"
        "\x30\x08\x00\x31\x24\x20\x01\x09\xf5\x6f\xae\x1c\x03\xa8\xc8\x10\x03\x6f\xe0\x23\xeb\x7d\x00\x00";
    return TBytes(bytes, bytes + sizeof bytes - 1);
}

// A whole 4 x 4 PNG of one colour (75 bytes).
inline TBytes SmallPng() {
    static const char bytes[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x04"
        "\x08\x06\x00\x00\x00\xa9\xf1\x9e\x7e\x00\x00\x00\x12\x49\x44\x41\x54\x78\xda\x63\x10\x50\x30\xf8"
        "\x8f\x8c\x19\x48\x17\x00\x00\xd3\x5a\x15\xf1\x0f\xb8\x2c\x48\x00\x00\x00\x00\x49\x45\x4e\x44\xae"
        "\x42\x60\x82";
    return TBytes(bytes, bytes + sizeof bytes - 1);
}

inline std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// One PNG chunk: length, type, data, check sum.
inline void PutPngChunk(TBytes& out, const char* type, const TBytes& data) {
    PutBe32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t from = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBe32(out, Crc32(out.data() + from, out.size() - from));
}

// A PNG whose header declares width x height RGBA pixels, with the 4 x 4 picture's data (77
// bytes): well formed up to its data, which runs out after a few rows.
inline TBytes PngDeclaring(std::uint32_t width, std::uint32_t height) {
    const TBytes small = SmallPng();
    TBytes out(small.begin(), small.begin() + 8);
    TBytes header;
    PutBe32(header, width);
    PutBe32(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    PutPngChunk(out, "IHDR", header);
    out.insert(out.end(), small.begin() + 33, small.end()); // the IDAT and IEND chunks
    return out;
}

inline std::uint32_t Adler32(std::uint8_t byte, std::uint64_t count, const TBytes& head) {
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t c : head) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// A width x height RGBA PNG of the given pixels (four bytes each, row by row), with texts
// compressed text chunks before its data: each about 7.5 KB of file that inflates to about 1.2 MB
// of 'a's (fixed codes: one letter, then copies of 258). The pixels are stored, not compressed.
inline TBytes PngOfPixels(std::uint32_t width, std::uint32_t height, const TBytes& rgba, int texts) {
    const TBytes small = SmallPng();
    TBytes out(small.begin(), small.begin() + 8);
    TBytes header;
    PutBe32(header, width);
    PutBe32(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    PutPngChunk(out, "IHDR", header);
    constexpr int copies = 4600;
    TBytes text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0, 0x78, 0x01};
    std::uint32_t acc = 0;
    int filled = 0;
    auto put = [&](std::uint32_t bits, int count, bool code) {
        for (int i = 0; i < count; ++i) {
            const int bit = code ? (bits >> (count - 1 - i)) & 1 : (bits >> i) & 1;
            acc |= static_cast<std::uint32_t>(bit) << filled;
            if (++filled == 8) {
                text.push_back(static_cast<std::uint8_t>(acc));
                acc = 0;
                filled = 0;
            }
        }
    };
    put(1, 1, false); // the last block
    put(1, 2, false); // fixed codes
    put(0x30 + 'a', 8, true);
    for (int i = 0; i < copies; ++i) {
        put(0xC5, 8, true); // length 258
        put(0, 5, true);    // distance 1
    }
    put(0, 7, true); // end of block
    if (filled) text.push_back(static_cast<std::uint8_t>(acc));
    PutBe32(text, Adler32('a', 1 + std::uint64_t(258) * copies, {}));
    for (int i = 0; i < texts; ++i)
        PutPngChunk(out, "zTXt", text);
    // The rows, each after its filter byte (none), in one stored block.
    TBytes raw;
    for (std::uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgba.begin() + y * width * 4, rgba.begin() + (y + 1) * width * 4);
    }
    const auto n = static_cast<std::uint16_t>(raw.size());
    TBytes data = {0x78,
                   0x01,
                   0x01,
                   static_cast<std::uint8_t>(n),
                   static_cast<std::uint8_t>(n >> 8),
                   static_cast<std::uint8_t>(~n),
                   static_cast<std::uint8_t>(~n >> 8)};
    data.insert(data.end(), raw.begin(), raw.end());
    PutBe32(data, Adler32(0, 0, raw));
    PutPngChunk(out, "IDAT", data);
    PutPngChunk(out, "IEND", {});
    return out;
}

// A 1 x 1 PNG (one transparent black pixel) with texts compressed text chunks before its data.
inline TBytes PngWithTexts(int texts) {
    return PngOfPixels(1, 1, {0, 0, 0, 0}, texts);
}

// An icon file of one image (the directory says 0 x 0: the image's own header tells); type 2 makes
// it a cursor, whose entry holds the hot spot (here 1, 2) where an icon's holds planes and bits.
inline TBytes IcoHolding(const TBytes& image, unsigned type = 1) {
    TBytes out;
    for (unsigned v : {0u, type, 1u})
        PutLe16(out, v);
    out.insert(out.end(), {0, 0, 0, 0});
    PutLe16(out, 1);                  // planes, or the hot spot's x
    PutLe16(out, type == 2 ? 2 : 32); // bits, or the hot spot's y
    PutLe32(out, static_cast<std::uint32_t>(image.size()));
    PutLe32(out, 6 + 16);
    out.insert(out.end(), image.begin(), image.end());
    return out;
}

// Bits into bytes with a JPEG's byte stuffing (a 0 after each 0xFF); the last byte padded with ones.
class TJpegBits {
public:
    explicit TJpegBits(TBytes& out) : out_(out) {}
    void Put(std::uint32_t bits, int count) {
        for (int i = count - 1; i >= 0; --i) {
            byte_ = static_cast<std::uint8_t>((byte_ << 1) | ((bits >> i) & 1u));
            if (++filled_ == 8) Flush();
        }
    }
    void End() {
        while (filled_ != 0)
            Put(1, 1);
    }

private:
    void Flush() {
        out_.push_back(byte_);
        if (byte_ == 0xFF) out_.push_back(0);
        byte_ = 0;
        filled_ = 0;
    }
    TBytes& out_;
    std::uint8_t byte_ = 0;
    int filled_ = 0;
};

// A grey progressive JPEG of width x height: one DC scan, then acScans scans of all the AC
// coefficients, each saying "no more coefficients" for every block in a few bits (runs of 32,767
// blocks). Each further scan costs about 12 bytes of file and a pass over every block.
inline TBytes ProgressiveJpeg(unsigned width, unsigned height, int acScans) {
    TBytes out = {0xFF, 0xD8, 0xFF, 0xDB, 0, 67, 0};
    out.insert(out.end(), 64, 1);
    out.insert(out.end(), {0xFF, 0xC2, 0, 11, 8});
    out.insert(out.end(), {static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
                           static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width)});
    out.insert(out.end(), {1, 1, 0x11, 0});
    // One code each, "0": DC difference 0, and an end-of-band run with 14 more bits.
    for (std::uint8_t table : {0x00, 0x10}) {
        out.insert(out.end(), {0xFF, 0xC4, 0, 20, table, 1});
        out.insert(out.end(), 15, 0);
        out.push_back(table == 0x00 ? 0x00 : 0xE0);
    }
    const std::uint64_t blocks = std::uint64_t((width + 7) / 8) * ((height + 7) / 8);
    out.insert(out.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0x00, 0, 0, 0});
    {
        TJpegBits bits(out);
        for (std::uint64_t b = 0; b < blocks; ++b)
            bits.Put(0, 1);
        bits.End();
    }
    for (int scan = 0; scan < acScans; ++scan) {
        out.insert(out.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0x00, 1, 63, 0});
        TJpegBits bits(out);
        for (std::uint64_t done = 0; done < blocks; done += 32767)
            bits.Put(0x3FFF, 15); // the code, then 14 ones: a run of 32,767
        bits.End();
    }
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// An X bitmap declaring width x height with two bytes of data.
inline TBytes Xbm(unsigned width, unsigned height) {
    const std::string text = "#define a_width " + std::to_string(width) + "\n#define a_height " +
                             std::to_string(height) + "\nstatic char a_bits[] = {\n0x00,0x00 };\n";
    return TBytes(text.begin(), text.end());
}

// One file of the table: refused (Width 0) or decoded at Width x Height.
struct TCase {
    const char* Name;
    TBytes Bytes;
    int Width;
    int Height;
    bool GdiPlusFormat; // among the formats GDI+ pictures read (not the X bitmap)
};

inline std::vector<TCase> Cases() {
    return {
        {"GifDeclaring5000Square", Gif(5000, 5000), 0, 0, true},
        {"GifScreen5000SquareSmallFrame", Gif(5000, 5000, 5000, 17), 0, 0, true},
        {"BmpWithoutPixelData", Bmp4(32, 32, 0), 0, 0, true},
        {"BmpMissingItsLastRow", Bmp4(32, 32, 16 * 31), 0, 0, true},
        {"PngCutAfterItsHeader", TruncatedPng(), 0, 0, true},
        {"XbmDeclaring5000Square", Xbm(5000, 5000), 0, 0, false},
        {"IcoHoldingPngDeclaring5000Square", IcoHolding(PngDeclaring(5000, 5000)), 0, 0, true},
        {"SmallGif", Gif(16, 8), 16, 8, true},
        {"WholeBmp", Bmp4(32, 32, 16 * 32), 32, 32, true},
        {"SmallPng", SmallPng(), 4, 4, true},
        {"SmallXbm", Xbm(16, 1), 16, 1, false},
        {"IcoHoldingSmallPng", IcoHolding(SmallPng()), 4, 4, true},
    };
}

// Peak resident memory: Reset makes the kernel's high-water mark the current size, GrowthKiB
// is how far the mark rose since. Reset is false where the system cannot reset it.
inline long StatusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string key;
    long value = -1;
    while (in >> key) {
        if (key == field) {
            in >> value;
            return value;
        }
        std::getline(in, key);
    }
    return -1;
}

class TPeakMemory {
public:
    bool Reset() {
        std::ofstream refs("/proc/self/clear_refs");
        refs << "5";
        refs.flush();
        base_ = StatusKiB("VmRSS:");
        return refs.good() && base_ >= 0 && StatusKiB("VmHWM:") <= base_ + 1024;
    }
    long GrowthKiB() const { return StatusKiB("VmHWM:") - base_; }

private:
    long base_ = 0;
};

} // namespace SmallPictures
