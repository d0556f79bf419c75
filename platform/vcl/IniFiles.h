// INI files: sections of name=value lines in a text file.
#pragma once

#include "vcl/Classes.h"

#include <unordered_map>
#include <vector>

// Writing the file failed; the message names it.
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

// An INI file. The file is read once when the object is made (a missing or unreadable file counts
// as empty); TIniFile writes every change to disk at once (atomically: temporary file + rename),
// TMemIniFile only on UpdateFile. A file that was there but could not be read (too large, no read
// permission, a folder, a FIFO) is noted for the user once (TakeFileNotices) and moved aside to
// <name>.damaged (.damaged.2 ... .9, the oldest going when all nine exist) by the first write,
// which fails when it cannot keep it.
// Section and key names compare case-insensitively; values are trimmed; comments (";" or "#") and
// blank lines survive rewriting. Names are read trimmed, so a write refuses (EIniFileException,
// nothing changed) a name the file cannot give back whole: blanks at either end or a control
// character in a section or key name, and in a key name "=" or a first ";", "#" or "[". Reads
// look names up in an index: a lookup costs the same whatever the file's size. A value in double
// quotes is read without them, with \\ \" \n \r \t \xHH escapes undone (any other backslash
// stands for itself); a value holding a line break or another control character, blanks at either
// end or enclosing quotes is written so, so every value reads back whole. One thread at a time.
class TCustomIniFile : public TObject {
public:
    explicit TCustomIniFile(const AnsiString& fileName, bool writeThrough);
    const AnsiString& FileName() const { return fileName_; }

    AnsiString ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& def) const;
    int ReadInteger(const AnsiString& section, const AnsiString& ident, int def) const;
    bool ReadBool(const AnsiString& section, const AnsiString& ident, bool def) const;
    double ReadFloat(const AnsiString& section, const AnsiString& ident, double def) const;
    void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value);
    void WriteInteger(const AnsiString& section, const AnsiString& ident, int value);
    void WriteBool(const AnsiString& section, const AnsiString& ident, bool value);
    void WriteFloat(const AnsiString& section, const AnsiString& ident, double value);

    // Key names of a section / every section name / name=value lines of a section.
    void ReadSection(const AnsiString& section, TStrings* strings) const;
    void ReadSections(TStrings* strings) const;
    void ReadSectionValues(const AnsiString& section, TStrings* strings) const;
    void EraseSection(const AnsiString& section);
    void DeleteKey(const AnsiString& section, const AnsiString& ident);
    bool SectionExists(const AnsiString& section) const;
    bool ValueExists(const AnsiString& section, const AnsiString& ident) const;
    // Writes the file now; throws EIniFileException when it cannot.
    void UpdateFile();

private:
    // A header and the lines up to the next one; the first section holds the lines before any
    // header and has none. Keys maps each upper-cased key name to its first line.
    struct TSection {
        AnsiString Header;
        AnsiString Name;
        bool HasHeader = false;
        std::vector<AnsiString> Lines;
        std::unordered_map<AnsiString, std::size_t> Keys;
        void Reindex();
    };
    void Reindex();
    const TSection* FindSection(const AnsiString& section) const;
    TSection* FindSection(const AnsiString& section);
    const AnsiString* FindKey(const AnsiString& section, const AnsiString& ident) const;
    void Changed();
    AnsiString fileName_;
    bool writeThrough_;
    int unreadable_ = 0; // why the file at the path could not be read; 0 when it was, or was absent
    std::vector<TSection> sections_;
    std::unordered_map<AnsiString, std::size_t> index_; // upper-cased name -> first section so named
};

class TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(const AnsiString& fileName) : TCustomIniFile(fileName, true) {}
};

class TMemIniFile : public TCustomIniFile {
public:
    explicit TMemIniFile(const AnsiString& fileName) : TCustomIniFile(fileName, false) {}
};
