// Graphics classes of the class library: colours, fonts, pens, brushes, the canvas, and the
// pictures (TGraphic, TBitmap, TIcon, TPicture) drawn through it.
//
// Sections: 1 colours - 2 graphics objects (TFont, TPen, TBrush) - 3 TCanvas - 4 TGraphic,
// TBitmap, TIcon - 5 TPicture.
//
// Every class here belongs to the user-interface thread, except TBitmap, which a worker thread may
// fill and save as long as no other thread touches the same bitmap at the same time.
#pragma once

#include "gdi/Gdi.h"
#include "vcl/Classes.h"
#include "vcl/Types.h"

#include <memory>
#include <mutex>
#include <vector>

// ---------------------------------------------------------------------------------------------
// 1. Colours: 0x00BBGGRR, or 0x80000000 | index for a system colour, or clNone / clDefault.

using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clLtGray = 0xC0C0C0;
inline constexpr TColor clDkGray = 0x808080;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

constexpr TColor SystemColor(int index) {
    return static_cast<TColor>(0x80000000u | static_cast<unsigned>(index));
}
inline constexpr TColor clScrollBar = SystemColor(COLOR_SCROLLBAR);
inline constexpr TColor clBackground = SystemColor(COLOR_BACKGROUND);
inline constexpr TColor clActiveCaption = SystemColor(COLOR_ACTIVECAPTION);
inline constexpr TColor clInactiveCaption = SystemColor(COLOR_INACTIVECAPTION);
inline constexpr TColor clMenu = SystemColor(COLOR_MENU);
inline constexpr TColor clWindow = SystemColor(COLOR_WINDOW);
inline constexpr TColor clWindowFrame = SystemColor(COLOR_WINDOWFRAME);
inline constexpr TColor clMenuText = SystemColor(COLOR_MENUTEXT);
inline constexpr TColor clWindowText = SystemColor(COLOR_WINDOWTEXT);
inline constexpr TColor clCaptionText = SystemColor(COLOR_CAPTIONTEXT);
inline constexpr TColor clActiveBorder = SystemColor(COLOR_ACTIVEBORDER);
inline constexpr TColor clInactiveBorder = SystemColor(COLOR_INACTIVEBORDER);
inline constexpr TColor clAppWorkSpace = SystemColor(COLOR_APPWORKSPACE);
inline constexpr TColor clHighlight = SystemColor(COLOR_HIGHLIGHT);
inline constexpr TColor clHighlightText = SystemColor(COLOR_HIGHLIGHTTEXT);
inline constexpr TColor clBtnFace = SystemColor(COLOR_BTNFACE);
inline constexpr TColor clBtnShadow = SystemColor(COLOR_BTNSHADOW);
inline constexpr TColor clGrayText = SystemColor(COLOR_GRAYTEXT);
inline constexpr TColor clBtnText = SystemColor(COLOR_BTNTEXT);
inline constexpr TColor clInactiveCaptionText = SystemColor(COLOR_INACTIVECAPTIONTEXT);
inline constexpr TColor clBtnHighlight = SystemColor(COLOR_BTNHIGHLIGHT);
inline constexpr TColor cl3DDkShadow = SystemColor(COLOR_3DDKSHADOW);
inline constexpr TColor cl3DLight = SystemColor(COLOR_3DLIGHT);
inline constexpr TColor clInfoText = SystemColor(COLOR_INFOTEXT);
inline constexpr TColor clInfoBk = SystemColor(COLOR_INFOBK);
inline constexpr TColor clHotLight = SystemColor(COLOR_HOTLIGHT);
inline constexpr TColor clGradientActiveCaption = SystemColor(COLOR_GRADIENTACTIVECAPTION);
inline constexpr TColor clGradientInactiveCaption = SystemColor(COLOR_GRADIENTINACTIVECAPTION);
inline constexpr TColor clMenuHighlight = SystemColor(COLOR_MENUHILIGHT);
inline constexpr TColor clMenuBar = SystemColor(COLOR_MENUBAR);

// Plain RGB of a colour: system colours through the fixed classic palette of GetSysColor;
// clNone gives black and clDefault white (callers test for them before drawing).
TColor ColorToRGB(TColor color);
// Colour identifiers as form descriptions write them (clRed, clBtnFace ...), case-insensitive.
bool IdentToColor(const AnsiString& ident, std::int32_t& color);
bool ColorToIdent(std::int32_t color, AnsiString& ident);
// "clRed" for a named colour, otherwise "$00BBGGRR"; the reverse accepts both and decimal numbers.
AnsiString ColorToString(TColor color);
TColor StringToColor(const AnsiString& text); // throws Exception for text that is no colour

