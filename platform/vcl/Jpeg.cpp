// TJPEGImage: JPEG decoding with libjpeg into a 24-bit bitmap.
#include "vcl/Jpeg.h"

#include "gdi/PictureBounds.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace {
struct TErrorManager {
    jpeg_error_mgr Public;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
    bool DataEnded; // the source ran out and fed the decoder an end marker
};

void OnError(j_common_ptr info) {
    auto* err = reinterpret_cast<TErrorManager*>(info->err);
    (*info->err->format_message)(info, err->Message);
    std::longjmp(err->Jump, 1);
}

void OnMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<TErrorManager*>(info->err)->DataEnded = true;
}

// Decodes into rows of B,G,R bytes, top row first. No C++ object with a destructor lives across
// the setjmp, so the jump out of libjpeg leaks nothing; returns false with a message on failure.
// A file cut short decodes the rows its data holds; the rows below are left mid-grey, as the
// decoder would give them, without decoding them.
bool Decode(const BYTE* data, std::size_t size, TBitmap& out, char* message) {
    jpeg_decompress_struct info;
    TErrorManager err;
    info.err = jpeg_std_error(&err.Public);
    err.Public.error_exit = OnError;
    err.Public.emit_message = OnMessage;
    err.Message[0] = 0;
    err.DataEnded = false;
    BYTE* volatile row = nullptr; // volatile: it changes between setjmp and a possible longjmp
    if (setjmp(err.Jump)) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.Message);
        jpeg_destroy_decompress(&info);
        std::free(row);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // The header's size is refused before anything is allocated for it: above the bitmap limit,
    // or more bitmap than the bytes present can describe.
    const std::uint64_t width = info.image_width, height = info.image_height;
    const std::uint64_t bitmapBytes = (width * 3 + 3) / 4 * 4 * height;
    constexpr auto maxSide = static_cast<std::uint64_t>(PictureBounds::MaxSide);
    if (width > maxSide || height > maxSide ||
        width * height > static_cast<std::uint64_t>(PictureBounds::MaxPixels)) {
        std::strcpy(message, "picture too large");
        jpeg_destroy_decompress(&info);
        return false;
    }
    const std::uint64_t budget = PictureBounds::Budget(size);
    if (bitmapBytes > budget) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%llu bytes of data for %llu x %llu pixels",
                      static_cast<unsigned long long>(size), static_cast<unsigned long long>(width),
                      static_cast<unsigned long long>(height));
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (!PictureBounds::ScansAllowed(PictureBounds::JpegScans(data, size), static_cast<std::int64_t>(width),
                                     static_cast<std::int64_t>(height), size)) {
        std::strcpy(message, "too many scans for the size of the file");
        jpeg_destroy_decompress(&info);
        return false;
    }
    // The decoder's own buffers (a progressive file's coefficients) stay within the same bound.
    info.mem->max_memory_to_use = static_cast<long>(3 * budget + (std::uint64_t(8) << 20));
    bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    // A file of several scans is read whole above; only a single scan ends part-way through rows.
    const bool readWhole = err.DataEnded || jpeg_has_multiple_scans(&info);
    // Every way out frees the decompressor: a failed allocation here throws no further.
    bool sized = true;
    try {
        out.SetPixelFormat(pf24bit);
        out.SetSize(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    } catch (const std::exception&) {
        sized = false;
    }
    if (sized) row = static_cast<BYTE*>(std::malloc(static_cast<std::size_t>(info.output_width) * 4));
    if (!sized || !row || out.GetWidth() != static_cast<int>(info.output_width)) {
        std::strcpy(message, "out of memory");
        jpeg_destroy_decompress(&info);
        std::free(row);
        return false;
    }
    // Rows come in groups of one row of blocks; the group the data ended in is finished.
    const JDIMENSION group = static_cast<JDIMENSION>(info.max_v_samp_factor * DCTSIZE);
    while (info.output_scanline < info.output_height) {
        if (!readWhole && err.DataEnded && info.output_scanline % group == 0) break;
        int y = static_cast<int>(info.output_scanline);
        BYTE* dest = static_cast<BYTE*>(out.ScanLine(y));
        if (!cmyk) {
            JSAMPROW rows[1] = {dest};
            jpeg_read_scanlines(&info, rows, 1);
            continue;
        }
        BYTE* cmykRow = row;
        JSAMPROW rows[1] = {cmykRow};
        jpeg_read_scanlines(&info, rows, 1);
        // Inverted CMYK as written by most tools.
        for (JDIMENSION x = 0; x < info.output_width; ++x) {
            const BYTE* p = cmykRow + 4 * x;
            dest[3 * x] = static_cast<BYTE>(p[2] * p[3] / 255);
            dest[3 * x + 1] = static_cast<BYTE>(p[1] * p[3] / 255);
            dest[3 * x + 2] = static_cast<BYTE>(p[0] * p[3] / 255);
        }
    }
    if (info.output_scanline < info.output_height) {
        for (int y = static_cast<int>(info.output_scanline); y < static_cast<int>(info.output_height); ++y)
            std::memset(out.ScanLine(y), 0x80, static_cast<std::size_t>(info.output_width) * 3);
        jpeg_abort_decompress(&info);
    } else {
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    std::free(row);
    return true;
}

std::uint32_t U32(const BYTE* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

const bool jpegRegistered = [] {
    TPicture::RegisterGraphicClass("TJPEGImage", ".jpg", [] { return new TJPEGImage(); });
    return true;
}();
} // namespace

VCL_REGISTER_CLASS(TJPEGImage) {
    b.Binary(
        "Data", [](TJPEGImage* j, TStream& s) { j->ReadData(s); },
        [](const TJPEGImage* j, TStream& s) { j->WriteData(s); },
        [](const TJPEGImage* j) { return !j->GetEmpty(); });
}

TJPEGImage::TJPEGImage() : bitmap_(std::make_unique<TBitmap>()) {
    (void)jpegRegistered;
}
TJPEGImage::~TJPEGImage() = default;

int TJPEGImage::GetWidth() const {
    return bitmap_->GetWidth();
}
int TJPEGImage::GetHeight() const {
    return bitmap_->GetHeight();
}

void TJPEGImage::Assign(const TPersistent* source) {
    if (auto* j = dynamic_cast<const TJPEGImage*>(source)) {
        if (j == this) return;
        data_ = j->data_;
        bitmap_->Assign(j->bitmap_.get());
        Changed();
        return;
    }
    if (!source) {
        data_.clear();
        bitmap_->Assign(nullptr);
        Changed();
        return;
    }
    inherited::Assign(source);
}

void TJPEGImage::LoadFromBytes(const BYTE* data, std::size_t size) {
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        throw EInvalidGraphic("JPEG image is not valid");
    auto decoded = std::make_unique<TBitmap>();
    char message[JMSG_LENGTH_MAX] = {};
    if (!Decode(data, size, *decoded, message))
        throw EInvalidGraphic(AnsiString("JPEG image is not valid: ") + message);
    bitmap_ = std::move(decoded);
    data_.assign(data, data + size);
    Changed();
}

void TJPEGImage::LoadFromStream(TStream& stream) {
    std::int64_t left = stream.GetSize() - stream.GetPosition();
    std::vector<BYTE> data(static_cast<std::size_t>(std::max<std::int64_t>(0, left)));
    if (!data.empty()) stream.ReadBuffer(data.data(), static_cast<std::int64_t>(data.size()));
    LoadFromBytes(data.data(), data.size());
}

void TJPEGImage::SaveToStream(TStream& stream) const {
    if (!data_.empty()) stream.WriteBuffer(data_.data(), static_cast<std::int64_t>(data_.size()));
}

void TJPEGImage::ReadData(TStream& stream) {
    BYTE len[4];
    stream.ReadBuffer(len, 4);
    std::uint32_t size = U32(len);
    if (static_cast<std::int64_t>(size) > stream.GetSize() - stream.GetPosition())
        throw EInvalidGraphic("JPEG image is not valid: short stream");
    std::vector<BYTE> data(size);
    if (size) stream.ReadBuffer(data.data(), size);
    LoadFromBytes(data.data(), data.size());
}

void TJPEGImage::WriteData(TStream& stream) const {
    BYTE len[4];
    for (int i = 0; i < 4; ++i)
        len[i] = static_cast<BYTE>(data_.size() >> (8 * i));
    stream.WriteBuffer(len, 4);
    SaveToStream(stream);
}

void TJPEGImage::Draw(TCanvas* canvas, const TRect& r) {
    if (canvas && !GetEmpty()) canvas->StretchDraw(r, bitmap_.get());
}

bool TJPEGImage::CopyToBitmap(TBitmap& destination) const {
    destination.Assign(bitmap_.get());
    return true;
}
