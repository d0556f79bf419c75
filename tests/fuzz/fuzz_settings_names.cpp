// Fuzzer of the settings names: any bytes as a registry key part, a registry value name, an INI
// section or an INI key are written, then read in a new object: the name reads back whole or was
// refused with the file untouched, no other setting changes, and writing again keeps the file's size.
#include "vcl/IniFiles.h"
#include "vcl/Registry.h"
#include "vcl/SysUtils.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {
namespace fs = std::filesystem;

// Same scheme as the other settings fuzzer but under its own prefix, so the two can run side by
// side without sharing files.
const fs::path& Folder() {
    static const fs::path folder = [] {
        std::error_code ec; // memory-backed when there is such a folder: every write syncs
        const fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path f = base / ("skarvel-fuzz-names-" + std::to_string(::getpid()));
        fs::create_directories(f);
        ::setenv("SKARVEL_REGISTRY_DIR", f.c_str(), 1);
        return f;
    }();
    return folder;
}

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// Returns the file's exact bytes, for comparing with the seed when a write was refused.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Clearing the folder first removes any .damaged copy or INI file left by the previous input, so
// each case starts from the seed alone.
void Fresh(const fs::path& file, const std::string& text) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Folder(), ec))
        fs::remove_all(entry.path(), ec);
    std::ofstream(file, std::ios::binary) << text;
}

// The seed holds one value under Skarvo and one under the Hist key below Rv; AsKeyPart's new keys
// join Hist as siblings.
const char* const kRegistry = "Skarvel registry 1\n[\\Software\\Skarvo]\n\"GAIN\"=\"10\"\n"
                              "[\\Software\\Rv\\Hist]\n\"OTHER\"=\"o\"\nend\n";

// Checks what every registry case must leave behind: the seed's values unchanged, Skarvo still
// holding exactly one value, and no HKEY_CURRENT_USER.reg.damaged file beside the registry file.
void RegistryOthersUnchanged() {
    TRegistry r;
    Check(r.OpenKey("\\Software\\Skarvo", false) && r.ReadString("GAIN") == "10");
    TStringList names;
    r.GetValueNames(&names);
    Check(names.Count() == 1);
    Check(r.OpenKey("\\Software\\Rv\\Hist", false) && r.ReadString("OTHER") == "o");
    Check(!fs::exists(Folder() / "HKEY_CURRENT_USER.reg.damaged"));
}

// A refused key must leave the file byte for byte as seeded. An accepted key must read back
// through a new object, and writing the same values again must not change the file's size, so
// nothing is duplicated. 2147483647 is the largest int.
void AsKeyPart(const std::string& name) {
    const fs::path file = Folder() / "HKEY_CURRENT_USER.reg";
    Fresh(file, kRegistry);
    const AnsiString key = "\\Software\\Rv\\" + name;
    auto write = [&] {
        TRegistry w;
        if (!w.OpenKey(key, true)) return false;
        w.WriteString("VALUE", "v");
        w.WriteInteger("COUNT", 2147483647);
        return true;
    };
    if (!write()) {
        Check(Read(file) == kRegistry);
    } else {
        TRegistry r;
        Check(r.OpenKey(key, false));
        Check(r.ReadString("VALUE") == "v" && r.ReadInteger("COUNT") == 2147483647);
        const auto size = fs::file_size(file);
        Check(write() && fs::file_size(file) == size);
    }
    RegistryOthersUnchanged();
}

// OTHER, in any letter case, is left out, because writing it would overwrite the seed value that
// RegistryOthersUnchanged checks. Hist exists in the seed, so opening it without create must
// succeed.
void AsValueName(const std::string& name) {
    const fs::path file = Folder() / "HKEY_CURRENT_USER.reg";
    Fresh(file, kRegistry);
    auto write = [&] {
        TRegistry w;
        Check(w.OpenKey("\\Software\\Rv\\Hist", false));
        if (SameText(name, "OTHER")) return;
        w.WriteString(name, "value");
    };
    write();
    if (!SameText(name, "OTHER")) {
        TRegistry r;
        Check(r.OpenKey("\\Software\\Rv\\Hist", false) && r.ReadString(name) == "value");
        const auto size = fs::file_size(file);
        write();
        Check(fs::file_size(file) == size);
    }
    RegistryOthersUnchanged();
}

// As a section, the name holds key k; as a key, it goes into section S. A section equal to Main
// ignoring case is skipped, since writing there would add to the seed section that is checked.
// Afterwards only Main and the written section may exist.
void AsIniName(const std::string& name, bool section) {
    const fs::path file = Folder() / "names.ini";
    const std::string seed = "; comment\n[Main]\nGAIN=10\n";
    Fresh(file, seed);
    const AnsiString s = section ? AnsiString(name) : AnsiString("S");
    const AnsiString k = section ? AnsiString("k") : AnsiString(name);
    if (SameText(s, "Main")) return;
    auto write = [&] {
        TIniFile ini(file.string());
        try {
            // A refused name throws; the check below then demands that the file still equals the
            // seed.
            ini.WriteString(s, k, "v");
        } catch (const EIniFileException&) {
            return false;
        }
        return true;
    };
    if (!write()) {
        Check(Read(file) == seed);
    } else {
        TIniFile back(file.string());
        Check(back.ReadString(s, k, "?") == "v");
        const auto size = fs::file_size(file);
        Check(write() && fs::file_size(file) == size);
    }
    TIniFile back(file.string());
    Check(back.ReadString("Main", "GAIN", "?") == "10");
    TStringList sections;
    back.ReadSections(&sections);
    Check(sections.Count() <= 2);
}
} // namespace

// The first byte chooses the store, the rest is the name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Empty input has no byte to choose the store with; names are kept to at most 511 bytes.
    if (size == 0 || size > 512) return 0;
    const std::string name(reinterpret_cast<const char*>(data) + 1, size - 1);
    // For example, a first byte of 6 gives 2, which treats the name as an INI section.
    switch (data[0] % 4) {
    case 0:
        AsKeyPart(name);
        break;
    case 1:
        AsValueName(name);
        break;
    case 2:
        AsIniName(name, true);
        break;
    default:
        AsIniName(name, false);
    }
    TakeFileNotices();
    return 0;
}
