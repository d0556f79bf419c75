// The about box: texts from the product information and the picture from the resources.
#include "About.h"

#include "appinfo.h"
#include "kernel/Kernel.h"
#include "office/AdvGlassButton.h"
#include "vcl/Jpeg.h"
#include "vcl/Resources.h"

// The single about box, for other code to reach it; null until something assigns it.
TAboutBox* AboutBox = nullptr;

// Links each component and event name in the form description to its member, so these strings must
// match the names the form uses.
VCL_REGISTER_CLASS(TAboutBox) {
    b.Field("Panel1", &TAboutBox::Panel1)
        .Field("ProgramIcon", &TAboutBox::ProgramIcon)
        .Field("Image4", &TAboutBox::Image4)
        .Field("Shape1", &TAboutBox::Shape1)
        .Field("productname", &TAboutBox::productname)
        .Field("Version", &TAboutBox::Version)
        .Field("Comments", &TAboutBox::Comments)
        .Field("AdvGlassButton1", &TAboutBox::AdvGlassButton1)
        .Handler("FormCreate", &TAboutBox::FormCreate)
        .Handler("OKButtonClick", &TAboutBox::OKButtonClick);
}

void TAboutBox::FormCreate(TObject*) {
    // The box starts hidden and appears only when ShowAndWait is called.
    Hide();
    productname->SetCaption(ProductName);
    Version->SetCaption(AnsiString("Version") + AboutVersion);
    if (const Vcl::TResource* picture = Vcl::FindResource("ABOUT.JPG")) {
        TMemoryStream stream;
        // Copies the resource bytes into a memory stream and rewinds it, because the JPEG loader
        // reads from the stream's current position.
        stream.WriteBuffer(picture->Data, static_cast<int>(picture->Size));
        stream.SetPosition(0);
        TJPEGImage jpeg;
        jpeg.LoadFromStream(stream);
        Image4->GetPicture()->Assign(&jpeg);
    }
}

void TAboutBox::OKButtonClick(TObject*) {
    Hide();
}

void TAboutBox::ShowAndWait() {
    // Over the stay-on-top tool windows too, as a dialog.
    ShowAsDialog();
    // Ends when OKButtonClick hides the box or the application terminates; each pass serves
    // pending messages and then sleeps 100 ms so the loop does not spin.
    while (GetVisible() && !Application->GetTerminated()) {
        Application->ProcessMessages();
        Sleep(100);
    }
}
