// The seven-segment display: a floating-point value drawn as a group of polygon digits.
#include "instruments/VrDigit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {
// Each entry is the segment bit set (bits as in VrSegTop..VrSegPoint) for the digit at its index;
// PaintImage reads bit n as shape n.
constexpr int DigitCodes[10] = {0x7D, 0x50, 0x37, 0x57, 0x5A, 0x4F, 0x6F, 0x51, 0x7F, 0x5F};
}

int VrDigitSegments(int digit) {
    // Anything outside 0..9 gives 0, a cell with no lit segment.
    return digit >= 0 && digit <= 9 ? DigitCodes[digit] : 0;
}

AnsiString VrDigitText(double value, int digits, int decimals, bool leadingZero) {
    // The point takes a place in the printf field but no cell of its own, so it is added to the
    // width. Digits 4 with Decimals 1 gives width 5, so 1.5 prints as "001.5" with LeadingZero and
    // as "  1.5" without.
    const int width = digits + (decimals > 0 ? 1 : 0);
    char buffer[512];
    // NaN and infinities would print as letters, which have no segment codes, so they show as zero
    // instead.
    if (!std::isfinite(value)) value = 0;
    // Zero padding goes after a sign ("-01.5"), blank padding before it ("  -1.5").
    if (leadingZero)
        std::snprintf(buffer, sizeof buffer, "%0*.*f", width, decimals, value);
    else
        std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, value);
    // The width is only a minimum. A value with more integer digits yields longer text and more
    // cells, and PaintImage skips those lying outside the image area.
    return buffer;
}

std::vector<TVrDigitCell> VrDigitCells(const AnsiString& text, int cellWidth) {
    std::vector<TVrDigitCell> cells;
    // Kept in 64 bits so that many wide cells cannot overflow before the range check below.
    std::int64_t x = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A point never gets a cell; it is folded into the digit before it.
        if (c == '.') continue;
        // Cells beyond the coordinate range lie past any control's edge.
        if (x > INT_MAX) break;
        TVrDigitCell cell;
        cell.X = static_cast<int>(x);
        if (c >= '0' && c <= '9') {
            cell.Segments = VrDigitSegments(c - '0');
            // The point lights the point segment of the digit it follows. With cellWidth 30,
            // "-01.5" gives cells at 0 (middle bar), 30 ("0"), 60 ("1" with point) and 90 ("5").
            if (i + 1 < text.size() && text[i + 1] == '.') cell.Segments |= VrSegPoint;
        } else if (c == '-') {
            cell.Segments = VrSegMiddle;
        } else {
            // Padding spaces, and any other character, take a cell's width but draw nothing.
            cell.Blank = true;
        }
        cells.push_back(cell);
        x += cellWidth;
    }
    return cells;
}

VCL_REGISTER_CLASS(TVrDigitGroup) {
    Vcl::PublishControlProps(b);
    // The defaults given here match the field initialisers in the header.
    b.Bool("Transparent", &TVrDigitGroup::GetTransparent, &TVrDigitGroup::SetTransparent, false)
        .Float("Value", &TVrDigitGroup::GetValue, &TVrDigitGroup::SetValue, 0.0)
        .Int("Digits", &TVrDigitGroup::GetDigits, &TVrDigitGroup::SetDigits, 4)
        .Int("Decimals", &TVrDigitGroup::GetDecimals, &TVrDigitGroup::SetDecimals, 3)
        .Object("Palette", &TVrDigitGroup::GetPalette)
        .Bool("ActiveOnly", &TVrDigitGroup::GetActiveOnly, &TVrDigitGroup::SetActiveOnly, false)
        .Bool("LeadingZero", &TVrDigitGroup::GetLeadingZero, &TVrDigitGroup::SetLeadingZero, true)
        .Color("OutlineColor", &TVrDigitGroup::GetOutlineColor, &TVrDigitGroup::SetOutlineColor,
               static_cast<std::uint32_t>(clBlack))
        .Event("OnChange", &TVrDigitGroup::OnChange);
}

TVrDigitGroup::TVrDigitGroup(TComponent* owner)
    : TVrGraphicImageControl(owner), palette_(std::make_unique<TVrPalette>()) {
    // Any change to the palette's colours repaints with the new High and Low.
    palette_->OnChange = [this](TObject*) { Redraw(); };
    SetParentColor(false);
    SetColor(clBlack);
    SetBounds(0, 0, 120, 35);
}

TVrDigitGroup::~TVrDigitGroup() {
    // Drops the handler that captures this, so the palette, destroyed after this body runs, cannot
    // call back into the control.
    palette_->OnChange = nullptr;
}

void TVrDigitGroup::SetValue(double v) {
    // Equal values return early, so OnChange fires only on a real change. Only Value raises it;
    // the other setters just repaint.
    if (v == value_) return;
    value_ = v;
    Redraw();
    Change();
}

void TVrDigitGroup::SetDigits(int v) {
    // The lower bound also keeps the divisor of the cell width in PaintImage above zero.
    v = std::clamp(v, 1, 64); // the width is shared among the cells
    if (v == digits_) return;
    digits_ = v;
    Redraw();
}

