// Charts in form descriptions: a written chart reads back to the same text and the same settings.
#include "charts/SDL_rchart.h"
#include "vcl/FormReader.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The description names the form and its controls, so reading needs a form with the same name
// ChartForm; the fixed 320 x 240 client area keeps both forms alike.
std::unique_ptr<TForm> NewForm() {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetName("ChartForm");
    form->SetBorderStyle(bsNone);
    form->SetClientWidth(320);
    form->SetClientHeight(240);
    return form;
}

// The name RChart1 is how FindComponent finds the chart again after reading.
TRChart* AddChart(TForm* form) {
    auto* chart = new TRChart(form);
    chart->SetName("RChart1");
    chart->SetParent(form);
    chart->SetBounds(8, 8, 285, 200);
    return chart;
}

TEST(RChartForm, WriteReadWriteGivesTheSameText) {
    auto form = NewForm();
    TRChart* c = AddChart(form.get());
    // The settings touch margins, caption, grid, axis ranges, a logarithmic axis, a second X axis,
    // time labels, joined layers, background and a cross-hair, so a property left out of writing
    // or reading shows up below.
    c->SetMarginLeft(10);
    c->SetMarginTop(16);
    c->SetMarginBottom(32);
    c->SetCaption("Histogram");
    c->SetGridStyle(gsDotLines);
    c->GetScaleX(1)->SetRangeLow(-1);
    c->GetScaleX(1)->SetRangeHigh(258);
    c->GetScaleY(1)->SetRangeLow(1);
    c->GetScaleY(1)->SetRangeHigh(10000);
    // The range is already 1..10000 when the logarithmic flag is set.
    c->GetScaleY(1)->SetLogarithmic(true);
    c->GetScaleY(1)->SetCaption("Count");
    c->GetScaleX(2)->SetVisible(true);
    c->GetScaleX(2)->SetScaleLocation(slTop);
    c->GetScaleX(2)->SetScalePos(12);
    c->GetScaleY(2)->SetLabelType(ftTime);
    c->GetScaleY(2)->GetDateFormat()->SetTimeSeparator('.');
    c->GetJointLayers()->SetControlledBy(2, false, 1);
    c->GetBackGroundImg()->SetAreaMode(bamHStripe);
    c->GetBackGroundImg()->SetAreaTop(100);
    c->GetCrossHair(1)->SetMode(chBoth);
    c->GetCrossHair(1)->SetPosX(128);
    c->GetCrossHair(1)->SetColor(clRed);

    const AnsiString text = WriteFormDescription(form.get());
    // MarginLeft is written under its own name, a joined layer as a per-layer entry, and the
    // standard layout is not written at all.
    EXPECT_NE(text.find("MarginLeft = 10"), AnsiString::npos) << text;
    EXPECT_NE(text.find("JointLayers.L02xControlledBy = 1"), AnsiString::npos) << text;
    EXPECT_EQ(text.find("StandardLayout"), AnsiString::npos) << text;

    auto again = NewForm();
    ReadFormDescription(again.get(), text, "chart.form");
    auto* r = dynamic_cast<TRChart*>(again->FindComponent("RChart1"));
    ASSERT_NE(r, nullptr);
    // Writing the read form again gives identical text, so nothing is lost or reordered on the
    // way.
    EXPECT_EQ(WriteFormDescription(again.get()), text);
    EXPECT_EQ(r->GetMarginLeft(), 10);
    EXPECT_EQ(r->GetMarginTop(), 16);
    EXPECT_EQ(r->GetMarginBottom(), 32);
    // MarginRight was never set and reads back as 20, the default right margin.
    EXPECT_EQ(r->GetMarginRight(), 20);
    EXPECT_EQ(r->GetCaption(), "Histogram");
    EXPECT_TRUE(r->GetScaleY(1)->GetLogarithmic());
    EXPECT_EQ(r->GetScaleY(1)->GetRangeHigh(), 10000);
    // The axis scale that draws layer 1's Y axis takes the logarithmic flag too, not just its
    // settings object.
    EXPECT_TRUE(r->AxisScale(1, true)->GetLogarithmic());
    // slTop reads back as location code 0.
    EXPECT_EQ(r->GetScaleX(2)->LocationCode(), 0);
    EXPECT_EQ(r->GetScaleX(2)->GetScalePos(), 12);
    EXPECT_EQ(r->GetScaleY(2)->GetDateFormat()->GetTimeSeparator(), '.');
    EXPECT_EQ(r->GetJointLayers()->GetControlledBy(2, false), 1);
    // X2 was never given a range of its own; it shows 258 because layer 2's X axis follows layer 1
    // through the joined layers.
    EXPECT_EQ(r->GetScaleX(2)->GetRangeHigh(), 258);
    EXPECT_EQ(r->GetBackGroundImg()->GetAreaMode(), bamHStripe);
    EXPECT_EQ(r->GetCrossHair(1)->GetPosX(), 128);
    EXPECT_EQ(r->GetCrossHair(1)->GetColor(), clRed);
    // Once reading has finished, the settings are out of the loading state.
    EXPECT_FALSE(r->GetScaleX(1)->Loading());
}

TEST(RChartForm, RimsAreOtherNamesOfTheMargins) {
    auto form = NewForm();
    // LRim and BRim appear here as the only chart properties.
    const AnsiString text = "object ChartForm: TForm\n"
                            "  object RChart1: TRChart\n"
                            "    LRim = 70\n"
                            "    BRim = 33\n"
                            "  end\n"
                            "end\n";
    ReadFormDescription(form.get(), text, "rims.form");
    auto* r = dynamic_cast<TRChart*>(form->FindComponent("RChart1"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetMarginLeft(), 70);
    EXPECT_EQ(r->GetMarginBottom(), 33);
    const AnsiString written = WriteFormDescription(form.get());
    // Writing uses only the Margin names, so a read-then-written description no longer contains
    // any Rim entry.
    EXPECT_EQ(written.find("Rim"), AnsiString::npos) << written;
    EXPECT_NE(written.find("MarginLeft = 70"), AnsiString::npos) << written;
}

// A TScale on its own is also written and read by name, with its range, logarithmic flag, type and
// caption.
TEST(RChartForm, StandaloneScaleRoundTrip) {
    auto form = NewForm();
    auto* s = new TScale(form.get());
    s->SetName("Scale1");
    s->SetParent(form.get());
    s->SetBounds(4, 4, 200, 120);
    s->SetRangeLow(1);
    s->SetRangeHigh(1000);
    s->SetLogarithmic(true);
    s->SetScaleType(sctYL);
    s->SetCaption("dB");
    const AnsiString text = WriteFormDescription(form.get());
    auto again = NewForm();
    ReadFormDescription(again.get(), text, "scale.form");
    auto* r = dynamic_cast<TScale*>(again->FindComponent("Scale1"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(WriteFormDescription(again.get()), text);
    EXPECT_TRUE(r->GetLogarithmic());
    EXPECT_EQ(r->GetCaption(), "dB");
    // On the 120-pixel scale, 1000 maps to pixel 20 and 1 to 120 - 20 - 1 = 99, so the round trip
    // keeps the logarithmic mapping as well as the flag.
    EXPECT_EQ(r->ValueToPixel(1000), 20);
    EXPECT_EQ(r->ValueToPixel(1), 120 - 20 - 1);
}

} // namespace
