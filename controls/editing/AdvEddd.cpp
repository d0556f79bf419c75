// OLE drag-and-drop objects: drop target base, drop source, text data object, its enumerator,
// the reader of foreign data objects, and OLE start and stop with the module.
#include "editing/AdvEddd.h"

#include "vcl/SysUtils.h"

#include <cstring>
#include <string>

// It starts false and is cleared again at module load; every rich-text path below checks it first.
bool AdvEddd::RichTextEnabled = false;

namespace {
constexpr UINT SourceFlags = 0x2042; // movable, zero-initialised, shared

// A function-local static holds the registered format number, which stays 0 until RichTextFormat
// first succeeds.
UINT& RtfFormat() {
    static UINT f = 0;
    return f;
}

// OLE runs while the module is loaded.
struct TOleLifetime {
    // This runs when the module's static objects are built, so OLE is started before any drag
    // object is used; a failed start throws from CheckOleStart.
    TOleLifetime() {
        AdvEddd::RichTextEnabled = false;
        AdvEddd::CheckOleStart(OleInitialize(nullptr));
    }
    // This runs at module unload and pairs with the OleInitialize above.
    ~TOleLifetime() { OleUninitialize(); }
} gOle;

// It copies size bytes into a new global block and returns the block unlocked; it returns null
// when allocation fails, and a zero size allocates a block but copies nothing.
HGLOBAL Block(const void* bytes, std::size_t size) {
    HGLOBAL h = GlobalAlloc(SourceFlags, size);
    if (!h) return nullptr;
    if (size) std::memcpy(GlobalLock(h), bytes, size);
    GlobalUnlock(h);
    return h;
}

const CLIPFORMAT* SourceFormats() {
    // The array is refilled on each call, because the rich-text entry is known only after
    // RichTextFormat has registered it.
    static CLIPFORMAT f[3];
    f[0] = CF_TEXT;
    f[1] = CF_UNICODETEXT;
    f[2] = static_cast<CLIPFORMAT>(AdvEddd::RichTextFormat());
    return f;
}
} // namespace

UINT AdvEddd::RichTextFormat() {
    // The format is registered on first use; a failed registration leaves 0 stored, so the next
    // call tries again.
    if (!RtfFormat()) RtfFormat() = RegisterClipboardFormat("Rich Text Format");
    return RtfFormat();
}

void AdvEddd::CheckOleStart(HRESULT result) {
    // Failure codes are negative and compare as large numbers after the cast, so S_OK (0) and
    // S_FALSE (1) pass and any negative result throws with its value in hex.
    if (static_cast<std::uint32_t>(result) >= 2)
        throw EAssertionFailed(Format("OleInitialize failed ($%x)", {static_cast<unsigned>(result)}));
}

// ---------------------------------------------------------------------------------------------
// TAEDropTarget

DWORD TAEDropTarget::EffectFor(DWORD keyState, DWORD allowed) const {
    // If DragEnter rejected the data, the drag never gets an effect, whatever keys are held.
    if (!accepted_) return DROPEFFECT_NONE;
    DWORD e = (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    // Without Ctrl and with only COPY allowed, MOVE is not allowed, so it falls back to COPY; with
    // only LINK allowed there is no COPY to fall back to, and the result is NONE.
    if (!(e & allowed) && (allowed & DROPEFFECT_COPY)) e = DROPEFFECT_COPY;
    return (e & allowed) ? e : DROPEFFECT_NONE;
}

HRESULT TAEDropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL, DWORD* effect) {
    TEnumFormats formats(data);
    // Plain text and file lists are always accepted, and rich text only while RichTextEnabled;
    // accepted_ keeps this answer for the rest of the drag.
    accepted_ =
        formats.HasFormat(CF_TEXT) || formats.HasFormat(CF_HDROP) ||
        (AdvEddd::RichTextEnabled && formats.HasFormat(static_cast<CLIPFORMAT>(AdvEddd::RichTextFormat())));
    allowed_ = *effect;
    *effect = EffectFor(keyState, allowed_);
    return S_OK;
}

