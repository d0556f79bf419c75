// Dark frames: the settings a dark frame was taken under, the cover and uncover prompt texts, and the
// prompt through which the capture thread asks the user to cover or uncover the camera.
//
// The prompt runs on the user-interface thread and only shows itself; the user's OK releases
// DarkFrameSemaphore (DarkPromptAnswer), on which the capture thread waits.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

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
// Replaces the prompt (tests install stand-ins); an empty function restores the message box.
void SetDarkPrompt(TDarkPrompt prompt);
// User-interface thread: takes the step's text and calls the prompt with a copy of it.
void ShowDarkPrompt(TDarkPromptStep step);
// The prompt's OK: releases DarkFrameSemaphore once (any thread).
void DarkPromptAnswer();
