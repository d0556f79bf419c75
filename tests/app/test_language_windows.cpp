// The language texts on the real windows: every target the language table names exists, a switch
// reaches a control on each window, and in each of the ten languages every caption fits its control
// (no wrap, no cut) and runs into no other control, and every menu title stands in the menu bar.
#include "AVIExport.h"
#include "About.h"
#include "ConfigOverlay.h"
#include "DarkFrame.h"
#include "FileName.h"
#include "FocusWindow.h"
#include "Globals.h"
#include "Histogram.h"
#include "LangSupport.h"
#include "Measure.h"
#include "Roddier.h"
#include "Settings.h"
#include "Solarmode.h"
#include "common/EnvScope.h"
#include "common/TempFolder.h"
#include "editing/Lucombo.h"
#include "main_window_fixture.h"
#include "office/AdvGlassButton.h"
#include "office/GDIPicture.h"
#include "testing/MenuTesting.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The main window and every tool window the language texts reach, as start-up builds them.
class LanguageWindows : public MainWindowTest {
protected:
    LanguageWindows() : MainWindowTest("skarvel-langwin") {}
    void SetUp() override {
        savedTexts_ = InterfaceTexts;
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow());
        OpenToolWindows();
        RoddierForm = CreateForm<TRoddier>(form_);
    }
    void TearDown() override {
        CloseToolWindowsAndMainWindow();
        RoddierForm = nullptr;
        InterfaceTexts = savedTexts_;
    }
    void Switch(int row) { SwitchLanguage(form_, LanguageRows[row]); }

    std::vector<TCustomForm*> Windows() const {
        return {form_, HistogramForm, FocusForm, Form8, Form7, Form5, ConfText, RoddierForm, AboutBox};
    }

    TInterfaceTexts savedTexts_;
};

TEST_F(LanguageWindows, EveryTargetOfTheTableExistsOnTheRealForms) {
    std::ostringstream missing;
    for (const AnsiString& m : UnreachedInterfaceTargets(form_))
        missing << m << "\n";
    EXPECT_EQ(missing.str(), "");
}

TEST_F(LanguageWindows, ASwitchReachesAControlOnEachWindow) {
    Switch(3); // Deutsch
    struct Row {
        const char* Window;
        AnsiString Seen, Expected;
    };
    const Row rows[] = {
        {"main", form_->LblGain->GetCaption(), "Verstärkung"},
        {"histogram", HistogramForm->CheckBox1->GetCaption(), "Breite Ansicht"},
        {"focus aid", FocusForm->GetCaption(), Translate("WIN_FOCUS")},
        {"measurement", Form8->RG->GetCaption(), "Messart"},
        {"file name", Form5->Button2->GetCaption(), Translate("B_CANCEL")},
        {"overlay", ConfText->Button3->GetCaption(), Translate("BTN_FONT")},
        {"roddier", RoddierForm->GetCaption(), Translate("WIN_RODDIER")},
        {"about", AboutBox->GetCaption(), Translate("ABOUT")},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.Seen, r.Expected) << r.Window;
        EXPECT_EQ(r.Seen.rfind("UNDEF:", 0), std::string::npos) << r.Window;
    }
    Switch(0);
    EXPECT_EQ(form_->LblGain->GetCaption(), "Gain");
    EXPECT_EQ(HistogramForm->CheckBox1->GetCaption(), "Wide View");
}

// ---------------------------------------------------------------------------------------------
// Caption fit

int TextWidth(const TControl* control, const AnsiString& text) {
    TBitmap probe;
    probe.SetSize(1, 1);
    probe.GetCanvas()->GetFont()->Assign(control->GetFont());
    return probe.GetCanvas()->TextWidth(text);
}

TRect ScreenRect(TControl* c) {
    const TPoint p = c->ClientToScreen(TPoint(0, 0));
    return TRect(p.x, p.y, p.x + c->GetWidth(), p.y + c->GetHeight());
}

