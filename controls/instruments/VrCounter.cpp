// The bitmap-digit counter: a non-negative integer shown as a row of cells cut from a digit strip.
#include "instruments/VrCounter.h"

#include <algorithm>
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
    v = std::max(0, v);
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
    return TSize(digits_ * CellWidth() + (digits_ - 1) * spacing_, CellHeight());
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
    const int cells = static_cast<int>(text.size());
    const int rowWidth = std::max(1, cells * cw + (cells - 1) * spacing_), rowHeight = std::max(1, ch);
    if (row_->GetWidth() != rowWidth || row_->GetHeight() != rowHeight) row_->SetSize(rowWidth, rowHeight);
    TCanvas* rc = row_->GetCanvas();
    rc->GetBrush()->SetStyle(bsSolid);
    rc->GetBrush()->SetColor(color_);
    rc->FillRect(TRect(0, 0, rowWidth, rowHeight));
    rc->SetCopyMode(cmSrcCopy);
    TCanvas* strip = bitmap_->GetCanvas();
    int x = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            const int sx = (c - '0') * cw;
            rc->CopyRect(TRect(x, 0, x + cw, ch), strip, TRect(sx, 0, sx + cw, ch));
        }
        x += cw + spacing_;
    }

    TCanvas* ic = BitmapCanvas();
    ic->GetBrush()->SetStyle(GetTransparent() ? bsClear : bsSolid);
    ic->SetCopyMode(cmSrcCopy);
    const int w = GetClientWidth(), h = GetClientHeight();
    // Pixels of Color take the brush: with a clear brush the background stays under them.
    auto copyRow = [&](const TRect& dest) {
        const TRect source(0, 0, rowWidth, rowHeight);
        if (ic->GetBrush()->GetStyle() != bsClear) {
            ic->CopyRect(dest, rc, source);
            return;
        }
        TransparentBlt(ic->GetHandle(), dest.Left, dest.Top, dest.Width(), dest.Height(), rc->GetHandle(), 0, 0,
                       rowWidth, rowHeight, ColorToRGB(color_));
    };
    if (stretch_ && !GetAutoSize()) {
        copyRow(TRect(0, 0, w, h));
    } else {
        const int left = (w - rowWidth) / 2, top = (h - rowHeight) / 2;
        copyRow(TRect(left, top, left + rowWidth, top + rowHeight));
    }
    if (IsDesigning()) {
        ic->GetPen()->SetColor(clBlack);
        ic->GetPen()->SetStyle(psDash);
        ic->GetBrush()->SetStyle(bsClear);
        ic->Rectangle(0, 0, w, h);
    }
    changingStrip_ = false;
}
