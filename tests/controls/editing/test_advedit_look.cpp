// Typed edit look: label positions, flat underline, prompt, error marker and disabled colour
// (pixels of the edit's picture), and the form description of the measurement window's edits.
#include "common/PumpUntil.h"
#include "editing/AdvEdit.h"
#include "editing/Lucombo.h"
#include "vcl/FormReader.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

struct TLabelCase {
    const char* Name;
    TLabelPosition Position;
    int LabelHeight;
    int Left, Top;
};

// Edit at (100, 50), 100 x 21; label 40 wide; margin 4. Every left position ends the label 4
// pixels left of the edit, so it never covers the edit's text.
const TLabelCase LabelCases[] = {
    {"LeftTop", lpLeftTop, 13, 56, 50},
    {"LeftCenter", lpLeftCenter, 13, 56, 54},
    {"LeftCenterTallerLabel", lpLeftCenter, 31, 56, 45},
    {"LeftBottom", lpLeftBottom, 13, 56, 58},
    {"TopLeft", lpTopLeft, 13, 100, 33},
    {"BottomLeft", lpBottomLeft, 13, 100, 75},
    {"LeftTopLeft", lpLeftTopLeft, 13, 56, 50},
    {"LeftCenterLeft", lpLeftCenterLeft, 13, 56, 54},
    {"LeftBottomLeft", lpLeftBottomLeft, 13, 56, 58},
    {"TopCenter", lpTopCenter, 13, 130, 33},
    {"BottomCenter", lpBottomCenter, 13, 130, 75},
    {"RightTop", lpRightTop, 13, 204, 50},
    {"RightCenter", lpRightCenter, 13, 204, 54},
    {"RighBottom", lpRighBottom, 13, 204, 58},
};

class AdvEditLabel : public testing::TestWithParam<TLabelCase> {};

// Worked numbers for the edit rectangle (100, 50)-(200, 71): every left position gives 100 - 40 -
// 4 = 56. LeftCenter gives 50 + (21 - 13) / 2 = 54, and a 31-high label gives 50 + (21 - 31) / 2 =
// 45. LeftBottom gives 71 - 13 = 58, TopLeft 50 - 13 - 4 = 33 and BottomLeft 71 + 4 = 75. The
// centred positions give 100 + (100 - 40) / 2 = 130, and the right ones 200 + 4 = 204.
TEST_P(AdvEditLabel, Origin) {
    const TLabelCase& c = GetParam();
    const TPoint p = AdvEditLabelOrigin(c.Position, TRect(100, 50, 200, 71), 40, c.LabelHeight, 40, 4);
    EXPECT_EQ(p.x, c.Left);
    EXPECT_EQ(p.y, c.Top);
}

INSTANTIATE_TEST_SUITE_P(Table, AdvEditLabel, testing::ValuesIn(LabelCases),
                         [](const testing::TestParamInfo<TLabelCase>& i) {
                             return std::string(i.param.Name);
                         });

// The label is a sibling on the form, not a child of the edit, and it moves with the edit: after
// lpTopLeft and a left of 120, it sits at 120, its height plus 4 above the edit. Disabling the
// edit disables the label unless LabelAlwaysEnabled is set, hiding the edit hides the label, and a
// label click reports the edit as sender.
TEST(AdvEditLabelControl, FollowsTheEdit) {
    TForm form(nullptr);
    auto* edit = new TAdvEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(100, 50, 100, 21);
    edit->SetLabelCaption("Focal");
    TLabel* label = edit->GetEditLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetParent(), &form);
    EXPECT_EQ(label->GetLeft(), 100 - label->GetWidth() - 4);
    EXPECT_EQ(label->GetTop(), 50);
    edit->SetLabelPosition(lpTopLeft);
    edit->SetLeft(120);
    EXPECT_EQ(label->GetLeft(), 120);
    EXPECT_EQ(label->GetTop(), 50 - label->GetHeight() - 4);
    edit->SetEnabled(false);
    EXPECT_FALSE(label->GetEnabled());
    edit->SetLabelAlwaysEnabled(true);
    EXPECT_TRUE(label->GetEnabled());
    edit->SetVisible(false);
    EXPECT_FALSE(label->GetVisible());
    int clicks = 0;
    edit->OnLabelClick = [&](TObject* s) {
        EXPECT_EQ(s, edit);
        ++clicks;
    };
    label->Click();
    EXPECT_EQ(clicks, 1);
}

// ---------------------------------------------------------------------------------------------
// Pixels

struct TPixel {
    int r, g, b;
};

// Reads three bytes per pixel in blue, green, red order, the 24-bit bitmap row layout.
TPixel PixelAt(TBitmap* bmp, int x, int y) {
    const auto* row = static_cast<const unsigned char*>(bmp->ScanLine(y));
    return {row[x * 3 + 2], row[x * 3 + 1], row[x * 3]};
}