bool Overlap(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// A glass button wraps its caption at blanks: every word must fit the caption's width (else it
// breaks inside the word, "Second / s"), and the lines its height.
void GlassCaptionFits(TAdvGlassButton* glass, std::ostringstream& out) {
    TGDIPPicture* picture = glass->GetPicture();
    int pw = 0, ph = 0;
    if (picture && !picture->GetEmpty() && picture->GetImageSizes()) {
        pw = picture->GetWidth();
        ph = picture->GetHeight();
    }
    const bool above = glass->GetLayout() == blGlyphTop || glass->GetLayout() == blGlyphTopAdjusted ||
                       glass->GetLayout() == blGlyphBottom || glass->GetLayout() == blGlyphBottomAdjusted;
    // Text measured as the button measures it keeps a little room on both sides.
    const int width = (above ? glass->GetWidth() : glass->GetWidth() - 2 - (pw ? pw + 2 : 0)) - 6;
    const int height = above ? glass->GetHeight() - 2 - ph : glass->GetHeight() - 2;
    const AnsiString text = GlassButtonCaptionText(glass->GetCaption());
    TBitmap probe;
    probe.SetSize(1, 1);
    probe.GetCanvas()->GetFont()->Assign(glass->GetFont());
    const int lineHeight = probe.GetCanvas()->TextHeight("Ag");
    int lines = 0;
    std::istringstream paragraphs(text);
    std::string paragraph;
    while (std::getline(paragraphs, paragraph)) {
        std::istringstream words(paragraph);
        std::string word, line;
        ++lines;
        while (words >> word) {
            if (probe.GetCanvas()->TextWidth(word) > width) {
                out << glass->GetName() << " word '" << word << "' wider than " << width << "; ";
            }
            const std::string longer = line.empty() ? word : line + " " + word;
            if (!line.empty() && probe.GetCanvas()->TextWidth(longer) > width) {
                ++lines;
                line = word;
            } else {
                line = longer;
            }
        }
    }
    if (lines * lineHeight > height) {
        out << glass->GetName() << " '" << glass->GetCaption() << "' takes " << lines << " lines in "
            << height << " pixels; ";
    }
}

// One line per caption that does not fit its control; the room a caption needs by class.
void CaptionFaults(TWinControl* parent, std::ostringstream& out) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->GetControl(i);
        if (auto* w = dynamic_cast<TWinControl*>(c)) CaptionFaults(w, out);
        // A disabled, borderless edit stands as a caption ("Focal Length (mm)").
        if (auto* edit = dynamic_cast<TLUEdit*>(c)) {
            const int need = TextWidth(c, edit->GetText()) + 4;
            if (need > c->GetWidth())
                out << c->GetName() << " '" << edit->GetText() << "' needs " << need << " has "
                    << c->GetWidth() << "; ";
            continue;
        }
        const AnsiString caption = c->GetCaption();
        if (caption.empty()) continue;
        int need = -1;
        int room = c->GetWidth();
        if (auto* glass = dynamic_cast<TAdvGlassButton*>(c)) {
            GlassCaptionFits(glass, out);
            continue;
        } else if (dynamic_cast<TCheckBox*>(c) || dynamic_cast<TRadioButton*>(c)) {
            need = 20 + TextWidth(c, caption);
        } else if (dynamic_cast<TButton*>(c)) {
            need = 8 + TextWidth(c, caption);
        } else if (dynamic_cast<TCustomGroupBox*>(c)) {
            need = 16 + TextWidth(c, caption);
        } else if (auto* label = dynamic_cast<TLabel*>(c)) {
            if (label->GetWordWrap()) continue;
            need = TextWidth(c, caption);
            // A label that sizes itself must still end inside its parent.
            if (label->GetAutoSize()) room = parent->GetClientWidth() - c->GetLeft();
        }
        if (need > room)
            out << c->GetName() << " '" << caption << "' needs " << need << " has " << room << "; ";
    }
}

// Pairs of visible sibling controls that overlap: captions that run into each other.
std::set<std::string> Overlaps(TWinControl* parent) {
    std::set<std::string> pairs;
    std::vector<TControl*> shown;
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (parent->GetControl(i)->GetVisible()) shown.push_back(parent->GetControl(i));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (auto* w = dynamic_cast<TWinControl*>(shown[i])) {
            const std::set<std::string> inner = Overlaps(w);
            pairs.insert(inner.begin(), inner.end());
        }
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            if (Overlap(ScreenRect(shown[i]), ScreenRect(shown[j])))
                pairs.insert(shown[i]->GetName() + "/" + shown[j]->GetName());
    }
    return pairs;
}

class CaptionsFit : public LanguageWindows, public testing::WithParamInterface<int> {};

TEST_P(CaptionsFit, NoCaptionWrapsIsCutOrRunsIntoAnother) {
    Switch(0);
    std::map<TCustomForm*, std::set<std::string>> english;
    for (TCustomForm* w : Windows())
        english[w] = Overlaps(w);
    Switch(GetParam());
    // Both texts of the count button, as its clicks show them.
    for (int click = 0; click < 2; ++click) {
        if (click) form_->CountClick(form_->Count);
        std::ostringstream faults;
        for (TCustomForm* w : Windows()) {
            if (HistogramForm == w) HistogramForm->Relayout();
            CaptionFaults(w, faults);
            for (const std::string& pair : Overlaps(w))
                if (!english[w].count(pair)) faults << "overlap " << pair << "; ";
        }
        EXPECT_EQ(faults.str(), "") << LanguageRows[GetParam()].FileName << " count mode "
                                    << form_->CountMode;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, CaptionsFit, testing::Range(0, LanguageRowCount),
                         [](const auto& info) { return std::string(LanguageRows[info.param].MenuItem); });

// The titles are measured with the fonts they are drawn in (the CJK glyphs come from a fallback
// font with a taller line): at the main window's normal width each one stands whole in the bar,
// none only in the overflow's pop-up.
class MenuBarTitles : public LanguageWindows, public testing::WithParamInterface<int> {};

TEST_P(MenuBarTitles, EveryTitleStandsInTheBar) {
    form_->Show();
    Switch(GetParam());
    Application->ProcessMessages();
    TMainMenu* menu = form_->MainMenu1;
    ASSERT_NE(menu, nullptr);
    const TRect bar = MenuTesting::BarRect(menu);
    ASSERT_GT(bar.Width(), 0);
    ASSERT_GT(bar.Height(), 0);
    int shown = 0;
    for (int i = 0; i < menu->GetItems()->Count(); ++i) {
        TMenuItem* item = menu->GetItems()->GetItem(i);
        if (!item->GetVisible()) continue;
        ++shown;
        const TRect r = MenuTesting::ItemRect(menu, i);
        EXPECT_FALSE(r.IsEmpty()) << item->GetName() << " \"" << item->GetCaption() << "\" is not in the bar";
        EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right <= bar.Width() && r.Bottom <= bar.Height())
            << item->GetName() << " at " << r.Left << "," << r.Top << "-" << r.Right << "," << r.Bottom
            << " in a bar of " << bar.Width() << " x " << bar.Height();
    }
    EXPECT_GE(shown, 8);
    form_->Hide();
}

INSTANTIATE_TEST_SUITE_P(Languages, MenuBarTitles, testing::Range(0, LanguageRowCount),
                         [](const auto& info) { return std::string(LanguageRows[info.param].MenuItem); });

} // namespace
