// The output file-name window: OK on an empty name, Cancel, the preview line and Return.
#include "FileName.h"
#include "VKEY.h"
#include "office/AdvGlassButton.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets a fresh window, which is destroyed when the test ends.
struct FileNameWindow : testing::Test {
    std::unique_ptr<TForm5> form{CreateForm<TForm5>(nullptr)};
};

TEST_F(FileNameWindow, StartsHiddenWithItsTexts) {
    EXPECT_FALSE(form->GetVisible());
    EXPECT_EQ(form->Label1->GetCaption(), " Base Name");
    EXPECT_EQ(form->FileType->GetCaption(), "ImgType");
    EXPECT_EQ(form->Label4->GetCaption(), "NO Overlay in SER/FIT");
    EXPECT_EQ(form->FileType->GetItemIndex(), 0);
    EXPECT_EQ(form->Vtype->GetItemIndex(), 0);
}

// OK on an empty name writes CAPTURE into the edit and hides the window.
TEST_F(FileNameWindow, OkOnEmptyNameGivesCapture) {
    form->Show();
    form->Edit1->SetText("");
    form->Button1->Click();
    EXPECT_EQ(form->Edit1->GetText(), "CAPTURE");
    EXPECT_FALSE(form->GetVisible());
}

TEST_F(FileNameWindow, OkKeepsATypedName) {
    form->Show();
    form->Edit1->SetText("Moon");
    form->Button1->Click();
    EXPECT_EQ(form->Edit1->GetText(), "Moon");
}

// Cancel hides the window without putting CAPTURE into the empty edit.
TEST_F(FileNameWindow, CancelHidesAndKeepsTheText) {
    form->Show();
    form->Edit1->SetText("");
    form->Button2->Click();
    EXPECT_FALSE(form->GetVisible());
    EXPECT_EQ(form->Edit1->GetText(), "");
}

TEST_F(FileNameWindow, TypingPreviewsTheNames) {
    form->Edit1->SetText("M31");
    // The preview line is the typed name followed by _n and the list of file types.
    EXPECT_EQ(form->Label2->GetCaption(), "M31_n.[BMP/FIT/AVI/SER]");
    // The type choices only refresh the line.
    form->Label2->SetCaption("--");
    form->Vtype->SetItemIndex(1);
    EXPECT_EQ(form->Label2->GetCaption(), "M31_n.[BMP/FIT/AVI/SER]");
}

TEST_F(FileNameWindow, ReturnActsAsOk) {
    form->Show();
    form->Edit1->SetText("");
    // Character 13 is the Return key.
    char key = 13;
    form->Edit1->OnKeyPress(form->Edit1, key);
    EXPECT_FALSE(form->GetVisible());
    EXPECT_EQ(form->Edit1->GetText(), "CAPTURE");
    // Other keys do nothing.
    form->Show();
    key = 'a';
    form->Edit1->OnKeyPress(form->Edit1, key);
    // Any other key leaves the window shown.
    EXPECT_TRUE(form->GetVisible());
}

TEST_F(FileNameWindow, HidingHidesTheKeyboard) {
    std::unique_ptr<TForm4> keyboard(CreateForm<TForm4>(nullptr));
    Form4 = keyboard.get();
    form->Show();
    form->AdvGlassButton1->Click();
    EXPECT_TRUE(keyboard->GetVisible());
    // Centred under the window, 20 pixels below it.
    EXPECT_EQ(keyboard->GetTop(), form->GetTop() + form->GetHeight() + 20);
    // The keyboard is centred under the window: with a keyboard 600 wide and a window 400 wide,
    // its left is the window's left minus 100.
    EXPECT_EQ(keyboard->GetLeft(), form->GetLeft() - (keyboard->GetWidth() - form->GetWidth()) / 2);
    form->Button2->Click();
    EXPECT_FALSE(keyboard->GetVisible());
}

} // namespace
