// The histogram: counting mono and Bayer frames, the background cut, the average and the range,
// and the window's sizes, charts and menu tick.
#include "Histogram.h"

#include "Globals.h"
#include "charts/SDL_rchart.h"
#include "common/PumpUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

namespace {

std::uint64_t Total(const THistogramTable& t) {
    return std::accumulate(std::begin(t), std::end(t), std::uint64_t{0});
}

TEST(HistogramCount, MonoTwoByTwoOf128) {
    const BYTE frame[4] = {128, 128, 128, 128};
    THistogramTable t;
    std::fill(std::begin(t), std::end(t), 7u); // cleared first
    CountMonoHistogram(frame, 2, 2, t);
    EXPECT_EQ(t[128], 4u);
    EXPECT_EQ(Total(t), 4u);
    const THistogramScale s = ScaleHistogram(t);
    EXPECT_EQ(s.Average, 102);
    EXPECT_EQ(s.Top, 9);
}

TEST(HistogramCount, MonoCountsEveryByteOfAnOddSizedFrame) {
    std::vector<BYTE> frame(7 * 5);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<BYTE>(i % 3);
    THistogramTable t;
    CountMonoHistogram(frame.data(), 7, 5, t);
    EXPECT_EQ(t[0], 12u);
    EXPECT_EQ(t[1], 12u);
    EXPECT_EQ(t[2], 11u);
}

TEST(HistogramCount, ColourFourByFourCountsOnlyRowTwo) {
    // Row r, column c holds 10 r + c, so each count tells where it came from.
    std::vector<BYTE> frame(16);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            frame[r * 4 + c] = static_cast<BYTE>(10 * r + c);
    THistogramTable red, green, blue;
    CountColourHistogram(frame.data(), 4, 4, red, green, blue);
    EXPECT_EQ(Total(blue), 0u);
    EXPECT_EQ(Total(green), 2u);
    EXPECT_EQ(Total(red), 2u);
    EXPECT_EQ(green[20], 1u);
    EXPECT_EQ(green[22], 1u);
    EXPECT_EQ(red[21], 1u);
    EXPECT_EQ(red[23], 1u);
}

TEST(HistogramCount, ColourOddRowsGiveBlueAndGreenFromColumnTwo) {
    const int w = 8, h = 4;
    std::vector<BYTE> frame(w * h);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            frame[r * w + c] = static_cast<BYTE>(10 * r + c);
    THistogramTable red, green, blue;
    CountColourHistogram(frame.data(), w, h, red, green, blue);
    // Row 1: k = 1, 2 -> blue at columns 2 and 4, green at 3 and 5.
    EXPECT_EQ(blue[12], 1u);
    EXPECT_EQ(blue[14], 1u);
    EXPECT_EQ(green[13], 1u);
    EXPECT_EQ(green[15], 1u);
    EXPECT_EQ(Total(blue), 2u);
    // Row 2: four green and four red.
    EXPECT_EQ(Total(red), 4u);
    EXPECT_EQ(Total(green), 6u);
}

TEST(HistogramScale, LoneHighBinScalesToTwiceThePreviousRecord) {
    THistogramTable t{};
    t[10] = 50;
    t[20] = 100;
    t[200] = 5000;
    const THistogramScale s = ScaleHistogram(t);
    EXPECT_EQ(s.Top, 200);
    // Not more than ten times: the maximum plus 5.
    t[200] = 1000;
    EXPECT_EQ(ScaleHistogram(t).Top, 1005);
}

TEST(HistogramScale, AverageRoundsHalvesToEven) {
    THistogramTable t{};
    // Σ i·n = 5, Σ n + 1 = 2 -> 2.5 -> 2.
    t[5] = 1;
    EXPECT_EQ(ScaleHistogram(t).Average, 2);
    // 7 / 2 = 3.5 -> 4.
    t[5] = 0;
    t[7] = 1;
    EXPECT_EQ(ScaleHistogram(t).Average, 4);
}

TEST(HistogramCut, TwoLevelFrameKeepsTheObjectOnly) {
    // 90 % sky at 20, 10 % star at 200: mean 38, deviation 54 -> cut at 92.
    THistogramTable t{};
    t[20] = 900;
    t[200] = 100;
    EXPECT_EQ(CutHistogramBackground(t), 92);
    EXPECT_EQ(t[20], 0u);
    EXPECT_EQ(t[200], 100u);
}

TEST(HistogramCut, EmptyTableIsLeftAlone) {
    THistogramTable t{};
    EXPECT_EQ(CutHistogramBackground(t), -1);
    EXPECT_EQ(Total(t), 0u);
}

TEST(HistogramCut, CutNeverPassesTheLastBin) {
    THistogramTable t{};
    t[255] = 10;
    EXPECT_EQ(CutHistogramBackground(t), 255);
    EXPECT_EQ(t[255], 10u);
}

struct HistogramWindow : testing::Test {
    std::unique_ptr<THistogramForm> form{CreateForm<THistogramForm>(nullptr)};
    TMainMenu menu{nullptr};
    TMenuItem* item = new TMenuItem(&menu);
    HistogramWindow() { form->MenuItem = item; }
};

TEST_F(HistogramWindow, HiddenWindowCountsNothing) {
    const BYTE frame[4] = {1, 2, 3, 4};
    form->Label1->SetCaption("RED");
    form->UpdateHistogram(frame, 2, false, 2);
    EXPECT_EQ(form->Label1->GetCaption(), "RED");
}

TEST_F(HistogramWindow, MonoFramePlotsOneGreyChart) {
    form->Show();
    EXPECT_EQ(HistogramShown, 1);
    const BYTE frame[4] = {128, 128, 128, 128};
    form->UpdateHistogram(frame, 2, false, 2);
    // One chart: the window ends below it.
    EXPECT_EQ(form->GetClientRect().Bottom, form->H1->GetTop() + form->H1->GetHeight() + 4);
    EXPECT_FALSE(form->H2->GetVisible());
    EXPECT_EQ(form->Label1->GetCaption(), "AVG:102");
    EXPECT_EQ(form->H1->GetWindColor(), RGB(160, 160, 160));
    EXPECT_EQ(form->H1->GetDataColor(), RGB(160, 160, 160));
    // One vertical line per bin.
    EXPECT_EQ(form->H1->ItemCount(), 512);
}

// Every paint during an update shows a whole plot, never the cleared chart (a flicker on screen).
TEST_F(HistogramWindow, UpdatesPaintOnlyWholePlots) {
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return !form->H1->IsBusy(); }));
    std::vector<int> itemsAtPaint;
    for (TRChart* chart : {form->H1, form->H2, form->H3})
        chart->OnScalesRendered = [&itemsAtPaint, chart](TObject*, TCanvas*&, int, int) {
            itemsAtPaint.push_back(chart->ItemCount());
        };
    std::vector<BYTE> frame(16, 100);
    for (bool colour : {false, true, true, false}) {
        itemsAtPaint.clear();
        form->UpdateHistogram(frame.data(), 4, colour, 4);
        EXPECT_FALSE(itemsAtPaint.empty()) << colour;
        for (int items : itemsAtPaint)
            EXPECT_EQ(items, 512) << "colour " << colour;
    }
}

