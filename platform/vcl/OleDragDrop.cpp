// OLE drag-and-drop model: registered targets, the data object of a drop, DoDragDrop, and the
// bridge to Qt's drag-and-drop events.
#include "vcl/OleDragDrop.h"

#include "user/UserQt.h"
#include "vcl/ControlsQt.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <cstring>
#include <map>
#include <string>

namespace {
// Counts OleInitialize calls not yet undone by OleUninitialize; RegisterDragDrop refuses
// registration while it is 0.
int gOleInit = 0;
// When set, DoDragDrop hands the drag to this function instead of the window system's drag loop.
Ole::TDragRunner gDragRunner;

// Registered clipboard format names mapped to their numbers; the map is allocated once and never
// deleted, so no destructor runs for it at exit.
std::map<std::string, UINT>& Formats() {
    static auto* m = new std::map<std::string, UINT>;
    return *m;
}

// Copies size bytes into a new zero-filled movable block and returns it, or null when allocation
// fails. The caller owns the block; ReleaseStgMedium or GlobalFree frees it. With size 0 nothing
// is copied.
HGLOBAL BlockOf(const void* bytes, std::size_t size) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, size);
    if (!h) return nullptr;
    if (size) std::memcpy(GlobalLock(h), bytes, size);
    GlobalUnlock(h);
    return h;
}

// Formats of a dropped payload, walked by position.
class TFormatList : public IEnumFORMATETC, public TInterfacedObject {
public:
    // at is the starting position, so Clone can continue the walk from where this enumerator
    // stands.
    explicit TFormatList(std::vector<CLIPFORMAT> formats, ULONG at = 0)
        : formats_(std::move(formats)), at_(at) {}
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }
    // Copies up to count formats from the current position, leaving all other FORMATETC fields at
    // their defaults (content aspect, HGLOBAL medium), and advances. S_FALSE when fewer than count
    // were left: with 3 formats at position 2, Next(2) yields one, fetched is 1 and the result is
    // S_FALSE.
    HRESULT Next(ULONG count, FORMATETC* out, ULONG* fetched) override {
        ULONG n = 0;
        while (n < count && at_ < formats_.size()) {
            out[n] = FORMATETC();
            out[n].cfFormat = formats_[at_++];
            ++n;
        }
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    // Skipping past the end clamps the position to the end and reports S_FALSE; with 2 formats at
    // position 1, Skip(3) leaves the position at 2.
    HRESULT Skip(ULONG count) override {
        at_ += count;
        if (at_ > formats_.size()) {
            at_ = static_cast<ULONG>(formats_.size());
            return S_FALSE;
        }
        return S_OK;
    }
    HRESULT Reset() override {
        at_ = 0;
        return S_OK;
    }
    // The copy has the same formats and position but walks on its own; it comes back holding one
    // reference for the caller.
    HRESULT Clone(IEnumFORMATETC** copy) override {
        *copy = new TFormatList(formats_, at_);
        (*copy)->AddRef();
        return S_OK;
    }

private:
    std::vector<CLIPFORMAT> formats_;
    ULONG at_;
};

