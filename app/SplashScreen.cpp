// The splash window: picture, product line and the start-up status line.
#include "SplashScreen.h"

#include "appinfo.h"
#include "vcl/Jpeg.h"
#include "vcl/Resources.h"

TSplash* Splash = nullptr;

VCL_REGISTER_CLASS(TSplash)
{
    b.Field("Image1", &TSplash::Image1)
        .Field("Label1", &TSplash::Label1)
        .Field("Label2", &TSplash::Label2)
        .Field("Shape1", &TSplash::Shape1)
        .Handler("FormCreate", &TSplash::FormCreate);
}

// Shape1 is stretched to cover the whole form.
void TSplash::FormCreate(TObject*)
{
    Shape1->SetBounds(0, 0, GetWidth(), GetHeight());
    Label1->SetCaption(AnsiString(ProductName) + SplashVersion);
    // The label is centred using its width read after the caption is set.
    Label1->SetLeft((GetWidth() - Label1->GetWidth()) / 2);
    // Without the resource, Image1 keeps whatever picture the form already had.
    if (const Vcl::TResource* picture = Vcl::FindResource("SPLASH.JPG")) {
        TMemoryStream stream;
        stream.WriteBuffer(picture->Data, static_cast<int>(picture->Size));
        // The stream is rewound so the JPEG is read from its first byte.
        stream.SetPosition(0);
        TJPEGImage jpeg;
        jpeg.LoadFromStream(stream);
        Image1->GetPicture()->Assign(&jpeg);
    }
}

void TSplash::SetStatus(const AnsiString& text, TColor color)
{
    // The colour is set before the caption changes.
    Label2->GetFont()->SetColor(color);
    Label2->SetCaption(text);
}
