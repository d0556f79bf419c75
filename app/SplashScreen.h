// The splash window shown while the program starts; it reports the camera connection.
#pragma once

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TSplash : public TForm {
    VCL_DECLARE_CLASS(TSplash, TForm)
public:
    explicit TSplash(TComponent* owner) : TForm(owner) {}

    TImage* Image1 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TShape* Shape1 = nullptr;

    void FormCreate(TObject* Sender);
    // The status line, in the given colour.
    void SetStatus(const AnsiString& text, TColor color);
};

extern TSplash* Splash;
