// TRegistry on one text file per root key, replaced atomically on every write.
#include "vcl/Registry.h"

#include "vcl/SysUtils.h"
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
#include <sstream>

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

struct TKey {
    AnsiString Path;
    std::vector<TValue> Values;
    TValue* Find(const AnsiString& name) {
        for (TValue& v : Values)
            if (SameText(v.Name, name)) return &v;
        return nullptr;
    }
};

struct THive {
    std::vector<TKey> Keys;
    bool Damaged = false;
    bool Exists = false;
    TKey* Find(const AnsiString& path) {
        for (TKey& k : Keys)
            if (SameText(k.Path, path)) return &k;
        return nullptr;
    }
    bool HasKey(const AnsiString& path) const {
        if (path.empty()) return true;
        return std::any_of(Keys.begin(), Keys.end(), [&](const TKey& k) { return IsUnder(k.Path, path); });
    }
    TKey& Make(const AnsiString& path) {
        if (TKey* k = Find(path)) return *k;
        Keys.push_back(TKey{path, {}});
        return Keys.back();
    }
};

AnsiString Escape(const AnsiString& s) {
    AnsiString out;
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20 || u == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02X", u);
                out += buf;
            } else {
                out += c;
            }
        }
    }
    return out;
}

// Reads a quoted, escaped string at s[i] (at the opening quote); false when malformed.
bool Unquote(const AnsiString& s, std::size_t& i, AnsiString& out) {
    if (i >= s.size() || s[i] != '"') return false;
    ++i;
    out.clear();
    while (i < s.size()) {
        char c = s[i++];
        if (c == '"') return true;
        if (c != '\\') {
            out += c;
            continue;
        }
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
            out += static_cast<char>(std::stoi(s.substr(i, 2), nullptr, 16));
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

bool ParseValue(const AnsiString& line, TValue& v) {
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
        const AnsiString hex = line.substr(i + 6);
        if (hex.size() != 8 || !std::all_of(hex.begin(), hex.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c));
            }))
            return false;
        v.IsInt = true;
        v.Int = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16)));
        return true;
    }
    v.IsInt = false;
    return Unquote(line, i, v.Str) && i == line.size();
}

// A line that does not parse costs that line only; the hive is then marked damaged, so the next
// write keeps a copy of the file as it was. A value before any key, or under a key line that did
// not parse, is such a line.
THive Parse(const AnsiString& text) {
    THive hive;
    hive.Exists = true;
    std::istringstream in(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text);
    AnsiString line;
    bool header = false;
    bool ended = false;
    TKey* key = nullptr;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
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
            key = line.back() == ']' ? &hive.Make(line.substr(1, line.size() - 2)) : nullptr;
            if (!key) hive.Damaged = true;
            continue;
        }
        TValue v;
        if (!key || !ParseValue(line, v)) {
            hive.Damaged = true;
            continue;
        }
        if (TValue* old = key->Find(v.Name))
            *old = v;
        else
            key->Values.push_back(v);
    }
    if (!header || !ended) hive.Damaged = true;
    return hive;
}

