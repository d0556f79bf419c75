// Axis scale: setter rules, scaling and the tick plans of linear, logarithmic and user-text axes.
#include "charts/SDL_Scale.h"
#include "common/Separators.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <regex>
#include <vector>

namespace {

// Text measured as 6 pixels per character and 13 pixels high.
TSize Measure(const AnsiString& s) {
    // With this fixed metric, label positions in the plans can be worked out by hand: "20" is 12
    // pixels wide and "abcd" is 24.
    return TSize(static_cast<int>(s.size()) * 6, 13);
}

// Orientation is set first, then low, then high, then MinTicks; because the range setters adjust
// the opposite end, this order decides the final range.
std::unique_ptr<TScale> MakeScale(double low, double high, int minTicks, TScaleType type = sctXB) {
    auto s = std::make_unique<TScale>(nullptr);
    s->SetBounds(0, 0, 400, 400);
    s->SetScaleType(type);
    s->SetRangeLow(low);
    s->SetRangeHigh(high);
    s->SetMinTicks(minTicks);
    return s;
}

std::vector<double> Values(const TScalePlan& p, bool major) {
    std::vector<double> v;
    for (const TScaleMark& m : p.Marks)
        if (m.Major == major) v.push_back(m.Value);
    return v;
}

std::vector<AnsiString> Labels(const TScalePlan& p) {
    std::vector<AnsiString> v;
    for (const TScaleMark& m : p.Marks)
        if (m.HasLabel) v.push_back(m.Label.Text);
    return v;
}

// The tolerance is relative, 1e-9 times |want|, but never below 1e-9, so values near zero are
// still compared.
void ExpectValues(const std::vector<double>& got, const std::vector<double>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9 * std::max(1.0, std::fabs(want[i]))) << what << " #" << i;
}

// A scale built without an owner starts at 400 x 400 with the range 0..100 and three minimum
// ticks.
TEST(Scale, Defaults) {
    TScale s(nullptr);
    EXPECT_EQ(s.GetWidth(), 400);
    EXPECT_EQ(s.GetHeight(), 400);
    EXPECT_EQ(s.GetRangeLow(), 0);
    EXPECT_EQ(s.GetRangeHigh(), 100);
    EXPECT_EQ(s.GetMinTicks(), 3);
    EXPECT_EQ(s.GetDecPlaces(), -2);
    EXPECT_EQ(s.GetFrameStyle(), fsLowered);
    EXPECT_EQ(s.GetColorBackGnd(), clBtnFace);
    EXPECT_EQ(s.GetCaptionPosX(), 4);
    EXPECT_FALSE(s.GetSuspendRendering());
    EXPECT_EQ(s.GetDateFormat()->GetDateSeparator(), '-');
    EXPECT_TRUE(s.GetDateFormat()->GetMonthName());
    EXPECT_EQ(s.GetDateFormat()->GetDateForTime(), dtOnePerDay);
}

