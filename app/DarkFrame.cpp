// Dark-frame prompt texts, the prompt hook and its OK, and the prompt window.
#include "DarkFrame.h"

#include "Globals.h"
#include "kernel/Kernel.h"
#include "office/AdvGlassButton.h"
#include "user/User.h"
#include "vcl/Forms.h"

std::string CoverCameraText = "Cover the camera for the dark frame, then press OK.";
std::string UncoverCameraText = "Dark frame taken. Uncover the camera, then press OK.";

TForm3* Form3 = nullptr;

namespace {

// Both start empty. An empty Prompt means ShowDarkPrompt falls back to the message box.
TDarkPrompt Prompt;
TDarkPromptEnd PromptEnd;
// The window installed as the prompt, if the prompt is a window's.
TForm3* PromptWindow = nullptr;

void MessageBoxPrompt(const std::string& text) {
    // The message box blocks until the user closes it, and only then is the answer given.
    Application->MessageBox(text, Application->GetTitle(), MB_OK | MB_ICONINFORMATION);
    DarkPromptAnswer();
}

} // namespace

void SetDarkPrompt(TDarkPrompt prompt, TDarkPromptEnd end) {
    Prompt = std::move(prompt);
    PromptEnd = std::move(end);
    // Clears the recorded window, so an older window's destructor cannot uninstall a newer prompt.
    PromptWindow = nullptr;
}

void ShowDarkPrompt(TDarkPromptStep step) {
    // Any step other than dpCover gets the uncover text.
    const std::string text = step == dpCover ? CoverCameraText : UncoverCameraText;
    if (Prompt)
        Prompt(text);
    else
        MessageBoxPrompt(text);
}

void EndDarkPrompt() {
    if (PromptEnd) PromptEnd();
}

void DarkPromptAnswer() {
    // A null handle means no semaphore is set, and the answer is dropped.
    if (HANDLE semaphore = DarkFrameSemaphore.load()) ReleaseSemaphore(semaphore, 1, nullptr);
}

VCL_REGISTER_CLASS(TForm3) {
    b.Field("MSG", &TForm3::MSG)
        .Field("Button1", &TForm3::Button1)
        .Handler("FormCreate", &TForm3::FormCreate)
        .Handler("Button1Click", &TForm3::Button1Click);
}

TForm3::~TForm3() {
    // Restores the message box so the installed lambdas never call a destroyed window.
    if (PromptWindow == this) SetDarkPrompt(nullptr);
    if (Form3 == this) Form3 = nullptr;
}

void TForm3::FormCreate(TObject*) {
    Hide();
    SetDarkPrompt([this](const std::string& text) { ShowPrompt(text); }, [this] { Hide(); });
    // Must follow SetDarkPrompt, which resets PromptWindow to null.
    PromptWindow = this;
}

void TForm3::Button1Click(TObject*) {
    Hide();
    DarkPromptAnswer();
}

void TForm3::ShowPrompt(const std::string& text) {
    MSG->SetCaption(text);
    Show();
}
