// Form description reader (text -> components) and writer (components -> text).
//
// Sections: 1 parent links - 2 lexer - 3 parser - 4 reader - 5 writer.
#include "vcl/FormReader.h"
#include "vcl/SysUtils.h"
#include "vcl/Resources.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

// ---------------------------------------------------------------------------------------------
// 1. Parent links

namespace {
// Guards only the list of parent links; every add, remove and copy of that list takes it.
std::mutex linkLock;

// Function-local, so links added by other files' static initialisers find it constructed.
std::vector<std::pair<int, Vcl::TParentLink>>& Links() {
    // Each entry pairs the handle returned by AddParentLink with its link, in the order the links
    // were added.
    static std::vector<std::pair<int, Vcl::TParentLink>> links;
    return links;
}

// A copy, latest first, so a link may run code that reads forms without holding the lock.
std::vector<Vcl::TParentLink> LinksLatestFirst() {
    // The lock is held only while copying, so a link added or removed during a read or write takes
    // effect on the next copy, not the current one.
    std::lock_guard<std::mutex> lock(linkLock);
    std::vector<Vcl::TParentLink> out;
    for (auto it = Links().rbegin(); it != Links().rend(); ++it)
        out.push_back(it->second);
    return out;
}
} // namespace

namespace Vcl {
int AddParentLink(TParentLink link) {
    // Handles count up from 1 and are never reused, so RemoveParentLink with an old handle can
    // never remove a newer link.
    static int next = 0;
    std::lock_guard<std::mutex> lock(linkLock);
    Links().emplace_back(++next, std::move(link));
    // The lock is still held here, so the returned handle is the one just stored even when another
    // thread adds a link at the same moment.
    return next;
}

void RemoveParentLink(int handle) {
    std::lock_guard<std::mutex> lock(linkLock);
    auto& links = Links();
    // A handle that is unknown or already removed matches nothing and leaves the list unchanged.
    links.erase(std::remove_if(links.begin(), links.end(), [&](const auto& l) { return l.first == handle; }),
                links.end());
}
} // namespace Vcl

// ---------------------------------------------------------------------------------------------
// 2. Lexer

namespace {
// One lexical unit; only the fields for its Kind are filled. Line is the line where the token
// starts, and tkEnd means the text is used up.
struct TToken {
    enum TKind { tkEnd, tkIdent, tkInteger, tkFloat, tkString, tkBinary, tkSymbol };
    TKind Kind = tkEnd;
    AnsiString Text; // identifier, string value or the symbol
    std::int64_t Int = 0;
    double Float = 0;
    std::vector<BYTE> Bytes;
    int Line = 1;
};

// Keeps references to the text and file name, so both must outlive the lexer (TParser and
// ReadFormDescription keep them alive for the whole parse).
class TLexer {
public:
    TLexer(const AnsiString& text, const AnsiString& file) : s_(text), file_(file) {
        // A text that begins with these three bytes has them skipped. The line count is
        // unaffected.
        if (s_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;
    }

    // Every lexer error goes through here, so messages read "file(line): message" and are raised
    // as EReadError.
    [[noreturn]] void Fail(int line, const AnsiString& message) const {
        throw EReadError(file_ + "(" + std::to_string(line) + "): " + message);
    }

    // Returns a token with Kind tkEnd and no text once only blanks and comments are left. Further
    // calls keep returning tkEnd.
    TToken Next() {
        SkipBlanks();
        TToken t;
        t.Line = line_;
        if (pos_ >= s_.size()) return t;
        const char c = s_[pos_];
        if (IsAlpha(c)) return Ident(t);
        // A minus sign starts a number only when a digit or '$' follows it directly: "-5" is the
        // integer -5, but "- 5" is the symbol '-' followed by 5.
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '$' ||
            (c == '-' && pos_ + 1 < s_.size() &&
             (std::isdigit(static_cast<unsigned char>(s_[pos_ + 1])) || s_[pos_ + 1] == '$')))
            return Number(t);
        if (c == '\'' || c == '#') return String(t);
        if (c == '{') return Binary(t);
        // Any other character, including '=', ':', '+', brackets and commas, becomes a
        // one-character symbol. Whether it is allowed is left to the parser.
        t.Kind = TToken::tkSymbol;
        t.Text = AnsiString(1, c);
        ++pos_;
        return t;
    }

private:
    static bool IsAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
    static bool IsAlnum(char c) { return IsAlpha(c) || std::isdigit(static_cast<unsigned char>(c)); }