// ---------------------------------------------------------------------------------------------
// 2. Graphics objects. Each setter compares, stores and fires OnChange once; the GDI handle is
// made on first use and remade after a change. The object owns its handle.

class TGraphicsObject : public TPersistent {
    VCL_DECLARE_CLASS(TGraphicsObject, TPersistent)
public:
    TNotifyEvent OnChange;

protected:
    virtual void Changed();
};

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
// Set of TFontStyle: TFontStyles() << fsBold << fsItalic.
class TFontStyles {
public:
    constexpr TFontStyles() = default;
    constexpr TFontStyles& operator<<(TFontStyle s) {
        bits_ |= 1u << s;
        return *this;
    }
    constexpr TFontStyles& operator>>(TFontStyle s) {
        bits_ &= ~(1u << s);
        return *this;
    }
    constexpr bool Contains(TFontStyle s) const { return (bits_ & (1u << s)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr unsigned Bits() const { return bits_; }
    static constexpr TFontStyles FromBits(unsigned b) {
        TFontStyles s;
        s.bits_ = b & 15u;
        return s;
    }
    constexpr bool operator==(const TFontStyles&) const = default;

private:
    unsigned bits_ = 0;
};
enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = BYTE;

// Size is in points at the fixed 96 pixels per inch: Height = -Size * 96 / 72 (rounded).
class TFont : public TGraphicsObject {
    VCL_DECLARE_CLASS(TFont, TGraphicsObject)
public:
    TFont();
    ~TFont() override;
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;
    void Assign(const TPersistent* source) override;

    HFONT GetHandle();
    // Adopts the attributes of a font handle (the handle itself stays the caller's).
    void SetHandle(HFONT font);
    const AnsiString& GetName() const { return name_; }
    void SetName(const AnsiString& name);
    int GetSize() const;
    void SetSize(int points);
    int GetHeight() const { return height_; }
    void SetHeight(int pixels);
    TColor GetColor() const { return color_; }
    void SetColor(TColor color);
    TFontStyles GetStyle() const { return style_; }
    void SetStyle(TFontStyles style);
    TFontCharset GetCharset() const { return charset_; }
    void SetCharset(TFontCharset charset);
    TFontPitch GetPitch() const { return pitch_; }
    void SetPitch(TFontPitch pitch);
    // Rotation of the text in tenths of a degree, counter-clockwise.
    int GetOrientation() const { return orientation_; }
    void SetOrientation(int tenths);
    int GetPixelsPerInch() const { return 96; }

protected:
    void Changed() override;

private:
    AnsiString name_ = "Tahoma";
    int height_ = -11;
    TColor color_ = clWindowText;
    TFontStyles style_;
    TFontCharset charset_ = 1; // DEFAULT_CHARSET
    TFontPitch pitch_ = fpDefault;
    int orientation_ = 0;
    HFONT handle_ = nullptr;
};

enum TPenStyle {
    psSolid,
    psDash,
    psDot,
    psDashDot,
    psDashDotDot,
    psClear,
    psInsideFrame,
    psUserStyle,
    psAlternate
};
enum TPenMode {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};

class TPen : public TGraphicsObject {
    VCL_DECLARE_CLASS(TPen, TGraphicsObject)
public:
    TPen();
    ~TPen() override;
    TPen(const TPen&) = delete;
    TPen& operator=(const TPen&) = delete;
    void Assign(const TPersistent* source) override;

    HPEN GetHandle();
    TColor GetColor() const { return color_; }
    void SetColor(TColor color);
    int GetWidth() const { return width_; }
    void SetWidth(int width); // values below 1 become 1
    TPenStyle GetStyle() const { return style_; }
    void SetStyle(TPenStyle style);
    TPenMode GetMode() const { return mode_; }
    void SetMode(TPenMode mode);

protected:
    void Changed() override;

private:
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
    TPenMode mode_ = pmCopy;
    HPEN handle_ = nullptr;
};

enum TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};
class TBitmap;

class TBrush : public TGraphicsObject {
    VCL_DECLARE_CLASS(TBrush, TGraphicsObject)
public:
    TBrush();
    ~TBrush() override;
    TBrush(const TBrush&) = delete;
    TBrush& operator=(const TBrush&) = delete;
    void Assign(const TPersistent* source) override;