void TVrDigitGroup::SetDecimals(int v) {
    v = std::clamp(v, 0, 64);
    if (v == decimals_) return;
    decimals_ = v;
    Redraw();
}

void TVrDigitGroup::SetPalette(const TVrPalette* p) {
    palette_->Assign(p);
}

void TVrDigitGroup::SetActiveOnly(bool v) {
    if (v == activeOnly_) return;
    activeOnly_ = v;
    Redraw();
}

void TVrDigitGroup::SetLeadingZero(bool v) {
    if (v == leadingZero_) return;
    leadingZero_ = v;
    Redraw();
}

void TVrDigitGroup::SetOutlineColor(TColor v) {
    if (v == outlineColor_) return;
    outlineColor_ = v;
    Redraw();
}

AnsiString TVrDigitGroup::DisplayText() const {
    return VrDigitText(value_, digits_, decimals_, leadingZero_);
}

std::vector<TVrDigitCell> TVrDigitGroup::Cells(int cellWidth) const {
    return VrDigitCells(DisplayText(), cellWidth);
}

void TVrDigitGroup::Change() {
    if (OnChange) OnChange(this);
}

void TVrDigitGroup::PaintImage() {
    FillBackground();
    TBitmap* image = BitmapImage();
    // Digits split the client width evenly: the default 120 by 35 gives cells 30 by 35, and any
    // remainder pixels stay unused at the right.
    const int cellWidth = GetClientWidth() / digits_, cellHeight = GetClientHeight();
    // A control narrower than Digits pixels, or with no height, shows only the background.
    if (cellWidth <= 0 || cellHeight <= 0) return;
    const TRect area = ImageArea();
    const TColor low = ColorToRGB(palette_->GetLow()), high = ColorToRGB(palette_->GetHigh());
    const TColor outline = ColorToRGB(outlineColor_);
    std::vector<TVrDigitCell> shown;
    // Blank cells and cells wholly outside the image area are dropped before either drawing path.
    for (const TVrDigitCell& cell : Cells(cellWidth))
        if (!cell.Blank && cell.X < area.Right && std::int64_t(cell.X) + cellWidth > area.Left)
            shown.push_back(cell);
    // A 30 by 35 cell is 1050 pixels and uses the cached lists; a 300 by 300 cell is 90000, above
    // the limit, and is drawn directly.
    if (std::int64_t(cellWidth) * cellHeight > ShapeCacheLimit) {
        // Cells this large are drawn as shapes: the canvas keeps to the pixels that show.
        shapeWidth_ = shapeHeight_ = -1;
        for (auto& px : shapes_)
            px = TShapePixels();
        TCanvas* c = image->GetCanvas();
        HDC dc = c->GetHandle();
        c->GetPen()->SetStyle(psSolid);
        c->GetPen()->SetWidth(1);
        c->GetPen()->SetColor(outline);
        c->GetBrush()->SetStyle(bsSolid);
        for (const TVrDigitCell& cell : shown) {
            // Moves the origin so a shape drawn at (0,0) lands at the cell's place in the image,
            // whose pixel (0,0) is the client point (area.Left, area.Top).
            SetViewportOrgEx(dc, cell.X - area.Left, -area.Top, nullptr);
            for (int shape = 0; shape < 8; ++shape) {
                const bool lit = (cell.Segments & (1 << shape)) != 0;
                if (!lit && activeOnly_) continue;
                c->GetBrush()->SetColor(lit ? high : low);
                DrawShape(c, shape, cellWidth, cellHeight);
            }
        }
        // Leaves the origin mapping client coordinates to the image, with no cell offset.
        SetViewportOrgEx(dc, -area.Left, -area.Top, nullptr);
        return;
    }
    // The lists depend only on the cell size, so they are rebuilt only when that changes.
    if (cellWidth != shapeWidth_ || cellHeight != shapeHeight_) BuildShapes(cellWidth, cellHeight);
    const int w = image->GetWidth(), h = image->GetHeight();
    // Any pixel format other than 32-bit is addressed as 3 bytes per pixel.
    const int bpp = image->GetPixelFormat() == pf32bit ? 4 : 3;
    // Client coordinates to the image's pixels.
    auto put = [&](int x, int y, TColor rgb) {
        x -= area.Left;
        y -= area.Top;
        // Pixels outside the image, such as the parts of a cell cut off by the edge, are skipped.
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        auto* p = static_cast<unsigned char*>(image->ScanLine(y)) + x * bpp;
        // TColor holds red in its low byte while a scan line stores blue first, so the bytes are
        // written in reverse.
        p[0] = static_cast<unsigned char>(rgb >> 16);
        p[1] = static_cast<unsigned char>(rgb >> 8);
        p[2] = static_cast<unsigned char>(rgb);
    };
    for (const TVrDigitCell& cell : shown) {
        for (int shape = 0; shape < 8; ++shape) {
            const bool lit = (cell.Segments & (1 << shape)) != 0;
            if (!lit && activeOnly_) continue;
            const TColor fill = lit ? high : low;
            // Inside pixels go first, then the outline, shape by shape in bit order, so overlaps
            // come out as when the pen is drawn over the fill.
            for (const TPoint& p : shapes_[static_cast<std::size_t>(shape)].Inside)
                put(cell.X + p.x, p.y, fill);
            for (const TPoint& p : shapes_[static_cast<std::size_t>(shape)].Outline)
                put(cell.X + p.x, p.y, outline);
        }
    }
    // Direct scan-line writes bypass the canvas, so the image is flagged as changed here.
    image->SetModified(true);
}

