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
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace {
bool IsHeader(const AnsiString& trimmed) {
    return trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']';
}

bool IsComment(const AnsiString& trimmed) {
    return trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#';
}

AnsiString KeyOf(const AnsiString& line) {
    const std::size_t eq = line.find('=');
    return eq == AnsiString::npos ? Trim(line) : Trim(line.substr(0, eq));
}

// A value the file could not hold as it is: a line break would end it, blanks around it and
// enclosing quotes would be taken off.
bool NeedsQuotes(const AnsiString& value) {
    if (value.empty()) return false;
    if (static_cast<unsigned char>(value.front()) <= ' ' || static_cast<unsigned char>(value.back()) <= ' ')
        return true;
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
    if (t.size() < 2 || t.front() != '"' || t.back() != '"') return false;
    out.clear();
    for (std::size_t i = 1; i + 1 < t.size(); ++i) {
        const char c = t[i];
        if (c == '"') return false;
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
            out += c;
            continue;
        }
        ++i;
    }
    return true;
}

AnsiString ValueOf(const AnsiString& line) {
    const std::size_t eq = line.find('=');
    if (eq == AnsiString::npos) return AnsiString();
    AnsiString value = Trim(line.substr(eq + 1));
    AnsiString inside;
    return Unquoted(value, inside) ? inside : value;
}
} // namespace

TCustomIniFile::TCustomIniFile(const AnsiString& fileName, bool writeThrough)
    : fileName_(fileName), writeThrough_(writeThrough) {
    AnsiString text; // a path that holds no readable regular file reads as an empty file
    const int status = ReadRegularFileStatus(fileName, text);
    if (status != 0 && status != ENOENT) {
        unreadable_ = status;
        AddFileNotice(fileName, "The settings file " + fileName + " could not be read (" +
                                    FileReadProblem(status) +
                                    "). The program uses the default settings; the file is kept as " +
                                    fileName + ".damaged (or .damaged.2 ... .9), never overwritten.");
    }
    std::istringstream in(text);
    AnsiString line;
    bool first = true;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        first = false;
        lines_.push_back(line);
    }
}

int TCustomIniFile::FindSection(const AnsiString& section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const AnsiString t = Trim(lines_[i]);
        if (IsHeader(t) && SameText(Trim(t.substr(1, t.size() - 2)), section)) return static_cast<int>(i);
    }
    return -1;
}

int TCustomIniFile::SectionEnd(int header) const {
    std::size_t i = static_cast<std::size_t>(header) + 1;
    while (i < lines_.size() && !IsHeader(Trim(lines_[i])))
        ++i;
    return static_cast<int>(i);
}

int TCustomIniFile::FindKey(const AnsiString& section, const AnsiString& ident) const {
    const int h = FindSection(section);
    if (h < 0) return -1;
    const int end = SectionEnd(h);
    for (int i = h + 1; i < end; ++i) {
        const AnsiString& line = lines_[static_cast<std::size_t>(i)];
        if (!IsComment(Trim(line)) && line.find('=') != AnsiString::npos && SameText(KeyOf(line), ident))
            return i;
    }
    return -1;
}

AnsiString TCustomIniFile::ReadString(const AnsiString& section, const AnsiString& ident,
                                      const AnsiString& def) const {
    const int i = FindKey(section, ident);
    return i < 0 ? def : ValueOf(lines_[static_cast<std::size_t>(i)]);
}

int TCustomIniFile::ReadInteger(const AnsiString& section, const AnsiString& ident, int def) const {
    return StrToIntDef(ReadString(section, ident, AnsiString()), def);
}

