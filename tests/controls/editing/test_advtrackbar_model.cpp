// TAdvTrackBar model: appearance defaults, Assign, field properties, picture handlers, the
// position model with its change events, orientation, tick images and form descriptions.
#include "advtrackbar_support.h"

#include "vcl/ExtCtrls.h"
#include "vcl/FormReader.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Advtrackbar;

namespace {
struct TColorRow {
    const char* name;
    TColor actual;
    TColor expected;
};

// Streams each row's name into the failure message, so a mismatch in a long table names the
// property that broke; an empty list checks nothing and passes.
void ExpectRows(std::initializer_list<TColorRow> rows) {
    for (const TColorRow& r : rows)
        EXPECT_EQ(r.actual, r.expected) << r.name;
}

// Counts the OnChange events of an appearance object.
template <class A> int* CountChanges(A* a) {
    // The counter lives on the heap so it outlives this call and the lambda can keep pointing at
    // it; the caller owns it and must delete it, as the std::unique_ptr wrappers in
    // FieldPropertiesAndUnchangedTextFireNothing do.
    auto* n = new int(0);
    // Assigning OnChange replaces any handler already on the object, so only one counter can watch
    // an object at a time.
    a->OnChange = [n](TObject*) { ++*n; };
    return n;
}
} // namespace

TEST(AdvTrackBarAppearance, ThumbDefaults) {
    TTrackBarThumb t;
    // Compares every colour getter of a fresh thumb against fixed numeric values; keep the table
    // in step with the constructor when defaults change.
    ExpectRows({{"BorderColor", t.GetBorderColor(), 10317632},
                {"BorderColorHot", t.GetBorderColorHot(), 10079963},
                {"BorderColorDown", t.GetBorderColorDown(), 4548219},
                {"BorderColorDisabled", t.GetBorderColorDisabled(), clBlack},
                {"Color", t.GetColor(), 15653832},
                {"ColorTo", t.GetColorTo(), 16178633},
                {"ColorDown", t.GetColorDown(), 7778289},
                {"ColorDownTo", t.GetColorDownTo(), 4296947},
                {"ColorHot", t.GetColorHot(), 15465983},
                {"ColorHotTo", t.GetColorHotTo(), 11332863},
                {"ColorDisabled", t.GetColorDisabled(), clBlack},
                {"ColorDisabledTo", t.GetColorDisabledTo(), clBlack},
                {"ColorMirror", t.GetColorMirror(), 15586496},
                {"ColorMirrorTo", t.GetColorMirrorTo(), 16245200},
                {"ColorMirrorHot", t.GetColorMirrorHot(), 5888767},
                {"ColorMirrorHotTo", t.GetColorMirrorHotTo(), 10807807},
                {"ColorMirrorDown", t.GetColorMirrorDown(), 946929},
                {"ColorMirrorDownTo", t.GetColorMirrorDownTo(), 5021693},
                {"ColorMirrorDisabled", t.GetColorMirrorDisabled(), clBlack},
                {"ColorMirrorDisabledTo", t.GetColorMirrorDisabledTo(), clBlack}});
    EXPECT_EQ(t.GetGradient(), ggVertical);
    EXPECT_EQ(t.GetGradientMirror(), ggRadial);
    // With an empty picture the thumb reports its own Size 15 and Width 10;
    // PictureHandlersTakeSizesFromPictures shows a loaded picture overriding both.
    EXPECT_TRUE(t.GetPicture()->GetEmpty());
    EXPECT_TRUE(t.GetShowAtMinMax());
    EXPECT_EQ(t.GetSize(), 15);
    EXPECT_EQ(t.GetWidth(), 10);
    EXPECT_EQ(t.GetShape(), tsPointer);
}

