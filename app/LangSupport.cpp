// Language files: parser, lookup, the interface texts and the language switchers.
#include "LangSupport.h"

#include "AVIExport.h"
#include "DarkFrame.h"
#include "Histogram.h"
#include "Main.h"
#include "Recording.h"
#include "Settings.h"
#include "kernel/Kernel.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"
#include "vcl/Registry.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

// Parallel tables: only the first LanguageCount entries are valid, and keys are stored upper-case.
AnsiString LanguageKeys[MaxLanguageEntries];
AnsiString LanguageValues[MaxLanguageEntries];
std::int32_t LanguageCount = 0;
TInterfaceTexts InterfaceTexts;

// clang-format off
const TLanguageRow LanguageRows[LanguageRowCount] = {
    {"English1",      "English",    "ENGLISH.LNG",   'E'},
    {"French1",       "Français",   "FRANCAIS.LNG",  'F'},
    {"Nederlands1",   "Nederlands", "DUTCH.LNG",     'N'},
    {"Deutsch1",      "Deutsch",    "DEUTSCH.LNG",   'G'},
    {"Italiano1",     "Italiano",   "ITALIANO.LNG",  'I'},
    {"Espaol1",       "Español",    "SPANISH.LNG",   'S'},
    {"Danish1",       "Danish",     "DANISH.LNG",    'X'},
    {"Norwegian1",    "Norwegian",  "NORWEGIAN.LNG", 'O'},
    {"Swedish1",      "Swedish",    "SWEDISH.LNG",   'Y'},
    {"UserLanguage1", "Chinese",    "CHINESE.LNG",   'U'},
};
// clang-format on

// ---------------------------------------------------------------------------------------------
// Parser and lookup

void ParseLanguageLine(const AnsiString& line) {
    // Everything from the first '#' is dropped, so a value cannot contain '#'. Example: "  m_file
    // = &File # menu" stores key M_FILE with value &File.
    const AnsiString text = line.substr(0, line.find('#'));
    const std::size_t equals = text.find('=');
    if (equals == AnsiString::npos) return;
    const AnsiString key = UpperCase(Trim(text.substr(0, equals)));
    const AnsiString value = Trim(text.substr(equals + 1));
    // A line with an empty key or an empty value adds nothing.
    if (key.empty() || value.empty()) return;
    // The first occurrence of a key wins, and later duplicates are ignored.
    for (int i = 0; i < LanguageCount; ++i)
        if (LanguageKeys[i] == key) return;
    // A file with more keys than the tables hold: the further keys are ignored.
    if (LanguageCount >= MaxLanguageEntries) return;
    LanguageKeys[LanguageCount] = key;
    LanguageValues[LanguageCount] = value;
    ++LanguageCount;
}

