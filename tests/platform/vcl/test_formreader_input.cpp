// Form descriptions from outside: hostile nesting and integers give EReadError, and real forms
// written and read back stay the same.
#include "vcl/ExtCtrls.h"
#include "vcl/FormReader.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

AnsiString Fixture(const char* name) {
    std::ifstream in(std::string(SKARVEL_PLATFORM_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One description that the reader must refuse. Here line is the line number that the message must
// name right after the file, and word is a fragment that the message must contain, usually the
// offending value in quotes.
struct THostileCase {
    const char* name;
    AnsiString text;
    int line;
    const char* word;
};

// Runs the reader on text; the message of its EReadError, or "" when none came.
AnsiString ReadError(const AnsiString& text, const AnsiString& file) {
    // Each call gets a fresh form with no owner, so nothing from an earlier case carries over. Any
    // exception other than EReadError escapes and fails the test.
    TForm form(nullptr);
    try {
        ReadFormDescription(&form, text, file);
    } catch (const EReadError& e) {
        return e.Message();
    }
    return AnsiString();
}

// Objects nested depth deep, unnamed, inside Form1.
AnsiString NestedObjects(int depth) {
    AnsiString text = "object Form1: TForm\n";
    for (int i = 0; i < depth; ++i)
        text += "object TPanel\n";
    for (int i = 0; i <= depth; ++i)
        text += "end\n";
    return text;
}

} // namespace

TEST(FormReaderInput, HostileDescriptionsGiveReadErrorNamingFileAndLine) {
    // Each case expects "Hostile.form(N): " at the start of the message, and the fixtures are
    // checked only through that line and word. A value written in hex is quoted back in decimal,
    // so $100000000 comes back as '4294967296'. The case beyond 2^63 keeps its text as written.
    const THostileCase cases[] = {
        {"30,000 open lists", Fixture("form-deep-list.form"), 5, "nesting"},
        {"300 nested objects", NestedObjects(300), 201, "nesting"},
        {"Tag beyond int", Fixture("form-tag-overflow.form"), 5, "'4294967297'"},
        {"Width that overflows the layout", Fixture("form-width-max.form"), 6, "'2147483647'"},
        {"negative hex of 2^63 into int", Fixture("form-negative-hex.form"), 5, "'-9223372036854775808'"},
        {"negative hex beyond 2^63", "object Form1: TForm\n  Tag = -$8000000000000001\nend\n", 2,
         "'-$8000000000000001'"},
        {"decimal beyond 64 bits", "object Form1: TForm\n  Tag = 99999999999999999999\nend\n", 2,
         "'99999999999999999999'"},
        {"client width beyond coordinates", "object Form1: TForm\n  ClientWidth = 2147483000\nend\n", 2,
         "'2147483000'"},
        {"colour beyond 32 bits", "object Form1: TForm\n  Color = $100000000\nend\n", 2, "'4294967296'"},
        {"font size beyond int", "object Form1: TForm\n  Font.Size = -4294967296\nend\n", 2, "'-4294967296'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AnsiString message = ReadError(c.text, "Hostile.form");
        const AnsiString prefix = "Hostile.form(" + std::to_string(c.line) + "): ";
        // Comparing a prefix of the message also fails when no error came, because the empty
        // message yields an empty prefix.
        EXPECT_EQ(message.substr(0, prefix.size()), prefix) << message;
        EXPECT_NE(message.find(c.word), AnsiString::npos) << message;
    }
}

TEST(FormReaderInput, NestingWithinTheLimitReads) {
    // 150 nested objects, half the 300 that fail, read without any error.
    EXPECT_EQ(ReadError(NestedObjects(150), "Deep.form"), "");
    // "Items.Strings = (" opens one list and 150 more follow, so 151 open lists meet 151 closing
    // brackets.
    const AnsiString lists = "object Form1: TForm\n  object G: TRadioGroup\n    Items.Strings = (" +
                             AnsiString(150, '(') + AnsiString(151, ')') + "\n  end\nend\n";
    // The error that does come names "a string" and not nesting, so this depth was accepted.
    EXPECT_NE(ReadError(lists, "Lists.form").find("a string"), AnsiString::npos); // read to the end
    // -$80000000 is the lowest int and $FFFFFFFF fills exactly 32 bits. Both sit just inside the
    // bounds that the hostile cases cross.
    EXPECT_EQ(ReadError("object Form1: TForm\n  Tag = -$80000000\n  Color = $FFFFFFFF\nend\n", "Edge.form"),
              "");
}

// A form whose children reach beyond its client area, under a red bold font, with a panel that
// keeps its own font equal to the defaults.
TEST(FormReaderInput, WrittenFormReadsBackUnchanged) {
    TForm first(nullptr);
    first.SetName("Form1");
    // The client area is 120 by 100, while the panel below spans 10..310 by 10..410. Reading must
    // keep the stored client size and not grow the form to fit its children.
    first.SetClientWidth(120);
    first.SetClientHeight(100);
    first.GetFont()->SetColor(clRed);
    first.GetFont()->SetName("Arial");
    first.GetFont()->SetStyle(TFontStyles() << fsBold);
    auto* panel = new TPanel(&first);
    panel->SetName("Panel1");
    panel->SetParent(&first);
    panel->SetBounds(10, 10, 300, 400);
    // ParentFont is false, yet the font equals the defaults. The written text must still record
    // this, or on reading the panel would take the form's red bold font.
    panel->SetParentFont(false);
    TFont defaults;
    panel->GetFont()->Assign(&defaults);
    // The label keeps ParentFont, so it must come back with the form's red font.
    auto* label = new TLabel(&first);
    label->SetName("Label1");
    label->SetParent(&first);
    label->SetCaption("x");
    const AnsiString written = WriteFormDescription(&first);

    TForm second(nullptr);
    ReadFormDescription(&second, written, "Overflow.form");
    // Writing the read form must give the same text, character for character.
    EXPECT_EQ(WriteFormDescription(&second), written);
    EXPECT_EQ(second.FrameClientSize().cx, 120);
    EXPECT_EQ(second.FrameClientSize().cy, 100);
    auto* panel2 = static_cast<TPanel*>(second.FindComponent("Panel1"));
    ASSERT_NE(panel2, nullptr);
    EXPECT_FALSE(panel2->GetParentFont());
    EXPECT_EQ(panel2->GetFont()->GetColor(), defaults.GetColor());
    EXPECT_EQ(panel2->GetFont()->GetName(), defaults.GetName());
    EXPECT_TRUE(panel2->GetFont()->GetStyle().Empty());
    auto* label2 = static_cast<TLabel*>(second.FindComponent("Label1"));
    ASSERT_NE(label2, nullptr);
    EXPECT_TRUE(label2->GetParentFont());
    EXPECT_EQ(label2->GetFont()->GetColor(), clRed);
}