    HBRUSH GetHandle();
    TColor GetColor() const { return color_; }
    void SetColor(TColor color); // a colour makes a clear brush solid again
    TBrushStyle GetStyle() const { return style_; }
    void SetStyle(TBrushStyle style);
    // A pattern bitmap; the brush refers to it (does not own it). Null returns to Style.
    TBitmap* GetBitmap() const { return bitmap_; }
    void SetBitmap(TBitmap* bitmap);

protected:
    void Changed() override;

private:
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
    TBitmap* bitmap_ = nullptr;
    HBRUSH handle_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// 3. TCanvas: draws through a device context that its owner binds (a bitmap's memory DC, a
// control's paint). Pen, Brush and Font are owned by the canvas; a drawing call, and reading
// Handle, selects them into the DC (with the brush's background colour and mode, the font's text
// colour and the pen's raster operation), so raw GDI calls on Handle draw and measure with them.
// A selected object that changes is selected again at once. A canvas without a handle asks CreateHandle for
// one (subclasses provide it); the base class raises Exception "Canvas does not allow drawing" when none
// comes.

// Copy modes are the raster-operation codes of BitBlt.
using TCopyMode = DWORD;
inline constexpr TCopyMode cmBlackness = BLACKNESS;
inline constexpr TCopyMode cmDstInvert = DSTINVERT;
inline constexpr TCopyMode cmMergeCopy = MERGECOPY;
inline constexpr TCopyMode cmMergePaint = MERGEPAINT;
inline constexpr TCopyMode cmNotSrcCopy = NOTSRCCOPY;
inline constexpr TCopyMode cmNotSrcErase = NOTSRCERASE;
inline constexpr TCopyMode cmPatCopy = PATCOPY;
inline constexpr TCopyMode cmPatInvert = PATINVERT;
inline constexpr TCopyMode cmPatPaint = PATPAINT;
inline constexpr TCopyMode cmSrcAnd = SRCAND;
inline constexpr TCopyMode cmSrcCopy = SRCCOPY;
inline constexpr TCopyMode cmSrcErase = SRCERASE;
inline constexpr TCopyMode cmSrcInvert = SRCINVERT;
inline constexpr TCopyMode cmSrcPaint = SRCPAINT;
inline constexpr TCopyMode cmWhiteness = WHITENESS;

class TGraphic;

class TCanvas : public TPersistent {
    VCL_DECLARE_CLASS(TCanvas, TPersistent)
public:
    TCanvas();
    ~TCanvas() override;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // The device context with pen, brush and font selected; asks CreateHandle when none is bound.
    HDC GetHandle();
    // Binds a device context (null unbinds); the canvas never frees it.
    void SetHandle(HDC dc);
    bool HandleAllocated() const { return dc_ != nullptr; }

    TFont* GetFont() const { return font_.get(); }
    void SetFont(const TFont* font) { font_->Assign(font); }
    TPen* GetPen() const { return pen_.get(); }
    void SetPen(const TPen* pen) { pen_->Assign(pen); }
    TBrush* GetBrush() const { return brush_.get(); }
    void SetBrush(const TBrush* brush) { brush_->Assign(brush); }
    TPoint GetPenPos();
    void SetPenPos(const TPoint& p) { MoveTo(p.x, p.y); }
    TCopyMode GetCopyMode() const { return copyMode_; }
    void SetCopyMode(TCopyMode mode) { copyMode_ = mode; }

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    void DrawFocusRect(const TRect& r);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    void RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight);
    // Points are given with their count (not the last index).
    void Polygon(const TPoint* points, int count);
    void Polygon(const std::vector<TPoint>& points) {
        Polygon(points.data(), static_cast<int>(points.size()));
    }
    void Polyline(const TPoint* points, int count);
    void Polyline(const std::vector<TPoint>& points) {
        Polyline(points.data(), static_cast<int>(points.size()));
    }
    void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

    void Draw(int x, int y, TGraphic* graphic);
    void StretchDraw(const TRect& r, TGraphic* graphic);
    // Copies with CopyMode; the source canvas may be this canvas.
    void CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect);

    // Text uses Font; the cell is filled with Brush.Color unless Brush.Style is bsClear.
    void TextOut(int x, int y, const AnsiString& text);
    // Text clipped to r, drawn at (x, y); the rectangle is filled first unless the brush is clear.
    void TextRect(const TRect& r, int x, int y, const AnsiString& text);
    int TextWidth(const AnsiString& text) { return TextExtent(text).cx; }
    int TextHeight(const AnsiString& text) { return TextExtent(text).cy; }
    TSize TextExtent(const AnsiString& text);

    // Pixels[x][y]
    TColor GetPixel(int x, int y);
    void SetPixel(int x, int y, TColor color);

