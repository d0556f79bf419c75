// The 3-D plot far larger than its form: it keeps a picture of the part the form shows, and that
// part is what a plot of the form's size shows around the same centre.
#include "charts/SDL_plot3d.h"
#include "common/SmallPictures.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace {

TColor Pixel(TBitmap* bmp, int x, int y) {
    return ColorToRGB(bmp->GetCanvas()->GetPixel(x, y));
}

std::unique_ptr<TForm> MakeForm() {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetAutoScroll(false); // no scroll bars beside the huge plot
    form->SetClientWidth(640);
    form->SetClientHeight(480);
    return form;
}

// A plot of a peak over 21 x 21 cells, its centre at (cx, cy).
TPlot3D* MakePlot(TForm* form, int left, int top, int size, int cx, int cy) {
    auto* plot = new TPlot3D(form);
    plot->SetParent(form);
    plot->SetBounds(left, top, size, size);
    plot->GetGridMatrix()->Resize(21, 21);
    for (int c = 1; c <= 21; ++c)
        for (int r = 1; r <= 21; ++r)
            plot->GetGridMatrix()->SetElem(
                c, r, 100 * std::exp(-((c - 11) * (c - 11) + (r - 11) * (r - 11)) / 20.0));
    plot->SetRangeZLow(0);
    plot->SetRangeZHigh(100);
    plot->SetCentX(cx);
    plot->SetCentY(cy);
    return plot;
}

} // namespace

// 8000 x 8000 with its centre in the middle of a 640 x 480 form: the picture is the form's part of
// the plot, and the process holds well under 10 MB more than before the plot was made.
TEST(Plot3DHuge, KeepsAPictureOfWhatShows) {
    {
        // What the first paint of a form costs the process once (fonts and the like) is not counted.
        auto form = MakeForm();
        MakePlot(form.get(), 0, 0, 640, 320, 240);
        std::unique_ptr<TBitmap> shot(form->GrabImage());
    }
    [[maybe_unused]] const long before = SmallPictures::StatusKiB("VmRSS:");
    auto form = MakeForm();
    TPlot3D* plot = MakePlot(form.get(), -3680, -3760, 8000, 4000, 4000);
    std::unique_ptr<TBitmap> shot;
    ASSERT_NO_THROW(shot.reset(form->GrabImage()));
    EXPECT_EQ(plot->GetImageOrigin(), TPoint(3680, 3760));
    EXPECT_EQ(plot->GetImage()->GetWidth(), 640);
    EXPECT_EQ(plot->GetImage()->GetHeight(), 480);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_LT(SmallPictures::StatusKiB("VmRSS:") - before, 10 * 1024) << "resident growth, KiB";
#endif
}

// The box, the surface and the axes of the huge plot's shown part are pixel for pixel those of a
// plot of the form's size around the same centre (all but the frame at the small plot's edge).
TEST(Plot3DHuge, TheShownPartIsWhatAPlotOfTheFormsSizeShows) {
    for (const int size : {8000, CoordinateLimit}) {
        SCOPED_TRACE(size);
        auto hugeForm = MakeForm(), smallForm = MakeForm();
        // An even centre, as the small plot's: projections round half-way cases to even.
        const int centre = size / 4 * 2;
        MakePlot(hugeForm.get(), 320 - centre, 240 - centre, size, centre, centre);
        MakePlot(smallForm.get(), 0, 0, 640, 320, 240);
        std::unique_ptr<TBitmap> a(hugeForm->GrabImage()), b(smallForm->GrabImage());
        int coloured = 0;
        for (int y = 4; y < 476; ++y)
            for (int x = 4; x < 636; ++x) {
                const TColor pa = Pixel(a.get(), x, y);
                ASSERT_EQ(pa, Pixel(b.get(), x, y)) << x << ", " << y;
                coloured += pa != clWhite;
            }
        EXPECT_GT(coloured, 10000) << "the box and the surface show";
    }
}
