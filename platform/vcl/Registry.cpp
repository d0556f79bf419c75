// TRegistry on one text file per root key, replaced atomically on every write.
#include "vcl/Registry.h"

#include "testing/Probes.h"
#include "vcl/SysUtils.h"
#include "vcl/TextEscapes.h"
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

namespace {
const char* const kHeader = "Skarvel registry 1";
const char* const kEnd = "end";

std::mutex& FileLock() {
    static std::mutex lock;
    return lock;
}

// Is path equal to or below parent (both normalised)?
bool IsUnder(const AnsiString& path, const AnsiString& parent) {
    if (parent.empty()) return true;
    if (path.size() < parent.size()) return false;
    if (!SameText(path.substr(0, parent.size()), parent)) return false;
    return path.size() == parent.size() || path[parent.size()] == '\\';
}

struct TValue {
    AnsiString Name;
    bool IsInt = false;
    AnsiString Str;
    std::int32_t Int = 0;
};

// Key and value names compare case-insensitively (ASCII): the index holds the upper-cased names.
struct TKey {
    AnsiString Path;
    std::vector<TValue> Values;
    std::unordered_map<AnsiString, std::size_t> Index;
    TValue* Find(const AnsiString& name) {
        const auto it = Index.find(UpperCase(name));
        return it == Index.end() ? nullptr : &Values[it->second];
    }
    const TValue* Find(const AnsiString& name) const { return const_cast<TKey*>(this)->Find(name); }
    TValue& Make(const AnsiString& name) {
        if (TValue* v = Find(name)) return *v;
        Index.emplace(UpperCase(name), Values.size());
        Values.push_back(TValue{name, false, {}, 0});
        return Values.back();
    }
    void Reindex() {
        Index.clear();
        for (std::size_t i = 0; i < Values.size(); ++i)
            Index.emplace(UpperCase(Values[i].Name), i);
    }
};

struct THive {
    std::vector<TKey> Keys;
    std::unordered_map<AnsiString, std::size_t> Index;
    bool Damaged = false; // lines were skipped: the next write keeps a copy first
    int Unreadable = 0;   // why a file at the path could not be read: the next write moves it aside
    TKey* Find(const AnsiString& path) {
        const auto it = Index.find(UpperCase(path));
        return it == Index.end() ? nullptr : &Keys[it->second];
    }
    const TKey* Find(const AnsiString& path) const { return const_cast<THive*>(this)->Find(path); }
    bool HasKey(const AnsiString& path) const {
        if (path.empty() || Find(path)) return true;
        return std::any_of(Keys.begin(), Keys.end(), [&](const TKey& k) { return IsUnder(k.Path, path); });
    }
    TKey& Make(const AnsiString& path) {
        if (TKey* k = Find(path)) return *k;
        Index.emplace(UpperCase(path), Keys.size());
        Keys.push_back(TKey{path, {}, {}});
        return Keys.back();
    }
    void Reindex() {
        Index.clear();
        for (std::size_t i = 0; i < Keys.size(); ++i)
            Index.emplace(UpperCase(Keys[i].Path), i);
    }
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A key path as written by hand: "\Software\Skarvo\", "Software\Skarvo" and "\Software\\Skarvo"
// all name "\Software\Skarvo".
AnsiString NormalKeyPath(std::string_view text) {
    AnsiString out;
    std::size_t i = 0;
    while (i <= text.size()) {
        std::size_t j = text.find('\\', i);
        if (j == std::string_view::npos) j = text.size();
        const std::string_view part = TrimBlanks(text.substr(i, j - i));
        if (!part.empty()) {
            out += '\\';
            out.append(part);
        }
        i = j + 1;
    }
    return out;
}

// A key path as a program gives it: parts between backslashes, empty ones (a doubled, leading or
// trailing backslash) dropped. The file cannot hold a part with blanks at either end (the reader
// takes them off, so "\Software\Skarvo\ " would name "\Software\Skarvo") nor a control
// character (a line break would split the key line): such a path is refused (false).
bool WrittenKeyPath(const AnsiString& text, AnsiString& out) {
    out.clear();
    std::size_t i = 0;
    while (i <= text.size()) {
        std::size_t j = text.find('\\', i);
        if (j == AnsiString::npos) j = text.size();
        const std::string_view part = std::string_view(text).substr(i, j - i);
        if (!part.empty()) {
            if (IsBlank(part.front()) || IsBlank(part.back())) return false;
            if (std::any_of(part.begin(), part.end(), [](char c) {
                    const auto u = static_cast<unsigned char>(c);
                    return u < 0x20 || u == 0x7F;
                }))
                return false;
            out += '\\';
            out.append(part);
        }
        i = j + 1;
    }
    return true;
}

// Reads a quoted, escaped string at s[i] (at the opening quote); false when malformed.
bool Unquote(std::string_view s, std::size_t& i, AnsiString& out) {
    if (i >= s.size() || s[i] != '"') return false;
    ++i;
    out.clear();
    while (i < s.size()) {
        const std::size_t stop = s.find_first_of("\"\\", i);
        if (stop == std::string_view::npos) break;
        out.append(s.substr(i, stop - i));
        i = stop;
        char c = s[i++];
        if (c == '"') return true;
        if (i >= s.size()) return false;
        c = s[i++];
        switch (c) {
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x': {
            if (i + 2 > s.size() || !std::isxdigit(static_cast<unsigned char>(s[i])) ||
                !std::isxdigit(static_cast<unsigned char>(s[i + 1])))
                return false;
            out += static_cast<char>(std::stoi(AnsiString(s.substr(i, 2)), nullptr, 16));
            i += 2;
            break;
        }
        default: // a hand-typed path such as D:\captures keeps its backslash
            out += '\\';
            out += c;
        }
    }
    return false;
}

bool ParseValue(std::string_view line, TValue& v) {
    std::size_t i = 0;
    if (line[0] == '@') {
        v.Name.clear();
        i = 1;
    } else if (!Unquote(line, i, v.Name)) {
        return false;
    }
    if (i >= line.size() || line[i] != '=') return false;
    ++i;
    if (line.compare(i, 6, "dword:") == 0) {
        const std::string_view hex = line.substr(i + 6);
        if (hex.size() != 8 || !std::all_of(hex.begin(), hex.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c));
            }))
            return false;
        v.IsInt = true;
        v.Int =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(std::stoul(AnsiString(hex), nullptr, 16)));
        return true;
    }
    v.IsInt = false;
    return Unquote(line, i, v.Str) && i == line.size();
}

