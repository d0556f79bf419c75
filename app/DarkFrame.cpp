// Dark-frame prompt texts, the prompt hook and its OK.
#include "DarkFrame.h"

#include "Globals.h"
#include "kernel/Kernel.h"
#include "user/User.h"
#include "vcl/Forms.h"

std::string CoverCameraText = "Cover the camera for the dark frame, then press OK.";
std::string UncoverCameraText = "Dark frame taken. Uncover the camera, then press OK.";

namespace {

TDarkPrompt Prompt;

void MessageBoxPrompt(const std::string& text) {
    Application->MessageBox(text, Application->GetTitle(), MB_OK | MB_ICONINFORMATION);
    DarkPromptAnswer();
}

} // namespace

void SetDarkPrompt(TDarkPrompt prompt) {
    Prompt = std::move(prompt);
}

void ShowDarkPrompt(TDarkPromptStep step) {
    const std::string text = step == dpCover ? CoverCameraText : UncoverCameraText;
    if (Prompt)
        Prompt(text);
    else
        MessageBoxPrompt(text);
}

void DarkPromptAnswer() {
    if (HANDLE semaphore = DarkFrameSemaphore.load()) ReleaseSemaphore(semaphore, 1, nullptr);
}
