// TJPEGImage: a JPEG picture decoded into a bitmap; the original bytes are kept and written back.
#pragma once

#include "vcl/Graphics.h"

#include <memory>
#include <vector>

// Reads baseline and progressive JPEG files (greyscale, colour, CMYK). It does not encode:
// SaveToStream writes the bytes it was read from. User-interface thread only.
class TJPEGImage : public TGraphic {
    VCL_DECLARE_CLASS(TJPEGImage, TGraphic)
public:
    TJPEGImage();
    ~TJPEGImage() override;
    void Assign(const TPersistent* source) override;

    int GetWidth() const override;
    int GetHeight() const override;
    void SetWidth(int) override {}
    void SetHeight(int) override {}
    bool GetEmpty() const override { return data_.empty(); }
    void Draw(TCanvas* canvas, const TRect& r) override;
    // Reads the rest of the stream as one JPEG file; EInvalidGraphic when it does not decode.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    // In a picture's Data: a 32-bit length, then the JPEG file.
    void ReadData(TStream& stream) override;
    void WriteData(TStream& stream) const override;
    bool CopyToBitmap(TBitmap& destination) const override;
    void LoadFromBytes(const BYTE* data, std::size_t size);
    // The decoded picture (24-bit).
    TBitmap* GetBitmap() const { return bitmap_.get(); }

private:
    std::vector<BYTE> data_;
    std::unique_ptr<TBitmap> bitmap_;
};
