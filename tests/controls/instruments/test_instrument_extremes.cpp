// Key pad, direction indicator, counter and seven-segment display at the ends of the integer range:
// sizes held within the coordinate range, layouts without overflow, and controls far larger than
// their form keeping a picture of what the form shows.
#include "common/ExtremeProps.h"
#include "common/SmallPictures.h"
#include "instruments/VrCounter.h"
#include "instruments/VrDigit.h"
#include "instruments/VrJoypad.h"
#include "instruments/VrKeyPad.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace {

TColor Pixel(TBitmap* bmp, int x, int y) {
    return ColorToRGB(bmp->GetCanvas()->GetPixel(x, y));
}

std::unique_ptr<TForm> MakeForm(int width, int height, TColor color) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetAutoScroll(false); // no scroll bars beside the huge controls
    form->SetClientWidth(width);
    form->SetClientHeight(height);
    form->SetColor(color);
    return form;
}

constexpr TColor Grey = 0x808080;

} // namespace

// Every integer property of each control (and of the objects it owns) at the ends of int and of
// the coordinate range lays out and paints.
TEST(InstrumentExtremes, EveryIntegerPropertyAtItsExtremesPaints) {
    for (const char* name : {"TVrKeyPad", "TVrJoypad", "TVrCounter", "TVrDigitGroup"})
        ExtremeProps::Sweep(name);
}

// A key size of 16,777,215 or INT_MAX is held at the coordinate range; a 120 x 90 pad shows the
// keys' edges and faces where a pad of keys just wider than it shows them.
TEST(InstrumentExtremes, HugeKeySizesAreHeldAndPaintTheirEdges) {
    struct TProperty {
        const char* Name;
        std::function<void(TVrKeyPad*, int)> Set;
        std::function<int(TVrKeyPad*)> Get;
        // Pad pixels: white (raised top or left edge), grey (bottom or right edge), key face.
        TPoint White, GreyEdge, Face;
    };
    const TProperty properties[] = {
        // Key 7 spans the pad from x = 2: top edge at y = 2, bottom edge at y = 33.
        {"Look.ButtonWidth", [](TVrKeyPad* p, int v) { p->GetLook()->SetButtonWidth(v); },
         [](TVrKeyPad* p) { return p->GetLook()->GetButtonWidth(); }, TPoint(100, 2), TPoint(100, 33),
         TPoint(100, 20)},
        // Key 7 runs down from y = 2: left edge at x = 2, right edge at x = 33.
        {"Look.ButtonHeight", [](TVrKeyPad* p, int v) { p->GetLook()->SetButtonHeight(v); },
         [](TVrKeyPad* p) { return p->GetLook()->GetButtonHeight(); }, TPoint(2, 80), TPoint(33, 80),
         TPoint(20, 80)},
        // The first extra key stands at x = 104, y = 2 and runs to the right.
        {"ExtraKey1.Width", [](TVrKeyPad* p, int v) { p->GetExtraKey1()->SetWidth(v); },
         [](TVrKeyPad* p) { return p->GetExtraKey1()->GetWidth(); }, TPoint(110, 2), TPoint(110, 33),
         TPoint(110, 20)},
    };
    for (const TProperty& property : properties)
        for (const int value : {CoordinateLimit, INT_MAX}) {
            SCOPED_TRACE(std::string(property.Name) + " = " + std::to_string(value));
            auto form = MakeForm(200, 120, clWhite);
            auto* pad = new TVrKeyPad(form.get());
            pad->SetParent(form.get());
            pad->SetBounds(0, 0, 120, 90);
            pad->GetLook()->SetColor(clYellow);
            pad->GetExtraKey1()->SetColor(clYellow);
            property.Set(pad, value);
            EXPECT_EQ(property.Get(pad), CoordinateLimit);
            // Columns and rows stand where the layout puts them, in range.
            const int w = pad->GetLook()->GetButtonWidth(), h = pad->GetLook()->GetButtonHeight();
            EXPECT_EQ(pad->GetButton(9)->GetLeft(), std::min(2 * (w + 2) + 2, CoordinateLimit));
            EXPECT_EQ(pad->GetButton(0)->GetTop(), std::min(3 * (h + 2) + 2, CoordinateLimit));
            std::unique_ptr<TBitmap> shot;
            ASSERT_NO_THROW(shot.reset(form->GrabImage()));
            EXPECT_EQ(Pixel(shot.get(), property.White.x, property.White.y), clWhite);
            EXPECT_EQ(Pixel(shot.get(), property.GreyEdge.x, property.GreyEdge.y), Grey);
            EXPECT_EQ(Pixel(shot.get(), property.Face.x, property.Face.y), clYellow);
        }
}

