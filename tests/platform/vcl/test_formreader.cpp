// Tests of the form description reader and writer on a small class hierarchy of their own.
#include "vcl/FormReader.h"
#include "vcl/Resources.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

namespace {
// The names of components in the order their Loaded ran; each fixture SetUp clears it.
std::vector<AnsiString> loadedLog;

// A nested persistent object, written in descriptions with dotted names such as Font.Name.
class TFrFont : public TPersistent {
    VCL_DECLARE_CLASS(TFrFont, TPersistent)
public:
    AnsiString GetName() const { return name_; }
    void SetName(const AnsiString& n) { name_ = n; }
    int GetSize() const { return size_; }
    void SetSize(int s) { size_ = s; }

private:
    AnsiString name_ = "Arial";
    int size_ = 8;
};

// One item of the Panels collection, written between "item" and "end".
class TFrItem : public TCollectionItem {
    VCL_DECLARE_CLASS(TFrItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    int GetWidth() const { return width_; }
    void SetWidth(int w) { width_ = w; }
    AnsiString GetText() const { return text_; }
    void SetText(const AnsiString& t) { text_ = t; }

private:
    int width_ = 50;
    AnsiString text_;
};

enum TFrAlign { faNone, faTop, faClient };

// Carries one property of each kind the registration below can describe.
class TFrWidget : public TComponent {
    VCL_DECLARE_CLASS(TFrWidget, TComponent)
public:
    explicit TFrWidget(TComponent* owner) : TComponent(owner), panels_(this) {}
    int GetLeft() const { return left_; }
    void SetLeft(int v) { left_ = v; }
    bool GetVisible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    AnsiString GetCaption() const { return caption_; }
    void SetCaption(const AnsiString& v) { caption_ = v; }
    TFrAlign GetAlign() const { return align_; }
    void SetAlign(TFrAlign a) { align_ = a; }
    unsigned GetAnchors() const { return anchors_; }
    void SetAnchors(unsigned a) { anchors_ = a; }
    double GetRatio() const { return ratio_; }
    void SetRatio(double r) { ratio_ = r; }
    char GetAccel() const { return accel_; }
    void SetAccel(char c) { accel_ = c; }
    TFrWidget* GetBuddy() const { return buddy_; }
    void SetBuddy(TFrWidget* b) { buddy_ = b; }
    TFrFont* GetFont() { return &font_; }
    TStringList* GetItems() { return &items_; }
    TCollectionOf<TFrItem>* GetPanels() { return &panels_; }
    // The stream passed in holds only this property's bytes, so its size is the buffer size. An
    // empty stream leaves data_ empty and reads nothing.
    void ReadData(TStream& s) {
        data_.resize(static_cast<std::size_t>(s.GetSize()));
        if (!data_.empty()) s.ReadBuffer(data_.data(), static_cast<std::int64_t>(data_.size()));
    }
    // The registration's third function reports false for empty data, so empty data is not written
    // at all.
    void WriteData(TStream& s) const {
        if (!data_.empty()) s.WriteBuffer(data_.data(), static_cast<std::int64_t>(data_.size()));
    }

