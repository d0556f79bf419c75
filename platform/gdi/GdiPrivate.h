// Internal records behind GDI handles: objects, the handle table and device contexts.
#pragma once

#include "gdi/Gdi.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <memory>
#include <optional>
#include <vector>

namespace GdiImpl {

enum class TKind { Pen, Brush, Font, Bitmap, Region };

struct TObject {
    explicit TObject(TKind k) : Kind(k) {}
    virtual ~TObject() = default;
    TKind Kind;
    bool Stock = false;
    HGDIOBJ Handle() { return reinterpret_cast<HGDIOBJ>(this); }
};
using TObjectPtr = std::shared_ptr<TObject>;

struct TPen : TObject {
    TPen() : TObject(TKind::Pen) {}
    int Style = PS_SOLID; // PS_* without caps and joins
    int Width = 1;
    COLORREF Color = 0;
    DWORD Flags = 0; // caps, joins, geometric
    bool Extended = false;
};

struct TBitmap;
struct TBrush : TObject {
    TBrush() : TObject(TKind::Brush) {}
    UINT Style = BS_SOLID;
    COLORREF Color = 0;
    int Hatch = 0;
    QImage Pattern; // BS_PATTERN: upright copy, Format_RGB32
};

struct TFont : TObject {
    TFont() : TObject(TKind::Font) {}
    LOGFONTA Log;
    std::optional<QFont> Cached; // built on first text call (needs the GUI application)
};

struct TBitmap : TObject {
    TBitmap() : TObject(TKind::Bitmap) {}
    int Width = 0;
    int Height = 0;
    int Bpp = 24; // 24 or 32
    int Stride = 0;
    bool Mono = false;    // a mask: 32-bit pixels that are black or white
    bool TopDown = false; // rows top-down in memory (a negative biHeight)
    std::unique_ptr<BYTE[]> Memory;
    BYTE* Row(int y) const // y = 0 is the top row of the picture
    {
        return Memory.get() +
               static_cast<std::size_t>(TopDown ? y : Height - 1 - y) * static_cast<std::size_t>(Stride);
    }
    int BytesPerPixel() const { return Bpp / 8; }
    QImage View() const;
};

struct TRegion : TObject {
    TRegion() : TObject(TKind::Region) {}
    QRegion Region;
};

// The handle table: every live object, guarded by one lock.
HGDIOBJ Register(TObjectPtr object);
TObjectPtr Lookup(HGDIOBJ handle);
template <class T> std::shared_ptr<T> LookupAs(HGDIOBJ handle, TKind kind) {
    TObjectPtr o = Lookup(handle);
    if (!o || o->Kind != kind) return nullptr;
    return std::static_pointer_cast<T>(o);
}
std::shared_ptr<TBitmap> NewBitmap(int width, int height, int bpp, bool topDown);

// Installed family and the Qt font of a GDI font (needs the GUI application).
QFont MakeQtFont(const LOGFONTA& log);
bool FontsAvailable();

struct TDcState {
    std::shared_ptr<TPen> Pen;
    std::shared_ptr<TBrush> Brush;
    std::shared_ptr<TFont> Font;
    std::shared_ptr<TBitmap> Bitmap;
    COLORREF TextColor = 0;
    COLORREF BkColor = 0xFFFFFF;
    int BkMode = OPAQUE;
    int Rop2 = R2_COPYPEN;
    int PolyFillMode = ALTERNATE;
    int StretchMode = BLACKONWHITE;
    UINT TextAlign = 0;
    POINT Pos;
    POINT ViewportOrg;
    POINT WindowOrg;
    POINT BrushOrg;
    bool HasClip = false;
    QRegion Clip; // device pixels
};

struct TDc {
    TDcState S;
    std::vector<TDcState> Saved;
    bool Memory = false;
    // Painter-bound DC: the caller's painter, its state saved at bind time.
    QPainter* External = nullptr;
    QTransform ExternalBase;
    int Width = 0;
    int Height = 0;
    // Memory DC: a painter on a view of the selected bitmap, made on first use.
    QImage View;
    std::unique_ptr<QPainter> Own;
    bool Locked = false;
    HWND Window = nullptr; // the window it paints, for WindowFromDC

    // Drawing surface size in device pixels.
    int SurfaceWidth() const { return Memory ? (S.Bitmap ? S.Bitmap->Width : 0) : Width; }
    int SurfaceHeight() const { return Memory ? (S.Bitmap ? S.Bitmap->Height : 0) : Height; }
    // Logical to device offset.
    int Dx() const { return S.ViewportOrg.x - S.WindowOrg.x; }
    int Dy() const { return S.ViewportOrg.y - S.WindowOrg.y; }
    // The painter prepared with transform and clip (null without a surface).
    QPainter* Painter();
    // Device-to-painter transform (flip for bottom-up bitmaps).
    QTransform DeviceTransform() const;
    void EndPainter();
    // Visible device region: surface bounds within the clip.
    QRegion Visible() const;
    // Logical pixels drawing can reach: a rectangle round the surface within the clip's box.
    QRect ReachBox() const;
};

TDc* DcOf(HDC dc);
// Pixels whose centres lie inside the path (logical pixels); with a limit, only those within it.
QRegion RegionOfPathPixels(const QPainterPath& path, const QRect* limit = nullptr);
// Colour helpers
inline QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
// Brush as Qt paints it (solid, hatch or pattern); null brush gives Qt::NoBrush.
QBrush ToQBrush(const TBrush* brush, COLORREF bk, bool opaque);
bool IsNullBrush(const TBrush* brush);
bool IsNullPen(const TPen* pen);
// Colour of a brush pattern at device pixel (x, y) (BS_HATCHED gaps are bk).
COLORREF PatternPixel(const TBrush& brush, COLORREF bk, int x, int y);

} // namespace GdiImpl
