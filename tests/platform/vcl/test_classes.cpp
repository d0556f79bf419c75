// Tests of the object model, string lists, streams and collections of the class library.
#include "vcl/Classes.h"
#include "vcl/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

namespace {
// A component with a few published properties, for Assign and the property table.
class TClsProbe : public TComponent {
    // Gives the class the class info that ClassName, InheritsFrom and StaticClass read; its
    // properties are listed separately by VCL_REGISTER_CLASS(TClsProbe).
    VCL_DECLARE_CLASS(TClsProbe, TComponent)
public:
    using TComponent::TComponent;
    // Records each destruction in Log, when a test has set one, so the order in which an owner
    // frees its components can be checked.
    ~TClsProbe() override {
        if (Log) Log->push_back("free " + GetName());
    }
    int GetSize() const { return size_; }
    void SetSize(int v) { size_ = v; }
    AnsiString GetText() const { return text_; }
    void SetText(const AnsiString& v) { text_ = v; }
    TStringList* GetLines() { return &lines_; }
    // Calls the base first, then clears Peer when that component is going away, so a test can
    // check that the pointer does not outlive its target.
    void Notification(TComponent* c, bool removing) override {
        TComponent::Notification(c, removing);
        if (removing && c == Peer) Peer = nullptr;
        if (removing && Log) Log->push_back(GetName() + " hears " + c->GetName());
    }
    // Not owned: it points at a vector local to the test, and stays null when no test sets it.
    std::vector<AnsiString>* Log = nullptr;
    // Not owned; Notification resets it when the component it points at is removed.
    TComponent* Peer = nullptr;

private:
    int size_ = 0;
    AnsiString text_;
    // Held by value; GetLines hands out its address, and that list is registered as the Lines
    // property.
    TStringList lines_;
};

// Shares only TComponent with TClsProbe, so it shows a failing InheritsFrom check and a refused
// Assign.
class TClsOther : public TComponent {
    VCL_DECLARE_CLASS(TClsOther, TComponent)
public:
    using TComponent::TComponent;
};
} // namespace

// The order of the calls sets the order that AllProps reports after the inherited Tag; 0 is given
// as the default of Size.
VCL_REGISTER_CLASS(TClsProbe) {
    b.Int("Size", &TClsProbe::GetSize, &TClsProbe::SetSize, 0)
        .String("Text", &TClsProbe::GetText, &TClsProbe::SetText)
        .Strings("Lines", &TClsProbe::GetLines);
}
// Registered with no properties of its own.
VCL_REGISTER_CLASS(TClsOther) {}

namespace {
// Hides an inherited property.
class TClsQuiet : public TClsProbe {
    VCL_DECLARE_CLASS(TClsQuiet, TClsProbe)
public:
    using TClsProbe::TClsProbe;
};
} // namespace

// Hide takes the inherited Text out of this class's FindProp and AllProps, and setting it by path
// fails.
VCL_REGISTER_CLASS(TClsQuiet) {
    b.Hide("Text");
}

