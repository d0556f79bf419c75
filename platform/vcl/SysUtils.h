// Runtime helpers of the class library: Format, date and time, conversions, strings, file names,
// rounding and the common exception classes.
#pragma once

#include "vcl/Classes.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

class EConvertError : public Exception {
public:
    using Exception::Exception;
};
class EInOutError : public Exception {
public:
    using Exception::Exception;
};
class EOutOfMemory : public Exception {
public:
    using Exception::Exception;
};
class EAbort : public Exception {
public:
    using Exception::Exception;
};

// One argument of Format: an integer, an unsigned or 64-bit integer, a floating value, a string,
// a character or a pointer.
struct TVarRec {
    enum TKind { vtInteger, vtInt64, vtUInt64, vtExtended, vtString, vtChar, vtPointer, vtBoolean };
    TKind Kind;
    std::int64_t Int = 0;
    std::uint64_t UInt = 0;
    double Float = 0;
    AnsiString Str;
    const void* Ptr = nullptr;

    TVarRec(int v) : Kind(vtInteger), Int(v) {}
    TVarRec(long v) : Kind(vtInt64), Int(v) {}
    TVarRec(long long v) : Kind(vtInt64), Int(v) {}
    TVarRec(unsigned v) : Kind(vtInt64), Int(v) {}
    TVarRec(unsigned long v) : Kind(vtUInt64), UInt(v) {}
    TVarRec(unsigned long long v) : Kind(vtUInt64), UInt(v) {}
    TVarRec(double v) : Kind(vtExtended), Float(v) {}
    TVarRec(float v) : Kind(vtExtended), Float(v) {}
    TVarRec(long double v) : Kind(vtExtended), Float(static_cast<double>(v)) {}
    TVarRec(char v) : Kind(vtChar), Str(1, v) {}
    TVarRec(bool v) : Kind(vtBoolean), Int(v) {}
    TVarRec(const char* v) : Kind(vtString), Str(v ? v : "") {}
    TVarRec(const AnsiString& v) : Kind(vtString), Str(v) {}
    TVarRec(const void* v) : Kind(vtPointer), Ptr(v) {}
};

// Separators of numbers: taken from the process locale at start (a separator that is not one
// byte falls back to "." and ","); tests and callers may set them. Format's f, n, m, e and g and
// the float conversions use them. User-interface thread writes only.
struct TFormatSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    // Money (Format's m): the symbol (UTF-8), where it goes for a positive amount (0 "$1",
    // 1 "1$", 2 "$ 1", 3 "1 $") and for a negative one (0 "($1)", 1 "-$1", 2 "$-1", 3 "$1-",
    // 4 "(1$)", 5 "-1$", 6 "1-$", 7 "1$-", 8 "-1 $", 9 "-$ 1", 10 "1 $-", 11 "$ 1-", 12 "$ -1",
    // 13 "1- $", 14 "($ 1)", 15 "(1 $)"), and the decimals when the format gives none. From
    // the locale's money settings when it names a symbol.
    AnsiString CurrencyString = "$";
    BYTE CurrencyFormat = 0;
    BYTE NegCurrFormat = 1;
    BYTE CurrencyDecimals = 2;
};
extern TFormatSettings FormatSettings;

// Formats arguments the class library's way: %[index:][-][width][.precision]type with types
// d u s f e g n m p x (x and X both give upper-case hex) and %%. A width or precision may be *.
// d, u, x: precision is the least number of digits (zeros after the sign); a width written with a
// leading zero (%03d) also pads with zeros. f, n, m: precision is the decimals (default 2);
// e, g: precision is the significant digits (default 15). s: precision cuts the string. Numbers
// use the separators of FormatSettings, m its money settings too; e and g give text that reads
// back finite (e rounds toward zero, g takes 17 digits where the nearest would pass DBL_MAX).
// Integers are accepted for floating types. Widths, and the precisions of d, u and x, are bounded
// by MaxFormatWidth (written or given by *), so one specifier makes a few kilobytes at most.
// Format never throws: at a bad specifier, a missing or mismatched argument it returns the text
// made so far followed by the rest of the format as is.
inline constexpr int MaxFormatWidth = 4096;
AnsiString Format(const AnsiString& format, std::initializer_list<TVarRec> args);
AnsiString Format(const AnsiString& format, const std::vector<TVarRec>& args);
// The same text cut to maxLength characters; what lies beyond is not built.
AnsiString Format(const AnsiString& format, const std::vector<TVarRec>& args, std::size_t maxLength);

