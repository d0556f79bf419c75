// Chart base types: frame painter, enumeration tables and the label and cross-hair settings.
#include "charts/SDL_sdlbase.h"

#include <algorithm>
#include <cmath>

namespace {

// Pairs each identifier with its position in the list, counting from 0, so a table matches an
// enumeration only while both list their members in the same order.
std::vector<std::pair<AnsiString, int>> Numbered(std::initializer_list<const char*> names) {
    std::vector<std::pair<AnsiString, int>> out;
    int i = 0;
    for (const char* n : names)
        out.emplace_back(n, i++);
    return out;
}

// A run of two lines: from a through b to c (c itself left out, as every line ends).
void Run(TCanvas* canvas, TColor color, TPoint a, TPoint b, TPoint c) {
    // The pen colour is set on every run, because each of the four bevel runs in DrawFrame draws
    // in its own colour.
    canvas->GetPen()->SetColor(color);
    canvas->MoveTo(a.x, a.y);
    canvas->LineTo(b.x, b.y);
    canvas->LineTo(c.x, c.y);
}

} // namespace

// The table is built on the first call and kept for the life of the program; every call returns a
// reference to the same vector.
const std::vector<std::pair<AnsiString, int>>& SDL::FrameStyleNames() {
    static const auto names =
        Numbered({"fsNone", "fsSimple", "fsLowered", "fsRaised", "fsEmbossed", "fsEngraved"});
    return names;
}

const std::vector<std::pair<AnsiString, int>>& SDL::ColorSchemeNames() {
    static const auto names = Numbered({"csBWG", "csSystem"});
    return names;
}

const std::vector<std::pair<AnsiString, int>>& SDL::MouseActModeNames() {
    static const auto names =
        Numbered({"maNone", "maPan", "maPanHoriz", "maPanVert", "maRubberBand", "maZoom", "maZoomWind",
                  "maZoomWindPos", "maZoomDrag", "maDragCrossH", "maDragLabel", "maRotate", "maRotAndZoom",
                  "maRotXOnly", "maRotZOnly"});
    return names;
}

void DrawFrame(TCanvas* Canvas, TFrameStyle Style, int Left, int Top, int Right, int Bottom, TColor Highlight,
               TColor Silver, TColor Shadow, TColor Dark, TColor FrameColor) {
    // Only the low seven bits choose the style, so a value of 0x82 paints as 2, fsLowered, and any
    // higher bits are ignored.
    const int style = static_cast<int>(Style) & 0x7F;
    if (style == fsSimple) {
        // The simple outline is one closed path: down the left edge, along the bottom, up the
        // right edge and back along the top to the start.
        Canvas->GetPen()->SetColor(FrameColor);
        Canvas->MoveTo(Left, Top);
        Canvas->LineTo(Left, Bottom);
        Canvas->LineTo(Right, Bottom);
        Canvas->LineTo(Right, Top);
        Canvas->LineTo(Left, Top);
        return;
    }
    // Outer top-left, outer bottom-right, inner top-left, inner bottom-right.
    TColor c[4];
    // fsNone and any value past fsEngraved reach the default case and paint nothing.
    switch (style) {
    case fsLowered:
        c[0] = Shadow, c[1] = Highlight, c[2] = Dark, c[3] = Silver;
        break;
    case fsRaised:
        c[0] = Highlight, c[1] = Dark, c[2] = Silver, c[3] = Shadow;
        break;
    case fsEmbossed:
        c[0] = Highlight, c[1] = Shadow, c[2] = Shadow, c[3] = Highlight;
        break;
    case fsEngraved:
        c[0] = Shadow, c[1] = Highlight, c[2] = Highlight, c[3] = Shadow;
        break;
    default:
        return;
    }
    // With Left 0, Top 0, Right 10, Bottom 5, this run paints column 0 from row 5 up to row 1,
    // then row 0 from x 0 to 10; ending at Right + 1 makes the top-right corner part of this run.
    Run(Canvas, c[0], {Left, Bottom}, {Left, Top}, {Right + 1, Top});
    // It starts one row below the top so the corner from the first run keeps its colour, and it
    // ends at Left - 1 so the bottom-left corner, (0, 5) in that example, is repainted in this
    // colour.
    Run(Canvas, c[1], {Right, Top + 1}, {Right, Bottom}, {Left - 1, Bottom});
    // The inner ring repeats the pattern one pixel further in: in the same example it paints
    // column 1 from row 4 to row 2, then row 1 from x 1 to 9.
    Run(Canvas, c[2], {Left + 1, Bottom - 1}, {Left + 1, Top + 1}, {Right, Top + 1});
    // This closes the inner ring: in the example, column 9 at rows 2 and 3, then row 4 from x 9
    // down to 1.
    Run(Canvas, c[3], {Right - 1, Top + 2}, {Right - 1, Bottom - 1}, {Left, Bottom - 1});
}