namespace {
TEST(ObjectModel, ClassNamesAndInheritance) {
    TClsProbe p(nullptr);
    EXPECT_EQ(p.ClassName(), "TClsProbe");
    EXPECT_TRUE(p.InheritsFrom(TComponent::StaticClass()));
    // InheritsFrom walks the whole parent chain, up to TObject.
    EXPECT_TRUE(p.InheritsFrom(TObject::StaticClass()));
    EXPECT_FALSE(p.InheritsFrom(TClsOther::StaticClass()));
    EXPECT_EQ(TObject::StaticClass().Name, "TObject");
    EXPECT_EQ(TObject::StaticClass().Parent, nullptr);
    // Class lookup by name ignores case and returns the single registered class info.
    EXPECT_EQ(FindClassInfo("tclsprobe"), &TClsProbe::StaticClass());
    EXPECT_EQ(FindClassInfo("TNoSuchClass"), nullptr);
    EXPECT_NE(TClsProbe::StaticClass().FindProp("size"), nullptr);
    // Property lookup ignores case and also finds Tag, which is inherited.
    EXPECT_NE(TClsProbe::StaticClass().FindProp("TAG"), nullptr);
}

TEST(ObjectModel, AllPropsListsParentsFirst) {
    std::vector<AnsiString> names;
    for (const TPropInfo* p : TClsProbe::StaticClass().AllProps())
        names.push_back(p->Name);
    // The parents' properties come first, then this class's in the order they were registered.
    EXPECT_EQ(names, (std::vector<AnsiString>{"Tag", "Size", "Text", "Lines"}));
}

TEST(ObjectModel, HiddenPropertyIsUnknown) {
    EXPECT_EQ(TClsQuiet::StaticClass().FindProp("Text"), nullptr);
    EXPECT_NE(TClsQuiet::StaticClass().FindProp("Size"), nullptr);
    std::vector<AnsiString> names;
    for (const TPropInfo* p : TClsQuiet::StaticClass().AllProps())
        names.push_back(p->Name);
    EXPECT_EQ(names, (std::vector<AnsiString>{"Tag", "Size", "Lines"}));
    TClsQuiet q(nullptr);
    // A hidden property counts as unknown, so setting it throws EPropertyError.
    EXPECT_THROW(Vcl::SetPropertyPath(&q, "Text", TPropValue::String("x"), nullptr), EPropertyError);
    // The path steps into the Lines string list, and a pvList value replaces its whole contents.
    Vcl::SetPropertyPath(
        &q, "Lines.Strings",
        [] {
            TPropValue list;
            list.Kind = TPropValue::pvList;
            list.List = {TPropValue::String("a"), TPropValue::String("b")};
            return list;
        }(),
        nullptr);
    EXPECT_EQ(q.GetLines()->GetCommaText(), "a,b");
}

TEST(ObjectModel, AssignCopiesPublishedProperties) {
    TClsProbe a(nullptr), b(nullptr);
    a.SetSize(5);
    a.SetText("hello");
    a.SetTag(9);
    a.GetLines()->Add("x");
    // Assign copies every registered property, including the inherited Tag and the lines of the
    // string list.
    b.Assign(&a);
    EXPECT_EQ(b.GetSize(), 5);
    EXPECT_EQ(b.GetText(), "hello");
    EXPECT_EQ(b.GetTag(), 9);
    // GetText ends every line with CR LF, the last one included.
    EXPECT_EQ(b.GetLines()->GetText(), "x\r\n");
}

TEST(ObjectModel, AssignFromUnrelatedClassThrows) {
    TClsProbe a(nullptr);
    TClsOther o(nullptr);
    try {
        a.Assign(&o);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // The message names the source class first, then the target.
        EXPECT_EQ(e.Message(), "Cannot assign a TClsOther to a TClsProbe");
    }
    // A null source is refused as well.
    EXPECT_THROW(a.Assign(nullptr), Exception);
}

TEST(Components, OwnerFreesOwnedInReverseOrder) {
    std::vector<AnsiString> log;
    // On the heap so that deleting it runs the destructor that frees the components it owns.
    auto* owner = new TClsProbe(nullptr);
    for (const char* n : {"A", "B", "C"}) {
        auto* c = new TClsProbe(owner);
        c->SetName(n);
        c->Log = &log;
    }
    EXPECT_EQ(owner->ComponentCount(), 3);
    EXPECT_EQ(owner->GetComponent(1)->GetName(), "B");
    delete owner;
    std::vector<AnsiString> frees;
    // Keeps only the destruction entries, dropping any "hears" entries that notifications add
    // while the components are freed.
    std::copy_if(log.begin(), log.end(), std::back_inserter(frees),
                 [](const AnsiString& s) { return s.rfind("free", 0) == 0; });
    // The owner frees its components in reverse order, last added first.
    EXPECT_EQ(frees, (std::vector<AnsiString>{"free C", "free B", "free A"}));
}

TEST(Components, FreeingOneTellsOwnerAndSiblings) {
    std::vector<AnsiString> log;
    TClsProbe owner(nullptr);
    owner.SetName("Owner");
    owner.Log = &log;
    auto* a = new TClsProbe(&owner);
    a->SetName("A");
    auto* b = new TClsProbe(&owner);
    b->SetName("B");
    // b holds a non-owning pointer to its sibling.
    b->Peer = a;
    // Deleting a tells the owner and its other components: b clears Peer and the owner logs that
    // it heard A.
    delete a;
    EXPECT_EQ(b->Peer, nullptr);
    EXPECT_EQ(owner.ComponentCount(), 1);
    EXPECT_NE(std::find(log.begin(), log.end(), "Owner hears A"), log.end());
}

TEST(Components, FreeNotificationReachesNonOwner) {
    TClsProbe holder(nullptr);
    holder.SetName("Holder");
    auto* other = new TClsProbe(nullptr);
    other->SetName("Other");
    holder.Peer = other;
    // holder does not own other; FreeNotification signs it up for the removal notice all the same.
    other->FreeNotification(&holder);
    delete other;
    EXPECT_EQ(holder.Peer, nullptr);
}

TEST(Components, NamesAreCheckedAndFoundCaseInsensitively) {
    TClsProbe owner(nullptr);
    auto* a = new TClsProbe(&owner);
    a->SetName("Button1");
    auto* b = new TClsProbe(&owner);
    // Names must be unique within one owner, ignoring case.
    EXPECT_THROW(b->SetName("BUTTON1"), Exception);
    EXPECT_THROW(b->SetName("1abc"), Exception);
    // A name must start with a letter or underscore and hold only letters, digits and underscores.
    EXPECT_THROW(b->SetName("a-b"), Exception);
    b->SetName("_Ok2");
    EXPECT_EQ(owner.FindComponent("button1"), a);
    EXPECT_EQ(owner.FindComponent("_ok2"), b);
    EXPECT_EQ(owner.FindComponent("none"), nullptr);
    owner.SetName("Form1");
    // A dotted path starts with the root's own name, and that name alone finds the root.
    EXPECT_EQ(Vcl::FindComponentByName(&owner, "Form1.Button1"), a);
    EXPECT_EQ(Vcl::FindComponentByName(&owner, "form1"), &owner);
}

TEST(Components, NamesFollowRenamesMovesAndFrees) {
    struct TCase {
        const char* Name;
        // Changes the two owners' components; returns what each owner finds under the names.
        std::function<void(TClsProbe& first, TClsProbe& second, TClsProbe* a)> Change;
        // The name looked up in both owners after Change; FirstFinds and SecondFinds hold the
        // expected outcomes.
        const char* Query;
        bool FirstFinds, SecondFinds;
    };
    const TCase cases[] = {
        {"renamed: the old name is gone", [](TClsProbe&, TClsProbe&, TClsProbe* a) { a->SetName("Other"); },
         "alpha", false, false},
        {"renamed: the new name finds it", [](TClsProbe&, TClsProbe&, TClsProbe* a) { a->SetName("Other"); },
         "OTHER", true, false},
        {"renamed in case only", [](TClsProbe&, TClsProbe&, TClsProbe* a) { a->SetName("ALPHA"); }, "Alpha",
         true, false},
        {"name cleared", [](TClsProbe&, TClsProbe&, TClsProbe* a) { a->SetName(""); }, "alpha", false, false},
        {"moved to another owner",
         [](TClsProbe& first, TClsProbe& second, TClsProbe* a) {
             // Ownership moves in two steps, and the component keeps its name in the new owner.
             first.RemoveComponent(a);
             second.InsertComponent(a);
         },
         "Alpha", false, true},
        {"freed", [](TClsProbe&, TClsProbe&, TClsProbe* a) { delete a; }, "alpha", false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TClsProbe first(nullptr), second(nullptr);
        auto* a = new TClsProbe(&first);
        a->SetName("Alpha");
        // Fills the owner with C0 to C49; the check after each change confirms that c49 is still
        // found and is still the last component.
        for (int i = 0; i < 50; ++i)
            (new TClsProbe(&first))->SetName("C" + std::to_string(i));
        c.Change(first, second, a);
        EXPECT_EQ(first.FindComponent(c.Query) != nullptr, c.FirstFinds);
        EXPECT_EQ(second.FindComponent(c.Query) != nullptr, c.SecondFinds);
        EXPECT_EQ(first.FindComponent("c49"), first.GetComponent(first.ComponentCount() - 1));
    }
    TClsProbe owner(nullptr);
    (new TClsProbe(&owner))->SetName("Same");
    auto* loose = new TClsProbe(nullptr);
    loose->SetName("SAME");
    // Inserting a component whose name clashes, ignoring case, with one the owner already has
    // throws and leaves the existing one in place; loose stays unowned, so the test deletes it.
    EXPECT_THROW(owner.InsertComponent(loose), Exception);
    EXPECT_EQ(owner.FindComponent("same")->GetName(), "Same");
    delete loose;
}

TEST(PropertyValues, Conversions) {
    EXPECT_EQ(Vcl::PropToInt(TPropValue::Integer(-7)), -7);
    // No conversion across kinds: a string is not an integer and an integer is not a boolean,
    // though an integer may be read as a float.
    EXPECT_THROW(Vcl::PropToInt(TPropValue::String("7")), EPropertyError);
    EXPECT_DOUBLE_EQ(Vcl::PropToFloat(TPropValue::Integer(3)), 3.0);
    EXPECT_TRUE(Vcl::PropToBool(TPropValue::Boolean(true)));
    EXPECT_THROW(Vcl::PropToBool(TPropValue::Integer(1)), EPropertyError);
    const std::vector<std::pair<AnsiString, int>> names{{"alNone", 0}, {"alTop", 1}, {"alClient", 5}};
    // Enum names match ignoring case; a name missing from the table throws.
    EXPECT_EQ(Vcl::PropToEnum(TPropValue::Ident("ALCLIENT"), names), 5);
    EXPECT_THROW(Vcl::PropToEnum(TPropValue::Ident("alLeft"), names), EPropertyError);
    EXPECT_EQ(Vcl::EnumToProp(1, names), TPropValue::Ident("alTop"));
    TPropValue set;
    set.Kind = TPropValue::pvSet;
    set.Names = {"altop", "alClient"};
    // Each named element sets the bit at its ordinal: alTop is 1 and alClient is 5, so the set is
    // 2 | 32 = 34.
    EXPECT_EQ(Vcl::PropToSet(set, names), (1u << 1) | (1u << 5));
    // Names come back spelled as in the table, ordered by ordinal.
    EXPECT_EQ(Vcl::SetToProp((1u << 1) | (1u << 5), names).Names,
              (std::vector<AnsiString>{"alTop", "alClient"}));
}

// ------------------------------------------------------------------ string lists

TEST(StringList, AddInsertDeleteAndObjects) {
    TStringList l;
    TObject marker;
    // Add returns the index of the new entry.
    EXPECT_EQ(l.Add("b"), 0);
    l.Insert(0, "a");
    l.AddObject("c", &marker);
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l[0], "a");
    EXPECT_EQ(l.Strings(2), "c");
    EXPECT_EQ(l.Objects(2), &marker);
    l.Put(1, "B");
    EXPECT_EQ(l.Get(1), "B");
    // IndexOf ignores case by default.
    EXPECT_EQ(l.IndexOf("C"), 2);
    EXPECT_EQ(l.IndexOfObject(&marker), 2);
    l.Delete(0);
    EXPECT_EQ(l.GetCommaText(), "B,c");
    EXPECT_THROW(l.Get(5), EListError);
    // An index outside 0 to Count() - 1 throws EListError.
    EXPECT_THROW(l.Delete(-1), EListError);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
}

TEST(StringList, TextSplitsAnyLineBreak) {
    TStringList l;
    // CR LF, a lone LF and a lone CR each end a line; a trailing break adds no empty entry, and
    // GetText writes CR LF after every line.
    l.SetText("one\r\ntwo\nthree\rfour\n");
    EXPECT_EQ(l.Count(), 4);
    EXPECT_EQ(l[3], "four");
    EXPECT_EQ(l.GetText(), "one\r\ntwo\r\nthree\r\nfour\r\n");
    // Two breaks in a row give an empty entry, so there are three.
    l.SetText("a\n\nb");
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l[1], "");
}

