// The overlay settings window: format table, prefix, hour offset, background and font, each written
// through to the shared overlay settings.
#include "ConfigOverlay.h"

#include "Globals.h"
#include "VKEY.h"
#include "office/AdvGlassButton.h"
#include "vcl/SysUtils.h"

TConfText* ConfText = nullptr;

// Ordered by RadioGroup1 item index; index 0 has an empty format, so it stamps no date or time.
const std::array<TOverlayFormat, 5> OverlayFormats{{
    {"No Data", ""},
    {"Date", "dd/mm/yyyy"},
    {"Date/Time (s)", "dd/mm/yyyy hh:mm:ss"},
    {"Date/Time(ms)", "dd/mm/yyyy hh:mm:ss.zzz"},
    {"Time(ms)", "hh:mm:ss.zzz"},
}};

// A format with a pattern gives its caption followed by the given time in parentheses, written in
// that pattern; "No Data" comes back as the bare caption.
AnsiString OverlayFormatCaption(const TOverlayFormat& format, TDateTime now) {
    const AnsiString pattern = format.Format;
    if (pattern.empty()) return format.Caption;
    return AnsiString(format.Caption) + " (" + FormatDateTime(pattern, now) + ")";
}

namespace {

// Changes one field of the shared settings.
template <typename F> void ChangeOverlay(F change) {
    // Reads all settings, changes the one field and writes the whole set back, so the other fields
    // keep the values read here.
    TOverlaySettings settings = GetOverlaySettings();
    change(settings);
    SetOverlaySettings(settings);
}

} // namespace

VCL_REGISTER_CLASS(TConfText) {
    b.Field("RadioGroup1", &TConfText::RadioGroup1)
        .Field("fixed", &TConfText::fixed)
        .Field("BGC", &TConfText::BGC)
        .Field("SpinEdit1", &TConfText::SpinEdit1)
        .Field("Button3", &TConfText::Button3)
        .Field("Button1", &TConfText::Button1)
        .Field("AdvGlassButton1", &TConfText::AdvGlassButton1)
        .Field("Label2", &TConfText::Label2)
        .Field("Label3", &TConfText::Label3)
        .Field("Label4", &TConfText::Label4)
        .Handler("FormCreate", &TConfText::FormCreate)
        .Handler("RadioGroup1Click", &TConfText::RadioGroup1Click)
        .Handler("fixedChange", &TConfText::fixedChange)
        .Handler("SpinEdit1Change", &TConfText::SpinEdit1Change)
        .Handler("BGCChange", &TConfText::BGCChange)
        .Handler("Button3Click", &TConfText::Button3Click)
        .Handler("Button1Click", &TConfText::Button1Click)
        .Handler("BitBtn1Click", &TConfText::BitBtn1Click)
        .Handler("FormHide", &TConfText::FormHide);
}

TConfText::~TConfText() {
    // Clears the global pointer only if it still points at this window, so nothing reaches a
    // destroyed window through it.
    if (ConfText == this) ConfText = nullptr;
}

void TConfText::FormCreate(TObject*) {
    // The font dialog is owned by this window. Button3Click replaces these start values with the
    // current overlay font before it opens the dialog.
    FontDialog = new TFontDialog(this);
    TFont* font = FontDialog->GetFont();
    font->SetColor(clWhite);
    font->SetName("Courier New");
    font->SetSize(12);
    Hide();
    // One time snapshot serves all captions, so they show the same instant; the captions are not
    // refreshed afterwards.
    const TDateTime now = Now();
    TStrings* items = RadioGroup1->GetItems();
    items->Clear();
    for (const TOverlayFormat& format : OverlayFormats)
        items->Add(OverlayFormatCaption(format, now));
    // Selects entry 3 and writes its format as well, so the shared settings match the selection
    // from the start.
    RadioGroup1->SetItemIndex(3);
    ChangeOverlay([](TOverlaySettings& s) { s.DateFormat = OverlayFormats[3].Format; });
    BGC->SetItemIndex(0);
    // Calls the handler directly so the first colour in the box reaches the settings at creation.
    BGCChange(BGC);
}

void TConfText::RadioGroup1Click(TObject*) {
    const int index = RadioGroup1->GetItemIndex();
    // ItemIndex is -1 when nothing is selected; the check keeps the index inside the five-entry
    // table.
    if (index < 0 || index >= static_cast<int>(OverlayFormats.size())) return;
    ChangeOverlay([index](TOverlaySettings& s) { s.DateFormat = OverlayFormats[index].Format; });
}

void TConfText::fixedChange(TObject*) {
    const AnsiString prefix = fixed->GetText();
    // The reference capture is valid because ChangeOverlay runs the lambda before prefix goes out
    // of scope.
    ChangeOverlay([&prefix](TOverlaySettings& s) { s.Prefix = prefix; });
}

void TConfText::SpinEdit1Change(TObject*) {
    const int offset = SpinEdit1->GetValue();
    ChangeOverlay([offset](TOverlaySettings& s) { s.HourOffset = offset; });
}

void TConfText::BGCChange(TObject*) {
    // ColorToRGB turns a system colour into a plain RGB value before it is stored as a 32-bit
    // integer.
    const TColor colour = ColorToRGB(BGC->GetSelected());
    ChangeOverlay([colour](TOverlaySettings& s) { s.BackColor = static_cast<std::int32_t>(colour); });
}

void TConfText::Button3Click(TObject*) {
    // The chooser starts on the font the stamp is drawn with now.
    const TOverlaySettings current = GetOverlaySettings();
    TFont* start = FontDialog->GetFont();
    start->SetName(current.FontName);
    start->SetSize(current.FontSize);
    start->SetColor(static_cast<TColor>(current.FontColor));
    // The style is kept in the settings as the integer form of the style bit set.
    start->SetStyle(TFontStyles::FromBits(static_cast<unsigned>(current.FontStyle)));
    // A cancelled dialog leaves the overlay settings as they were.
    if (!FontDialog->Execute()) return;
    const TFont* font = FontDialog->GetFont();
    const AnsiString name = font->GetName();
    const int size = font->GetSize();
    const TColor colour = ColorToRGB(font->GetColor());
    const int bits = static_cast<int>(font->GetStyle().Bits());
    ChangeOverlay([&](TOverlaySettings& s) {
        s.FontName = name;
        s.FontSize = size;
        s.FontColor = static_cast<std::int32_t>(colour);
        s.FontStyle = bits;
    });
}

void TConfText::Button1Click(TObject*) {
    Hide();
}

void TConfText::BitBtn1Click(TObject*) {
    ToggleKeyboardBelow(this, Place, fixed);
}

void TConfText::FormHide(TObject*) {
    // Hides Form4 along with this window whenever this window is hidden.
    if (Form4) Form4->Hide();
}