// ---------------------------------------------------------------------------------------------
// TDTLabel

VCL_REGISTER_CLASS(TDTLabel) {
    // Each identifier list follows the order in which that enumeration is declared in the header.
    b.Enum("TimeFormat", &TDTLabel::GetTimeFormat, &TDTLabel::SetTimeFormat,
           {"tfHHMMSS", "tfHHhMM", "tfAMPM"})
        .Char("DateSeparator", &TDTLabel::GetDateSeparator, &TDTLabel::SetDateSeparator)
        .Char("TimeSeparator", &TDTLabel::GetTimeSeparator, &TDTLabel::SetTimeSeparator)
        .Enum("YearLength", &TDTLabel::GetYearLength, &TDTLabel::SetYearLength, {"ylNone", "ylYY", "ylYYYY"})
        .Bool("MonthName", &TDTLabel::GetMonthName, &TDTLabel::SetMonthName)
        .Enum("DateOrder", &TDTLabel::GetDateOrder, &TDTLabel::SetDateOrder,
              {"doMMDDYY", "doDDMMYY", "doYYMMDD"})
        .Enum("DateForTime", &TDTLabel::GetDateForTime, &TDTLabel::SetDateForTime,
              {"dtNone", "dtOnePerChart", "dtOnePerDay", "dtAllTicks"});
}

void TDTLabel::Changed() {
    // It notifies only when a handler is assigned; with none, the setters just store their value.
    if (OnChange) OnChange(this);
}

void TDTLabel::SetTimeFormat(TTimeFormat v) {
    // Unlike the separator, year-length, month-name and date-for-time setters, this one notifies
    // even when the value has not changed; SetDateOrder does the same.
    timeFormat_ = v;
    Changed();
}

void TDTLabel::SetDateSeparator(char v) {
    // An unchanged separator returns early, so OnChange fires only on a real change.
    if (v == dateSeparator_) return;
    dateSeparator_ = v;
    Changed();
}

void TDTLabel::SetTimeSeparator(char v) {
    if (v == timeSeparator_) return;
    timeSeparator_ = v;
    Changed();
}

void TDTLabel::SetYearLength(TYearLength v) {
    if (v == yearLength_) return;
    yearLength_ = v;
    Changed();
}

void TDTLabel::SetMonthName(bool v) {
    if (v == monthName_) return;
    monthName_ = v;
    Changed();
}

void TDTLabel::SetDateOrder(TDateOrder v) {
    dateOrder_ = v;
    Changed();
}

void TDTLabel::SetDateForTime(TDateForTime v) {
    if (v == dateForTime_) return;
    dateForTime_ = v;
    Changed();
}

// ---------------------------------------------------------------------------------------------
// TCrossHair: every setter fires, changed or not.

VCL_REGISTER_CLASS(TCrossHair) {
    // This table registers no default values, unlike the text-label table built by
    // PublishTextLabel.
    b.Float("PosX", &TCrossHair::GetPosX, &TCrossHair::SetPosX)
        .Float("PosY", &TCrossHair::GetPosY, &TCrossHair::SetPosY)
        .Color("Color", &TCrossHair::GetColor, &TCrossHair::SetColor)
        .Int("Layer", &TCrossHair::GetLayer, &TCrossHair::SetLayer)
        .Enum("Mode", &TCrossHair::GetMode, &TCrossHair::SetMode, {"chOff", "chHoriz", "chVert", "chBoth"})
        .Enum("LineType", &TCrossHair::GetLineType, &TCrossHair::SetLineType,
              {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame",
               "psUserStyle", "psAlternate"})
        .Int("LineWid", &TCrossHair::GetLineWid, &TCrossHair::SetLineWid);
}

void TCrossHair::Changed() {
    if (OnChange) OnChange(this);
}

void TCrossHair::SetPosX(double v) {
    // NaN and infinities are dropped without a notification, so the position keeps its last finite
    // value.
    if (!std::isfinite(v)) return;
    posX_ = v;
    Changed();
}

void TCrossHair::SetPosY(double v) {
    if (!std::isfinite(v)) return;
    posY_ = v;
    Changed();
}

void TCrossHair::SetColor(TColor v) {
    color_ = v;
    Changed();
}

void TCrossHair::SetLayer(int v) {
    // A layer out of range is pulled to the nearest end, so 0 becomes 1 and 20 becomes 16, and
    // OnChange still fires.
    layer_ = std::clamp(v, 1, 16);
    Changed();
}

void TCrossHair::SetMode(TCrossHMode v) {
    mode_ = v;
    Changed();
}

void TCrossHair::SetLineType(TPenStyle v) {
    lineType_ = v;
    Changed();
}

void TCrossHair::SetLineWid(int v) {
    lineWid_ = v;
    Changed();
}

// ---------------------------------------------------------------------------------------------
// TCustomTextLabel and TTextLabel: every setter fires, changed or not.

