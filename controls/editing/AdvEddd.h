// OLE drag-and-drop objects of the typed edit: a drop target base, a drop source, a text data
// object with its format enumerator, and a reader of foreign data objects. OLE is started when
// the module loads and stopped when it unloads. User-interface thread only.
#pragma once

#include "vcl/Classes.h"
#include "vcl/Types.h"
#include "vcl/OleDragDrop.h"

#include <memory>

// A failed assertion of the drag-and-drop objects.
class EAssertionFailed : public Exception {
public:
    using Exception::Exception;
};

namespace AdvEddd {
// Whether rich text is offered and accepted; cleared at module start and never set here.
extern bool RichTextEnabled;
// The registered "Rich Text Format" clipboard format.
UINT RichTextFormat();
// The result of OLE start: 0 and 1 pass; anything else throws EAssertionFailed
// "OleInitialize failed ($%x)".
void CheckOleStart(HRESULT result);
} // namespace AdvEddd

// Base drop target: accepts text, file lists (and rich text while enabled); Ctrl copies, else
// move (copy when the source does not allow a move). The virtual operations do nothing here.
class TAEDropTarget : public IDropTarget, public TInterfacedObject {
public:
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }
    HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override;
    HRESULT DragOver(DWORD keyState, POINTL pt, DWORD* effect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override;

    virtual void DropText(TPoint pt, const AnsiString& text);
    virtual void DropRTF(TPoint pt, const AnsiString& rtf);
    virtual void DropFiles(TPoint pt, TStrings* files);
    virtual void DragMouseMove(TPoint pt, bool& allow);

protected:
    // Set by a DropText that did nothing: the drop then reports no effect.
    bool dropRefused_ = false;

private:
    DWORD EffectFor(DWORD keyState, DWORD allowed) const;
    bool accepted_ = false;
    DWORD allowed_ = DROPEFFECT_NONE;
};

// Drop source of a drag: Escape cancels, releasing the left button drops.
class TAEDropSource : public IDropSource, public TInterfacedObject {
public:
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }
    HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    HRESULT GiveFeedback(DWORD effect) override;
    bool NoEffect() const { return noEffect_; }

private:
    bool noEffect_ = false;
};

// Text (and rich text) offered as CF_TEXT, CF_UNICODETEXT and, while enabled, rich text.
class TSourceDataObject : public IDataObject, public TInterfacedObject {
public:
    TSourceDataObject(const AnsiString& text, const AnsiString& rtf) : text_(text), rtf_(rtf) {}
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT QueryGetData(FORMATETC* format) override;
    HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) override;
    HRESULT DAdvise(FORMATETC* format, DWORD flags, IUnknown* sink, DWORD* connection) override;
    HRESULT DUnadvise(DWORD connection) override;
    HRESULT EnumDAdvise(IUnknown** enumerator) override;

private:
    AnsiString text_, rtf_;
};

// The three formats of a source data object, from a position 0..3.
class TSourceEnumFormatEtc : public IEnumFORMATETC, public TInterfacedObject {
public:
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }
    HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumFORMATETC** copy) override;

private:
    ULONG position_ = 0;
};

// Reads a foreign data object: which formats it has, its text and its file list.
class TEnumFormats {
public:
    // Throws EAssertionFailed "Cannot get the format enumerator" when the object has none.
    explicit TEnumFormats(IDataObject* data);
    ~TEnumFormats();
    TEnumFormats(const TEnumFormats&) = delete;
    TEnumFormats& operator=(const TEnumFormats&) = delete;
    bool HasFormat(CLIPFORMAT format);
    // Text of CF_TEXT (or the given format), zero-terminated in its block; empty when absent.
    AnsiString Text(CLIPFORMAT format = CF_TEXT);
    // The names of a CF_HDROP block (wide or 8-bit); false when none was read.
    bool Files(TStrings* names);

private:
    IDataObject* data_;
    IEnumFORMATETC* formats_ = nullptr;
};

// Drags text out: DRAGDROP_S_DROP or DRAGDROP_S_CANCEL, with the effect taken.
HRESULT StartTextDoDragDrop(const AnsiString& text, const AnsiString& rtf, DWORD allowed, DWORD& effect);