// Dates and times: days since 30 December 1899, the fraction being the time of day.
using TDateTime = double;
inline constexpr double MSecsPerDay = 86400000.0;
TDateTime Now();
TDateTime Date();
TDateTime Time();
// Throw EConvertError for out-of-range parts.
TDateTime EncodeDate(WORD year, WORD month, WORD day);
TDateTime EncodeTime(WORD hour, WORD min, WORD sec, WORD msec);
bool TryEncodeDate(WORD year, WORD month, WORD day, TDateTime& result);
bool TryEncodeTime(WORD hour, WORD min, WORD sec, WORD msec, TDateTime& result);
void DecodeDate(TDateTime dt, WORD& year, WORD& month, WORD& day);
void DecodeTime(TDateTime dt, WORD& hour, WORD& min, WORD& sec, WORD& msec);
int DayOfWeek(TDateTime dt); // 1 = Sunday
TDateTime IncHour(TDateTime dt, std::int64_t hours);
TDateTime IncMinute(TDateTime dt, std::int64_t minutes);
TDateTime IncSecond(TDateTime dt, std::int64_t seconds);
// Pattern letters: yyyy yy mmmm mmm mm m dddd ddd dd d hh h nn n ss s zzz z am/pm a/p, "/" (date
// separator "/") and ":" (time separator ":"); m or mm right after an hour means minutes; text
// in double or single quotes is copied; other characters are copied as they are.
// Dates from 0001-01-01 to 9999-12-31 only: any other value (or not a number) throws
// EConvertError. The decoding functions take such values at the nearest end of that range.
AnsiString FormatDateTime(const AnsiString& format, TDateTime dt);
AnsiString DateToStr(TDateTime dt);     // dd/mm/yyyy
AnsiString TimeToStr(TDateTime dt);     // hh:nn:ss
AnsiString DateTimeToStr(TDateTime dt); // both

// Conversions. StrToInt accepts blanks around, a sign, and $ or 0x hex; it throws
// EConvertError("'x' is not a valid integer value").
AnsiString IntToStr(int value);
AnsiString IntToStr(std::int64_t value);
AnsiString IntToHex(std::int64_t value, int digits);
int StrToInt(const AnsiString& s);
std::int64_t StrToInt64(const AnsiString& s);
int StrToIntDef(const AnsiString& s, int def);
std::int64_t StrToInt64Def(const AnsiString& s, std::int64_t def);
bool TryStrToInt(const AnsiString& s, int& value);
bool TryStrToInt64(const AnsiString& s, std::int64_t& value);
// Floating values use FormatSettings.DecimalSeparator; throws EConvertError("'x' is not a valid
// floating point value").
double StrToFloat(const AnsiString& s);
double StrToFloatDef(const AnsiString& s, double def);
bool TryStrToFloat(const AnsiString& s, double& value);
// 15 significant digits, no trailing zeros: 1.5, 100, 1E20, 1E-7. Values so near the largest
// double that 15 digits would round past it get 17 (1.7976931348623157E308), so StrToFloat
// always reads the text back.
AnsiString FloatToStr(double value);
// Pattern of 0 (digit), # (optional digit), . (decimal point), , (thousands), E+00 / E-00
// (exponent), quoted literals and up to three sections positive;negative;zero. The pattern's "."
// and "," give FormatSettings' decimal and thousand separators.
AnsiString FormatFloat(const AnsiString& format, double value);

// Strings (ASCII case rules; other bytes of UTF-8 stay as they are).
AnsiString Trim(const AnsiString& s);
AnsiString TrimLeft(const AnsiString& s);
AnsiString TrimRight(const AnsiString& s);
AnsiString UpperCase(const AnsiString& s);
AnsiString LowerCase(const AnsiString& s);
// Unicode case mapping of UTF-8 text, one character to one character (the count of characters holds).
// Appends one code point in UTF-8 (bits above 21 are dropped).
void AppendUtf8(AnsiString& out, char32_t code);
AnsiString AnsiUpperCase(const AnsiString& s);
AnsiString AnsiLowerCase(const AnsiString& s);
int CompareStr(const AnsiString& a, const AnsiString& b);
int CompareText(const AnsiString& a, const AnsiString& b);
bool SameText(const AnsiString& a, const AnsiString& b);
// Equal under Unicode case mapping.
bool AnsiSameText(const AnsiString& a, const AnsiString& b);
// Characters as the user sees them (grapheme clusters) in UTF-8 text: a letter with its combining
// marks, an emoji with its skin tone and a flag's two regional indicators count one each.
int GraphemeCount(const AnsiString& s);
// 1-based position of sub in s, 0 when absent.
int Pos(const AnsiString& sub, const AnsiString& s);
// count characters from the 1-based index (clamped to the string).
AnsiString Copy(const AnsiString& s, int index, int count);
enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
AnsiString StringReplace(const AnsiString& s, const AnsiString& from, const AnsiString& to, unsigned flags);
AnsiString QuotedStr(const AnsiString& s);

