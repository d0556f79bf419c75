// Typed edit drag-and-drop: the data object and its enumerator, the reader of foreign data
// objects (wide and 8-bit file lists), the drop target's rules, and drags between edits.
#include "common/PumpUntil.h"
#include "editing/AdvEdit.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Returns the size of the global block the object hands out for format, or 0 when GetData fails.
// When bytes is given, it receives the whole block, terminators included. The medium is released
// before returning, so each call gets a fresh block.
SIZE_T BlockSize(IDataObject* data, CLIPFORMAT format, std::string* bytes = nullptr) {
    FORMATETC f;
    f.cfFormat = format;
    STGMEDIUM m;
    if (data->GetData(&f, &m) != S_OK) return 0;
    const SIZE_T size = GlobalSize(m.hGlobal);
    if (bytes) bytes->assign(static_cast<const char*>(GlobalLock(m.hGlobal)), size);
    GlobalUnlock(m.hGlobal);
    ReleaseStgMedium(&m);
    return size;
}

TEST(SourceDataObject, TextBlocksAndResultCodes) {
    auto* data = new TSourceDataObject("abc", "");
    data->AddRef();
    std::string bytes;
    // CF_TEXT holds "abc" plus one zero byte, and CF_UNICODETEXT holds four 16-bit units,
    // terminator included.
    EXPECT_EQ(BlockSize(data, CF_TEXT, &bytes), 4u);
    EXPECT_EQ(bytes, std::string("abc\0", 4));
    EXPECT_EQ(BlockSize(data, CF_UNICODETEXT, &bytes), 8u);
    EXPECT_EQ(bytes, std::string("a\0b\0c\0\0\0", 8));

    FORMATETC f;
    f.cfFormat = CF_TEXT;
    f.tymed = 4; // a stream: refused
    EXPECT_EQ(data->QueryGetData(&f), DV_E_FORMATETC);
    // Resets every field so that only cfFormat varies in the following queries.
    f = FORMATETC();
    f.cfFormat = CF_HDROP;
    EXPECT_EQ(data->QueryGetData(&f), DV_E_FORMATETC);
    f.cfFormat = static_cast<CLIPFORMAT>(AdvEddd::RichTextFormat());
    EXPECT_EQ(data->QueryGetData(&f), DV_E_FORMATETC); // rich text is off
    STGMEDIUM m;
    EXPECT_EQ(data->GetDataHere(&f, &m), DV_E_FORMATETC);
    EXPECT_EQ(data->SetData(&f, &m, FALSE), DV_E_FORMATETC);
    FORMATETC out;
    // Gives ptd a non-null value, so the check below shows GetCanonicalFormatEtc clearing it even
    // though it fails.
    out.ptd = &out;
    EXPECT_EQ(data->GetCanonicalFormatEtc(&f, &out), E_NOTIMPL);
    EXPECT_EQ(out.ptd, nullptr);
    IEnumFORMATETC* e = nullptr;
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &e), E_NOTIMPL);
    DWORD connection = 0;
    EXPECT_EQ(data->DAdvise(&f, 0, nullptr, &connection), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data->DUnadvise(0), OLE_E_ADVISENOTSUPPORTED);
    // Starts adviseEnum non-null, so the check below shows EnumDAdvise setting it to null.
    IUnknown* adviseEnum = reinterpret_cast<IUnknown*>(&out);
    EXPECT_EQ(data->EnumDAdvise(&adviseEnum), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(adviseEnum, nullptr);
    data->Release();
}

TEST(SourceDataObject, EnumeratorWalksThreeFormats) {
    auto* data = new TSourceDataObject("x", "");
    data->AddRef();
    IEnumFORMATETC* e = nullptr;
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &e), S_OK);
    FORMATETC f[3];
    ULONG n = 0;
    // The format list has three entries. Asking for two returns S_OK with two, and asking again
    // returns S_FALSE with only the rich text one left.
    EXPECT_EQ(e->Next(2, f, &n), S_OK);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(f[0].cfFormat, CF_TEXT);
    EXPECT_EQ(f[1].cfFormat, CF_UNICODETEXT);
    // lindex -1 asks for all of the data, as OLE defines it.
    EXPECT_EQ(f[1].lindex, -1);
    EXPECT_EQ(e->Next(2, f, &n), S_FALSE);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(f[0].cfFormat, AdvEddd::RichTextFormat());
    EXPECT_EQ(e->Reset(), S_OK);
    // Skipping past the end reports S_FALSE and leaves the enumerator exhausted, so the next Next
    // returns nothing.
    EXPECT_EQ(e->Skip(5), S_FALSE);
    EXPECT_EQ(e->Next(1, f, &n), S_FALSE);
    EXPECT_EQ(n, 0u);
    IEnumFORMATETC* copy = nullptr;
    // A clone taken from the exhausted enumerator still yields CF_TEXT first.
    ASSERT_EQ(e->Clone(&copy), S_OK);
    EXPECT_EQ(copy->Next(1, f, &n), S_OK);
    EXPECT_EQ(f[0].cfFormat, CF_TEXT);
    copy->Release();
    e->Release();
    data->Release();
}

