// Test helper for the chart tests: a shown form with one chart.
#pragma once

#include "charts/SDL_rchart.h"
#include "common/PumpUntil.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// A borderless form with one w x h chart at (10, 10), shown so that the chart's window exists, it
// paints and its busy flag drops.
struct TShownChart {
    std::unique_ptr<TForm> form;
    TRChart* chart = nullptr;

    TShownChart(int w, int h) {
        form = std::make_unique<TForm>(nullptr);
        form->SetBorderStyle(bsNone);
        form->SetClientWidth(w + 20);
        form->SetClientHeight(h + 20);
        chart = new TRChart(form.get());
        chart->SetParent(form.get());
        chart->SetBounds(10, 10, w, h);
        form->Show();
        EXPECT_TRUE(PumpUntil([&] { return !chart->IsBusy(); }));
    }
    // Saves the chart's picture for a look when SKARVEL_CHART_PNG names a folder.
    void Save(const char* name) {
        const char* dir = std::getenv("SKARVEL_CHART_PNG");
        if (!dir) return;
        std::unique_ptr<TBitmap> img(chart->GrabImage());
        img->SaveToFile(AnsiString(dir) + "/" + name + ".bmp");
    }
};
