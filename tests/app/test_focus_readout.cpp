// The focus aid's peak read-out as a picture (only lit segments drawn, at a repeated and at a
// changing peak) and its first update after opening (never from a frame copied before it opened).
#include "FocusWindow.h"

#include "Globals.h"
#include "common/EnvScope.h"
#include "instruments/VrClasses.h"
#include "instruments/VrCounter.h"
#include "instruments/VrDigit.h"
#include "preview.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct FocusReadout : testing::Test {
    TEnvironmentScope screen{"SKARVEL_SCREEN_SIZE", "1920x1080"};
    std::unique_ptr<TFocusForm> form{CreateForm<TFocusForm>(nullptr)};
    TPREVIEW preview;
    static constexpr int W = 120, H = 100;
    std::vector<BYTE> frame = std::vector<BYTE>(W * H, 40);

    FocusReadout() {
        preview.FocusX = 60;
        preview.FocusY = 50;
    }
    ~FocusReadout() override { PreviewPending = -1; }

    void Update(int peak) {
        frame.assign(W * H, 40);
        frame[static_cast<std::size_t>(H - preview.FocusY) * W + preview.FocusX] = static_cast<BYTE>(peak);
        form->UpdateFocusAid(preview, frame.data(), W, H, W, H, nullptr, false);
    }

    // Pixels of the read-out in the lit colour, and in the unlit colour when that differs.
    struct TCount {
        int Lit = 0, Unlit = 0;
    };
    TCount Count() {
        TBitmap* image = form->maxbright->GetImage();
        const TColor lit = ColorToRGB(form->maxbright->GetPalette()->GetHigh());
        const TColor unlit = ColorToRGB(form->maxbright->GetPalette()->GetLow());
        TCount c;
        for (int y = 0; y < image->GetHeight(); ++y)
            for (int x = 0; x < image->GetWidth(); ++x) {
                const TColor p = ColorToRGB(image->GetCanvas()->GetPixel(x, y));
                if (p == lit)
                    ++c.Lit;
                else if (p == unlit)
                    ++c.Unlit;
            }
        return c;
    }
};

TEST_F(FocusReadout, RepeatedPeakLightsOnlyItsSegments) {
    // A saturated star gives the same peak every frame: "111" must not read "8.8.8.".
    form->MIN->SetValue(999);
    Update(111);
    Update(111);
    Update(111);
    const TCount ones = Count();
    ASSERT_GT(ones.Lit, 0);
    EXPECT_EQ(ones.Unlit, 0);
    Update(188);
    Update(188);
    const TCount eights = Count();
    // "1" lights two of the seven segments, "8" all of them.
    EXPECT_GT(eights.Lit, 2 * ones.Lit);
    // The left half of the first cell (unlit for "1") holds no lit pixel.
    Update(111);
    Update(111);
    TBitmap* image = form->maxbright->GetImage();
    const TColor lit = ColorToRGB(form->maxbright->GetPalette()->GetHigh());
    const int cell = image->GetWidth() / 3;
    for (int y = 0; y < image->GetHeight(); ++y)
        for (int x = 0; x < cell / 3; ++x)
            ASSERT_NE(ColorToRGB(image->GetCanvas()->GetPixel(x, y)), lit) << x << "," << y;
}

TEST_F(FocusReadout, ChangingPeakDrawsLitSegmentsInItsOwnColour) {
    form->MIN->SetValue(999);
    Update(100);
    Update(111);
    EXPECT_EQ(form->maxbright->GetPalette()->GetHigh(), PeakDigitColor(111));
    const TCount c = Count();
    ASSERT_GT(c.Lit, 0);
    // Unlit segments are not drawn at all (not in the palette's low colour).
    EXPECT_EQ(c.Unlit, 0);
}

TEST_F(FocusReadout, FirstUpdateAfterOpeningSkipsAFrameCopiedBeforeIt) {
    // A paint was pending when the window opened: its frame was converted while the window was
    // hidden, so the copy is empty. The read-outs wait for the next frame.
    PreviewPending = 1;
    form->Show();
    form->MIN->SetValue(999);
    std::vector<BYTE> empty(W * H, 0);
    form->UpdateFocusAid(preview, empty.data(), W, H, W, H, nullptr, false);
    EXPECT_EQ(form->MIN->GetValue(), 999);
    Update(150);
    EXPECT_EQ(form->MIN->GetValue(), 150);
    EXPECT_EQ(form->MAX->GetValue(), 150);
}

TEST_F(FocusReadout, FirstUpdateCountsWhenNoPaintWasPending) {
    PreviewPending = -1;
    form->Show();
    form->MIN->SetValue(999);
    Update(150);
    EXPECT_EQ(form->MIN->GetValue(), 150);
}

} // namespace
