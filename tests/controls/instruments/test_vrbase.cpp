// Instrument base classes: palette, bevel frames, change links, the bitmap list and its stream,
// palette recolouring, and a form description holding the base-class controls.
#include "instruments/VrClasses.h"
#include "instruments/VrCounter.h"
#include "instruments/VrDigit.h"
#include "instruments/VrSysUtils.h"
#include "instruments/VrSystem.h"
#include "vcl/FormReader.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// A bitmap of one colour with a marker pixel, to tell bitmaps apart after a round trip.
std::unique_ptr<TBitmap> MakeBitmap(int w, int h, TColor fill, TColor marker) {
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetSize(w, h);
    TCanvas* c = bmp->GetCanvas();
    c->GetBrush()->SetColor(fill);
    c->FillRect(TRect(0, 0, w, h));
    // The marker at (1, 0) is the only pixel that can differ from the fill; round-trip tests read
    // it back to tell bitmaps apart.
    c->SetPixel(1, 0, marker);
    return bmp;
}

TColor Pixel(TBitmap& bmp, int x, int y) {
    // ColorToRGB turns system colour values into plain RGB, so a pixel compares equal to constants
    // such as clRed or a resolved clBtnFace.
    return ColorToRGB(bmp.GetCanvas()->GetPixel(x, y));
}

// ---------------------------------------------------------------------------------------------
// Palette and persistent updates

TEST(VrPalette, StartsGreenOnLimeAndPicksByIndex) {
    TVrPalette p;
    EXPECT_EQ(p.GetLow(), clGreen);
    EXPECT_EQ(p.GetHigh(), clLime);
    p.SetLow(clNavy);
    p.SetHigh(clYellow);
    EXPECT_EQ(p.GetColor(0), clNavy);
    // Any index of 0 or below picks Low; 1 and anything above it, such as 5, pick High.
    EXPECT_EQ(p.GetColor(-3), clNavy);
    EXPECT_EQ(p.GetColor(1), clYellow);
    EXPECT_EQ(p.GetColor(5), clYellow);
}

TEST(VrPalette, ChangesInsideOneUpdateFireOnceAtTheEnd) {
    TVrPalette p;
    int changes = 0;
    p.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &p);
        ++changes;
    };
    // Between BeginUpdate and EndUpdate the two setters fire no event; EndUpdate then fires one
    // for both.
    p.BeginUpdate();
    p.SetLow(clRed);
    p.SetHigh(clBlue);
    EXPECT_EQ(changes, 0);
    p.EndUpdate();
    EXPECT_EQ(changes, 1);
    // Same value: no change; a new one: one change.
    p.SetLow(clRed);
    EXPECT_EQ(changes, 1);
    p.SetHigh(clWhite);
    EXPECT_EQ(changes, 2);

    TVrPalette other;
    other.SetLow(clTeal);
    other.SetHigh(clMaroon);
    // Assign changes both colours yet fires a single event.
    p.Assign(&other);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(p.GetLow(), clTeal);
    EXPECT_EQ(p.GetHigh(), clMaroon);
}

// ---------------------------------------------------------------------------------------------
// Frames and bevels

TEST(VrSysUtils, RectangleHelpers) {
    EXPECT_EQ(MinIntVal(3, -2), -2);
    EXPECT_EQ(MaxIntVal(3, -2), 3);
    // BoundsToRect adds the size to the origin: (5, 6, 20, 10) gives right 5 + 20 = 25 and bottom
    // 6 + 10 = 16.
    const TRect r = BoundsToRect(5, 6, 20, 10);
    EXPECT_EQ(r, TRect(5, 6, 25, 16));
    EXPECT_EQ(WidthOf(r), 20);
    EXPECT_EQ(HeightOf(r), 10);
    EXPECT_TRUE(SameRect(r, TRect(5, 6, 25, 16)));
    EXPECT_FALSE(SameRect(r, TRect(5, 6, 25, 17)));
}

