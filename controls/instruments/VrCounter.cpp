// The bitmap-digit counter: a non-negative integer shown as a row of cells cut from a digit strip.
#include "instruments/VrCounter.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

VCL_REGISTER_CLASS(TVrCounter) {
    Vcl::PublishControlProps(b);
    b.Bool("AutoSize", &TVrCounter::GetAutoSize, &TVrCounter::SetAutoSize, false)
        .Bool("Transparent", &TVrCounter::GetTransparent, &TVrCounter::SetTransparent, false)
        .Int("Value", &TVrCounter::GetValue, &TVrCounter::SetValue, 0)
        .Int("Digits", &TVrCounter::GetDigits, &TVrCounter::SetDigits, 6)
        .Int("Spacing", &TVrCounter::GetSpacing, &TVrCounter::SetSpacing, 0)
        .Bool("Stretch", &TVrCounter::GetStretch, &TVrCounter::SetStretch, false)
        .Object("Bitmap", &TVrCounter::GetBitmap)
        .Event("OnChange", &TVrCounter::OnChange);
}

// The built-in strip is not stored; any other one is, as Bitmap.Data.
[[maybe_unused]] static const bool CounterBitmapStored = [] {
    for (TPropInfo& p : TVrCounter::StaticClass().Props)
        if (p.Name == "Bitmap")
            p.IsStored = [](const TObject* o) {
                return !static_cast<const TVrCounter*>(o)->HasDefaultBitmap();
            };
    return true;
}();

AnsiString VrCounterText(int value, int digits) {
    char buffer[272]; // up to 255 digits and a sign
    std::snprintf(buffer, sizeof buffer, "%.*d", std::max(1, digits), value);
    AnsiString text = buffer;
    // No sign cell in the strip: the sign's place stays blank.
    std::replace(text.begin(), text.end(), '-', ' ');
    return text;
}

TVrCounter::TVrCounter(TComponent* owner)
    : TVrGraphicImageControl(owner), bitmap_(std::make_unique<TBitmap>()), row_(std::make_unique<TBitmap>()) {
    row_->SetPixelFormat(pf24bit);
    LoadDefaultStrip();
    // A strip read from a form (Bitmap.Data) arrives through the bitmap itself.
    bitmap_->OnChange = [this](TObject*) {
        if (changingStrip_) return;
        defaultStrip_ = false;
        BitmapChanged();
    };
    SetParentColor(false);
    SetColor(clBtnFace);
    SetBounds(0, 0, 150, 25);
}

TVrCounter::~TVrCounter() {
    bitmap_->OnChange = nullptr;
}

void TVrCounter::LoadDefaultStrip() {
    changingStrip_ = true;
    defaultStrip_ = true;
    try {
        bitmap_->LoadFromResourceName(nullptr, "BMCOUNTER");
    } catch (const Exception&) {
        // Without the picture the cells stay blank rather than failing the form.
        bitmap_->SetSize(90, 13);
    }
    bitmap_->SetPixelFormat(pf24bit);
    changingStrip_ = false;
}

void TVrCounter::SetValue(int v) {
    if (v == value_) return;
    value_ = v;
    Redraw();
    Change();
}

void TVrCounter::SetDigits(int v) {
    v = std::clamp(v, 1, 255);
    if (v == digits_) return;
    digits_ = v;
    AdjustControlSize();
}

void TVrCounter::SetSpacing(int v) {
    v = std::clamp(v, 0, CoordinateLimit);
    if (v == spacing_) return;
    spacing_ = v;
    AdjustControlSize();
}

void TVrCounter::SetStretch(bool v) {
    if (v == stretch_) return;
    stretch_ = v;
    Redraw();
}

void TVrCounter::SetBitmap(const TBitmap* bitmap) {
    if (bitmap == bitmap_.get()) return;
    changingStrip_ = true;
    if (bitmap)
        bitmap_->Assign(bitmap);
    else
        bitmap_->SetSize(0, 0);
    changingStrip_ = false;
    defaultStrip_ = false;
    BitmapChanged();
}

void TVrCounter::BitmapChanged() {
    if (bitmap_->GetEmpty()) LoadDefaultStrip();
    AdjustControlSize();
}

AnsiString TVrCounter::DisplayText() const {
    return VrCounterText(value_, digits_);
}

int TVrCounter::CellWidth() const {
    return bitmap_->GetWidth() / 10;
}

int TVrCounter::CellHeight() const {
    return bitmap_->GetHeight();
}

TSize TVrCounter::RowSize() const {
    // No wider than a control can be.
    const std::int64_t width = std::int64_t(digits_) * CellWidth() + std::int64_t(digits_ - 1) * spacing_;
    return TSize(static_cast<int>(std::min<std::int64_t>(width, CoordinateLimit)), CellHeight());
}

void TVrCounter::Change() {
    if (OnChange) OnChange(this);
}

bool TVrCounter::CanAutoSize(int& newWidth, int& newHeight) {
    const TSize row = RowSize();
    if (align_ != alTop && align_ != alBottom && align_ != alClient) newWidth = row.cx;
    if (align_ != alLeft && align_ != alRight && align_ != alClient) newHeight = row.cy;
    return true;
}

