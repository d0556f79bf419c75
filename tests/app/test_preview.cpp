// Preview painter: mirroring, nearest-pixel zoom, the overlay box, and PaintFrame's zoom, levels,
// centring, throttle hand-shake and single application of mirror and levels per frame.
#include "Globals.h"
#include "ImgCalc.h"
#include "MemoryCapture.h"
#include "capture_test_support.h"
#include "preview.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// The bitmap is 24-bit, each pixel stored as bytes B, G, R, so x is scaled by 3 and the bytes are
// reversed into RGB.
TColor PixelAt(TBitmap& bitmap, int x, int y) {
    const BYTE* p = static_cast<const BYTE*>(bitmap.ScanLine(y)) + 3 * x;
    return static_cast<TColor>(RGB(p[2], p[1], p[0]));
}

void SetPixelAt(TBitmap& bitmap, int x, int y, TColor c) {
    BYTE* p = static_cast<BYTE*>(bitmap.ScanLine(y)) + 3 * x;
    p[0] = GetBValue(c);
    p[1] = GetGValue(c);
    p[2] = GetRValue(c);
}

std::unique_ptr<TBitmap> NewBitmap(int w, int h) {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(w, h);
    return b;
}

// Each column gets its own red value, so a flip is visible: after mirroring, x=0 holds the red of
// x=2, which is 20.
TEST(MirrorBitmap, SwapsEachRowLeftToRight) {
    auto bitmap = NewBitmap(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            SetPixelAt(*bitmap, x, y, RGB(x * 10, y * 10, 1));
    MirrorBitmap(bitmap.get());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(PixelAt(*bitmap, x, y), static_cast<TColor>(RGB((2 - x) * 10, y * 10, 1)));
    MirrorBitmap(nullptr); // ignored
}

// zoom is a percentage of the source size.
struct StretchCase {
    const char* name;
    int sourceWidth, sourceHeight, zoom;
};

class StretchBitmapTest : public testing::TestWithParam<StretchCase> {};

TEST_P(StretchBitmapTest, EachPixelComesFromItsNearestSourcePixel) {
    const StretchCase& c = GetParam();
    auto source = NewBitmap(c.sourceWidth, c.sourceHeight);
    for (int y = 0; y < c.sourceHeight; ++y)
        for (int x = 0; x < c.sourceWidth; ++x)
            SetPixelAt(*source, x, y, RGB(x, y, (x + y) & 0xFF));
    // The destination is source size times zoom over 100, rounded down; for example, 64x48 at 25
    // gives 16x12.
    const int w = c.sourceWidth * c.zoom / 100, h = c.sourceHeight * c.zoom / 100;
    auto destination = NewBitmap(w, h);
    StretchBitmap(*source, *destination);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The expected source pixel is floor(x*sourceWidth/w); at 400 percent, w=256 and x=5
            // give 5*64/256=1.
            const int sx = x * c.sourceWidth / w, sy = y * c.sourceHeight / h;
            ASSERT_EQ(PixelAt(*destination, x, y), static_cast<TColor>(RGB(sx, sy, (sx + sy) & 0xFF)))
                << x << "," << y;
        }
}

TEST_P(StretchBitmapTest, WithLevelsEachByteIsMappedAndTheSourceKept) {
    const StretchCase& c = GetParam();
    auto source = NewBitmap(c.sourceWidth, c.sourceHeight);
    for (int y = 0; y < c.sourceHeight; ++y)
        for (int x = 0; x < c.sourceWidth; ++x)
            SetPixelAt(*source, x, y, RGB(x * 3, y * 5, (x + y) & 0xFF));
    const int w = c.sourceWidth * c.zoom / 100, h = c.sourceHeight * c.zoom / 100;
    auto destination = NewBitmap(w, h);
    // BuildContrastTable(30, 90) fills ContrastTable, and with the levels flag set, StretchBitmap
    // passes each byte through that table.
    BuildContrastTable(30, 90);
    StretchBitmap(*source, *destination, true);
    const auto map = [](int v) { return ContrastTable[v & 0xFF]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int sx = x * c.sourceWidth / w, sy = y * c.sourceHeight / h;
            ASSERT_EQ(PixelAt(*destination, x, y),
                      static_cast<TColor>(RGB(map(sx * 3), map(sy * 5), map((sx + sy) & 0xFF))))
                << x << "," << y;
        }
    // Pixel (5,7) was written as RGB(15, 35, 12) (5*3, 7*5, 5+7), so an unchanged value shows that
    // the mapping went only to the destination.
    EXPECT_EQ(PixelAt(*source, 5, 7), static_cast<TColor>(RGB(15, 35, 12))) << "the source keeps its values";
}

