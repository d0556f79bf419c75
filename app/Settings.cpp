// Registry settings: read and write string values under the program's key.
#include "Settings.h"

#include "vcl/Forms.h"
#include "vcl/Registry.h"
#include "vcl/SysUtils.h"

#include <charconv>
#include <exception>
#include <functional>

TSettingStrings SettingStrings;

// The root key is set on every call because the caller's registry object may be on another one.
// The key is opened without creating it, so a missing key gives the default. A value that exists
// but is empty gives the empty text, not the default. Any exception, including one from
// SetRootKey, also gives the default.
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

namespace {
// Noted once per run (the notices keep one per name), shown by ShowSettingsNotices.
void NoteWriteFailure(const AnsiString& reason) {
    // The notice is named by the file name plus " (write)", so it stays apart from a read notice
    // for the same file, and repeated write failures share one name.
    const AnsiString file = TRegistry::FileNameOf(HKEY_LOCAL_MACHINE);
    AddFileNotice(file + " (write)", "The settings could not be saved to " + file + " (" + reason +
                                         "). Changed settings are lost when the program ends.");
}

// OpenKey with true creates the key when it is missing. The result is true only when the write
// callback ran to its end without throwing.
bool WriteOrNote(TRegistry& registry, const std::function<void(TRegistry&)>& write) {
    try {
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        if (!registry.OpenKey(SettingsKey, true)) {
            NoteWriteFailure("the key " + AnsiString(SettingsKey) + " could not be created");
            return false;
        }
        write(registry);
        registry.CloseKey();
        return true;
    } catch (const std::exception& e) {
        // The key is closed on failure as on success, so the registry object never keeps it open.
        registry.CloseKey();
        NoteWriteFailure(e.what());
        return false;
    }
}
} // namespace

bool WriteRegString(TRegistry* registry, const AnsiString& name, const AnsiString& text) {
    if (name.empty()) return false;
    // The failure is shown at once, together with any other notices still pending, instead of
    // waiting for start-up.
    const bool written = WriteOrNote(*registry, [&](TRegistry& r) { r.WriteString(name, text); });
    if (!written) ShowSettingsNotices();
    return written;
}

// The leading "0" makes an empty text parse. For example, "" becomes "0" and gives 0, and "42"
// becomes "042" and gives 42. "-5" becomes "0-5", where parsing stops at '-', so the default comes
// back. "12a" and numbers too large for int also give the default.
int SettingToInt(const AnsiString& stored, int defaultValue) {
    const AnsiString text = "0" + stored;
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return defaultValue;
    return value;
}

// Language is not among the values written. Unlike WriteRegString, a failure here is only noted
// and not shown.
bool WriteSettingStrings(const TSettingStrings& s) {
    // One replacement of the settings file for all ten values.
    TRegistry settings;
    return WriteOrNote(settings, [&](TRegistry& registry) {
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
    });
}

void ShowSettingsNotices() {
    // Each notice text gets its own warning box, titled with the application's title.
    for (const AnsiString& text : TakeFileNotices())
        Application->MessageBox(text, Application->GetTitle(), MB_OK | MB_ICONWARNING);
}