// The data object of a drop: dropped text as CF_TEXT and CF_UNICODETEXT, or local files as
// CF_HDROP (wide names).
class TDroppedData : public IDataObject, public TInterfacedObject {
public:
    // Files take precedence: a drop with any local file offers only CF_HDROP, even when text is
    // given too; otherwise both text formats are offered, even for empty text.
    TDroppedData(const AnsiString& text, const std::vector<AnsiString>& files) : text_(text), files_(files) {
        if (!files_.empty()) {
            formats_ = {CF_HDROP};
        } else {
            formats_ = {CF_TEXT, CF_UNICODETEXT};
        }
    }
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }
    // Only HGLOBAL content of an offered format is served; any other medium or aspect is refused
    // before the format is checked.
    HRESULT QueryGetData(FORMATETC* f) override {
        if (!f || f->tymed != TYMED_HGLOBAL || f->dwAspect != DVASPECT_CONTENT) return DV_E_FORMATETC;
        for (CLIPFORMAT c : formats_)
            if (c == f->cfFormat) return S_OK;
        return DV_E_FORMATETC;
    }
    // Each call allocates a fresh block that the caller owns; pUnkForRelease stays null, so
    // ReleaseStgMedium frees the block itself.
    HRESULT GetData(FORMATETC* f, STGMEDIUM* m) override {
        const HRESULT q = QueryGetData(f);
        if (q != S_OK) return q;
        HGLOBAL h = nullptr;
        if (f->cfFormat == CF_TEXT) {
            // CF_TEXT: the text's bytes plus the terminating zero.
            h = BlockOf(text_.c_str(), text_.size() + 1);
        } else if (f->cfFormat == CF_UNICODETEXT) {
            // CF_UNICODETEXT: the text as UTF-16 plus a zero char16_t, with the size counted in
            // bytes.
            const std::u16string w = Vcl::ToQString(text_).toStdU16String();
            h = BlockOf(w.c_str(), (w.size() + 1) * sizeof(char16_t));
        } else {
            // Reached only for CF_HDROP, since QueryGetData lets through only offered formats.
            // Each name ends with a zero and an extra zero ends the list: files "a" and "bc" give
            // a\0bc\0\0.
            std::u16string names;
            for (const AnsiString& file : files_) {
                names += Vcl::ToQString(file).toStdU16String();
                names += u'\0';
            }
            names += u'\0';
            // The header's pFiles defaults to its own size, so the names start right after it in
            // the block.
            DROPFILES header;
            header.fWide = TRUE;
            std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
            bytes.append(reinterpret_cast<const char*>(names.data()), names.size() * sizeof(char16_t));
            h = BlockOf(bytes.data(), bytes.size());
        }
        if (!h) return E_OUTOFMEMORY;
        m->tymed = TYMED_HGLOBAL;
        m->hGlobal = h;
        m->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    // Clears out's target device and reports no canonical format.
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (out) out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    // Only the formats GetData serves are listed; asking for settable formats is refused. The
    // enumerator comes back with one reference for the caller.
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** e) override {
        if (direction != DATADIR_GET) return E_NOTIMPL;
        *e = new TFormatList(formats_);
        (*e)->AddRef();
        return S_OK;
    }
    HRESULT DAdvise(FORMATETC*, DWORD, IUnknown*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IUnknown** e) override {
        if (e) *e = nullptr;
        return OLE_E_ADVISENOTSUPPORTED;
    }

private:
    AnsiString text_;
    std::vector<AnsiString> files_;
    std::vector<CLIPFORMAT> formats_;
};

// A drop under way on one window (between the window system's enter and drop).
struct TDropSession {
    // Target and Data each hold one reference while the drop runs; End releases both.
    IDropTarget* Target = nullptr;
    TDroppedData* Data = nullptr;
    DWORD Effect = DROPEFFECT_NONE;
};

// Maps Qt modifiers and buttons to MK_ flags; Alt and the middle button have no flag here.
DWORD KeyStateOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
    DWORD k = 0;
    if (mods & Qt::ControlModifier) k |= MK_CONTROL;
    if (mods & Qt::ShiftModifier) k |= MK_SHIFT;
    if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
    if (buttons & Qt::RightButton) k |= MK_RBUTTON;
    return k;
}

// Each allowed Qt action becomes its DROPEFFECT bit; copy and move together give 3.
DWORD EffectsOf(Qt::DropActions actions) {
    DWORD e = 0;
    if (actions & Qt::CopyAction) e |= DROPEFFECT_COPY;
    if (actions & Qt::MoveAction) e |= DROPEFFECT_MOVE;
    if (actions & Qt::LinkAction) e |= DROPEFFECT_LINK;
    return e;
}

