// Typed edit lookup list (filter, sort, NumChars, Multi, values), history, persistence of text
// and lists in an INI file, and link recognition.
#include "common/EnvScope.h"
#include "common/TempFolder.h"
#include "editing/AdvEdit.h"
#include "vcl/IniFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

void Type(TAdvEdit& edit, const char* text) {
    for (const char* p = text; *p; ++p)
        edit.Perform(WM_CHAR, static_cast<unsigned char>(*p), 1);
}

std::unique_ptr<TAdvEdit> LookupEdit() {
    auto edit = std::make_unique<TAdvEdit>(nullptr);
    edit->SetBounds(10, 10, 120, 21);
    TLookupSettings* l = edit->GetLookup();
    l->SetEnabled(true);
    l->GetDisplayList()->SetCommaText("banana,avocado,apricot,Apple");
    l->GetValueList()->SetCommaText("B,AV");
    return edit;
}

AnsiString Rows(TAdvEdit& edit) {
    return edit.GetLookupWindow()->GetListBox()->GetItems()->GetCommaText();
}

// The list stays closed after "a" and opens at the second character. "ap" matches Apple and
// apricot regardless of case. The rows come in sorted order, Apple first, not in display-list
// order, and the first row is highlighted. Adding "x" leaves no match, so the window closes.
TEST(AdvEditLookup, OpensAfterNumCharsWithTheSortedMatches) {
    auto edit = LookupEdit();
    Type(*edit, "a");
    EXPECT_FALSE(edit->LookupVisible());
    Type(*edit, "p");
    ASSERT_TRUE(edit->LookupVisible());
    EXPECT_EQ(Rows(*edit), "Apple,apricot");
    EXPECT_EQ(edit->GetLookupWindow()->GetListBox()->GetItemIndex(), 0);
    // Two rows: two row heights and the frame.
    EXPECT_EQ(edit->GetLookupWindow()->GetHeight(), 2 * 12 + 4);
    Type(*edit, "x");
    EXPECT_FALSE(edit->LookupVisible());
}

TEST(AdvEditLookup, CaseSensitiveMatchesExactly) {
    auto edit = LookupEdit();
    // Case-sensitive matching drops "Apple", because its capital A does not equal the typed "a".
    edit->GetLookup()->SetCaseSensitive(true);
    Type(*edit, "ap");
    ASSERT_TRUE(edit->LookupVisible());
    EXPECT_EQ(Rows(*edit), "apricot");
}