AnsiString Serialise(const THive& hive) {
    AnsiString out = AnsiString(kHeader) + "\n";
    for (const TKey& k : hive.Keys) {
        out += "\n[" + k.Path + "]\n";
        for (const TValue& v : k.Values) {
            out += v.Name.empty() ? AnsiString("@") : "\"" + Escape(v.Name) + "\"";
            if (v.IsInt) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "%08X", static_cast<std::uint32_t>(v.Int));
                out += AnsiString("=dword:") + buf + "\n";
            } else {
                out += "=\"" + Escape(v.Str) + "\"\n";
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

// A path that is not a regular file (a FIFO would block the open for ever) counts as absent.
THive Load(const AnsiString& file) {
    AnsiString text;
    if (!ReadRegularFile(file, text)) return THive{};
    return Parse(text);
}

[[noreturn]] void WriteFailed(const AnsiString& file, int error) {
    throw ERegistryException("Failed to write registry file " + file + ": " + std::strerror(error));
}

void Save(const AnsiString& file, const THive& hive, bool keepDamaged) {
    const std::filesystem::path path(file);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // An earlier copy is never overwritten: the first free of .damaged, .damaged.2 ... .damaged.9.
    for (int n = 1; keepDamaged && n <= 9; ++n) {
        const AnsiString copy = file + ".damaged" + (n == 1 ? AnsiString() : "." + std::to_string(n));
        if (std::filesystem::exists(std::filesystem::symlink_status(copy, ec))) continue;
        std::filesystem::copy_file(path, copy, ec);
        break;
    }
    if (const int error = WriteFileAtomically(file, Serialise(hive), 0600)) WriteFailed(file, error);
}

// Reads a hive; never throws.
THive Read(HKEY root) {
    try {
        return Load(TRegistry::FileNameOf(root));
    } catch (...) {
        return THive{};
    }
}

// Reads, changes and saves a hive under the process lock.
template <class F> auto Modify(HKEY root, F change) {
    std::lock_guard<std::mutex> lock(FileLock());
    const AnsiString file = TRegistry::FileNameOf(root);
    THive hive = Read(root);
    const bool damaged = hive.Damaged;
    hive.Damaged = false;
    auto result = change(hive);
    Save(file, hive, damaged);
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

AnsiString TRegistry::Resolve(const AnsiString& key) const {
    AnsiString full = (!key.empty() && key[0] == '\\') ? key : current_ + "\\" + key;
    AnsiString out;
    std::size_t i = 0;
    while (i <= full.size()) {
        std::size_t j = full.find('\\', i);
        if (j == AnsiString::npos) j = full.size();
        if (j > i) out += "\\" + full.substr(i, j - i);
        i = j + 1;
    }
    return out;
}

bool TRegistry::OpenKey(const AnsiString& key, bool canCreate) {
    const AnsiString path = Resolve(key);
    bool exists;
    {
        std::lock_guard<std::mutex> lock(FileLock());
        exists = Read(root_).HasKey(path);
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
    CloseKey();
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
    const AnsiString path = Resolve(key);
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
    const AnsiString path = Resolve(key);
    if (path.empty() || !KeyExists(key)) return false;
    try {
        return Modify(root_, [&](THive& h) {
            const auto before = h.Keys.size();
            h.Keys.erase(std::remove_if(h.Keys.begin(), h.Keys.end(),
                                        [&](const TKey& k) { return IsUnder(k.Path, path); }),
                         h.Keys.end());
            return h.Keys.size() != before;
        });
    } catch (const ERegistryException&) {
        return false;
    }
}

bool TRegistry::KeyExists(const AnsiString& key) {
    const AnsiString path = Resolve(key);
    std::lock_guard<std::mutex> lock(FileLock());
    return Read(root_).HasKey(path);
}

bool TRegistry::HasSubKeys() {
    std::lock_guard<std::mutex> lock(FileLock());
    THive h = Read(root_);
    return std::any_of(h.Keys.begin(), h.Keys.end(), [&](const TKey& k) {
        return k.Path.size() > current_.size() && IsUnder(k.Path, current_);
    });
}

bool TRegistry::ValueExists(const AnsiString& name) {
    return GetDataType(name) != rdUnknown;
}

TRegDataType TRegistry::GetDataType(const AnsiString& name) {
    std::lock_guard<std::mutex> lock(FileLock());
    THive h = Read(root_);
    TKey* k = h.Find(current_);
    TValue* v = k ? k->Find(name) : nullptr;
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
        return vs.size() != before;
    });
}

void TRegistry::GetValueNames(TStrings* strings) {
    if (!strings) return;
    strings->Clear();
    std::lock_guard<std::mutex> lock(FileLock());
    THive h = Read(root_);
    if (TKey* k = h.Find(current_))
        for (const TValue& v : k->Values)
            strings->Add(v.Name);
}

void TRegistry::GetKeyNames(TStrings* strings) {
    if (!strings) return;
    strings->Clear();
    std::lock_guard<std::mutex> lock(FileLock());
    THive h = Read(root_);
    for (const TKey& k : h.Keys) {
        if (k.Path.size() <= current_.size() || !IsUnder(k.Path, current_)) continue;
        AnsiString rest = k.Path.substr(current_.size() + 1);
        AnsiString child = rest.substr(0, rest.find('\\'));
        if (strings->IndexOf(child) < 0) strings->Add(child);
    }
}

AnsiString TRegistry::ReadString(const AnsiString& name) {
    std::lock_guard<std::mutex> lock(FileLock());
    THive h = Read(root_);
    TKey* k = h.Find(current_);
    TValue* v = k ? k->Find(name) : nullptr;
    if (!v) return AnsiString();
    if (v->IsInt) throw ERegistryException("Invalid data type for '" + name + "'");
    return v->Str;
}

int TRegistry::ReadInteger(const AnsiString& name) {
    std::lock_guard<std::mutex> lock(FileLock());
    THive h = Read(root_);
    TKey* k = h.Find(current_);
    TValue* v = k ? k->Find(name) : nullptr;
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
            TValue* v = k.Find(name);
            if (!v) {
                k.Values.push_back(TValue{name, false, {}, 0});
                v = &k.Values.back();
            }
            v->IsInt = false;
            v->Str = value;
        }
        return 0;
    });
}