TEST(Scale, SetterRules) {
    struct Case {
        const char* name;
        std::function<void(TScale&)> act;
        std::function<bool(const TScale&)> holds;
    };
    // Each case starts from the default 0..100 range. The clamping cases expect MinTicks held to
    // 2..10, DecPlaces to -3..12, and MarginLeft at 0 or more.
    const Case cases[] = {
        {"low set equal to high moves high to low + 1",
         [](TScale& s) {
             s.SetRangeHigh(5);
             // Setting low equal to high keeps low and pushes high to 6; in the next case high is
             // set last, so low moves to 6 and the range ends up reversed.
             s.SetRangeLow(5);
         },
         [](const TScale& s) { return s.GetRangeLow() == 5 && s.GetRangeHigh() == 6; }},
        {"high set equal to low moves low to high + 1 (reversed)",
         [](TScale& s) {
             s.SetRangeLow(5);
             s.SetRangeHigh(5);
         },
         [](const TScale& s) { return s.GetRangeLow() == 6 && s.GetRangeHigh() == 5; }},
        {"logarithmic refused with low 0", [](TScale& s) { s.SetLogarithmic(true); },
         [](const TScale& s) { return !s.GetLogarithmic(); }},
        {"logarithmic taken with positive ends",
         [](TScale& s) {
             // Logarithmic mode needs both ends positive, so low is raised from its default 0 to 1
             // first.
             s.SetRangeLow(1);
             s.SetLogarithmic(true);
         },
         [](const TScale& s) { return s.GetLogarithmic(); }},
        {"date-time label switches logarithmic off",
         [](TScale& s) {
             // Switching to a date-time label turns off a logarithmic mode that was already
             // accepted.
             s.SetRangeLow(1);
             s.SetLogarithmic(true);
             s.SetLabelType(ftDateTime);
         },
         [](const TScale& s) { return !s.GetLogarithmic(); }},
        {"time label sets 4 places", [](TScale& s) { s.SetLabelType(ftTime); },
         [](const TScale& s) { return s.GetDecPlaces() == 4; }},
        {"MinTicks 50 stores 10", [](TScale& s) { s.SetMinTicks(50); },
         [](const TScale& s) { return s.GetMinTicks() == 10; }},
        {"MinTicks 1 stores 2", [](TScale& s) { s.SetMinTicks(1); },
         [](const TScale& s) { return s.GetMinTicks() == 2; }},
        {"DecPlaces -7 stores -3", [](TScale& s) { s.SetDecPlaces(-7); },
         [](const TScale& s) { return s.GetDecPlaces() == -3; }},
        {"DecPlaces 20 stores 12", [](TScale& s) { s.SetDecPlaces(20); },
         [](const TScale& s) { return s.GetDecPlaces() == 12; }},
        {"MarginLeft -5 stores 0", [](TScale& s) { s.SetMarginLeft(-5); },
         [](const TScale& s) { return s.GetMarginLeft() == 0; }},
        {"csSystem frame colours", [](TScale& s) { s.SetColorScheme(csSystem); },
         [](const TScale& s) { return s.GetColorScheme() == csSystem; }},
    };
    // A fresh scale per case keeps one case's settings out of the next.
    for (const Case& c : cases) {
        TScale s(nullptr);
        c.act(s);
        EXPECT_TRUE(c.holds(s)) << c.name;
    }
}

TEST(Scale, ScalingAndValueToPixel) {
    struct Case {
        const char* name;
        TScaleType type;
        double low, high;
        bool log;
        double value;
        int pixel;
    };
    // 400 x 400 with margins 20: the span is 359 pixels, from 20 to 379.
    const Case cases[] = {
        {"horizontal low end", sctXB, 0, 100, false, 0, 20},
        {"horizontal high end", sctXT, 0, 100, false, 100, 379},
        {"horizontal middle", sctXB, 0, 100, false, 50, 200},
        {"reversed range", sctXB, 100, 0, false, 100, 20},
        {"vertical high at the top", sctYL, 0, 100, false, 100, 20},
        {"vertical low at the bottom", sctYR, 0, 100, false, 0, 379},
        {"logarithmic middle decade", sctXB, 1, 100, true, 10, 200},
        {"logarithmic zero goes to 0", sctXB, 1, 100, true, 0, 0},
        {"logarithmic zero on a reversed axis goes to Width", sctXB, 100, 1, true, 0, 400},
    };
    // Horizontal pixels grow to the right and vertical ones upwards. The middle case gives 20 +
    // 359 * 0.5 = 199.5, which becomes 200. On a logarithmic 1..100 axis, 10 is half the decades
    // and also lands at 200. Value 0 cannot be placed on a logarithmic axis, so it goes to 0, or
    // to the full width 400 when the range is reversed.
    for (const Case& c : cases) {
        // MakeScale sets the range before SetLogarithmic runs, so the positive low end is already
        // in place when logarithmic mode is requested.
        auto s = MakeScale(c.low, c.high, 3, c.type);
        s->SetLogarithmic(c.log);
        EXPECT_EQ(s->ValueToPixel(c.value), c.pixel) << c.name;
    }
}

