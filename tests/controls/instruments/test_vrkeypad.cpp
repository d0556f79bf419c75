// Key pad: key rectangles, hidden keys, glyphs, events, the posted character and key edges.
#include "common/PumpUntil.h"
#include "instruments/VrKeyPad.h"
#include "kernel/Kernel.h"
#include "user/User.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TColor Pixel(TBitmap* bmp, int x, int y) {
    return ColorToRGB(bmp->GetCanvas()->GetPixel(x, y));
}

// One row per key index, giving the key's expected top-left corner in pad coordinates.
struct TKeyRectCase {
    const char* Name;
    int Index;
    int Left, Top; // with 32 x 32 keys: columns 2, 36, 70, 104; rows the same
};

// The rows follow the pad's layout: 7 8 9 over 4 5 6 over 1 2 3 over * 0 #, with the extra keys 12
// to 15 in a fourth column. The pitch is 34 = 32 + 2.
const TKeyRectCase KeyRectCases[] = {
    {"Seven", 7, 2, 2},   {"Eight", 8, 36, 2},  {"Nine", 9, 70, 2},     {"Extra1", 12, 104, 2},
    {"Four", 4, 2, 36},   {"Five", 5, 36, 36},  {"Six", 6, 70, 36},     {"Extra2", 13, 104, 36},
    {"One", 1, 2, 70},    {"Two", 2, 36, 70},   {"Three", 3, 70, 70},   {"Extra3", 14, 104, 70},
    {"Star", 10, 2, 104}, {"Zero", 0, 36, 104}, {"Sharp", 11, 70, 104}, {"Extra4", 15, 104, 104},
};

class VrKeyPadRects : public testing::TestWithParam<TKeyRectCase> {};

TEST_P(VrKeyPadRects, KeyRectangle) {
    const TKeyRectCase& c = GetParam();
    TVrKeyPad pad(nullptr);
    // Key index and tag are equal, so Tag identifies a key in handlers and lookups.
    TVrKeyPadButton* b = pad.GetButton(c.Index);
    EXPECT_EQ(b->GetBoundsRect(), TRect(c.Left, c.Top, c.Left + 32, c.Top + 32));
    EXPECT_EQ(b->GetTag(), c.Index);
    EXPECT_TRUE(b->GetVisible());
    // Indices 0 to 11 carry their KeyChar as a one-character caption; the extra keys 12 to 15
    // start with an empty caption.
    const AnsiString caption = c.Index < 12 ? AnsiString(1, TVrKeyPad::KeyChar(c.Index)) : AnsiString();
    EXPECT_EQ(b->GetCaption(), caption);
}

INSTANTIATE_TEST_SUITE_P(Table, VrKeyPadRects, testing::ValuesIn(KeyRectCases),
                         [](const testing::TestParamInfo<TKeyRectCase>& i) {
                             return std::string(i.param.Name);
                         });

// The default pad is 136 x 136, which is 4 x 34. Widening the keys to 40 makes the column pitch
// 42.
TEST(VrKeyPad, KeySizesFollowTheLookAndTheExtraKeys) {
    TVrKeyPad pad(nullptr);
    EXPECT_EQ(pad.GetWidth(), 136);
    EXPECT_EQ(pad.GetHeight(), 136);
    pad.GetLook()->SetButtonWidth(40);
    // Sharp sits in column 2, so its left is 2 + 2 x 42 = 86.
    EXPECT_EQ(pad.GetButton(11)->GetLeft(), 86);
    EXPECT_EQ(pad.GetButton(12)->GetLeft(), 3 * 42 + 2);
    pad.GetLook()->SetButtonHeight(32);
    // A height of 32 keeps the row pitch 34, so extra key 2 in row 1 stays at 36 and extra key 4
    // in row 3 stays at 104.
    EXPECT_EQ(pad.GetButton(13)->GetTop(), 36);
    EXPECT_EQ(pad.GetButton(15)->GetTop(), 104);
    // An extra key's own width, caption and colour override the look for that key only.
    pad.GetExtraKey2()->SetWidth(50);
    pad.GetExtraKey2()->SetCaption("OK");
    pad.GetExtraKey2()->SetColor(clYellow);
    EXPECT_EQ(pad.GetButton(13)->GetWidth(), 50);
    EXPECT_EQ(pad.GetButton(13)->GetCaption(), "OK");
    EXPECT_EQ(pad.GetButton(13)->GetColor(), clYellow);
    pad.GetLook()->GetFont()->SetColor(clMaroon);
    pad.GetFont()->SetColor(clRed); // the pad's own font does not reach the keys
    // The keys take their font from the look.
    EXPECT_EQ(pad.GetButton(5)->GetFont()->GetColor(), clMaroon);
    // The look's colour reaches the number keys but not extra key 2, which keeps the yellow it was
    // given.
    pad.GetLook()->SetColor(clAqua);
    EXPECT_EQ(pad.GetButton(5)->GetColor(), clAqua);
    EXPECT_EQ(pad.GetButton(13)->GetColor(), clYellow);
}