// S_OK and S_FALSE both count as a started OLE. Any other result throws EAssertionFailed with the
// HRESULT in hex after a '$'.
TEST(AdvEddd, OleStartFailureNamesTheResult) {
    EXPECT_NO_THROW(AdvEddd::CheckOleStart(S_OK));
    EXPECT_NO_THROW(AdvEddd::CheckOleStart(S_FALSE));
    try {
        AdvEddd::CheckOleStart(static_cast<HRESULT>(0x80004005u));
        FAIL() << "no assertion";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(AnsiString(e.Message()), "OleInitialize failed ($80004005)");
    }
}

// A foreign data object holding one CF_HDROP block (or nothing at all).
class TFileData : public IDataObject, public TInterfacedObject {
public:
    // block_ holds the raw CF_HDROP bytes. enumerable false makes EnumFormatEtc fail with
    // E_NOTIMPL, which TEnumFormats treats as an assertion.
    explicit TFileData(std::string block, bool enumerable = true)
        : block_(std::move(block)), enum_(enumerable) {}
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }
    // Each call allocates a new zero-filled movable block holding a copy of block_. The caller
    // owns it through the medium and frees it with ReleaseStgMedium.
    HRESULT GetData(FORMATETC* f, STGMEDIUM* m) override {
        if (f->cfFormat != CF_HDROP) return DV_E_FORMATETC;
        m->tymed = TYMED_HGLOBAL;
        m->hGlobal = GlobalAlloc(GHND, block_.size());
        std::memcpy(GlobalLock(m->hGlobal), block_.data(), block_.size());
        GlobalUnlock(m->hGlobal);
        return S_OK;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* f) override { return f->cfFormat == CF_HDROP ? S_OK : DV_E_FORMATETC; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC** e) override {
        if (!enum_) return E_NOTIMPL;
        // Reuse the source enumerator's shape: not needed here, a one-format list is enough.
        *e = new TOneFormat;
        (*e)->AddRef();
        return S_OK;
    }
    HRESULT DAdvise(FORMATETC*, DWORD, IUnknown*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IUnknown**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    // Yields a single CF_HDROP entry, written to f[0] whatever count is asked for. After that it
    // returns S_FALSE with zero until Reset; Skip does nothing.
    class TOneFormat : public IEnumFORMATETC, public TInterfacedObject {
    public:
        ULONG AddRef() override { return DoAddRef(); }
        ULONG Release() override { return DoRelease(); }
        HRESULT Next(ULONG, FORMATETC* f, ULONG* n) override {
            if (done_) {
                if (n) *n = 0;
                return S_FALSE;
            }
            done_ = true;
            f[0] = FORMATETC();
            f[0].cfFormat = CF_HDROP;
            if (n) *n = 1;
            return S_OK;
        }
        HRESULT Skip(ULONG) override { return S_OK; }
        HRESULT Reset() override {
            done_ = false;
            return S_OK;
        }
        HRESULT Clone(IEnumFORMATETC**) override { return E_NOTIMPL; }

    private:
        bool done_ = false;
    };
    std::string block_;
    bool enum_;
};

// Builds the DROPFILES header with fWide set, then each name followed by a terminator, then one
// more terminator ending the list. A terminator is two zero bytes when wide and one otherwise. For
// {"/tmp/a"} narrow, the tail is "/tmp/a\0\0". Widening appends a zero byte after each char, which
// is little-endian UTF-16 only for ASCII names.
std::string DropBlock(const std::vector<std::string>& names, bool wide) {
    DROPFILES h;
    h.fWide = wide ? TRUE : FALSE;
    std::string b(reinterpret_cast<const char*>(&h), sizeof h);
    for (const std::string& n : names) {
        for (char c : n) {
            b += c;
            if (wide) b += '\0';
        }
        b.append(wide ? 2 : 1, '\0');
    }
    b.append(wide ? 2 : 1, '\0');
    return b;
}

struct TFilesCase {
    const char* Name;
    bool Wide;
};

class EnumFormatsFiles : public testing::TestWithParam<TFilesCase> {};