TEST(AdvTrackBarAppearance, SliderDefaults) {
    TTrackBarSlider s;
    // The Completed colours all default to clNone, unlike the other slider colours, which default
    // to real colours.
    ExpectRows({{"BorderColor", s.GetBorderColor(), 12752500},
                {"BorderColorDisabled", s.GetBorderColorDisabled(), clBlack},
                {"Color", s.GetColor(), clWhite},
                {"ColorTo", s.GetColorTo(), clBlack},
                {"ColorDisabled", s.GetColorDisabled(), clBlack},
                {"ColorDisabledTo", s.GetColorDisabledTo(), clBlack},
                {"ColorCompleted", s.GetColorCompleted(), clNone},
                {"ColorCompletedTo", s.GetColorCompletedTo(), clNone},
                {"ColorCompletedDisabled", s.GetColorCompletedDisabled(), clNone},
                {"ColorCompletedDisabledTo", s.GetColorCompletedDisabledTo(), clNone}});
    EXPECT_EQ(s.GetDirection(), gdHorizontal);
    EXPECT_FALSE(s.GetPictureStretched());
    EXPECT_EQ(s.GetSize(), 2);
    EXPECT_TRUE(s.GetBorder3D());
    EXPECT_FALSE(s.GetRounded());
    EXPECT_TRUE(s.GetVisible());
    EXPECT_EQ(s.GetOffset(), 10);
}

TEST(AdvTrackBarAppearance, TickDefaults) {
    TTrackBarTick t;
    EXPECT_EQ(t.GetColor(), clBlack);
    EXPECT_EQ(t.GetColorDisabled(), clBlack);
    EXPECT_EQ(t.GetFont()->GetName(), "Tahoma");
    EXPECT_FALSE(t.GetLine3D());
    EXPECT_EQ(t.GetPosition(), tmBottomRight);
    EXPECT_TRUE(t.GetRotateFontVert());
    EXPECT_EQ(t.GetStyle(), tsAuto);
    EXPECT_FALSE(t.GetShowText());
    EXPECT_FALSE(t.GetShowImageAtThumbOnly());
    EXPECT_EQ(t.GetShowImageAtSteps(), 1);
    EXPECT_EQ(t.GetSpacing(), 8);
    EXPECT_EQ(t.GetSize(), 4);
}

TEST(AdvTrackBarAppearance, ButtonsDefaults) {
    TTrackBarButtons b;
    ExpectRows({{"BorderColor", b.GetBorderColor(), 9262895},
                {"BorderColorHot", b.GetBorderColorHot(), 10079963},
                {"BorderColorDown", b.GetBorderColorDown(), 4548219},
                {"Color", b.GetColor(), 15653832},
                {"ColorTo", b.GetColorTo(), 16178633},
                {"ColorHot", b.GetColorHot(), 15465983},
                {"ColorHotTo", b.GetColorHotTo(), 11332863},
                {"ColorDown", b.GetColorDown(), 7778289},
                {"ColorDownTo", b.GetColorDownTo(), 4296947},
                {"ColorMirror", b.GetColorMirror(), 15586496},
                {"ColorMirrorTo", b.GetColorMirrorTo(), 16245200},
                {"ColorMirrorHot", b.GetColorMirrorHot(), 5888767},
                {"ColorMirrorHotTo", b.GetColorMirrorHotTo(), 10807807},
                {"ColorMirrorDown", b.GetColorMirrorDown(), 946929},
                {"ColorMirrorDownTo", b.GetColorMirrorDownTo(), 5021693}});
    EXPECT_EQ(b.GetGradient(), ggVertical);
    EXPECT_EQ(b.GetGradientMirror(), ggVertical);
    EXPECT_EQ(b.GetInitRepeatPause(), 400);
    EXPECT_EQ(b.GetRepeatPause(), 100);
    EXPECT_TRUE(b.GetRepeatClick());
    EXPECT_TRUE(b.GetRotateText());
    // Buttons start hidden, so a default bar draws no min and max buttons.
    EXPECT_FALSE(b.GetVisible());
    EXPECT_EQ(b.GetSize(), 20);
    EXPECT_EQ(b.GetShape(), bsRound);
    EXPECT_EQ(b.GetSpacing(), 2);
    EXPECT_EQ(b.GetStep(), 1);
}

TEST(AdvTrackBarAppearance, LabelDefaults) {
    TTrackBarLabel l;
    EXPECT_FALSE(l.GetVisible());
    EXPECT_EQ(l.GetPosition(), lpTopCenter);
    EXPECT_EQ(l.GetFont()->GetName(), "Tahoma");
    // Defaults relies on this format: at Position 0 the bar's GetLabelText is "Pos: 0".
    EXPECT_EQ(l.GetFormat(), "Pos: %d");
    EXPECT_EQ(l.GetSpacing(), 4);
}

