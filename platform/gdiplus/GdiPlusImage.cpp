// GDI+ images: decoding encoded bytes from a stream, their raw format, and drawing them scaled.
#include "gdiplus/GdiPlusPrivate.h"

#include <QByteArray>

#include <cstring>

using namespace GdipImpl;

namespace {

// The raw format by the file signature.
GUID FormatOf(const QByteArray& b) {
    auto starts = [&](const char* magic, int n) {
        return b.size() >= n && std::memcmp(b.constData(), magic, static_cast<std::size_t>(n)) == 0;
    };
    if (starts("BM", 2)) return ImageFormatBMP;
    if (starts("\x89PNG\r\n\x1a\n", 8)) return ImageFormatPNG;
    if (starts("\xff\xd8", 2)) return ImageFormatJPEG;
    if (starts("GIF87a", 6) || starts("GIF89a", 6)) return ImageFormatGIF;
    if (starts("II*\0", 4) || starts("MM\0*", 4)) return ImageFormatTIFF;
    if (starts("\0\0\1\0", 4)) return ImageFormatIcon;
    return ImageFormatUndefined;
}

const char* DecoderOf(const GUID& format) {
    if (format == ImageFormatBMP) return "bmp";
    if (format == ImageFormatPNG) return "png";
    if (format == ImageFormatJPEG) return "jpeg";
    if (format == ImageFormatGIF) return "gif";
    if (format == ImageFormatIcon) return "ico";
    return nullptr;
}

Status Load(IStream* stream, GpImage** image) {
    if (!image) return InvalidParameter;
    *image = nullptr;
    if (!stream) return InvalidParameter;
    // Callers write the bytes and hand the stream over still positioned at its end: read it all.
    if (FAILED(stream->Seek(0, STREAM_SEEK_SET, nullptr))) return Win32Error;
    QByteArray bytes;
    char chunk[65536];
    for (;;) {
        ULONG got = 0;
        HRESULT hr = stream->Read(chunk, sizeof(chunk), &got);
        if (FAILED(hr)) return Win32Error;
        bytes.append(chunk, static_cast<qsizetype>(got));
        if (got < sizeof(chunk)) break;
    }
    GUID format = FormatOf(bytes);
    const char* decoder = DecoderOf(format);
    if (!decoder) return UnknownImageFormat;
    // Refused before decoding when the declared size is out of bounds or, for a BMP, the pixel
    // data is missing: such bytes read like any that cannot be decoded.
    QImage decoded = ReadPicture(bytes, decoder);
    if (decoded.isNull()) return UnknownImageFormat;
    *image = new GpImage;
    (*image)->Pixels = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    (*image)->Format = format;
    return Ok;
}

} // namespace

Status GdipLoadImageFromStream(IStream* stream, GpImage** image) {
    return Load(stream, image);
}

// Embedded colour profiles are not applied; the pixels are those of the plain load.
Status GdipLoadImageFromStreamICM(IStream* stream, GpImage** image) {
    return Load(stream, image);
}

Status GdipDisposeImage(GpImage* image) {
    if (!image) return InvalidParameter;
    delete image;
    return Ok;
}

Status GdipGetImageWidth(GpImage* image, UINT* width) {
    if (!image || !width) return InvalidParameter;
    *width = static_cast<UINT>(image->Pixels.width());
    return Ok;
}

Status GdipGetImageHeight(GpImage* image, UINT* height) {
    if (!image || !height) return InvalidParameter;
    *height = static_cast<UINT>(image->Pixels.height());
    return Ok;
}

Status GdipGetImageRawFormat(GpImage* image, GUID* format) {
    if (!image || !format) return InvalidParameter;
    *format = image->Format;
    return Ok;
}

// The image is stretched over the rectangle with bilinear filtering; its pixels sit on whole
// pixels of the surface (no half-pixel shift at the edges).
Status GdipDrawImageRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL width, REAL height) {
    if (!graphics || !image) return InvalidParameter;
    if (width == 0 || height == 0) return Ok;
    TPaintScope scope(graphics, false);
    if (QPainter* p = scope.Painter()) p->drawImage(QRectF(x, y, width, height), image->Pixels);
    return Ok;
}