// One pass over the text, each line looked up in the indexes: linear in the file's size. A line
// that does not parse costs that line only; the hive is then marked damaged, so the next write
// keeps a copy of the file as it was. A value before any key, or under a key line that did not
// parse, is such a line. Blanks around a line and hand-written spellings of a key path are taken
// as they are meant.
THive Parse(std::string_view text) {
    THive hive;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    bool header = false;
    bool ended = false;
    TKey* key = nullptr;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t eol = text.find('\n', at);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(at, eol - at);
        at = eol + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = TrimBlanks(line);
        if (line.empty()) continue;
        if (ended) { // nothing may follow the end line
            hive.Damaged = true;
            continue;
        }
        if (!header && line == kHeader) {
            header = true;
            continue;
        }
        if (line == kEnd) {
            ended = true;
            continue;
        }
        if (line[0] == '[') {
            key = line.back() == ']' ? &hive.Make(NormalKeyPath(line.substr(1, line.size() - 2))) : nullptr;
            if (!key) hive.Damaged = true;
            continue;
        }
        TValue v;
        if (!key || !ParseValue(line, v)) {
            hive.Damaged = true;
            continue;
        }
        TValue& slot = key->Make(v.Name);
        slot.IsInt = v.IsInt;
        slot.Int = v.Int;
        slot.Str = std::move(v.Str);
    }
    if (!header || !ended) hive.Damaged = true;
    return hive;
}

