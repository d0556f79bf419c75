// The colour-balance and level sliders of the night-time main window let what lies beneath them
// show: the channel gradients behind RED, GREEN and BLUE, the dark window behind the level bars.
#include "Main.h"
#include "charts/SDL_gradfl.h"
#include "instruments/VrTrackBar.h"
#include "main_window_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TColor PixelOf(TBitmap* b, int x, int y) {
    return ColorToRGB(b->GetCanvas()->GetPixel(x, y));
}

TEST(NightSliders, ChannelGradientsShowThroughTheirSliders) {
    TMainWindowObjects objects;
    ASSERT_TRUE(objects.Loaded);
    TForm1* form = objects.Form;
    form->Panel1->SetVisible(true);
    struct Row {
        TVrTrackBar* Bar;
        TGradFill* Fill;
        int Channel; // 0 red, 1 green, 2 blue: the brightest byte near the top
    };
    for (const Row& r : {Row{form->RED, form->GradFill5, 0}, Row{form->GREEN, form->GradFill6, 1},
                         Row{form->BLUE, form->GradFill7, 2}}) {
        std::unique_ptr<TBitmap> bar(r.Bar->GrabImage());
        std::unique_ptr<TBitmap> fill(r.Fill->GrabImage());
        // Left of the gutter, below the thumb: the gradient's own pixel.
        const int x = 1, y = r.Bar->GetHeight() / 2;
        const TColor seen = PixelOf(bar.get(), x, y);
        EXPECT_EQ(seen, PixelOf(fill.get(), x, y)) << r.Bar->GetName();
        const int channel[3] = {GetRValue(seen), GetGValue(seen), GetBValue(seen)};
        for (int c = 0; c < 3; ++c)
            if (c != r.Channel) {
                EXPECT_GT(channel[r.Channel], channel[c]) << r.Bar->GetName();
            }
        EXPECT_NE(seen, ColorToRGB(clBtnFace)) << r.Bar->GetName();
    }
}

TEST(NightSliders, LevelBarsAreDarkLikeTheWindow) {
    TMainWindowObjects objects;
    ASSERT_TRUE(objects.Loaded);
    TForm1* form = objects.Form;
    for (TVrTrackBar* bar : {form->_BLACK, form->_WHITE}) {
        bar->SetVisible(true);
        std::unique_ptr<TBitmap> image(bar->GrabImage());
        const TColor seen = PixelOf(image.get(), 1, bar->GetHeight() / 2);
        EXPECT_NE(seen, ColorToRGB(clBtnFace)) << bar->GetName();
        EXPECT_LT(GetRValue(seen) + GetGValue(seen) + GetBValue(seen), 3 * 64) << bar->GetName();
    }
}

} // namespace