TEST(VrSysUtils, FrameEdgesAndCorners) {
    auto bmp = MakeBitmap(10, 8, clWhite, clWhite);
    // The rectangle's right and bottom are exclusive, so the frame lies on x 1..8 and y 1..6. Red
    // takes the top and left lines, blue takes the right and bottom ones, and blue wins at the
    // top-right and bottom-left corners.
    DrawFrame(bmp->GetCanvas(), TRect(1, 1, 9, 7), clRed, clBlue);
    struct Case {
        const char* name;
        int x, y;
        TColor expected;
    };
    const Case cases[] = {
        {"top-left corner", 1, 1, clRed},
        {"top edge", 5, 1, clRed},
        {"left edge", 1, 4, clRed},
        {"top-right corner", 8, 1, clBlue},
        {"right edge", 8, 4, clBlue},
        {"bottom edge", 4, 6, clBlue},
        {"bottom-left corner", 1, 6, clBlue},
        {"bottom-right corner", 8, 6, clBlue},
        {"inside", 4, 3, clWhite},
        {"outside right", 9, 4, clWhite},
        {"outside below", 4, 7, clWhite},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pixel(*bmp, c.x, c.y), c.expected) << c.name;
}

TEST(VrSysUtils, BevelFrameShrinksOncePerWidth) {
    auto bmp = MakeBitmap(12, 12, clWhite, clWhite);
    TRect r(0, 0, 12, 12);
    // Each of the three widths draws one frame and shrinks the rectangle by one pixel per side:
    // (0, 0, 12, 12) becomes (3, 3, 9, 9). The innermost frame lies on x 2 and x 9.
    DrawBevelFrame(bmp->GetCanvas(), r, clRed, clBlue, 3);
    EXPECT_EQ(r, TRect(3, 3, 9, 9));
    EXPECT_EQ(Pixel(*bmp, 2, 5), clRed);
    EXPECT_EQ(Pixel(*bmp, 9, 5), clBlue);
    EXPECT_EQ(Pixel(*bmp, 5, 5), clWhite);
}

TEST(VrBevel, DefaultBevelDrawsOutlineRaisedLoweredAndSpace) {
    auto bmp = MakeBitmap(20, 20, clWhite, clWhite);
    TVrBevel bevel;
    TRect r(0, 0, 20, 20);
    // The default bevel takes four pixels from each side: outline, raised frame, lowered frame and
    // one pixel of inner space, so 20 x 20 leaves (4, 4, 16, 16).
    bevel.Paint(bmp->GetCanvas(), r);
    // Black outline, raised outer (1), lowered inner (1), one pixel of inner space.
    EXPECT_EQ(r, TRect(4, 4, 16, 16));
    const TColor face = ColorToRGB(clBtnFace), shadow = ColorToRGB(clBtnShadow),
                 highlight = ColorToRGB(clBtnHighlight);
    struct Case {
        const char* name;
        int x, y;
        TColor expected;
    };
    const Case cases[] = {
        {"outline top", 10, 0, clBlack},        {"outline right", 19, 10, clBlack},
        {"outer raised top", 10, 1, highlight}, {"outer raised bottom", 10, 18, shadow},
        {"outer raised right", 18, 10, shadow}, {"inner lowered top", 10, 2, shadow},
        {"inner lowered left", 2, 10, shadow},  {"inner lowered bottom", 10, 17, highlight},
        {"inner space", 10, 3, face},           {"inner space right", 16 - 1 + 1, 10, face},
        {"inside untouched", 10, 10, clWhite},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pixel(*bmp, c.x, c.y), c.expected) << c.name;
}

// Paint on an invisible bevel leaves both the rectangle and the bitmap as they were; the first row
// and column stay white.
TEST(VrBevel, InvisibleBevelPaintsNothingAndKeepsTheRectangle) {
    auto bmp = MakeBitmap(20, 20, clWhite, clWhite);
    TVrBevel bevel;
    bevel.SetVisible(false);
    TRect r(0, 0, 20, 20);
    bevel.Paint(bmp->GetCanvas(), r);
    EXPECT_EQ(r, TRect(0, 0, 20, 20));
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Pixel(*bmp, i, 0), clWhite);
        EXPECT_EQ(Pixel(*bmp, 0, i), clWhite);
    }
}