void TVrDigitGroup::BuildShapes(int cellWidth, int cellHeight) {
    shapeWidth_ = cellWidth;
    shapeHeight_ = cellHeight;
    // Each shape is drawn alone, black pen over red fill on white, and its pixels are sorted by
    // colour; white pixels belong to neither list.
    TBitmap scratch;
    // 24-bit so that each pixel is read as three bytes below.
    scratch.SetPixelFormat(pf24bit);
    scratch.SetSize(cellWidth, cellHeight);
    TCanvas* c = scratch.GetCanvas();
    for (int shape = 0; shape < 8; ++shape) {
        c->GetBrush()->SetStyle(bsSolid);
        c->GetBrush()->SetColor(clWhite);
        c->FillRect(TRect(0, 0, cellWidth, cellHeight));
        c->GetPen()->SetStyle(psSolid);
        c->GetPen()->SetWidth(1);
        c->GetPen()->SetColor(clBlack);
        c->GetBrush()->SetColor(clRed);
        DrawShape(c, shape, cellWidth, cellHeight);
        TShapePixels& px = shapes_[static_cast<std::size_t>(shape)];
        px.Outline.clear();
        px.Inside.clear();
        for (int y = 0; y < cellHeight; ++y) {
            const auto* row = static_cast<const unsigned char*>(scratch.ScanLine(y));
            for (int x = 0; x < cellWidth; ++x) {
                const unsigned char* p = row + x * 3;
                // Scan-line bytes run blue, green, red: all zero is the black pen, and 0,0,255 is
                // the red brush.
                if (p[0] == 0 && p[1] == 0 && p[2] == 0)
                    px.Outline.emplace_back(x, y);
                else if (p[0] == 0 && p[1] == 0 && p[2] == 255)
                    px.Inside.emplace_back(x, y);
            }
        }
    }
}

// Shapes 0..6 are the segments in bit order (top, middle, bottom, upper left, upper right, lower
// left, lower right); shape 7 is the decimal point.
void TVrDigitGroup::DrawShape(TCanvas* canvas, int shape, int cellWidth, int cellHeight) {
    // H is the last row index, which keeps the shapes inside the cell. w leaves the right sixth
    // for the point, u is half a bar's thickness and m the middle row. For a 30 by 35 cell: H 34,
    // w 25, u 2, m 17.
    const int W = cellWidth, H = cellHeight - 1;
    const int w = W - W / 6, u = std::min(w / 12, H / 12), m = H / 2;
    // A flat hexagon 2u thick starting at row y0 and running from x u+2 to w-u-2. With the numbers
    // above, the three bars span x 4..21 at rows 0..4, 15..19 and 30..34.
    auto horizontal = [&](int y0) {
        const TPoint p[6] = {TPoint(u + 2, y0 + u),
                             TPoint(2 * u + 2, y0),
                             TPoint(w - 2 * u - 2, y0),
                             TPoint(w - u - 2, y0 + u),
                             TPoint(w - 2 * u - 2, y0 + 2 * u),
                             TPoint(2 * u + 2, y0 + 2 * u)};
        canvas->Polygon(p, 6);
    };
    // A tall hexagon 2u wide at column c, running from row r+u+2 to r+m-2, so the vertical bars
    // stop short of the horizontal ones. With the numbers above, the upper left bar spans x 0..4
    // and y 4..15.
    auto vertical = [&](int c, int r) {
        const TPoint p[6] = {TPoint(c, r + 2 * u + 2),         TPoint(c + u, r + u + 2),
                             TPoint(c + 2 * u, r + 2 * u + 2), TPoint(c + 2 * u, m - u + r - 2),
                             TPoint(c + u, m + r - 2),         TPoint(c, m - u + r - 2)};
        canvas->Polygon(p, 6);
    };
    switch (shape) {
    case 0:
        horizontal(0);
        break;
    case 1:
        horizontal(m - u);
        break;
    case 2:
        horizontal(H - 2 * u);
        break;
    case 3:
        vertical(0, 0);
        break;
    case 4:
        // The right bars start at w-2u, so they end at w; for the cell above they span x 21..25.
        vertical(w - 2 * u, 0);
        break;
    case 5:
        vertical(0, m - u);
        break;
    case 6:
        vertical(w - 2 * u, m - u);
        break;
    default:
        // The point is a square 2u wide in the strip right of w, on the rows of the bottom bar: x
        // 25..29, y 30..34 for the cell above.
        canvas->Rectangle(w, H - 2 * u, w + 2 * u, H);
        break;
    }
}