TEST(AdvEditLookup, KeysMoveTheHighlightAndEnterTakesIt) {
    auto edit = LookupEdit();
    Type(*edit, "av");
    ASSERT_TRUE(edit->LookupVisible());
    // Replacing the text with "a" and typing "p" gives "ap", whose rows are Apple (row 0) and
    // apricot (row 1).
    edit->SetText("a");
    Type(*edit, "p");
    edit->Perform(WM_KEYDOWN, VK_DOWN, 1);
    EXPECT_EQ(edit->GetLookupWindow()->GetListBox()->GetItemIndex(), 1);
    edit->Perform(WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_FALSE(edit->LookupVisible());
    EXPECT_EQ(edit->GetText(), "apricot"); // no value stored for it: the display text
}

TEST(AdvEditLookup, ValuesReplaceTheDisplayTextWhereThereAreAny) {
    auto edit = LookupEdit();
    int index = -1;
    // The event reports avocado's place in the display list, 1, not its row in the filtered list,
    // where it is the only row. An entry that has a value puts that value in the text instead of
    // its display string.
    edit->OnLookupIndexSelect = [&](TObject*, int i, AnsiString&) { index = i; };
    Type(*edit, "av");
    edit->Perform(WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(edit->GetText(), "AV");
    // OnLookupSelect gets the value by reference, so a handler can replace "B" before it is
    // written. TakeLookupEntry takes the highlighted row without a key press.
    edit->OnLookupSelect = [](TObject*, AnsiString& v) { v = "changed"; };
    edit->SetText("");
    Type(*edit, "ba");
    edit->TakeLookupEntry();
    EXPECT_EQ(edit->GetText(), "changed");
}

TEST(AdvEditLookup, MultiCompletesThePartAfterTheSeparator) {
    auto edit = LookupEdit();
    // In Multi mode only the part after the separator, "ba", is matched and replaced. Taking
    // banana turns "x;ba" into "x;B", and the caret lands after the new part, at 3.
    edit->GetLookup()->SetMulti(true);
    Type(*edit, "x;ba");
    ASSERT_TRUE(edit->LookupVisible());
    EXPECT_EQ(Rows(*edit), "banana");
    edit->TakeLookupEntry();
    EXPECT_EQ(edit->GetText(), "x;B");
    EXPECT_EQ(edit->GetSelStart(), 3);
}

TEST(AdvEditLookup, LeavingAddsTheTrimmedTextToTheHistory) {
    auto edit = LookupEdit();
    // Leaving twice with the same text appends "cherry" once, stripped of its surrounding spaces
    // and placed after the existing entries, so the repeated leave adds no duplicate.
    edit->GetLookup()->SetHistory(true);
    edit->SetText("  cherry ");
    edit->Perform(WM_KILLFOCUS);
    edit->Perform(WM_KILLFOCUS);
    EXPECT_EQ(edit->GetLookup()->GetDisplayList()->GetCommaText(), "banana,avocado,apricot,Apple,cherry");
}

// The file is written when the first edit is destroyed at the end of its block, so it is read only
// after that. Keys count from 1: LOOKUPDISPL3 is "three". Values are written only up to the value
// list's length, empty first one included. The text is stored under the edit's name with its
// prefix, and loading strips the prefix again.
TEST(AdvEditPersistence, IniRoundTrip) {
    TTempFolder dir("advedit");
    const AnsiString ini = dir.Path() + "/edits.ini";
    auto configure = [&](TAdvEdit& e) {
        e.SetName("Edit1");
        e.SetPrefix("<");
        e.GetPersistence()->SetEnable(true);
        e.GetPersistence()->SetKey(ini);
        e.GetPersistence()->SetSection("S");
        e.GetLookup()->SetEnabled(true);
        e.GetLookup()->SetHistory(true);
    };
    {
        TAdvEdit edit(nullptr);
        configure(edit);
        edit.SetText("typed");
        edit.GetLookup()->GetDisplayList()->SetCommaText("one,two,three");
        edit.GetLookup()->GetValueList()->Add("");
        edit.GetLookup()->GetValueList()->Add("v2");
    }
    {
        TIniFile file(ini);
        EXPECT_EQ(file.ReadInteger("S", "LOOKUPCOUNT", 0), 3);
        EXPECT_EQ(file.ReadString("S", "LOOKUPDISPL3", ""), "three");
        EXPECT_EQ(file.ReadString("S", "LOOKUPVAL2", ""), "v2");
        EXPECT_TRUE(file.ValueExists("S", "LOOKUPVAL1"));
        EXPECT_FALSE(file.ValueExists("S", "LOOKUPVAL3"));
        EXPECT_EQ(file.ReadString("S", "Edit1", ""), "<typed");
    }
    TAdvEdit loaded(nullptr);
    configure(loaded);
    loaded.LoadLookupHistory();
    EXPECT_EQ(loaded.GetLookup()->GetDisplayList()->GetCommaText(), "one,two,three");
    // The empty first value keeps its place, so "v2" stays with "two".
    ASSERT_EQ(loaded.GetLookup()->GetValueList()->Count(), 2);
    EXPECT_EQ(loaded.GetLookup()->GetValueList()->Get(1), "v2");
    EXPECT_EQ(loaded.GetText(), "typed");
}

// Files renamed into a folder since the watch began: each atomic replacement of a file is one.
class TReplacementCount {
public:
    // The descriptor is non-blocking, so Take's read returns at once when nothing is queued.
    // IN_MOVED_TO reports only files renamed into the folder. If setup fails, fd_ stays negative
    // and Watching reports false.
    explicit TReplacementCount(const AnsiString& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO);
    }
    ~TReplacementCount() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Watching() const { return fd_ >= 0; }
    // Each record is a fixed inotify_event header followed by len bytes of name, so the cursor
    // moves past both. The buffer is aligned for the header cast. The loop ends when read returns
    // 0 or -1, which on this descriptor means the queue is empty; events already read are not
    // counted again.
    int Take() {
        int count = 0;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) return count;
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                ++count;
                p += sizeof(inotify_event) + event->len;
            }
        }
    }

private:
    int fd_;
};

// A long history goes into either store in one replacement of its file and comes back whole.
class AdvEditHistoryStore : public testing::TestWithParam<TPersistenceLocation> {};