    // Skips control characters, spaces and "//" comments up to the end of the line. Only '\n'
    // counts as a new line, so "\r\n" endings still count once.
    void SkipBlanks() {
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (static_cast<unsigned char>(c) <= ' ') {
                ++pos_;
            } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
                while (pos_ < s_.size() && s_[pos_] != '\n')
                    ++pos_;
            } else {
                break;
            }
        }
    }

    TToken Ident(TToken& t) {
        const std::size_t start = pos_;
        // A dot joins the identifier only when a letter or '_' follows it, so "Font.Style" is one
        // token, while in "A.1" the token stops at "A".
        while (pos_ < s_.size() &&
               (IsAlnum(s_[pos_]) || (s_[pos_] == '.' && pos_ + 1 < s_.size() && IsAlpha(s_[pos_ + 1]))))
            ++pos_;
        t.Kind = TToken::tkIdent;
        t.Text = s_.substr(start, pos_ - start);
        return t;
    }

    TToken Number(TToken& t) {
        const std::size_t start = pos_;
        bool negative = false;
        if (s_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        if (pos_ < s_.size() && s_[pos_] == '$') {
            ++pos_;
            const std::size_t digits = pos_;
            while (pos_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[pos_])))
                ++pos_;
            const AnsiString hex = s_.substr(digits, pos_ - digits);
            // "$" with no hex digits, or more than sixteen of them, is rejected before conversion,
            // so strtoull never sees an empty string or overflows.
            if (hex.empty() || hex.size() > 16)
                Fail(t.Line, "invalid number '" + s_.substr(start, pos_ - start) + "'");
            // Sixteen digits are a 64-bit pattern ($FFFFFFFFFFFFFFFF is -1); a minus sign takes
            // magnitudes up to 2^63.
            const std::uint64_t u = std::strtoull(hex.c_str(), nullptr, 16);
            t.Text = s_.substr(start, pos_ - start);
            // "-$8000000000000000" (magnitude 2^63) is accepted and gives the lowest int64. One
            // more, "-$8000000000000001", fails.
            if (negative && u > (std::uint64_t{1} << 63))
                Fail(t.Line, "number out of range '" + t.Text + "'");
            t.Kind = TToken::tkInteger;
            // The negation is done in unsigned arithmetic, so "-$10" gives 2^64 - 16, which
            // becomes -16 after the cast.
            t.Int = static_cast<std::int64_t>(negative ? std::uint64_t{0} - u : u);
            return t;
        }
        bool isFloat = false;
        while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])))
            ++pos_;
        // A dot counts only when a digit follows it, so "1." reads as the integer 1 and then the
        // symbol '.'.
        if (pos_ + 1 < s_.size() && s_[pos_] == '.' &&
            std::isdigit(static_cast<unsigned char>(s_[pos_ + 1]))) {
            isFloat = true;
            ++pos_;
            while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])))
                ++pos_;
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            std::size_t e = pos_ + 1;
            if (e < s_.size() && (s_[e] == '+' || s_[e] == '-')) ++e;
            // An 'e' without digits after it is not taken as an exponent. It then trips the letter
            // check below, so "1e" fails as the invalid number '1e'.
            if (e < s_.size() && std::isdigit(static_cast<unsigned char>(s_[e]))) {
                isFloat = true;
                pos_ = e;
                while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])))
                    ++pos_;
            }
        }
        // A number directly followed by letters, such as "12px", is reported as a whole rather
        // than split into a number and an identifier.
        if (pos_ < s_.size() && IsAlpha(s_[pos_])) {
            while (pos_ < s_.size() && IsAlnum(s_[pos_]))
                ++pos_;
            Fail(t.Line, "invalid number '" + s_.substr(start, pos_ - start) + "'");
        }
        t.Text = s_.substr(start, pos_ - start);
        if (isFloat) {
            t.Kind = TToken::tkFloat;
            // The text is [-]digits[.digits][e[+-]digits]: the C notation whatever the locale.
            std::from_chars(t.Text.data(), t.Text.data() + t.Text.size(), t.Float);
        } else {
            errno = 0;
            t.Kind = TToken::tkInteger;
            t.Int = std::strtoll(t.Text.c_str(), nullptr, 10);
            // errno is cleared before the call so that only this conversion's overflow is seen.
            // For example, "99999999999999999999" fails here.
            if (errno == ERANGE) Fail(t.Line, "number out of range '" + t.Text + "'");
        }
        return t;
    }

    // Quoted parts and #nn codes written next to each other form one string.
    TToken String(TToken& t) {
        t.Kind = TToken::tkString;
        while (pos_ < s_.size()) {
            if (s_[pos_] == '\'') {
                const std::size_t start = ++pos_;
                while (true) {
                    // Quoted text cannot span lines. The error shows at most the first 20
                    // characters read since the opening quote.
                    if (pos_ >= s_.size() || s_[pos_] == '\n' || s_[pos_] == '\r') {
                        const AnsiString seen = s_.substr(start, std::min<std::size_t>(pos_ - start, 20));
                        Fail(t.Line, "unterminated string '" + seen + "'");
                    }
                    if (s_[pos_] == '\'') {
                        // A doubled quote inside quotes stands for one quote character, so ''
                        // inside a string adds a single ' to Text.
                        if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
                            t.Text += '\'';
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
                    t.Text += s_[pos_++];
                }
            } else if (s_[pos_] == '#') {
                const std::size_t start = ++pos_;
                int base = 10;
                if (pos_ < s_.size() && s_[pos_] == '$') {
                    base = 16;
                    ++pos_;
                }
                const std::size_t digits = pos_;
                while (pos_ < s_.size() && (base == 16 ? std::isxdigit(static_cast<unsigned char>(s_[pos_]))
                                                       : std::isdigit(static_cast<unsigned char>(s_[pos_]))))
                    ++pos_;
                // Codes take 1 to 7 digits in decimal ("#9") or hex ("#$1F"). The digit limit
                // keeps strtoul in range before the 0x10FFFF check.
                if (pos_ == digits || pos_ - digits > 7)
                    Fail(t.Line, "invalid character code '#" + s_.substr(start, pos_ - start) + "'");
                const unsigned long code =
                    std::strtoul(s_.substr(digits, pos_ - digits).c_str(), nullptr, base);
                if (code > 0x10FFFF)
                    Fail(t.Line, "invalid character code '#" + s_.substr(start, pos_ - start) + "'");
                // The code is appended through AppendUtf8, so one #nn part can add more than one
                // byte to Text.
                AppendUtf8(t.Text, code);
            } else {
                break;
            }
        }
        return t;
    }

    // Reads hex digit pairs up to '}', ignoring blanks and newlines: "{0a 1B}" gives the bytes
    // 0x0A and 0x1B. Digits of either case are accepted.
    TToken Binary(TToken& t) {
        ++pos_;
        t.Kind = TToken::tkBinary;
        int high = -1;
        while (true) {
            if (pos_ >= s_.size()) Fail(t.Line, "unterminated binary data '{'");
            const char c = s_[pos_++];
            if (c == '}') break;
            if (c == '\n') {
                ++line_;
                continue;
            }
            if (static_cast<unsigned char>(c) <= ' ') continue;
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                Fail(line_, "invalid binary data '" + AnsiString(1, c) + "'");
            const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
            if (high < 0) {
                high = v;
            } else {
                t.Bytes.push_back(static_cast<BYTE>(high * 16 + v));
                high = -1;
            }
        }
        // A lone digit left over at the end, as in "{0A1}", is an error; it is never padded to a
        // byte.
        if (high >= 0) Fail(t.Line, "binary data with an odd number of digits");
        return t;
    }

    const AnsiString& s_;
    const AnsiString& file_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// ---------------------------------------------------------------------------------------------
// 3. Parser: the whole text becomes a tree first, so a syntax error creates nothing.

struct TPropNode {
    AnsiString Path;
    TPropValue Value;
    int Line;
};

struct TObjectNode {
    AnsiString Name;
    AnsiString ClassName;
    int Line = 0;
    std::vector<TPropNode> Props;
    std::vector<TObjectNode> Children;
};

// Objects, lists and collections nest at most this deep: far beyond any real form, well within
// the stack.
constexpr int kMaxNesting = 200;

class TParser {
public:
    // Reads the first token at once, so tok_ always holds the token not yet consumed.
    TParser(const AnsiString& text, const AnsiString& file) : lex_(text, file) { Advance(); }

    // The text must hold exactly one top-level object. Anything after its closing "end" is
    // reported as unexpected.
    TObjectNode Root() {
        TObjectNode root = Object();
        if (tok_.Kind != TToken::tkEnd) Unexpected("end of text");
        return root;
    }

private:
    void Advance() { tok_ = lex_.Next(); }

    static AnsiString Describe(const TToken& t) {
        switch (t.Kind) {
        case TToken::tkEnd:
            return "end of text";
        case TToken::tkString:
            return "'" + t.Text + "'";
        case TToken::tkBinary:
            return "binary data";
        case TToken::tkInteger:
        case TToken::tkFloat:
            return "'" + t.Text + "'";
        default:
            return "'" + t.Text + "'";
        }
    }

    [[noreturn]] void Unexpected(const AnsiString& expected) const {
        lex_.Fail(tok_.Line, expected + " expected but " + Describe(tok_) + " found");
    }

    // Keywords such as "object", "end" and "item" match in any case.
    bool IsWord(const char* w) const { return tok_.Kind == TToken::tkIdent && SameText(tok_.Text, w); }
    bool IsSymbol(char c) const { return tok_.Kind == TToken::tkSymbol && tok_.Text[0] == c; }

    void ExpectSymbol(char c) {
        if (!IsSymbol(c)) Unexpected("'" + AnsiString(1, c) + "'");
        Advance();
    }

    AnsiString ExpectIdent(const char* what) {
        if (tok_.Kind != TToken::tkIdent) Unexpected(what);
        AnsiString s = tok_.Text;
        Advance();
        return s;
    }

    // Counts one level of nesting while it lives.
    class TNest {
    public:
        // Object, List and Collection each hold one TNest while parsing, so depth_ counts only
        // nested structures. Sets cannot nest and are not counted.
        explicit TNest(TParser& p) : p_(p) {
            if (++p_.depth_ > kMaxNesting)
                p_.lex_.Fail(p_.tok_.Line, "nesting deeper than " + std::to_string(kMaxNesting) +
                                               " levels at " + Describe(p_.tok_));
        }
        // The destructor also runs when a parse error unwinds the stack.
        ~TNest() { --p_.depth_; }
        TNest(const TNest&) = delete;
        TNest& operator=(const TNest&) = delete;

    private:
        TParser& p_;
    };

    // "inherited" and "inline" are parsed exactly as "object"; the keyword itself is not kept in
    // the node.
    TObjectNode Object() {
        TNest nest(*this);
        if (!IsWord("object") && !IsWord("inherited") && !IsWord("inline")) Unexpected("'object'");
        TObjectNode node;
        node.Line = tok_.Line;
        Advance();
        AnsiString first = ExpectIdent("a component name");
        // "object Button1: TButton" names the component; "object TButton" leaves Name empty and
        // takes the single identifier as the class.
        if (IsSymbol(':')) {
            Advance();
            node.Name = first;
            node.ClassName = ExpectIdent("a class name");
        } else {
            node.ClassName = first;
        }
        // A missing "end" is found when Property meets the end of the text, giving "a property
        // name expected but end of text found".
        while (!IsWord("end")) {
            if (IsWord("object") || IsWord("inherited") || IsWord("inline")) {
                node.Children.push_back(Object());
            } else {
                node.Props.push_back(Property());
            }
        }
        Advance();
        return node;
    }

    TPropNode Property() {
        TPropNode p;
        p.Line = tok_.Line;
        p.Path = ExpectIdent("a property name");
        ExpectSymbol('=');
        p.Value = Value();
        return p;
    }

    TPropValue Value() {
        switch (tok_.Kind) {
        case TToken::tkInteger: {
            TPropValue v = TPropValue::Integer(tok_.Int);
            Advance();
            return v;
        }
        case TToken::tkFloat: {
            TPropValue v = TPropValue::Number(tok_.Float);
            Advance();
            return v;
        }
        case TToken::tkString: {
            AnsiString s = tok_.Text;
            Advance();
            // A string can be continued across lines with '+', as in 'ab' + 'cd', which gives
            // "abcd". Every part after a '+' must be a string too.
            while (IsSymbol('+')) {
                Advance();
                if (tok_.Kind != TToken::tkString) Unexpected("a string");
                s += tok_.Text;
                Advance();
            }
            return TPropValue::String(s);
        }
        case TToken::tkIdent: {
            AnsiString s = tok_.Text;
            Advance();
            // True and False match in any case and become booleans; every other identifier is kept
            // as an identifier value for the property setter to interpret.
            if (SameText(s, "True")) return TPropValue::Boolean(true);
            if (SameText(s, "False")) return TPropValue::Boolean(false);
            return TPropValue::Ident(s);
        }
        case TToken::tkBinary: {
            TPropValue v;
            v.Kind = TPropValue::pvBinary;
            v.Bytes = tok_.Bytes;
            Advance();
            return v;
        }
        case TToken::tkSymbol:
            if (IsSymbol('[')) return Set();
            if (IsSymbol('(')) return List();
            if (IsSymbol('<')) return Collection();
            break;
        case TToken::tkEnd:
            break;
        }
        // Unexpected never returns, so a symbol other than '[', '(' or '<', or the end of the
        // text, ends the parse here.
        Unexpected("a value");
    }

    TPropValue Set() {
        Advance();
        TPropValue v;
        v.Kind = TPropValue::pvSet;
        // "[]" gives an empty set. Members must be separated by commas, and a trailing comma, as
        // in "[a,]", fails in ExpectIdent.
        if (IsSymbol(']')) {
            Advance();
            return v;
        }
        while (true) {
            v.Names.push_back(ExpectIdent("a set member"));
            if (IsSymbol(']')) break;
            ExpectSymbol(',');
        }
        Advance();
        return v;
    }

    TPropValue List() {
        TNest nest(*this);
        Advance();
        TPropValue v;
        v.Kind = TPropValue::pvList;
        // List values have no separators, so "(1 2 'x')" holds three values. A missing ')' ends in
        // an "a value expected" error at the end of the text.
        while (!IsSymbol(')'))
            v.List.push_back(Value());
        Advance();
        return v;
    }

    TPropValue Collection() {
        TNest nest(*this);
        Advance();
        TPropValue v;
        v.Kind = TPropValue::pvCollection;
        while (!IsSymbol('>')) {
            if (!IsWord("item")) Unexpected("'item'");
            Advance();
            std::vector<TPropItem> item;
            // Each item is a run of "path = value" lines ended by "end". An item with no
            // properties gives an empty vector, which is still kept.
            while (!IsWord("end")) {
                TPropNode p = Property();
                item.emplace_back(p.Path, p.Value);
            }
            Advance();
            v.Items.push_back(std::move(item));
        }
        Advance();
        return v;
    }

    TLexer lex_;
    TToken tok_;
    int depth_ = 0;
};

// ---------------------------------------------------------------------------------------------
// 4. Reader

class TReader : public TReaderContext {
public:
    TReader(TComponent* root, const AnsiString& file) : root_(root), file_(file) {}

    TComponent* Root() const override { return root_; }

    // Handlers are always looked up on the root's class and bound to the root, whichever
    // component's property names them.
    std::any Handler(const AnsiString& name) const override {
        const THandlerInfo* h = root_->ClassType()->FindHandler(name);
        if (!h) throw EPropertyError("unknown handler '" + name + "'");
        return h->Bind(root_);
    }

    void Fixup(std::function<void(TComponent* root)> resolve) override {
        // Stores the line of the property being set when the fixup was requested, so an error
        // during the later resolve still points at that property.
        fixups_.emplace_back(std::move(resolve), line_);
    }

    void Read(const TObjectNode& top) {
        const TClassInfo* cls = FindClassInfo(top.ClassName);
        // The top object must name the root's own class or one of its base classes: a form of a
        // derived class can read a description written for its base.
        if (!SameText(root_->ClassName(), top.ClassName) && !(cls && root_->ClassType()->InheritsFrom(cls)))
            Fail(top.Line,
                 "class '" + top.ClassName + "' does not match the form's class " + root_->ClassName());
        root_->BeginLoading();
        // A name already given to the root is kept; the text's name is used only when the root has
        // none.
        if (root_->GetName().empty() && !top.Name.empty()) Guard(top.Line, [&] { root_->SetName(top.Name); });
        SetProps(root_, top);
        for (const TObjectNode& child : top.Children)
            Create(child, root_);
        // Fixups run only after every component has been created and named, so a property can
        // refer to a component that appears later in the text.
        for (auto& fixup : fixups_) // no structured binding: older clang cannot capture one
            Guard(fixup.second, [&] { fixup.first(root_); });
        // Components still loading here are ended first, in creation order; the root is ended
        // last, after all of them.
        for (TComponent* c : loaded_)
            if (c->IsLoading()) c->EndLoading();
        root_->EndLoading();
    }

private:
    [[noreturn]] void Fail(int line, const AnsiString& message) const {
        throw EReadError(file_ + "(" + std::to_string(line) + "): " + message);
    }

    // Runs f, turning any error into one that names the file and line.
    template <class F> void Guard(int line, F f) {
        try {
            f();
        } catch (const EReadError&) {
            throw;
        } catch (const std::exception& e) {
            Fail(line, e.what());
        }
    }

    void SetProps(TComponent* target, const TObjectNode& node) {
        for (const TPropNode& p : node.Props) {
            // line_ is set before each property is applied, so Fixup calls made by that property's
            // setter record the property's line.
            line_ = p.Line;
            Guard(p.Line, [&] { Vcl::SetPropertyPath(target, p.Path, p.Value, this); });
        }
    }

    void Create(const TObjectNode& node, TComponent* parent) {
        const TClassInfo* cls = FindClassInfo(node.ClassName);
        if (!cls) Fail(node.Line, "unknown class '" + node.ClassName + "'");
        if (!cls->Create) Fail(node.Line, "class '" + node.ClassName + "' cannot be created by a form");
        TComponent* c = nullptr;
        // The root, not the parent in the text, is passed to Create. Where the component sits in
        // the tree is decided later by the parent links.
        Guard(node.Line, [&] { c = cls->Create(root_); });
        loaded_.push_back(c);
        c->BeginLoading();
        if (!node.Name.empty()) {
            Guard(node.Line, [&] { c->SetName(node.Name); });
            // When the root's class has a field with the component's name, the field is pointed at
            // the new component. A field of an incompatible type makes the read fail.
            if (const TFieldInfo* f = root_->ClassType()->FindField(node.Name))
                if (!f->Set(root_, c))
                    Fail(node.Line, "field '" + node.Name + "' cannot hold a " + node.ClassName);
        }
        Guard(node.Line, [&] {
            // Links are tried newest first, and the first one that returns true places the
            // component. When none accepts it, the component keeps no parent.
            for (const Vcl::TParentLink& link : LinksLatestFirst())
                if (link.Read && link.Read(c, parent)) break;
        });
        // Properties are set after the parent link, so setters can rely on the component's parent;
        // children are created only after their parent's properties.
        SetProps(c, node);
        for (const TObjectNode& child : node.Children)
            Create(child, c);
    }

    TComponent* root_;
    AnsiString file_;
    int line_ = 0;
    std::vector<std::pair<std::function<void(TComponent*)>, int>> fixups_;
    std::vector<TComponent*> loaded_;
};

// ---------------------------------------------------------------------------------------------
// 5. Writer

AnsiString Indent(int level) {
    // Two spaces per nesting level: level 3 gives six spaces.
    return AnsiString(static_cast<std::size_t>(level) * 2, ' ');
}

AnsiString QuoteString(const AnsiString& s) {
    if (s.empty()) return "''";
    AnsiString out;
    bool open = false;
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        // Control characters are written as #n codes outside quotes, so "a\tb" becomes 'a'#9'b'
        // and the output never contains a raw line break inside quotes. Bytes of 128 and above
        // stay inside quotes.
        if (u < 32 || u == 127) {
            if (open) out += '\'';
            open = false;
            out += "#" + std::to_string(u);
            continue;
        }
        if (!open) out += '\'';
        open = true;
        out += c == '\'' ? AnsiString("''") : AnsiString(1, c);
    }
    if (open) out += '\'';
    return out;
}