TEST(StringList, CommaTextQuotes) {
    TStringList l;
    // A blank after a comma is skipped, a doubled quote inside quotes stands for one quote, and
    // nothing between two commas gives an empty entry.
    l.SetCommaText("a, \"b c\",\"d\"\"e\",,f");
    ASSERT_EQ(l.Count(), 5);
    EXPECT_EQ(l[1], "b c");
    EXPECT_EQ(l[2], "d\"e");
    EXPECT_EQ(l[3], "");
    // Written back, entries holding a blank or a quote are quoted, and an empty entry becomes "".
    EXPECT_EQ(l.GetCommaText(), "a,\"b c\",\"d\"\"e\",\"\",f");
}

TEST(StringList, NamesAndValues) {
    TStringList l;
    l.Add("Width=10");
    l.Add("Name=abc=d");
    EXPECT_EQ(l.Names(0), "Width");
    // The name is matched ignoring case, and the value is everything after the first '='.
    EXPECT_EQ(l.Values("name"), "abc=d");
    EXPECT_EQ(l.Values("none"), "");
    l.SetValue("WIDTH", "20");
    // Setting an existing name rewrites the whole entry, name included, as given.
    EXPECT_EQ(l[0], "WIDTH=20");
    l.SetValue("New", "1");
    EXPECT_EQ(l.Count(), 3);
    // Setting an empty value deletes the entry.
    l.SetValue("New", "");
    EXPECT_EQ(l.Count(), 2);
    EXPECT_EQ(l.ValueFromIndex(1), "abc=d");
}

