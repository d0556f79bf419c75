// Chart controls in form descriptions: the main window's colour bars and the focus aid's plot are
// read, bound to their handlers and written back unchanged.
#include "charts/SDL_gradfl.h"
#include "charts/SDL_plot3d.h"
#include "vcl/FormReader.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>

// The form reader fills the component fields by their object names and binds events to the handler
// by its name.
class TChartForm : public TForm {
    VCL_DECLARE_CLASS(TChartForm, TForm)
public:
    using TForm::TForm;
    TGradFill* GradFill5 = nullptr;
    TGradFill* GradFill6 = nullptr;
    TGradFill* GradFill7 = nullptr;
    TPlot3D* View = nullptr;
    // Counts calls of the mouse-move handler bound from the form text.
    int Moves = 0;
    void ViewMouseMoveOverPlot(TObject*, bool, TShiftState, int, int) { ++Moves; }
};

VCL_REGISTER_CLASS(TChartForm) {
    // Each name must match the spelling in the form text: an object header "object View" fills
    // View, and "OnMouseMoveOverPlot = ViewMouseMoveOverPlot" binds the member function.
    b.Field("GradFill5", &TChartForm::GradFill5)
        .Field("GradFill6", &TChartForm::GradFill6)
        .Field("GradFill7", &TChartForm::GradFill7)
        .Field("View", &TChartForm::View)
        .Handler("ViewMouseMoveOverPlot", &TChartForm::ViewMouseMoveOverPlot);
}

namespace {

// Builds one TGradFill object block indented as a child of the form. Only the name, Left and the
// two colour values vary, and the colours are pasted in as written, either as identifiers or as
// decimal numbers.
AnsiString Bar(const char* name, int left, const char* first, const char* last) {
    return AnsiString("  object ") + name +
           ": TGradFill\n"
           "    Left = " +
           std::to_string(left) +
           "\n"
           "    Top = 0\n"
           "    Width = 20\n"
           "    Height = 442\n"
           "    Color = clBtnFace\n"
           "    ParentColor = False\n"
           "    Font.Height = -11\n"
           "    Font.Name = 'Tahoma'\n"
           "    ColorFirst = " +
           first +
           "\n"
           "    ColorLast = " +
           last +
           "\n"
           "    NrColors = 255\n"
           "  end\n";
}

// Builds a form with three bars at Left 0, 24 and 48, and a 300 x 250 plot at Left 80. Property
// lines must stay in the order and spelling the writer produces, or the round trip fails.
AnsiString FormText() {
    return "object ChartForm: TChartForm\n"
           "  Left = 0\n"
           "  Top = 0\n" +
           Bar("GradFill5", 0, "clRed", "32") + Bar("GradFill6", 24, "clLime", "8192") +
           Bar("GradFill7", 48, "clNavy", "2097152") +
           "  object View: TPlot3D\n"
           "    Left = 80\n"
           "    Top = 0\n"
           "    Width = 300\n"
           "    Height = 250\n"
           "    Color = clBtnFace\n"
           "    ParentColor = False\n"
           "    Font.Height = -11\n"
           "    Font.Name = 'Tahoma'\n"
           "    TabStop = False\n"
           "    TabOrder = 0\n"
           "    CentX = 150\n"
           "    CentY = 125\n"
           "    ColorCodingMode = ccmThreeColors\n"
           "    ColorScaleLow = 200.0\n"
           "    ColorScaleHigh = 300.0\n"
           "    FrameStyle = fsRaised\n"
           "    Magnification = 0.5\n"
           "    MeshKind = mkWaterfallDiag\n"
           "    RangeZLow = 5.0\n"
           "    RangeZHigh = 6.0\n"
           "    ViewAngleX = 75.0\n"
           "    ViewAngleZ = 200.0\n"
           "    OnMouseMoveOverPlot = ViewMouseMoveOverPlot\n"
           "  end\n"
           "end\n";
}

TEST(SDLForms, BarsAndPlotAreReadAndWrittenBackUnchanged) {
    const AnsiString text = FormText();
    auto form = std::make_unique<TChartForm>(nullptr);
    ReadFormDescription(form.get(), text, "Charts.form");
    ASSERT_NE(form->GradFill5, nullptr);
    ASSERT_NE(form->GradFill7, nullptr);
    ASSERT_NE(form->View, nullptr);
    EXPECT_EQ(form->GradFill5->GetColorFirst(), clRed);
    // ColorLast, written as the decimal 32, reads back as 0x000020.
    EXPECT_EQ(form->GradFill5->GetColorLast(), 0x000020);
    EXPECT_EQ(form->GradFill6->GetColorFirst(), clLime);
    EXPECT_EQ(form->GradFill7->GetColorLast(), 0x200000);
    EXPECT_EQ(form->GradFill7->GetNrColors(), 255);
    EXPECT_EQ(form->GradFill7->GetHeight(), 442);
    TPlot3D* view = form->View;
    EXPECT_EQ(view->GetColorCodingMode(), ccmThreeColors);
    // Stored pairs are taken as written, whichever end comes first.
    EXPECT_EQ(view->GetColorScaleLow(), 200);
    EXPECT_EQ(view->GetColorScaleHigh(), 300);
    EXPECT_EQ(view->GetRangeZLow(), 5);
    EXPECT_EQ(view->GetRangeZHigh(), 6);
    // At RangeZLow (5), MapZ gives -150 for this plot.
    EXPECT_DOUBLE_EQ(view->MapZ(5), -150);
    EXPECT_EQ(view->GetCentX(), 150);
    EXPECT_EQ(view->GetViewAngleZ(), 200);
    // Painted once read (a plot never painted has no picture): the picture holds the part of the
    // plot its form showed.
    EXPECT_GT(view->GetImage()->GetWidth(), 100);
    EXPECT_LE(view->GetImage()->GetWidth(), 300);
    EXPECT_GT(view->GetImage()->GetHeight(), 100);
    EXPECT_LE(view->GetImage()->GetHeight(), 250);

    // The write-back is compared from the first bar's header to the end, so the form's own header
    // lines are not compared. Property order, numeric colours and texts such as "200.0" must match
    // the input character for character.
    const AnsiString written = WriteFormDescription(form.get());
    const std::size_t from = text.find("  object GradFill5");
    const std::size_t at = written.find("  object GradFill5");
    // On failure, the whole written text is printed.
    ASSERT_NE(at, AnsiString::npos) << written;
    EXPECT_EQ(written.substr(at), text.substr(from));
}

// The flipped state and the swapped colours must survive a write and a read. Bar 6 comes back with
// first 0x002000 (the decimal 8192 it was read with) and last clLime. Clearing the flag restores
// clLime as first.
TEST(SDLForms, FlippedBarKeepsItsColoursThroughAFormDescription) {
    auto form = std::make_unique<TChartForm>(nullptr);
    ReadFormDescription(form.get(), FormText(), "Charts.form");
    form->GradFill6->SetColorFlipped(true);
    const AnsiString written = WriteFormDescription(form.get());
    auto again = std::make_unique<TChartForm>(nullptr);
    ReadFormDescription(again.get(), written, "Written.form");
    EXPECT_TRUE(again->GradFill6->GetColorFlipped());
    EXPECT_EQ(again->GradFill6->GetColorFirst(), 0x002000);
    EXPECT_EQ(again->GradFill6->GetColorLast(), clLime);
    again->GradFill6->SetColorFlipped(false);
    EXPECT_EQ(again->GradFill6->GetColorFirst(), clLime);
}

} // namespace