// Each block sets several properties on the source and checks both one that Assign copies and one
// it leaves at the target's own value; the streamed text labels the property that must stay
// unchanged.
TEST(AdvTrackBarAppearance, AssignKeepsTheNamedProperties) {
    {
        TTrackBarThumb a, b;
        b.SetColor(clRed);
        b.SetShape(tsRound);
        b.SetShowAtMinMax(false);
        a.Assign(&b);
        EXPECT_EQ(a.GetColor(), clRed);
        EXPECT_EQ(a.GetShape(), tsRound);
        // The source set ShowAtMinMax to false, yet the target keeps its default true, while Color
        // and Shape were copied.
        EXPECT_TRUE(a.GetShowAtMinMax()) << "thumb ShowAtMinMax";
    }
    {
        TTrackBarSlider a, b;
        b.SetSize(6);
        b.SetDirection(gdVertical);
        a.Assign(&b);
        EXPECT_EQ(a.GetSize(), 6);
        // Size comes across as 6, but Direction stays at the target's gdHorizontal.
        EXPECT_EQ(a.GetDirection(), gdHorizontal) << "slider Direction";
    }
    {
        TTrackBarTick a, b;
        b.SetSpacing(3);
        b.GetFont()->SetSize(14);
        b.SetRotateFontVert(false);
        a.Assign(&b);
        EXPECT_EQ(a.GetSpacing(), 3);
        // The font size travels with Assign because the target's Font receives the source font's
        // settings.
        EXPECT_EQ(a.GetFont()->GetSize(), 14);
        EXPECT_TRUE(a.GetRotateFontVert()) << "tick RotateFontVert";
    }
    {
        TTrackBarButtons a, b;
        b.SetStep(5);
        b.SetVisible(true);
        b.SetGradient(ggRadial);
        b.SetGradientMirror(ggDiagonalForward);
        a.Assign(&b);
        EXPECT_EQ(a.GetStep(), 5);
        EXPECT_TRUE(a.GetVisible());
        // Step and Visible are copied, but both gradient kinds stay at the target's ggVertical
        // even though the source used ggRadial and ggDiagonalForward.
        EXPECT_EQ(a.GetGradient(), ggVertical) << "buttons Gradient";
        EXPECT_EQ(a.GetGradientMirror(), ggVertical) << "buttons GradientMirror";
    }
    {
        TTrackBarLabel a, b;
        b.SetFormat("%d ms");
        b.SetSpacing(9);
        a.Assign(&b);
        EXPECT_EQ(a.GetFormat(), "%d ms");
        // Format is copied but Spacing keeps the default 4 instead of the source's 9.
        EXPECT_EQ(a.GetSpacing(), 4) << "label Spacing";
    }
    TTrackBarLabel l;
    TBitmap foreign;
    // Assigning from an unrelated class such as a bitmap raises Exception rather than being
    // ignored.
    EXPECT_THROW(l.Assign(&foreign), Exception);
}

TEST(AdvTrackBarAppearance, FieldPropertiesAndUnchangedTextFireNothing) {
    TTrackBarThumb t;
    TTrackBarButtons b;
    TTrackBarLabel l;
    // Each counter is owned by a std::unique_ptr, because CountChanges hands back a raw heap
    // pointer.
    std::unique_ptr<int> nt(CountChanges(&t)), nb(CountChanges(&b)), nl(CountChanges(&l));
    // None of the setters from here down to SetStep fire OnChange, though their values are still
    // stored, as the checks after the counts show.
    t.SetColorMirrorHot(1);
    t.SetColorMirrorHotTo(2);
    t.SetColorMirrorDown(3);
    t.SetColorMirrorDownTo(4);
    b.SetColorMirror(1);
    b.SetColorMirrorTo(2);
    b.SetColorMirrorHot(3);
    b.SetColorMirrorHotTo(4);
    b.SetColorMirrorDown(5);
    b.SetColorMirrorDownTo(6);
    b.SetInitRepeatPause(1);
    b.SetRepeatPause(1);
    b.SetRepeatClick(false);
    b.SetStep(3);
    // Writing the same text that Format already holds fires nothing.
    l.SetFormat("Pos: %d");
    EXPECT_EQ(*nt, 0);
    EXPECT_EQ(*nb, 0);
    EXPECT_EQ(*nl, 0);
    EXPECT_EQ(t.GetColorMirrorDownTo(), 4);
    EXPECT_EQ(b.GetStep(), 3);
    t.SetColor(clRed);
    // A second write of the same colour fires no event, so the thumb total is 1, not 2.
    t.SetColor(clRed);
    l.SetFormat("%d");
    // Changing the label font fires the label's OnChange, so the label total is 2: one from the
    // new format and one from the font size.
    l.GetFont()->SetSize(12);
    EXPECT_EQ(*nt, 1);
    EXPECT_EQ(*nl, 2);
}