TEST(VrBevel, OutlinesBorderAndAssign) {
    auto bmp = MakeBitmap(20, 20, clWhite, clWhite);
    TVrBevel bevel;
    int changes = 0;
    bevel.OnChange = [&](TObject*) { ++changes; };
    TVrBevel source;
    source.SetBorderWidth(2);
    source.SetBorderColor(clRed);
    source.SetOuterOutline(osInner);
    source.SetOuterStyle(TVrBevelStyle::bsLowered);
    source.SetInnerStyle(TVrBevelStyle::bsNone);
    source.SetInnerSpace(0);
    // Assign copies every setting from source and fires OnChange once.
    bevel.Assign(&source);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(bevel.GetBorderWidth(), 2);
    EXPECT_EQ(bevel.GetOuterStyle(), TVrBevelStyle::bsLowered);
    TRect r(0, 0, 20, 20);
    // Four pixels per side again: border width 2 gives two red frames, then the lowered outer
    // frame, then the outline drawn inside it because of osInner.
    bevel.Paint(bmp->GetCanvas(), r);
    // Two red border frames, the lowered outer frame, then the black outline inside it.
    EXPECT_EQ(r, TRect(4, 4, 16, 16));
    EXPECT_EQ(Pixel(*bmp, 10, 0), clRed);
    EXPECT_EQ(Pixel(*bmp, 10, 1), clRed);
    // A lowered frame puts shadow at the top (row 2) and highlight at the bottom (row 17).
    EXPECT_EQ(Pixel(*bmp, 10, 2), ColorToRGB(clBtnShadow));
    EXPECT_EQ(Pixel(*bmp, 10, 17), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(Pixel(*bmp, 10, 3), clBlack);
    EXPECT_EQ(Pixel(*bmp, 16 - 1 + 1, 10), clBlack);
}

// ---------------------------------------------------------------------------------------------
// Control bases

TEST(VrControls, HandCursorIsApplicationCursor99) {
    // A counter is made before the cursor is read; the test then expects cursor 99 to be
    // registered with Screen and to differ from the default cursor.
    TVrCounter counter(nullptr);
    EXPECT_EQ(crVrHandPoint, 99);
    EXPECT_NE(Screen->GetCursors(crVrHandPoint), nullptr);
    EXPECT_NE(Screen->GetCursors(crVrHandPoint), Screen->GetCursors(crDefault));
}

TEST(VrControls, EnterAndLeaveFireTheirEventsOnce) {
    TVrCounter counter(nullptr);
    int enters = 0, leaves = 0;
    counter.OnMouseEnter = [&](TObject*) { ++enters; };
    counter.OnMouseLeave = [&](TObject*) { ++leaves; };
    // Perform sends each message straight to the control, and each event must fire exactly once.
    counter.Perform(CM_MOUSEENTER);
    counter.Perform(CM_MOUSELEAVE);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(leaves, 1);
}

TEST(VrControls, LockedUpdatesKeepTheImageStaleUntilTheEnd) {
    TVrDigitGroup group(nullptr);
    // GetImage brings the image up to date, so the stale flag starts out clear.
    group.GetImage();
    EXPECT_FALSE(group.ImageStale());
    group.BeginUpdate();
    group.SetValue(3);
    // While updates are locked, changes leave the image stale. The first GetImage after EndUpdate
    // rebuilds it for the two digits and clears the flag.
    group.SetDigits(2);
    EXPECT_TRUE(group.UpdatesLocked());
    EXPECT_TRUE(group.ImageStale());
    group.EndUpdate();
    EXPECT_FALSE(group.UpdatesLocked());
    EXPECT_EQ(group.GetImage()->GetWidth(), 120);
    EXPECT_FALSE(group.ImageStale());
}

// A windowed image control that draws a red square into its image.
class TSquareControl : public TVrCustomImageControl {
public:
    using TVrCustomImageControl::TVrCustomImageControl;

protected:
    void Paint() override {
        // The bitmap is cleared before drawing, then the base Paint runs last, so the red square
        // is already in the image when the base class copies it to the screen.
        ClearBitmapCanvas();
        BitmapCanvas()->GetBrush()->SetColor(clRed);
        // FillRect excludes right and bottom, so the square covers pixels 2..5 on both axes.
        BitmapCanvas()->FillRect(TRect(2, 2, 6, 6));
        TVrCustomImageControl::Paint();
    }
};

TEST(VrControls, CustomImageControlCopiesItsImageToTheScreen) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetClientWidth(40);
    form->SetClientHeight(30);
    auto* control = new TSquareControl(form.get());
    control->SetParent(form.get());
    // The grab is taken from the control itself: (3, 3) falls in the square and (10, 5) in the
    // lime background. The image is as wide as the control, 20.
    control->SetBounds(5, 5, 20, 10);
    control->SetColor(clLime);
    EXPECT_EQ(control->GetVersion(), "1.4.5");
    form->Show();
    std::unique_ptr<TBitmap> shot(control->GrabImage());
    EXPECT_EQ(Pixel(*shot, 3, 3), clRed);
    EXPECT_EQ(Pixel(*shot, 10, 5), clLime);
    EXPECT_EQ(control->BitmapImage()->GetWidth(), 20);
}

