// GDI block transfers: BitBlt, StretchBlt, MaskBlt, TransparentBlt, PatBlt, DIB copies and pixels.
// Between bitmaps the raster operations run on the bytes; onto a painter they use Qt's raster modes.
#include "gdi/GdiPrivate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace GdiImpl {
namespace {

// A block of pixel memory: a bitmap or a caller's DIB bits.
struct TSurface {
    // Base is the start of the pixel memory and Stride the bytes per row in memory; Mono marks a
    // mask bitmap whose pixels are still stored as colour bytes.
    BYTE* Base = nullptr;
    int Width = 0;
    int Height = 0;
    int Stride = 0;
    int Bpp = 24;
    bool TopDown = false;
    bool Mono = false;
    // y counts picture rows from the top; bottom-up memory stores the top row last, so with Height
    // 4 picture row 0 is memory row 3.
    BYTE* Row(int y) const {
        return Base +
               static_cast<std::size_t>(TopDown ? y : Height - 1 - y) * static_cast<std::size_t>(Stride);
    }
    int Bytes() const { return Bpp / 8; }
};

// The surface only borrows the bitmap's memory pointer, so it is usable only while that memory
// lives.
TSurface SurfaceOf(const TBitmap& b) {
    TSurface s;
    s.Base = b.Memory.get();
    s.Width = b.Width;
    s.Height = b.Height;
    s.Stride = b.Stride;
    s.Bpp = b.Bpp;
    s.TopDown = b.TopDown;
    s.Mono = b.Mono;
    return s;
}

// Bit i of a ROP3 code is the result for pattern = bit 2, source = bit 1 and destination = bit 0
// of i (see Rop3). Shifting by 2 lines up each source-0 entry (mask 0x33) with its source-1 twin,
// and any difference means the source matters. SRCCOPY 0xCC gives (0x33 ^ 0xCC) & 0x33 = 0x33,
// used; PATCOPY 0xF0 gives (0x3C ^ 0xF0) & 0x33 = 0, unused.
bool UsesSource(BYTE code) {
    return ((code >> 2) ^ code) & 0x33;
}
// The same test for the pattern bit, entries 0..3 against 4..7: for 0xCC, (0x0C ^ 0xCC) & 0x0F =
// 0, so SRCCOPY needs no pattern.
bool UsesPattern(BYTE code) {
    return ((code >> 4) ^ code) & 0x0F;
}

// Sums minterms: for each set bit i it ORs in the AND of p, s and d, each plain or inverted as
// bits 2, 1 and 0 of i say. For 0x66 the bits 1, 2, 5 and 6 give exactly s XOR d.
inline BYTE Rop3(BYTE code, BYTE p, BYTE s, BYTE d) {
    BYTE r = 0;
    for (int i = 0; i < 8; ++i)
        if ((code >> i) & 1)
            r |= static_cast<BYTE>(((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d));
    return r;
}

// Applies a raster operation to n bytes.
void ApplyRow(BYTE code, BYTE* d, const BYTE* s, const BYTE* p, int n) {
    // Common codes run as plain byte loops and every other code goes through Rop3, where a null
    // pattern or source row reads as 0. The fast cases read s or p without a null check, so
    // callers must pass rows for the operands the code uses.
    switch (code) {
    case 0xCC:
        std::memcpy(d, s, static_cast<std::size_t>(n));
        return;
    case 0x88:
        for (int i = 0; i < n; ++i)
            d[i] &= s[i];
        return;
    case 0xEE:
        for (int i = 0; i < n; ++i)
            d[i] |= s[i];
        return;
    case 0x66:
        for (int i = 0; i < n; ++i)
            d[i] ^= s[i];
        return;
    case 0x33:
        for (int i = 0; i < n; ++i)
            d[i] = static_cast<BYTE>(~s[i]);
        return;
    case 0x44:
        for (int i = 0; i < n; ++i)
            d[i] = static_cast<BYTE>(s[i] & ~d[i]);
        return;
    case 0x55:
        for (int i = 0; i < n; ++i)
            d[i] = static_cast<BYTE>(~d[i]);
        return;
    case 0xBB:
        for (int i = 0; i < n; ++i)
            d[i] = static_cast<BYTE>(~s[i] | d[i]);
        return;
    case 0xF0:
        std::memcpy(d, p, static_cast<std::size_t>(n));
        return;
    case 0x5A:
        for (int i = 0; i < n; ++i)
            d[i] ^= p[i];
        return;
    case 0xC0:
        for (int i = 0; i < n; ++i)
            d[i] = static_cast<BYTE>(p[i] & s[i]);
        return;
    case 0x00:
        std::memset(d, 0, static_cast<std::size_t>(n));
        return;
    case 0xFF:
        std::memset(d, 0xFF, static_cast<std::size_t>(n));
        return;
    // 0xAA is the destination itself, so nothing is written.
    case 0xAA:
        return;
    default:
        for (int i = 0; i < n; ++i)
            d[i] = Rop3(code, p ? p[i] : 0, s ? s[i] : 0, d[i]);
    }
}

// Writes in the bitmap's blue, green, red byte order; a 32-bit pixel also gets an opaque alpha of
// 0xFF.
void PutColor(BYTE* px, COLORREF c, int bytes) {
    px[0] = GetBValue(c);
    px[1] = GetGValue(c);
    px[2] = GetRValue(c);
    if (bytes == 4) px[3] = 0xFF;
}

// Any fourth (alpha) byte is ignored, so colour comparisons see only the 24 colour bits.
COLORREF ColorAt(const BYTE* px) {
    return RGB(px[2], px[1], px[0]);
}

// One block transfer as the public functions set it up: destination and source rectangles, raster
// operation, optional mask and optional transparent colour.
struct TTransfer {
    TDc* Dest = nullptr;
    TDc* Src = nullptr; // for the colours of mask conversions
    // For DIB bits Source points at the caller's bits while Src stays null; both are null for
    // operations without a source.
    const TSurface* Source = nullptr;
    int X = 0, Y = 0, W = 0, H = 0;     // device coordinates, signed extents
    int SX = 0, SY = 0, SW = 0, SH = 0; // source pixels, signed extents
    // Bits 16..23 hold the foreground ROP3 code and, for MaskBlt, bits 24..31 the background one
    // (see MAKEROP4).
    DWORD Rop = SRCCOPY;
    const TSurface* Mask = nullptr;
    // The mask pixel that matches the destination's corner D0, with rows counted from the top.
    int MX = 0, MY = 0;
    // When set, source pixels equal to the low 24 bits of Key are not written.
    bool Keyed = false;
    COLORREF Key = 0;
};

// Source column/row index for a destination index along one axis.
struct TAxis {
    // D0 and S0 are the lowest indices covered and DN and SN the unsigned extents; a negative
    // extent counts back from its start, so d 10 with dn -4 covers 7..10. Mirror is set when
    // exactly one side is negative.
    int D0 = 0, DN = 0, S0 = 0, SN = 0;
    bool Mirror = false;
    TAxis(int d, int dn, int s, int sn) {
        D0 = dn < 0 ? d + dn + 1 : d;
        DN = std::abs(dn);
        S0 = sn < 0 ? s + sn + 1 : s;
        SN = std::abs(sn);
        Mirror = (dn < 0) != (sn < 0);
    }
    // Samples at pixel centres, j = floor((2i + 1) * SN / (2 * DN)), in 64 bits: with DN 4 and SN
    // 2, destinations 0..3 read source 0, 0, 1, 1, or 1, 1, 0, 0 mirrored. DN must not be 0;
    // indices outside the source are left to the callers' bounds checks.
    int Source(int dev) const {
        int i = dev - D0;
        int j = static_cast<int>((static_cast<std::int64_t>(2 * i + 1) * SN) /
                                 (2 * static_cast<std::int64_t>(DN)));
        if (Mirror) j = SN - 1 - j;
        return S0 + j;
    }
};

// Works on the bytes of the destination DC's selected bitmap, one rectangle of the visible area at
// a time: a memmove for an unscaled copy of the same format, a pixel copy when only scaling or
// mirroring differs, otherwise the general raster operation with pattern, mask and key.
BOOL RunOnBitmap(TTransfer& t) {
    TDc& d = *t.Dest;
    TSurface dst = SurfaceOf(*d.S.Bitmap);
    BYTE fore = static_cast<BYTE>(t.Rop >> 16), back = static_cast<BYTE>(t.Rop >> 24);
    // Without a mask the background code equals the foreground one, so one operation serves every
    // pixel.
    if (!t.Mask) back = fore;
    TAxis ax(t.X, t.W, t.SX, t.SW), ay(t.Y, t.H, t.SY, t.SH);
    if (ax.DN == 0 || ay.DN == 0) return TRUE;
    // Only pixels in both the DC's Visible() region and the target rectangle are touched.
    QRegion area = d.Visible().intersected(QRect(ax.D0, ay.D0, ax.DN, ay.DN));
    const int bytes = dst.Bytes();
    const TSurface* src = t.Source;
    bool plain = src && !t.Mask && !t.Keyed && fore == 0xCC && src->Bpp == dst.Bpp && src->Mono == dst.Mono &&
                 ax.SN == ax.DN && ay.SN == ay.DN && !ax.Mirror && !ay.Mirror;
    const TBrush& brush = *d.S.Brush;
    // Only hatched brushes and pattern brushes with a pattern image vary per pixel; any other
    // brush, including a pattern brush whose image is null, uses brush.Color everywhere.
    bool solidPattern = brush.Style != BS_HATCHED && !(brush.Style == BS_PATTERN && !brush.Pattern.isNull());
    bool needPattern = UsesPattern(fore) || UsesPattern(back);

    std::vector<BYTE> srow, prow, result, other;
    std::vector<int> cols;
    std::vector<char> skip;
    for (const QRect& r : area) {
        int x0 = r.left(), x1 = r.right() + 1;
        // Source columns must lie inside the source; others are left alone.
        if (plain) {
            // lo and hi keep columns whose source lies inside the source: with sx0 -3, a 10-pixel
            // row and a source 5 wide, lo is 3 and hi 8, so destination columns 3..7 take source
            // columns 0..4.
            int sx0 = ax.Source(x0);
            int lo = std::max(0, -sx0), hi = std::min(x1 - x0, src->Width - sx0);
            if (hi <= lo) continue;
            std::size_t n = static_cast<std::size_t>(hi - lo) * static_cast<std::size_t>(bytes);
            // Full-width rows from column 0 in two bottom-up bitmaps of one stride form one
            // contiguous block per rectangle.
            bool whole = lo == 0 && x0 == 0 && sx0 == 0 && n == static_cast<std::size_t>(dst.Width * bytes) &&
                         dst.Stride == src->Stride && dst.TopDown == src->TopDown && !dst.TopDown;
            int y0 = r.top(), y1 = r.bottom() + 1;
            if (whole) {
                int sy0 = ay.Source(y0), sy1 = ay.Source(y1 - 1);
                // Every source row must exist; bottom-up, picture row y1-1 has the lowest address,
                // so the block starts there in both bitmaps.
                if (sy0 >= 0 && sy1 < src->Height) {
                    // Rows y0..y1-1 are one block in memory in both bitmaps.
                    std::memmove(dst.Row(y1 - 1), src->Row(sy1),
                                 static_cast<std::size_t>(dst.Stride) * static_cast<std::size_t>(y1 - y0));
                    continue;
                }
            }
            for (int y = y0; y < y1; ++y) {
                int sy = ay.Source(y);
                if (sy < 0 || sy >= src->Height) continue;
                // memmove keeps a copy within one bitmap defined even where the two byte ranges
                // overlap.
                std::memmove(dst.Row(y) + (x0 + lo) * bytes, src->Row(sy) + (sx0 + lo) * bytes, n);
            }
            continue;
        }
        int n = x1 - x0;
        // Source column of each destination column, once per rectangle.
        cols.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            cols[static_cast<std::size_t>(i)] = src ? ax.Source(x0 + i) : 0;
        // The same conditions as plain except that scaling or mirroring differs; destination
        // pixels whose source column or row lies outside the source keep their value.
        if (src && fore == 0xCC && !t.Mask && !t.Keyed && src->Bpp == dst.Bpp && src->Mono == dst.Mono) {
            // A stretched copy: straight from source pixels to destination pixels.
            for (int y = r.top(); y <= r.bottom(); ++y) {
                int sy = ay.Source(y);
                if (sy < 0 || sy >= src->Height) continue;
                const BYTE* sline = src->Row(sy);
                BYTE* drow = dst.Row(y) + x0 * bytes;
                for (int i = 0; i < n; ++i) {
                    int sx = cols[static_cast<std::size_t>(i)];
                    if (sx < 0 || sx >= src->Width) continue;
                    const BYTE* in = sline + sx * bytes;
                    BYTE* o = drow + i * bytes;
                    o[0] = in[0];
                    o[1] = in[1];
                    o[2] = in[2];
                    if (bytes == 4) o[3] = in[3];
                }
            }
            continue;
        }
        // Source and pattern rows start as zeros, so operands the code does not use read as 0.
        srow.assign(static_cast<std::size_t>(n * bytes), 0);
        prow.assign(static_cast<std::size_t>(n * bytes), 0);
        result.resize(static_cast<std::size_t>(n * bytes));
        // A uniform brush needs its colour row only once per rectangle; patterned brushes are
        // filled per row below.
        if (needPattern && solidPattern)
            for (int i = 0; i < n; ++i)
                PutColor(&prow[static_cast<std::size_t>(i * bytes)], brush.Color, bytes);
        for (int y = r.top(); y <= r.bottom(); ++y) {
            BYTE* drow = dst.Row(y) + x0 * bytes;
            int sy = src ? ay.Source(y) : 0;
            if (src && (sy < 0 || sy >= src->Height)) continue;
            // skip marks columns that keep the destination, being outside the source or of the key
            // colour; it is cleared for each row.
            skip.assign(static_cast<std::size_t>(n), 0);
            if (src) {
                const BYTE* sline = src->Row(sy);
                int sb = src->Bytes();
                for (int i = 0; i < n; ++i) {
                    int sx = cols[static_cast<std::size_t>(i)];
                    BYTE* out = &srow[static_cast<std::size_t>(i * bytes)];
                    if (sx < 0 || sx >= src->Width) {
                        skip[static_cast<std::size_t>(i)] = 1;
                        continue;
                    }
                    const BYTE* in = sline + sx * sb;
                    COLORREF c = ColorAt(in);
                    // The key is compared with the source's own colour, before any mask
                    // conversion.
                    if (t.Keyed && c == (t.Key & 0xFFFFFF)) {
                        skip[static_cast<std::size_t>(i)] = 1;
                        continue;
                    }
                    // Mask to colour: a black source pixel takes the destination DC's text colour,
                    // any other its background colour.
                    if (src->Mono && !dst.Mono) {
                        PutColor(out, c == 0 ? d.S.TextColor : d.S.BkColor, bytes);
                    } else if (dst.Mono && !src->Mono) {
                        // Colour to mask: a pixel equal to the source DC's background colour
                        // becomes white and others black; without a source DC white is the colour
                        // compared.
                        COLORREF bk = t.Src ? t.Src->S.BkColor : 0xFFFFFF;
                        PutColor(out, c == (bk & 0xFFFFFF) ? 0xFFFFFF : 0, bytes);
                    } else {
                        out[0] = in[0];
                        out[1] = in[1];
                        out[2] = in[2];
                        // A 24-bit source copied into a 32-bit destination gets an opaque alpha.
                        if (bytes == 4) out[3] = sb == 4 ? in[3] : 0xFF;
                    }
                }
            }
            // Each pattern pixel is looked up at its position relative to the DC's brush origin,
            // with the DC's background colour passed along.
            if (needPattern && !solidPattern)
                for (int i = 0; i < n; ++i)
                    PutColor(&prow[static_cast<std::size_t>(i * bytes)],
                             PatternPixel(brush, d.S.BkColor, x0 + i - d.S.BrushOrg.x, y - d.S.BrushOrg.y),
                             bytes);
            if (fore == back) {
                std::memcpy(result.data(), drow, result.size());
                ApplyRow(fore, result.data(), srow.data(), prow.data(), n * bytes);
            } else {
                // With a mask both codes run on separate copies of the destination row; each pixel
                // then takes the foreground result where the mask pixel at the same offset from
                // (MX, MY) is non-black, and the background one where it is black or lies outside
                // the mask.
                other.assign(drow, drow + n * bytes);
                std::memcpy(result.data(), drow, result.size());
                ApplyRow(fore, result.data(), srow.data(), prow.data(), n * bytes);
                ApplyRow(back, other.data(), srow.data(), prow.data(), n * bytes);
                for (int i = 0; i < n; ++i) {
                    int mx = t.MX + (x0 + i - ax.D0), my = t.MY + (y - ay.D0);
                    bool on = mx >= 0 && my >= 0 && mx < t.Mask->Width && my < t.Mask->Height &&
                              ColorAt(t.Mask->Row(my) + mx * t.Mask->Bytes()) != 0;
                    if (!on)
                        std::memcpy(&result[static_cast<std::size_t>(i * bytes)],
                                    &other[static_cast<std::size_t>(i * bytes)],
                                    static_cast<std::size_t>(bytes));
                }
            }
            // Only columns not marked in skip are written back.
            for (int i = 0; i < n; ++i)
                if (!skip[static_cast<std::size_t>(i)])
                    std::memcpy(drow + i * bytes, &result[static_cast<std::size_t>(i * bytes)],
                                static_cast<std::size_t>(bytes));
        }
    }
    return TRUE;
}

// Onto a painter: the source is scaled into an upright image first, then drawn with a raster mode.
BOOL RunOnPainter(TTransfer& t) {
    TDc& d = *t.Dest;
    QPainter* p = d.Painter();
    if (!p) return FALSE;
    TAxis ax(t.X, t.W, t.SX, t.SW), ay(t.Y, t.H, t.SY, t.SH);
    if (ax.DN == 0 || ay.DN == 0) return TRUE;
    // Only the foreground code is used here; MaskBlt fails before reaching this path, as it
    // requires a memory DC.
    BYTE code = static_cast<BYTE>(t.Rop >> 16);
    p->setWorldTransform(d.DeviceTransform());
    QRect target(ax.D0, ay.D0, ax.DN, ay.DN);
    // Codes that need no source are done as fills: BLACKNESS, WHITENESS, DSTINVERT via a
    // NOT-destination mode, PATCOPY with the brush (opaque in OPAQUE background mode) and
    // PATINVERT as an XOR of the brush.
    switch (code) {
    case 0x00:
        p->fillRect(target, Qt::black);
        return TRUE;
    case 0xFF:
        p->fillRect(target, Qt::white);
        return TRUE;
    case 0x55:
        p->setCompositionMode(QPainter::RasterOp_NotDestination);
        p->fillRect(target, Qt::black);
        return TRUE;
    case 0xF0:
        p->fillRect(target, ToQBrush(d.S.Brush.get(), d.S.BkColor, d.S.BkMode == OPAQUE));
        return TRUE;
    case 0x5A:
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p->fillRect(target, ToQBrush(d.S.Brush.get(), d.S.BkColor, true));
        return TRUE;
    default:
        break;
    }
    if (!t.Source) return FALSE;
    const TSurface& src = *t.Source;
    // A code with no listed Qt raster mode keeps SourceOver and is drawn as a copy of the source.
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (code) {
    case 0xCC:
        break;
    case 0x88:
        mode = QPainter::RasterOp_SourceAndDestination;
        break;
    case 0xEE:
        mode = QPainter::RasterOp_SourceOrDestination;
        break;
    case 0x66:
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
    case 0x33:
        mode = QPainter::RasterOp_NotSource;
        break;
    case 0x44:
        mode = QPainter::RasterOp_SourceAndNotDestination;
        break;
    case 0xBB:
        mode = QPainter::RasterOp_NotSourceOrDestination;
        break;
    default:
        break;
    }
    p->setCompositionMode(mode);
    // A colour source without a key is handed to Qt as an image over its own memory, 24-bit pixels
    // as BGR888 and 32-bit as RGB32.
    if (!t.Keyed && !src.Mono) {
        // Straight from the source memory: Qt scales nearest-neighbour; rows bottom-up and
        // mirrored extents become flips around the target's centre.
        QImage view(static_cast<const uchar*>(src.Base), src.Width, src.Height, src.Stride,
                    src.Bpp == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32);
        // View rows are in memory order, so bottom-up picture rows S0..S0+SN-1 start at
        // Height-(S0+SN): Height 10, S0 2, SN 3 gives view rows 5..7.
        int viewTop = src.TopDown ? ay.S0 : src.Height - (ay.S0 + ay.SN);
        // A bottom-up source appears upside down in the view and needs a vertical flip; a mirrored
        // vertical axis flips once more and the two cancel.
        bool flipV = !src.TopDown != ay.Mirror;
        QPointF c = QRectF(target).center();
        // The flips scale by -1 about the target's centre, so the image stays inside the target.
        QTransform flip = QTransform::fromTranslate(-c.x(), -c.y()) *
                          QTransform::fromScale(ax.Mirror ? -1 : 1, flipV ? -1 : 1) *
                          QTransform::fromTranslate(c.x(), c.y());
        p->setWorldTransform(flip * d.DeviceTransform());
        p->drawImage(QRectF(target), view, QRectF(ax.S0, viewTop, ax.SN, ay.SN));
        return TRUE;
    }
    // With a key or a mask source, pixels are sampled into an image the size of the target; pixels
    // outside the source or of the key colour become 0, fully transparent, which SourceOver leaves
    // out.
    QImage img(ax.DN, ay.DN, QImage::Format_ARGB32);
    for (int y = 0; y < ay.DN; ++y) {
        int sy = ay.Source(ay.D0 + y);
        QRgb* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < ax.DN; ++x) {
            int sx = ax.Source(ax.D0 + x);
            if (sx < 0 || sy < 0 || sx >= src.Width || sy >= src.Height) {
                out[x] = 0;
                continue;
            }
            COLORREF c = ColorAt(src.Row(sy) + sx * src.Bytes());
            if (t.Keyed && c == (t.Key & 0xFFFFFF)) {
                out[x] = 0;
                continue;
            }
            if (src.Mono) c = c == 0 ? d.S.TextColor : d.S.BkColor;
            out[x] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        }
    }
    // Sampling already gave one pixel per destination pixel, mirroring included, so the image is
    // drawn unscaled.
    p->drawImage(target.topLeft(), img);
    return TRUE;
}

// Memory DCs use the byte path and others the painter; a memory DC with no bitmap succeeds without
// drawing.
BOOL Run(TTransfer& t) {
    TDc& d = *t.Dest;
    if (d.Memory) {
        if (!d.S.Bitmap) return TRUE;
        return RunOnBitmap(t);
    }
    return RunOnPainter(t);
}

// Prepares the source side from a DC; false when the operation needs a source it cannot read.
bool SourceFrom(TTransfer& t, HDC source, TSurface& holder) {
    // The source is read only when the foreground code uses it, the background code does with a
    // mask, or a colour key needs its colours.
    BYTE fore = static_cast<BYTE>(t.Rop >> 16), back = static_cast<BYTE>(t.Rop >> 24);
    bool needed = UsesSource(fore) || (t.Mask && UsesSource(back)) || t.Keyed;
    if (!needed) return true;
    TDc* s = DcOf(source);
    // Only a memory DC can be read; any other source, or none, fails the transfer.
    if (!s || !s->Memory) return false;
    t.Src = s;
    if (!s->S.Bitmap) return true; // a 1x1 empty surface: nothing to copy
    // holder belongs to the caller and must outlive the transfer, since t.Source points to it.
    holder = SurfaceOf(*s->S.Bitmap);
    t.Source = &holder;
    // The source position moves by the source DC's Dx/Dy, as the destination's moves by its own.
    t.SX += s->Dx();
    t.SY += s->Dy();
    return true;
}

} // namespace
} // namespace GdiImpl