TEST(AdvTrackBarAppearance, PictureHandlersTakeSizesFromPictures) {
    TAdvTrackBar bar(nullptr);
    // A 12 by 20 picture on a horizontal bar sets the thumb Width to the picture width, 12, and
    // Size to the picture height, 20.
    tbtest::LoadPicture(bar.GetThumb()->GetPicture(), tbtest::SolidPng(12, 20, 0xFF336699u));
    EXPECT_EQ(bar.GetThumb()->GetWidth(), 12);
    EXPECT_EQ(bar.GetThumb()->GetSize(), 20);
    // While a picture is loaded, writes to Size and Width are overridden, so the picture-derived
    // 20 and 12 remain.
    bar.GetThumb()->SetSize(7);
    bar.GetThumb()->SetWidth(7);
    EXPECT_EQ(bar.GetThumb()->GetSize(), 20);
    EXPECT_EQ(bar.GetThumb()->GetWidth(), 12);

    tbtest::LoadPicture(bar.GetSlider()->GetPicture(), tbtest::SolidPng(30, 6, 0xFF00FF00u));
    // Loading a slider picture clears the border colour to clNone and takes Size from the picture
    // height: 6 for the 30 by 6 image.
    EXPECT_EQ(bar.GetSlider()->GetBorderColor(), clNone);
    EXPECT_EQ(bar.GetSlider()->GetSize(), 6);

    tbtest::LoadPicture(bar.GetButtons()->GetMaxPicture(), tbtest::SolidPng(14, 9, 0xFFFF0000u));
    // With only MaxPicture loaded, the button Size comes from its width, 14.
    EXPECT_EQ(bar.GetButtons()->GetSize(), 14) << "from MaxPicture while MinPicture is empty";
    tbtest::LoadPicture(bar.GetButtons()->GetMinPicture(), tbtest::SolidPng(17, 9, 0xFFFF0000u));
    // Once MinPicture is loaded, its width, 17, wins over MaxPicture's 14.
    EXPECT_EQ(bar.GetButtons()->GetSize(), 17) << "MinPicture first";
    bar.GetButtons()->SetSize(40);
    // SetSize(40) is overridden while button pictures are loaded.
    EXPECT_EQ(bar.GetButtons()->GetSize(), 17);

    TAdvTrackBar upright(nullptr);
    // On a vertical bar the same 12 by 20 picture gives the swapped result: Width 20 from the
    // picture height and Size 12 from the picture width.
    upright.SetOrientation(trVertical);
    tbtest::LoadPicture(upright.GetThumb()->GetPicture(), tbtest::SolidPng(12, 20, 0xFF336699u));
    EXPECT_EQ(upright.GetThumb()->GetWidth(), 20);
    EXPECT_EQ(upright.GetThumb()->GetSize(), 12);
}

TEST(AdvTrackBarAppearance, TickFontChangesTheTickTextHeight) {
    TAdvTrackBar bar(nullptr);
    const int before = bar.GetTickTextHeight();
    // The default Tahoma tick font already gives a text height above 4.
    EXPECT_GT(before, 4);
    bar.GetTickMark()->GetFont()->SetSize(24);
    // Raising the tick font size to 24 must raise the measured text height by more than 10, so the
    // height is recomputed from the current font on each call.
    EXPECT_GT(bar.GetTickTextHeight(), before + 10);
}