// File names, with "/" as the path delimiter.
inline constexpr char PathDelim = '/';
AnsiString ExtractFilePath(const AnsiString& fileName); // up to and including the last "/"
AnsiString ExtractFileDir(const AnsiString& fileName);  // without the trailing "/"
AnsiString ExtractFileName(const AnsiString& fileName);
AnsiString ExtractFileExt(const AnsiString& fileName); // with the dot, empty when none
AnsiString ChangeFileExt(const AnsiString& fileName, const AnsiString& extension);
AnsiString IncludeTrailingPathDelimiter(const AnsiString& path);
AnsiString ExcludeTrailingPathDelimiter(const AnsiString& path);
bool FileExists(const AnsiString& fileName); // a file that is not a directory
bool DirectoryExists(const AnsiString& path);
bool ForceDirectories(const AnsiString& path);
bool DeleteFile(const AnsiString& fileName);
bool RenameFile(const AnsiString& oldName, const AnsiString& newName);
// Replaces a file's contents atomically: writes a temporary file beside it, flushes it to disk,
// renames it over the file and flushes the folder, so a crash leaves the old or the new file,
// never half of one. A symbolic link stays: the file it leads to is replaced so, in that file's
// own folder (created when the link dangles). Returns 0, or the errno of the step that failed (the
// file is then unchanged).
int WriteFileAtomically(const AnsiString& fileName, const AnsiString& text, unsigned mode = 0644);
// Reads the whole of a regular file of at most maxBytes into text. False for anything else: an
// absent path, a folder, a FIFO or a device (opened without waiting for a writer), a larger file
// or a read error.
bool ReadRegularFile(const AnsiString& fileName, AnsiString& text, std::size_t maxBytes = 64u << 20);
// The same, telling why: 0 when read; ENOENT when nothing is at the path (or a folder on the way
// is missing or is a file); otherwise the path holds something that could not be read: EFBIG for
// a file over maxBytes, EISDIR for a folder, EINVAL for a FIFO or a device, or the errno of the
// open or read (EACCES, ELOOP, EIO...).
int ReadRegularFileStatus(const AnsiString& fileName, AnsiString& text, std::size_t maxBytes = 64u << 20);
// A short text for a status of ReadRegularFileStatus ("larger than 64 MiB", "a folder", ...).
AnsiString FileReadProblem(int status);
// Keeps what is at fileName as the first free of <fileName>.damaged, .damaged.2 ... .damaged.9,
// never overwriting a copy: a copy of the file (moveAside false) or the entry itself renamed
// (moveAside true, for what cannot be read: an unreadable or oversized file, a folder, a FIFO).
// When all nine names are taken the newest copies stay: .damaged is dropped, .damaged.2 ... .9
// move down one name and the new copy becomes .damaged.9. Returns 0 with the name used, or the
// errno of the step that failed.
int KeepDamagedFile(const AnsiString& fileName, bool moveAside, AnsiString& keptAs);
// The user's sentence on how a settings file that was not read whole is kept (KeepDamagedFile's
// names) before the first save replaces it.
AnsiString DamagedFileKeeping(const AnsiString& fileName);

// Settings files that could not be read whole. Their readers note each file once per process with
// the text for the user; the program takes the notes and shows them. Any thread.
void AddFileNotice(const AnsiString& fileName, const AnsiString& text);
std::vector<AnsiString> TakeFileNotices();
AnsiString GetCurrentDir();

// File search by pattern: "folder/name*?" with * and ? matching in the name part only. Matches
// come in name order (byte order), "." and ".." included for a pattern that matches them. The
// attribute filter is accepted for callers and ignored: every entry counts. 0 when an entry was
// found, else an errno-style value (ENOENT).
inline constexpr int faAnyFile = 0x3F;
struct TSearchRec {
    AnsiString Name;
    bool Directory = false;
    AnsiString Folder;               // the folder searched, with its trailing "/"
    std::vector<AnsiString> Pending; // the matches not handed out yet (last first)
};
int FindFirst(const AnsiString& pattern, int attr, TSearchRec& rec);
int FindNext(TSearchRec& rec);
void FindClose(TSearchRec& rec);

// Nearest integer with ties to the even one (0.5 -> 0, 1.5 -> 2, -2.5 -> -2); values beyond the
// type's range are clamped and NaN gives 0. Trunc drops the fraction.
int Round(double value);
std::int64_t Round64(double value);
int Trunc(double value);
std::int64_t Trunc64(double value);
double Frac(double value);
double Int(double value);