TEST(StringList, SortedWithDuplicates) {
    TStringList l;
    l.SetSorted(true);
    l.Add("pear");
    l.Add("Apple");
    l.Add("fig");
    EXPECT_EQ(l.GetCommaText(), "Apple,fig,pear");
    // By default a duplicate, compared ignoring case, is not added; Add returns the index of the
    // entry already there.
    EXPECT_EQ(l.Add("APPLE"), 0);
    EXPECT_EQ(l.Count(), 3);
    l.SetDuplicates(dupError);
    // With dupError the same duplicate throws instead.
    EXPECT_THROW(l.Add("fig"), EListError);
    l.SetDuplicates(dupAccept);
    l.Add("fig");
    EXPECT_EQ(l.Count(), 4);
    EXPECT_EQ(l.IndexOf("PEAR"), 3);
    // A sorted list refuses Insert at a chosen position.
    EXPECT_THROW(l.Insert(0, "x"), EListError);
}

TEST(StringList, SortOrdersCaseInsensitively) {
    TStringList l;
    l.SetCommaText("b,C,a");
    // Sort ignores case, so C comes after b.
    l.Sort();
    EXPECT_EQ(l.GetCommaText(), "a,b,C");
}

TEST(StringList, ChangeEventsOncePerUpdate) {
    TStringList l;
    int changing = 0, changed = 0;
    // OnChanging fires before a change and OnChange after it.
    l.OnChanging = [&](TObject*) { ++changing; };
    l.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &l);
        ++changed;
    };
    l.Add("a");
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(changing, 1);
    l.BeginUpdate();
    l.Add("b");
    l.Add("c");
    l.Delete(0);
    // Between BeginUpdate and EndUpdate no event fires, however many changes are made.
    EXPECT_EQ(changed, 1);
    l.EndUpdate();
    // EndUpdate fires each event once for the whole batch.
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(changing, 2);
    l.BeginUpdate();
    l.EndUpdate();
    // An update with no change in it fires nothing.
    EXPECT_EQ(changed, 2);
}

