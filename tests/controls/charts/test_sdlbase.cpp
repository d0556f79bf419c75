// Chart base types: the frame painter's pixels and the setter rules of the settings objects.
#include "charts/SDL_sdlbase.h"

#include <gtest/gtest.h>

namespace {

constexpr TColor Background = 0x123456;
constexpr TColor Highlight = 0x0000F1, Silver = 0x00F200, Shadow = 0xF30000, Dark = 0x404040,
                 FrameColor = 0x0A0B0C;

// Outer top-left, outer bottom-right, inner top-left, inner bottom-right of a bevel style.
struct TBevel {
    const char* name;
    TFrameStyle style;
    TColor outerTL, outerBR, innerTL, innerBR;
};

// Ring colour of pixel (x, y) of a 10 x 10 bevel drawn over (0, 0)-(9, 9).
TColor BevelPixel(const TBevel& b, int x, int y) {
    // Rows 0 and 9 are tested before columns 0 and 9, so each ring's corners go to its horizontal
    // edges. For example, (9, 0) takes the outer top-left colour and (0, 9) the outer bottom-right
    // one. The inner ring at rows 1 and 8 works the same way.
    if (y == 0) return b.outerTL;
    if (y == 9) return b.outerBR;
    if (x == 0) return b.outerTL;
    if (x == 9) return b.outerBR;
    if (y == 1) return b.innerTL;
    if (y == 8) return b.innerBR;
    if (x == 1) return b.innerTL;
    if (x == 8) return b.innerBR;
    // Pixels 2 to 7 in both directions lie inside both rings, so the frame must leave them as
    // filled.
    return Background;
}

// Fills an exclusive 10 x 10 rectangle, then frames (0, 0)-(9, 9). The bevel test expects the
// outer ring on pixel 9, so those frame coordinates include both ends. The bitmap passed in is
// returned so that callers can chain GetCanvas.
TBitmap* Framed(TBitmap& bmp, TFrameStyle style) {
    bmp.SetSize(10, 10);
    TCanvas* c = bmp.GetCanvas();
    c->GetBrush()->SetColor(Background);
    c->FillRect(TRect(0, 0, 10, 10));
    // The five colours are distinct, so each pixel shows which argument of DrawFrame painted it.
    DrawFrame(c, style, 0, 0, 9, 9, Highlight, Silver, Shadow, Dark, FrameColor);
    return &bmp;
}

TEST(SDLFrame, BevelStylesDrawTwoRingsInTheirColoursCornersIncluded) {
    // Each row gives the outer top-left, outer bottom-right, inner top-left and inner bottom-right
    // colours expected for one style. For example, lowered has Shadow on the outer top and left
    // edges and Highlight on the outer bottom and right edges.
    const TBevel bevels[] = {
        {"lowered", fsLowered, Shadow, Highlight, Dark, Silver},
        {"raised", fsRaised, Highlight, Dark, Silver, Shadow},
        {"embossed", fsEmbossed, Highlight, Shadow, Shadow, Highlight},
        {"engraved", fsEngraved, Shadow, Highlight, Highlight, Shadow},
    };
    for (const TBevel& b : bevels) {
        TBitmap bmp;
        TCanvas* c = Framed(bmp, b.style)->GetCanvas();
        // ASSERT_EQ ends the test at the first wrong pixel, and the message names the style and
        // the coordinates.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(c->GetPixel(x, y), BevelPixel(b, x, y)) << b.name << " at " << x << "," << y;
    }
}

TEST(SDLFrame, SimpleIsAnOutlineAndNoneDrawsNothing) {
    struct Case {
        const char* name;
        TFrameStyle style;
        TColor border;
    };
    const Case cases[] = {
        {"simple", fsSimple, FrameColor},
        {"none", fsNone, Background},
        {"high bit ignored", static_cast<TFrameStyle>(0x80 | fsSimple), FrameColor},
    };
    for (const Case& k : cases) {
        TBitmap bmp;
        TCanvas* c = Framed(bmp, k.style)->GetCanvas();
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                // A simple frame is a one-pixel outline on the outermost ring, and nothing inside
                // it changes.
                const bool edge = x == 0 || y == 0 || x == 9 || y == 9;
                ASSERT_EQ(c->GetPixel(x, y), edge ? k.border : Background)
                    << k.name << " at " << x << "," << y;
            }
    }
}

// The event's lambda captures this, so the counter must outlive every object whose OnChange holds
// the event.
struct TCounter {
    int n = 0;
    TNotifyEvent Event() {
        return [this](TObject*) { ++n; };
    }
};

