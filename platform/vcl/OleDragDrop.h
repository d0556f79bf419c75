// OLE drag-and-drop as a model: the data object, format enumerator, drop source and drop target
// interfaces with their result codes, OleInitialize, RegisterDragDrop, RevokeDragDrop and
// DoDragDrop, bridged to the window system's drag-and-drop.
//
// A drop on a registered window reaches its IDropTarget as DragEnter, DragOver and Drop over a
// data object of the dropped data: text gives CF_TEXT and CF_UNICODETEXT, local files CF_HDROP
// (and no text); Ctrl held gives MK_CONTROL. DoDragDrop runs a drag of the data object's text and
// returns DRAGDROP_S_DROP or DRAGDROP_S_CANCEL with the effect. User-interface thread only.
#pragma once

#include "gdiplus/ComStream.h"
#include "user/User.h"

#include <functional>
#include <vector>

using CLIPFORMAT = WORD;

inline constexpr CLIPFORMAT CF_UNICODETEXT = 13;
inline constexpr CLIPFORMAT CF_HDROP = 15;

inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
inline constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003u);
inline constexpr HRESULT DATA_S_SAMEFORMATETC = 0x00040130;
inline constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
inline constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
inline constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;
inline constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100u);
inline constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101u);
inline constexpr HRESULT DRAGDROP_E_INVALIDHWND = static_cast<HRESULT>(0x80040102u);
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);

inline constexpr DWORD DROPEFFECT_NONE = 0;
inline constexpr DWORD DROPEFFECT_COPY = 1;
inline constexpr DWORD DROPEFFECT_MOVE = 2;
inline constexpr DWORD DROPEFFECT_LINK = 4;

inline constexpr DWORD DVASPECT_CONTENT = 1;
inline constexpr DWORD TYMED_HGLOBAL = 1;
inline constexpr DWORD DATADIR_GET = 1;
inline constexpr DWORD DATADIR_SET = 2;

// The flags data objects allocate their blocks with: movable, zero-initialised, shared.
inline constexpr UINT GMEM_DDESHARE = 0x2000;
inline constexpr UINT GMEM_SHARE = GMEM_DDESHARE;

struct FORMATETC {
    CLIPFORMAT cfFormat = 0;
    void* ptd = nullptr;
    DWORD dwAspect = DVASPECT_CONTENT;
    LONG lindex = -1;
    DWORD tymed = TYMED_HGLOBAL;
};

struct STGMEDIUM {
    DWORD tymed = 0;
    HGLOBAL hGlobal = nullptr;
    IUnknown* pUnkForRelease = nullptr;
};

struct POINTL {
    LONG x = 0, y = 0;
};

// Header of a CF_HDROP block; the file names follow at pFiles, each zero-terminated, the list
// ending with an empty name; wide names when fWide.
struct DROPFILES {
    DWORD pFiles = sizeof(DROPFILES);
    POINT pt{};
    BOOL fNC = FALSE;
    BOOL fWide = FALSE;
};

struct IEnumFORMATETC : IUnknown {
    virtual HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFORMATETC** copy) = 0;

protected:
    ~IEnumFORMATETC() = default;
};

struct IDataObject : IUnknown {
    virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT QueryGetData(FORMATETC* format) = 0;
    virtual HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) = 0;
    virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
    virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) = 0;
    virtual HRESULT DAdvise(FORMATETC* format, DWORD flags, IUnknown* sink, DWORD* connection) = 0;
    virtual HRESULT DUnadvise(DWORD connection) = 0;
    virtual HRESULT EnumDAdvise(IUnknown** enumerator) = 0;

protected:
    ~IDataObject() = default;
};

struct IDropSource : IUnknown {
    virtual HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) = 0;
    virtual HRESULT GiveFeedback(DWORD effect) = 0;

protected:
    ~IDropSource() = default;
};

struct IDropTarget : IUnknown {
    virtual HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) = 0;
    virtual HRESULT DragOver(DWORD keyState, POINTL pt, DWORD* effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) = 0;

protected:
    ~IDropTarget() = default;
};

// The reference-counted base of interface objects: starts at 0; the last Release deletes it.
class TInterfacedObject {
public:
    virtual ~TInterfacedObject() = default;
    ULONG DoAddRef() { return ++refCount_; }
    ULONG DoRelease() {
        const ULONG n = --refCount_;
        if (n == 0) delete this;
        return n;
    }
    ULONG RefCount() const { return refCount_; }

private:
    ULONG refCount_ = 0;
};

// S_OK the first time, S_FALSE when already initialised; OleUninitialize undoes one call.
HRESULT OleInitialize(void* reserved);
void OleUninitialize();
UINT RegisterClipboardFormatA(LPCSTR name);
inline UINT RegisterClipboardFormat(LPCSTR name) {
    return RegisterClipboardFormatA(name);
}
void ReleaseStgMedium(STGMEDIUM* medium);
// The window's drops go to the target (held with AddRef until revoked or the window is gone).
HRESULT RegisterDragDrop(HWND window, IDropTarget* target);
HRESULT RevokeDragDrop(HWND window);
// Runs a drag of the data object's text. DRAGDROP_S_DROP with the effect the target took (one
// of okEffects), DRAGDROP_S_CANCEL with DROPEFFECT_NONE when nothing took it.
HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD okEffects, DWORD* effect);

namespace Ole {
// A drop as the window system delivers it: text and/or local files dropped at a screen point
// on a window with the keys (MK_ flags) held and the effects the source allows. Runs the
// registered target's DragEnter, DragOver and Drop (DragLeave when it refuses) and returns the
// effect taken; DROPEFFECT_NONE when the window has no target.
DWORD DeliverDrop(HWND window, const AnsiString& text, const std::vector<AnsiString>& files, POINT screen,
                  DWORD keyState, DWORD okEffects);
// Replaces how DoDragDrop runs the drag (tests; a window system without drags): the runner
// gets the drag's text and allowed effects and returns the effect taken (DROPEFFECT_NONE:
// cancelled). An empty function restores the window system's drag.
using TDragRunner = std::function<DWORD(const AnsiString& text, DWORD okEffects)>;
TDragRunner SetDragRunner(TDragRunner runner);
} // namespace Ole