void TRegistry::WriteInteger(const AnsiString& name, int value) {
    CheckWritable(name);
    Modify(root_, [&](THive& h) {
        TKey& k = h.Make(current_);
        TValue* v = k.Find(name);
        if (!v) {
            k.Values.push_back(TValue{name, true, {}, 0});
            v = &k.Values.back();
        }
        v->IsInt = true;
        v->Str.clear();
        v->Int = value;
        return 0;
    });
}

void TRegistry::WriteBool(const AnsiString& name, bool value) {
    WriteInteger(name, value ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// TRegistryIniFile

AnsiString TRegistryIniFile::SectionKey(const AnsiString& section) const {
    AnsiString k = key_;
    if (k.empty() || k[0] != '\\') k.insert(0, "\\");
    if (k.back() != '\\') k += '\\';
    return k + section;
}

AnsiString TRegistryIniFile::ReadString(const AnsiString& section, const AnsiString& ident,
                                        const AnsiString& def) const {
    TRegistry reg(KEY_READ);
    if (!reg.OpenKeyReadOnly(SectionKey(section)) || !reg.ValueExists(ident)) return def;
    if (reg.GetDataType(ident) == rdInteger) return IntToStr(reg.ReadInteger(ident));
    return reg.ReadString(ident);
}

int TRegistryIniFile::ReadInteger(const AnsiString& section, const AnsiString& ident, int def) const {
    TRegistry reg(KEY_READ);
    if (!reg.OpenKeyReadOnly(SectionKey(section)) || !reg.ValueExists(ident)) return def;
    if (reg.GetDataType(ident) == rdInteger) return reg.ReadInteger(ident);
    return StrToIntDef(reg.ReadString(ident), def);
}

void TRegistryIniFile::WriteString(const AnsiString& section, const AnsiString& ident,
                                   const AnsiString& value) {
    TRegistry reg;
    if (!reg.OpenKey(SectionKey(section), true))
        throw ERegistryException("Failed to create key " + SectionKey(section));
    reg.WriteString(ident, value);
}

void TRegistryIniFile::WriteInteger(const AnsiString& section, const AnsiString& ident, int value) {
    TRegistry reg;
    if (!reg.OpenKey(SectionKey(section), true))
        throw ERegistryException("Failed to create key " + SectionKey(section));
    reg.WriteInteger(ident, value);
}

bool TRegistryIniFile::ValueExists(const AnsiString& section, const AnsiString& ident) const {
    TRegistry reg(KEY_READ);
    return reg.OpenKeyReadOnly(SectionKey(section)) && reg.ValueExists(ident);
}

void TRegistryIniFile::EraseSection(const AnsiString& section) {
    TRegistry reg;
    reg.DeleteKey(SectionKey(section));
}