TEST_F(HistogramWindow, ColourFramePlotsThreeCharts) {
    form->Show();
    std::vector<BYTE> frame(16, 100);
    form->UpdateHistogram(frame.data(), 4, true, 4);
    // Three charts: the window ends below the blue one.
    EXPECT_EQ(form->GetClientRect().Bottom, form->H3->GetTop() + form->H3->GetHeight() + 4);
    EXPECT_TRUE(form->H3->GetVisible());
    EXPECT_EQ(form->H1->GetWindColor(), RGB(255, 160, 160));
    EXPECT_EQ(form->H1->GetDataColor(), RGB(255, 64, 64));
    EXPECT_EQ(form->H2->GetDataColor(), RGB(64, 255, 64));
    EXPECT_EQ(form->H3->GetDataColor(), RGB(64, 64, 255));
    // Two red samples of 100: 200 / 3.
    EXPECT_EQ(form->Label1->GetCaption(), "AVG:67");
    EXPECT_EQ(form->Label3->GetCaption(), "AVG:0");
}

TEST_F(HistogramWindow, ObjectOnlyCutsTheSky) {
    form->Show();
    form->CheckBox2->SetChecked(true);
    std::vector<BYTE> frame(1000, 20);
    std::fill_n(frame.begin(), 100, static_cast<BYTE>(200));
    form->UpdateHistogram(frame.data(), 100, false, 10);
    // Only the 100 star pixels remain: 20000 / 101.
    EXPECT_EQ(form->Label1->GetCaption(), "AVG:198");
}

TEST_F(HistogramWindow, WideViewWidths) {
    // The charts are 285 or 181 wide and the window holds them whole.
    form->CheckBox1->SetChecked(true);
    EXPECT_EQ(form->H1->GetWidth(), 285);
    EXPECT_EQ(form->H3->GetWidth(), 285);
    EXPECT_EQ(form->GetClientRect().Right, 285);
    form->CheckBox1->SetChecked(false);
    EXPECT_EQ(form->H2->GetWidth(), 181);
    EXPECT_EQ(form->GetClientRect().Right, 181);
}

TEST_F(HistogramWindow, HidingUnticksTheMenuItem) {
    item->SetChecked(true);
    form->Show();
    form->Hide();
    EXPECT_FALSE(item->GetChecked());
    EXPECT_EQ(HistogramShown, 0);
}

} // namespace