TEST(StringList, FilesAndStreams) {
    const auto path =
        std::filesystem::temp_directory_path() / ("skarvel_list_" + std::to_string(::getpid()) + ".txt");
    TStringList l;
    l.SetCommaText("x,y,z");
    l.SaveToFile(path.string());
    TStringList back;
    back.LoadFromFile(path.string());
    EXPECT_TRUE(back.Equals(&l));
    TMemoryStream m;
    l.SaveToStream(m);
    // Three one-letter lines, each followed by CR LF: 3 × 3 = 9 bytes.
    EXPECT_EQ(m.GetSize(), 9);
    m.SetPosition(0);
    TStringList fromStream;
    fromStream.LoadFromStream(m);
    EXPECT_EQ(fromStream.GetText(), "x\r\ny\r\nz\r\n");
    std::filesystem::remove(path);
    // The file has been removed, so loading it again throws EFOpenError.
    EXPECT_THROW(back.LoadFromFile(path.string()), EFOpenError);
}

TEST(StringList, AssignCopiesStringsAndObjects) {
    TStringList a, b;
    TObject o;
    a.AddObject("one", &o);
    b.Add("old");
    b.Assign(&a);
    EXPECT_EQ(b.Count(), 1);
    // Assign replaces b's old entry, and the object pointers are copied along with the strings.
    EXPECT_EQ(b.Objects(0), &o);
}