// Key sizes below zero draw nothing and are held at zero; sizes in range are kept.
TEST(InstrumentExtremes, KeySizesBelowZeroAreHeldAtZero) {
    TVrKeyPad pad(nullptr);
    pad.GetLook()->SetButtonWidth(INT_MIN);
    pad.GetLook()->SetButtonHeight(-5);
    pad.GetExtraKey2()->SetWidth(-1);
    EXPECT_EQ(pad.GetLook()->GetButtonWidth(), 0);
    EXPECT_EQ(pad.GetLook()->GetButtonHeight(), 0);
    EXPECT_EQ(pad.GetExtraKey2()->GetWidth(), 0);
    pad.GetLook()->SetButtonWidth(40);
    pad.GetExtraKey2()->SetWidth(50);
    EXPECT_EQ(pad.GetButton(12)->GetLeft(), 3 * 42 + 2);
    EXPECT_EQ(pad.GetButton(13)->GetWidth(), 50);
}

// The edges of a key drawn as the four lines of its frame: a pressed key swaps the colours, and
// keys one pixel wide or high keep the pixels the lines leave.
TEST(InstrumentExtremes, KeyEdgesAreTheFramesLines) {
    struct TCase {
        const char* Name;
        int Width, Height;
        // Expected colour of each pixel of a raised key, row by row: W white, G grey, F face.
        const char* Pixels;
    };
    const TCase cases[] = {
        {"4 x 3", 4, 3,
         "WWWG"
         "WFFG"
         "WGGG"},
        {"1 x 4", 1, 4,
         "G"
         "G"
         "G"
         "W"},
        {"3 x 1", 3, 1, "WGG"},
        {"2 x 2", 2, 2,
         "WG"
         "WG"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto form = MakeForm(40, 40, clBlack);
        auto* pad = new TVrKeyPad(form.get());
        pad->SetParent(form.get());
        pad->SetBounds(0, 0, 40, 40);
        pad->SetColor(clBlack);
        pad->GetLook()->SetColor(clYellow);
        pad->GetLook()->SetButtonWidth(c.Width);
        pad->GetLook()->SetButtonHeight(c.Height);
        pad->GetButton(7)->SetCaption(""); // only the frame and the face
        std::unique_ptr<TBitmap> shot(form->GrabImage());
        // Key 7 stands at (2, 2).
        for (int y = 0; y < c.Height; ++y)
            for (int x = 0; x < c.Width; ++x) {
                const char want = c.Pixels[y * c.Width + x];
                const TColor expected = want == 'W' ? clWhite : want == 'G' ? Grey : clYellow;
                EXPECT_EQ(Pixel(shot.get(), 2 + x, 2 + y), expected) << x << ", " << y;
            }
    }
}

// Spacing 16,777,215 or INT_MAX is held at the coordinate range; the arrows stand that far out
// (in int) and a paint shows the background alone.
TEST(InstrumentExtremes, HugeJoypadSpacingIsHeldAndItsArrowsLeaveTheView) {
    for (const int value : {CoordinateLimit, INT_MAX}) {
        SCOPED_TRACE(value);
        auto form = MakeForm(80, 80, clWhite);
        auto* pad = new TVrJoypad(form.get());
        pad->SetParent(form.get());
        pad->SetBounds(0, 0, 55, 55);
        pad->SetColor(clNavy);
        pad->SetDirections(0xF);
        pad->SetSpacing(value);
        EXPECT_EQ(pad->GetSpacing(), CoordinateLimit);
        // x0 = y0 = (55 - 13) / 2 = 21; each arrow 6 + 3 + Spacing from the centre cell.
        const int reach = 6 + 3 + CoordinateLimit;
        EXPECT_EQ(pad->CellOrigin(jdUp), TPoint(21, 21 - reach));
        EXPECT_EQ(pad->CellOrigin(jdDown), TPoint(21, 21 + reach));
        EXPECT_EQ(pad->CellOrigin(jdLeft), TPoint(21 - reach, 21));
        EXPECT_EQ(pad->CellOrigin(jdRight), TPoint(21 + reach, 21));
        std::unique_ptr<TBitmap> shot(form->GrabImage());
        for (int y = 0; y < 55; y += 3)
            for (int x = 0; x < 55; x += 3)
                ASSERT_EQ(Pixel(shot.get(), x, y), clNavy) << x << ", " << y;
    }
    // The largest indicator with the largest spacing: the arrows fall far outside as well.
    TVrJoypad pad(nullptr);
    pad.SetBounds(0, 0, CoordinateLimit, CoordinateLimit);
    pad.SetSpacing(INT_MAX);
    const TPoint right = pad.CellOrigin(jdRight);
    EXPECT_EQ(right.x, (CoordinateLimit - 13) / 2 + 6 + 3 + CoordinateLimit);
}

namespace {
// Resident memory the process keeps, KiB.
[[maybe_unused]] long ResidentKiB() {
    return SmallPictures::StatusKiB("VmRSS:");
}

// A strip of ten 2 x 3 cells, cell d in colour 0x000010 * (d + 1) + red.
std::unique_ptr<TBitmap> Strip() {
    auto strip = std::make_unique<TBitmap>();
    strip->SetPixelFormat(pf24bit);
    strip->SetSize(20, 3);
    for (int d = 0; d < 10; ++d) {
        strip->GetCanvas()->GetBrush()->SetColor(static_cast<TColor>(0x0000FF + 0x100000 * d));
        strip->GetCanvas()->FillRect(TRect(2 * d, 0, 2 * d + 2, 3));
    }
    return strip;
}

// One of the image controls, made on form at the given bounds.
TVrGraphicImageControl* MakeControl(int kind, TForm* form) {
    TVrGraphicImageControl* control = nullptr;
    if (kind == 0) {
        auto* counter = new TVrCounter(form);
        counter->SetBitmap(Strip().get());
        counter->SetColor(clBlack);
        counter->SetDigits(4);
        counter->SetValue(1234);
        control = counter;
    } else if (kind == 1) {
        auto* group = new TVrDigitGroup(form);
        group->SetDigits(4);
        group->SetDecimals(0);
        group->SetValue(8888);
        group->GetPalette()->SetHigh(clRed);
        control = group;
    } else {
        auto* pad = new TVrJoypad(form);
        pad->SetDirections(0x5);
        control = pad;
    }
    control->SetParent(form);
    return control;
}
const char* const KindNames[] = {"counter", "digit group", "joypad"};
} // namespace

// Controls of 8000 x 8000 centred on a 640 x 480 form: the picture each keeps is the form's part
// of it, and the process holds well under 10 MB more than before it was made.
TEST(InstrumentExtremes, AHugeImageControlKeepsAPictureOfWhatShows) {
    // What the first paint of a form costs the process once (fonts and the like) is not counted.
    {
        auto form = MakeForm(640, 480, clWhite);
        for (int kind = 0; kind < 3; ++kind)
            MakeControl(kind, form.get());
        std::unique_ptr<TBitmap> shot(form->GrabImage());
    }
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(KindNames[kind]);
        [[maybe_unused]] const long before = ResidentKiB();
        {
            auto form = MakeForm(640, 480, clWhite);
            TVrGraphicImageControl* control = MakeControl(kind, form.get());
            control->SetBounds(-(8000 - 640) / 2, -(8000 - 480) / 2, 8000, 8000);
            std::unique_ptr<TBitmap> shot;
            ASSERT_NO_THROW(shot.reset(form->GrabImage()));
            TBitmap* image = control->GetImage();
            EXPECT_EQ(control->ImageArea(), TRect(3680, 3760, 3680 + 640, 3760 + 480));
            EXPECT_EQ(std::int64_t(image->GetWidth()) * image->GetHeight(), 640 * 480);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
            EXPECT_LT(ResidentKiB() - before, 10 * 1024) << "resident growth, KiB";
#endif
        }
    }
}

