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
// Only regular files are read, 64 MiB at most, in one linear pass; the reads of one open key
// share that pass while the file does not change.
// Every write reads the file, changes it and replaces it atomically (temporary file in the same
// folder, fsync, rename), so a crash never leaves it half-written. Lines that do not parse are
// skipped, the rest read; such a file (or a truncated one) is copied to <name>.reg.damaged, or
// .damaged.2 to .damaged.9 when earlier copies exist, before the next write replaces it. A path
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
    // canCreate a missing key is not opened (false); with it the key is created.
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
    struct TSnapshot;
    std::shared_ptr<const TSnapshot> Snapshot();
    AnsiString Resolve(const AnsiString& key) const;
    void CheckWritable(const AnsiString& name) const;
    std::shared_ptr<const TSnapshot> snapshot_;
    HKEY root_;
    unsigned access_;
    AnsiString current_;
    bool open_ = false;
    bool readOnly_ = false;
    bool lazyWrite_ = true;
};

// The registry seen as an INI file: the key (below HKEY_CURRENT_USER) is the file, its subkeys
// the sections and their values the entries. Missing values give the defaults; write failures
// throw ERegistryException as TRegistry's do.
class TRegistryIniFile : public TObject {
public:
    explicit TRegistryIniFile(const AnsiString& key) : key_(key) {}
    const AnsiString& FileName() const { return key_; }
    AnsiString ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& def) const;
    int ReadInteger(const AnsiString& section, const AnsiString& ident, int def) const;
    void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value);
    void WriteInteger(const AnsiString& section, const AnsiString& ident, int value);
    bool ValueExists(const AnsiString& section, const AnsiString& ident) const;
    void EraseSection(const AnsiString& section);

private:
    AnsiString SectionKey(const AnsiString& section) const;
    AnsiString key_;
};