// Counts over the half-open rectangle: the Right column and the Bottom row are excluded.
int CountPixels(TBitmap* bmp, const TRect& r, const std::function<bool(TPixel)>& test) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (test(PixelAt(bmp, x, y))) ++n;
    return n;
}

// Matches bright red with little green or blue.
bool IsRed(TPixel p) {
    return p.r > 200 && p.g < 80 && p.b < 80;
}
// Equal channels strictly between 0x40 and 0xC8 count as grey, so black text and a white
// background do not.
bool IsGrey(TPixel p) {
    return p.r == p.g && p.g == p.b && p.r > 0x40 && p.r < 0xC8;
}

class AdvEditPixels : public testing::Test {
protected:
    // The second edit takes focus first, so edit_ starts unfocused, the state in which these tests
    // expect the prompt and the error marker to be drawn.
    void SetUp() override {
        form_ = std::make_unique<TForm>(nullptr);
        form_->SetBounds(0, 0, 300, 120);
        edit_ = new TAdvEdit(form_.get());
        edit_->SetParent(form_.get());
        edit_->SetBounds(10, 10, 160, 24);
        other_ = new TAdvEdit(form_.get());
        other_->SetParent(form_.get());
        other_->SetBounds(10, 60, 160, 24);
        form_->Show();
        other_->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return other_->Focused(); }));
    }
    // Pending messages are processed first, so painting has finished before the image is taken.
    // The caller owns the returned bitmap.
    std::unique_ptr<TBitmap> Grab() {
        ProcessPendingMessages();
        return std::unique_ptr<TBitmap>(edit_->GrabImage());
    }
    std::unique_ptr<TForm> form_;
    TAdvEdit* edit_ = nullptr;
    TAdvEdit* other_ = nullptr;
};

// Red must appear in the bottom row, at the middle and at the right end, and nowhere above that
// row. The image is saved to the temp directory.
TEST_F(AdvEditPixels, FlatDrawsOneLineAlongTheBottom) {
    edit_->SetFlat(true);
    edit_->SetFlatLineColor(clRed);
    auto bmp = Grab();
    const int h = edit_->GetHeight(), w = edit_->GetWidth();
    EXPECT_TRUE(IsRed(PixelAt(bmp.get(), w / 2, h - 1)));
    EXPECT_TRUE(IsRed(PixelAt(bmp.get(), w - 1, h - 1)));
    EXPECT_EQ(CountPixels(bmp.get(), TRect(0, 0, w, h - 1), IsRed), 0);
    bmp->SaveToFile((testing::TempDir() + "advedit_flat.bmp").c_str());
}

// An empty, unfocused edit must show more than 10 grey prompt pixels. The red font stops the typed
// "x" from counting as grey. Once emptied again but focused, the edit draws no prompt.
TEST_F(AdvEditPixels, EmptyTextOnlyWhileEmptyAndUnfocused) {
    edit_->SetEmptyText("Type here");
    const TRect inside(2, 2, edit_->GetWidth() - 2, edit_->GetHeight() - 2);
    auto shown = Grab();
    EXPECT_GT(CountPixels(shown.get(), inside, IsGrey), 10);
    edit_->GetFont()->SetColor(clRed);
    edit_->SetText("x");
    auto typed = Grab();
    EXPECT_EQ(CountPixels(typed.get(), inside, IsGrey), 0);
    edit_->SetText("");
    edit_->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return edit_->Focused(); }));
    auto focused = Grab();
    EXPECT_EQ(CountPixels(focused.get(), inside, IsGrey), 0);
}

// Marker position 1 with length 3 covers "bcd". Red on at least three rows shows a zigzag rather
// than a straight line. No red may lie more than 3 pixels right of where 'e', character 4, starts,
// and once the edit is focused the marker is gone.
TEST_F(AdvEditPixels, ErrorMarkerIsARedZigzagWhileUnfocused) {
    edit_->SetText("abcdef");
    edit_->SetErrorMarkerPos(1);
    edit_->SetErrorMarkerLen(3);
    const TRect all(0, 0, edit_->GetWidth(), edit_->GetHeight());
    auto marked = Grab();
    const int red = CountPixels(marked.get(), all, IsRed);
    EXPECT_GT(red, 10);
    // A zigzag: red pixels on more than two rows, within the marked characters only.
    int rows = 0;
    for (int y = 0; y < edit_->GetHeight(); ++y)
        if (CountPixels(marked.get(), TRect(0, y, edit_->GetWidth(), y + 1), IsRed) > 0) ++rows;
    EXPECT_GE(rows, 3);
    const int right = edit_->PosFromChar(4).x;
    EXPECT_EQ(CountPixels(marked.get(), TRect(right + 3, 0, edit_->GetWidth(), edit_->GetHeight()), IsRed),
              0);
    marked->SaveToFile((testing::TempDir() + "advedit_marker.bmp").c_str());
    edit_->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return edit_->Focused(); }));
    auto focused = Grab();
    EXPECT_EQ(CountPixels(focused.get(), all, IsRed), 0);
}