TEST(AdvTrackBarModel, Defaults) {
    TAdvTrackBar bar(nullptr);
    EXPECT_EQ(bar.GetWidth(), 150);
    EXPECT_EQ(bar.GetHeight(), 26);
    EXPECT_TRUE(bar.GetTabStop());
    EXPECT_EQ(bar.GetMin(), 0);
    EXPECT_EQ(bar.GetMax(), 10);
    EXPECT_EQ(bar.GetPosition(), 0);
    EXPECT_EQ(bar.GetPageSize(), 1);
    EXPECT_EQ(bar.GetOrientation(), trHorizontal);
    EXPECT_EQ(bar.GetColor(), clNone);
    EXPECT_EQ(bar.GetColorTo(), clNone);
    EXPECT_EQ(bar.GetBorderColor(), clNone);
    EXPECT_TRUE(bar.GetTransparent());
    EXPECT_FALSE(bar.GetShowFocus());
    EXPECT_FALSE(bar.GetTrackHint());
    EXPECT_FALSE(bar.GetBackGroundStretched());
    EXPECT_EQ(bar.GetTickImages(), nullptr);
    EXPECT_EQ(bar.GetBorderWidth(), 0);
    EXPECT_EQ(bar.GetLabelText(), "Pos: 0");
    EXPECT_NE(bar.GetHintWindow(), nullptr);
    // The repeat timer starts as nullptr, so any code that reads it must handle the case where it
    // was never made.
    EXPECT_EQ(bar.GetRepeatTimerObject(), nullptr) << "the timer is made on first need";
    EXPECT_EQ(bar.GetVersion(), "1.0.0.0");
    // SetVersion is accepted but ignored; the getter keeps the fixed string.
    bar.SetVersion("9.9");
    EXPECT_EQ(bar.GetVersion(), "1.0.0.0");
    void* style = nullptr;
    // QueryInterface for IComponentStyle must return a pointer equal to the bar cast to that
    // interface, so the bar implements the interface itself.
    EXPECT_EQ(bar.QueryInterface(IComponentStyle::IID, &style), IInterface::ResultOk);
    EXPECT_EQ(style, static_cast<IComponentStyle*>(&bar));
}

TEST(AdvTrackBarModel, SetPositionClampsAndCountsChanges) {
    struct TCase {
        const char* name;
        int start;
        int write;
        int expected;
        int changes;
    };
    // Columns: starting position, value written, expected position, expected OnChange count. For
    // example, "above Max at Max" starts at 10 and writes 11, which clamps back to 10, so nothing
    // changes and no event fires.
    const TCase cases[] = {
        {"inside", 2, 7, 7, 1},     {"same value", 4, 4, 4, 0},          {"above Max", 3, 99, 10, 1},
        {"below Min", 5, -4, 0, 1}, {"above Max at Max", 10, 11, 10, 0}, {"below Min at Min", 0, -1, 0, 0},
    };
    for (const TCase& c : cases) {
        // SCOPED_TRACE adds the case name to every failure inside this iteration.
        SCOPED_TRACE(c.name);
        // Each case gets a fresh bar with the default range 0 to 10, so the cases cannot affect
        // one another.
        TAdvTrackBar bar(nullptr);
        bar.SetPosition(c.start);
        int changes = 0;
        // The handler is attached only after the starting position is set, so only the write under
        // test is counted.
        bar.OnChange = [&](TObject* sender) {
            // OnChange passes the bar itself as sender.
            EXPECT_EQ(sender, &bar);
            ++changes;
        };
        bar.SetPosition(c.write);
        EXPECT_EQ(bar.GetPosition(), c.expected);
        EXPECT_EQ(changes, c.changes);
    }
}