TEST_P(EnumFormatsFiles, ReadsTheNames) {
    // The wide and the 8-bit list must read as the same two names. The comma text quotes the name
    // that contains a space.
    auto* data = new TFileData(DropBlock({"/tmp/a.txt", "/tmp/b c.txt"}, GetParam().Wide));
    data->AddRef();
    {
        // The inner scope destroys TEnumFormats before the test drops its own reference.
        TEnumFormats formats(data);
        EXPECT_TRUE(formats.HasFormat(CF_HDROP));
        EXPECT_FALSE(formats.HasFormat(CF_TEXT));
        TStringList names;
        EXPECT_TRUE(formats.Files(&names));
        EXPECT_EQ(names.GetCommaText(), "/tmp/a.txt,\"/tmp/b c.txt\"");
    }
    data->Release();
}

INSTANTIATE_TEST_SUITE_P(Table, EnumFormatsFiles,
                         testing::Values(TFilesCase{"Wide", true}, TFilesCase{"Bytes", false}),
                         [](const testing::TestParamInfo<TFilesCase>& i) {
                             return std::string(i.param.Name);
                         });

TEST(EnumFormats, WithoutEnumeratorIsAnAssertion) {
    auto* data = new TFileData("", false);
    data->AddRef();
    EXPECT_THROW(TEnumFormats formats(data), EAssertionFailed);
    data->Release();
}

TEST(EnumFormats, ATruncatedListReadsWhatIsThere) {
    std::string block = DropBlock({"/tmp/a"}, false);
    // The narrow block ends "/tmp/a\0\0", so removing two bytes leaves the name right at the end
    // of the block. The reader stops at the block end and still returns the name.
    block.resize(block.size() - 2); // no terminating zeros at all
    auto* data = new TFileData(block);
    data->AddRef();
    {
        TEnumFormats formats(data);
        TStringList names;
        EXPECT_TRUE(formats.Files(&names));
        EXPECT_EQ(names.GetCommaText(), "/tmp/a");
    }
    data->Release();
}

// A drop target that records what reaches it.
class TRecordingTarget : public TAEDropTarget {
public:
    AnsiString Text;
    AnsiString Files;
    // Counts calls, so a test can check that one drop reaches DropFiles exactly once.
    int FileDrops = 0;
    void DropText(TPoint, const AnsiString& text) override { Text = text; }
    void DropFiles(TPoint, TStrings* files) override {
        ++FileDrops;
        Files = files->GetCommaText();
    }
};

class DropFixture : public testing::Test {
protected:
    // Two edits 50 pixels apart, each both a drag source and a drop target, so drags can go
    // between them or within one.
    void SetUp() override {
        form_ = std::make_unique<TForm>(nullptr);
        form_->SetBounds(0, 0, 300, 140);
        a_ = new TAdvEdit(form_.get());
        a_->SetParent(form_.get());
        a_->SetBounds(10, 10, 200, 24);
        b_ = new TAdvEdit(form_.get());
        b_->SetParent(form_.get());
        b_->SetBounds(10, 60, 200, 24);
        for (TAdvEdit* e : {a_, b_}) {
            e->SetOleDropSource(true);
            e->SetOleDropTarget(true);
        }
        form_->Show();
    }
    // Clears the drag runner, so a runner that captured this test's edits is not called after they
    // are gone.
    void TearDown() override { Ole::SetDragRunner({}); }
    // Screen point of a character of an edit.
    static POINT At(TAdvEdit* e, int index) {
        // Offsets by (1, 3) from the position PosFromChar reports, so the point lands inside that
        // character rather than on its edge.
        const TPoint c = e->PosFromChar(index);
        const TPoint s = e->ClientToScreen(TPoint(c.x + 1, c.y + 3));
        return POINT{s.x, s.y};
    }
    // Drags the selection of from (chars start..start+length) to a character of to.
    void Drag(TAdvEdit* from, int start, int length, TAdvEdit* to, int index, DWORD keys) {
        from->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return from->Focused(); }));
        from->SetSelStart(start);
        from->SetSelLength(length);
        const POINT target = At(to, index);
        // Replaces a real drag loop. When the source starts dragging, the runner delivers the drop
        // straight to the target window at target with keys, and returns the effect it got. The
        // runner captures to by reference, so it is only valid during the Perform calls below.
        Ole::SetDragRunner([&, target, keys](const AnsiString& text, DWORD ok) {
            return Ole::DeliverDrop(to->GetHandle(), text, {}, target, keys, ok);
        });
        // Presses just inside the selection, one pixel left of character start+1. Moving 6 pixels
        // with the button held then starts the drag.
        const TPoint inside = from->PosFromChar(start + 1);
        from->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inside.x - 1, inside.y + 3));
        from->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(inside.x + 5, inside.y + 3));
    }
    std::unique_ptr<TForm> form_;
    TAdvEdit* a_ = nullptr;
    TAdvEdit* b_ = nullptr;
};