using namespace GdiImpl;

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource,
                int widthSource, int heightSource, DWORD rop) {
    TDc* d = DcOf(dest);
    if (!d) return FALSE;
    TTransfer t;
    t.Dest = d;
    t.X = x + d->Dx();
    t.Y = y + d->Dy();
    t.W = width;
    t.H = height;
    t.SX = xSource;
    t.SY = ySource;
    t.SW = widthSource;
    t.SH = heightSource;
    t.Rop = rop;
    TSurface holder;
    if (!SourceFrom(t, source, holder)) return FALSE;
    // A source DC with no bitmap gives success and no drawing.
    if (t.Src && !t.Source) return TRUE;
    return Run(t);
}

// Equal extents flip both rectangles alike, so Mirror stays false: x 10 with width -4 covers
// columns 7..10 from xSource-3..xSource.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource, DWORD rop) {
    return StretchBlt(dest, x, y, width, height, source, xSource, ySource, width, height, rop);
}

// Codes that read a source fail; the others run without a source DC, which SourceFrom then never
// looks up.
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    BYTE code = static_cast<BYTE>(rop >> 16);
    if (UsesSource(code)) return FALSE;
    return StretchBlt(dc, x, y, width, height, nullptr, 0, 0, width, height, rop);
}

BOOL MaskBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource,
             HBITMAP mask, int xMask, int yMask, DWORD rop) {
    // Without a mask only the foreground code (the low three bytes) is kept.
    if (!mask) return BitBlt(dest, x, y, width, height, source, xSource, ySource, (rop & 0x00FFFFFFu));
    TDc* d = DcOf(dest);
    auto m = LookupAs<GdiImpl::TBitmap>(mask, TKind::Bitmap);
    if (!d || !m || !d->Memory) return FALSE;
    TSurface maskSurface = SurfaceOf(*m);
    TTransfer t;
    t.Dest = d;
    t.X = x + d->Dx();
    t.Y = y + d->Dy();
    t.W = width;
    t.H = height;
    t.SX = xSource;
    t.SY = ySource;
    t.SW = width;
    t.SH = height;
    t.Rop = rop;
    // Set before SourceFrom so the background code's use of the source counts too.
    t.Mask = &maskSurface;
    t.MX = xMask;
    t.MY = yMask;
    TSurface holder;
    if (!SourceFrom(t, source, holder)) return FALSE;
    if (t.Src && !t.Source) return TRUE;
    return Run(t);
}

BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource,
                    int widthSource, int heightSource, UINT transparent) {
    TDc* d = DcOf(dest);
    // Negative extents are refused, so TransparentBlt never mirrors.
    if (!d || width < 0 || height < 0 || widthSource < 0 || heightSource < 0) return FALSE;
    TTransfer t;
    t.Dest = d;
    t.X = x + d->Dx();
    t.Y = y + d->Dy();
    t.W = width;
    t.H = height;
    t.SX = xSource;
    t.SY = ySource;
    t.SW = widthSource;
    t.SH = heightSource;
    t.Rop = SRCCOPY;
    // Keyed makes SourceFrom always require the source, so it must be a memory DC.
    t.Keyed = true;
    t.Key = transparent;
    TSurface holder;
    if (!SourceFrom(t, source, holder)) return FALSE;
    if (!t.Source) return TRUE;
    return Run(t);
}

namespace {
// A caller's DIB bits as a surface (24 or 32 bits).
bool SurfaceOfBits(const void* bits, const BITMAPINFO* info, TSurface& s) {
    if (!bits || !info) return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biCompression != BI_RGB || (h.biBitCount != 24 && h.biBitCount != 32) || h.biWidth <= 0 ||
        h.biHeight == 0)
        return false;
    s.Base = const_cast<BYTE*>(static_cast<const BYTE*>(bits));
    s.Width = h.biWidth;
    s.Height = std::abs(h.biHeight);
    s.TopDown = h.biHeight < 0;
    s.Bpp = h.biBitCount;
    // Rows are padded to 4 bytes: width 5 at 24 bits gives (120 + 31) / 32 * 4 = 16 bytes.
    s.Stride = ((s.Width * s.Bpp + 31) / 32) * 4;
    return true;
}
} // namespace

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
    TDc* d = DcOf(dc);
    TSurface s;
    if (!d || usage != DIB_RGB_COLORS || !SurfaceOfBits(bits, info, s)) return 0;
    TTransfer t;
    t.Dest = d;
    t.X = xDest + d->Dx();
    t.Y = yDest + d->Dy();
    t.W = destWidth;
    t.H = destHeight;
    // ySrc counts from the bottom of a bottom-up picture.
    t.SX = xSrc;
    // Height 100, ySrc 10 and srcHeight 20 give SY 70: picture rows 70..89 are rows 10..29 from
    // the bottom.
    t.SY = s.TopDown ? ySrc : s.Height - ySrc - std::abs(srcHeight);
    // With a negative height SY is where the mirrored range starts and TAxis counts back: 100 - 10
    // - 1 = 89, and S0 becomes 89 - 20 + 1 = 70, the same rows.
    if (srcHeight < 0) t.SY = s.TopDown ? ySrc : s.Height - ySrc - 1;
    t.SW = srcWidth;
    t.SH = srcHeight;
    t.Rop = rop;
    t.Source = &s;
    return Run(t) ? std::abs(srcHeight) : 0;
}

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
    TDc* d = DcOf(dc);
    TSurface s;
    if (!d || usage != DIB_RGB_COLORS || !SurfaceOfBits(bits, info, s)) return 0;
    // The bits hold only the scan lines startScan .. startScan + lines - 1 (counted from the bottom).
    int fullHeight = s.Height;
    // The surface covers only the band held in bits, at most the picture's height.
    s.Height = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(fullHeight)));
    int w = static_cast<int>(width), h = static_cast<int>(height);
    int topRow = fullHeight - ySrc - h; // picture row (from the top) of the first row drawn
    int bandTop = fullHeight - static_cast<int>(startScan) - s.Height;
    TTransfer t;
    t.Dest = d;
    t.X = xDest + d->Dx();
    t.Y = yDest + d->Dy();
    t.W = w;
    t.H = h;
    t.SX = xSrc;
    t.SY = topRow - bandTop;
    t.SW = w;
    t.SH = h;
    t.Source = &s;
    return Run(t) ? s.Height : 0;
}

