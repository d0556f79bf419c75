// Fuzzer of the settings files: the bytes as a registry file and as an INI file; whatever they
// hold, reading never fails, and a value written reads back whole.
#include "vcl/IniFiles.h"
#include "vcl/Registry.h"
#include "vcl/SysUtils.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {
namespace fs = std::filesystem;

// Made once per process, before any TRegistry exists, because SKARVEL_REGISTRY_DIR is exported
// here. Registry expects the HKEY_CURRENT_USER.reg it places in this folder to be the file opened.
// The pid keeps parallel processes apart.
const fs::path& Folder() {
    static const fs::path folder = [] {
        // Memory-backed when there is such a folder: every write syncs to disk.
        std::error_code ec;
        const fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path f = base / ("skarvel-fuzz-settings-" + std::to_string(::getpid()));
        fs::create_directories(f);
        ::setenv("SKARVEL_REGISTRY_DIR", f.c_str(), 1);
        return f;
    }();
    return folder;
}

// Empties the folder first, ignoring errors, so nothing left by the previous input changes this
// run; that includes the other store's file or anything else written there. Calling Folder() also
// makes sure the environment variable is set.
void Put(const fs::path& file, const std::string& bytes) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Folder(), ec))
        fs::remove_all(entry.path(), ec);
    std::ofstream(file, std::ios::binary) << bytes;
}

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// Reads whatever the fuzzed file holds: at most 50 values of one key, then the root's key names.
// It then writes a string and its length and checks that a new TRegistry sees both. The reread
// uses a lower-case name and a trailing backslash, so the check also requires case-insensitive
// names and acceptance of that trailing separator.
void Registry(const std::string& bytes, const std::string& value) {
    Put(Folder() / "HKEY_CURRENT_USER.reg", bytes);
    TRegistry r;
    TStringList names;
    if (r.OpenKey("\\Software\\Skarvo", false)) {
        r.GetValueNames(&names);
        for (int i = 0; i < names.Count() && i < 50; ++i) {
            if (r.GetDataType(names[i]) == rdString)
                r.ReadString(names[i]);
            else
                r.ReadInteger(names[i]);
        }
    }
    r.CloseKey();
    r.OpenKey("\\", false);
    r.GetKeyNames(&names);
    try {
        // Creating the key may be refused, or the write may throw, for a file it cannot store
        // into; then nothing was written and there is nothing to read back.
        if (!r.OpenKey("\\Software\\Skarvo", true)) return;
        r.WriteString("FUZZ", value);
        r.WriteInteger("COUNT", static_cast<int>(value.size()));
    } catch (const ERegistryException&) {
        return;
    }
    TRegistry again;
    Check(again.OpenKey("\\Software\\Skarvo\\", false));
    Check(again.ReadString("fuzz") == value);
    Check(again.ReadInteger("COUNT") == static_cast<int>(value.size()));
}

// The first object is destroyed at the closing brace before the second opens the file, so the
// reread sees only what UpdateFile wrote. At most 20 sections are listed.
void Ini(const std::string& bytes, const std::string& value) {
    const fs::path file = Folder() / "fuzz.ini";
    Put(file, bytes);
    TStringList sections, lines;
    {
        TMemIniFile ini(file.string());
        ini.ReadSections(&sections);
        for (int i = 0; i < sections.Count() && i < 20; ++i)
            ini.ReadSectionValues(sections[i], &lines);
        ini.WriteString("Fuzz", "Value", value);
        Check(ini.ReadString("Fuzz", "Value", "?") == value);
        try {
            ini.UpdateFile();
        } catch (const EIniFileException&) {
            return;
        }
    }
    TMemIniFile back(file.string());
    Check(back.ReadString("Fuzz", "Value", "?") == value);
    TStringList after;
    back.ReadSections(&after);
    Check(after.Count() <= sections.Count() + 1); // the value adds no section
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Holds any bytes, NULs included. For 10 bytes, size / 4 is 2 and the value is the last 2
    // bytes; under 4 bytes the value is empty.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The last quarter of the input doubles as a value to write.
    const std::string value = bytes.substr(size - size / 4);
    Registry(bytes, value);
    Ini(bytes, value);
    TakeFileNotices();
    return 0;
}