TEST(Scale, NarrowerThanItsMarginsMapsEverythingToTheMiddle) {
    TScale s(nullptr);
    // A width of 30 minus two margins of 20 leaves no span, so the factor is 0 and every value
    // maps to 30 / 2 = 15.
    s.SetBounds(0, 0, 30, 400);
    EXPECT_EQ(s.ScaleFactor(), 0.0);
    EXPECT_EQ(s.ValueToPixel(0), 15);
    EXPECT_EQ(s.ValueToPixel(1e6), 15);
}

TEST(ScalePlan, LinearZeroToHundred) {
    auto s = MakeScale(0, 100, 3);
    s->SetMinTicks(3);
    const TScalePlan p = s->Plan(Measure);
    // On 0..100 with MinTicks 3 the step is 20, giving six majors. Minor ticks fall every 5, and
    // their 21 values include the major positions.
    ExpectValues(Values(p, true), {0, 20, 40, 60, 80, 100}, "majors");
    std::vector<double> minors;
    for (int i = 0; i <= 20; ++i)
        minors.push_back(5.0 * i);
    ExpectValues(Values(p, false), minors, "minors");
    EXPECT_EQ(Labels(p), (std::vector<AnsiString>{"0", "20", "40", "60", "80", "100"}));
    // A horizontal axis with short ticks records the minor values only.
    ExpectValues(p.Recorded, minors, "recorded");
    for (const TScaleMark& m : p.Marks)
        EXPECT_EQ(m.Length, m.Major ? 7 : 4);
    // Labels sit above an sctXB axis: tick y - 7 - text height, centred on the tick.
    const TScaleMark& m20 = *std::find_if(p.Marks.begin(), p.Marks.end(),
                                          [](const TScaleMark& m) { return m.HasLabel && m.Value == 20; });
    // "20" is 12 pixels wide, so centring puts it at X - 6. It sits above the tick: AxisY minus
    // the major length 7 minus the text height 13.
    EXPECT_EQ(m20.Label.At, TPoint(m20.X - 6, p.AxisY - 7 - 13));
    EXPECT_EQ(p.AxisY, 400 - 20 - 1);
}

TEST(ScalePlan, VerticalAxisRecordsMajorsTooAndLabelsBesideTheAxis) {
    auto s = MakeScale(0, 100, 3, sctYL);
    const TScalePlan p = s->Plan(Measure);
    // A vertical axis records its 21 minor values and its 6 major values alike, 27 in all.
    EXPECT_EQ(p.Recorded.size(), 21u + 6u);
    for (const TScaleMark& m : p.Marks)
        if (m.Major) {
            EXPECT_EQ(m.Length, 6);
            // Majors are 6 long. Their labels start 8 pixels right of the axis and are shifted up
            // by 6, about half of the 13-pixel text height.
            EXPECT_EQ(m.Label.At, TPoint(p.AxisX + 8, m.Y - 6));
        }
    auto r = MakeScale(0, 100, 3, sctYR);
    const TScalePlan q = r->Plan(Measure);
    const TScaleMark& m = q.Marks.back();
    // On sctYR the label ends 2 pixels before the 6-pixel tick, so its left edge is the axis minus
    // 6, minus the text width, minus 2.
    EXPECT_EQ(m.Label.At.x, q.AxisX - 6 - static_cast<int>(m.Label.Text.size()) * 6 - 2);
}

TEST(ScalePlan, LargeRangeLabelsAreScientificWithTwoExponentDigits) {
    auto s = MakeScale(0, 1e7, 3);
    const std::vector<AnsiString> labels = Labels(s->Plan(Measure));
    ASSERT_GE(labels.size(), 3u);
    // The zero label keeps one decimal, "0.0"; every other label needs two exponent digits.
    EXPECT_EQ(labels.front(), "0.0");
    const std::regex twoDigits(".*E[+-][0-9]{2}");
    for (std::size_t i = 1; i < labels.size(); ++i)
        EXPECT_TRUE(std::regex_match(labels[i], twoDigits)) << labels[i];
}