    TNotifyEvent OnClick;
    std::vector<BYTE> data_;
    // Set by the parent link that the fixture installs, together with LoadingSeenBySetter.
    TFrWidget* ParentWidget = nullptr;
    bool LoadingSeenBySetter = false;

protected:
    // Loaded runs once reading has finished, children before their owner; the first test expects
    // Panel1, Button1, Other, Form1.
    void Loaded() override { loadedLog.push_back(GetName()); }

private:
    int left_ = 0;
    bool visible_ = true;
    AnsiString caption_;
    TFrAlign align_ = faNone;
    unsigned anchors_ = 3;
    double ratio_ = 1.0;
    char accel_ = 'a';
    TFrWidget* buddy_ = nullptr;
    TFrFont font_;
    TStringList items_;
    TCollectionOf<TFrItem> panels_;
};

class TFrForm : public TFrWidget {
    VCL_DECLARE_CLASS(TFrForm, TFrWidget)
public:
    using TFrWidget::TFrWidget;
    // The target of "OnClick = Button1Click". It records the name of the component that sent the
    // click.
    void Button1Click(TObject* sender) { clicks.push_back(static_cast<TComponent*>(sender)->GetName()); }
    void FormCreate(TObject*) {}
    TFrWidget* Panel1 = nullptr;
    TFrWidget* Button1 = nullptr;
    // The reader may not store a TFrWidget in this TFrForm field, which the FieldOfOtherClass case
    // relies on.
    TFrForm* WrongType = nullptr;
    std::vector<AnsiString> clicks;
};

// A class whose instances cannot be made by the reader (no owner constructor).
class TFrAbstract : public TComponent {
    VCL_DECLARE_CLASS(TFrAbstract, TComponent)
public:
    // Only a constructor without an owner exists, so the reader cannot create the class, although
    // it is registered.
    TFrAbstract() : TComponent(nullptr) {}
};
} // namespace

// The defaults equal the fields' initial values, and values equal to the default are left out when
// writing. kForm therefore has no Font.Size for Form1.
VCL_REGISTER_CLASS(TFrFont) {
    b.String("Name", &TFrFont::GetName, &TFrFont::SetName, AnsiString("Arial"))
        .Int("Size", &TFrFont::GetSize, &TFrFont::SetSize, 8);
}
VCL_REGISTER_CLASS(TFrItem) {
    b.Int("Width", &TFrItem::GetWidth, &TFrItem::SetWidth, 50)
        .String("Text", &TFrItem::GetText, &TFrItem::SetText, AnsiString());
}
// The Anchors set names its members in bit order, so [akLeft, akBottom] is 1 | 8 = 9. The default
// of 3 is akLeft and akTop.
VCL_REGISTER_CLASS(TFrWidget) {
    b.Int("Left", &TFrWidget::GetLeft, &TFrWidget::SetLeft, 0)
        .Bool("Visible", &TFrWidget::GetVisible, &TFrWidget::SetVisible, true)
        .String("Caption", &TFrWidget::GetCaption, &TFrWidget::SetCaption, AnsiString())
        .Enum("Align", &TFrWidget::GetAlign, &TFrWidget::SetAlign, {"faNone", "faTop", "faClient"}, faNone)
        .Set("Anchors", &TFrWidget::GetAnchors, &TFrWidget::SetAnchors,
             {"akLeft", "akTop", "akRight", "akBottom"}, 3u)
        .Float("Ratio", &TFrWidget::GetRatio, &TFrWidget::SetRatio, 1.0)
        .Char("Accel", &TFrWidget::GetAccel, &TFrWidget::SetAccel, 'a')
        .Object("Font", &TFrWidget::GetFont)
        .Strings("Items", &TFrWidget::GetItems)
        .Collection("Panels", &TFrWidget::GetPanels)
        .Binary(
            "Data", [](TFrWidget* w, TStream& s) { w->ReadData(s); },
            [](const TFrWidget* w, TStream& s) { w->WriteData(s); },
            [](const TFrWidget* w) { return !w->data_.empty(); })
        .Component<TFrWidget>("Buddy", &TFrWidget::GetBuddy, &TFrWidget::SetBuddy)
        .Event("OnClick", &TFrWidget::OnClick);
}
// Handlers are looked up by the names that event values use. Each field receives the created
// component with that name.
VCL_REGISTER_CLASS(TFrForm) {
    b.Handler("Button1Click", &TFrForm::Button1Click)
        .Handler("FormCreate", &TFrForm::FormCreate)
        .Field("Panel1", &TFrForm::Panel1)
        .Field("Button1", &TFrForm::Button1)
        .Field("WrongType", &TFrForm::WrongType);
}
// An empty registration still makes the class known by name, so the reader reports it as not
// creatable rather than unknown.
VCL_REGISTER_CLASS(TFrAbstract) {}

namespace {
// The parent link of these tests knows TFrWidget; it is removed after each test.
class FormReaderTest : public testing::Test {
protected:
    // The link claims only TFrWidget children and returns false for any other class. It stores the
    // parent and records whether the child was still loading at that moment.
    void SetUp() override {
        loadedLog.clear();
        link_ = Vcl::AddParentLink({[](TComponent* child, TComponent* parent) {
                                        auto* w = dynamic_cast<TFrWidget*>(child);
                                        if (!w) return false;
                                        w->ParentWidget = dynamic_cast<TFrWidget*>(parent);
                                        w->LoadingSeenBySetter = w->IsLoading();
                                        return true;
                                    },
                                    [](TComponent* c) -> std::optional<TComponent*> {
                                        // std::nullopt means the component is not a TFrWidget; a
                                        // stored null parent means no parent.
                                        if (auto* w = dynamic_cast<TFrWidget*>(c)) return w->ParentWidget;
                                        return std::nullopt;
                                    }});
    }
    // Removing the link by the stored id keeps tests from piling up links on each other.
    void TearDown() override { Vcl::RemoveParentLink(link_); }
    int link_ = 0;
};

// The writer's own layout of a description; reading it and writing it back must give it again.
const AnsiString kForm = R"(object Form1: TFrForm
  Caption = 'Main'
  Font.Name = 'Courier New'
  object Panel1: TFrWidget
    Left = 8
    Align = faTop
    object Button1: TFrWidget
      Left = -3
      Visible = False
      Caption = 'It''s'#13#10'ok more'
      Align = faClient
      Anchors = [akLeft, akBottom]
      Ratio = 1500.0
      Accel = 'x'
      Font.Size = 12
      Items.Strings = (
        'one'
        'two')
      Panels = <
        item
          Width = 70
        end
        item
          Text = 'x'
        end>
      Data = {
        000102FF10}
      Buddy = Panel1
      OnClick = Button1Click
    end
  end
  object Other: TFrWidget
    Tag = 16
  end
end
)";

TEST_F(FormReaderTest, ReadsPropertiesFieldsParentsAndEvents) {
    TFrForm form(nullptr);
    ReadFormDescription(&form, kForm, "Main.form");
    EXPECT_EQ(form.GetName(), "Form1");
    EXPECT_EQ(form.GetCaption(), "Main");
    EXPECT_EQ(form.GetFont()->GetName(), "Courier New");
    ASSERT_NE(form.Panel1, nullptr);
    ASSERT_NE(form.Button1, nullptr);
    TFrWidget* b = form.Button1;
    EXPECT_EQ(b->GetOwner(), &form);
    EXPECT_EQ(b->ParentWidget, form.Panel1);
    EXPECT_EQ(form.Panel1->ParentWidget, &form);
    // The parent is set while Button1 is still loading, and loading has ended by the time
    // ReadFormDescription returns.
    EXPECT_TRUE(b->LoadingSeenBySetter);
    EXPECT_FALSE(b->IsLoading());
    EXPECT_EQ(b->GetLeft(), -3);
    EXPECT_FALSE(b->GetVisible());
    // In the description, '' is a quote inside a string, and #13#10 are character codes joined
    // onto the string.
    EXPECT_EQ(b->GetCaption(), "It's\r\nok more");
    EXPECT_EQ(b->GetAlign(), faClient);
    EXPECT_EQ(b->GetAnchors(), 1u | 8u);
    EXPECT_DOUBLE_EQ(b->GetRatio(), 1500.0);
    EXPECT_EQ(b->GetAccel(), 'x');
    EXPECT_EQ(b->GetFont()->GetSize(), 12);
    EXPECT_EQ(b->GetItems()->GetCommaText(), "one,two");
    ASSERT_EQ(b->GetPanels()->Count(), 2);
    EXPECT_EQ(b->GetPanels()->GetItem(0)->GetWidth(), 70);
    EXPECT_EQ(b->GetPanels()->GetItem(1)->GetText(), "x");
    EXPECT_EQ(b->data_, (std::vector<BYTE>{0x00, 0x01, 0x02, 0xFF, 0x10}));
    EXPECT_EQ(b->GetBuddy(), form.Panel1);
    // Tag is not among TFrWidget's own registered properties, so it comes through an inherited
    // registration. The lower-case lookup shows that names match without regard to case.
    EXPECT_EQ(form.FindComponent("other")->GetTag(), 16);
    ASSERT_TRUE(b->OnClick);
    b->OnClick(b);
    EXPECT_EQ(form.clicks, (std::vector<AnsiString>{"Button1"}));
    // Children are loaded before the component that owns them.
    EXPECT_EQ(loadedLog, (std::vector<AnsiString>{"Panel1", "Button1", "Other", "Form1"}));
}

TEST_F(FormReaderTest, WriteGivesTheSameTextBack) {
    TFrForm form(nullptr);
    ReadFormDescription(&form, kForm, "Main.form");
    const AnsiString written = WriteFormDescription(&form);
    // The written text must equal kForm exactly, down to indentation and order.
    EXPECT_EQ(written, kForm);
    TFrForm again(nullptr);
    ReadFormDescription(&again, written, "again.form");
    // A second pass must give the same text again, so reading and writing are stable.
    EXPECT_EQ(WriteFormDescription(&again), written);
}

// Descriptions keep the C notation when the C library runs under a decimal-comma locale (as the
// toolkit leaves it when the environment asks for one).
TEST_F(FormReaderTest, NumbersKeepTheirNotationUnderADecimalCommaLocale) {
    // The name is copied into a std::string, because a later setlocale call may overwrite the
    // returned buffer.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8"))
        GTEST_SKIP() << "no decimal-comma locale on this machine";
    const AnsiString text = "object F: TFrForm\n  object W: TFrWidget\n    Ratio = 2.25\n  end\nend\n";
    TFrForm form(nullptr);
    ReadFormDescription(&form, text, "comma.form");
    auto* w = dynamic_cast<TFrWidget*>(form.FindComponent("W"));
    const double ratio = w ? w->GetRatio() : 0;
    const AnsiString written = WriteFormDescription(&form);
    // The locale is restored before any check, so later tests run under it whatever the checks
    // find.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_DOUBLE_EQ(ratio, 2.25);
    EXPECT_EQ(written, text);
}

// The toolkit's start must not leave the C library's numbers in the environment's locale.
TEST(ProcessLocale, NumbersOfTheCLibraryStayInTheCNotationAfterStart) {
    // Nothing here changes the locale, so this checks the state that start-up left.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    EXPECT_STREQ(buf, "1.5");
}

// Other accepted spellings: $1F is 31, and + joins string parts. A whole number is accepted for a
// float, #66 is 'B', and names and enum values match without regard to case. [] is the empty set,
// hex bytes may be in any case and spread over lines, and F.W names W through its owner.
TEST_F(FormReaderTest, AcceptsOtherSpellingsOfValues) {
    const AnsiString text = "object F: TFrForm\n"
                            "  // a comment\n"
                            "  object W: TFrWidget\n"
                            "    Left = $1F\n"
                            "    Caption = 'a' +\n"
                            "      'b'#$41\n"
                            "    Ratio = 2\n"
                            "    Accel = #66\n"
                            "    visible = true\n"
                            "    Align = FACLIENT\n"
                            "    Anchors = []\n"
                            "    Data = {\n"
                            "      0a 0B\n"
                            "      0c}\n"
                            "    Buddy = F.W\n"
                            "  end\n"
                            "end\n";
    TFrForm form(nullptr);
    ReadFormDescription(&form, text, "x.form");
    auto* w = static_cast<TFrWidget*>(form.FindComponent("W"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetLeft(), 31);
    EXPECT_EQ(w->GetCaption(), "abA");
    EXPECT_DOUBLE_EQ(w->GetRatio(), 2.0);
    EXPECT_EQ(w->GetAccel(), 'B');
    EXPECT_EQ(w->GetAlign(), faClient);
    EXPECT_EQ(w->GetAnchors(), 0u);
    EXPECT_EQ(w->data_, (std::vector<BYTE>{10, 11, 12}));
    // The dotted name F.W resolves to W itself, so a component can be its own buddy.
    EXPECT_EQ(w->GetBuddy(), w);
}

// 100 bytes of i * 7 written out, with the BYTE cast wrapping each value modulo 256.
TEST_F(FormReaderTest, BinaryPropertyRoundTripsOverManyLines) {
    TFrForm form(nullptr);
    form.SetName("Form1");
    auto* w = new TFrWidget(&form);
    w->SetName("W");
    for (int i = 0; i < 100; ++i)
        w->data_.push_back(static_cast<BYTE>(i * 7));
    const AnsiString text = WriteFormDescription(&form);
    // 32 bytes per line: four lines for 100 bytes.
    const std::size_t open = text.find("Data = {");
    ASSERT_NE(open, AnsiString::npos);
    const std::size_t close = text.find('}', open);
    // At 32 bytes a line, 100 bytes fill 32 + 32 + 32 + 4, so four line breaks follow the opening
    // brace.
    EXPECT_EQ(
        std::count(text.begin() + static_cast<long>(open), text.begin() + static_cast<long>(close), '\n'), 4);
    TFrForm back(nullptr);
    ReadFormDescription(&back, text, "bin.form");
    EXPECT_EQ(static_cast<TFrWidget*>(back.FindComponent("W"))->data_, w->data_);
}

TEST_F(FormReaderTest, ReadsFromResourceByClassName) {
    // Static, so the bytes stay valid for as long as the registration might refer to them.
    static const AnsiString text = "object Form1: TFrForm\n  Caption = 'From resource'\nend\n";
    Vcl::RegisterResource("TFRFORM", reinterpret_cast<const unsigned char*>(text.data()), text.size());
    TFrForm form(nullptr);
    // The resource is found by the form's class name in upper case, TFRFORM.
    EXPECT_TRUE(ReadFormResourceOf(&form));
    EXPECT_EQ(form.GetCaption(), "From resource");
    TFrWidget plain(nullptr);
    // No resource is registered for TFRWIDGET, so reading reports false instead of throwing.
    EXPECT_FALSE(ReadFormResourceOf(&plain));
    EXPECT_THROW(ReadFormResource(&form, "TNOFORM"), EResNotFound);
}

// One bad description: its body goes after the two opening lines, followed by the line and the
// word the error message must show.
struct TErrorCase {
    const char* Name;
    AnsiString Body; // lines 3.. of a form whose object W starts on line 2
    int Line;
    AnsiString Word;
};

// Derives from the fixture, so the parent link is also installed for these cases.
class ReadErrors : public FormReaderTest, public testing::WithParamInterface<TErrorCase> {};

TEST_P(ReadErrors, NameFileLineAndWord) {
    const TErrorCase& c = GetParam();
    const AnsiString text = "object Form1: TFrForm\n  object W: TFrWidget\n" + c.Body + "\n  end\nend\n";
    TFrForm form(nullptr);
    try {
        ReadFormDescription(&form, text, "Err.form");
        // FAIL ends the test, so reaching it means the bad text was read without error.
        FAIL() << "no exception";
    } catch (const EReadError& e) {
        // The message starts with the file and line, as in "Err.form(4): ".
        const AnsiString prefix = "Err.form(" + std::to_string(c.Line) + "): ";
        EXPECT_EQ(e.Message().substr(0, prefix.size()), prefix) << e.Message();
        EXPECT_NE(e.Message().find(c.Word), AnsiString::npos) << e.Message();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadErrors,
    testing::Values(
        TErrorCase{"UnknownClass", "    Left = 1\n    object X: TNoSuchClass\n    end", 4, "'TNoSuchClass'"},
        TErrorCase{"UnknownProperty", "    Left = 1\n    Captoin = 'x'", 4, "unknown property 'Captoin'"},
        TErrorCase{"UnknownNestedProperty", "    Font.Nmae = 'x'", 3, "unknown property 'Nmae'"},
        TErrorCase{"BadEnumValue", "    Align = faMiddle", 3, "'faMiddle'"},
        TErrorCase{"BadSetMember", "    Anchors = [akLeft, akMiddle]", 3, "'akMiddle'"},
        TErrorCase{"UnknownHandler", "    OnClick = Button1Clik", 3, "unknown handler 'Button1Clik'"},
        TErrorCase{"UnterminatedString", "    Left = 2\n    Caption = 'abc", 4, "unterminated string 'abc"},
        TErrorCase{"WrongValueKind", "    Left = 'ten'", 3, "'ten'"},
        TErrorCase{"MissingEquals", "    Left 5", 3, "'5'"},
        TErrorCase{"UnknownComponent", "    Buddy = Nobody", 3, "Nobody"},
        TErrorCase{"OddBinary", "    Data = {ABC}", 3, "odd"},
        TErrorCase{"BadNumber", "    Left = 12abc", 3, "'12abc'"},
        TErrorCase{"DuplicateName", "  end\n  object W: TFrWidget", 4, "W"},
        TErrorCase{"FieldOfOtherClass", "  end\n  object WrongType: TFrWidget", 4, "WrongType"},
        TErrorCase{"NotCreatable", "  end\n  object A: TFrAbstract", 4, "'TFrAbstract'"}),
    [](const testing::TestParamInfo<TErrorCase>& info) { return AnsiString(info.param.Name); });

TEST_F(FormReaderTest, RootClassMustMatch) {
    TFrForm form(nullptr);
    // The root object's class must be the form's class, and a description may hold only one root
    // object.
    EXPECT_THROW(ReadFormDescription(&form, "object X: TFrAbstract\nend\n", "root.form"), EReadError);
    EXPECT_THROW(ReadFormDescription(&form, "object X: TFrForm\nend\nobject Y: TFrForm\nend\n", "root.form"),
                 EReadError);
}

TEST_F(FormReaderTest, SyntaxErrorCreatesNothing) {
    TFrForm form(nullptr);
    // The value after "Left =" is missing, so the next word, end, is not a value.
    EXPECT_THROW(
        ReadFormDescription(&form, "object F: TFrForm\n  object W: TFrWidget\n  Left = \nend\n", "s.form"),
        EReadError);
    // A failed read leaves no components behind in the form.
    EXPECT_EQ(form.ComponentCount(), 0);
}
} // namespace
