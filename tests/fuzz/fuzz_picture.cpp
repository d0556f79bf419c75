// Fuzzer: BMP, JPEG or other picture bytes (through the icon class, which takes any format the
// toolkit reads) loaded into a picture and drawn small. EInvalidGraphic is the readers' answer
// to bad bytes; anything else is a finding.
#include "vcl/Graphics.h"
#include "vcl/Jpeg.h"
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application->Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<TGraphic> picture;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        picture = std::make_unique<TBitmap>();
    else if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8)
        picture = std::make_unique<TJPEGImage>();
    else
        picture = std::make_unique<TIcon>();
    TMemoryStream stream;
    if (size) stream.WriteBuffer(data, static_cast<std::int64_t>(size));
    stream.SetPosition(0);
    try {
        picture->LoadFromStream(stream);
    } catch (const EInvalidGraphic&) {
        return 0;
    }
    TBitmap target;
    target.SetSize(32, 32);
    picture->Draw(target.GetCanvas(), TRect(0, 0, 32, 32));
    return 0;
}