// The zooms run from 25 to 400 percent, covering shrinking, copying and enlarging.
INSTANTIATE_TEST_SUITE_P(Zooms, StretchBitmapTest,
                         testing::Values(StretchCase{"quarter", 64, 48, 25}, StretchCase{"half", 64, 48, 50},
                                         StretchCase{"same", 64, 48, 100}, StretchCase{"double", 64, 48, 200},
                                         StretchCase{"fourfold", 64, 48, 400}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Overlay box

class OverlayDrawTest : public testing::Test {
protected:
    void SetUp() override {
        // A lime background makes any pixel the overlay did not touch detectable.
        bitmap = NewBitmap(200, 60);
        bitmap->GetCanvas()->GetBrush()->SetColor(clLime);
        bitmap->GetCanvas()->FillRect(TRect(0, 0, 200, 60));
        TOverlaySettings settings;
        settings.BackColor = clRed;
        SetOverlaySettings(settings);
    }
    void TearDown() override {
        // TearDown resets the overlay globals so that later tests start with defaults.
        OverlayVisible = 0;
        SetOverlaySettings(TOverlaySettings{});
    }
    std::unique_ptr<TBitmap> bitmap;
};

TEST_F(OverlayDrawTest, NothingIsDrawnWhileTheOverlayIsHidden) {
    OverlayVisible = 0;
    DrawOverlayText(bitmap.get(), "21:05:07");
    // Sampling every third pixel is enough to catch any drawn box.
    for (int y = 0; y < 60; y += 3)
        for (int x = 0; x < 200; x += 3)
            ASSERT_EQ(PixelAt(*bitmap, x, y), clLime);
    DrawOverlayText(nullptr, "x"); // no bitmap: ignored
}

TEST_F(OverlayDrawTest, AnEmptyTextStillDrawsTheBoxOfTheFontHeight) {
    OverlayVisible = 1;
    // With empty text, the box has zero text width: its border runs from x 10 to 13 and from y 8
    // to 11 plus the text height.
    DrawOverlayText(bitmap.get(), "");
    const int th = bitmap->GetCanvas()->TextHeight("");
    ASSERT_GT(th, 0);
    EXPECT_EQ(PixelAt(*bitmap, 10, 8), clBlack) << "border in the pen colour";
    EXPECT_EQ(PixelAt(*bitmap, 12, 10), clRed) << "filled with the background colour";
    EXPECT_EQ(PixelAt(*bitmap, 13, 11 + th), clBlack) << "bottom right corner of the box";
    EXPECT_EQ(PixelAt(*bitmap, 14, 10), clLime) << "the box ends before x 14";
    EXPECT_EQ(PixelAt(*bitmap, 12, 12 + th), clLime) << "the box ends before y 12 + text height";
    EXPECT_EQ(PixelAt(*bitmap, 9, 10), clLime);
}

TEST_F(OverlayDrawTest, TheBoxFitsTheTextInTheOverlayFont) {
    OverlayVisible = 1;
    TOverlaySettings settings = GetOverlaySettings();
    settings.FontSize = 20;
    SetOverlaySettings(settings);
    DrawOverlayText(bitmap.get(), "12:00");
    TCanvas* canvas = bitmap->GetCanvas();
    // DrawOverlayText leaves the overlay font on the canvas, so the extent measured next matches
    // the drawn text.
    EXPECT_EQ(canvas->GetFont()->GetName(), "Courier New");
    EXPECT_EQ(canvas->GetFont()->GetSize(), 20);
    const TSize extent = canvas->TextExtent("12:00");
    // The right edge lies at text width plus 13, the same offset as the empty box.
    EXPECT_EQ(PixelAt(*bitmap, extent.cx + 13, 10), clBlack) << "right edge";
    EXPECT_EQ(PixelAt(*bitmap, extent.cx + 14, 10), clLime);
    EXPECT_EQ(PixelAt(*bitmap, 11, extent.cy + 11), clBlack) << "bottom edge";
}

// ---- PaintFrame

class PaintFrameTest : public testing::Test {
protected:
    void SetUp() override {
        // CreateFrameSemaphores sets up the semaphores for the sensor size.
        CreateFrameSemaphores(SensorWidth, SensorHeight);
        // Draining every pending count lets the tests see whether a single paint releases the
        // semaphore.
        while (WaitForSingleObject(PreviewSemaphore, 0) == WAIT_OBJECT_0) {
        }
        form = std::make_unique<TForm>(nullptr);
        // The 800x600 borderless scroll box sits inside a larger form, so centring is computed
        // against the box alone.
        form->SetBounds(0, 0, 1000, 800);
        box = new TScrollBox(form.get());
        box->SetParent(form.get());
        box->SetBorderStyle(bsNone);
        box->SetBounds(0, 0, 800, 600);
        image = new TImage(box);
        image->SetParent(box);
        // The 2048x1536 starting picture lets a test detect that nothing was repainted.
        image->GetPicture()->SetGraphic(NewBitmap(2048, 1536).get());
        painter.Initialize();
        // Initialize runs first; then the painter is pointed at the image and box it must size and
        // place.
        painter.Image = image;
        painter.ScrollBox = box;
        OverlayVisible = 0;
    }

    void TearDown() override { PreviewPending = -1; }

    // A converted frame of the given size, every pixel the value, and a pending paint.
    void NewFrame(int w, int h, BYTE value) {
        // NewFrame allocates a raw frame, fills it, converts it into the preview buffer, frees the
        // raw frame, and marks a paint as pending.
        ImageLst* frame = AllocFrame(w, h, "");
        std::memset(frame->Data, value, static_cast<std::size_t>(w) * h);
        ConvertFrameToPreview(*frame, false);
        FreeFrame(frame);
        PreviewPending = 1;
    }

    TBitmap* Display() { return image->GetPicture()->GetBitmap(); }

    std::unique_ptr<TForm> form;
    TScrollBox* box = nullptr;
    TImage* image = nullptr;
    TPREVIEW painter;
};

// With PreviewPending at -1, PaintFrame returns without resizing the picture or releasing the
// semaphore.
TEST_F(PaintFrameTest, NothingHappensWithoutAPendingPaint) {
    NewFrame(64, 48, 10);
    PreviewPending = -1;
    painter.PaintFrame();
    EXPECT_EQ(Display()->GetWidth(), 2048);
    EXPECT_EQ(WaitForSingleObject(PreviewSemaphore, 0), WAIT_TIMEOUT);
}

TEST_F(PaintFrameTest, ZoomQuarterOfAFullFrameIsCentredInTheScrollBox) {
    NewFrame(2048, 1536, 90);
    painter.Zoom = 25;
    painter.PaintFrame();
    EXPECT_EQ(Display()->GetWidth(), 512);
    EXPECT_EQ(Display()->GetHeight(), 384);
    EXPECT_EQ(image->GetWidth(), 512);
    EXPECT_EQ(image->GetHeight(), 384);
    // The image is centred in the client area; with an 800x600 client that puts it at 144, 108.
    EXPECT_EQ(image->GetLeft(), (box->GetClientWidth() - 512) / 2);
    EXPECT_EQ(image->GetTop(), (box->GetClientHeight() - 384) / 2);
    EXPECT_EQ(PixelAt(*Display(), 100, 100), static_cast<TColor>(RGB(90, 90, 90)));
    // The paint is over: the hand-shake is released.
    EXPECT_EQ(PreviewPending, -1);
    EXPECT_EQ(WaitForSingleObject(PreviewSemaphore, 0), WAIT_OBJECT_0);
}

TEST_F(PaintFrameTest, ZoomFourfoldIsLargerThanTheBoxAndStartsAtItsOrigin) {
    // The first paint at 25 percent moves the image off the origin, so the later check at 0 is
    // meaningful.
    NewFrame(640, 480, 90);
    painter.Zoom = 25;
    painter.PaintFrame();
    ASSERT_GT(image->GetLeft(), 0);
    NewFrame(640, 480, 90);
    painter.Zoom = 400;
    painter.PaintFrame();
    // At 400 percent, 640x480 becomes 2560x1920, larger than the box, so the image starts at 0, 0
    // and the box scrolls.
    EXPECT_EQ(Display()->GetWidth(), 2560);
    EXPECT_EQ(Display()->GetHeight(), 1920);
    EXPECT_EQ(image->GetLeft(), 0);
    EXPECT_EQ(image->GetTop(), 0);
}

TEST_F(PaintFrameTest, LevelsMapTheFrameOnce) {
    NewFrame(64, 48, 3);
    painter.BlackLevel = 0;
    painter.WhiteLevel = 10;
    painter.PaintFrame();
    // 255 / 10 * 3 = 76.5, to the even 76.
    EXPECT_EQ(PixelAt(*Display(), 10, 10), static_cast<TColor>(RGB(76, 76, 76)));
    // A paint without a new frame shows the same picture, not a twice-mapped one.
    PreviewPending = 1;
    // This repaint has no new frame, so it must reuse the frame's stored bytes instead of the
    // mapped picture.
    painter.PaintFrame();
    EXPECT_EQ(PixelAt(*Display(), 10, 10), static_cast<TColor>(RGB(76, 76, 76)));
}

TEST_F(PaintFrameTest, MirrorFlipsEachFrameOnce) {
    ImageLst* frame = AllocFrame(8, 2, "");
    // Columns 0 to 7 get 0, 20, …, 140 in both rows.
    for (int i = 0; i < 16; ++i)
        frame->Data[i] = static_cast<BYTE>(i % 8 * 20);
    ConvertFrameToPreview(*frame, false);
    FreeFrame(frame);
    painter.Mirror = 1;
    PreviewPending = 1;
    painter.PaintFrame();
    // After mirroring, x=0 holds column 7's value, 140, and x=7 holds column 0's value, 0 (black).
    EXPECT_EQ(PixelAt(*Display(), 0, 0), static_cast<TColor>(RGB(140, 140, 140)));
    EXPECT_EQ(PixelAt(*Display(), 7, 0), clBlack);
    PreviewPending = 1;
    painter.PaintFrame();
    // A second paint without a new frame keeps the flip instead of undoing it.
    EXPECT_EQ(PixelAt(*Display(), 0, 0), static_cast<TColor>(RGB(140, 140, 140)));
}

TEST_F(PaintFrameTest, TheOverlayIsStampedBeforeTheLevels) {
    TOverlaySettings settings;
    // The box background of 3 matches the frame value used in the levels test, so a result of 76
    // proves the box went through the level mapping.
    settings.BackColor = RGB(3, 3, 3);
    SetOverlaySettings(settings);
    SetOverlayText("");
    OverlayVisible = 1;
    NewFrame(64, 48, 0);
    painter.BlackLevel = 0;
    painter.WhiteLevel = 10;
    painter.PaintFrame();
    EXPECT_EQ(PixelAt(*Display(), 12, 10), static_cast<TColor>(RGB(76, 76, 76)))
        << "the box is level-mapped too";
    // The overlay state is reset here because this fixture's TearDown touches only PreviewPending.
    OverlayVisible = 0;
    SetOverlaySettings(TOverlaySettings{});
}

} // namespace