// ---------------------------------------------------------------------------------------------
// Shared components and links

TEST(VrSharedComponent, NotifiesLinksInOrderAndForgetsDestroyedOnes) {
    TVrSharedComponent shared(nullptr);
    std::vector<int> calls;
    TVrChangeLink a, b;
    auto c = std::make_unique<TVrChangeLink>();
    a.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &shared);
        calls.push_back(1);
    };
    b.OnChange = [&](TObject*) { calls.push_back(2); };
    c->OnChange = [&](TObject*) { calls.push_back(3); };
    // Links are inserted b, a, c, and NotifyClients calls them in that order, giving 2, 1, 3.
    shared.InsertLink(&b);
    shared.InsertLink(&a);
    shared.InsertLink(c.get());
    EXPECT_EQ(a.GetSender(), &shared);
    shared.NotifyClients();
    EXPECT_EQ(calls, (std::vector<int>{2, 1, 3}));

    // Destroying a link takes it out of its component's list, leaving 2. RemoveLink also clears
    // the removed link's sender.
    c.reset(); // a destroyed link leaves its sender
    EXPECT_EQ(shared.LinkCount(), 2);
    shared.RemoveLink(&b);
    EXPECT_EQ(b.GetSender(), nullptr);
    calls.clear();
    shared.NotifyClients();
    EXPECT_EQ(calls, (std::vector<int>{1}));
}