// The bank-code style hides keys by making them invisible and also moving them left of the pad.
TEST(VrKeyPad, BankCodeStyleHidesZeroStarAndSharp) {
    TVrKeyPad pad(nullptr);
    pad.GetLook()->SetStyle(vsBankCode);
    const int w = 32;
    EXPECT_FALSE(pad.GetButton(0)->GetVisible());
    // With 32-pixel keys, Zero goes to -(32 + 4) = -36, while Star, Sharp and a hidden extra key
    // go to -3 x 32 = -96.
    EXPECT_EQ(pad.GetButton(0)->GetLeft(), -(w + 4));
    EXPECT_FALSE(pad.GetButton(10)->GetVisible());
    EXPECT_EQ(pad.GetButton(10)->GetLeft(), -3 * w);
    EXPECT_EQ(pad.GetButton(11)->GetLeft(), -3 * w);
    EXPECT_TRUE(pad.GetButton(5)->GetVisible());
    pad.GetExtraKey3()->SetVisible(false);
    EXPECT_FALSE(pad.GetButton(14)->GetVisible());
    EXPECT_EQ(pad.GetButton(14)->GetLeft(), -3 * w);
    // Switching to the cell-phone style brings Zero back to its place in column 1, at 36.
    pad.GetLook()->SetStyle(vsCellPhone);
    EXPECT_TRUE(pad.GetButton(0)->GetVisible());
    EXPECT_EQ(pad.GetButton(0)->GetLeft(), 36);
}

// The look gets an 8 x 8 red bitmap and extra key 1 gets a 6 x 6 blue one, so a glyph's width
// alone tells which picture a key took.
TEST(VrKeyPad, TheLooksBackgroundShowsOnEveryKeyUnlessAnExtraKeyHasItsOwn) {
    TVrKeyPad pad(nullptr);
    TBitmap common, own;
    common.SetSize(8, 8);
    common.GetCanvas()->GetBrush()->SetColor(clRed);
    common.GetCanvas()->FillRect(TRect(0, 0, 8, 8));
    own.SetSize(6, 6);
    own.GetCanvas()->GetBrush()->SetColor(clBlue);
    own.GetCanvas()->FillRect(TRect(0, 0, 6, 6));
    pad.GetLook()->SetButtonBkg(&common);
    pad.GetExtraKey1()->SetButtonBkg(&own);
    EXPECT_EQ(pad.GetButton(3)->GetGlyph()->GetWidth(), 8);
    // Extra key 2 has no picture of its own and shows the look's.
    EXPECT_EQ(pad.GetButton(13)->GetGlyph()->GetWidth(), 8);
    EXPECT_EQ(pad.GetButton(12)->GetGlyph()->GetWidth(), 6);
    // Once extra key 1's own picture is cleared, that key falls back to the look's.
    pad.GetExtraKey1()->SetButtonBkg(nullptr);
    EXPECT_EQ(pad.GetButton(12)->GetGlyph()->GetWidth(), 8);
}

// Clicks every key in index order. The expected list shows that 10 is star, 11 is sharp and 12 to
// 15 are extra keys 1 to 4.
TEST(VrKeyPad, EachKeyFiresItsOwnEvent) {
    TVrKeyPad pad(nullptr);
    std::vector<std::string> fired;
    // All numeric keys share one handler that receives the digit, and the sender is the pad, not
    // the key.
    pad.OnNumericKeyClick = [&](TObject* s, int key) {
        EXPECT_EQ(s, &pad);
        fired.push_back(std::to_string(key));
    };
    pad.OnStarClick = [&](TObject*) { fired.push_back("*"); };
    pad.OnSharpClick = [&](TObject*) { fired.push_back("#"); };
    pad.OnExtra1Click = [&](TObject*) { fired.push_back("e1"); };
    pad.OnExtra2Click = [&](TObject*) { fired.push_back("e2"); };
    pad.OnExtra3Click = [&](TObject*) { fired.push_back("e3"); };
    pad.OnExtra4Click = [&](TObject*) { fired.push_back("e4"); };
    for (int i = 0; i < TVrKeyPad::KeyCount; ++i)
        pad.GetButton(i)->Click();
    EXPECT_EQ(fired, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "#",
                                               "e1", "e2", "e3", "e4"}));
}

// An owned pad and an edit at x 150 share a 300 x 160 form, and both are freed with the form.
class VrKeyPadOnForm : public testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm>(nullptr);
        form->SetBorderStyle(bsNone);
        form->SetClientWidth(300);
        form->SetClientHeight(160);
        pad = new TVrKeyPad(form.get());
        pad->SetParent(form.get());
        pad->SetColor(clNavy);
        edit = new TEdit(form.get());
        edit->SetParent(form.get());
        edit->SetLeft(150);
        form->Show();
    }
    std::unique_ptr<TBitmap> Shot() { return std::unique_ptr<TBitmap>(pad->GrabImage()); }
    // Sends the mouse message straight to the key at its client point (5, 5), with no real cursor
    // movement.
    void Press(int index) {
        TVrKeyPadButton* b = pad->GetButton(index);
        b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    }
    void Release(int index) {
        TVrKeyPadButton* b = pad->GetButton(index);
        b->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }
    std::unique_ptr<TForm> form;
    TVrKeyPad* pad = nullptr;
    TEdit* edit = nullptr;
};

