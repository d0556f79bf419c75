// The notice window TForm6 that a second running copy of the program shows before it ends.
#pragma once

#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <vector>

class TAdvGlassButton;

// Caption and lines of the notice.
inline constexpr const char* SecondInstanceCaption = "SKARVEL - Error";
inline constexpr const char* SecondInstanceLine1 =
    "Only one instance of this program can be running at any time";
inline constexpr const char* SecondInstanceLine2 =
    "Before restarting, make sure all open instances of this program are closed";

// The notice: its texts, a link that opens the system's process monitor and an Exit button that
// hides it. Shown by the single-instance guard of a second copy. User-interface thread only.
class TForm6 : public TForm {
    VCL_DECLARE_CLASS(TForm6, TForm)
public:
    explicit TForm6(TComponent* owner) : TForm(owner) {}

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr; // the link
    TAdvGlassButton* AdvGlassButton1 = nullptr;

    // Places the link right after the text before it.
    void FormCreate(TObject* Sender);
    void Label4Click(TObject* Sender);
    void Button1Click(TObject* Sender);
};

// The system monitors tried by the link, in order.
const std::vector<AnsiString>& ProcessMonitors();
// Starts the first installed process monitor; false (and nothing happens) when none is installed.
bool OpenProcessMonitor();

// Creates the notice with no owner, shows it and returns once it is hidden (through the dialog
// hook), then frees it. User-interface thread.
void ShowSecondInstanceNotice();