TEST(VrSharedComponent, DestroyedComponentClearsItsLinks) {
    TVrChangeLink link;
    {
        // When the component goes out of scope it clears the sender of every link still inserted.
        TVrSharedComponent shared(nullptr);
        shared.InsertLink(&link);
        EXPECT_EQ(link.GetSender(), &shared);
    }
    EXPECT_EQ(link.GetSender(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Bitmap list

TEST(VrBitmaps, StreamRoundTripKeepsBitmapsAndOrder) {
    TVrBitmaps list;
    auto red = MakeBitmap(9, 17, clRed, clWhite);
    auto blue = MakeBitmap(17, 9, clBlue, clYellow);
    EXPECT_EQ(list.Add(red.get()), 0);
    EXPECT_EQ(list.Add(blue.get()), 1);

    TMemoryStream stream;
    // The signature fills bytes 0 to 3, and the count of 2 starts at byte 4.
    list.SaveToStream(stream);
    const auto* bytes = static_cast<const unsigned char*>(stream.Memory());
    ASSERT_GE(stream.GetSize(), 8);
    EXPECT_EQ(bytes[0], 0x62);
    EXPECT_EQ(bytes[1], 0x54);
    EXPECT_EQ(bytes[2], 0x35);
    EXPECT_EQ(bytes[3], 0x00);
    EXPECT_EQ(bytes[4], 2);
    EXPECT_EQ(bytes[12], 'B'); // the first bitmap's file after its 32-bit length
    EXPECT_EQ(bytes[13], 'M');

    TVrBitmaps back;
    int changes = 0;
    back.OnChange = [&](TObject*) { ++changes; };
    stream.SetPosition(0);
    // Loading the whole list fires OnChange once, not once per bitmap.
    back.LoadFromStream(stream);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back[0]->GetWidth(), 9);
    EXPECT_EQ(back[0]->GetHeight(), 17);
    EXPECT_EQ(Pixel(*back[0], 0, 0), clRed);
    EXPECT_EQ(Pixel(*back[0], 1, 0), clWhite);
    EXPECT_EQ(back[1]->GetWidth(), 17);
    EXPECT_EQ(Pixel(*back[1], 3, 3), clBlue);
    EXPECT_EQ(Pixel(*back[1], 1, 0), clYellow);
    // Indexes outside 0..Count - 1 give nullptr rather than failing.
    EXPECT_EQ(back[-1], nullptr);
    EXPECT_EQ(back[2], nullptr);
}

TEST(VrBitmaps, WrongSignatureIsInvalidFileFormatAndLeavesTheListEmpty) {
    TVrBitmaps list;
    auto bmp = MakeBitmap(4, 4, clRed, clRed);
    list.Add(bmp.get());
    TMemoryStream stream;
    // The junk begins like a single bitmap file, not like the list's signature, so loading rejects
    // it.
    const unsigned char junk[] = {'B', 'M', 0, 0, 1, 0, 0, 0};
    stream.WriteBuffer(junk, sizeof junk);
    stream.SetPosition(0);
    try {
        list.LoadFromStream(stream);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Invalid file format");
    }
    // A failed load still leaves the list empty, though it held one bitmap before.
    EXPECT_EQ(list.Count(), 0);

    // A stream too short even for the signature is the same error.
    TMemoryStream empty;
    // A stream with no bytes at all raises EReadError while the signature is read.
    EXPECT_THROW(list.LoadFromStream(empty), EReadError);
}

TEST(VrBitmaps, FileRoundTripAndAssign) {
    TVrBitmaps list;
    auto a = MakeBitmap(5, 5, clLime, clRed);
    list.Add(a.get());
    char path[] = "/tmp/vrbitmapsXXXXXX";
    // mkstemp creates a unique file from the XXXXXX template. The descriptor is closed at once so
    // SaveToFile can write by path, and the file is removed before the checks that might stop the
    // test.
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    list.SaveToFile(path);
    TVrBitmaps back;
    back.LoadFromFile(path);
    std::remove(path);
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(Pixel(*back[0], 1, 0), clRed);

    TVrBitmaps copy;
    copy.Add(a.get());
    copy.Add(a.get());
    // Assign replaces the contents rather than appending: two bitmaps become the one in back.
    // Assign(nullptr) empties the list.
    copy.Assign(&back);
    EXPECT_EQ(copy.Count(), 1);
    copy.Assign(nullptr);
    EXPECT_EQ(copy.Count(), 0);
}

TEST(VrBitmapList, ChangesReachOnChangeAndLinkedControls) {
    TVrBitmapList list(nullptr);
    EXPECT_EQ(list.GetVersion(), "1.4.5");
    int events = 0, links = 0;
    list.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &list);
        ++events;
    };
    TVrChangeLink link;
    link.OnChange = [&](TObject*) { ++links; };
    list.InsertLink(&link);
    auto bmp = MakeBitmap(3, 3, clRed, clRed);
    // Adding through GetBitmaps reaches both the list's OnChange and every inserted link, once
    // each; Clear does so once more.
    list.GetBitmaps()->Add(bmp.get());
    EXPECT_EQ(events, 1);
    EXPECT_EQ(links, 1);
    EXPECT_NE(list.GetBitmap(0), nullptr);
    EXPECT_EQ(list.GetBitmap(1), nullptr);
    EXPECT_EQ(list.GetBitmap(-1), nullptr);
    list.GetBitmaps()->Clear();
    EXPECT_EQ(events, 2);
    EXPECT_EQ(links, 2);
}