// ------------------------------------------------------------------ streams

TEST(Streams, MemoryStreamReadWriteSeek) {
    TMemoryStream m;
    const char data[] = "abcdef";
    m.WriteBuffer(data, 6);
    EXPECT_EQ(m.GetSize(), 6);
    EXPECT_EQ(m.GetPosition(), 6);
    // Seek returns the new position: 6 - 2 = 4.
    EXPECT_EQ(m.Seek(-2, soFromEnd), 4);
    char two[2];
    m.ReadBuffer(two, 2);
    EXPECT_EQ(AnsiString(two, 2), "ef");
    // At the end Read returns 0 bytes, whereas ReadBuffer throws when it cannot read every byte
    // asked for.
    EXPECT_EQ(m.Read(two, 2), 0);
    EXPECT_THROW(m.ReadBuffer(two, 1), EReadError);
    m.Seek(1, soFromBeginning);
    // Seeks add up, 1 from the start and 1 more from there, so "XY" overwrites bytes 2 and 3.
    m.Seek(1, soFromCurrent);
    m.WriteBuffer("XY", 2);
    EXPECT_EQ(AnsiString(static_cast<const char*>(m.Memory()), 6), "abXYef");
    m.SetSize(3);
    // Shrinking the stream pulls the position back to the new size.
    EXPECT_EQ(m.GetPosition(), 3);
    m.Clear();
    EXPECT_EQ(m.GetSize(), 0);
    // A position before the start throws EStreamError.
    EXPECT_THROW(m.Seek(-1, soFromBeginning), EStreamError);
}

TEST(Streams, WriteBeyondEndFillsZeros) {
    TMemoryStream m;
    // A position past the end is allowed; writing there fills the gap with zeros, so the size
    // becomes 3 + 1 = 4.
    m.SetPosition(3);
    m.WriteBuffer("z", 1);
    ASSERT_EQ(m.GetSize(), 4);
    EXPECT_EQ(static_cast<const char*>(m.Memory())[0], 0);
}