// When several effects are set, move wins over copy and copy over link; 0 gives IgnoreAction.
Qt::DropAction ActionOf(DWORD effect) {
    if (effect & DROPEFFECT_MOVE) return Qt::MoveAction;
    if (effect & DROPEFFECT_COPY) return Qt::CopyAction;
    if (effect & DROPEFFECT_LINK) return Qt::LinkAction;
    return Qt::IgnoreAction;
}

// The payload of a Qt drop: local files, else text.
void Payload(const QMimeData* mime, AnsiString& text, std::vector<AnsiString>& files) {
    // Only local-file URLs count; text is read only when no local file was found, matching the
    // formats TDroppedData offers.
    if (mime->hasUrls())
        for (const QUrl& u : mime->urls())
            if (u.isLocalFile()) files.push_back(Vcl::FromQString(u.toLocalFile()));
    if (files.empty() && mime->hasText()) text = Vcl::FromQString(mime->text());
}

class TDropFilter;
// One registered window: the target holds a reference taken at registration, Widget is a guarded
// pointer that becomes null once the widget is destroyed, and the filter is deleted on revoke.
struct TRegistration {
    IDropTarget* Target = nullptr;
    QPointer<QWidget> Widget;
    TDropFilter* Filter = nullptr;
};

// Registered windows by handle; allocated once and never deleted, like the format map.
std::map<HWND, TRegistration>& Targets() {
    static auto* m = new std::map<HWND, TRegistration>;
    return *m;
}

// Turns the window system's drag events on a registered window into target calls.
class TDropFilter : public QObject {
public:
    // window_ is looked up in Targets on each drag enter, so a window revoked meanwhile gets no
    // session.
    explicit TDropFilter(HWND window) : window_(window) {}
    ~TDropFilter() override { End(); }

protected:
    // A drag enter builds a session and the later events go to its target; returning true keeps
    // the event from the widget's own handlers, while events with no session return false and pass
    // on.
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
        case QEvent::DragEnter: {
            auto* d = static_cast<QDragEnterEvent*>(e);
            // Any earlier session still open is released before a new one starts.
            End();
            auto it = Targets().find(window_);
            if (it == Targets().end()) return false;
            AnsiString text;
            std::vector<AnsiString> files;
            Payload(d->mimeData(), text, files);
            session_.Target = it->second.Target;
            session_.Target->AddRef();
            session_.Data = new TDroppedData(text, files);
            session_.Data->AddRef();
            // The target starts from every effect the source allows and narrows effect in place.
            DWORD effect = EffectsOf(d->possibleActions());
            // The drag position is relative to the widget; targets get screen coordinates.
            const QPoint g = static_cast<QWidget*>(watched)->mapToGlobal(d->position().toPoint());
            session_.Target->DragEnter(session_.Data, KeyStateOf(d->modifiers(), d->buttons()),
                                       POINTL{g.x(), g.y()}, &effect);
            Answer(d, effect);
            return true;
        }
        case QEvent::DragMove: {
            auto* d = static_cast<QDragMoveEvent*>(e);
            if (!session_.Target) return false;
            DWORD effect = EffectsOf(d->possibleActions());
            const QPoint g = static_cast<QWidget*>(watched)->mapToGlobal(d->position().toPoint());
            session_.Target->DragOver(KeyStateOf(d->modifiers(), d->buttons()), POINTL{g.x(), g.y()},
                                      &effect);
            Answer(d, effect);
            return true;
        }
        // Leave and drop both end the session, so the next enter starts from nothing.
        case QEvent::DragLeave:
            if (session_.Target) session_.Target->DragLeave();
            End();
            return true;
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            if (!session_.Target) return false;
            DWORD effect = EffectsOf(d->possibleActions());
            const QPoint g = static_cast<QWidget*>(watched)->mapToGlobal(d->position().toPoint());
            session_.Target->Drop(session_.Data, KeyStateOf(d->modifiers(), d->buttons()),
                                  POINTL{g.x(), g.y()}, &effect);
            Answer(d, effect);
            End();
            return true;
        }
        default:
            return false;
        }
    }

