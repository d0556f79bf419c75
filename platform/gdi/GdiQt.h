// Platform-internal bridge between GDI handles and Qt painting; never included outside platform/.
//
// - A window's paint: the user layer opens a QPainter on the widget, wraps it with
//   CreateDCForPainter, hands the HDC to the control's paint code, then calls ReleasePainterDC
//   (which restores the painter's state; the painter stays the caller's).
// - A bitmap: BitmapView gives a QImage over the bitmap's own memory (row 0 = the bottom row of
//   the picture, as the memory is bottom-up); BitmapToImage gives an upright copy;
//   CreateBitmapFromImage makes a 32-bit bitmap from any image.
// - GDI+ style drawing on a DC: LockPainter returns the DC's painter set up with the DC's
//   coordinate system (logical pixels, y down, viewport origin, clip); the caller may change
//   render hints, pens and brushes and must call UnlockPainter before any other GDI call on the DC.
//   Null when the DC has no surface.
#pragma once

#include "gdi/Gdi.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <utility>

// A DC drawing through an active painter of a surface of the given size (device pixels).
HDC CreateDCForPainter(QPainter* painter, int width, int height);
// Frees a DC made by CreateDCForPainter; objects selected into it are released.
void ReleasePainterDC(HDC dc);

QPainter* LockPainter(HDC dc);
void UnlockPainter(HDC dc);

// A view on the bitmap's memory: Format_BGR888 (24-bit) or Format_RGB32 (32-bit); null for an
// unknown handle. Keep the view a single instance: a copy that is painted on detaches from the
// bitmap's memory.
QImage BitmapView(HBITMAP bitmap);
// Draws a view in BitmapView's 24- or 32-bit format (row 0 is the picture's bottom row) upright into
// target on the painter, scaled nearest-neighbour when the sizes differ. Only the part inside the
// painter's clip and device is converted, on the calling thread.
void DrawBitmapView(QPainter& painter, const QImage& view, const QRect& target);
// An upright copy (Format_RGB888 / Format_ARGB32 with the bitmap's alpha bytes).
QImage BitmapToImage(HBITMAP bitmap);
HBITMAP CreateBitmapFromImage(const QImage& image);
// The pixel memory of a bitmap (lowest row first), or null.
void* BitmapBits(HBITMAP bitmap);

// Marks a DC as painting the window (WindowFromDC answers it).
void SetDCWindow(HDC dc, HWND window);
// The pixels of a region (device coordinates); empty for an unknown handle.
QRegion QtRegionOf(HRGN region);

// Decodes a picture file of any format Qt reads (format as Qt names it, or null to tell it from
// the bytes: the checks of a format and its reader then go by the name the bytes begin with). The
// declared size is read first and must pass PictureBounds for the byte count, at four bytes a
// pixel (an icon's image by its own header); a BMP must hold every pixel row it declares. Null image when
// refused or unreadable; nothing larger than the bound is ever allocated.
QImage ReadPicture(const QByteArray& bytes, const char* format = nullptr);

// The Qt font a GDI font handle stands for (pixel size, weight, style, substituted family).
QFont QtFontOf(HFONT font);

// Where the character at index of text (with the marks that belong to it) stands when the text is
// drawn as one line from x = 0 in the font, the painter laying it out in direction: the left and
// right ends of its cell. Right-to-left runs stand in the order drawing gives them. {0, 0} for an
// index outside the text.
std::pair<qreal, qreal> CharacterSpan(const QString& text, int index, const QFont& font,
                                      Qt::LayoutDirection direction);
