// Typed edit under extreme size and position values: the setters bound them, the label lands
// inside the coordinate range, the focus widening and the paint take them without overflow.
#include "common/PumpUntil.h"
#include "editing/AdvEdit.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>

namespace {

// One setter and getter pair: Value goes through Set, and Get must return Expected, the value
// after the setter bounds it.
struct TExtremeRow {
    const char* Name;
    std::function<void(TAdvEdit&, int)> Set;
    std::function<int(const TAdvEdit&)> Get;
    int Value;
    int Expected;
    bool Paints = true; // false: the control would be too large to grab its picture
};

// All bounds below are expressed in this coordinate limit.
constexpr int Lim = CoordinateLimit;

void SetMargin(TAdvEdit& e, int v) {
    e.SetLabelMargin(v);
}
int Margin(const TAdvEdit& e) {
    return e.GetLabelMargin();
}
void SetMarkerPos(TAdvEdit& e, int v) {
    e.SetErrorMarkerPos(v);
}
int MarkerPos(const TAdvEdit& e) {
    return e.GetErrorMarkerPos();
}
void SetMarkerLen(TAdvEdit& e, int v) {
    e.SetErrorMarkerLen(v);
}
int MarkerLen(const TAdvEdit& e) {
    return e.GetErrorMarkerLen();
}
void SetWidthInc(TAdvEdit& e, int v) {
    e.SetFocusWidthInc(v);
}
int WidthInc(const TAdvEdit& e) {
    return e.GetFocusWidthInc();
}
void SetLeftTo(TAdvEdit& e, int v) {
    e.SetLeft(v);
}
int LeftOf(const TAdvEdit& e) {
    return e.GetLeft();
}
void SetTopTo(TAdvEdit& e, int v) {
    e.SetTop(v);
}
int TopOf(const TAdvEdit& e) {
    return e.GetTop();
}
void SetWidthTo(TAdvEdit& e, int v) {
    e.SetWidth(v);
}
int WidthOf(const TAdvEdit& e) {
    return e.GetWidth();
}
void SetHeightTo(TAdvEdit& e, int v) {
    e.SetHeight(v);
}
int HeightOf(const TAdvEdit& e) {
    return e.GetHeight();
}
void SetRows(TAdvEdit& e, int v) {
    e.GetLookup()->SetDisplayCount(v);
}
int Rows(const TAdvEdit& e) {
    return e.GetLookup()->GetDisplayCount();
}

// Maxima bound to Lim, except lookup rows, which stop at Lim / 16. Minima bound to -Lim where a
// negative value is kept, and to 0 for marker position, marker length and lookup rows. Width and
// height are not painted.
const TExtremeRow ExtremeRows[] = {
    {"LabelMarginMax", SetMargin, Margin, INT_MAX, Lim},
    {"LabelMarginMin", SetMargin, Margin, INT_MIN, -Lim},
    {"ErrorMarkerPosMax", SetMarkerPos, MarkerPos, INT_MAX, Lim},
    {"ErrorMarkerPosMin", SetMarkerPos, MarkerPos, INT_MIN, 0},
    {"ErrorMarkerLenMax", SetMarkerLen, MarkerLen, INT_MAX, Lim},
    {"ErrorMarkerLenMin", SetMarkerLen, MarkerLen, INT_MIN, 0},
    {"FocusWidthIncMax", SetWidthInc, WidthInc, INT_MAX, Lim},
    {"FocusWidthIncMin", SetWidthInc, WidthInc, INT_MIN, -Lim},
    {"LeftMax", SetLeftTo, LeftOf, INT_MAX, Lim},
    {"LeftMin", SetLeftTo, LeftOf, INT_MIN, -Lim},
    {"TopMax", SetTopTo, TopOf, INT_MAX, Lim},
    {"TopMin", SetTopTo, TopOf, INT_MIN, -Lim},
    {"WidthMax", SetWidthTo, WidthOf, INT_MAX, Lim, false},
    {"HeightMax", SetHeightTo, HeightOf, INT_MAX, Lim, false},
    {"LookupRowsMax", SetRows, Rows, INT_MAX, Lim / 16},
    {"LookupRowsMin", SetRows, Rows, INT_MIN, 0},
};

class AdvEditExtremes : public testing::TestWithParam<TExtremeRow> {};

// Every label position with the value in place: the label stays within the coordinate range and
// the left positions end the label the margin's width left of the edit.
TEST_P(AdvEditExtremes, SetterBoundsAndLabelStaysInRange) {
    const TExtremeRow& r = GetParam();
    TForm form(nullptr);
    auto* edit = new TAdvEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(100, 50, 100, 21);
    edit->SetLabelCaption("Focal");
    r.Set(*edit, r.Value);
    EXPECT_EQ(r.Get(*edit), r.Expected);
    // Walks every label position as a contiguous enum range, from lpLeftTop to lpRighBottom.
    for (int p = lpLeftTop; p <= lpRighBottom; ++p) {
        edit->SetLabelPosition(static_cast<TLabelPosition>(p));
        const TLabel* label = edit->GetEditLabel();
        EXPECT_LE(std::abs(label->GetLeft()), Lim) << p;
        EXPECT_LE(std::abs(label->GetTop()), Lim) << p;
        const bool leftSide = p == lpLeftTop || p == lpLeftCenter || p == lpLeftBottom ||
                              p == lpLeftTopLeft || p == lpLeftCenterLeft || p == lpLeftBottomLeft;
        // Computed in long long, because Left and the margin can each be up to Lim in size, and
        // their difference may not fit. The exact position is checked only when it lies within the
        // limit.
        const long long wanted = static_cast<long long>(edit->GetLeft()) - edit->GetLabelMargin();
        if (leftSide && std::abs(wanted) < Lim) {
            EXPECT_EQ(label->GetLeft() + label->GetWidth(), wanted) << p;
        }
    }
}

// Focus arriving and leaving widens and narrows the edit back; the picture can be taken.
TEST_P(AdvEditExtremes, FocusAndPaintTakeTheValue) {
    const TExtremeRow& r = GetParam();
    // Rows marked not to paint pass without focus or grab.
    if (!r.Paints) return;
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 120);
    auto* edit = new TAdvEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(10, 10, 160, 24);
    auto* other = new TAdvEdit(&form);
    other->SetParent(&form);
    other->SetBounds(10, 60, 160, 24);
    edit->SetText("abcdef");
    // A marker length of 2 puts the error marker in the picture, so the paint goes through the
    // marker's range.
    edit->SetErrorMarkerLen(2);
    r.Set(*edit, r.Value);
    form.Show();
    // Width before focus. Focus widens the edit by FocusWidthInc, and moving focus to other must
    // bring back exactly this width.
    const int width = edit->GetWidth();
    edit->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return edit->Focused(); }));
    other->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return other->Focused(); }));
    EXPECT_EQ(edit->GetWidth(), width);
    // Lets pending paint messages run before grabbing, so the picture shows the finished paint.
    ProcessPendingMessages();
    std::unique_ptr<TBitmap> picture(edit->GrabImage());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), edit->GetWidth());
}

INSTANTIATE_TEST_SUITE_P(Table, AdvEditExtremes, testing::ValuesIn(ExtremeRows),
                         [](const testing::TestParamInfo<TExtremeRow>& i) {
                             return std::string(i.param.Name);
                         });

} // namespace