private:
    // The target's answer is masked by what the source allows before a Qt action is chosen;
    // nothing left means the drop is refused. Target move|copy with source copy only gives copy.
    static void Answer(QDropEvent* d, DWORD effect) {
        const Qt::DropAction a = ActionOf(effect & EffectsOf(d->possibleActions()));
        if (a == Qt::IgnoreAction) {
            d->ignore();
            return;
        }
        d->setDropAction(a);
        d->accept();
    }
    // Releases the session's references, which may delete the data object, and resets to an empty
    // session; with no session only the reset happens.
    void End() {
        if (session_.Data) session_.Data->Release();
        if (session_.Target) session_.Target->Release();
        session_ = TDropSession();
    }
    HWND window_;
    TDropSession session_;
};

// Prefers UTF-16 text and falls back to CF_TEXT; returns empty text when the object serves
// neither. Each block is freed by ReleaseStgMedium after the string is copied out.
AnsiString TextOf(IDataObject* data) {
    FORMATETC f;
    f.cfFormat = CF_UNICODETEXT;
    STGMEDIUM m;
    if (data->GetData(&f, &m) == S_OK) {
        const auto* w = static_cast<const char16_t*>(GlobalLock(m.hGlobal));
        const AnsiString s = Vcl::FromQString(QString::fromUtf16(w));
        GlobalUnlock(m.hGlobal);
        ReleaseStgMedium(&m);
        return s;
    }
    f.cfFormat = CF_TEXT;
    if (data->GetData(&f, &m) == S_OK) {
        const AnsiString s = static_cast<const char*>(GlobalLock(m.hGlobal));
        GlobalUnlock(m.hGlobal);
        ReleaseStgMedium(&m);
        return s;
    }
    return AnsiString();
}
} // namespace

// Counts nested calls: the first returns S_OK, each later one S_FALSE.
HRESULT OleInitialize(void*) {
    return gOleInit++ == 0 ? S_OK : S_FALSE;
}

// Never goes below zero, so extra calls do nothing.
void OleUninitialize() {
    if (gOleInit > 0) --gOleInit;
}

// The same name gives the same number every time; a null or empty name gives 0. New names are
// numbered from 0xC000 in registration order: the first gets 0xC000, the second 0xC001.
UINT RegisterClipboardFormatA(LPCSTR name) {
    if (!name || !*name) return 0;
    auto& f = Formats();
    auto it = f.find(name);
    if (it != f.end()) return it->second;
    const UINT id = 0xC000 + static_cast<UINT>(f.size());
    f.emplace(name, id);
    return id;
}

// A medium with a release object is freed by releasing that object; otherwise its HGLOBAL block is
// freed directly. The medium is then reset to empty, so a second call finds nothing to free.
void ReleaseStgMedium(STGMEDIUM* medium) {
    if (!medium) return;
    if (medium->pUnkForRelease)
        medium->pUnkForRelease->Release();
    else if (medium->tymed == TYMED_HGLOBAL && medium->hGlobal)
        GlobalFree(medium->hGlobal);
    *medium = STGMEDIUM();
}

// Fails unless OLE is initialised, the handle names a widget and a target is given; each window
// takes one target. On success the target gains a reference held until RevokeDragDrop.
HRESULT RegisterDragDrop(HWND window, IDropTarget* target) {
    if (gOleInit == 0) return CO_E_NOTINITIALIZED;
    QWidget* widget = WidgetFromHandle(window);
    if (!widget || !target) return DRAGDROP_E_INVALIDHWND;
    if (Targets().count(window)) return DRAGDROP_E_ALREADYREGISTERED;
    target->AddRef();
    TRegistration r;
    r.Target = target;
    r.Widget = widget;
    r.Filter = new TDropFilter(window);
    widget->setAcceptDrops(true);
    widget->installEventFilter(r.Filter);
    // The window going away ends the registration.
    QObject::connect(widget, &QObject::destroyed, [window] { RevokeDragDrop(window); });
    Targets()[window] = r;
    return S_OK;
}

