// Controls of the class library under extreme integers from a form description: every integer
// property, at the ends of its type and of the coordinate bound, lays out and paints.
#include "common/ExtremeProps.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormReader.h"
#include "vcl/Forms.h"
#include "vcl/ListBox.h"
#include "vcl/Spin.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

// Each value below names one control class and runs the same LayOutAndPaint test with it, so one
// class's failure is reported on its own.
class ExtremeProperties : public ::testing::TestWithParam<const char*> {};

// All the work is in ExtremeProps::Sweep, which takes only the class name as text.
TEST_P(ExtremeProperties, LayOutAndPaint) {
    ExtremeProps::Sweep(GetParam());
}

// The suite has twenty cases, one for each class name in the list, all with the prefix
// ClassLibrary.
INSTANTIATE_TEST_SUITE_P(ClassLibrary, ExtremeProperties,
                         ::testing::Values("TPanel", "TBevel", "TShape", "TLabel", "TButton", "TSpeedButton",
                                           "TCheckBox", "TRadioButton", "TEdit", "TSpinEdit", "TListBox",
                                           "TGroupBox", "TRadioGroup", "TColorBox", "TScrollBox", "TImage",
                                           "TPaintBox", "TStatusBar", "TTrackBar", "TProgressBar"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names must be plain identifiers, and every class name here
                             // already is one, so each case is listed under its class, as in
                             // ClassLibrary/ExtremeProperties.LayOutAndPaint/TPanel.
                             return AnsiString(info.param);
                         });

// What a description asks beyond what paint and layout can take is bounded on reading.
TEST(ExtremeValues, DescriptionValuesAreBounded) {
    // One row per property: the description text of the child, a function that reads the value
    // back from the built control, and the value the reader must have stored.
    struct TCase {
        const char* name;
        const char* object; // body of the one child, Box
        std::function<int(TControl*)> read;
        int expected;
    };
    // Most rows expect a value held to plus or minus CoordinateLimit, and a negative BorderWidth
    // such as -5 reads back as 0. Font.Size at INT_MAX is checked through the height, which comes
    // back negative (-CoordinateLimit). The progress bar row expects its Max of INT_MAX kept
    // unchanged.
    const TCase cases[] = {
        {"font height at int's end", "TPanel\n    Font.Height = -2147483648",
         [](TControl* c) { return static_cast<TPanel*>(c)->GetFont()->GetHeight(); }, -CoordinateLimit},
        {"font height positive", "TLabel\n    Font.Height = 2147483647",
         [](TControl* c) { return static_cast<TLabel*>(c)->GetFont()->GetHeight(); }, CoordinateLimit},
        {"font size at int's end", "TLabel\n    Font.Size = 2147483647",
         [](TControl* c) { return static_cast<TLabel*>(c)->GetFont()->GetHeight(); }, -CoordinateLimit},
        {"border width", "TPanel\n    BorderWidth = 2147483647",
         [](TControl* c) { return static_cast<TPanel*>(c)->GetBorderWidth(); }, CoordinateLimit},
        {"negative border width", "TPanel\n    BorderWidth = -5",
         [](TControl* c) { return static_cast<TPanel*>(c)->GetBorderWidth(); }, 0},
        {"bevel width", "TPanel\n    BevelWidth = 2147483647",
         [](TControl* c) { return static_cast<TPanel*>(c)->GetBevelWidth(); }, CoordinateLimit},
        {"minimum width", "TPanel\n    Constraints.MinWidth = 2147483646",
         [](TControl* c) { return c->GetWidth(); }, CoordinateLimit},
        {"track bar maximum", "TTrackBar\n    Max = 2147483647",
         [](TControl* c) { return static_cast<TTrackBar*>(c)->GetMax(); }, CoordinateLimit},
        {"track bar minimum", "TTrackBar\n    Min = -2147483648\n    Position = -2147483648",
         [](TControl* c) { return static_cast<TTrackBar*>(c)->GetPosition(); }, -CoordinateLimit},
        {"progress bar keeps its range", "TProgressBar\n    Min = -2147483648\n    Max = 2147483647",
         [](TControl* c) { return static_cast<TProgressBar*>(c)->GetMax(); }, INT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TForm form(nullptr);
        // The border width row, for example, builds "object Form1: TForm\n  object Box: TPanel\n
        // BorderWidth = 2147483647\n  end\nend\n".
        const AnsiString text =
            "object Form1: TForm\n  object Box: " + AnsiString(c.object) + "\n  end\nend\n";
        // Out-of-range values must be bounded on reading, not refused, so reading may not throw.
        ASSERT_NO_THROW(ReadFormDescription(&form, text, "Extreme.form"));
        // The child is found by its name, Box, and the cast takes it for a TControl whatever its
        // class.
        auto* box = static_cast<TControl*>(form.FindComponent("Box"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(c.read(box), c.expected);
        // Painted at a sensible size it draws at once.
        box->SetBounds(0, 0, 120, 60);
        // With Constraints.MinWidth at 2147483646 the width stays at CoordinateLimit, so SetBounds
        // cannot make it 120. That row goes on to the next case without grabbing an image.
        if (box->GetWidth() != 120) continue; // held wide by its constraints
        std::unique_ptr<TBitmap> image(box->GrabImage());
        ASSERT_NE(image, nullptr);
        // The grabbed image must have the control's new width, so painting succeeds at once after
        // the extreme values were read.
        EXPECT_EQ(image->GetWidth(), 120);
    }
}
