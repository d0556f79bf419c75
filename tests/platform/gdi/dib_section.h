// Test helper for the GDI tests: DIB sections in memory DCs.
#pragma once

#include "gdi/Gdi.h"

#include <cstddef>
#include <string>
#include <vector>

// A DIB section selected into its own memory DC; pixels are read straight from memory.
struct TDib {
    HDC Dc = nullptr;
    HBITMAP Bitmap = nullptr;
    HGDIOBJ Old = nullptr;
    BYTE* Bits = nullptr;
    int W = 0, H = 0, Bpp = 24, Stride = 0;
    bool TopDown = false;

    // Rows bottom-up in memory, or top-down when asked (a negative height).
    TDib(int w, int h, int bpp = 24, bool topDown = false) : W(w), H(h), Bpp(bpp), TopDown(topDown) {
        BITMAPINFO info{};
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = topDown ? -h : h;
        info.bmiHeader.biBitCount = static_cast<WORD>(bpp);
        void* bits = nullptr;
        Bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        Bits = static_cast<BYTE*>(bits);
        Stride = ((w * bpp + 31) / 32) * 4;
        Dc = CreateCompatibleDC(nullptr);
        Old = SelectObject(Dc, Bitmap);
    }
    ~TDib() {
        SelectObject(Dc, Old);
        DeleteDC(Dc);
        DeleteObject(Bitmap);
    }
    TDib(const TDib&) = delete;
    TDib& operator=(const TDib&) = delete;

    // y = 0 is the top row.
    BYTE* Px(int x, int y) const {
        return Bits + static_cast<std::size_t>(TopDown ? y : H - 1 - y) * Stride + x * (Bpp / 8);
    }
    COLORREF At(int x, int y) const {
        const BYTE* p = Px(x, y);
        return RGB(p[2], p[1], p[0]);
    }
    void Put(int x, int y, COLORREF c) const {
        BYTE* p = Px(x, y);
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
    }
    void Fill(COLORREF c) const {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                Put(x, y, c);
    }
    // The set pixels (those not equal to the background) as "x,y" strings.
    std::vector<std::string> Marked(COLORREF background) const {
        std::vector<std::string> out;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (At(x, y) != background) out.push_back(std::to_string(x) + "," + std::to_string(y));
        return out;
    }
    std::vector<BYTE> Copy() const {
        return std::vector<BYTE>(Bits, Bits + static_cast<std::size_t>(Stride) * H);
    }
};
