// TGDIPPicture: a picture kept as the encoded bytes of an image file and decoded through GDI+;
// IsVistaOrLater, the system test that picks the default font of the office controls.
#pragma once

#include "vcl/Classes.h"
#include "vcl/Graphics.h"

// Holds the bytes of a BMP, PNG, JPEG, GIF or icon file exactly as the file has them (the form
// description's Data property stores them unchanged) and decodes them whenever it is measured or
// drawn. Width and Height are cached: they are 0 until GetImageSizes (or a non-BMP Draw) ran.
// Owned by the control or appearance object that publishes it; user-interface thread only.
class TGDIPPicture : public TGraphic {
    VCL_DECLARE_CLASS(TGDIPPicture, TGraphic)
public:
    TGDIPPicture();
    ~TGDIPPicture() override;

    // Copies another TGDIPPicture's bytes, or the file form of a TBitmap or of a TPicture's
    // graphic; nil empties the picture. Other sources leave it reporting empty, without OnChange.
    void Assign(const TPersistent* source) override;

    // Draws a BMP at its own size at r's top-left corner with its bottom-left pixel's colour left
    // out; any other format scaled into r.
    void Draw(TCanvas* canvas, const TRect& r) override;
    bool GetEmpty() const override { return empty_; }
    int GetWidth() const override { return width_; }
    int GetHeight() const override { return height_; }
    // The size follows the picture; these do nothing.
    void SetWidth(int) override {}
    void SetHeight(int) override {}

    // A missing or unreadable file leaves the picture empty; nothing is raised.
    void LoadFromFile(const AnsiString& fileName);
    // Copies the whole stream from its start.
    void LoadFromStream(TStream& stream) override;
    void LoadFromStream(TStream* stream);
    void SaveToStream(TStream& stream) const override;
    // The Data property: the file bytes, nothing before or after. ReadData neither refreshes the
    // cached size nor fires OnChange.
    void ReadData(TStream& stream) override;
    void WriteData(TStream& stream) const override;
    void LoadFromClipboardFormat(WORD, HANDLE, HPALETTE) {}
    void SaveToClipboardFormat(WORD&, HANDLE&, HPALETTE&) const {}

    // Decodes the bytes and refreshes the cached size; false when there is nothing to decode.
    bool GetImageSizes();
    // A copy of the stored bytes (empty when none).
    std::vector<BYTE> Bytes() const;

private:
    void SetBytes(TStream& source);
    TMemoryStream stream_;
    bool empty_ = true;
    int width_ = 0;
    int height_ = 0;
};

// True when the running system is the newer one whose default interface font is "Segoe UI".
bool IsVistaOrLater();
