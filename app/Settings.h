// Registry settings: the program's string values under "\Software\Skarvo\", read at start-up and
// written by the exit routine. User-interface thread only.
#pragma once

#include "vcl/Classes.h"

class TRegistry;

inline constexpr const char* SettingsKey = "\\Software\\Skarvo\\";

// The value's text, or the default when the key or value is absent or on any error.
AnsiString ReadRegString(TRegistry* registry, const AnsiString& name, const AnsiString& defaultValue);
// Writes one string value, creating the key; does nothing for an empty name (false). A write that
// fails is shown to the user once per run (ShowSettingsNotices) and gives false; the program goes
// on.
bool WriteRegString(TRegistry* registry, const AnsiString& name, const AnsiString& text);

// A stored number: "0" followed by the stored text read as a decimal integer, so an empty text is 0;
// a text that is still not a decimal number gives the default.
int SettingToInt(const AnsiString& stored, int defaultValue);

// The setting strings kept while the program runs and written at exit.
struct TSettingStrings {
    AnsiString Language = "E";
    AnsiString ExpoLength;
    AnsiString ExpoDelay = "0";
    AnsiString ExpoCount = "1";
    AnsiString CapFile;
    AnsiString CapDir;
    AnsiString ColorMode = "F";
    AnsiString RedBalance = "100";
    AnsiString GreenBalance = "100";
    AnsiString BlueBalance = "100";
    AnsiString Gain = "10";
};
extern TSettingStrings SettingStrings;

// Writes the ten strings in the exit order: EXPOLENGTH, EXPODELAY, EXPOCOUNT, CAPFILE, CAPDIR,
// COLORMODE, REDBALANCE, GREENBALANCE, BLUEBALANCE, GAIN, in one replacement of the settings file.
// False when they could not be written; the failure is then noted for the user (TakeFileNotices).
bool WriteSettingStrings(const TSettingStrings& settings);

// Shows each note about a settings file that could not be read whole (platform readers note each
// file once per run: the defaults are used and the old file is kept as <name>.damaged), one
// message box per file. Start-up calls it after the settings are read.
void ShowSettingsNotices();