int GetDIBits(HDC, HBITMAP bitmap, UINT startScan, UINT lines, void* bits, BITMAPINFO* info, UINT usage) {
    auto b = LookupAs<GdiImpl::TBitmap>(bitmap, TKind::Bitmap);
    if (!b || !info || usage != DIB_RGB_COLORS) return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    // Null bits fill only the header: a positive (bottom-up) height, the bitmap's own depth and
    // size Stride * Height.
    if (!bits) {
        h.biWidth = b->Width;
        h.biHeight = b->Height;
        h.biBitCount = static_cast<WORD>(b->Bpp);
        h.biPlanes = 1;
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(b->Stride * b->Height);
        return b->Height;
    }
    if (h.biBitCount != 24 && h.biBitCount != 32) return 0;
    int bpp = h.biBitCount / 8;
    // The output stride follows the requested depth, not the bitmap's.
    int stride = ((b->Width * h.biBitCount + 31) / 32) * 4;
    bool topDown = h.biHeight < 0;
    int copied = 0;
    for (UINT i = 0; i < lines; ++i) {
        int fromBottom = static_cast<int>(startScan + i);
        // Copying stops at the top of the bitmap, so the count returned can be below lines.
        if (fromBottom >= b->Height) break;
        const BYTE* src = b->Row(b->Height - 1 - fromBottom);
        // A top-down buffer (negative height) receives scan line startScan+i at row lines-1-i, a
        // bottom-up one at row i.
        int outRow = topDown ? static_cast<int>(lines - 1 - i) : static_cast<int>(i);
        BYTE* dst =
            static_cast<BYTE*>(bits) + static_cast<std::size_t>(outRow) * static_cast<std::size_t>(stride);
        for (int x = 0; x < b->Width; ++x) {
            const BYTE* s = src + x * b->BytesPerPixel();
            BYTE* o = dst + x * bpp;
            o[0] = s[0];
            o[1] = s[1];
            o[2] = s[2];
            // A 32-bit buffer filled from a 24-bit bitmap gets alpha 0.
            if (bpp == 4) o[3] = b->Bpp == 32 ? s[3] : 0;
        }
        ++copied;
    }
    return copied;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    TDc* d = DcOf(dc);
    // Only a memory DC with a bitmap can be read, and the device pixel must lie in the visible
    // region.
    if (!d || !d->Memory || !d->S.Bitmap) return CLR_INVALID;
    int dx = x + d->Dx(), dy = y + d->Dy();
    if (!d->Visible().contains(QPoint(dx, dy))) return CLR_INVALID;
    const GdiImpl::TBitmap& b = *d->S.Bitmap;
    return ColorAt(b.Row(dy) + dx * b.BytesPerPixel());
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    TDc* d = DcOf(dc);
    if (!d) return CLR_INVALID;
    QPainter* p = d->Painter();
    // Visibility is tested in device pixels, while the fill is given the logical point.
    if (!p || !d->Visible().contains(QPoint(x + d->Dx(), y + d->Dy()))) return CLR_INVALID;
    p->fillRect(QRect(x, y, 1, 1), ToQColor(color));
    return color & 0xFFFFFF;
}

