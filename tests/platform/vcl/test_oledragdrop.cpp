// Drag-and-drop model: registration, the data object of a drop, key state, DoDragDrop results.
#include "vcl/Forms.h"
#include "vcl/OleDragDrop.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Records what a drop brings: the formats offered, the key state and the CF_UNICODETEXT text.
class TProbe : public IDropTarget, public TInterfacedObject {
public:
    // Both interface methods forward to TInterfacedObject's counter, so the probe has one
    // reference count.
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }
    HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL, DWORD* effect) override {
        // Cleared first, so Formats lists only what this drag's data object offers.
        Formats.clear();
        IEnumFORMATETC* e = nullptr;
        if (data->EnumFormatEtc(DATADIR_GET, &e) == S_OK) {
            FORMATETC f;
            ULONG n = 0;
            // Stops when Next fails or fetches fewer than one entry. Formats keeps the order the
            // enumerator gives.
            while (e->Next(1, &f, &n) == S_OK && n == 1)
                Formats.push_back(f.cfFormat);
            e->Release();
        }
        // Key state at entry. The test expects the keys passed to DeliverDrop, such as MK_CONTROL.
        Keys = keys;
        *effect = Refuse ? DROPEFFECT_NONE : DROPEFFECT_COPY;
        return S_OK;
    }
    // Accepts copy on every move, whatever the point.
    HRESULT DragOver(DWORD, POINTL, DWORD* effect) override {
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT DragLeave() override {
        ++Leaves;
        return S_OK;
    }
    // Asks only for CF_UNICODETEXT and records the size of its global block before releasing the
    // medium. For "abc" the test expects 8: three characters plus a terminator, each two bytes.
    HRESULT Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        FORMATETC f;
        f.cfFormat = CF_UNICODETEXT;
        STGMEDIUM m;
        if (data->GetData(&f, &m) == S_OK) {
            Size = GlobalSize(m.hGlobal);
            ReleaseStgMedium(&m);
        }
        ++Drops;
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
    std::vector<CLIPFORMAT> Formats;
    DWORD Keys = 0;
    SIZE_T Size = 0;
    int Drops = 0, Leaves = 0;
    bool Refuse = false;
};

class OleFixture : public testing::Test {
protected:
    // Initialises OLE before registering. The fixture holds its own reference to the probe. ASSERT
    // stops the test if registration fails.
    void SetUp() override {
        OleInitialize(nullptr);
        edit_ = std::make_unique<TEdit>(nullptr);
        probe_ = new TProbe;
        probe_->AddRef();
        ASSERT_EQ(RegisterDragDrop(edit_->GetHandle(), probe_), S_OK);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: revoke, then drop the fixture's reference. The drag runner is
        // cleared so no test's runner reaches the next test, and OLE is uninitialised last.
        RevokeDragDrop(edit_->GetHandle());
        probe_->Release();
        Ole::SetDragRunner({});
        OleUninitialize();
    }
    std::unique_ptr<TEdit> edit_;
    TProbe* probe_ = nullptr;
};

TEST_F(OleFixture, TextGivesBothTextFormats) {
    // Delivers "abc" with no files at (0, 0), with Ctrl held and copy allowed. The probe sees both
    // text formats in that order.
    const DWORD e = Ole::DeliverDrop(edit_->GetHandle(), "abc", {}, POINT{0, 0}, MK_CONTROL, DROPEFFECT_COPY);
    EXPECT_EQ(e, DROPEFFECT_COPY);
    EXPECT_EQ(probe_->Formats, (std::vector<CLIPFORMAT>{CF_TEXT, CF_UNICODETEXT}));
    EXPECT_EQ(probe_->Keys, static_cast<DWORD>(MK_CONTROL));
    EXPECT_EQ(probe_->Size, 8u);
    EXPECT_EQ(probe_->Drops, 1);
}

TEST_F(OleFixture, FilesGiveOnlyTheFileList) {
    // A file list with no text offers CF_HDROP alone.
    Ole::DeliverDrop(edit_->GetHandle(), "", {"/tmp/a"}, POINT{0, 0}, 0, DROPEFFECT_COPY);
    EXPECT_EQ(probe_->Formats, (std::vector<CLIPFORMAT>{CF_HDROP}));
}

