// Pictures from outside: headers that claim impossible or huge sizes give EInvalidGraphic.
#include "vcl/Graphics.h"
#include "vcl/Jpeg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace {

AnsiString FixturePath(const char* name) {
    return std::string(SKARVEL_PLATFORM_FIXTURES) + "/" + name;
}

} // namespace

TEST(PictureInput, HostileHeadersGiveInvalidGraphic) {
    struct TCase {
        const char* name;
        const char* file;
        std::function<TGraphic*()> make;
    };
    const TCase cases[] = {
        {"54-byte BMP claiming 2^31 x 2^31 pixels of 32 bits", "bmp-huge-header.bmp",
         [] { return new TBitmap(); }},
        {"159-byte JPEG claiming 16000 x 16000 pixels", "jpeg-16000-square.jpg",
         [] { return new TJPEGImage(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ifstream in(FixturePath(c.file), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const AnsiString data = bytes.str();
        ASSERT_FALSE(data.empty());
        TMemoryStream stream;
        stream.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
        stream.SetPosition(0);
        std::unique_ptr<TGraphic> picture(c.make());
        EXPECT_THROW(picture->LoadFromStream(stream), EInvalidGraphic);
        EXPECT_TRUE(picture->GetEmpty());
        std::unique_ptr<TGraphic> fromFile(c.make());
        EXPECT_THROW(fromFile->LoadFromFile(FixturePath(c.file)), EInvalidGraphic);
    }
}