HRESULT TAEDropTarget::DragOver(DWORD keyState, POINTL pt, DWORD* effect) {
    // DragMouseMove can veto the current position, and a vetoed move shows no effect even for
    // accepted data.
    bool allow = true;
    DragMouseMove(TPoint(pt.x, pt.y), allow);
    *effect = allow ? EffectFor(keyState, *effect) : DROPEFFECT_NONE;
    return S_OK;
}

HRESULT TAEDropTarget::DragLeave() {
    return S_OK;
}

HRESULT TAEDropTarget::Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) {
    TEnumFormats formats(data);
    const TPoint at(pt.x, pt.y);
    // The flag is cleared before the Drop handlers run, so an override can set it for this drop
    // alone.
    dropRefused_ = false;
    const auto rtf = static_cast<CLIPFORMAT>(AdvEddd::RichTextFormat());
    // Rich text wins over plain text when both are present, so at most one of DropRTF and DropText
    // runs.
    if (AdvEddd::RichTextEnabled && formats.HasFormat(rtf)) {
        DropRTF(at, formats.Text(rtf));
    } else if (formats.HasFormat(CF_TEXT)) {
        DropText(at, formats.Text());
    }
    // A file list is handled in addition to any text dropped in the same operation.
    if (formats.HasFormat(CF_HDROP)) {
        TStringList files;
        if (formats.Files(&files)) DropFiles(at, &files);
    }
    *effect = dropRefused_ ? DROPEFFECT_NONE : EffectFor(keyState, *effect);
    return S_OK;
}

// These defaults do nothing; a derived target overrides the ones it needs.
void TAEDropTarget::DropText(TPoint, const AnsiString&) {}
void TAEDropTarget::DropRTF(TPoint, const AnsiString&) {}
void TAEDropTarget::DropFiles(TPoint, TStrings*) {}
void TAEDropTarget::DragMouseMove(TPoint, bool& allow) {
    allow = true;
}

// ---------------------------------------------------------------------------------------------
// TAEDropSource

HRESULT TAEDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
    // Escape takes priority over a button release reported in the same call.
    if (escapePressed) return DRAGDROP_S_CANCEL;
    if (!(keyState & MK_LBUTTON)) return DRAGDROP_S_DROP;
    return S_OK;
}

HRESULT TAEDropSource::GiveFeedback(DWORD effect) {
    // It records whether the target currently refuses the drop, which NoEffect reads back; the
    // standard cursors are still used.
    noEffect_ = effect == DROPEFFECT_NONE;
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

// ---------------------------------------------------------------------------------------------
// TSourceDataObject

HRESULT TSourceDataObject::QueryGetData(FORMATETC* f) {
    // Only HGLOBAL content is offered, so any other medium or aspect is refused before the format
    // is checked.
    if (!f || f->tymed != TYMED_HGLOBAL || f->dwAspect != DVASPECT_CONTENT) return DV_E_FORMATETC;
    if (f->cfFormat == CF_TEXT || f->cfFormat == CF_UNICODETEXT) return S_OK;
    if (AdvEddd::RichTextEnabled && f->cfFormat == AdvEddd::RichTextFormat()) return S_OK;
    return DV_E_FORMATETC;
}

HRESULT TSourceDataObject::GetData(FORMATETC* f, STGMEDIUM* m) {
    // Calling QueryGetData first keeps GetData and QueryGetData in agreement on which formats are
    // served.
    const HRESULT q = QueryGetData(f);
    if (q != S_OK) return q;
    HGLOBAL h;
    if (f->cfFormat == CF_TEXT) {
        // The size + 1 copies the terminating zero along with the text.
        h = Block(text_.c_str(), text_.size() + 1);
    } else if (f->cfFormat == CF_UNICODETEXT) {
        std::u16string wide;
        for (std::size_t i = 0; i < text_.size();) {
            // UTF-8 to UTF-16.
            unsigned char c = static_cast<unsigned char>(text_[i]);
            char32_t cp = c;
            // The lead byte decides how many continuation bytes follow, and 0x3F >> extra keeps
            // its payload bits. For "é" as 0xC3 0xA9, extra is 1, the lead keeps 0xC3 & 0x1F =
            // 0x03, and (0x03 << 6) | 0x29 gives 0xE9.
            int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
            if (extra) cp = c & (0x3F >> extra);
            ++i;
            // The loop stops at the end of the text, so a sequence cut short gives a code point
            // built from the bytes that are present.
            for (; extra > 0 && i < text_.size(); --extra, ++i)
                cp = (cp << 6) | (static_cast<unsigned char>(text_[i]) & 0x3F);
            // Code points above 0xFFFF become a surrogate pair: 0x1F600 minus 0x10000 is 0xF600,
            // which gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
            if (cp >= 0x10000) {
                cp -= 0x10000;
                wide += static_cast<char16_t>(0xD800 + (cp >> 10));
                wide += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
            } else {
                wide += static_cast<char16_t>(cp);
            }
        }
        // The count includes the terminating zero from c_str, at two bytes per unit.
        h = Block(wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    } else {
        // Only the rich-text format reaches this branch, and its block carries no terminating
        // zero.
        h = Block(rtf_.data(), rtf_.size());
    }
    // An allocation failure is reported as DV_E_FORMATETC.
    if (!h) return DV_E_FORMATETC;
    m->tymed = TYMED_HGLOBAL;
    m->hGlobal = h;
    // With no release object, the receiver owns the block and frees it through ReleaseStgMedium.
    m->pUnkForRelease = nullptr;
    return S_OK;
}

HRESULT TSourceDataObject::GetDataHere(FORMATETC*, STGMEDIUM*) {
    return DV_E_FORMATETC;
}

HRESULT TSourceDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
}

HRESULT TSourceDataObject::SetData(FORMATETC*, STGMEDIUM*, BOOL) {
    return DV_E_FORMATETC;
}

HRESULT TSourceDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** e) {
    // Only the get direction is enumerated; the new enumerator is returned with one reference
    // already held for the caller.
    if (direction != DATADIR_GET) return E_NOTIMPL;
    *e = new TSourceEnumFormatEtc;
    (*e)->AddRef();
    return S_OK;
}

