// Picture files decoded through Qt's image readers, bounded by their declared size.
#include "gdi/GdiQt.h"
#include "gdi/PictureBounds.h"
#include "testing/Probes.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <cstdint>
#include <cstdlib>

namespace {

std::uint32_t Le(const QByteArray& b, qsizetype at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// An uncompressed BMP (plain or with bit masks) holds every row its header declares; a
// run-length coded one holds at least one byte of pixel data. Sizes come from the header as Qt
// reads it: a 12-byte core header has 16-bit sizes, the others 32-bit.
bool BmpPixelsPresent(const QByteArray& b) {
    const qsizetype size = b.size();
    if (size < 14 + 12) return false;
    const std::uint64_t offBits = Le(b, 10, 4);
    const std::uint32_t header = Le(b, 14, 4);
    std::int64_t width = 0, height = 0;
    std::uint32_t bits = 0, compression = 0;
    if (header == 12) {
        width = Le(b, 18, 2);
        height = Le(b, 20, 2);
        bits = Le(b, 24, 2);
    } else {
        if (header < 40 || size < 14 + 40) return false;
        width = static_cast<std::int32_t>(Le(b, 18, 4));
        height = std::llabs(static_cast<std::int32_t>(Le(b, 22, 4)));
        bits = Le(b, 28, 2);
        compression = Le(b, 30, 4);
    }
    if (offBits >= static_cast<std::uint64_t>(size) || width <= 0 || height <= 0 || bits == 0 || bits > 32)
        return false;
    const std::uint64_t data = static_cast<std::uint64_t>(size) - offBits;
    const bool runLength = compression == 1 || compression == 2;
    if (runLength) return true;
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    return data / stride >= static_cast<std::uint64_t>(height);
}

std::uint32_t Be32(const QByteArray& b, qsizetype at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// The icon reader decodes the first image at the size of its own header (a PNG's, or a bitmap's
// whose height counts the mask too) when the directory gives 0, so that size is the one to bound.
bool IconImageAllowed(const QByteArray& b) {
    const qsizetype size = b.size();
    if (size < 6 + 16) return false;
    const std::uint64_t offset = Le(b, 6 + 12, 4);
    if (offset > static_cast<std::uint64_t>(size) || static_cast<std::uint64_t>(size) - offset < 24)
        return false;
    const auto at = static_cast<qsizetype>(offset);
    std::int64_t width = 0, height = 0;
    if (b.mid(at, 8) == QByteArray("\x89PNG\r\n\x1a\n", 8)) {
        width = Be32(b, at + 16);
        height = Be32(b, at + 20);
    } else {
        width = std::llabs(static_cast<std::int32_t>(Le(b, at + 4, 4)));
        height = std::llabs(static_cast<std::int32_t>(Le(b, at + 8, 4))) / 2;
    }
    return PictureBounds::Allowed(width, height, 4, static_cast<std::uint64_t>(size));
}

// The number after "<name>_<what>" in an X bitmap's "#define" lines, or -1.
std::int64_t XbmDefine(const QByteArray& head, const char* what) {
    const QByteArray key = QByteArray("_") + what;
    for (qsizetype at = head.indexOf(key); at >= 0; at = head.indexOf(key, at + 1)) {
        qsizetype i = at + key.size();
        if (i >= head.size() || (head[i] != ' ' && head[i] != '\t')) continue;
        while (i < head.size() && (head[i] == ' ' || head[i] == '\t'))
            ++i;
        std::int64_t v = -1;
        for (int digits = 0; i < head.size() && head[i] >= '0' && head[i] <= '9' && digits < 10;
             ++i, ++digits)
            v = (v < 0 ? 0 : v * 10) + (head[i] - '0');
        return v;
    }
    return -1;
}

// The GIF reader draws every frame on a picture of the logical screen's size (when it has one),
// whatever size the first frame declares.
bool GifScreenAllowed(const QByteArray& b) {
    if (b.size() < 10) return false;
    const std::int64_t width = Le(b, 6, 2), height = Le(b, 8, 2);
    return (width == 0 && height == 0) ||
           PictureBounds::Allowed(width, height, 4, static_cast<std::uint64_t>(b.size()));
}

// The X bitmap reader decodes the whole picture already to tell its size, so its size is read
// here from the text first.
bool XbmAllowed(const QByteArray& b) {
    const QByteArray head = b.left(4096);
    return PictureBounds::Allowed(XbmDefine(head, "width"), XbmDefine(head, "height"), 4,
                                  static_cast<std::uint64_t>(b.size()));
}

// The format the bytes begin with, for the formats whose readers need a check of their own (the
// toolkit does not name every format it finds by content); empty for others.
QByteArray FormatOfBytes(const QByteArray& b) {
    if (b.startsWith("BM")) return "bmp";
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a")) return "gif";
    if (b.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8))) return "png";
    if (b.startsWith(QByteArray("\xFF\xD8\xFF", 3))) return "jpeg";
    if (b.startsWith(QByteArray("\0\0\1\0", 4))) return "ico";
    if (b.startsWith(QByteArray("\0\0\2\0", 4))) return "cur";
    if (b.left(256).trimmed().startsWith("#define")) return "xbm";
    return QByteArray();
}

// The PNG without its text chunks, which no caller reads: a file of many compressed ones would
// cost inflating each, however small the picture. Malformed chunk lengths end the walk; what
// follows is kept for the reader to judge.
QByteArray WithoutPngTexts(const QByteArray& b) {
    QByteArray out = b.left(8);
    qsizetype at = 8;
    while (at + 12 <= b.size()) {
        const std::uint64_t length = Be32(b, at);
        if (length > static_cast<std::uint64_t>(b.size() - at - 12)) break;
        const auto whole = static_cast<qsizetype>(length) + 12;
        const QByteArray type = b.mid(at + 4, 4);
        if (type != "tEXt" && type != "zTXt" && type != "iTXt") out += b.mid(at, whole);
        at += whole;
    }
    return out + b.mid(at);
}

// An icon or cursor file cut to its first image, the one the reader decodes, with that image's
// text chunks dropped when it is a PNG (the reader hands an embedded PNG to the PNG reader with
// everything in it). A first image that is a bitmap, or lies outside the file, leaves the file as
// it is for the reader to judge.
QByteArray WithoutIconPngTexts(const QByteArray& b) {
    if (b.size() < 6 + 16) return b;
    const std::uint64_t length = Le(b, 6 + 8, 4), offset = Le(b, 6 + 12, 4);
    const auto size = static_cast<std::uint64_t>(b.size());
    if (offset > size || length > size - offset) return b;
    const QByteArray image = b.mid(static_cast<qsizetype>(offset), static_cast<qsizetype>(length));
    if (!image.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8))) return b;
    const QByteArray png = WithoutPngTexts(image);
    QByteArray out = b.left(6 + 16);
    out[4] = 1; // one image
    out[5] = 0;
    const auto put = [&out](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(6 + 8, static_cast<std::uint32_t>(png.size()));
    put(6 + 12, 6 + 16);
    return out + png;
}

} // namespace