AnsiString FloatText(double v) {
    // Infinities and NaN are written as "0", because the lexer has no notation for them.
    if (!std::isfinite(v)) return "0";
    // The C notation whatever the locale: 15 significant digits where they read back the same.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    double back = 0;
    std::from_chars(buf, r.ptr, back);
    // 0.1 reads back exactly from 15 digits and stays "0.1". Values that do not round-trip at 15
    // digits are written with 17.
    if (back != v) r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17);
    AnsiString s(buf, r.ptr);
    for (char& c : s)
        if (c == 'e') c = 'E';
    // A whole number such as 2.0 would print as "2" and read back as an integer, so ".0" is added.
    // Exponent forms such as "1E+20" already read back as floats.
    if (s.find_first_of(".E") == AnsiString::npos) s += ".0";
    return s;
}

void WriteValue(AnsiString& out, const TPropValue& v, int level);

void WriteItems(AnsiString& out, const std::vector<TPropItem>& items, int level) {
    for (const auto& [path, value] : items) {
        // An identifier value with empty text is taken to mean "nothing to write", so that
        // property line is left out entirely.
        if (value.Kind == TPropValue::pvIdent && value.Str.empty()) continue;
        out += Indent(level) + path + " = ";
        WriteValue(out, value, level);
        out += "\n";
    }
}