HRESULT TSourceDataObject::DAdvise(FORMATETC*, DWORD, IUnknown*, DWORD*) {
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT TSourceDataObject::DUnadvise(DWORD) {
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT TSourceDataObject::EnumDAdvise(IUnknown** e) {
    if (e) *e = nullptr;
    return OLE_E_ADVISENOTSUPPORTED;
}

// ---------------------------------------------------------------------------------------------
// TSourceEnumFormatEtc

HRESULT TSourceEnumFormatEtc::Next(ULONG count, FORMATETC* out, ULONG* fetched) {
    ULONG n = 0;
    while (n < count && position_ < 3) {
        // Each entry starts zeroed, and only its format is filled in.
        out[n] = FORMATETC();
        out[n].cfFormat = SourceFormats()[position_++];
        ++n;
    }
    if (fetched) *fetched = n;
    // S_FALSE tells the caller that fewer than count entries came back; asking for 5 from position
    // 1 returns 2.
    return n < count ? S_FALSE : S_OK;
}

HRESULT TSourceEnumFormatEtc::Skip(ULONG count) {
    position_ += count;
    // Skipping past the end leaves the position at 3, the end of the list, and reports S_FALSE.
    if (position_ > 3) {
        position_ = 3;
        return S_FALSE;
    }
    return S_OK;
}

HRESULT TSourceEnumFormatEtc::Reset() {
    position_ = 0;
    return S_OK;
}

// The copy starts at position 0, not at this enumerator's current position.
HRESULT TSourceEnumFormatEtc::Clone(IEnumFORMATETC** copy) {
    *copy = new TSourceEnumFormatEtc;
    (*copy)->AddRef();
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// TEnumFormats

TEnumFormats::TEnumFormats(IDataObject* data) : data_(data) {
    // A null object, or an enumeration that fails or comes back empty, throws here, so the other
    // methods use formats_ without checking it.
    if (!data || data->EnumFormatEtc(DATADIR_GET, &formats_) != S_OK || !formats_)
        throw EAssertionFailed("Cannot get the format enumerator");
    formats_->Reset();
    // The rich-text format is registered now, so later lookups compare against its real number.
    AdvEddd::RichTextFormat();
}

TEnumFormats::~TEnumFormats() {
    if (formats_) formats_->Release();
}

bool TEnumFormats::HasFormat(CLIPFORMAT format) {
    // Each query rewinds and scans from the start one entry at a time, so queries can come in any
    // order.
    formats_->Reset();
    FORMATETC f;
    ULONG fetched = 0;
    while (formats_->Next(1, &f, &fetched) == S_OK && fetched == 1)
        if (f.cfFormat == format) return true;
    return false;
}

AnsiString TEnumFormats::Text(CLIPFORMAT format) {
    FORMATETC f;
    f.cfFormat = format;
    STGMEDIUM m;
    if (data_->GetData(&f, &m) != S_OK) return AnsiString();
    const auto* bytes = static_cast<const char*>(GlobalLock(m.hGlobal));
    const std::size_t size = GlobalSize(m.hGlobal);
    // strnlen stops at the end of the block, so a block with no terminating zero still gives text
    // no longer than the block.
    const AnsiString s(bytes, strnlen(bytes, size));
    GlobalUnlock(m.hGlobal);
    // The medium came from GetData, so it is released here once the text has been copied.
    ReleaseStgMedium(&m);
    return s;
}

bool TEnumFormats::Files(TStrings* names) {
    FORMATETC f;
    f.cfFormat = CF_HDROP;
    STGMEDIUM m;
    if (data_->GetData(&f, &m) != S_OK) return false;
    const auto* bytes = static_cast<const unsigned char*>(GlobalLock(m.hGlobal));
    const std::size_t size = GlobalSize(m.hGlobal);
    int read = 0;
    if (size >= sizeof(DROPFILES)) {
        DROPFILES header;
        std::memcpy(&header, bytes, sizeof header);
        // pFiles is the byte offset of the first name from the start of the block.
        std::size_t at = header.pFiles;
        // Names until an empty one, never past the block.
        while (at < size) {
            AnsiString name;
            if (header.fWide) {
                std::u16string w;
                // It reads two-byte units until a zero unit, or until fewer than two bytes remain.
                while (at + 1 < size) {
                    char16_t c;
                    std::memcpy(&c, bytes + at, 2);
                    at += 2;
                    if (c == 0) break;
                    w += c;
                }
                for (char16_t c : w) {
                    // UTF-16 (no surrogates in file names here) to UTF-8.
                    if (c < 0x80) {
                        name += static_cast<char>(c);
                    } else if (c < 0x800) {
                        // For 0xE4, which is below 0x800, this gives 0xC0 | 0x03 = 0xC3 and then
                        // 0x80 | 0x24 = 0xA4.
                        name += static_cast<char>(0xC0 | (c >> 6));
                        name += static_cast<char>(0x80 | (c & 0x3F));
                    } else {
                        name += static_cast<char>(0xE0 | (c >> 12));
                        name += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                        name += static_cast<char>(0x80 | (c & 0x3F));
                    }
                }
            } else {
                const auto* s = reinterpret_cast<const char*>(bytes + at);
                const std::size_t n = strnlen(s, size - at);
                name.assign(s, n);
                // This skips the name and its terminating zero.
                at += n + 1;
            }
            // The empty name after the last one marks the end of the list.
            if (name.empty()) break;
            names->Add(name);
            ++read;
        }
    }
    GlobalUnlock(m.hGlobal);
    ReleaseStgMedium(&m);
    // It returns true only when at least one name was added.
    return read > 0;
}

// ---------------------------------------------------------------------------------------------
// Drag start

HRESULT StartTextDoDragDrop(const AnsiString& text, const AnsiString& rtf, DWORD allowed, DWORD& effect) {
    auto* source = new TAEDropSource;
    // Each object is given one reference here, which is held across DoDragDrop and dropped
    // afterwards.
    source->AddRef();
    auto* data = new TSourceDataObject(text, rtf);
    data->AddRef();
    // The effect is cleared first, so the caller sees no effect if DoDragDrop leaves it untouched.
    effect = DROPEFFECT_NONE;
    const HRESULT r = DoDragDrop(data, source, allowed, &effect);
    data->Release();
    source->Release();
    return r;
}