QImage ReadPicture(const QByteArray& bytes, const char* format) {
    // The checks and the reader go by the same name: the caller's, else the one the bytes tell.
    QByteArray name = format ? QByteArray(format).toLower() : FormatOfBytes(bytes);
    if (name == "jpg") name = "jpeg";
    if (name == "xbm" && !XbmAllowed(bytes)) return QImage();
    if (name == "bmp" && !BmpPixelsPresent(bytes)) return QImage();
    if ((name == "ico" || name == "cur") && !IconImageAllowed(bytes)) return QImage();
    if (name == "gif" && !GifScreenAllowed(bytes)) return QImage();
    // Shared, not copied, unless text chunks are dropped: the buffer only reads.
    QByteArray copy = name == "png"                    ? WithoutPngTexts(bytes)
                      : name == "ico" || name == "cur" ? WithoutIconPngTexts(bytes)
                                                       : bytes;
    const auto fileBytes = static_cast<std::uint64_t>(copy.size()); // what the budget is for
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly)) return QImage();
    QImageReader reader(&buffer, name);
    reader.setDecideFormatFromContent(name.isEmpty());
    const QSize declared = reader.size();
    if (!declared.isValid() || !PictureBounds::Allowed(declared.width(), declared.height(), 4, fileBytes))
        return QImage();
    if (name == "jpeg" &&
        !PictureBounds::ScansAllowed(
            PictureBounds::JpegScans(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                     static_cast<std::size_t>(bytes.size())),
            declared.width(), declared.height(), fileBytes))
        return QImage();
    if (TestProbes::PictureDecoded) TestProbes::PictureDecoded();
    QImage image = reader.read();
    // A reader that decoded more than the bound gives nothing, so no conversion after it copies
    // the surprise.
    if (image.isNull() || !PictureBounds::Allowed(image.width(), image.height(), 4, fileBytes))
        return QImage();
    return image;
}
