// Theme library binding, run from the module's start and exit.
#include "editing/ThemeApi.h"

#include <cstring>

namespace ThemeApi {

// The order fixes each function's slot in Functions; Function and BindThemeApi both rely on the
// same index for a name and its pointer.
const std::array<const char*, FunctionCount> FunctionNames = {
    "OpenThemeData",
    "CloseThemeData",
    "DrawThemeBackground",
    "DrawThemeText",
    "GetThemeBackgroundContentRect",
    "GetThemeBackgroundExtent",
    "GetThemeTextExtent",
    "GetThemeTextMetrics",
    "GetThemeBackgroundRegion",
    "HitTestThemeBackground",
    "DrawThemeEdge",
    "DrawThemeIcon",
    "IsThemePartDefined",
    "IsThemeBackgroundPartiallyTransparent",
    "GetThemeColor",
    "GetThemeMetric",
    "GetThemeString",
    "GetThemeBool",
    "GetThemeInt",
    "GetThemeEnumValue",
    "GetThemePosition",
    "GetThemeFont",
    "GetThemeRect",
    "GetThemeMargins",
    "GetThemeIntList",
    "SetWindowTheme",
    "GetThemeFilename",
    "GetThemeSysColor",
    "GetThemeSysColorBrush",
    "GetThemeSysBool",
    "GetThemeSysSize",
    "GetThemeSysFont",
    "GetThemeSysString",
    "GetThemeSysInt",
    "IsThemeActive",
    "IsAppThemed",
    "GetWindowTheme",
    "EnableThemeDialogTexture",
    "IsThemeDialogTextureEnabled",
    "GetThemeAppProperties",
    "SetThemeAppProperties",
    "GetCurrentThemeName",
    "GetThemeDocumentationProperty",
    "DrawThemeParentBackground",
    "EnableTheming",
};

bool ThemeLibLoaded = false;
HMODULE ThemeLib = nullptr;
std::array<FARPROC, FunctionCount> Functions{};

// The search compares against all names in turn. A null or unknown name gives null, and so does
// any name while the library is not loaded, since the pointers are then null.
FARPROC Function(const char* name) {
    for (int i = 0; i < FunctionCount; ++i)
        if (name && std::strcmp(FunctionNames[static_cast<std::size_t>(i)], name) == 0)
            return Functions[static_cast<std::size_t>(i)];
    return nullptr;
}

void BindThemeApi() {
    // A second call keeps the existing binding and loads nothing more.
    if (ThemeLibLoaded) return;
    HMODULE lib = LoadLibraryA("UXTHEME.DLL");
    if (reinterpret_cast<std::uintptr_t>(lib) < 32) return;
    ThemeLib = lib;
    ThemeLibLoaded = true;
    // A name the library does not export leaves its slot null, while the others are still bound.
    for (std::size_t i = 0; i < Functions.size(); ++i)
        Functions[i] = GetProcAddress(lib, FunctionNames[i]);
}

void UnbindThemeApi() {
    if (!ThemeLibLoaded) return;
    FreeLibrary(ThemeLib);
    ThemeLib = nullptr;
    ThemeLibLoaded = false;
    // The pointers are cleared so that no address into the freed library stays callable.
    Functions.fill(nullptr);
}

namespace {
// The module's start and exit.
struct TThemeModule {
    // This static object binds the library during static initialisation and unbinds it during
    // static destruction.
    TThemeModule() { BindThemeApi(); }
    ~TThemeModule() { UnbindThemeApi(); }
} themeModule;
} // namespace

} // namespace ThemeApi