namespace {
template <class T> void PublishTextLabel(TClassBuilder<T>& b) {
    // Each default here matches the member initialiser in the header (PosX 100, PosY 10, layer 1,
    // a silver background and so on), so the two must change together; Font has only a getter, so
    // the property exposes the label's own font object.
    b.Float("PosX", &T::GetPosX, &T::SetPosX, 100.0)
        .Float("PosY", &T::GetPosY, &T::SetPosY, 10.0)
        .Int("Layer", &T::GetLayer, &T::SetLayer, 1)
        .Enum("AttachToData", &T::GetAttachToData, &T::SetAttachToData,
              {"tlamNone", "tlamXOnly", "tlamYOnly", "tlamBoth"}, tlamNone)
        .Color("ColorBkg", &T::GetColorBkg, &T::SetColorBkg, static_cast<std::uint32_t>(clSilver))
        .Color("ColorBorder", &T::GetColorBorder, &T::SetColorBorder, static_cast<std::uint32_t>(clBlack))
        .Color("ColorShadow", &T::GetColorShadow, &T::SetColorShadow, static_cast<std::uint32_t>(clGray))
        .Int("ShadowDx", &T::GetShadowDx, &T::SetShadowDx, 0)
        .Int("ShadowDy", &T::GetShadowDy, &T::SetShadowDy, 0)
        .Bool("Transparent", &T::GetTransparent, &T::SetTransparent, false)
        .Enum("Alignment", &T::GetAlignment, &T::SetAlignment,
              {"taLeftJustify", "taRightJustify", "taCenter"}, taCenter)
        .Enum("VerticalAlignment", &T::GetVerticalAlignment, &T::SetVerticalAlignment,
              {"vaTop", "vaCenter", "vaBottom"}, vaBottom)
        .Object("Font", &T::GetFont)
        .Enum("Mode", &T::GetMode, &T::SetMode, {"tlOff", "tlsimple", "tlBox", "tlUnderline", "tlShadow"},
              tlsimple)
        .String("Caption", &T::GetCaption, &T::SetCaption, "")
        .Bool("Visible", &T::GetVisible, &T::SetVisible, true);
}
} // namespace

VCL_REGISTER_CLASS(TCustomTextLabel) {
    // The template lives in an anonymous namespace, so this registration is its only user in the
    // program.
    PublishTextLabel(b);
}

// TTextLabel registers no properties of its own.
VCL_REGISTER_CLASS(TTextLabel) {}

// The label creates its own font at construction, and nothing shown here resets it, so GetFont
// returns that object.
TCustomTextLabel::TCustomTextLabel() : font_(std::make_unique<TFont>()) {}

TCustomTextLabel::~TCustomTextLabel() = default;

void TCustomTextLabel::Changed() {
    if (OnChange) OnChange(this);
}

void TCustomTextLabel::SetPosX(double v) {
    if (!std::isfinite(v)) return;
    posX_ = v;
    Changed();
}

void TCustomTextLabel::SetPosY(double v) {
    if (!std::isfinite(v)) return;
    posY_ = v;
    Changed();
}

void TCustomTextLabel::SetLayer(int v) {
    // Unlike TCrossHair::SetLayer, a value outside 1..16 leaves the layer unchanged and sends no
    // notification, so 20 keeps the old layer.
    if (v < 1 || v > 16) return;
    layer_ = v;
    Changed();
}

void TCustomTextLabel::SetAttachToData(TTxtLblAttachMode v) {
    attachToData_ = v;
    Changed();
}

void TCustomTextLabel::SetColorBkg(TColor v) {
    colorBkg_ = v;
    Changed();
}

void TCustomTextLabel::SetColorBorder(TColor v) {
    colorBorder_ = v;
    Changed();
}

void TCustomTextLabel::SetColorShadow(TColor v) {
    colorShadow_ = v;
    Changed();
}

void TCustomTextLabel::SetShadowDx(int v) {
    shadowDx_ = v;
    Changed();
}

void TCustomTextLabel::SetShadowDy(int v) {
    shadowDy_ = v;
    Changed();
}

void TCustomTextLabel::SetTransparent(bool v) {
    transparent_ = v;
    Changed();
}

void TCustomTextLabel::SetAlignment(TAlignment v) {
    alignment_ = v;
    Changed();
}

void TCustomTextLabel::SetVerticalAlignment(TVerticalAlignment v) {
    verticalAlignment_ = v;
    Changed();
}

void TCustomTextLabel::SetFont(const TFont* v) {
    // Assign copies the settings of v into the label's own font; the label keeps no pointer to v.
    font_->Assign(v);
    Changed();
}

void TCustomTextLabel::SetMode(TTxtLblMode v) {
    mode_ = v;
    Changed();
}

void TCustomTextLabel::SetCaption(const AnsiString& v) {
    caption_ = v;
    Changed();
}

void TCustomTextLabel::SetVisible(bool v) {
    visible_ = v;
    Changed();
}