// The typed characters reach the target through the message queue, so the test pumps until three
// have arrived.
TEST_F(VrKeyPadOnForm, PressingAKeyTypesItsCharacterIntoTheTarget) {
    pad->SetTargetControl(edit);
    int seven = -1;
    pad->OnNumericKeyClick = [&](TObject*, int key) { seven = key; };
    Press(7);
    Release(7);
    EXPECT_EQ(seven, 7);
    // Index 12 fires no numeric event and adds no character.
    Press(12); // an extra key types nothing
    Release(12);
    Press(10);
    Release(10);
    Press(11);
    Release(11);
    ASSERT_TRUE(PumpUntil([&] { return edit->GetText().size() >= 3; })) << edit->GetText();
    // Only 7, star and sharp were typed; the extra key pressed between them left no trace.
    EXPECT_EQ(edit->GetText(), "7*#");
    // A freed target is forgotten.
    delete edit;
    EXPECT_EQ(pad->GetTargetControl(), nullptr);
    // A press and release with no target, after the deletion.
    Press(1);
    Release(1);
}

TEST_F(VrKeyPadOnForm, KeyEdgesAreRaisedUpAndSunkenDown) {
    const TColor grey = 0x808080;
    TVrKeyPadButton* b = pad->GetButton(5); // at 36, 36, 32 x 32
    // Key 5 is at (36, 36) and 32 x 32, so x1 and y1 are its last column and row, 67.
    const int x0 = b->GetLeft(), y0 = b->GetTop(), x1 = x0 + 31, y1 = y0 + 31;
    auto shot = Shot();
    EXPECT_EQ(Pixel(shot.get(), x0, y0 + 10), clWhite); // left
    EXPECT_EQ(Pixel(shot.get(), x0 + 10, y0), clWhite); // top
    // The corners show which line covers which: the bottom-left corner is white and the top-right
    // corner is grey.
    EXPECT_EQ(Pixel(shot.get(), x0, y1), clWhite);      // the left line starts at the bottom corner
    EXPECT_EQ(Pixel(shot.get(), x1, y0), grey);         // the right line starts at the top corner
    EXPECT_EQ(Pixel(shot.get(), x1, y0 + 10), grey);    // right
    EXPECT_EQ(Pixel(shot.get(), x0 + 10, y1), grey);    // bottom
    // Inside the edges the key face is clBtnFace.
    EXPECT_EQ(Pixel(shot.get(), x0 + 3, y0 + 3), ColorToRGB(clBtnFace));
    Press(5);
    // Pressing the key swaps the edges to grey on the top and left and white on the right and
    // bottom.
    ASSERT_EQ(b->GetState(), bsDown);
    shot = Shot();
    EXPECT_EQ(Pixel(shot.get(), x0, y0 + 10), grey);
    EXPECT_EQ(Pixel(shot.get(), x0 + 10, y0), grey);
    EXPECT_EQ(Pixel(shot.get(), x1, y0 + 10), clWhite);
    EXPECT_EQ(Pixel(shot.get(), x0 + 10, y1), clWhite);
    Release(5);
    EXPECT_EQ(b->GetState(), bsUp);
}

// A flat key draws no edge and no face, so the navy pad colour shows both at the edge and inside.
TEST_F(VrKeyPadOnForm, AFlatKeyShowsThePadsSurfaceAndStillItsCaption) {
    pad->GetLook()->SetFlat(true);
    pad->GetLook()->GetFont()->SetColor(clYellow);
    TVrKeyPadButton* b = pad->GetButton(8);
    auto shot = Shot();
    EXPECT_EQ(Pixel(shot.get(), b->GetLeft(), b->GetTop() + 10), clNavy);
    EXPECT_EQ(Pixel(shot.get(), b->GetLeft() + 3, b->GetTop() + 3), clNavy);
    // The caption's (smoothed) yellow strokes: strong red and green, little blue.
    int yellow = 0;
    // Counts the yellowish pixels in the key: red and green above 0x80 and blue below. TColor
    // keeps red in the low byte and blue in the third byte.
    for (int y = b->GetTop(); y < b->GetTop() + 32; ++y)
        for (int x = b->GetLeft(); x < b->GetLeft() + 32; ++x) {
            const TColor c = Pixel(shot.get(), x, y);
            yellow += (c & 0xFF) > 0x80 && ((c >> 8) & 0xFF) > 0x80 && ((c >> 16) & 0xFF) < 0x80;
        }
    // More than five such pixels means the caption was drawn even though the face was not.
    EXPECT_GT(yellow, 5);
}

} // namespace