TEST(AdvTrackBarModel, RangeWritesPushThePositionInside) {
    TAdvTrackBar bar(nullptr);
    bar.SetPosition(5);
    int changes = 0;
    bar.OnChange = [&](TObject*) { ++changes; };
    // Lowering Max to 3 below position 5 pulls the position down to 3 and fires one change.
    bar.SetMax(3);
    EXPECT_EQ(bar.GetPosition(), 3);
    EXPECT_EQ(changes, 1);
    // Raising Max never moves the position, so it stays at 3 and fires nothing.
    bar.SetMax(20);
    EXPECT_EQ(bar.GetPosition(), 3);
    // Raising Min to 8 above position 3 pushes the position up to 8, which is the second change.
    bar.SetMin(8);
    EXPECT_EQ(bar.GetPosition(), 8);
    EXPECT_EQ(changes, 2);
    bar.SetMin(30); // Min above Max is kept; the clamp tests Min first, then Max
    EXPECT_EQ(bar.GetMin(), 30);
    EXPECT_EQ(bar.GetPosition(), 20);

    // The exposure slider: a long range cut down, then ticks every 100.
    TAdvTrackBar exposure(nullptr);
    exposure.SetMax(5000);
    exposure.SetPosition(4000);
    int seen = -1;
    // The handler reads the position while the event runs, so this proves the clamped value is
    // already stored when OnChange fires.
    exposure.OnChange = [&](TObject*) { seen = exposure.GetPosition(); };
    exposure.SetMax(1000);
    // 4000 is clamped to the new Max of 1000.
    EXPECT_EQ(seen, 1000);
    // Changing the tick image step to 100 does not move the position.
    exposure.GetTickMark()->SetShowImageAtSteps(100);
    EXPECT_EQ(exposure.GetTickMark()->GetShowImageAtSteps(), 100);
    EXPECT_EQ(exposure.GetPosition(), 1000);
}

TEST(AdvTrackBarModel, StepsStopAtTheEnds) {
    TAdvTrackBar bar(nullptr);
    bar.GetButtons()->SetStep(4);
    // StepUp adds the button Step, so from 0 the position becomes 4.
    bar.StepUp();
    EXPECT_EQ(bar.GetPosition(), 4);
    bar.SetPosition(9);
    bar.StepUp();
    // From 9, a step of 4 would reach 13, but the position is clamped to Max, 10.
    EXPECT_EQ(bar.GetPosition(), 10);
    bar.StepUp();
    // At Max, a further StepUp leaves the position at 10.
    EXPECT_EQ(bar.GetPosition(), 10);
    bar.SetPosition(2);
    bar.StepDown();
    // From 2, a step down of 4 would reach -2, but the position is clamped to Min, 0.
    EXPECT_EQ(bar.GetPosition(), 0);
}

TEST(AdvTrackBarModel, OrientationSwapsTheSizeUnlessLoading) {
    TAdvTrackBar bar(nullptr);
    bar.SetBounds(5, 6, 150, 26);
    bar.SetOrientation(trVertical);
    // Switching to vertical swaps width and height around the fixed top-left corner: 150 by 26 at
    // (5, 6) becomes the rectangle right 5+26=31 and bottom 6+150=156.
    EXPECT_EQ(bar.GetBoundsRect(), TRect(5, 6, 31, 156));
    // Setting the orientation the bar already has does not swap again, so the width stays 26.
    bar.SetOrientation(trVertical);
    EXPECT_EQ(bar.GetWidth(), 26);

    TAdvTrackBar loading(nullptr);
    // Between BeginLoading and EndLoading the orientation is stored without swapping the size, so
    // bounds read from a form are kept.
    loading.BeginLoading();
    loading.SetOrientation(trVertical);
    loading.EndLoading();
    EXPECT_EQ(loading.GetOrientation(), trVertical);
    EXPECT_EQ(loading.GetWidth(), 150);
    EXPECT_EQ(loading.GetHeight(), 26);
}

TEST(AdvTrackBarModel, RemovedImageListLeavesTickImagesNil) {
    TPanel owner(nullptr);
    auto* list = new TImageList(&owner);
    auto* bar = new TAdvTrackBar(&owner);
    // The image list and the bar share the panel as owner; the bar only refers to the list.
    bar->SetTickImages(list);
    EXPECT_EQ(bar->GetTickImages(), list);
    // Deleting the list clears the bar's TickImages to nullptr, so the bar keeps no pointer to the
    // freed list.
    delete list;
    EXPECT_EQ(bar->GetTickImages(), nullptr);
}

TEST(AdvTrackBarModel, ComponentStyleSetsPresetsAndKeepsTheCustomStyle) {
    TAdvTrackBar bar(nullptr);
    bar.GetThumb()->SetColor(clRed);
    // Style 8 keeps the thumb colour chosen by hand.
    bar.SetComponentStyle(8);
    EXPECT_EQ(bar.GetThumb()->GetColor(), clRed);
    // Style 2 applies a preset that replaces the hand-set red.
    bar.SetComponentStyle(2);
    EXPECT_NE(bar.GetThumb()->GetColor(), clRed);
    const TColor two = bar.GetThumb()->GetColor();
    // Style 77 changes nothing; the thumb keeps the colour from style 2.
    bar.SetComponentStyle(77);
    EXPECT_EQ(bar.GetThumb()->GetColor(), two);
}