void TVrCounter::PaintImage() {
    changingStrip_ = true; // reading the strip through its canvas is no change of it
    FillBackground();
    const AnsiString text = DisplayText();
    const int cw = CellWidth(), ch = CellHeight();
    // A value longer than Digits makes the row wider than the natural size.
    const std::int64_t cells = static_cast<std::int64_t>(text.size());
    const std::int64_t rowWidth = std::max<std::int64_t>(1, cells * cw + (cells - 1) * spacing_);
    const int rowHeight = std::max(1, ch);
    const int w = GetClientWidth(), h = GetClientHeight();
    const TRect shown = ImageArea();
    TCanvas* ic = BitmapCanvas();
    ic->GetBrush()->SetStyle(GetTransparent() ? bsClear : bsSolid);
    ic->SetCopyMode(cmSrcCopy);
    TCanvas* strip = bitmap_->GetCanvas();
    const bool stretched = stretch_ && !GetAutoSize();
    auto clamped = [](std::int64_t v) {
        return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
    };
    // Copies source (of canvas from) to dest; pixels of Color take the brush, so with a clear brush
    // the background stays under them.
    auto copy = [&](const TRect& dest, TCanvas* from, const TRect& source) {
        if (ic->GetBrush()->GetStyle() != bsClear) {
            ic->CopyRect(dest, from, source);
            return;
        }
        TransparentBlt(ic->GetHandle(), dest.Left, dest.Top, dest.Width(), dest.Height(), from->GetHandle(),
                       source.Left, source.Top, source.Width(), source.Height(), ColorToRGB(color_));
    };
    if (stretched && rowWidth * rowHeight > RowLimit) {
        // A row too large to hold, spread over the control: each cell stretched to its share.
        std::int64_t x = 0;
        for (char c : text) {
            if (c >= '0' && c <= '9') {
                const int sx = (c - '0') * cw;
                const TRect dest(clamped(x * w / rowWidth), 0, clamped((x + cw) * w / rowWidth), h);
                if (dest.Right > shown.Left && dest.Left < shown.Right)
                    copy(dest, strip, TRect(sx, 0, sx + cw, ch));
            }
            x += cw + spacing_;
        }
        changingStrip_ = false;
        DrawDesignFrame(ic, w, h);
        return;
    }
    // The row's place in the control, and the part of it that is drawn (row columns partLeft to
    // partRight, rows partTop to partBottom): all of it when stretched, else what shows.
    const std::int64_t left = stretched ? 0 : (std::int64_t(w) - rowWidth) / 2;
    const int top = stretched ? 0 : (h - rowHeight) / 2;
    std::int64_t partLeft = 0, partRight = rowWidth;
    int partTop = 0, partBottom = rowHeight;
    if (!stretched) {
        partLeft = std::clamp<std::int64_t>(shown.Left - left, 0, rowWidth);
        partRight = std::clamp<std::int64_t>(shown.Right - left, 0, rowWidth);
        partTop = std::clamp(shown.Top - top, 0, rowHeight);
        partBottom = std::clamp(shown.Bottom - top, 0, rowHeight);
    }
    if (partRight > partLeft && partBottom > partTop) {
        const int pw = static_cast<int>(partRight - partLeft), ph = partBottom - partTop;
        if (row_->GetWidth() != pw || row_->GetHeight() != ph) {
            auto fresh = std::make_unique<TBitmap>();
            fresh->SetPixelFormat(pf24bit);
            fresh->SetSize(pw, ph);
            row_ = std::move(fresh);
        }
        TCanvas* rc = row_->GetCanvas();
        rc->GetBrush()->SetStyle(bsSolid);
        rc->GetBrush()->SetColor(color_);
        rc->FillRect(TRect(0, 0, pw, ph));
        rc->SetCopyMode(cmSrcCopy);
        std::int64_t x = 0;
        for (char c : text) {
            if (x >= partRight) break;
            if (c >= '0' && c <= '9' && x + cw > partLeft) {
                const int sx = (c - '0') * cw, cx = static_cast<int>(x - partLeft);
                rc->CopyRect(TRect(cx, -partTop, cx + cw, ch - partTop), strip, TRect(sx, 0, sx + cw, ch));
            }
            x += cw + spacing_;
        }
        const TRect whole(0, 0, pw, ph);
        if (stretched)
            copy(TRect(0, 0, w, h), rc, whole);
        else
            copy(TRect(clamped(left + partLeft), top + partTop, clamped(left + partRight), top + partBottom),
                 rc, whole);
    }
    changingStrip_ = false;
    DrawDesignFrame(ic, w, h);
}

void TVrCounter::DrawDesignFrame(TCanvas* ic, int w, int h) {
    if (!IsDesigning()) return;
    ic->GetPen()->SetColor(clBlack);
    ic->GetPen()->SetStyle(psDash);
    ic->GetBrush()->SetStyle(bsClear);
    ic->Rectangle(0, 0, w, h);
}
