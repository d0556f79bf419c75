// Glow and glass buttons partly outside their form show the same pixels as the same part of the
// whole button.
#include "office/AdvGlassButton.h"
#include "office/AdvGlowButton.h"

#include "../../common/PartlyShown.h"

#include <gtest/gtest.h>

namespace {

// Pairs a name for failure messages with a maker that builds the control on the form it is given.
struct TButtonCase {
    const char* Name;
    partly::TMaker Make;
};

// A plain glow button at the origin, 160 by 100, with its caption hidden.
TControl* Glow(TForm* form) {
    auto* b = new TAdvGlowButton(form);
    b->SetParent(form);
    b->SetShowCaption(false);
    b->SetBounds(0, 0, 160, 100);
    return b;
}

// Starts from the plain glow button and adds mirror colours, a border colour and rounded corners.
TControl* GlowMirror(TForm* form) {
    auto* b = static_cast<TAdvGlowButton*>(Glow(form));
    b->GetAppearance()->SetColor(0xF0D0B0);
    b->GetAppearance()->SetColorTo(0xC08040);
    b->GetAppearance()->SetColorMirror(0x804020);
    b->GetAppearance()->SetColorMirrorTo(0xF0E0C0);
    b->GetAppearance()->SetBorderColor(clNavy);
    b->SetRounded(true);
    return b;
}

TControl* Glass(TForm* form) {
    auto* b = new TAdvGlassButton(form);
    b->SetParent(form);
    b->SetShowCaption(false);
    b->SetBounds(0, 0, 160, 100);
    return b;
}

// Starts from the plain glass button and adds a 20-pixel corner radius and its own back and shine
// colours.
TControl* GlassRounded(TForm* form) {
    auto* b = static_cast<TAdvGlassButton*>(Glass(form));
    b->SetCornerRadius(20);
    b->SetBackColor(clNavy);
    b->SetShineColor(clYellow);
    return b;
}

const TButtonCase Cases[] = {
    {"Glow", Glow},
    {"GlowMirrorRounded", GlowMirror},
    {"Glass", Glass},
    {"GlassRounded", GlassRounded},
};

} // namespace

// Every case is tried at every offset; any non-zero difference is reported with both names.
TEST(OfficePartlyShown, TheShownPartIsThePartOfTheWholeButton) {
    for (const TButtonCase& c : Cases)
        for (const partly::TOffset& at : partly::Offsets)
            EXPECT_EQ(partly::Difference(c.Make, at, c.Name), 0) << c.Name << " " << at.Name;
}