// ---------------------------------------------------------------------------------------------
// Palette recolouring

TEST(VrSystem, RecolouringSwapsWithoutCascade) {
    // Grey and silver become the palette's colours; the palette maps them onto each other, so a
    // cascading replacement would turn everything into one colour.
    const TColor grey = 0x808080, silver = 0xC0C0C0;
    auto bmp = MakeBitmap(4, 1, clBlack, clBlack);
    TCanvas* c = bmp->GetCanvas();
    c->SetPixel(0, 0, grey);
    c->SetPixel(1, 0, silver);
    c->SetPixel(2, 0, clRed);
    TVrPalette palette;
    palette.SetLow(silver);
    palette.SetHigh(grey);
    // Grey maps to Low (silver) and silver to High (grey) in one pass. Replacing one colour after
    // the other would turn the first pixel silver and then grey again.
    ChangePaletteColors(bmp.get(), &palette, grey, silver);
    struct Case {
        const char* name;
        int x;
        TColor expected;
    };
    const Case cases[] = {
        {"grey becomes Low", 0, silver},
        {"silver becomes High", 1, grey},
        {"other colour stays", 2, clRed},
        {"black stays", 3, clBlack},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Pixel(*bmp, k.x, 0), k.expected) << k.name;
}

TEST(VrSystem, RecolouringResolvesSystemColours) {
    auto bmp = MakeBitmap(2, 1, ColorToRGB(clBtnFace), ColorToRGB(clBtnFace));
    TVrPalette palette;
    palette.SetLow(clBtnShadow);
    // The bitmap holds the resolved RGB of clBtnFace, while the system colour itself is passed.
    // The pixel is matched and recoloured to Low, showing that both the matched colour and the
    // palette colour are resolved first.
    ChangePaletteColors(bmp.get(), &palette, clBtnFace, clWhite);
    EXPECT_EQ(Pixel(*bmp, 0, 0), ColorToRGB(clBtnShadow));
}

// ---------------------------------------------------------------------------------------------
// Form descriptions

class TInstrumentForm : public TForm {
    // The class is declared to the form reader here; VCL_REGISTER_CLASS below binds the fields and
    // handlers by name.
    VCL_DECLARE_CLASS(TInstrumentForm, TForm)
public:
    explicit TInstrumentForm(TComponent* owner) : TForm(owner) {}
    // The three pointers stay null until ReadFormDescription creates the objects named Counter1,
    // Digits1 and Bitmaps1 and binds them.
    TVrCounter* Counter1 = nullptr;
    TVrDigitGroup* Digits1 = nullptr;
    TVrBitmapList* Bitmaps1 = nullptr;
    int Changes = 0;
    void Counter1Change(TObject*) { ++Changes; }
    void Digits1Change(TObject*) { ++Changes; }
    void Bitmaps1Change(TObject*) { ++Changes; }
};

