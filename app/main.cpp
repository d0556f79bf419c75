// Program entry: splash, application title, main window, message loop.
#include "Main.h"
#include "MemoryCapture.h"
#include "SplashScreen.h"
#include "user/User.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main() {
    Application->Initialize();
    // A file-size limit makes the write fail instead of killing the program: the recorder then ends
    // the recording with its message, as on a full disk, and the files stay whole.
    std::signal(SIGXFSZ, SIG_IGN);
    ApplyFrameBudgetOverride();
    // Log-out, shutdown, Ctrl+C and a closed terminal end the program in order, once; a signal that
    // comes while it is ending changes nothing.
    RouteEndSignals([] {
        if (!Application->GetTerminated()) Application->Terminate();
    });
    Splash = CreateForm<TSplash>(Application);
    Splash->Show();
    Application->ProcessMessages();
    Application->SetTitle("Skarvel");
    try {
        Application->CreateForm(Form1);
        CreateProgramToolWindows();
    } catch (const TProgramEnd& end) {
        Application->RunExitProcs();
        return end.ExitCode;
    }
    Application->Run();
    if (CaptureThreadLeftRunning) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return 0;
}
