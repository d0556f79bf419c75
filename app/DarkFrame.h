// Dark frames: the settings a dark frame was taken under, the cover and uncover prompt texts, and the
// prompt window TForm3 through which the capture thread asks the user to cover or uncover the camera.
//
// The prompt runs on the user-interface thread and only shows itself; the user's OK releases
// DarkFrameSemaphore (DarkPromptAnswer), on which the capture thread waits.
#pragma once

#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <cstdint>
#include <functional>
#include <string>

class TAdvGlassButton;

// The settings of a dark frame; a dark frame fits a pass when every field matches. A Count of 0 (the
// capture thread's start value) matches nothing.
struct TDarkFrameKey {
    std::int32_t Exposure = 0;
    std::int32_t RedGain = 0;
    std::int32_t BlueGain = 0;
    std::int32_t GreenGain = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t Left = 0;
    std::int32_t StartRow = 0;
    std::int32_t Binning = 1;
    std::int32_t Count = 0;

    bool Matches(const TDarkFrameKey& other) const {
        return Count > 0 && Exposure == other.Exposure && RedGain == other.RedGain &&
               BlueGain == other.BlueGain && GreenGain == other.GreenGain && Width == other.Width &&
               Height == other.Height && Left == other.Left && StartRow == other.StartRow &&
               Binning == other.Binning && Count == other.Count;
    }
};

// The language texts MSG_COVERCAMERA and MSG_UNCOVERCAMERA. User-interface thread only.
extern std::string CoverCameraText;
extern std::string UncoverCameraText;

enum TDarkPromptStep { dpCover, dpUncover };

// Shows the prompt with the text for the step (user-interface thread). The prompt must return at once
// after showing itself; DarkPromptAnswer is its OK. Until the prompt window exists, a message box
// with the text stands in and answers itself when closed.
using TDarkPrompt = std::function<void(const std::string& text)>;
// Takes a shown prompt away without its OK.
using TDarkPromptEnd = std::function<void()>;
// Replaces the prompt and its end (tests install stand-ins); an empty prompt restores the message
// box. User-interface thread.
void SetDarkPrompt(TDarkPrompt prompt, TDarkPromptEnd end = {});
// User-interface thread: takes the step's text and calls the prompt with a copy of it.
void ShowDarkPrompt(TDarkPromptStep step);
// User-interface thread: the capture thread stopped waiting for the OK; a shown prompt goes away.
void EndDarkPrompt();
// The prompt's OK: releases DarkFrameSemaphore once (any thread).
void DarkPromptAnswer();

// The prompt window: borderless, on top, centred, a message and an OK button. Created hidden at
// start-up (owner: the application), it installs itself as the prompt and uninstalls itself when
// destroyed. User-interface thread only.
class TForm3 : public TForm {
    VCL_DECLARE_CLASS(TForm3, TForm)
public:
    explicit TForm3(TComponent* owner) : TForm(owner) {}
    ~TForm3() override;

    TLabel* MSG = nullptr;
    TAdvGlassButton* Button1 = nullptr;

    void FormCreate(TObject* Sender);
    // The OK: hides the window and answers the prompt.
    void Button1Click(TObject* Sender);

    // Shows the window with the text; returns at once.
    void ShowPrompt(const std::string& text);
};

extern TForm3* Form3;
