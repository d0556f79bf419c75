// Program entry: splash, application title, main window, message loop.
#include "Main.h"
#include "SplashScreen.h"

int main() {
    Application->Initialize();
    Splash = CreateForm<TSplash>(Application);
    Splash->Show();
    Application->ProcessMessages();
    Application->SetTitle("Skarvel");
    try {
        Application->CreateForm(Form1);
    } catch (const TProgramEnd& end) {
        Application->RunExitProcs();
        return end.ExitCode;
    }
    Application->Run();
    return 0;
}