    TRect GetClipRect();
    // Serialises drawing between threads; Lock may be nested on one thread.
    void Lock();
    void Unlock();
    bool TryLock();
    // Deselects the canvas's objects from the DC so they may change or be freed.
    void Refresh();

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    // Called when a drawing call needs a handle and none is bound; a subclass binds one here.
    virtual void CreateHandle() {}
    virtual void Changing();
    virtual void Changed();
    // Makes sure of a handle and selects the asked objects not yet selected.
    HDC Prepare(bool pen, bool brush, bool font);
    // The device context as it is, nothing selected; asks CreateHandle when none is bound.
    HDC HandleNeeded();

private:
    void DeselectHandles();
    void SelectPen();
    void SelectBrush();
    void SelectFont();
    HDC dc_ = nullptr;
    std::unique_ptr<TFont> font_;
    std::unique_ptr<TPen> pen_;
    std::unique_ptr<TBrush> brush_;
    TCopyMode copyMode_ = cmSrcCopy;
    HGDIOBJ oldPen_ = nullptr;
    HGDIOBJ oldBrush_ = nullptr;
    HGDIOBJ oldFont_ = nullptr;
    std::recursive_mutex lock_;
};

// ---------------------------------------------------------------------------------------------
// 4. Pictures

class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// Abstract picture. Files and streams: LoadFromStream reads exactly one picture of the class's
// format from the stream's position; LoadFromFile raises EInvalidGraphic for a missing or bad file.
class TGraphic : public TPersistent {
    VCL_DECLARE_CLASS(TGraphic, TPersistent)
public:
    TGraphic() = default;
    TGraphic(const TGraphic&) = delete;
    TGraphic& operator=(const TGraphic&) = delete;

    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
    virtual bool GetEmpty() const = 0;
    bool GetTransparent() const { return transparent_; }
    virtual void SetTransparent(bool transparent);
    bool GetModified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

    // Draws the picture scaled to r on the canvas (transparent pictures leave their key colour out).
    virtual void Draw(TCanvas* canvas, const TRect& r) = 0;
    void LoadFromFile(const AnsiString& fileName);
    void SaveToFile(const AnsiString& fileName) const;
    virtual void LoadFromStream(TStream& stream) = 0;
    virtual void SaveToStream(TStream& stream) const = 0;
    // The form of the picture inside a TPicture's Data property; by default the stream format.
    virtual void ReadData(TStream& stream) { LoadFromStream(stream); }
    virtual void WriteData(TStream& stream) const { SaveToStream(stream); }
    // Copies this picture into a bitmap; false when the class cannot.
    virtual bool CopyToBitmap(TBitmap& destination) const;

    TNotifyEvent OnChange;

protected:
    virtual void Changed();

private:
    bool transparent_ = false;
    bool modified_ = false;
};

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode { tmAuto, tmFixed };

// A device-independent bitmap section: rows bottom-up in memory, 4-byte aligned rows, bytes
// B, G, R (, A). ScanLine(0) is the top row. Only pf24bit and pf32bit are kept; other formats
// become pf24bit. Files: reads 1/4/8/24/32-bit BMP files, writes 24/32-bit ones.
class TBitmap : public TGraphic {
    VCL_DECLARE_CLASS(TBitmap, TGraphic)
public:
    TBitmap();
    ~TBitmap() override;
    void Assign(const TPersistent* source) override;

    int GetWidth() const override { return width_; }
    int GetHeight() const override { return height_; }
    void SetWidth(int width) override { SetSize(width, height_); }
    void SetHeight(int height) override { SetSize(width_, height); }
    // Keeps the pixels of the overlapping part; new pixels are black.
    void SetSize(int width, int height);
    // The most pixels a bitmap may hold (the device-independent bitmap's limit); readers refuse
    // larger pictures before they allocate.
    static constexpr std::int64_t MaxPixels = std::int64_t(1) << 28;
    bool GetEmpty() const override { return width_ == 0 || height_ == 0; }
    TPixelFormat GetPixelFormat() const { return format_; }
    void SetPixelFormat(TPixelFormat format);
    // Start of row y (0 = top); null outside the bitmap.
    void* ScanLine(int y) const;
    // Bytes from one row to the next in memory (positive; the row above is at a higher address).
    int BytesPerRow() const;

    TCanvas* GetCanvas();
    HBITMAP GetHandle() const { return bitmap_; }
    // Transparent key: the bottom-left pixel in tmAuto, TransparentColor in tmFixed.
    TColor GetTransparentColor() const;
    void SetTransparentColor(TColor color); // switches to tmFixed
    TTransparentMode GetTransparentMode() const { return transparentMode_; }
    void SetTransparentMode(TTransparentMode mode);
    // A monochrome bitmap keeps black and white pixels only (others become the nearer of the
    // two); it draws its black pixels in the canvas's font colour and its white ones in the
    // brush colour, or leaves them out when transparent.
    bool GetMonochrome() const { return monochrome_; }
    void SetMonochrome(bool monochrome);
    void Dormant() {}
    void FreeImage() {}