// Rejects stray continuation bytes and lead bytes from 0xF8 up (both fall to the last branch). It
// also rejects truncated sequences, overlong forms, surrogates and code points above 0x10FFFF.
// Example: C0 80 decodes to 0, below 0x80, so it is rejected as overlong.
bool IsValidUtf8(const std::string& bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        std::uint32_t code = 0;
        std::uint32_t least = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
            least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
            least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
            least = 0x10000;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra, which must be below n. A three-byte lead
        // at n − 2, for instance, fails here.
        if (i + static_cast<std::size_t>(extra) >= n) return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char t = s[i + static_cast<std::size_t>(k)];
            if ((t & 0xC0) != 0x80) return false;
            code = (code << 6) | (t & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// Bytes below 0x80 and from 0xA0 up keep their value as code point. All results stay below
// 0x10000, so at most three bytes are written per input byte. Example: 0xE9 becomes C3 A9.
AnsiString Windows1252ToUtf8(const std::string& bytes) {
    // 0x80..0x9F; the five unassigned codes become U+FFFD.
    static constexpr std::uint16_t High[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    AnsiString out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        const std::uint32_t code = c >= 0x80 && c < 0xA0 ? High[c - 0x80] : c;
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

bool LoadLanguageFile(const AnsiString& path) {
    // Cleared first: a failed load leaves an empty table, and every Translate then takes its
    // not-found path.
    LanguageCount = 0;
    std::error_code error;
    // Only a regular file: a folder or a pipe of that name must not block start-up.
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    // If the size cannot be read, the error turns the read into one of limit + 1 bytes.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // One byte past the limit tells a file cut there from one that ends there.
    std::string bytes(
        error ? MaxLanguageFileSize + 1 : std::min<std::uintmax_t>(size, MaxLanguageFileSize) + 1, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    if (bytes.size() > MaxLanguageFileSize) {
        // Cut: keep whole lines only.
        bytes.resize(MaxLanguageFileSize);
        const std::size_t last = bytes.rfind('\n');
        // With no newline inside the limit, nothing is kept.
        bytes.resize(last == std::string::npos ? 0 : last + 1);
    }
    // A leading UTF-8 byte-order mark is dropped before the encoding check.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    // Any invalid sequence makes the whole file read as Windows-1252, while plain ASCII passes
    // unchanged.
    const AnsiString text = IsValidUtf8(bytes) ? AnsiString(std::move(bytes)) : Windows1252ToUtf8(bytes);

    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == AnsiString::npos) end = text.size();
        std::size_t length = end - start;
        // Accepts both LF and CRLF line ends.
        if (length > 0 && text[start + length - 1] == '\r') --length;
        const AnsiString line = text.substr(start, length);
        start = end + 1;
        // An over-long line is skipped, yet it is still tested for END.
        if (line.size() <= MaxLanguageLineLength) ParseLanguageLine(line);
        // The test is on the first three characters, case-blind and before trimming. "ending" ends
        // the file, but " END" does not, and an END line is parsed before it stops the read.
        if (UpperCase(line.substr(0, 3)) == "END") return true;
    }
    // Reaching the end without an END line returns false, but the keys read so far stay loaded.
    return false;
}

bool LoadLanguage(const AnsiString& fileName) {
    // The file name is joined straight onto the program folder.
    return LoadLanguageFile(ProgramFolder() + fileName);
}

// The comparison is exact, so callers must pass upper-case keys. Each miss shows a message box and
// returns "UNDEF:" plus the key.
AnsiString Translate(const AnsiString& key) {
    for (int i = 0; i < LanguageCount; ++i)
        if (LanguageKeys[i] == key) return LanguageValues[i];
    Application->MessageBox("Key not found " + key, Application->GetTitle(), MB_OK);
    return "UNDEF:" + key;
}

// ---------------------------------------------------------------------------------------------
// Status texts

namespace {
// The pieces of a format: a literal character, "%%", or one field up to its type letter (a field
// that never ends runs to the end of the text).
std::vector<std::size_t> PieceEnds(const AnsiString& format) {
    // Example: "A%5dB%%" gives ends 1, 4, 5, 7. The field %5d runs to its type letter 'd', since
    // '5' is not one.
    std::vector<std::size_t> ends;
    std::size_t i = 0;
    while (i < format.size()) {
        if (format[i] != '%') {
            ++i; // a character of several bytes stays whole
            while (i < format.size() && (static_cast<unsigned char>(format[i]) & 0xC0) == 0x80)
                ++i;
        } else if (i + 1 < format.size() && format[i + 1] == '%') {
            i += 2;
        } else {
            i = format.find_first_of("dDuUsSfFeEgGnNmMpPxX", i + 1);
            i = i == AnsiString::npos ? format.size() : i + 1;
        }
        ends.push_back(i);
    }
    return ends;
}

// The longest text the format makes for arguments of these kinds, cut just past the limit.
std::size_t LongestText(const AnsiString& format, const std::vector<bool>& wide, std::size_t limit) {
    // Each argument kind is tried with -1 and both 64-bit extremes; narrow arguments are clamped
    // to the int range. The result is the longest output over the three samples.
    std::size_t longest = 0;
    for (const std::int64_t sample : {std::int64_t{-1}, std::int64_t{INT64_MIN}, std::int64_t{INT64_MAX}}) {
        std::vector<TVarRec> args;
        for (const bool w : wide)
            args.emplace_back(
                w ? TVarRec(static_cast<long long>(sample))
                  : TVarRec(static_cast<int>(std::clamp<std::int64_t>(sample, INT_MIN, INT_MAX))));
        // Asking for at most limit + 1 characters is enough to tell a fit from an overflow.
        longest = std::max(longest, Format(format, args, limit + 1).size());
    }
    return longest;
}
} // namespace

// With no arguments the text is shown verbatim, so it is cut at a piece end. A multi-byte
// character or a "%%" is never split. Example: with a limit of 5 and ends 1, 4, 5, 7, the first 5
// bytes are kept.
AnsiString FitStatusFormat(const AnsiString& format, const std::vector<bool>& wideArgs) {
    if (wideArgs.empty()) { // shown as it is
        std::size_t end = 0;
        for (const std::size_t e : PieceEnds(format)) {
            if (e > MaxStatusTextLength) break;
            end = e;
        }
        return format.size() <= MaxStatusTextLength ? format : format.substr(0, end);
    }
    // A format whose longest output fits is returned unchanged.
    if (LongestText(format, wideArgs, MaxStatusTextLength) <= MaxStatusTextLength) return format;
    // Each piece adds to the text, so the first prefix that is too long ends the search.
    std::size_t fits = 0;
    for (const std::size_t end : PieceEnds(format)) {
        if (LongestText(format.substr(0, end), wideArgs, MaxStatusTextLength) > MaxStatusTextLength) break;
        fits = end;
    }
    // If even the first piece is too long, the result is empty.
    return format.substr(0, fits);
}

// ---------------------------------------------------------------------------------------------
// Interface texts

namespace {

// Sets a string property ("Caption", "Text") through the class's property table; nothing when the
// component is absent or has no such property.
void SetTextProperty(TComponent* component, const char* property, const AnsiString& text) {
    if (!component) return;
    const TPropInfo* info = component->ClassType()->FindProp(property);
    // Only string properties that can be written are set; any other kind is skipped without
    // notice.
    if (!info || info->Kind != pkString || !info->Write) return;
    info->Write(component, TPropValue::String(text), nullptr);
}

// The first of the screen's forms of the class, or nullptr.
TCustomForm* FindToolWindow(const char* className) {
    // Screen may not exist yet during start-up. The class name must match exactly.
    if (!Screen) return nullptr;
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (Screen->GetForm(i)->ClassName() == className) return Screen->GetForm(i);
    return nullptr;
}

// Where one text goes. Window and Name say which component a check must find (Window "TForm1": the
// main window; no Window: a text the program keeps in memory).
struct TTarget {
    // Apply does the setting. Window, Name and Property are read only by
    // UnreachedInterfaceTargets, which skips targets without a Window.
    std::function<void(TComponent* main, const AnsiString& text)> Apply;
    const char* Window = nullptr;
    const char* Name = nullptr;
    const char* Property = "Caption";
};

// Caption of a component of the main window.
TTarget MainCaption(const char* name) {
    return {[name](TComponent* main, const AnsiString& text) {
                // With no main window the row does nothing.
                if (main) SetTextProperty(main->FindComponent(name), "Caption", text);
            },
            "TForm1", name};
}

// Caption of a tool window, or a property of one of its components.
TTarget WindowText(const char* className, const char* name = nullptr, const char* property = "Caption") {
    return {[=](TComponent*, const AnsiString& text) {
                // The window is looked up on each apply, so a tool window created later gets its
                // text only on the next apply.
                TCustomForm* window = FindToolWindow(className);
                if (!window) return;
                SetTextProperty(name ? window->FindComponent(name) : window, property, text);
            },
            className, name, property};
}

TTarget Store(AnsiString& field) {
    // Captures the field by reference; each field given here is a global or a member of a global.
    return {[&field](TComponent*, const AnsiString& text) { field = text; }};
}

// A recorder status text or format, fitted to a status bar (args: the kinds of its arguments).
TTarget Recorder(AnsiString TAVIExport::*field, std::initializer_list<bool> args = {}) {
    // true marks a 64-bit argument. Without an export thread the text is dropped until the next
    // apply.
    const std::vector<bool> kinds(args);
    return {[field, kinds](TComponent*, const AnsiString& text) {
        if (ExportThread) ExportThread->*field = FitStatusFormat(text, kinds);
    }};
}

struct TInterfaceRow {
    const char* Key;
    TTarget Target;
};

// Every key and its target, in the order of application.
const std::vector<TInterfaceRow>& InterfaceRows() {
    // Built once, on first use. Rows apply in order: a later row for the same component wins, so
    // MNU_CAPLOC, MNU_BASNAM and MNU_HFLIP override CAPTURELOCATION, CAPTUREFILENAME and M_FLIP. A
    // key may feed several rows, as ABOUT does three.
    static const std::vector<TInterfaceRow> rows = {
        {"M_FILE", MainCaption("File1")},
        {"M_EXIT", MainCaption("Exit1")},
        {"M_COLOR", MainCaption("ColorCamera1")},
        {"M_CAMERA", MainCaption("CameraSetup1")},
        {"M_CAPTURE", MainCaption("CaptureFiles1")},
        {"M_FLIP", MainCaption("HorizontalFlip1")},
        {"M_ZOOM", MainCaption("ZOOM1")},
        {"M_TIMESTAMP", MainCaption("AddDateTime1")},
        {"M_TIMESTAMP_VISIBLE", MainCaption("Visible1")},
        {"M_TIMESTAMP_CONFIG", MainCaption("Configure1")},
        {"M_LANGUAGE", MainCaption("Language1")},
        {"ABOUT", MainCaption("ABOUT1")},
        {"FRM_HISTO", MainCaption("Histogram1")},
        {"FRM_HISTO", WindowText("THistogramForm")},
        {"MSG_COVERCAMERA", Store(CoverCameraText)},
        {"MSG_UNCOVERCAMERA", Store(UncoverCameraText)},
        {"WARNING", Store(InterfaceTexts.Warning)},
        {"OVERWRITE", Store(InterfaceTexts.Overwrite)},
        {"SETAVIFILE", Store(RecordingTexts.SetAviFile)},
        {"SETFITFILE", Store(InterfaceTexts.SetFitFile)},
        {"AVIERROR", Store(RecordingTexts.AviError)},
        {"WRITEERROR", Store(RecordingTexts.WriteError)},
        {"LOWMEMORY", Store(RecordingTexts.LowMemory)},
        {"FILEREMOVED", Store(RecordingTexts.FileRemoved)},
        {"AVINAMEERROR", Store(InterfaceTexts.AviNameError)},
        {"FITNAMEERROR", Store(InterfaceTexts.FitNameError)},
        {"CAMERA_CONNECTING", Store(InterfaceTexts.CameraConnecting)},
        {"CAMERA_CONNECTED", Store(InterfaceTexts.CameraConnected)},
        {"ABOUT", Store(InterfaceTexts.About)},
        {"MINIMAL_EXPOSURE_TIME", Store(InterfaceTexts.MinimalExposureTime)},
        {"NO_CAMERA_ERROR", Store(InterfaceTexts.NoCameraError)},
        {"LBL_GAIN", MainCaption("LblGain")},
        {"LBL_RODDIER", MainCaption("Roddier")},
        {"WIN_RODDIER", WindowText("TRoddier")},
        {"WIN_RODREFCOLOR", WindowText("TRoddier", "Label3")},
        {"WIN_RODCIRWIDTH", WindowText("TRoddier", "Label4")},
        {"WIN_RODCIRSIZE", WindowText("TRoddier", "Label2")},
        {"WIN_RODSIZECHECK", WindowText("TRoddier", "Label5")},
        {"WIN_RODPOINTA", WindowText("TRoddier", "Label1")},
        {"WIN_RODPOINTB", WindowText("TRoddier", "Label6")},
        {"WIN_RODPOINTC", WindowText("TRoddier", "Label7")},
        {"WIN_RODUSEREF", WindowText("TRoddier", "AdvGlassButton1")},
        {"WIN_ROD_SHOWSIZE", WindowText("TRoddier", "CheckBox1")},
        {"SAVE_FRAME", Recorder(&TAVIExport::SaveFrameText)},
        {"FRAMES_LEFT", Recorder(&TAVIExport::FramesLeftFormat, {false})},
        {"MEMORYLEFT", Recorder(&TAVIExport::MemoryLeftFormat, {true})},
        {"CAPTURING", Recorder(&TAVIExport::CapturingText)},
        {"WRITING_RECORDING", Recorder(&TAVIExport::WritingText)},
        {"SECONDSLEFT", Recorder(&TAVIExport::SecondsLeftFormat, {true, false})},
        {"CAPTURELOCATION", MainCaption("SetCaptureLocation1")},
        {"CAPTUREFILENAME", MainCaption("SetCaptureFilename1")},
        {"ABOUT", WindowText("TAboutBox")},
        {"WIN_CAPIMAGE", Store(InterfaceTexts.WinCapImage)},
        {"WIN_CAPAVI", Store(InterfaceTexts.WinCapAvi)},
        {"WIN_FOCUS", WindowText("TFocusForm")},
        {"WIN_OVERLAY", WindowText("TConfText")},
        {"BTN_FONT", WindowText("TConfText", "Button3")},
        {"BTN_OK", WindowText("TConfText", "Button1")},
        {"BTN_STOP_CAPTURE", Store(InterfaceTexts.BtnStopCapture)},
        {"FRM_SETTINGS", MainCaption("resolution")},
        {"FRM_EXPOSURE", MainCaption("GroupBox2")},
        {"FRM_DATETIME_FORMAT", WindowText("TConfText", "RadioGroup1")},
        {"LBL_LENGTH", MainCaption("Label2")},
        {"LBL_DELAY", MainCaption("Label3")},
        {"LBL_DARKFRAME", MainCaption("darks")},
        // The count button picks one of the two by its mode.
        {"LBL_COUNT", Store(InterfaceTexts.LblCount)},
        {"LBL_DURATION", Store(InterfaceTexts.LblDuration)},
        {"LBL_PREFIX", WindowText("TConfText", "Label2")},
        {"LBL_BACKGROUND", WindowText("TConfText", "Label3")},
        {"LBL_HOUROFFSET", WindowText("TConfText", "Label4")},
        {"LBL_WIDEVIEW", WindowText("THistogramForm", "CheckBox1")},
        {"LBL_OBJECTONLY", WindowText("THistogramForm", "CheckBox2")},
        {"BASENAME", WindowText("TForm5", "Label1")},
        {"FILETYPE", WindowText("TForm5", "FileType")},
        {"B_OK", WindowText("TForm5", "Button1")},
        {"B_CANCEL", WindowText("TForm5", "Button2")},
        {"MNU_MEAS", WindowText("TForm8")},
        {"FLD_MEASTYPE", WindowText("TForm8", "RG")},
        {"FLD_FOCLEN", WindowText("TForm8", "LUEdit2", "Text")},
        {"MNU_CAPLOC", MainCaption("SetCaptureLocation1")},
        {"MNU_BASNAM", MainCaption("SetCaptureFilename1")},
        {"MNU_IRIS", MainCaption("IRIS")},
        {"MNU_HFLIP", MainCaption("HorizontalFlip1")},
    };
    return rows;
}

} // namespace

// Keys come in row order, repeats included.
std::vector<AnsiString> InterfaceKeys() {
    std::vector<AnsiString> keys;
    for (const TInterfaceRow& row : InterfaceRows())
        keys.emplace_back(row.Key);
    return keys;
}

void ApplyInterfaceTexts(TComponent* mainWindow) {
    std::map<AnsiString, AnsiString> texts;
    for (const TInterfaceRow& row : InterfaceRows()) {
        auto found = texts.find(row.Key);
        // Each key is translated once, so a missing key raises one message box however many rows
        // use it.
        if (found == texts.end()) found = texts.emplace(row.Key, Translate(row.Key)).first;
        row.Target.Apply(mainWindow, found->second);
    }
}

int CaptionTextWidth(const TControl* control, const AnsiString& text) {
    // A 1×1 bitmap with the control's font measures the text in pixels without drawing on the
    // control itself.
    TBitmap probe;
    probe.SetSize(1, 1);
    probe.GetCanvas()->GetFont()->Assign(control->GetFont());
    return probe.GetCanvas()->TextWidth(text);
}

// Rows without a Window are skipped. Each failure names key and place, for example "LBL_WIDEVIEW:
// THistogramForm.CheckBox1 (no such window)" when that window does not exist yet.
std::vector<AnsiString> UnreachedInterfaceTargets(TComponent* mainWindow) {
    std::vector<AnsiString> missing;
    for (const TInterfaceRow& row : InterfaceRows()) {
        const TTarget& t = row.Target;
        if (!t.Window) continue;
        const AnsiString where =
            AnsiString(row.Key) + ": " + t.Window + (t.Name ? AnsiString(".") + t.Name : "");
        TComponent* window = AnsiString(t.Window) == "TForm1" ? mainWindow : FindToolWindow(t.Window);
        if (!window) {
            missing.push_back(where + " (no such window)");
            continue;
        }
        TComponent* component = t.Name ? window->FindComponent(t.Name) : window;
        if (!component) {
            missing.push_back(where + " (no such component)");
            continue;
        }
        const TPropInfo* info = component->ClassType()->FindProp(t.Property);
        if (!info || info->Kind != pkString || !info->Write)
            missing.push_back(where + " (no text property " + t.Property + ")");
    }
    return missing;
}

void SetInterface(TComponent* mainWindow, char letter) {
    // The order matters. The new captions are set first, then the histogram window is resized to
    // their widths. The count mode is shown after the stored texts have changed.
    ApplyInterfaceTexts(mainWindow);
    if (HistogramForm) HistogramForm->Relayout();
    if (auto* form = dynamic_cast<TForm1*>(mainWindow)) form->ShowCountMode();
    // Only the letter is stored, as a one-character string.
    SettingStrings.Language = AnsiString(1, letter);
    TRegistry registry;
    WriteRegString(&registry, "LANGUAGE", SettingStrings.Language);
}

// Matches the first character against each row's letter. Example: "G" selects Deutsch, while an
// empty or unknown value falls back to English.
const TLanguageRow& LanguageForSetting(const AnsiString& stored) {
    if (!stored.empty())
        for (const TLanguageRow& row : LanguageRows)
            if (row.Letter == stored[0]) return row;
    return LanguageRows[0];
}

void SwitchLanguage(TComponent* mainWindow, const TLanguageRow& row) {
    // The load's result is ignored; a missing file leaves every key on Translate's not-found path.
    LoadLanguage(row.FileName);
    SetInterface(mainWindow, row.Letter);
    if (mainWindow)
        if (auto* item = dynamic_cast<TMenuItem*>(mainWindow->FindComponent(row.MenuItem)))
            item->SetChecked(true);
}

// ---------------------------------------------------------------------------------------------
// The main window's Language menu

void TForm1::SetInterface(char letter) {
    ::SetInterface(this, letter);
}

// Each handler's index must match the order of LanguageRows.
void TForm1::English1Click(TObject*) {
    SwitchLanguage(this, LanguageRows[0]);
}
void TForm1::French1Click(TObject*) {
    SwitchLanguage(this, LanguageRows[1]);
}
void TForm1::Nederlands1Click(TObject*) {
    SwitchLanguage(this, LanguageRows[2]);
}
void TForm1::Deutsch1Click(TObject*) {
    SwitchLanguage(this, LanguageRows[3]);
}
void TForm1::Italiano1Click(TObject*) {
    SwitchLanguage(this, LanguageRows[4]);
}
void TForm1::Espaol1Click(TObject*) {
    SwitchLanguage(this, LanguageRows[5]);
}
void TForm1::Danish1Click(TObject*) {
    SwitchLanguage(this, LanguageRows[6]);
}
void TForm1::Norwegian1Click(TObject*) {
    SwitchLanguage(this, LanguageRows[7]);
}
void TForm1::Swedish1Click(TObject*) {
    SwitchLanguage(this, LanguageRows[8]);
}
void TForm1::UserLanguage1Click(TObject*) {
    SwitchLanguage(this, LanguageRows[9]);
}