TEST(ScalePlan, LabelsUseTheUsersDecimalSeparator) {
    // While this scope lives, the decimal separator is ','. The labels below must use it and must
    // never contain '.'.
    const TSeparatorScope comma(',', '.');
    auto s = MakeScale(0, 1, 3);
    // A step of 0.2 on 0..1 is shown with two decimal places.
    EXPECT_EQ(Labels(s->Plan(Measure)),
              (std::vector<AnsiString>{"0,00", "0,20", "0,40", "0,60", "0,80", "1,00"}));
    // The zero of a scientific axis as well.
    auto large = MakeScale(0, 1e7, 3);
    const std::vector<AnsiString> labels = Labels(large->Plan(Measure));
    ASSERT_GE(labels.size(), 3u);
    EXPECT_EQ(labels.front(), "0,0");
    for (const AnsiString& label : labels)
        EXPECT_EQ(label.find('.'), AnsiString::npos) << label;
}

TEST(ScalePlan, LogarithmicDecades) {
    auto s = MakeScale(1, 1000, 3);
    s->SetLogarithmic(true);
    TScalePlan p = s->Plan(Measure);
    // On three decades with MinTicks 3 only the decade values are majors, and there are no minor
    // ticks.
    ExpectValues(Values(p, true), {1, 10, 100, 1000}, "three decades, MinTicks 3");
    EXPECT_TRUE(Values(p, false).empty());
    EXPECT_EQ(Labels(p), (std::vector<AnsiString>{"1", "10", "100", "1000"}));

    // With MinTicks 4 each decade gets 1-2-5 majors, and the remaining integer multiples become
    // short ticks.
    s->SetMinTicks(4);
    p = s->Plan(Measure);
    ExpectValues(Values(p, true), {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000}, "MinTicks 4 majors");
    ExpectValues(Values(p, false), {3, 4, 6, 7, 8, 9, 30, 40, 60, 70, 80, 90, 300, 400, 600, 700, 800, 900},
                 "MinTicks 4 short ticks");
}

TEST(ScalePlan, UserTextAndInscript) {
    auto s = MakeScale(0, 4, 2);
    s->SetLabelType(ftUserText);
    s->SetUserTickText("a|b|c");
    // Five ticks on 0..4 with three texts: once the list runs out, the last text repeats.
    EXPECT_EQ(Labels(s->Plan(Measure)), (std::vector<AnsiString>{"a", "b", "c", "c", "c"}));

    struct Case {
        const char* inscript;
        const char* label12;
    };
    // '&' marks where the number goes in the inscript; an inscript without '&' is placed before
    // the number.
    for (const Case& c : {Case{"$&.-", "$12.-"}, Case{"ms", "ms12"}}) {
        auto t = MakeScale(0, 12, 4);
        t->SetDecPlaces(0);
        t->SetScaleInscript(c.inscript);
        EXPECT_EQ(Labels(t->Plan(Measure)).back(), c.label12) << c.inscript;
    }
}

TEST(ScalePlan, ReversedRangeRunsDownwards) {
    auto s = MakeScale(100, 0, 3);
    const TScalePlan p = s->Plan(Measure);
    ExpectValues(Values(p, true), {100, 80, 60, 40, 20, 0}, "majors");
    // A reversed range starts its majors at 100 and ends at the right end of the span, pixel 379.
    EXPECT_EQ(p.Marks.back().X, 379);
}

TEST(ScalePlan, RecordsAtMost250TicksAndDrawsOn) {
    // 1e-90..1e200 spans 290 decades, so there are 291 marks. All are drawn, but only the first
    // 250 are recorded.
    auto s = MakeScale(1e-90, 1e200, 3);
    s->SetLogarithmic(true);
    const TScalePlan p = s->Plan(Measure);
    EXPECT_EQ(p.Marks.size(), 291u);
    EXPECT_EQ(p.Recorded.size(), 250u);
}

