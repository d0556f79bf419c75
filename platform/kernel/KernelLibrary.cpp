// Kernel dynamic libraries: library names mapped to shared objects, loaded with dlopen.
#include "kernel/Kernel.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The size test comes first so the subtraction cannot wrap: for "so" against ".so" it returns
// false at once.
bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Each byte goes through unsigned char before tolower, so bytes above 127 never reach it as
// negative values.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool IsFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Modules handed out, with how often each was loaded, so that a foreign or freed handle is
// refused instead of reaching dlsym or dlclose.
struct TModules {
    std::mutex Lock;
    std::map<void*, int> Loaded;
};

TModules& Modules() {
    // The table is allocated once and never destroyed, so it stays usable from destructors that
    // run at program exit.
    static TModules* modules = new TModules;
    return *modules;
}

} // namespace

std::string ProgramFolder() {
    std::string path(4096, '\0');
    // readlink writes no terminating null and returns the byte count; a failure or an empty result
    // falls back to the current folder.
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0) return "./";
    path.resize(static_cast<std::size_t>(length));
    // For "/opt/app/bin/prog" this keeps "/opt/app/bin/"; with no slash, npos + 1 wraps to 0 and
    // the result is empty.
    return path.substr(0, path.rfind('/') + 1);
}

std::string SharedLibraryFileName(const std::string& name) {
    if (name.find('/') != std::string::npos || EndsWith(name, ".so") ||
        name.find(".so.") != std::string::npos)
        return name;
    // For example, "Drivers\QHY5TDLL.DLL" becomes "qhy5tdll.dll", then "qhy5tdll", then
    // "libqhy5tdll", and finally "libqhy5tdll.so"; with no backslash, npos + 1 is 0 and the whole
    // name is kept.
    std::string base = Lower(name.substr(name.rfind('\\') + 1)); // a Windows folder part is dropped
    if (EndsWith(base, ".dll")) base.resize(base.size() - 4);
    // This is a prefix test, so "libfoo.dll" keeps a single "lib" and gives "libfoo.so".
    if (base.rfind("lib", 0) != 0) base = "lib" + base;
    return base + ".so";
}

HMODULE LoadLibraryA(LPCSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string file = SharedLibraryFileName(name);
    void* module = nullptr;
    // Only bare file names are tried in the program folder first; a name with a slash goes
    // straight to dlopen as given.
    if (file.find('/') == std::string::npos) {
        const std::string local = ProgramFolder() + file;
        if (IsFile(local)) module = dlopen(local.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!module) module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    TModules& modules = Modules();
    std::lock_guard<std::mutex> guard(modules.Lock);
    // dlopen hands back the same handle for a library that is already loaded, so this count rises
    // with each successful load.
    ++modules.Loaded[module];
    SetLastError(ERROR_SUCCESS);
    return module;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    {
        TModules& modules = Modules();
        std::lock_guard<std::mutex> guard(modules.Lock);
        if (!modules.Loaded.count(module)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
    }
    // Names only: an ordinal (a small number in place of the pointer) has no meaning here.
    if (reinterpret_cast<std::uintptr_t>(procName) < 0x10000) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* symbol = dlsym(module, procName);
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module) {
    TModules& modules = Modules();
    std::lock_guard<std::mutex> guard(modules.Lock);
    auto it = modules.Loaded.find(module);
    if (it == modules.Loaded.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The entry goes at zero so later calls with this handle are refused, while dlclose still runs
    // once for every successful FreeLibrary to balance each dlopen.
    if (--it->second == 0) modules.Loaded.erase(it);
    dlclose(module);
    return TRUE;
}
