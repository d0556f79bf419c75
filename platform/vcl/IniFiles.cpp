// INI files kept as their lines, so comments and order survive a rewrite.
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"

#include <atomic>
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

AnsiString ValueOf(const AnsiString& line) {
    const std::size_t eq = line.find('=');
    return eq == AnsiString::npos ? AnsiString() : Trim(line.substr(eq + 1));
}
} // namespace

TCustomIniFile::TCustomIniFile(const AnsiString& fileName, bool writeThrough)
    : fileName_(fileName), writeThrough_(writeThrough) {
    AnsiString text; // a path that is not a regular file reads as an empty file
    ReadRegularFile(fileName, text);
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
    const AnsiString line = ident + "=" + value;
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
    if (const int error = WriteFileAtomically(fileName_, text))
        throw EIniFileException("Unable to write to " + fileName_ + ": " + std::strerror(error));
}
