// Test helpers of the track bar tests: PNG files from colours or bitmaps, pixel reads and a
// painted picture of a track bar.
#pragma once

#include "editing/AdvTrackBar.h"
#include "testing/ControlsTesting.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tbtest {

// Appends v as four bytes with the most significant byte first, the byte order PNG uses for
// lengths, sizes and checksums; for example, 0x0000010A becomes 00 00 01 0A.
inline void Put32(std::vector<BYTE>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<BYTE>(v >> s));
}

// Computes a bitwise CRC-32 over n bytes with the reflected polynomial 0xEDB88320. It starts from
// all ones and inverts the result, which is the checksum each PNG chunk ends with.
inline std::uint32_t Crc(const BYTE* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// Writes the data length first, which does not count the type. Then come the four type letters and
// the data, and last the CRC over type plus data only. type must point at exactly four characters.
inline void Chunk(std::vector<BYTE>& out, const char* type, const std::vector<BYTE>& data) {
    Put32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<BYTE> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Put32(out, Crc(body.data(), body.size()));
}

// A PNG file (8-bit RGBA, stored deflate blocks) of w x h pixels 0xAARRGGBB, top row first.
inline std::vector<BYTE> Png(int w, int h, const std::vector<std::uint32_t>& argb) {
    // Each row starts with filter byte 0 (no filter), then its pixels as R, G, B, A, so w x h
    // pixels give h*(4w+1) raw bytes. argb must hold at least w*h entries.
    std::vector<BYTE> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = argb[static_cast<std::size_t>(y * w + x)];
            raw.insert(raw.end(), {static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8),
                                   static_cast<BYTE>(p), static_cast<BYTE>(p >> 24)});
        }
    }
    // The zlib stream header, followed by stored (uncompressed) deflate blocks.
    std::vector<BYTE> z = {0x78, 0x01};
    std::size_t pos = 0;
    // A stored block holds at most 65535 bytes, so a 100 x 200 picture (80200 raw bytes) splits
    // into 65535 and 14665. The first byte is 1 only on the last block, followed by LEN and its
    // complement NLEN, little-endian. The do-while emits one empty final block even when raw is
    // empty.
    do {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        z.push_back(pos + n == raw.size() ? 1 : 0);
        z.insert(z.end(), {static_cast<BYTE>(n), static_cast<BYTE>(n >> 8), static_cast<BYTE>(~n),
                           static_cast<BYTE>(~n >> 8)});
        z.insert(z.end(), raw.begin() + static_cast<long>(pos), raw.begin() + static_cast<long>(pos + n));
        pos += n;
    } while (pos < raw.size());
    // The Adler-32 of the uncompressed bytes, written big-endian after the blocks, closes the zlib
    // stream.
    std::uint32_t a = 1, b = 0;
    for (BYTE v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    Put32(z, (b << 16) | a);
    std::vector<BYTE> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<BYTE> ihdr;
    Put32(ihdr, static_cast<std::uint32_t>(w));
    Put32(ihdr, static_cast<std::uint32_t>(h));
    // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace methods 0.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return out;
}

inline std::vector<BYTE> SolidPng(int w, int h, std::uint32_t argb) {
    return Png(w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w * h), argb));
}

// Copies the bytes into a memory stream that lives only for this call, then loads the picture from
// it.
inline void LoadPicture(TGDIPPicture* p, const std::vector<BYTE>& bytes) {
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    p->LoadFromStream(s);
}

// A colour at (x, y) as 0x00BBGGRR.
inline TColor Pixel(TBitmap& bmp, int x, int y) {
    return bmp.GetCanvas()->GetPixel(x, y);
}

// The bar painted into a bitmap of its client size.
inline void Render(TCustomTrackBar& bar, TBitmap& out) {
    // The bitmap takes the bar's client size, so a rendering can be compared pixel for pixel with
    // the bar's layout.
    out.SetPixelFormat(pf24bit);
    out.SetSize(bar.GetClientWidth(), bar.GetClientHeight());
    bar.DrawTo(out.GetCanvas());
}

// Writes a bitmap as a PNG file (for looking at renderings).
inline void SavePng(TBitmap& bmp, const std::string& path, int scale = 1) {
    // Output pixel (x, y) reads source pixel (x/scale, y/scale), so each source pixel becomes a
    // scale x scale block.
    const int w = bmp.GetWidth() * scale, h = bmp.GetHeight() * scale;
    std::vector<std::uint32_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const TColor c = Pixel(bmp, x / scale, y / scale);
            // Reorders 0x00BBGGRR into 0xAARRGGBB with full alpha, as Png expects.
            px.push_back(0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
        }
    const std::vector<BYTE> bytes = Png(w, h, px);
    // When the file cannot be opened, nothing is written and nothing is reported.
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

} // namespace tbtest