// Bitmaps holds two 2 x 1 pictures; the counter's own strip holds ten 1 x 2 cells. The objects'
// lines are written as the writer writes them (with AutoSize the counter's size is its row's).
AnsiString InstrumentFormText() {
    TVrBitmaps bitmaps;
    // Two 2 x 1 bitmaps, red and blue, with white and yellow markers; the yellow one is read back
    // from Bitmaps1 later.
    bitmaps.Add(MakeBitmap(2, 1, clRed, clWhite).get());
    bitmaps.Add(MakeBitmap(2, 1, clBlue, clYellow).get());
    TVrBitmapList holder(nullptr);
    // The hex data comes from the stored properties of real objects, so the text matches what the
    // writer produces byte for byte.
    holder.GetBitmaps()->Assign(&bitmaps);
    TVrCounter counter(nullptr);
    // A 10 x 2 strip holds ten 1 x 2 cells.
    auto strip = MakeBitmap(10, 2, clNavy, clAqua);
    counter.SetBitmap(strip.get());
    auto hex = [](const TPropValue& v) {
        AnsiString s;
        char b[3];
        for (std::size_t i = 0; i < v.Bytes.size(); ++i) {
            // The lambda writes 32 bytes per line, each line starting on a new line indented six
            // spaces, with two uppercase hex digits per byte.
            if (i % 32 == 0) s += "\n      ";
            std::snprintf(b, sizeof b, "%02X", v.Bytes[i]);
            s += b;
        }
        return s;
    };
    AnsiString bitmapsHex, stripHex;
    for (const TPropItem& p : Vcl::StoredProperties(&holder))
        if (p.first == "Bitmaps") bitmapsHex = hex(p.second);
    for (const TPropItem& p : Vcl::StoredProperties(&counter))
        if (p.first == "Bitmap.Data") stripHex = hex(p.second);
    return "object InstrumentForm: TInstrumentForm\n"
           "  Left = 0\n"
           "  Top = 0\n"
           "  object Counter1: TVrCounter\n"
           "    Left = 8\n"
           "    Top = 8\n"
           "    Width = 10\n"
           "    Height = 2\n"
           "    Color = clBlack\n"
           "    ParentColor = False\n"
           "    Font.Height = -11\n"
           "    Font.Name = 'Tahoma'\n"
           "    AutoSize = True\n"
           "    Transparent = True\n"
           "    Value = 42\n"
           "    Digits = 4\n"
           "    Spacing = 2\n"
           "    Stretch = True\n"
           "    Bitmap.Data = {" +
           stripHex +
           "}\n"
           "    OnChange = Counter1Change\n"
           "  end\n"
           "  object Digits1: TVrDigitGroup\n"
           "    Left = 8\n"
           "    Top = 40\n"
           "    Width = 100\n"
           "    Height = 30\n"
           "    Color = clNavy\n"
           "    ParentColor = False\n"
           "    Font.Height = -11\n"
           "    Font.Name = 'Tahoma'\n"
           "    Value = 1.5\n"
           "    Digits = 5\n"
           "    Decimals = 2\n"
           "    Palette.Low = clMaroon\n"
           "    Palette.High = clRed\n"
           "    ActiveOnly = True\n"
           "    LeadingZero = False\n"
           "    OutlineColor = clGray\n"
           "    OnChange = Digits1Change\n"
           "  end\n"
           "  object Bitmaps1: TVrBitmapList\n"
           "    Bitmaps = {" +
           bitmapsHex +
           "}\n"
           "    OnChange = Bitmaps1Change\n"
           "  end\n"
           "end\n";
}

} // namespace

VCL_REGISTER_CLASS(TInstrumentForm) {
    // The names registered here must match the object and handler names in the description;
    // OnChange = Counter1Change is resolved through them.
    b.Field("Counter1", &TInstrumentForm::Counter1)
        .Field("Digits1", &TInstrumentForm::Digits1)
        .Field("Bitmaps1", &TInstrumentForm::Bitmaps1)
        .Handler("Counter1Change", &TInstrumentForm::Counter1Change)
        .Handler("Digits1Change", &TInstrumentForm::Digits1Change)
        .Handler("Bitmaps1Change", &TInstrumentForm::Bitmaps1Change);
}