TEST(AdvTrackBarForm, TwoBarsWithPicturesReadAndWriteBackUnchanged) {
    TPanel source(nullptr);
    source.SetName("Panel1");
    auto* h = new TAdvTrackBar(&source);
    h->SetName("Exposure");
    h->SetParent(&source);
    h->SetBounds(8, 8, 300, 26);
    h->SetMax(5000);
    h->SetPosition(1200);
    h->GetTickMark()->SetShowImageAtSteps(500);
    h->GetThumb()->SetShape(tsRoundRect);
    tbtest::LoadPicture(h->GetBackGround(), tbtest::SolidPng(4, 3, 0xFF102030u));
    auto* v = new TAdvTrackBar(&source);
    v->SetName("Gain");
    v->SetParent(&source);
    // The orientation is set before SetBounds, so the 30 by 120 bounds are the final size and no
    // swap follows.
    v->SetOrientation(trVertical);
    v->SetBounds(320, 8, 30, 120);
    v->GetTrackLabel()->SetVisible(true);
    v->GetTrackLabel()->SetFormat("%d dB");
    tbtest::LoadPicture(v->GetThumb()->GetPicture(), tbtest::SolidPng(12, 20, 0xFF336699u));
    const AnsiString first = WriteFormDescription(&source);
    // Picture contents are written as binary data under the dotted property path.
    EXPECT_NE(first.find("Thumb.Picture.Data"), AnsiString::npos);
    EXPECT_NE(first.find("Orientation = trVertical"), AnsiString::npos);

    TPanel copy(nullptr);
    ReadFormDescription(&copy, first, "bars.form");
    // Writing the read copy must give the same text, so every written property must read back to
    // the same stored value.
    EXPECT_EQ(WriteFormDescription(&copy), first);
    auto* h2 = dynamic_cast<TAdvTrackBar*>(copy.FindComponent("Exposure"));
    auto* v2 = dynamic_cast<TAdvTrackBar*>(copy.FindComponent("Gain"));
    ASSERT_NE(h2, nullptr);
    ASSERT_NE(v2, nullptr);
    EXPECT_EQ(h2->GetPosition(), 1200);
    EXPECT_EQ(h2->GetMax(), 5000);
    // The background image's bytes survive the round trip unchanged.
    EXPECT_EQ(h2->GetBackGround()->Bytes(), h->GetBackGround()->Bytes());
    EXPECT_EQ(v2->GetOrientation(), trVertical);
    // The read copy keeps width 30, because the orientation is read while loading and does not
    // swap the stored bounds.
    EXPECT_EQ(v2->GetWidth(), 30);
    EXPECT_EQ(v2->GetTrackLabel()->GetFormat(), "%d dB");
    // Loaded re-derives the thumb's size from its picture on the vertical bar.
    EXPECT_EQ(v2->GetThumb()->GetWidth(), 20);
    EXPECT_EQ(v2->GetThumb()->GetSize(), 12);
}

TEST(AdvTrackBarForm, StoredVersionStillLoads) {
    TPanel root(nullptr);
    // The form gives a Version value different from the built-in one; reading must not fail on it,
    // and dotted names set properties on the slider and track label.
    ReadFormDescription(&root,
                        "object Panel1: TPanel\n"
                        "  object Bar: TAdvTrackBar\n"
                        "    Max = 1000\n"
                        "    Position = 250\n"
                        "    Version = '2.9.0.0'\n"
                        "    Slider.Rounded = True\n"
                        "    TrackLabel.Position = lpBottomRight\n"
                        "  end\n"
                        "end\n",
                        "version.form");
    auto* bar = dynamic_cast<TAdvTrackBar*>(root.FindComponent("Bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetPosition(), 250);
    // The stored Version is accepted but ignored, as with SetVersion, while the rest of the bar's
    // properties still load.
    EXPECT_EQ(bar->GetVersion(), "1.0.0.0");
    EXPECT_TRUE(bar->GetSlider()->GetRounded());
    EXPECT_EQ(bar->GetTrackLabel()->GetPosition(), lpBottomRight);
}
