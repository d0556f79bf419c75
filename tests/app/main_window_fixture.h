// Test fixture base: the main window read and wired as start-up does it, with a settings folder of
// its own, and the tool windows that start-up makes.
#pragma once

#include "About.h"
#include "DarkFrame.h"
#include "FileName.h"
#include "FocusWindow.h"
#include "Globals.h"
#include "Histogram.h"
#include "Measure.h"
#include "Settings.h"
#include "Solarmode.h"
#include "common/EnvScope.h"
#include "common/TempFolder.h"
#include "main_window_support.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

class MainWindowTest : public testing::Test {
protected:
    // folder: the name of the temporary settings folder.
    explicit MainWindowTest(const char* folder)
        : store_(folder), settings_("SKARVEL_REGISTRY_DIR", store_.Path()) {}

    // Reads and wires the main window with fresh setting strings; call under ASSERT_NO_FATAL_FAILURE.
    void OpenMainWindow() {
        SettingStrings = TSettingStrings{};
        window_ = std::make_unique<TMainWindowObjects>();
        ASSERT_TRUE(window_->Loaded);
        window_->Wire();
        form_ = window_->Form;
    }
    // The tool windows start-up makes, laid out, and the file-name window.
    void OpenToolWindows() {
        form_->CreateToolWindows();
        form_->LayOutToolWindows();
        Form7 = CreateForm<TForm7>(Application);
    }
    // Deletes the tool windows and then the main window; forgets the solar window's button.
    void CloseToolWindowsAndMainWindow() {
        for (TForm* f :
             std::initializer_list<TForm*>{Form7, Form8, Form5, HistogramForm, FocusForm, AboutBox, Form3})
            delete f;
        AboutBox = nullptr;
        Form3 = nullptr;
        window_.reset();
        SolarModeButton = nullptr;
    }

    TTempFolder store_;
    TEnvironmentScope settings_;
    std::unique_ptr<TMainWindowObjects> window_;
    TForm1* form_ = nullptr;
};