namespace {

TEST(VrForms, DescriptionSetsEveryPropertyAndWritesBackUnchanged) {
    const AnsiString text = InstrumentFormText();
    auto form = std::make_unique<TInstrumentForm>(nullptr);
    // The file name is passed along with the description text.
    ReadFormDescription(form.get(), text, "Instruments.form");
    ASSERT_NE(form->Counter1, nullptr);
    ASSERT_NE(form->Digits1, nullptr);
    ASSERT_NE(form->Bitmaps1, nullptr);

    TVrCounter* counter = form->Counter1;
    EXPECT_EQ(counter->GetValue(), 42);
    EXPECT_EQ(counter->GetDigits(), 4);
    EXPECT_EQ(counter->GetSpacing(), 2);
    EXPECT_TRUE(counter->GetStretch());
    EXPECT_TRUE(counter->GetTransparent());
    EXPECT_FALSE(counter->HasDefaultBitmap());
    EXPECT_EQ(counter->GetBitmap()->GetWidth(), 10);
    // AutoSize: four 1-pixel cells and three gaps of 2, one cell high.
    EXPECT_EQ(counter->GetWidth(), 10);
    EXPECT_EQ(counter->GetHeight(), 2);
    EXPECT_EQ(counter->GetVersion(), "1.4.5");

    TVrDigitGroup* digits = form->Digits1;
    EXPECT_DOUBLE_EQ(digits->GetValue(), 1.5);
    EXPECT_EQ(digits->GetDigits(), 5);
    EXPECT_EQ(digits->GetDecimals(), 2);
    EXPECT_EQ(digits->GetPalette()->GetLow(), clMaroon);
    EXPECT_EQ(digits->GetPalette()->GetHigh(), clRed);
    EXPECT_TRUE(digits->GetActiveOnly());
    EXPECT_FALSE(digits->GetLeadingZero());
    EXPECT_EQ(digits->GetOutlineColor(), clGray);

    ASSERT_EQ(form->Bitmaps1->Count(), 2);
    EXPECT_EQ(Pixel(*form->Bitmaps1->GetBitmap(1), 1, 0), clYellow);

    // The events are bound to the form's handlers.
    const int before = form->Changes;
    // Each SetValue fires the bound handler, adding one to Changes. The values are then set back
    // to 42 and 1.5 so the written text can equal the text that was read.
    counter->SetValue(43);
    digits->SetValue(2.5);
    EXPECT_EQ(form->Changes, before + 2);
    counter->SetValue(42);
    digits->SetValue(1.5);

    // The objects come back exactly as they were read (the form itself adds TForm's own lines).
    const AnsiString written = WriteFormDescription(form.get());
    // The comparison starts at Counter1 because the writer puts TForm's own lines before the
    // objects.
    const std::size_t from = text.find("  object Counter1");
    const std::size_t at = written.find("  object Counter1");
    ASSERT_NE(at, AnsiString::npos) << written;
    EXPECT_EQ(written.substr(at), text.substr(from));

    auto again = std::make_unique<TInstrumentForm>(nullptr);
    // Reading the written text and writing it again must give the same text.
    ReadFormDescription(again.get(), written, "Written.form");
    EXPECT_EQ(WriteFormDescription(again.get()), written);
}

TEST(VrForms, DefaultsAreNotWritten) {
    auto form = std::make_unique<TInstrumentForm>(nullptr);
    auto* counter = new TVrCounter(form.get());
    counter->SetName("Counter1");
    auto* list = new TVrBitmapList(form.get());
    list->SetName("Bitmaps1");
    // Nothing has been set, so none of these property names may appear in what is written.
    const AnsiString written = WriteFormDescription(form.get());
    for (const char* absent : {"Bitmaps =", "Bitmap.Data", "Version", "Digits", "Value"})
        EXPECT_EQ(written.find(absent), AnsiString::npos) << absent;
    // Reading it back gives an empty list and the built-in strip.
    auto again = std::make_unique<TInstrumentForm>(nullptr);
    ReadFormDescription(again.get(), written, "Defaults.form");
    EXPECT_EQ(again->Bitmaps1->Count(), 0);
    // Reading back without Bitmap.Data leaves the counter with its built-in strip, 90 pixels wide,
    // and the list empty.
    EXPECT_TRUE(again->Counter1->HasDefaultBitmap());
    EXPECT_EQ(again->Counter1->GetBitmap()->GetWidth(), 90);
}

} // namespace
