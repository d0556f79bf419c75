// Integer geometry of the class library: TPoint, TSize, TRect and their helper functions.
#pragma once

#include "kernel/WinTypes.h"

// A point in pixels; the same layout as POINT, so it passes where a POINT* is expected.
struct TPoint : POINT {
    constexpr TPoint() : POINT{0, 0} {}
    constexpr TPoint(int X, int Y) : POINT{X, Y} {}
    constexpr TPoint(const POINT& p) : POINT(p) {}
    constexpr bool operator==(const TPoint& o) const { return x == o.x && y == o.y; }
};

struct TSize : SIZE {
    constexpr TSize() : SIZE{0, 0} {}
    constexpr TSize(int CX, int CY) : SIZE{CX, CY} {}
    constexpr TSize(const SIZE& s) : SIZE(s) {}
    constexpr bool operator==(const TSize& o) const { return cx == o.cx && cy == o.cy; }
};

// A rectangle covering Left..Right-1 and Top..Bottom-1, as GDI fills it.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr TRect() = default;
    constexpr TRect(int l, int t, int r, int b) : Left(l), Top(t), Right(r), Bottom(b) {}
    constexpr TRect(const TPoint& topLeft, const TPoint& bottomRight)
        : Left(topLeft.x), Top(topLeft.y), Right(bottomRight.x), Bottom(bottomRight.y) {}
    constexpr TRect(const RECT& r) : Left(r.left), Top(r.top), Right(r.right), Bottom(r.bottom) {}
    constexpr operator RECT() const { return RECT{Left, Top, Right, Bottom}; }

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr TPoint TopLeft() const { return TPoint(Left, Top); }
    constexpr TPoint BottomRight() const { return TPoint(Right, Bottom); }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool Contains(const TPoint& p) const {
        return p.x >= Left && p.x < Right && p.y >= Top && p.y < Bottom;
    }
    constexpr bool operator==(const TRect& o) const = default;
};

constexpr TPoint Point(int x, int y) {
    return TPoint(x, y);
}
constexpr TRect Rect(int left, int top, int right, int bottom) {
    return TRect(left, top, right, bottom);
}
constexpr TRect Bounds(int left, int top, int width, int height) {
    return TRect(left, top, left + width, top + height);
}

// Positions and sizes a form description may give: sums of two stay far inside int. Setters keep
// widths, margins and font heights within it too.
inline constexpr int CoordinateLimit = 16777215;