TEST_F(DropFixture, DraggingBetweenEditsMoves) {
    a_->SetText("hello");
    b_->SetText("xy");
    // The selection "lo" (3..5) goes to index 1 of "xy", giving "xloy". With no keys it is a move,
    // so "hello" becomes "hel".
    Drag(a_, 3, 2, b_, 1, 0);
    EXPECT_EQ(a_->GetText(), "hel");
    EXPECT_EQ(b_->GetText(), "xloy");
}

TEST_F(DropFixture, WithCtrlItCopies) {
    a_->SetText("hello");
    b_->SetText("xy");
    // With Ctrl, "lo" lands at the end of "xy" and the source keeps its text.
    Drag(a_, 3, 2, b_, 2, MK_CONTROL);
    EXPECT_EQ(a_->GetText(), "hello");
    EXPECT_EQ(b_->GetText(), "xylo");
}

TEST_F(DropFixture, WithinOneEditItMoves) {
    a_->SetText("abcdef");
    // "ab" moves to before 'f' (index 5). Once "ab" is removed that point is index 3 of "cdef",
    // giving "cdeabf".
    Drag(a_, 0, 2, a_, 5, 0);
    EXPECT_EQ(a_->GetText(), "cdeabf");
}

TEST_F(DropFixture, OntoItsOwnSelectionNothingHappens) {
    a_->SetText("abcdef");
    // Index 2 lies inside the selection 1..4, so the drop changes nothing.
    Drag(a_, 1, 3, a_, 2, 0);
    EXPECT_EQ(a_->GetText(), "abcdef");
}

TEST_F(DropFixture, OnlyTheFirstLineIsDropped) {
    b_->SetText("xy");
    const DWORD effect =
        Ole::DeliverDrop(b_->GetHandle(), "one\r\ntwo", {}, At(b_, 2), 0, DROPEFFECT_COPY | DROPEFFECT_MOVE);
    EXPECT_EQ(effect, DROPEFFECT_MOVE);
    EXPECT_EQ(b_->GetText(), "xyone");
}

TEST_F(DropFixture, ACopyOnlySourceGetsACopy) {
    b_->SetText("xy");
    // A source that only allows copying gets DROPEFFECT_COPY, and "z" goes in at index 0.
    EXPECT_EQ(Ole::DeliverDrop(b_->GetHandle(), "z", {}, At(b_, 0), 0, DROPEFFECT_COPY), DROPEFFECT_COPY);
    EXPECT_EQ(b_->GetText(), "zxy");
}

TEST_F(DropFixture, AFileDropReachesDropFilesAndLeavesTheTextAlone) {
    b_->SetText("xy");
    // A drop holding only files is accepted with some effect, but the edit's text stays the same.
    EXPECT_NE(Ole::DeliverDrop(b_->GetHandle(), "", {"/tmp/f.txt"}, At(b_, 1), 0, DROPEFFECT_COPY),
              DROPEFFECT_NONE);
    EXPECT_EQ(b_->GetText(), "xy");
    // The files arrive as a list at the target's DropFiles.
    auto* target = new TRecordingTarget;
    target->AddRef();
    // Turns off the edit's own drop target so the window can be registered with the recording
    // target. While it is on, registration fails, as the next test shows.
    b_->SetOleDropTarget(false);
    ASSERT_EQ(RegisterDragDrop(b_->GetHandle(), target), S_OK);
    Ole::DeliverDrop(b_->GetHandle(), "", {"/tmp/f.txt", "/tmp/g.txt"}, At(b_, 1), 0, DROPEFFECT_COPY);
    EXPECT_EQ(target->FileDrops, 1);
    EXPECT_EQ(target->Files, "/tmp/f.txt,/tmp/g.txt");
    EXPECT_EQ(target->Text, "");
    EXPECT_EQ(RevokeDragDrop(b_->GetHandle()), S_OK);
    // A second revoke finds nothing registered.
    EXPECT_EQ(RevokeDragDrop(b_->GetHandle()), DRAGDROP_E_NOTREGISTERED);
    target->Release();
}

TEST_F(DropFixture, RegistrationIsOncePerWindow) {
    auto* target = new TRecordingTarget;
    target->AddRef();
    // With OleDropTarget on, the edit's window is already registered, so a second registration is
    // refused.
    EXPECT_EQ(RegisterDragDrop(a_->GetHandle(), target), DRAGDROP_E_ALREADYREGISTERED);
    target->Release();
}

} // namespace
