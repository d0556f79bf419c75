// Language files and interface texts: the key and value tables, the line parser, Translate, the
// texts the interface applies and the language switchers of the main window's Language menu.
//
// User-interface thread only.
#pragma once

#include "vcl/Classes.h"
#include "vcl/Controls.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TComponent;

// The key and value tables: entry i of one belongs to entry i of the other. Keys are stored trimmed
// and upper-cased, values trimmed; LanguageCount entries are in use.
inline constexpr int MaxLanguageEntries = 256;
extern AnsiString LanguageKeys[MaxLanguageEntries];
extern AnsiString LanguageValues[MaxLanguageEntries];
extern std::int32_t LanguageCount;

// A language file is a few kilobytes; longer lines are skipped and reading stops after this much.
inline constexpr std::size_t MaxLanguageLineLength = 1024;
inline constexpr std::size_t MaxLanguageFileSize = 1024 * 1024;

// Adds at most one entry: the text before any "#", split at the first "="; nothing for an empty key
// or value, for a key already present (the first definition wins) or when the tables are full.
void ParseLanguageLine(const AnsiString& line);
// Clears the tables and loads the named file from the program's folder; true when a line beginning
// with END was reached. A missing file loads nothing and gives false.
bool LoadLanguage(const AnsiString& fileName);
// The same for a file given by path. Only regular files are read. A file that is not valid UTF-8 is
// read as Windows-1252.
bool LoadLanguageFile(const AnsiString& path);
// The longest text a recorder status may show. A language text for the status bar that could
// make more (wide fields such as %0:1048575d, or many fields) is cut between its pieces to the
// longest start that fits for any arguments of its kinds (wideArgs: true for a 64-bit integer,
// false for a 32-bit one; none for a plain text), so no longer text is ever built.
inline constexpr std::size_t MaxStatusTextLength = 256;
AnsiString FitStatusFormat(const AnsiString& format, const std::vector<bool>& wideArgs);
// The value of the key; when the key is missing, shows "Key not found " + key and gives "UNDEF:" + key.
AnsiString Translate(const AnsiString& key);

// Whether the bytes are valid UTF-8, and the conversion of Windows-1252 text to UTF-8.
bool IsValidUtf8(const std::string& bytes);
AnsiString Windows1252ToUtf8(const std::string& bytes);

// The texts that the interface keeps for later use, English until a language is applied.
struct TInterfaceTexts {
    AnsiString CameraConnecting = "Connecting to the camera...";
    AnsiString CameraConnected = "Camera connected";
    AnsiString NoCameraError = "No camera found... Program Ending";
    // The two captions of the count button (frames or seconds), for the button to pick from.
    AnsiString LblCount = "Count";
    AnsiString LblDuration = "Duration";
    // Kept texts, shown nowhere.
    AnsiString Warning;
    AnsiString Overwrite;
    AnsiString SetFitFile;
    AnsiString AviNameError;
    AnsiString FitNameError;
    AnsiString About;
    AnsiString MinimalExposureTime;
    AnsiString WinCapImage;
    AnsiString WinCapAvi;
    AnsiString BtnStopCapture;
};
extern TInterfaceTexts InterfaceTexts;

// The keys the interface looks up, in order of application (some keys serve several targets).
std::vector<AnsiString> InterfaceKeys();
// Translates every key once (one message per missing key) and hands each text to its targets: captions of the
// main window's components (found by name on mainWindow), captions of the tool windows that exist (found by
// class among the screen's forms), the dark-frame prompts, the recorder's texts and formats, the
// recording messages and InterfaceTexts. Targets that do not exist are skipped.
void ApplyInterfaceTexts(TComponent* mainWindow);
// The language texts whose window, component or text property is not there (with the main window
// and the tool windows that exist now): "KEY: TClass.Name (why)", one per target. Empty when every
// text has its control.
std::vector<AnsiString> UnreachedInterfaceTargets(TComponent* mainWindow);
// Width in pixels of a caption in the control's font, on one line.
int CaptionTextWidth(const TControl* control, const AnsiString& text);
// ApplyInterfaceTexts, then LANGUAGE := letter, in memory and in the registry.
void SetInterface(TComponent* mainWindow, char letter);

// One row of the Language menu.
struct TLanguageRow {
    const char* MenuItem; // name of the menu item on the main window
    const char* Caption;
    const char* FileName;
    char Letter; // stored in LANGUAGE
};
inline constexpr int LanguageRowCount = 10;
extern const TLanguageRow LanguageRows[LanguageRowCount];
// The row of the stored LANGUAGE value's first letter; English for any other value.
const TLanguageRow& LanguageForSetting(const AnsiString& stored);
// A switcher: loads the row's file, applies the texts to mainWindow, stores the letter in
// LANGUAGE (memory and registry) and checks the row's menu item.
void SwitchLanguage(TComponent* mainWindow, const TLanguageRow& row);