namespace {

// Rows of a bottom-up 24- or 32-bit view, upright, as opaque 32-bit pixels.
void ConvertViewRows(const QImage& view, int x0, int x1, int y0, int y1, QImage& out) {
    // View rows are bottom-up, so upright row y is view scan line h-1-y and goes to part row y-y0.
    const int h = view.height();
    const int n = x1 - x0;
    const bool packed = view.format() == QImage::Format_BGR888;
    for (int y = y0; y < y1; ++y) {
        const uchar* s = view.constScanLine(h - 1 - y);
        auto* d = reinterpret_cast<quint32*>(out.scanLine(y - y0));
        if (!packed) {
            const auto* s32 = reinterpret_cast<const quint32*>(s) + x0;
            for (int x = 0; x < n; ++x)
                d[x] = s32[x] | 0xFF000000u;
            continue;
        }
        s += static_cast<std::size_t>(x0) * 3;
        // Four bytes are read per pixel where a fourth exists inside the row: blue, green, red and
        // the next pixel's blue, which the alpha byte replaces.
        const int wide = x1 < view.width() ? n : n - 1;
        int x = 0;
        for (; x < wide; ++x) {
            quint32 v;
            std::memcpy(&v, s + 3 * x, sizeof v);
            d[x] = v | 0xFF000000u;
        }
        // A row ending at the view's right edge builds its last pixel byte by byte, since its
        // fourth byte may lie past the row: with width 5 and x1 5, four pixels are read wide and
        // the fifth bytewise.
        for (; x < n; ++x)
            d[x] = 0xFF000000u | quint32(s[3 * x + 2]) << 16 | quint32(s[3 * x + 1]) << 8 | s[3 * x];
    }
}

} // namespace