TEST(Streams, FileStreamModesAndErrors) {
    const auto dir = std::filesystem::temp_directory_path() / ("skarvel_fs_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const AnsiString name = (dir / "data.bin").string();
    {
        TFileStream f(name, fmCreate);
        f.WriteBuffer("12345", 5);
        EXPECT_EQ(f.GetSize(), 5);
    }
    {
        // Opening an existing file keeps its bytes; seeking to the end makes the next write
        // append.
        TFileStream f(name, fmOpenReadWrite | fmShareDenyNone);
        f.Seek(0, soFromEnd);
        f.WriteBuffer("6", 1);
    }
    {
        TFileStream f(name, fmOpenRead);
        char buf[6];
        f.ReadBuffer(buf, 6);
        EXPECT_EQ(AnsiString(buf, 6), "123456");
        // A stream opened for reading refuses to write.
        EXPECT_THROW(f.WriteBuffer("x", 1), EWriteError);
    }
    try {
        TFileStream f((dir / "missing.bin").string(), fmOpenRead);
        FAIL() << "no exception";
    } catch (const EFOpenError& e) {
        // The message names the file that could not be opened.
        EXPECT_NE(e.Message().find("missing.bin"), AnsiString::npos);
    }
    try {
        // fmCreate cannot create a file in a folder that does not exist, and throws EFCreateError.
        TFileStream f((dir / "no" / "such" / "x.bin").string(), fmCreate);
        FAIL() << "no exception";
    } catch (const EFCreateError& e) {
        EXPECT_NE(e.Message().find("x.bin"), AnsiString::npos);
    }
    // A folder cannot be opened as a file.
    EXPECT_THROW(TFileStream(dir.string(), fmOpenRead), EFOpenError);
    std::filesystem::remove_all(dir);
}

TEST(Streams, CopyFromAndMemoryFiles) {
    TStringStream src("hello world");
    TMemoryStream dst;
    // A count of 0 copies the whole 11-byte source and returns the number of bytes copied.
    EXPECT_EQ(dst.CopyFrom(src, 0), 11);
    src.SetPosition(6);
    // From position 6 this copies "world" and appends it at dst's position, 11.
    dst.CopyFrom(src, 5);
    EXPECT_EQ(AnsiString(static_cast<const char*>(dst.Memory()), 16), "hello worldworld");
    const auto path = std::filesystem::temp_directory_path() / ("skarvel_ms_" + std::to_string(::getpid()));
    dst.SaveToFile(path.string());
    TMemoryStream back;
    back.LoadFromFile(path.string());
    EXPECT_EQ(back.GetSize(), 16);
    std::filesystem::remove(path);
    TStringStream s;
    s.WriteString("abc");
    EXPECT_EQ(s.DataString(), "abc");
}

TEST(Resources, FoundByNameCaseInsensitively) {
    static const unsigned char bytes[] = {1, 2, 3};
    // Registers the bytes under a name; the lookups below ignore case.
    Vcl::RegisterResource("TestBlob", bytes, sizeof bytes);
    const Vcl::TResource* r = Vcl::FindResource("TESTBLOB");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Size, 3u);
    EXPECT_EQ(Vcl::FindResource("nothing"), nullptr);
    TResourceStream rs("testblob");
    unsigned char b[3];
    rs.ReadBuffer(b, 3);
    EXPECT_EQ(b[2], 3);
    // A resource stream is read-only.
    EXPECT_THROW(rs.WriteBuffer(b, 1), EStreamError);
    try {
        TResourceStream missing("NOPE");
        FAIL() << "no exception";
    } catch (const EResNotFound& e) {
        // The message quotes the name as it was asked for.
        EXPECT_EQ(e.Message(), "Resource NOPE not found");
    }
}

TEST(List, PointersByIndex) {
    TList l;
    int a = 1, b = 2, c = 3;
    l.Add(&a);
    l.Add(&b);
    l.Insert(0, &c);
    EXPECT_EQ(l.IndexOf(&a), 1);
    // From [c, a, b], moving index 0 to 2 gives [a, b, c]; Remove then returns a's old index, 0.
    l.Move(0, 2);
    EXPECT_EQ(l[2], &c);
    EXPECT_EQ(l.Remove(&a), 0);
    EXPECT_EQ(l.Count(), 2);
    // Only two entries are left, so index 2 is out of range.
    EXPECT_THROW(l.Get(2), EListError);
}