    void Draw(TCanvas* canvas, const TRect& r) override;
    // Reads one BMP file from the stream (its header tells the length).
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    // In a picture's Data: a 32-bit length, then the BMP file.
    void ReadData(TStream& stream) override;
    void WriteData(TStream& stream) const override;
    bool CopyToBitmap(TBitmap& destination) const override;
    // A BMP picture compiled into the program under that name; EResNotFound-like Exception if none.
    void LoadFromResourceName(HINSTANCE instance, const AnsiString& name);
    // Decodes BMP file bytes into this bitmap; raises EInvalidGraphic when they are no BMP.
    void LoadFromBytes(const BYTE* data, std::size_t size);
    // The BMP file: FileHeader, then the pixels as memory holds them (ScanLine(GetHeight() - 1) on,
    // BytesPerRow() × GetHeight() bytes). Both are empty for an empty bitmap.
    std::vector<BYTE> SaveToBytes() const;
    // The file header and info header of the BMP file (54 bytes), for writers that send the pixels
    // on themselves.
    std::vector<BYTE> FileHeader() const;

protected:
    void Changed() override;

private:
    void Recreate(int width, int height, TPixelFormat format, bool keep);
    friend class TBitmapCanvas;
    int width_ = 0;
    int height_ = 0;
    TPixelFormat format_ = pf24bit;
    HBITMAP bitmap_ = nullptr;
    BYTE* bits_ = nullptr;
    HDC dc_ = nullptr;
    std::unique_ptr<TCanvas> canvas_;
    TTransparentMode transparentMode_ = tmAuto;
    TColor transparentColor_ = clNone;
    bool monochrome_ = false;
};

// An icon or small picture (.ico, .png, .bmp) kept with its alpha channel and drawn blended.
class TIcon : public TGraphic {
    VCL_DECLARE_CLASS(TIcon, TGraphic)
public:
    TIcon();
    ~TIcon() override;
    void Assign(const TPersistent* source) override;
    int GetWidth() const override { return width_; }
    int GetHeight() const override { return height_; }
    void SetWidth(int) override {}
    void SetHeight(int) override {}
    bool GetEmpty() const override { return pixels_.empty(); }
    void Draw(TCanvas* canvas, const TRect& r) override;
    // Reads the rest of the stream as one picture file.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    bool CopyToBitmap(TBitmap& destination) const override;
    void LoadFromBytes(const BYTE* data, std::size_t size);
    // Pixels top row first, 0xAARRGGBB, not premultiplied.
    const std::vector<std::uint32_t>& Pixels() const { return pixels_; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
    std::vector<BYTE> file_; // the bytes it was read from, written back unchanged
};

// ---------------------------------------------------------------------------------------------
// 5. TPicture: holds one graphic of any registered class; owned by a control.

class TPicture : public TPersistent {
    VCL_DECLARE_CLASS(TPicture, TPersistent)
public:
    TPicture();
    ~TPicture() override;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;
    void Assign(const TPersistent* source) override;

    TGraphic* GetGraphic() const { return graphic_.get(); }
    // Copies the graphic (null empties the picture).
    void SetGraphic(const TGraphic* graphic);
    // The graphic as a bitmap; replaces any other graphic with an empty bitmap first.
    TBitmap* GetBitmap();
    void SetBitmap(const TBitmap* bitmap) { SetGraphic(bitmap); }
    int GetWidth() const { return graphic_ ? graphic_->GetWidth() : 0; }
    int GetHeight() const { return graphic_ ? graphic_->GetHeight() : 0; }
    // By extension: .bmp, .jpg/.jpeg, .ico, .png; EInvalidGraphic for others or bad files.
    void LoadFromFile(const AnsiString& fileName);
    void SaveToFile(const AnsiString& fileName) const;
    // The Data property: the class name as a short string (length byte, characters), then the
    // graphic's ReadData/WriteData form. An empty picture writes nothing.
    void ReadData(TStream& stream);
    void WriteData(TStream& stream) const;

    TNotifyEvent OnChange;

    // Graphic classes a picture can hold, by class name ("TBitmap", "TJPEGImage", "TIcon").
    using TGraphicFactory = std::function<TGraphic*()>;
    static void RegisterGraphicClass(const AnsiString& className, const AnsiString& extension,
                                     TGraphicFactory create);

protected:
    virtual void Changed();

private:
    void Adopt(TGraphic* graphic);
    std::unique_ptr<TGraphic> graphic_;
};
