// Fuzzer: form description text read into a small form that already holds a few real controls,
// then laid out and painted. Read errors are the reader's answer; anything else is a finding.
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormReader.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application->Initialize();
    FormatSettings = TFormatSettings{};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 65536) return 0;
    const AnsiString text(reinterpret_cast<const char*>(data), size);
    TForm form(nullptr);
    form.SetName("Form1");
    auto* panel = new TPanel(&form);
    panel->SetName("Panel1");
    panel->SetParent(&form);
    auto* edit = new TEdit(&form);
    edit->SetName("Edit1");
    edit->SetParent(panel);
    auto* button = new TButton(&form);
    button->SetName("Button1");
    button->SetParent(panel);
    auto* track = new TTrackBar(&form);
    track->SetName("TrackBar1");
    track->SetParent(&form);
    try {
        ReadFormDescription(&form, text, "Fuzz.form");
    } catch (const EReadError&) {
        return 0;
    }
    // Paint what a screen would show of it: a picture of a form 16 million pixels wide is not.
    for (int i = 0; i < form.ComponentCount(); ++i) {
        auto* control = dynamic_cast<TControl*>(form.GetComponent(i));
        if (!control) continue;
        const std::int64_t pixels = std::int64_t(control->GetWidth()) * control->GetHeight();
        if (pixels > 0 && pixels <= (std::int64_t(1) << 20))
            std::unique_ptr<TBitmap> image(control->GrabImage());
    }
    return 0;
}
