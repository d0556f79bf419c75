// The second-instance notice TForm6 and the process-monitor link.
#include "DoubleInst.h"

#include "office/AdvGlassButton.h"
#include "user/User.h"

#include <memory>

// Maps each name in the form description to its member pointer or handler, so the four labels, the
// button and the three handlers are bound to these members when the form is built from that
// description.
VCL_REGISTER_CLASS(TForm6) {
    b.Field("Label1", &TForm6::Label1)
        .Field("Label2", &TForm6::Label2)
        .Field("Label3", &TForm6::Label3)
        .Field("Label4", &TForm6::Label4)
        .Field("AdvGlassButton1", &TForm6::AdvGlassButton1)
        .Handler("FormCreate", &TForm6::FormCreate)
        .Handler("Label4Click", &TForm6::Label4Click)
        .Handler("Button1Click", &TForm6::Button1Click);
}

// The function-local static is built once, on the first call, and the returned reference stays
// valid for the rest of the program; the order of the list is the order in which
// OpenProcessMonitor tries the programs.
const std::vector<AnsiString>& ProcessMonitors() {
    static const std::vector<AnsiString> monitors = {"gnome-system-monitor",
                                                     "plasma-systemmonitor",
                                                     "ksysguard",
                                                     "xfce4-taskmanager",
                                                     "mate-system-monitor",
                                                     "lxtask",
                                                     "qps",
                                                     "lxqt-taskmanager"};
    return monitors;
}

// ShellExecuteA returns a value above 32 only on success and an error code otherwise, so a program
// that is not installed falls through to the next one; false comes only after all eight have
// failed.
bool OpenProcessMonitor() {
    for (const AnsiString& program : ProcessMonitors())
        if (reinterpret_cast<std::intptr_t>(
                ShellExecuteA(nullptr, "open", program.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32)
            return true;
    return false;
}

void TForm6::FormCreate(TObject*) {
    // Sets the link's left edge at Label3's right edge so the two labels read as one line; this
    // runs once, at creation, so later changes to Label3's text or font do not move the link.
    Label4->SetLeft(Label3->GetLeft() + Label3->GetWidth());
}

void TForm6::Label4Click(TObject*) {
    // The result is discarded: when no monitor starts, the click has no effect.
    OpenProcessMonitor();
}

void TForm6::Button1Click(TObject*) {
    Hide();
}

void ShowSecondInstanceNotice() {
    // The form has no owner, so nothing else frees it; the unique_ptr deletes it when this
    // function returns or if ShowModal throws.
    std::unique_ptr<TForm6> notice(CreateForm<TForm6>(nullptr));
    notice->ShowModal();
}
