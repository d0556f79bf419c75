// Settings store with the registry interface: TRegistry keeps each root key in one text file.
#pragma once

#include "vcl/Classes.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

struct HKEY__;
using HKEY = HKEY__*;
inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u));
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000003u));
inline HKEY const HKEY_CURRENT_CONFIG = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000005u));

inline constexpr unsigned KEY_READ = 0x20019;
inline constexpr unsigned KEY_WRITE = 0x20006;
inline constexpr unsigned KEY_ALL_ACCESS = 0xF003F;

// Failed registry writes, and typed reads of a value that is missing or of another type.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

enum TRegDataType { rdUnknown, rdString, rdInteger };

// Registry access. Each root key lives in one file, <root name>.reg (HKEY_CURRENT_USER.reg ...),
// in $SKARVEL_REGISTRY_DIR, else $XDG_CONFIG_HOME/skarvel, else ~/.config/skarvel. The file is
// text: a first line "Skarvel registry 1", then sections "[\Software\Skarvo]" with lines
// "NAME"="text" or "NAME"=dword:0000000a ("@" names the default value; \\ \" \n \r \t \xHH
// escapes; any other backslash stands for itself), and a last line "end". Key and value names
// compare case-insensitively. A byte-order mark may lead; blanks around a line are ignored, and a
// key line written by hand as [\Software\Skarvo\] or [Software\Skarvo] names the same key.
// Only regular files are read, 4 MiB at most (a larger one is not a settings file: it reads as
// unreadable, below), in one linear pass; every reader in the process shares that parse while
// nothing saved the file and the file at the path is the same.
// Every write reads the file, changes it and replaces it atomically (temporary file in the same
// folder, fsync, rename), so a crash never leaves it half-written; a file that is a symbolic link
// stays one, and the file it leads to is replaced so, in its own folder. A write that would take
// the file past 4 MiB keeps it aside as a larger one is (below) and starts a new file with what it
// writes; what alone would pass 4 MiB is not written. Lines that do not parse are
// skipped, the rest read; such a file (or a truncated one) is copied to <name>.reg.damaged, or
// .damaged.2 to .damaged.9 when earlier copies exist (with all nine taken the oldest goes), before
// the next write replaces it. A path
// that holds something unreadable (a larger file, one without read permission, a folder, a FIFO)
// reads as empty and is moved aside under the same names before the next write. A write that
// cannot keep the old file fails and leaves it. Either kind of file is noted once per process for
// the user (TakeFileNotices). Reads never throw for file problems; write failures throw
// ERegistryException. Any thread may use its own TRegistry object; file access is serialised by
// one lock in the process.
class TRegistry : public TObject {
public:
    TRegistry();
    explicit TRegistry(unsigned access);
    ~TRegistry() override;
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY GetRootKey() const { return root_; }
    void SetRootKey(HKEY root);
    unsigned GetAccess() const { return access_; }
    void SetAccess(unsigned access) { access_ = access; }
    // Writes are immediate whatever this says; kept for callers that set it.
    bool GetLazyWrite() const { return lazyWrite_; }
    void SetLazyWrite(bool on) { lazyWrite_ = on; }

    // A key starting with "\" is taken from the root, others below the current key. Without
    // canCreate a missing key is not opened (false); with it the key is created. Empty parts
    // (doubled or trailing backslashes) are dropped; a part with blanks at either end or with a
    // control character cannot be kept in the file and is refused: OpenKey, CreateKey, KeyExists
    // and DeleteKey give false for it. Value names are kept whole, whatever they hold.
    bool OpenKey(const AnsiString& key, bool canCreate);
    bool OpenKeyReadOnly(const AnsiString& key);
    void CloseKey();
    bool CreateKey(const AnsiString& key);
    bool DeleteKey(const AnsiString& key);
    bool KeyExists(const AnsiString& key);
    bool HasSubKeys();
    // The open key's path ("\Software\Skarvo"), empty at the root.
    AnsiString CurrentPath() const { return current_; }

    bool ValueExists(const AnsiString& name);
    TRegDataType GetDataType(const AnsiString& name);
    bool DeleteValue(const AnsiString& name);
    void GetValueNames(TStrings* strings);
    void GetKeyNames(TStrings* strings);

    // ReadString gives "" for a missing value; ReadInteger and ReadBool throw ERegistryException
    // when the value is missing or not an integer.
    AnsiString ReadString(const AnsiString& name);
    int ReadInteger(const AnsiString& name);
    bool ReadBool(const AnsiString& name);
    void WriteString(const AnsiString& name, const AnsiString& value);
    void WriteInteger(const AnsiString& name, int value);
    void WriteBool(const AnsiString& name, bool value);
    // Writes several string values of the open key in one replacement of the file, in order.
    void WriteStrings(const std::vector<std::pair<AnsiString, AnsiString>>& values);

    // The file that holds a root key.
    static AnsiString FileNameOf(HKEY root);

private:
    bool Resolve(const AnsiString& key, AnsiString& path) const;
    void CheckWritable(const AnsiString& name) const;
    HKEY root_;
    unsigned access_;
    AnsiString current_;
    bool open_ = false;
    bool readOnly_ = false;
    bool lazyWrite_ = true;
};

// The registry seen as an INI file: the key (below HKEY_CURRENT_USER) is the file, its subkeys
// the sections and their values the entries. Missing values give the defaults. Reads share one
// parse of the file while it does not change. With writeThrough each write replaces the file at
// once; without it the writes are kept (and seen by this object's reads) until UpdateFile or the
// destructor writes them all in one replacement. Write failures throw ERegistryException as
// TRegistry's do (the destructor notes them for the user, TakeFileNotices). A section the file
// cannot hold (see TRegistry::OpenKey) is refused: reads give the defaults, writes throw. One
// thread at a time per object.
class TRegistryIniFile : public TObject {
public:
    explicit TRegistryIniFile(const AnsiString& key, bool writeThrough = true);
    ~TRegistryIniFile() override;
    TRegistryIniFile(const TRegistryIniFile&) = delete;
    TRegistryIniFile& operator=(const TRegistryIniFile&) = delete;
    const AnsiString& FileName() const { return key_; }
    AnsiString ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& def) const;
    int ReadInteger(const AnsiString& section, const AnsiString& ident, int def) const;
    void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value);
    void WriteInteger(const AnsiString& section, const AnsiString& ident, int value);
    bool ValueExists(const AnsiString& section, const AnsiString& ident) const;
    void EraseSection(const AnsiString& section);
    // Writes the kept changes in one replacement of the file; nothing when there are none.
    void UpdateFile();

private:
    struct TChange {
        enum { ckString, ckInteger, ckErase } Kind;
        AnsiString Path; // the section's key
        AnsiString Ident;
        AnsiString Str;
        int Int = 0;
    };
    AnsiString SectionKey(const AnsiString& section) const;
    // The newest kept change that decides the value, or null when the file does.
    const TChange* Kept(const AnsiString& path, const AnsiString& ident) const;
    void Keep(TChange change);
    TRegistry& Reader() const;
    AnsiString key_;
    bool writeThrough_;
    std::vector<TChange> changes_;
    mutable std::unique_ptr<TRegistry> reader_;
};