// The environment variable points the registry store at the temporary folder, so either store's
// save is seen by the watch. The watch starts before the edit exists, so saving 500 entries with
// values at destruction must show as exactly one rename.
TEST_P(AdvEditHistoryStore, SavedInOneWriteAndLoadedWhole) {
    TTempFolder dir("advedit-store");
    TEnvironmentScope env("SKARVEL_REGISTRY_DIR", dir.Path());
    const bool registry = GetParam() == plRegistry;
    auto configure = [&](TAdvEdit& e) {
        e.SetName("Edit1");
        e.GetPersistence()->SetEnable(true);
        e.GetPersistence()->SetLocation(GetParam());
        e.GetPersistence()->SetKey(registry ? AnsiString("Software\\Skarvel\\Edits")
                                            : dir.Path() + "/edits.ini");
        e.GetPersistence()->SetSection("History");
        e.GetLookup()->SetEnabled(true);
        e.GetLookup()->SetHistory(true);
    };
    TReplacementCount replaced(dir.Path());
    ASSERT_TRUE(replaced.Watching());
    {
        TAdvEdit edit(nullptr);
        configure(edit);
        edit.SetText("typed");
        for (int i = 1; i <= 500; ++i) {
            edit.GetLookup()->GetDisplayList()->Add("entry " + std::to_string(i));
            edit.GetLookup()->GetValueList()->Add("v" + std::to_string(i));
        }
    }
    EXPECT_EQ(replaced.Take(), 1);
    TAdvEdit loaded(nullptr);
    configure(loaded);
    loaded.LoadLookupHistory();
    ASSERT_EQ(loaded.GetLookup()->GetDisplayList()->Count(), 500);
    ASSERT_EQ(loaded.GetLookup()->GetValueList()->Count(), 500);
    EXPECT_EQ(loaded.GetLookup()->GetDisplayList()->Get(499), "entry 500");
    EXPECT_EQ(loaded.GetLookup()->GetValueList()->Get(0), "v1");
    EXPECT_EQ(loaded.GetText(), "typed");
    EXPECT_EQ(replaced.Take(), 0); // loading writes nothing
}

// Names each instance after its store, so a failure shows which store broke.
INSTANTIATE_TEST_SUITE_P(Stores, AdvEditHistoryStore, testing::Values(plInifile, plRegistry),
                         [](const testing::TestParamInfo<TPersistenceLocation>& info) {
                             return std::string(info.param == plRegistry ? "Registry" : "IniFile");
                         });

// An entry of "@" under the edit's name counts as no stored text, so loading leaves the text set
// before.
TEST(AdvEditPersistence, AStoredAtSignMeansNothingStored) {
    TTempFolder dir("advedit");
    const AnsiString ini = dir.Path() + "/edits.ini";
    TIniFile(ini).WriteString("S", "Edit1", "@");
    TAdvEdit edit(nullptr);
    edit.SetName("Edit1");
    edit.SetText("kept");
    edit.GetPersistence()->SetEnable(true);
    edit.GetPersistence()->SetKey(ini);
    edit.GetPersistence()->SetSection("S");
    edit.LoadLookupHistory();
    EXPECT_EQ(edit.GetText(), "kept");
    edit.GetPersistence()->SetEnable(false); // nothing written at destruction
}

struct TUrlCase {
    const char* Name;
    const char* Text;
    bool Link;
};

const TUrlCase UrlCases[] = {
    {"Scheme", "see http://x.org", true},
    {"MailAddress", "me@example.org", true},
    {"AtFirst", "@example", false},
    {"AtFirstWithScheme", "@a://b", true},
    {"WwwAnyCase", "WWW.example.org", true},
    {"WwwLater", "see www.example.org", false},
    {"Plain", "hello", false},
};

class AdvEditUrl : public testing::TestWithParam<TUrlCase> {};

TEST_P(AdvEditUrl, CheckURL) {
    TAdvEdit edit(nullptr);
    edit.SetText(GetParam().Text);
    EXPECT_EQ(edit.CheckURL(), GetParam().Link);
}

INSTANTIATE_TEST_SUITE_P(Table, AdvEditUrl, testing::ValuesIn(UrlCases),
                         [](const testing::TestParamInfo<TUrlCase>& i) { return std::string(i.param.Name); });

// With ShowURL, link text gets an underline, blue and the hand cursor. Plain text loses the
// underline and gets the default cursor back.
TEST(AdvEditUrlLook, ShowURLUnderlinesLinksAndTakesItBackOff) {
    TAdvEdit edit(nullptr);
    edit.SetShowURL(true);
    edit.SetText("www.example.org");
    EXPECT_TRUE(edit.GetFont()->GetStyle().Contains(fsUnderline));
    EXPECT_EQ(edit.GetFont()->GetColor(), clBlue);
    EXPECT_EQ(edit.GetCursor(), crHandPoint);
    edit.SetText("plain");
    EXPECT_FALSE(edit.GetFont()->GetStyle().Contains(fsUnderline));
    EXPECT_EQ(edit.GetCursor(), crDefault);
}

} // namespace
