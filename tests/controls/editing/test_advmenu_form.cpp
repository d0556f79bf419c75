// A TAdvPopupMenu in a form description: read with its items and written back unchanged.
#include "editing/AdvMenus.h"

#include "vcl/FormReader.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

namespace {
// The capture-type menu as the main window places it, with a disabled item and a shortcut.
const char* const kForm = R"(object MenuForm: TForm
  Left = 0
  Top = 0
  ClientWidth = 192
  ClientHeight = 123
  Caption = ''
  Color = clBtnFace
  Font.Height = -11
  Font.Name = 'Tahoma'
  PixelsPerInch = 96
  object VIDTYPE: TAdvPopupMenu
    Alignment = paRight
    object AVI1: TMenuItem
      Caption = 'AVI'
      Checked = True
      GroupIndex = 1
      RadioItem = True
    end
    object SER1: TMenuItem
      Caption = 'SER'
      Enabled = False
      GroupIndex = 1
      RadioItem = True
    end
    object FIT1: TMenuItem
      Caption = 'FIT'
      GroupIndex = 1
      RadioItem = True
    end
    object BMP1: TMenuItem
      Caption = 'BMP'
      GroupIndex = 1
      RadioItem = True
    end
    object Settings1: TMenuItem
      Caption = 'Settings\nfolder and name'
      ShortCut = 16467
    end
  end
end
)";
} // namespace

// Reads the form text, checks the menu and its items, and writes the form back. The final
// comparison is exact, so the writer must produce the same properties in the same order and must
// not add any the text lacks, such as OwnerDraw.
TEST(AdvMenuForm, ReadAndWrittenBackUnchanged) {
    TForm form(nullptr);
    ReadFormDescription(&form, kForm, "Menu.form");
    auto* menu = dynamic_cast<TAdvPopupMenu*>(form.FindComponent("VIDTYPE"));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetItems()->Count(), 5);
    EXPECT_EQ(menu->GetAlignment(), paRight);
    // OwnerDraw is not in the text; it is the menu's own default.
    EXPECT_TRUE(menu->GetOwnerDraw());
    // The text has no MenuStyler line, so the internal styler stays the current one.
    EXPECT_EQ(menu->GetCurrentMenuStyler(), menu->GetInternalMenuStyler());
    TMenuItem* ser = menu->GetItems()->GetItem(1);
    EXPECT_FALSE(ser->GetEnabled());
    // The text stores this Ctrl+S shortcut as the number 16467.
    EXPECT_EQ(menu->GetItems()->GetItem(4)->GetShortCut(), ShortCut('S', TShiftState(ssCtrl)));
    // Loaded installed the styled handlers on every item.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(static_cast<bool>(menu->GetItems()->GetItem(i)->OnMeasureItem)) << i;
        EXPECT_TRUE(static_cast<bool>(menu->GetItems()->GetItem(i)->OnAdvancedDrawItem)) << i;
    }
    // Writing the form must reproduce the text character for character.
    EXPECT_EQ(WriteFormDescription(&form), kForm);
}

// A menu naming a styler that is declared before it in the same form text.
TEST(AdvMenuForm, AssignedStylerIsKeptAndNamed) {
    const char* text = R"(object MenuForm: TForm
  object Styler1: TCustomAdvMenuStyler
  end
  object expopup: TAdvPopupMenu
    MenuStyler = Styler1
    ShowNotes = False
    object N1001: TMenuItem
      Caption = '100ms'
    end
  end
end
)";
    TForm form(nullptr);
    ReadFormDescription(&form, text, "Menu.form");
    auto* menu = dynamic_cast<TAdvPopupMenu*>(form.FindComponent("expopup"));
    auto* styler = dynamic_cast<TCustomAdvMenuStyler*>(form.FindComponent("Styler1"));
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(styler, nullptr);
    EXPECT_EQ(menu->GetMenuStyler(), styler);
    // The assigned styler, not an internal one, is what the menu draws with.
    EXPECT_EQ(menu->GetCurrentMenuStyler(), styler);
    EXPECT_EQ(menu->GetInternalMenuStyler(), nullptr) << "freed once another style is assigned";
    EXPECT_FALSE(menu->GetShowNotes());
    const AnsiString written = WriteFormDescription(&form);
    // The search, rather than a whole-text comparison, requires of the writer only these two
    // lines.
    EXPECT_NE(written.find("MenuStyler = Styler1"), AnsiString::npos) << written;
    EXPECT_NE(written.find("ShowNotes = False"), AnsiString::npos) << written;
}
