// Program entry: splash, application title, main window, message loop.
#include "Main.h"
#include "SplashScreen.h"
#include "user/User.h"

#include <cstdio>
#include <cstdlib>

int main() {
    Application->Initialize();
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
