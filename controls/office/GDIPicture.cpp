// TGDIPPicture: the stored bytes, their copies and file forms, and decoding through GDI+.
#include "office/GDIPicture.h"

#include "office/AdvGDIP.h"
#include "gdiplus/ComStream.h"

#include <memory>

VCL_REGISTER_CLASS(TGDIPPicture) {
    b.Binary(
        "Data", [](TGDIPPicture* p, TStream& s) { p->ReadData(s); },
        [](const TGDIPPicture* p, TStream& s) { p->WriteData(s); },
        [](const TGDIPPicture* p) { return !p->GetEmpty(); });
}

TGDIPPicture::TGDIPPicture() = default;
TGDIPPicture::~TGDIPPicture() = default;

std::vector<BYTE> TGDIPPicture::Bytes() const {
    const auto* data = static_cast<const BYTE*>(stream_.Memory());
    auto& s = const_cast<TMemoryStream&>(stream_);
    const auto size = static_cast<std::size_t>(s.GetSize());
    return data && size ? std::vector<BYTE>(data, data + size) : std::vector<BYTE>();
}

// Replaces the stored bytes with the whole of the source, from its start.
void TGDIPPicture::SetBytes(TStream& source) {
    stream_.Clear();
    source.SetPosition(0);
    const std::int64_t size = source.GetSize();
    if (size > 0) stream_.CopyFrom(source, size);
    stream_.SetPosition(0);
}

void TGDIPPicture::Assign(const TPersistent* source) {
    empty_ = true;
    if (!source) {
        stream_.Clear();
        Changed();
        return;
    }
    if (const auto* picture = dynamic_cast<const TGDIPPicture*>(source)) {
        TMemoryStream copy;
        std::vector<BYTE> bytes = picture->Bytes();
        if (!bytes.empty()) copy.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        SetBytes(copy);
        empty_ = bytes.empty();
        Changed();
    } else if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
        TMemoryStream file;
        bitmap->SaveToStream(file);
        SetBytes(file);
        empty_ = false;
        Changed();
    } else if (const auto* holder = dynamic_cast<const TPicture*>(source)) {
        // A picture without a graphic has nothing to save: it counts as an empty source.
        TMemoryStream file;
        if (holder->GetGraphic() && !holder->GetGraphic()->GetEmpty())
            holder->GetGraphic()->SaveToStream(file);
        SetBytes(file);
        empty_ = stream_.GetSize() == 0;
        Changed();
    } else {
        return;
    }
    GetImageSizes();
}

void TGDIPPicture::LoadFromFile(const AnsiString& fileName) {
    try {
        TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
        SetBytes(file);
        empty_ = false;
        GetImageSizes();
        Changed();
    } catch (...) {
        stream_.Clear();
        empty_ = true;
    }
}

void TGDIPPicture::LoadFromStream(TStream& stream) {
    SetBytes(stream);
    empty_ = false;
    GetImageSizes();
    Changed();
}

void TGDIPPicture::LoadFromStream(TStream* stream) {
    if (stream) LoadFromStream(*stream);
}

void TGDIPPicture::SaveToStream(TStream& stream) const {
    std::vector<BYTE> bytes = Bytes();
    if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void TGDIPPicture::WriteData(TStream& stream) const {
    SaveToStream(stream);
}

void TGDIPPicture::ReadData(TStream& stream) {
    SetBytes(stream);
    empty_ = false;
}

// -- decoding -------------------------------------------------------------------------------------

namespace {

// The stored bytes on a stream over a movable global block that the stream owns, and the image
// GDI+ decodes from it. The image goes first, then the stream's release frees the block.
class TDecodedImage {
public:
    explicit TDecodedImage(const std::vector<BYTE>& bytes) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        if (!block) throw Exception("Could not allocate memory for image");
        if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream_)) || !stream_) {
            GlobalFree(block);
            stream_ = nullptr;
            throw Exception("Could not allocate memory for image");
        }
        ULONG written = 0;
        stream_->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
        stream_->Seek(0, STREAM_SEEK_SET, nullptr);
    }
    ~TDecodedImage() {
        image_.reset();
        if (stream_) stream_->Release();
    }
    TDecodedImage(const TDecodedImage&) = delete;
    TDecodedImage& operator=(const TDecodedImage&) = delete;

    // Decodes once the caller's graphics object exists, as the drawing order wants.
    TGPImage* Load() {
        image_.reset(new TGPImage(stream_, false));
        return image_.get();
    }

private:
    IStream* stream_ = nullptr;
    std::unique_ptr<TGPImage> image_;
};

} // namespace

bool TGDIPPicture::GetImageSizes() {
    if (empty_ || stream_.GetSize() == 0) return false;
    TDecodedImage decoded(Bytes());
    TGPImage* image = decoded.Load();
    width_ = static_cast<int>(image->GetWidth());
    height_ = static_cast<int>(image->GetHeight());
    return true;
}

void TGDIPPicture::Draw(TCanvas* canvas, const TRect& r) {
    if (empty_ || stream_.GetSize() == 0 || !canvas) return;
    const std::vector<BYTE> bytes = Bytes();
    TDecodedImage decoded(bytes);
    auto graphics = std::make_unique<TGPGraphics>(canvas->GetHandle());
    TGPImage* image = decoded.Load();
    if (image->GetFormat() == ifBMP) {
        // Through a class-library bitmap: own size, bottom-left pixel's colour left out.
        TBitmap bitmap;
        bool decodedHere = true;
        try {
            bitmap.LoadFromBytes(bytes.data(), bytes.size());
        } catch (const Exception&) {
            decodedHere = false; // a BMP variant only GDI+ reads: draw it through GDI+ unscaled
        }
        if (decodedHere) {
            bitmap.SetTransparentMode(tmAuto);
            bitmap.SetTransparent(true);
            canvas->Draw(r.Left, r.Top, &bitmap);
        } else {
            graphics->DrawImage(image, r.Left, r.Top, static_cast<INT>(image->GetWidth()),
                                static_cast<INT>(image->GetHeight()));
        }
    } else {
        width_ = static_cast<int>(image->GetWidth());
        height_ = static_cast<int>(image->GetHeight());
        graphics->DrawImage(image, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    }
    graphics.reset();
}

// The platform layer stands for the newer system, whose kernel offers the locale call that marks it.
bool IsVistaOrLater() {
    return true;
}