bool TCustomIniFile::ReadBool(const AnsiString& section, const AnsiString& ident, bool def) const {
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

double TCustomIniFile::ReadFloat(const AnsiString& section, const AnsiString& ident, double def) const {
    return StrToFloatDef(ReadString(section, ident, AnsiString()), def);
}

void TCustomIniFile::WriteString(const AnsiString& section, const AnsiString& ident,
                                 const AnsiString& value) {
    const AnsiString line = ident + "=" + (NeedsQuotes(value) ? Quoted(value) : value);
    const int k = FindKey(section, ident);
    if (k >= 0) {
        if (lines_[static_cast<std::size_t>(k)] == line) return;
        lines_[static_cast<std::size_t>(k)] = line;
    } else {
        int h = FindSection(section);
        if (h < 0) {
            if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
            lines_.push_back("[" + section + "]");
            lines_.push_back(line);
        } else {
            int at = SectionEnd(h);
            while (at > h + 1 && Trim(lines_[static_cast<std::size_t>(at - 1)]).empty())
                --at;
            lines_.insert(lines_.begin() + at, line);
        }
    }
    Changed();
}

void TCustomIniFile::WriteInteger(const AnsiString& section, const AnsiString& ident, int value) {
    WriteString(section, ident, IntToStr(value));
}

void TCustomIniFile::WriteBool(const AnsiString& section, const AnsiString& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

void TCustomIniFile::WriteFloat(const AnsiString& section, const AnsiString& ident, double value) {
    WriteString(section, ident, FloatToStr(value));
}

void TCustomIniFile::ReadSection(const AnsiString& section, TStrings* strings) const {
    if (!strings) return;
    strings->BeginUpdate();
    strings->Clear();
    const int h = FindSection(section);
    if (h >= 0) {
        const int end = SectionEnd(h);
        for (int i = h + 1; i < end; ++i) {
            const AnsiString& line = lines_[static_cast<std::size_t>(i)];
            if (!IsComment(Trim(line)) && line.find('=') != AnsiString::npos) strings->Add(KeyOf(line));
        }
    }
    strings->EndUpdate();
}

void TCustomIniFile::ReadSections(TStrings* strings) const {
    if (!strings) return;
    strings->BeginUpdate();
    strings->Clear();
    for (const AnsiString& line : lines_) {
        const AnsiString t = Trim(line);
        if (IsHeader(t)) strings->Add(Trim(t.substr(1, t.size() - 2)));
    }
    strings->EndUpdate();
}

void TCustomIniFile::ReadSectionValues(const AnsiString& section, TStrings* strings) const {
    if (!strings) return;
    strings->BeginUpdate();
    strings->Clear();
    const int h = FindSection(section);
    if (h >= 0) {
        const int end = SectionEnd(h);
        for (int i = h + 1; i < end; ++i) {
            const AnsiString& line = lines_[static_cast<std::size_t>(i)];
            if (!IsComment(Trim(line)) && line.find('=') != AnsiString::npos)
                strings->Add(KeyOf(line) + "=" + ValueOf(line));
        }
    }
    strings->EndUpdate();
}

void TCustomIniFile::EraseSection(const AnsiString& section) {
    const int h = FindSection(section);
    if (h < 0) return;
    lines_.erase(lines_.begin() + h, lines_.begin() + SectionEnd(h));
    Changed();
}

void TCustomIniFile::DeleteKey(const AnsiString& section, const AnsiString& ident) {
    const int k = FindKey(section, ident);
    if (k < 0) return;
    lines_.erase(lines_.begin() + k);
    Changed();
}

bool TCustomIniFile::SectionExists(const AnsiString& section) const {
    return FindSection(section) >= 0;
}

bool TCustomIniFile::ValueExists(const AnsiString& section, const AnsiString& ident) const {
    return FindKey(section, ident) >= 0;
}

void TCustomIniFile::Changed() {
    if (writeThrough_) UpdateFile();
}

void TCustomIniFile::UpdateFile() {
    AnsiString text;
    for (const AnsiString& line : lines_)
        text += line + "\n";
    if (unreadable_) { // what could not be read is moved aside, never replaced
        AnsiString keptAs;
        const int error = KeepDamagedFile(fileName_, true, keptAs);
        if (error != 0 && error != ENOENT)
            throw EIniFileException("Unable to write to " + fileName_ +
                                    ": the file there could not be read " +
                                    "and could not be kept: " + std::strerror(error));
        unreadable_ = 0;
    }
    if (const int error = WriteFileAtomically(fileName_, text))
        throw EIniFileException("Unable to write to " + fileName_ + ": " + std::strerror(error));
}