// What shows of a huge control is the same part of the control wherever the form cuts it: the
// counter's digits centred in the form as a small counter shows them, and the seven-segment
// display's and the indicator's pixels alike at two offsets.
TEST(InstrumentExtremes, TheShownPartIsTheSamePartOfTheWholeControl) {
    // The counter's row (4 cells of 2 x 3) stands at the middle of any counter.
    {
        auto huge = MakeForm(64, 48, clWhite), small = MakeForm(64, 48, clWhite);
        MakeControl(0, huge.get())->SetBounds(32 - 4000, 24 - 4000, 8000, 8000);
        MakeControl(0, small.get())->SetBounds(32 - 20, 24 - 20, 40, 40);
        std::unique_ptr<TBitmap> a(huge->GrabImage()), b(small->GrabImage());
        for (int y = 12; y < 36; ++y)
            for (int x = 12; x < 52; ++x)
                ASSERT_EQ(Pixel(a.get(), x, y), Pixel(b.get(), x, y)) << x << ", " << y;
        EXPECT_EQ(Pixel(a.get(), 28, 22), 0x0000FF + 0x100000) << "the first digit, 1";
    }
    for (int kind : {1, 2}) {
        SCOPED_TRACE(KindNames[kind]);
        // Seen through a 300 x 200 form at (-ox, -oy) and at (-ox - 100, -oy - 50): the part
        // they share is the display's right upper segment of its first cell (x 1391..1667), or the
        // indicator's arrows.
        const int size = kind == 1 ? 8000 : 4000;
        auto first = MakeForm(300, 200, clWhite), second = MakeForm(300, 200, clWhite);
        const int ox = kind == 1 ? 1300 : size / 2 - 150, oy = kind == 1 ? 900 : size / 2 - 100;
        MakeControl(kind, first.get())->SetBounds(-ox, -oy, size, size);
        MakeControl(kind, second.get())->SetBounds(-ox - 100, -oy - 50, size, size);
        std::unique_ptr<TBitmap> a(first->GrabImage()), b(second->GrabImage());
        int differing = 0, coloured = 0;
        for (int y = 50; y < 200; ++y)
            for (int x = 100; x < 300; ++x) {
                const TColor pa = Pixel(a.get(), x, y);
                differing += pa != Pixel(b.get(), x - 100, y - 50);
                coloured += pa != clBlack;
            }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(coloured, 0) << "the shared part shows some of the picture";
    }
}

// The seven-segment display's cells 2000 pixels wide are drawn as shapes where they show: a lit
// segment and the hole of an 8.
TEST(InstrumentExtremes, HugeDigitCellsShowTheirSegments) {
    auto form = MakeForm(640, 480, clWhite);
    TVrGraphicImageControl* group = MakeControl(1, form.get());
    group->SetBounds(0, 0, 8000, 8000);
    std::unique_ptr<TBitmap> shot(form->GrabImage());
    // Cell width W = 2000, H = 7999: w = W - W / 6 = 1667, u = min(w, H) / 12 = 138. The top
    // segment spans x 278..1389, y 0..276; the upper left one x 0..276, y 278 on.
    EXPECT_EQ(Pixel(shot.get(), 600, 138), clRed);
    EXPECT_EQ(Pixel(shot.get(), 100, 400), clRed);
    EXPECT_EQ(Pixel(shot.get(), 600, 400), clBlack) << "inside the 8";
}