// Skips the widget calls when its guarded pointer is already null, so revoking after the widget is
// gone still deletes the filter and drops the target's reference.
HRESULT RevokeDragDrop(HWND window) {
    auto it = Targets().find(window);
    if (it == Targets().end()) return DRAGDROP_E_NOTREGISTERED;
    TRegistration r = it->second;
    Targets().erase(it);
    if (r.Widget) {
        r.Widget->removeEventFilter(r.Filter);
        r.Widget->setAcceptDrops(false);
    }
    // Deleting the filter ends any drop session it held, releasing that session's references.
    delete r.Filter;
    r.Target->Release();
    return S_OK;
}

// Only the data's text travels in the drag. The result is masked by okEffects on both paths, so a
// runner returning an effect outside okEffects counts as cancelled.
HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD okEffects, DWORD* effect) {
    if (!data || !source || !effect) return E_INVALIDARG;
    const AnsiString text = TextOf(data);
    DWORD taken = DROPEFFECT_NONE;
    if (gDragRunner) {
        taken = gDragRunner(text, okEffects) & okEffects;
    } else {
        // The window system's drag loop ends it: Escape cancels, releasing the button drops.
        auto* mime = new QMimeData;
        mime->setText(Vcl::ToQString(text));
        QWidget* from = QApplication::focusWidget();
        // The drag is parented to the focused widget, or to the application when nothing has
        // focus; QDrag takes ownership of the mime data.
        QDrag drag(from ? static_cast<QObject*>(from) : static_cast<QObject*>(qApp));
        drag.setMimeData(mime);
        Qt::DropActions allowed;
        if (okEffects & DROPEFFECT_COPY) allowed |= Qt::CopyAction;
        if (okEffects & DROPEFFECT_MOVE) allowed |= Qt::MoveAction;
        if (okEffects & DROPEFFECT_LINK) allowed |= Qt::LinkAction;
        // Move is the proposed action when the source allows it, otherwise copy.
        taken =
            EffectsOf(drag.exec(allowed, (okEffects & DROPEFFECT_MOVE) ? Qt::MoveAction : Qt::CopyAction)) &
            okEffects;
    }
    // The source hears the final effect once, after the drag; QueryContinueDrag is not called
    // here.
    source->GiveFeedback(taken);
    *effect = taken;
    return taken == DROPEFFECT_NONE ? DRAGDROP_S_CANCEL : DRAGDROP_S_DROP;
}

// Runs a whole drop in one go: each stage starts from okEffects, and a stage whose answer shares
// no bit with okEffects ends in DragLeave with no Drop. With okEffects copy|move and Drop
// answering move, the result is move; a refusal at DragEnter gives 0.
DWORD Ole::DeliverDrop(HWND window, const AnsiString& text, const std::vector<AnsiString>& files,
                       POINT screen, DWORD keyState, DWORD okEffects) {
    auto it = Targets().find(window);
    if (it == Targets().end()) return DROPEFFECT_NONE;
    IDropTarget* target = it->second.Target;
    // References held for the call keep the target alive even if it is revoked from inside its own
    // handlers.
    target->AddRef();
    auto* data = new TDroppedData(text, files);
    data->AddRef();
    const POINTL pt{screen.x, screen.y};
    DWORD effect = okEffects;
    target->DragEnter(data, keyState, pt, &effect);
    if ((effect & okEffects) == 0) {
        target->DragLeave();
    } else {
        effect = okEffects;
        target->DragOver(keyState, pt, &effect);
        if ((effect & okEffects) == 0) {
            target->DragLeave();
        } else {
            effect = okEffects;
            target->Drop(data, keyState, pt, &effect);
        }
    }
    data->Release();
    target->Release();
    return effect & okEffects;
}

// Installs the new runner and returns the previous one, so a test can put it back afterwards.
Ole::TDragRunner Ole::SetDragRunner(TDragRunner runner) {
    std::swap(runner, gDragRunner);
    return runner;
}