TEST(ScalePlan, CaptionAnchors) {
    struct Case {
        const char* name;
        TScaleType type;
        TScaleUnitAnchor anchor;
        TAlignment align;
        TPoint at;
    };
    // Caption "abcd" is 24 pixels wide; CaptionPosX 4 and CaptionPosY 4.
    const Case cases[] = {
        {"left of a horizontal axis, left-justified", sctXB, uaSclTopLft, taLeftJustify, TPoint(24, 383)},
        {"centre, centred", sctXB, uaSclCenter, taCenter, TPoint(20 + 180 + 4 - 12, 383)},
        {"right end, right-justified", sctXB, uaSclBotRgt, taRightJustify, TPoint(380 + 4 - 24, 383)},
        {"top of a vertical axis", sctYL, uaSclTopLft, taLeftJustify, TPoint(24, 24)},
    };
    for (const Case& c : cases) {
        auto s = MakeScale(0, 100, 3, c.type);
        s->SetScaleCaption("abcd");
        s->SetCaptionAnchor(c.anchor);
        s->SetCaptionAlignment(c.align);
        const TScalePlan p = s->Plan(Measure);
        ASSERT_TRUE(p.HasCaption) << c.name;
        EXPECT_EQ(p.Caption.At, c.at) << c.name;
    }
}

TEST(Scale, AssignCopiesSettings) {
    TScale a(nullptr), b(nullptr);
    a.SetRangeLow(-3);
    a.SetRangeHigh(7);
    a.SetScaleType(sctYR);
    a.SetScaleInscript("x&y");
    a.GetDateFormat()->SetDateSeparator('.');
    a.SetMarginLeft(3);
    // Assign copies the range, type, inscript, margins and date format contents, but b keeps its
    // own date format object, as the pointer check shows.
    b.Assign(&a);
    EXPECT_EQ(b.GetRangeLow(), -3);
    EXPECT_EQ(b.GetRangeHigh(), 7);
    EXPECT_EQ(b.GetScaleType(), sctYR);
    EXPECT_EQ(b.GetScaleInscript(), "x&y");
    EXPECT_EQ(b.GetDateFormat()->GetDateSeparator(), '.');
    EXPECT_NE(b.GetDateFormat(), a.GetDateFormat());
    EXPECT_EQ(b.GetMarginLeft(), 3);
}

TEST(ScalePaint, OpaqueScaleDrawsBackgroundFrameAndEvents) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetClientWidth(220);
    form->SetClientHeight(80);
    auto* s = new TScale(form.get());
    s->SetParent(form.get());
    s->SetBounds(0, 0, 200, 60);
    s->SetColorBackGnd(0x00E0F0);
    int before = 0, after = 0, ticks = 0;
    s->OnBeforeScaleRendered = [&](TObject*, TCanvas*) { ++before; };
    s->OnAfterScaleRendered = [&](TObject*, TCanvas*) { ++after; };
    s->OnScaleTickDrawn = [&](TObject*, TCanvas*&, TScaleType, double, int, int) { ++ticks; };
    form->Show();
    // Grabbing the image makes the scale render, and each render fires the before and after events
    // in pairs.
    std::unique_ptr<TBitmap> img(s->GrabImage());
    EXPECT_GE(before, 1);
    EXPECT_EQ(before, after);
    EXPECT_GT(ticks, 0);
    // With the default 0..100 range and MinTicks 3 the scale draws 21 ticks.
    EXPECT_EQ(s->GetNumTicks(), 21);
    TCanvas* c = img->GetCanvas();
    // An interior point away from the frame and the axis shows the background colour.
    EXPECT_EQ(ColorToRGB(c->GetPixel(100, 10)), 0x00E0F0);
    // fsLowered: the outer top-left ring in the shadow colour, the bottom-right in highlight.
    EXPECT_EQ(ColorToRGB(c->GetPixel(50, 0)), clGray);
    EXPECT_EQ(ColorToRGB(c->GetPixel(50, 59)), clWhite);
    // The base line runs along the axis.
    EXPECT_EQ(ColorToRGB(c->GetPixel(100, 60 - 20 - 1)), clBlack);
}

} // namespace