// While disabled, the edit reports clSilver as its colour; enabling it brings back the yellow. The
// pixel sampled 20 from the right edge at mid height lies clear of any text.
TEST_F(AdvEditPixels, DisabledShowsDisabledColourAndEnablingRestores) {
    edit_->SetColor(clYellow);
    edit_->SetEnabled(false);
    EXPECT_EQ(edit_->GetColor(), clSilver);
    auto disabled = Grab();
    const TPixel p = PixelAt(disabled.get(), edit_->GetWidth() - 20, edit_->GetHeight() / 2);
    EXPECT_EQ(p.r, 0xC0);
    EXPECT_EQ(p.g, 0xC0);
    EXPECT_EQ(p.b, 0xC0);
    // The frame a disabled edit gets.
    const TPixel corner = PixelAt(disabled.get(), 0, 0);
    EXPECT_EQ(corner.r, 0xC0);
    edit_->SetEnabled(true);
    EXPECT_EQ(edit_->GetColor(), clYellow);
}

// ---------------------------------------------------------------------------------------------
// Form description

const char* MeasureForm = R"(object Form1: TForm
  Left = 0
  Top = 0
  Width = 240
  Height = 120
  Caption = 'Measure'
  object FL: TAdvEdit
    Left = 120
    Top = 16
    Width = 57
    Height = 19
    BevelEdges = [beBottom]
    BevelInner = bvLowered
    BevelKind = bkTile
    BorderStyle = bsNone
    Font.Name = 'Tahoma'
    Font.Style = [fsBold, fsItalic]
    ParentFont = False
    AutoThousandSeparator = False
    EditAlign = eaCenter
    EditType = etNumeric
    Text = '300'
    LabelTransparent = True
    Transparent = True
  end
  object LUEdit2: TLUEdit
    Left = 8
    Top = 16
    Width = 105
    Height = 21
    Enabled = False
    Text = 'Focal Length (mm)'
  end
end
)";

// Reading the description and writing it out must give text that, read into a fresh form and
// written again, comes out identical. EditAlign eaCenter reads back as taCenter alignment, and 300
// written back through SetFloatValue stays "300", with no decimals.
TEST(AdvEditForm, MeasurementEditsReadAndWriteBackUnchanged) {
    TForm form(nullptr);
    ReadFormDescription(&form, MeasureForm, "Measure.form");
    auto* fl = dynamic_cast<TAdvEdit*>(form.FindComponent("FL"));
    auto* lu = dynamic_cast<TLUEdit*>(form.FindComponent("LUEdit2"));
    ASSERT_NE(fl, nullptr);
    ASSERT_NE(lu, nullptr);
    EXPECT_EQ(fl->GetEditType(), etNumeric);
    EXPECT_EQ(fl->GetEditAlign(), eaCenter);
    EXPECT_EQ(fl->GetTextAlignment(), taCenter);
    EXPECT_EQ(fl->GetBevelKind(), bkTile);
    // BevelEdges is a set stored as a bit mask, and only the beBottom bit is on.
    EXPECT_EQ(fl->GetBevelEdges(), 1u << beBottom);
    EXPECT_TRUE(fl->GetTransparent());
    EXPECT_DOUBLE_EQ(fl->GetFloatValue(), 300);
    fl->SetFloatValue(fl->GetFloatValue());
    EXPECT_EQ(fl->GetText(), "300");
    EXPECT_EQ(lu->GetText(), "Focal Length (mm)");
    EXPECT_FALSE(lu->GetEnabled());

    const AnsiString written = WriteFormDescription(&form);
    EXPECT_NE(written.find("EditType = etNumeric"), AnsiString::npos);
    EXPECT_NE(written.find("BevelEdges = [beBottom]"), AnsiString::npos);
    TForm again(nullptr);
    ReadFormDescription(&again, written, "Written.form");
    EXPECT_EQ(WriteFormDescription(&again), written);
}

// Properties of the sub-objects are written under dotted names and read back into the sub-objects
// of the new edit.
TEST(AdvEditForm, LookupAndPersistenceWriteTheirDottedProperties) {
    TForm form(nullptr);
    auto* edit = new TAdvEdit(&form);
    edit->SetName("Edit1");
    edit->SetParent(&form);
    edit->GetLookup()->SetEnabled(true);
    edit->GetLookup()->GetDisplayList()->Add("one");
    edit->GetPersistence()->SetSection("S");
    const AnsiString written = WriteFormDescription(&form);
    EXPECT_NE(written.find("Lookup.Enabled = True"), AnsiString::npos);
    EXPECT_NE(written.find("Persistence.Section = 'S'"), AnsiString::npos);
    TForm again(nullptr);
    ReadFormDescription(&again, written, "Written.form");
    auto* read = dynamic_cast<TAdvEdit*>(again.FindComponent("Edit1"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetLookup()->GetDisplayList()->GetCommaText(), "one");
}

} // namespace