// Every case sets a property to its current value. Only TimeFormat and DateOrder notify without a
// change; the other five setters stay silent when nothing changes.
TEST(SDLSettings, DateTimeLabelFiresAlwaysOrOnlyOnChangeAsEachPropertySays) {
    TDTLabel label;
    TCounter fired;
    label.OnChange = fired.Event();
    struct Case {
        const char* name;
        std::function<void()> setSame;
        int fires;
    };
    const Case cases[] = {
        {"TimeFormat unchanged fires once", [&] { label.SetTimeFormat(label.GetTimeFormat()); }, 1},
        {"DateOrder unchanged fires once", [&] { label.SetDateOrder(label.GetDateOrder()); }, 1},
        {"DateSeparator unchanged fires nothing", [&] { label.SetDateSeparator(label.GetDateSeparator()); },
         0},
        {"TimeSeparator unchanged fires nothing", [&] { label.SetTimeSeparator(label.GetTimeSeparator()); },
         0},
        {"YearLength unchanged fires nothing", [&] { label.SetYearLength(label.GetYearLength()); }, 0},
        {"MonthName unchanged fires nothing", [&] { label.SetMonthName(label.GetMonthName()); }, 0},
        {"DateForTime unchanged fires nothing", [&] { label.SetDateForTime(label.GetDateForTime()); }, 0},
    };
    for (const Case& c : cases) {
        // The count is reset for each case so that it holds only that case's notifications.
        fired.n = 0;
        c.setSame();
        EXPECT_EQ(fired.n, c.fires) << c.name;
    }
    // Three setters each get a new value and each fires once, for a total of 3.
    fired.n = 0;
    label.SetDateSeparator('.');
    // Negating the current value gives a change whatever the default is.
    label.SetMonthName(!label.GetMonthName());
    label.SetDateForTime(dtAllTicks);
    EXPECT_EQ(fired.n, 3);
    EXPECT_EQ(label.GetDateSeparator(), '.');
    EXPECT_EQ(label.GetDateForTime(), dtAllTicks);
}

TEST(SDLSettings, CrossHairLayerIsClampedAndEverySetterFires) {
    TCrossHair hair;
    TCounter fired;
    hair.OnChange = fired.Event();
    // The layer is clamped to 1..16, so 0 is stored as 1 and 20 as 16.
    hair.SetLayer(0);
    EXPECT_EQ(hair.GetLayer(), 1);
    hair.SetLayer(20);
    EXPECT_EQ(hair.GetLayer(), 16);
    // Setting the same colour still notifies. The five calls (two SetLayer, SetColor, SetMode,
    // SetLineWid) give five notifications, so none of these setters checks for a change.
    hair.SetColor(hair.GetColor());
    hair.SetMode(chBoth);
    hair.SetLineWid(3);
    EXPECT_EQ(fired.n, 5);
    EXPECT_EQ(hair.GetMode(), chBoth);

    TCrossHair copy;
    // Assign copies layer, line width and mode.
    copy.Assign(&hair);
    EXPECT_EQ(copy.GetLayer(), 16);
    EXPECT_EQ(copy.GetLineWid(), 3);
    EXPECT_EQ(copy.GetMode(), chBoth);
}

TEST(SDLSettings, TextLabelDefaultsAndLayerOutsideIsIgnored) {
    TTextLabel label;
    EXPECT_EQ(label.GetPosX(), 100);
    EXPECT_EQ(label.GetPosY(), 10);
    EXPECT_EQ(label.GetLayer(), 1);
    EXPECT_EQ(label.GetAttachToData(), tlamNone);
    EXPECT_EQ(label.GetColorBkg(), static_cast<TColor>(0xC0C0C0));
    EXPECT_EQ(label.GetColorBorder(), clBlack);
    EXPECT_EQ(label.GetColorShadow(), static_cast<TColor>(0x808080));
    EXPECT_EQ(label.GetAlignment(), taCenter);
    EXPECT_EQ(label.GetVerticalAlignment(), vaBottom);
    EXPECT_EQ(label.GetMode(), tlsimple);
    EXPECT_TRUE(label.GetVisible());
    EXPECT_FALSE(label.GetTransparent());
    EXPECT_TRUE(label.GetCaption().empty());

    TCounter fired;
    label.OnChange = fired.Event();
    // Only 5 is accepted. A layer of 0 or 17 is dropped without a notification, not clamped as in
    // TCrossHair.
    label.SetLayer(5);
    label.SetLayer(0);
    label.SetLayer(17);
    EXPECT_EQ(label.GetLayer(), 5);
    EXPECT_EQ(fired.n, 1);

    TFont font;
    font.SetName("Courier");
    font.SetSize(14);
    label.SetFont(&font);
    // The label keeps its own font object and copies the given font's name and size into it.
    EXPECT_NE(label.GetFont(), &font);
    EXPECT_EQ(label.GetFont()->GetName(), "Courier");
    EXPECT_EQ(label.GetFont()->GetSize(), 14);
    label.SetCaption("Peak");
    // SetFont and SetCaption add one notification each, making 3 with the earlier SetLayer.
    EXPECT_EQ(fired.n, 3);

    TTextLabel copy;
    copy.Assign(&label);
    EXPECT_EQ(copy.GetCaption(), "Peak");
    EXPECT_EQ(copy.GetLayer(), 5);
    EXPECT_EQ(copy.GetFont()->GetName(), "Courier");
}

TEST(SDLSettings, EnumerationsKeepTheirSpellings) {
    // Each names table maps an enumeration value to a pair whose first member is the identifier's
    // spelling.
    EXPECT_EQ(SDL::FrameStyleNames().at(fsEngraved).first, "fsEngraved");
    EXPECT_EQ(SDL::ColorSchemeNames().at(csSystem).first, "csSystem");
    EXPECT_EQ(SDL::MouseActModeNames().at(maRotZOnly).first, "maRotZOnly");
    EXPECT_EQ(SDL::MouseActModeNames().size(), 15u);
    // FindProp looks a published property up by name; Mode's Names table has the same shape as the
    // tables above.
    const TPropInfo* mode = TTextLabel::StaticClass().FindProp("Mode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->Names.at(tlsimple).first, "tlsimple");
}

} // namespace