// ------------------------------------------------------------------ collections

class TClsPanelItem : public TCollectionItem {
    VCL_DECLARE_CLASS(TClsPanelItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    int GetWidth() const { return width_; }
    // An unchanged width returns early, so no update event fires; Changed(false) reports a change
    // to this one item.
    void SetWidth(int w) {
        if (w == width_) return;
        width_ = w;
        Changed(false);
    }

private:
    // Matches the default given at registration, so an unchanged width is not stored.
    int width_ = 50;
};
} // namespace

VCL_REGISTER_CLASS(TClsPanelItem) {
    b.Int("Width", &TClsPanelItem::GetWidth, &TClsPanelItem::SetWidth, 50);
}

namespace {
TEST(Collection, AddDeleteAndUpdates) {
    TCollectionOf<TClsPanelItem> c(nullptr);
    std::vector<TCollectionItem*> updates;
    c.OnUpdate = [&](TCollectionItem* item) { updates.push_back(item); };
    TClsPanelItem* a = c.Add();
    TClsPanelItem* b = c.Add();
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(b->GetIndex(), 1);
    EXPECT_EQ(b->GetCollection(), &c);
    EXPECT_EQ(c.ItemClass(), &TClsPanelItem::StaticClass());
    // Each Add reports an update with a null item, meaning the collection as a whole.
    EXPECT_EQ(updates, (std::vector<TCollectionItem*>{nullptr, nullptr}));
    a->SetWidth(80);
    // A changed property reports the item itself.
    EXPECT_EQ(updates.back(), a);
    // SetIndex moves the item, so b becomes the first.
    b->SetIndex(0);
    EXPECT_EQ(c.Items(0), b);
    c.BeginUpdate();
    c.Add();
    c.Add();
    const std::size_t before = updates.size();
    c.EndUpdate();
    // The two Adds made during the update are reported just once, at EndUpdate.
    EXPECT_EQ(updates.size(), before + 1);
    c.Delete(0);
    EXPECT_EQ(c.Count(), 3);
    // Deleting an item takes it out of its collection.
    delete c.GetItem(0);
    EXPECT_EQ(c.Count(), 2);
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
    // Asking for an item in an empty collection throws EListError.
    EXPECT_THROW(c.GetItem(0), EListError);
}

TEST(Collection, AssignCopiesItems) {
    TCollectionOf<TClsPanelItem> a(nullptr), b(nullptr);
    a.Add()->SetWidth(10);
    a.Add()->SetWidth(20);
    b.Add();
    // Assign drops b's own item and fills b with copies of a's items.
    b.Assign(&a);
    ASSERT_EQ(b.Count(), 2);
    EXPECT_EQ(b.GetItem(1)->GetWidth(), 20);
}

TEST(Collection, StoredAndReadAsValue) {
    TCollectionOf<TClsPanelItem> c(nullptr);
    c.Add()->SetWidth(10);
    c.Add();
    // Each item is stored as the list of its values that differ from their defaults.
    TPropValue v = Vcl::WriteCollection(&c);
    ASSERT_EQ(v.Items.size(), 2u);
    EXPECT_EQ(v.Items[0].size(), 1u);
    EXPECT_TRUE(v.Items[1].empty()); // the default width is not stored
    TCollectionOf<TClsPanelItem> d(nullptr);
    // One item is created for each stored entry; a value that was not stored keeps its default of
    // 50.
    Vcl::ReadCollection(&d, v, nullptr);
    ASSERT_EQ(d.Count(), 2);
    EXPECT_EQ(d.GetItem(0)->GetWidth(), 10);
    EXPECT_EQ(d.GetItem(1)->GetWidth(), 50);
}
} // namespace