void WriteValue(AnsiString& out, const TPropValue& v, int level) {
    switch (v.Kind) {
    case TPropValue::pvInteger:
        out += std::to_string(v.Int);
        break;
    case TPropValue::pvFloat:
        out += FloatText(v.Float);
        break;
    case TPropValue::pvString:
        out += QuoteString(v.Str);
        break;
    case TPropValue::pvIdent:
        out += v.Str;
        break;
    case TPropValue::pvTrue:
        out += "True";
        break;
    case TPropValue::pvFalse:
        out += "False";
        break;
    case TPropValue::pvSet: {
        out += "[";
        for (std::size_t i = 0; i < v.Names.size(); ++i)
            out += (i ? ", " : "") + v.Names[i];
        out += "]";
        break;
    }
    case TPropValue::pvBinary: {
        out += "{";
        static const char* hex = "0123456789ABCDEF";
        for (std::size_t i = 0; i < v.Bytes.size(); ++i) {
            // Starts a new indented line every 32 bytes (64 hex digits); each byte is written as
            // two upper-case digits.
            if (i % 32 == 0) out += "\n" + Indent(level + 1);
            out += hex[v.Bytes[i] >> 4];
            out += hex[v.Bytes[i] & 15];
        }
        out += "}";
        break;
    }
    case TPropValue::pvList: {
        out += "(";
        for (const TPropValue& item : v.List) {
            // Each list element goes on its own line one level deeper. The lexer ignores these
            // line breaks when reading back.
            out += "\n" + Indent(level + 1);
            WriteValue(out, item, level + 1);
        }
        out += ")";
        break;
    }
    case TPropValue::pvCollection: {
        out += "<";
        for (const auto& item : v.Items) {
            out += "\n" + Indent(level + 1) + "item\n";
            WriteItems(out, item, level + 2);
            out += Indent(level + 1) + "end";
        }
        out += ">";
        break;
    }
    }
}