TEST_F(OleFixture, ARefusingTargetGetsDragLeaveAndNoDrop) {
    // The probe refuses in DragEnter. The drop is then cancelled with DragLeave, and DeliverDrop
    // returns DROPEFFECT_NONE.
    probe_->Refuse = true;
    EXPECT_EQ(Ole::DeliverDrop(edit_->GetHandle(), "x", {}, POINT{0, 0}, 0, DROPEFFECT_COPY),
              DROPEFFECT_NONE);
    EXPECT_EQ(probe_->Leaves, 1);
    EXPECT_EQ(probe_->Drops, 0);
}

TEST_F(OleFixture, RegistrationRules) {
    // The edit is already registered by SetUp, so a second registration fails. The other TEdit was
    // never registered, so revoking it fails and a drop on it gives DROPEFFECT_NONE.
    EXPECT_EQ(RegisterDragDrop(edit_->GetHandle(), probe_), DRAGDROP_E_ALREADYREGISTERED);
    EXPECT_EQ(RegisterDragDrop(nullptr, probe_), DRAGDROP_E_INVALIDHWND);
    TEdit other(nullptr);
    EXPECT_EQ(RevokeDragDrop(other.GetHandle()), DRAGDROP_E_NOTREGISTERED);
    EXPECT_EQ(Ole::DeliverDrop(other.GetHandle(), "x", {}, POINT{0, 0}, 0, DROPEFFECT_COPY), DROPEFFECT_NONE);
}

// A data object and source for DoDragDrop: text "hi".
class TTextData : public IDataObject, public TInterfacedObject {
public:
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }
    // Serves only CF_TEXT, as a new 3-byte global holding "hi" and its terminator. Freeing it is
    // left to the caller.
    HRESULT GetData(FORMATETC* f, STGMEDIUM* m) override {
        if (f->cfFormat != CF_TEXT) return DV_E_FORMATETC;
        m->tymed = TYMED_HGLOBAL;
        m->hGlobal = GlobalAlloc(GHND, 3);
        std::memcpy(GlobalLock(m->hGlobal), "hi", 3);
        GlobalUnlock(m->hGlobal);
        return S_OK;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    HRESULT QueryGetData(FORMATETC*) override { return S_OK; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT DAdvise(FORMATETC*, DWORD, IUnknown*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IUnknown**) override { return OLE_E_ADVISENOTSUPPORTED; }
};

class TSource : public IDropSource, public TInterfacedObject {
public:
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }
    // Always lets the drag go on. Feedback starts at 99 so the test can tell that GiveFeedback was
    // called.
    HRESULT QueryContinueDrag(BOOL, DWORD) override { return S_OK; }
    HRESULT GiveFeedback(DWORD e) override {
        Feedback = e;
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }
    DWORD Feedback = 99;
};

TEST_F(OleFixture, DoDragDropReportsDropOrCancel) {
    auto* data = new TTextData;
    data->AddRef();
    auto* source = new TSource;
    source->AddRef();
    AnsiString dragged;
    Ole::SetDragRunner([&](const AnsiString& text, DWORD) {
        dragged = text;
        return DROPEFFECT_MOVE | DROPEFFECT_LINK;
    });
    DWORD effect = 0;
    // The runner returns MOVE | LINK and the source allows COPY | MOVE. Only MOVE is in both, so
    // that is the effect. The runner got "hi" through GetData.
    EXPECT_EQ(DoDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_MOVE); // only what the source allows
    EXPECT_EQ(dragged, "hi");
    Ole::SetDragRunner([](const AnsiString&, DWORD) { return DROPEFFECT_NONE; });
    // A runner returning DROPEFFECT_NONE gives DRAGDROP_S_CANCEL, and the source's feedback
    // receives NONE.
    EXPECT_EQ(DoDragDrop(data, source, DROPEFFECT_COPY, &effect), DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(source->Feedback, DROPEFFECT_NONE);
    // Drops the test's own references.
    source->Release();
    data->Release();
}

TEST(Ole, InitialiseCountsAndFormatsRegisterOnce) {
    // Registered format ids lie at 0xC000 or above. The same name gives the same id again, and a
    // different name gives another id.
    const UINT rtf = RegisterClipboardFormat("Rich Text Format");
    EXPECT_GE(rtf, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormat("Rich Text Format"), rtf);
    EXPECT_NE(RegisterClipboardFormat("Other"), rtf);
    // The first call may find OLE already initialised and return S_FALSE. The nested call always
    // returns S_FALSE. The two OleUninitialize calls balance the two OleInitialize calls.
    const HRESULT first = OleInitialize(nullptr);
    EXPECT_TRUE(first == S_OK || first == S_FALSE);
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
    OleUninitialize();
    OleUninitialize();
}

} // namespace
