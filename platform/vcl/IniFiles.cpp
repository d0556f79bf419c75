// INI files kept as their lines, so comments and order survive a rewrite.
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"
#include "vcl/TextEscapes.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {
// Expects a line already trimmed. "[]" passes as a header with an empty name, while a lone "["
// does not.
bool IsHeader(const AnsiString& trimmed) {
    return trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']';
}

// An empty line counts as a comment, so blank lines never become keys.
bool IsComment(const AnsiString& trimmed) {
    return trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#';
}

// Splits at the first "=". A line without one gives the whole trimmed line, and " Port = 80" gives
// "Port".
AnsiString KeyOf(const AnsiString& line) {
    const std::size_t eq = line.find('=');
    return eq == AnsiString::npos ? Trim(line) : Trim(line.substr(0, eq));
}

// A value the file could not hold as it is: a line break would end it, blanks around it and
// enclosing quotes would be taken off.
bool NeedsQuotes(const AnsiString& value) {
    // An empty value is written bare; ValueOf trims it and gets the same empty text back.
    if (value.empty()) return false;
    if (static_cast<unsigned char>(value.front()) <= ' ' || static_cast<unsigned char>(value.back()) <= ' ')
        return true;
    // A value such as "a" with its own quotes would lose them on reading, so it is wrapped in one
    // more pair, and Unquoted strips only the outer one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return true;
    return std::any_of(value.begin(), value.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

AnsiString Quoted(const AnsiString& value) {
    return "\"" + Vcl::EscapeText(value) + "\"";
}

// The inside of a value in double quotes with its escapes undone; false when the quotes do not
// enclose one escaped text (a bare quote inside), which is then taken as it stands.
bool Unquoted(const AnsiString& t, AnsiString& out) {
    // Fewer than two characters, or no enclosing quotes, and the trimmed value is taken as it
    // stands.
    if (t.size() < 2 || t.front() != '"' || t.back() != '"') return false;
    out.clear();
    // Walks only the inside, from index 1 up to the character before the closing quote.
    for (std::size_t i = 1; i + 1 < t.size(); ++i) {
        const char c = t[i];
        if (c == '"') return false;
        // A backslash that is the last inside character is kept literally: "a\" (four characters)
        // reads as a backslash after the a.
        if (c != '\\' || i + 2 >= t.size()) {
            out += c;
            continue;
        }
        const char e = t[i + 1];
        if (e == '\\' || e == '"') {
            out += e;
        } else if (e == 'n') {
            out += '\n';
        } else if (e == 'r') {
            out += '\r';
        } else if (e == 't') {
            out += '\t';
        } else if (e == 'x' && i + 3 < t.size() - 1 && std::isxdigit(static_cast<unsigned char>(t[i + 2])) &&
                   std::isxdigit(static_cast<unsigned char>(t[i + 3]))) {
            out += static_cast<char>(std::stoi(t.substr(i + 2, 2), nullptr, 16));
            i += 2;
        } else { // any other backslash stands for itself
            // No ++i, so the character after this backslash is read on its own next: a backslash
            // followed by q gives both characters.
            out += c;
            continue;
        }
        // Steps over the escape letter so the loop's ++i lands after the pair.
        ++i;
    }
    return true;
}

// Splits at the first "=", so "a = b = c" gives "b = c". A line with no "=" has an empty value.
AnsiString ValueOf(const AnsiString& line) {
    const std::size_t eq = line.find('=');
    if (eq == AnsiString::npos) return AnsiString();
    AnsiString value = Trim(line.substr(eq + 1));
    AnsiString inside;
    return Unquoted(value, inside) ? inside : value;
}

// A name the file can hold as it is: blanks at either end would be taken off when read, a control
// character would end or split its line.
bool HoldsAsIs(const AnsiString& name) {
    // An empty name passes, since it has no ends to lose.
    if (!name.empty() &&
        (static_cast<unsigned char>(name.front()) <= ' ' || static_cast<unsigned char>(name.back()) <= ' '))
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

// A key name is also read up to the first "=", and a line starting with ";", "#" or "[" is a
// comment or a section header.
bool KeyHoldsAsIs(const AnsiString& ident) {
    // "a=b" as a key would read back as key "a", and ";x" would read back as a comment.
    return HoldsAsIs(ident) && ident.find('=') == AnsiString::npos &&
           (ident.empty() || (ident[0] != ';' && ident[0] != '#' && ident[0] != '['));
}

// The "=" test is on the raw line and the comment test on the trimmed one, so "  ;a=1" is a
// comment.
bool IsKeyLine(const AnsiString& line) {
    return line.find('=') != AnsiString::npos && !IsComment(Trim(line));
}
} // namespace

// emplace keeps the first line of a repeated key, so reads see the first one. Must be rerun
// whenever lines are erased, because the stored positions shift.
void TCustomIniFile::TSection::Reindex() {
    Keys.clear();
    for (std::size_t i = 0; i < Lines.size(); ++i)
        if (IsKeyLine(Lines[i])) Keys.emplace(UpperCase(KeyOf(Lines[i])), i);
}

// Status 0 means the file was read and ENOENT means it was absent; neither is noted. Any other
// status sets unreadable_, which makes UpdateFile move the file aside before writing.
TCustomIniFile::TCustomIniFile(const AnsiString& fileName, bool writeThrough)
    : fileName_(fileName), writeThrough_(writeThrough) {
    AnsiString text; // a path that holds no readable regular file reads as an empty file
    const int status = ReadRegularFileStatus(fileName, text);
    if (status != 0 && status != ENOENT) {
        unreadable_ = status;
        AddFileNotice(fileName, "The settings file " + fileName + " could not be read (" +
                                    FileReadProblem(status) + "). The program uses the default settings. " +
                                    DamagedFileKeeping(fileName));
    }
    // sections_[0] always exists and has no header. Reindex starts at 1, so it can never be found
    // by name.
    sections_.emplace_back(); // the lines before the first header
    std::size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        // Splits on "\n" and drops a trailing "\r", so CRLF files are read too. A final "\n" adds
        // no empty line, because the loop stops when at reaches the end.
        std::size_t eol = text.find('\n', at);
        if (eol == AnsiString::npos) eol = text.size();
        AnsiString line = text.substr(at, eol - at);
        at = eol + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A UTF-8 byte-order mark is removed from the first line only, and it is not written back.
        if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        first = false;
        const AnsiString t = Trim(line);
        if (IsHeader(t)) {
            TSection s;
            s.Header = std::move(line);
            // Header keeps the line as written, so a rewrite reproduces it; Name is trimmed inside
            // the brackets, so "[ Main ]" gives "Main".
            s.Name = Trim(t.substr(1, t.size() - 2));
            s.HasHeader = true;
            sections_.push_back(std::move(s));
        } else {
            sections_.back().Lines.push_back(std::move(line));
        }
    }
    for (TSection& s : sections_)
        s.Reindex();
    Reindex();
}

// emplace keeps the first of several sections with the same name. Later ones stay in the file and
// in ReadSections, but cannot be reached by name.
void TCustomIniFile::Reindex() {
    index_.clear();
    for (std::size_t i = 1; i < sections_.size(); ++i)
        index_.emplace(UpperCase(sections_[i].Name), i);
}

const TCustomIniFile::TSection* TCustomIniFile::FindSection(const AnsiString& section) const {
    const auto it = index_.find(UpperCase(section));
    // index_ holds positions, so it must be rebuilt after any erase from sections_.
    return it == index_.end() ? nullptr : &sections_[it->second];
}

TCustomIniFile::TSection* TCustomIniFile::FindSection(const AnsiString& section) {
    return const_cast<TSection*>(std::as_const(*this).FindSection(section));
}

const AnsiString* TCustomIniFile::FindKey(const AnsiString& section, const AnsiString& ident) const {
    const TSection* s = FindSection(section);
    if (!s) return nullptr;
    const auto it = s->Keys.find(UpperCase(ident));
    // The pointer aims into Lines and stays valid only until that vector changes.
    return it == s->Keys.end() ? nullptr : &s->Lines[it->second];
}

AnsiString TCustomIniFile::ReadString(const AnsiString& section, const AnsiString& ident,
                                      const AnsiString& def) const {
    const AnsiString* line = FindKey(section, ident);
    return line ? ValueOf(*line) : def;
}

int TCustomIniFile::ReadInteger(const AnsiString& section, const AnsiString& ident, int def) const {
    // A missing key is passed on as empty text, so def reaches the caller only through
    // StrToIntDef.
    return StrToIntDef(ReadString(section, ident, AnsiString()), def);
}

bool TCustomIniFile::ReadBool(const AnsiString& section, const AnsiString& ident, bool def) const {
    // The value is read as an integer, so "2" or "-1" read true; def goes in as 1 or 0.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

double TCustomIniFile::ReadFloat(const AnsiString& section, const AnsiString& ident, double def) const {
    return StrToFloatDef(ReadString(section, ident, AnsiString()), def);
}

void TCustomIniFile::WriteString(const AnsiString& section, const AnsiString& ident,
                                 const AnsiString& value) {
    // Both names are checked before anything changes, so a refused write leaves lines and indexes
    // untouched.
    if (!HoldsAsIs(section))
        throw EIniFileException("Unable to write to " + fileName_ + ": the section name \"" +
                                Vcl::EscapeText(section) + "\" cannot be kept in an INI file");
    if (!KeyHoldsAsIs(ident))
        throw EIniFileException("Unable to write to " + fileName_ + ": the key name \"" +
                                Vcl::EscapeText(ident) + "\" cannot be kept in an INI file");
    // A value " x" is written as a quoted text; "x" is written bare.
    const AnsiString line = ident + "=" + (NeedsQuotes(value) ? Quoted(value) : value);
    TSection* s = FindSection(section);
    if (s) {
        const auto it = s->Keys.find(UpperCase(ident));
        if (it != s->Keys.end()) {
            AnsiString& old = s->Lines[it->second];
            // An identical line is left alone and Changed is skipped, so a write-through file is
            // not rewritten for an unchanged value.
            if (old == line) return;
            old = line;
        } else {
            // Before the blank lines that end the section; those are no keys, so no index moves.
            std::size_t at = s->Lines.size();
            // With Lines ["a=1", "", ""], at stops at 1, so the new key goes right after "a=1".
            while (at > 0 && Trim(s->Lines[at - 1]).empty())
                --at;
            s->Lines.insert(s->Lines.begin() + static_cast<std::ptrdiff_t>(at), line);
            s->Keys.emplace(UpperCase(ident), at);
        }
    } else {
        // A blank line between the last line of the file and the new section.
        for (auto last = sections_.rbegin(); last != sections_.rend(); ++last) {
            if (!last->Lines.empty()) {
                if (!Trim(last->Lines.back()).empty()) last->Lines.emplace_back();
                break;
            }
            if (last->HasHeader) {
                last->Lines.emplace_back();
                break;
            }
        }
        TSection fresh;
        fresh.Header = "[" + section + "]";
        fresh.Name = section;
        fresh.HasHeader = true;
        fresh.Lines.push_back(line);
        fresh.Keys.emplace(UpperCase(ident), 0);
        sections_.push_back(std::move(fresh));
        // The new section is appended, so its index is the last position.
        index_.emplace(UpperCase(section), sections_.size() - 1);
    }
    Changed();
}

void TCustomIniFile::WriteInteger(const AnsiString& section, const AnsiString& ident, int value) {
    WriteString(section, ident, IntToStr(value));
}

void TCustomIniFile::WriteBool(const AnsiString& section, const AnsiString& ident, bool value) {
    // "1" and "0" match ReadBool, which reads the value as an integer.
    WriteString(section, ident, value ? "1" : "0");
}

void TCustomIniFile::WriteFloat(const AnsiString& section, const AnsiString& ident, double value) {
    WriteString(section, ident, FloatToStr(value));
}

// A null list is ignored. A repeated key is listed once per line, while ReadString sees only the
// first.
void TCustomIniFile::ReadSection(const AnsiString& section, TStrings* strings) const {
    if (!strings) return;
    strings->BeginUpdate();
    strings->Clear();
    if (const TSection* s = FindSection(section))
        for (const AnsiString& line : s->Lines)
            if (IsKeyLine(line)) strings->Add(KeyOf(line));
    strings->EndUpdate();
}

void TCustomIniFile::ReadSections(TStrings* strings) const {
    if (!strings) return;
    strings->BeginUpdate();
    strings->Clear();
    for (const TSection& s : sections_)
        if (s.HasHeader) strings->Add(s.Name);
    strings->EndUpdate();
}

void TCustomIniFile::ReadSectionValues(const AnsiString& section, TStrings* strings) const {
    if (!strings) return;
    strings->BeginUpdate();
    strings->Clear();
    if (const TSection* s = FindSection(section))
        for (const AnsiString& line : s->Lines)
            if (IsKeyLine(line)) strings->Add(KeyOf(line) + "=" + ValueOf(line));
    strings->EndUpdate();
}

// Removes only the first section with that name. After Reindex, a later section with the same name
// becomes the one found.
void TCustomIniFile::EraseSection(const AnsiString& section) {
    const auto it = index_.find(UpperCase(section));
    if (it == index_.end()) return;
    sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(it->second));
    Reindex();
    Changed();
}

// Erases the key's first line. A later duplicate then becomes the one found after s->Reindex.
void TCustomIniFile::DeleteKey(const AnsiString& section, const AnsiString& ident) {
    TSection* s = FindSection(section);
    if (!s) return;
    const auto it = s->Keys.find(UpperCase(ident));
    if (it == s->Keys.end()) return;
    s->Lines.erase(s->Lines.begin() + static_cast<std::ptrdiff_t>(it->second));
    s->Reindex();
    Changed();
}

bool TCustomIniFile::SectionExists(const AnsiString& section) const {
    return FindSection(section) != nullptr;
}

bool TCustomIniFile::ValueExists(const AnsiString& section, const AnsiString& ident) const {
    return FindKey(section, ident) != nullptr;
}

void TCustomIniFile::Changed() {
    // Without write-through, changes stay in memory until UpdateFile is called.
    if (writeThrough_) UpdateFile();
}

void TCustomIniFile::UpdateFile() {
    AnsiString text;
    // Every line, the last included, ends with "\n". The headerless first section is written
    // without a header line.
    for (const TSection& s : sections_) {
        if (s.HasHeader) text += s.Header + "\n";
        for (const AnsiString& line : s.Lines)
            text += line + "\n";
    }
    if (unreadable_) { // what could not be read is moved aside, never replaced
        AnsiString keptAs;
        // ENOENT is accepted, since the file may have gone meanwhile. The throw comes before any
        // write, so the unreadable file is never overwritten.
        const int error = KeepDamagedFile(fileName_, true, keptAs);
        if (error != 0 && error != ENOENT)
            throw EIniFileException("Unable to write to " + fileName_ +
                                    ": the file there could not be read " +
                                    "and could not be kept: " + std::strerror(error));
        // Cleared so that later writes do not try to move the new file aside.
        unreadable_ = 0;
    }
    // A non-zero result is an error number, as its use with strerror shows.
    if (const int error = WriteFileAtomically(fileName_, text))
        throw EIniFileException("Unable to write to " + fileName_ + ": " + std::strerror(error));
}