struct TWriter {
    TComponent* Root;
    // Maps each component to the components written inside its object block, in the order they
    // were added.
    std::map<TComponent*, std::vector<TComponent*>> Children;

    void Object(AnsiString& out, TComponent* c, int level) {
        out += Indent(level) + "object " + (c->GetName().empty() ? AnsiString() : c->GetName() + ": ") +
               c->ClassName() + "\n";
        WriteItems(out, Vcl::StoredProperties(c), level + 1);
        // operator[] creates an empty entry for a component with no children, so the loop simply
        // runs zero times.
        for (TComponent* child : Children[c])
            Object(out, child, level + 1);
        out += Indent(level) + "end\n";
    }
};
} // namespace

void ReadFormDescription(TComponent* root, const AnsiString& text, const AnsiString& fileName) {
    // A null root is rejected before parsing; the message names the file only, with no line.
    if (!root) throw EReadError(fileName + ": no form to read into");
    // Parsing finishes before the reader starts, so a syntax error throws before any property is
    // set or component created.
    TParser parser(text, fileName);
    TObjectNode top = parser.Root();
    TReader reader(root, fileName);
    reader.Read(top);
}

void ReadFormResource(TComponent* root, const AnsiString& resourceName) {
    const Vcl::TResource* r = Vcl::FindResource(resourceName);
    if (!r) throw EResNotFound("Resource " + resourceName + " not found");
    // The resource bytes are taken as the text as they are, and the resource name stands in for
    // the file name in error messages.
    ReadFormDescription(root, AnsiString(reinterpret_cast<const char*>(r->Data), r->Size), resourceName);
}

