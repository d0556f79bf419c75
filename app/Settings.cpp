// Registry settings: read and write string values under the program's key.
#include "Settings.h"

#include "vcl/Forms.h"
#include "vcl/Registry.h"
#include "vcl/SysUtils.h"

#include <charconv>

TSettingStrings SettingStrings;

AnsiString ReadRegString(TRegistry* registry, const AnsiString& name, const AnsiString& defaultValue) {
    try {
        registry->SetRootKey(HKEY_LOCAL_MACHINE);
        AnsiString result = defaultValue;
        if (registry->OpenKey(SettingsKey, false)) {
            if (registry->ValueExists(name)) result = registry->ReadString(name);
            registry->CloseKey();
        }
        return result;
    } catch (...) {
        return defaultValue;
    }
}

void WriteRegString(TRegistry* registry, const AnsiString& name, const AnsiString& text) {
    if (name.empty()) return;
    try {
        registry->SetRootKey(HKEY_LOCAL_MACHINE);
        if (registry->OpenKey(SettingsKey, true)) {
            registry->WriteString(name, text);
            registry->CloseKey();
        }
    } catch (...) {
        // Settings that cannot be written are lost silently; the program goes on.
    }
}

int SettingToInt(const AnsiString& stored, int defaultValue) {
    const AnsiString text = "0" + stored;
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return defaultValue;
    return value;
}

void WriteSettingStrings(const TSettingStrings& s) {
    // One replacement of the settings file for all ten values.
    try {
        TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        if (registry.OpenKey(SettingsKey, true)) {
            registry.WriteStrings({{"EXPOLENGTH", s.ExpoLength},
                                   {"EXPODELAY", s.ExpoDelay},
                                   {"EXPOCOUNT", s.ExpoCount},
                                   {"CAPFILE", s.CapFile},
                                   {"CAPDIR", s.CapDir},
                                   {"COLORMODE", s.ColorMode},
                                   {"REDBALANCE", s.RedBalance},
                                   {"GREENBALANCE", s.GreenBalance},
                                   {"BLUEBALANCE", s.BlueBalance},
                                   {"GAIN", s.Gain}});
            registry.CloseKey();
        }
    } catch (...) {
        // Settings that cannot be written are lost silently; the program goes on.
    }
}

void ShowSettingsNotices() {
    for (const AnsiString& text : TakeFileNotices())
        Application->MessageBox(text, Application->GetTitle(), MB_OK | MB_ICONWARNING);
}