// Only the source columns and rows that can reach the device are converted and drawn.
void DrawBitmapView(QPainter& painter, const QImage& view, const QRect& target) {
    const int w = view.width(), h = view.height();
    if (w <= 0 || h <= 0 || target.isEmpty()) return;
    // The part of the target that can reach the device.
    QRectF visible = QRectF(target);
    // The clip box and the device rectangle mapped back through the inverse transform narrow the
    // area; a non-invertible transform skips the device limit.
    if (painter.hasClipping()) visible &= painter.clipBoundingRect();
    if (const QPaintDevice* device = painter.device()) {
        bool invertible = false;
        const QTransform inverse = painter.transform().inverted(&invertible);
        if (invertible) visible &= inverse.mapRect(QRectF(0, 0, device->width(), device->height()));
    }
    if (visible.isEmpty()) return;
    // The source columns and rows (upright) that cover it.
    const double sx = static_cast<double>(w) / target.width(), sy = static_cast<double>(h) / target.height();
    const int x0 = std::clamp(static_cast<int>(std::floor((visible.left() - target.left()) * sx)), 0, w - 1);
    const int y0 = std::clamp(static_cast<int>(std::floor((visible.top() - target.top()) * sy)), 0, h - 1);
    const int x1 = std::clamp(static_cast<int>(std::ceil((visible.right() - target.left()) * sx)), x0 + 1, w);
    const int y1 = std::clamp(static_cast<int>(std::ceil((visible.bottom() - target.top()) * sy)), y0 + 1, h);
    QImage part(x1 - x0, y1 - y0, QImage::Format_RGB32);
    if (part.isNull()) return;
    ConvertViewRows(view, x0, x1, y0, y1, part);
    // Stretched, part is drawn into the rectangle its columns and rows occupy in the full target,
    // x0 / sx from its left.
    if (target.width() == w && target.height() == h)
        painter.drawImage(QPoint(target.left() + x0, target.top() + y0), part);
    else
        painter.drawImage(
            QRectF(target.left() + x0 / sx, target.top() + y0 / sy, (x1 - x0) / sx, (y1 - y0) / sy), part);
}