bool ReadFormResourceOf(TComponent* root) {
    // The resource looked up is the class name in upper case: a root of class TForm1 reads
    // resource "TFORM1".
    AnsiString name = root->ClassName();
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A missing resource returns false instead of throwing, unlike ReadFormResource.
    if (!Vcl::FindResource(name)) return false;
    ReadFormResource(root, name);
    return true;
}

AnsiString WriteFormDescription(TComponent* root) {
    // Links are copied once here, so every component is placed using the same set of links even if
    // links change during the write.
    const std::vector<Vcl::TParentLink> links = LinksLatestFirst();
    auto parentOf = [&](TComponent* c) -> TComponent* {
        for (const Vcl::TParentLink& link : links)
            if (link.Write)
                if (std::optional<TComponent*> parent = link.Write(c)) return *parent;
        return nullptr;
    };
    TWriter w{root, {}};
    std::vector<TComponent*> owned;
    // Only components owned by the root are written. Their order in the output follows their order
    // among the root's components.
    for (int i = 0; i < root->ComponentCount(); ++i)
        owned.push_back(root->GetComponent(i));
    for (TComponent* c : owned) {
        TComponent* parent = parentOf(c);
        // A parent outside the form, or one that would make a loop, leaves the component at the top.
        bool nested =
            parent && parent != root && std::find(owned.begin(), owned.end(), parent) != owned.end();
        std::size_t steps = 0;
        // Walks up the parent chain. If A's parent is B and B's parent is A, both walks reach the
        // component itself, so both go to the top. The step limit also stops loops that never pass
        // through c.
        for (TComponent* p = parent; nested && p && p != root; p = parentOf(p))
            if (p == c || ++steps > owned.size()) nested = false;
        // The parent is not checked against the root's direct children, so a nested component is
        // written under whichever owned component its link reports.
        w.Children[nested ? parent : root].push_back(c);
    }
    AnsiString out;
    w.Object(out, root, 0);
    return out;
}