AnsiString Serialise(const THive& hive) {
    AnsiString out = AnsiString(kHeader) + "\n";
    for (const TKey& k : hive.Keys) {
        out += "\n[" + k.Path + "]\n";
        for (const TValue& v : k.Values) {
            out += v.Name.empty() ? AnsiString("@") : "\"" + Vcl::EscapeText(v.Name) + "\"";
            if (v.IsInt) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "%08X", static_cast<std::uint32_t>(v.Int));
                out += AnsiString("=dword:") + buf + "\n";
            } else {
                out += "=\"" + Vcl::EscapeText(v.Str) + "\"\n";
            }
        }
    }
    return out + kEnd + "\n";
}

AnsiString Directory() {
    if (const char* d = std::getenv("SKARVEL_REGISTRY_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return AnsiString(x) + "/skarvel";
    const char* home = std::getenv("HOME");
    return AnsiString(home && *home ? home : ".") + "/.config/skarvel";
}

// A settings file holds a few hundred values; one larger than this is not taken for one, so a
// start or an end never waits for a parse or a rewrite of a huge file.
constexpr std::size_t MaxFileBytes = std::size_t(4) << 20;

// What a read found at the path: a file that exists but could not be read (too large, a folder,
// a FIFO, no permission) reads as empty and is marked so; an absent one is simply empty. The user
// is told once about a file that could not be read whole.
THive Load(const AnsiString& file) {
    AnsiString text;
    const int status = ReadRegularFileStatus(file, text, MaxFileBytes);
    if (status == ENOENT) return THive{};
    THive hive;
    if (status != 0) {
        hive.Unreadable = status;
        AddFileNotice(file, "The settings file " + file + " could not be read (" + FileReadProblem(status) +
                                "). The program uses the default settings. " + DamagedFileKeeping(file));
        return hive;
    }
    if (TestProbes::RegistryParsed) TestProbes::RegistryParsed();
    hive = Parse(text);
    if (hive.Damaged)
        AddFileNotice(file, "Some lines of the settings file " + file +
                                " could not be read; the other settings are used. " +
                                DamagedFileKeeping(file));
    return hive;
}

[[noreturn]] void WriteFailed(const AnsiString& file, const AnsiString& why) {
    throw ERegistryException("Failed to write registry file " + file + ": " + why);
}

// Every save counts here, so a snapshot read before it is not used after it.
std::atomic<unsigned long> Saves{0};

// Writes text (the hive serialised) in place of the file. A file that was damaged or could not be
// read is kept first (copied, or moved aside when it could not be read); when it cannot be kept,
// it is not replaced. Gives the name it was kept as, empty when none was needed.
AnsiString Save(const AnsiString& file, const THive& hive, const AnsiString& text) {
    // A file the next start would not read is not written: the old one stays.
    if (text.size() > MaxFileBytes) WriteFailed(file, std::strerror(EFBIG));
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    ++Saves;
    AnsiString keptAs;
    if (hive.Damaged || hive.Unreadable) {
        // Gone meanwhile: nothing left to keep.
        if (const int error = KeepDamagedFile(file, hive.Unreadable != 0, keptAs); error && error != ENOENT)
            WriteFailed(file, "the file there could not be kept as a .damaged copy (" +
                                  AnsiString(std::strerror(error)) + "), so it is left as it was");
    }
    if (const int error = WriteFileAtomically(file, text, 0600)) WriteFailed(file, std::strerror(error));
    return keptAs;
}

// Identity of what is at a path: any write, ours (a new file renamed over) or another's, changes it.
struct TFileStamp {
    bool Present = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{};
    timespec Changed{};
    bool operator==(const TFileStamp& o) const {
        return Present == o.Present && Device == o.Device && Inode == o.Inode && Size == o.Size &&
               Modified.tv_sec == o.Modified.tv_sec && Modified.tv_nsec == o.Modified.tv_nsec &&
               Changed.tv_sec == o.Changed.tv_sec && Changed.tv_nsec == o.Changed.tv_nsec;
    }
};

TFileStamp StampOf(const AnsiString& file) {
    TFileStamp s;
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return s;
    s.Present = true;
    s.Device = info.st_dev;
    s.Inode = info.st_ino;
    s.Size = info.st_size;
    s.Modified = info.st_mtim;
    s.Changed = info.st_ctim;
    return s;
}

// One parse of a root file, shared by every reader in the process while nothing saved the file and
// the file at the path is the same, so the many short reads of a start (open a key, read a value,
// close it) parse it once.
struct TParse {
    TFileStamp Stamp;
    unsigned long SaveCount = 0;
    THive Hive;
};

// The parse of a file as it is now; called with the file lock held. Never throws.
std::shared_ptr<const TParse> Current(const AnsiString& file) {
    static std::unordered_map<AnsiString, std::shared_ptr<const TParse>> parsed;
    // Taken before the read: a change while it reads makes the next call read again.
    const TFileStamp stamp = StampOf(file);
    const unsigned long saves = Saves.load();
    auto& slot = parsed[file];
    if (slot && slot->SaveCount == saves && slot->Stamp == stamp) return slot;
    auto fresh = std::make_shared<TParse>();
    fresh->Stamp = stamp;
    fresh->SaveCount = saves;
    try {
        fresh->Hive = Load(file);
    } catch (...) {
        fresh->Hive = THive{};
        fresh->Stamp = TFileStamp{}; // not kept: the next read tries again
    }
    slot = fresh;
    return fresh;
}

// Reads, changes and saves a hive under the process lock. A change that would take the file past
// what a start reads keeps the file aside, as a larger one is, and the change starts a new file.
template <class F> auto Modify(HKEY root, F change) {
    std::lock_guard<std::mutex> lock(FileLock());
    const AnsiString file = TRegistry::FileNameOf(root);
    THive hive = Current(file)->Hive;
    auto result = change(hive);
    const AnsiString text = Serialise(hive);
    if (text.size() <= MaxFileBytes) {
        Save(file, hive, text);
        return result;
    }
    THive fresh;
    fresh.Unreadable = EFBIG;
    change(fresh);
    const AnsiString keptAs = Save(file, fresh, Serialise(fresh));
    if (!keptAs.empty())
        AddFileNotice(file + " (too large)", "The settings file " + file + " would have grown past " +
                                                 std::to_string(MaxFileBytes >> 20) +
                                                 " MiB, more than a start reads. It is kept as " + keptAs +
                                                 ", and a new file holds the settings saved since.");
    return result;
}

const char* RootName(HKEY root) {
    if (root == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
    if (root == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
    if (root == HKEY_USERS) return "HKEY_USERS";
    if (root == HKEY_CURRENT_CONFIG) return "HKEY_CURRENT_CONFIG";
    return "HKEY_CURRENT_USER";
}
} // namespace

TRegistry::TRegistry() : TRegistry(KEY_ALL_ACCESS) {}

TRegistry::TRegistry(unsigned access) : root_(HKEY_CURRENT_USER), access_(access) {}

TRegistry::~TRegistry() {
    CloseKey();
}

AnsiString TRegistry::FileNameOf(HKEY root) {
    return Directory() + "/" + RootName(root) + ".reg";
}

void TRegistry::SetRootKey(HKEY root) {
    if (root == root_) return;
    CloseKey();
    root_ = root;
}

bool TRegistry::Resolve(const AnsiString& key, AnsiString& path) const {
    return WrittenKeyPath((!key.empty() && key[0] == '\\') ? key : current_ + "\\" + key, path);
}

bool TRegistry::OpenKey(const AnsiString& key, bool canCreate) {
    AnsiString path;
    if (!Resolve(key, path)) return false;
    bool exists;
    {
        std::lock_guard<std::mutex> lock(FileLock());
        exists = Current(FileNameOf(root_))->Hive.HasKey(path);
    }
    if (!exists) {
        if (!canCreate) return false;
        try {
            Modify(root_, [&](THive& h) {
                h.Make(path);
                return 0;
            });
        } catch (const ERegistryException&) {
            return false;
        }
    }
    current_ = path;
    open_ = true;
    readOnly_ = (access_ & KEY_WRITE & ~KEY_READ) == 0;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const AnsiString& key) {
    const unsigned saved = access_;
    access_ = KEY_READ;
    const bool ok = OpenKey(key, false);
    access_ = ok ? KEY_READ : saved;
    return ok;
}

void TRegistry::CloseKey() {
    current_.clear();
    open_ = false;
    readOnly_ = false;
}

bool TRegistry::CreateKey(const AnsiString& key) {
    AnsiString path;
    if (!Resolve(key, path)) return false;
    try {
        return Modify(root_, [&](THive& h) {
            h.Make(path);
            return true;
        });
    } catch (const ERegistryException&) {
        return false;
    }
}

bool TRegistry::DeleteKey(const AnsiString& key) {
    AnsiString path;
    if (!Resolve(key, path) || path.empty() || !KeyExists(key)) return false;
    try {
        return Modify(root_, [&](THive& h) {
            const auto before = h.Keys.size();
            h.Keys.erase(std::remove_if(h.Keys.begin(), h.Keys.end(),
                                        [&](const TKey& k) { return IsUnder(k.Path, path); }),
                         h.Keys.end());
            h.Reindex();
            return h.Keys.size() != before;
        });
    } catch (const ERegistryException&) {
        return false;
    }
}

bool TRegistry::KeyExists(const AnsiString& key) {
    AnsiString path;
    if (!Resolve(key, path)) return false;
    std::lock_guard<std::mutex> lock(FileLock());
    return Current(FileNameOf(root_))->Hive.HasKey(path);
}

bool TRegistry::HasSubKeys() {
    std::lock_guard<std::mutex> lock(FileLock());
    const THive& h = Current(FileNameOf(root_))->Hive;
    return std::any_of(h.Keys.begin(), h.Keys.end(), [&](const TKey& k) {
        return k.Path.size() > current_.size() && IsUnder(k.Path, current_);
    });
}

bool TRegistry::ValueExists(const AnsiString& name) {
    return GetDataType(name) != rdUnknown;
}

TRegDataType TRegistry::GetDataType(const AnsiString& name) {
    std::lock_guard<std::mutex> lock(FileLock());
    const auto snapshot = Current(FileNameOf(root_));
    const TKey* k = snapshot->Hive.Find(current_);
    const TValue* v = k ? k->Find(name) : nullptr;
    return !v ? rdUnknown : v->IsInt ? rdInteger : rdString;
}

bool TRegistry::DeleteValue(const AnsiString& name) {
    if (!ValueExists(name)) return false;
    CheckWritable(name);
    return Modify(root_, [&](THive& h) {
        TKey* k = h.Find(current_);
        if (!k) return false;
        auto& vs = k->Values;
        const auto before = vs.size();
        vs.erase(
            std::remove_if(vs.begin(), vs.end(), [&](const TValue& v) { return SameText(v.Name, name); }),
            vs.end());
        k->Reindex();
        return vs.size() != before;
    });
}

void TRegistry::GetValueNames(TStrings* strings) {
    if (!strings) return;
    strings->Clear();
    std::lock_guard<std::mutex> lock(FileLock());
    const auto snapshot = Current(FileNameOf(root_));
    if (const TKey* k = snapshot->Hive.Find(current_))
        for (const TValue& v : k->Values)
            strings->Add(v.Name);
}

void TRegistry::GetKeyNames(TStrings* strings) {
    if (!strings) return;
    strings->Clear();
    std::lock_guard<std::mutex> lock(FileLock());
    const auto snapshot = Current(FileNameOf(root_));
    std::unordered_set<AnsiString> seen;
    for (const TKey& k : snapshot->Hive.Keys) {
        if (k.Path.size() <= current_.size() || !IsUnder(k.Path, current_)) continue;
        AnsiString rest = k.Path.substr(current_.size() + 1);
        AnsiString child = rest.substr(0, rest.find('\\'));
        if (seen.insert(UpperCase(child)).second) strings->Add(child);
    }
}

AnsiString TRegistry::ReadString(const AnsiString& name) {
    std::lock_guard<std::mutex> lock(FileLock());
    const auto snapshot = Current(FileNameOf(root_));
    const TKey* k = snapshot->Hive.Find(current_);
    const TValue* v = k ? k->Find(name) : nullptr;
    if (!v) return AnsiString();
    if (v->IsInt) throw ERegistryException("Invalid data type for '" + name + "'");
    return v->Str;
}

int TRegistry::ReadInteger(const AnsiString& name) {
    std::lock_guard<std::mutex> lock(FileLock());
    const auto snapshot = Current(FileNameOf(root_));
    const TKey* k = snapshot->Hive.Find(current_);
    const TValue* v = k ? k->Find(name) : nullptr;
    if (!v || !v->IsInt) throw ERegistryException("Invalid data type for '" + name + "'");
    return v->Int;
}

bool TRegistry::ReadBool(const AnsiString& name) {
    return ReadInteger(name) != 0;
}

void TRegistry::CheckWritable(const AnsiString& name) const {
    if (readOnly_) throw ERegistryException("Failed to set data for '" + name + "'");
}

void TRegistry::WriteString(const AnsiString& name, const AnsiString& value) {
    WriteStrings({{name, value}});
}

void TRegistry::WriteStrings(const std::vector<std::pair<AnsiString, AnsiString>>& values) {
    for (const auto& [name, value] : values)
        CheckWritable(name);
    Modify(root_, [&](THive& h) {
        TKey& k = h.Make(current_);
        for (const auto& [name, value] : values) {
            TValue& v = k.Make(name);
            v.IsInt = false;
            v.Str = value;
        }
        return 0;
    });
}

void TRegistry::WriteInteger(const AnsiString& name, int value) {
    CheckWritable(name);
    Modify(root_, [&](THive& h) {
        TValue& v = h.Make(current_).Make(name);
        v.IsInt = true;
        v.Str.clear();
        v.Int = value;
        return 0;
    });
}

void TRegistry::WriteBool(const AnsiString& name, bool value) {
    WriteInteger(name, value ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// TRegistryIniFile

TRegistryIniFile::TRegistryIniFile(const AnsiString& key, bool writeThrough)
    : key_(key), writeThrough_(writeThrough) {}

TRegistryIniFile::~TRegistryIniFile() {
    try {
        UpdateFile();
    } catch (const ERegistryException& e) {
        AddFileNotice(TRegistry::FileNameOf(HKEY_CURRENT_USER) + " (write)", e.Message());
    }
}

// The section's normalised key path, or empty when the file cannot hold it.
AnsiString TRegistryIniFile::SectionKey(const AnsiString& section) const {
    AnsiString path;
    if (!WrittenKeyPath("\\" + key_ + "\\" + section, path)) return AnsiString();
    return path;
}

TRegistry& TRegistryIniFile::Reader() const {
    if (!reader_) reader_ = std::make_unique<TRegistry>(KEY_READ);
    return *reader_;
}

const TRegistryIniFile::TChange* TRegistryIniFile::Kept(const AnsiString& path,
                                                        const AnsiString& ident) const {
    for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) {
        if (it->Kind == TChange::ckErase ? IsUnder(path, it->Path)
                                         : SameText(it->Path, path) && SameText(it->Ident, ident))
            return &*it;
    }
    return nullptr;
}

AnsiString TRegistryIniFile::ReadString(const AnsiString& section, const AnsiString& ident,
                                        const AnsiString& def) const {
    const AnsiString path = SectionKey(section);
    if (path.empty()) return def;
    if (const TChange* c = Kept(path, ident))
        return c->Kind == TChange::ckString ? c->Str : c->Kind == TChange::ckInteger ? IntToStr(c->Int) : def;
    TRegistry& reg = Reader();
    if (!reg.OpenKeyReadOnly(path)) return def;
    switch (reg.GetDataType(ident)) {
    case rdInteger:
        return IntToStr(reg.ReadInteger(ident));
    case rdString:
        return reg.ReadString(ident);
    default:
        return def;
    }
}

int TRegistryIniFile::ReadInteger(const AnsiString& section, const AnsiString& ident, int def) const {
    const AnsiString path = SectionKey(section);
    if (path.empty()) return def;
    if (const TChange* c = Kept(path, ident))
        return c->Kind == TChange::ckInteger  ? c->Int
               : c->Kind == TChange::ckString ? StrToIntDef(c->Str, def)
                                              : def;
    TRegistry& reg = Reader();
    if (!reg.OpenKeyReadOnly(path)) return def;
    switch (reg.GetDataType(ident)) {
    case rdInteger:
        return reg.ReadInteger(ident);
    case rdString:
        return StrToIntDef(reg.ReadString(ident), def);
    default:
        return def;
    }
}

bool TRegistryIniFile::ValueExists(const AnsiString& section, const AnsiString& ident) const {
    const AnsiString path = SectionKey(section);
    if (path.empty()) return false;
    if (const TChange* c = Kept(path, ident)) return c->Kind != TChange::ckErase;
    TRegistry& reg = Reader();
    return reg.OpenKeyReadOnly(path) && reg.ValueExists(ident);
}

void TRegistryIniFile::Keep(TChange change) {
    if (change.Path.empty()) throw ERegistryException("Failed to create key " + key_ + "\\" + change.Ident);
    changes_.push_back(std::move(change));
    if (writeThrough_) UpdateFile();
}

void TRegistryIniFile::WriteString(const AnsiString& section, const AnsiString& ident,
                                   const AnsiString& value) {
    Keep(TChange{TChange::ckString, SectionKey(section), ident, value, 0});
}

void TRegistryIniFile::WriteInteger(const AnsiString& section, const AnsiString& ident, int value) {
    Keep(TChange{TChange::ckInteger, SectionKey(section), ident, {}, value});
}

void TRegistryIniFile::EraseSection(const AnsiString& section) {
    const AnsiString path = SectionKey(section);
    if (path.empty()) return;
    const bool kept = std::any_of(changes_.begin(), changes_.end(),
                                  [&](const TChange& c) { return IsUnder(c.Path, path); });
    if (!kept && !Reader().KeyExists(path)) return; // nothing to erase: the file stays as it is
    Keep(TChange{TChange::ckErase, path, {}, {}, 0});
}

void TRegistryIniFile::UpdateFile() {
    if (changes_.empty()) return;
    // Taken first: a failed write is reported once, not again by the destructor.
    const std::vector<TChange> changes = std::exchange(changes_, {});
    Modify(HKEY_CURRENT_USER, [&](THive& h) {
        for (const TChange& c : changes) {
            if (c.Kind == TChange::ckErase) {
                h.Keys.erase(std::remove_if(h.Keys.begin(), h.Keys.end(),
                                            [&](const TKey& k) { return IsUnder(k.Path, c.Path); }),
                             h.Keys.end());
                h.Reindex();
                continue;
            }
            TValue& v = h.Make(c.Path).Make(c.Ident);
            v.IsInt = c.Kind == TChange::ckInteger;
            v.Str = v.IsInt ? AnsiString() : c.Str;
            v.Int = v.IsInt ? c.Int : 0;
        }
        return 0;
    });
}
