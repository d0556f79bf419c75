// The recorder TAVIExport with numbered file names, the split AVI output and the FITS and BMP writers.
//
// Everything here runs on the user-interface thread: the recorder is a thread object that is never
// started, and its per-frame step is called from the main window's WM_RECORDFRAME handler.
#pragma once

#include "kernel/WinTypes.h"
#include "vcl/Graphics.h"
#include "vcl/Thread.h"

#include <cstddef>
#include <cstdint>
#include <functional>

class TStatusPanel;
class TVideoCapture;
struct ImageLst;

// ---------------------------------------------------------------------------------------------
// Numbered file names

// Numbers without zero padding (the IRIS menu item copies its check mark here).
extern std::uint8_t IrisNumbering;
// Base + extension of the last NumberedFileName call and the number it returned.
extern AnsiString LastFileKey;
extern std::int32_t LastFileNumber;

// base + "_" + number + extension, with the first number not in use, starting from the number the
// last call with the same base and extension returned (else 0). Five digits at least unless IRIS
// numbering is on. base is the capture folder + "/" + base name.
AnsiString NumberedFileName(const AnsiString& base, const AnsiString& extension);

// ---------------------------------------------------------------------------------------------
// AVI library, bound by name ("avi_utils.DLL") at the first AVI recording. Tests may put stand-ins
// into AviEntries; LoadAviDll then keeps them.

using TCreateAviEntry = std::intptr_t (*)(const char* fileName, HBITMAP templateBitmap);
// AddAviFrame answers 1 when the frame is on disk; CloseAvi the number of frames the file kept.
using TAddAviFrameEntry = int (*)(std::intptr_t avi, HBITMAP bitmap);
using TCloseAviEntry = int (*)(std::intptr_t avi);
// Writes at most maxBytes more of a frame: 1 whole on disk, 2 more to come (same bitmap), 0 failed.
using TAddAviFramePartEntry = int (*)(std::intptr_t avi, HBITMAP bitmap, std::uint32_t maxBytes);
struct TAviEntries {
    TCreateAviEntry CreateAvi = nullptr;
    TAddAviFrameEntry AddAviFrame = nullptr;
    TCloseAviEntry CloseAvi = nullptr;
    // Optional: without it a frame goes in one write.
    TAddAviFramePartEntry AddAviFramePart = nullptr;
};
extern TAviEntries AviEntries;
// Binds the three entries unless all are bound already; false when the library or an entry is missing.
bool LoadAviDll();

// A frame goes to an AVI file in parts of this many bytes, so its write can stop between two.
inline constexpr std::uint32_t AviSliceBytes = 256 * 1024;

// Bytes of frame data in the current AVI file; a new file starts once it has passed the limit.
extern std::int64_t AviBytes;
inline constexpr std::int64_t AviSplitLimit = 2097152000;

// Outcome of writing one queued frame.
// wrSkipped: a frame of another size than the recording's (or an empty one) was dropped uncounted.
// wrFailed: the frame could not be written and the recording must end.
// wrPaused: part of the frame is on disk; it stays queued and the next write goes on with it.
enum TWriteResult { wrQueueEmpty, wrWritten, wrSkipped, wrFailed, wrPaused };

// ---------------------------------------------------------------------------------------------
// FITS and BMP writers. A FITS header is built in memory, card by card, 80 bytes each.

// Key left-justified in columns 1-8, "= " in 9-10, the value right-justified in 11-30 (its first ","
// becomes "."), blanks to column 80.
void WriteFitsCard(AnsiString& header, const AnsiString& key, const AnsiString& value);
// "END" and 77 blanks.
void WriteFitsEnd(AnsiString& header);
// count × 80 blanks.
void WriteFitsBlanks(AnsiString& header, int count);
// Writes a FITS file of 8-bit pixels from 24-bit rows (blue, green, red): bottomRow is the start of the
// image's bottom row, rowStep the bytes from one row to the next one up. Mono: one plane of the blue
// bytes; colour: the red, green and blue planes. False when the file could not be written completely,
// or when stop (asked between bands of rows) answered true.
bool WriteFitsImage(const AnsiString& fileName, const BYTE* bottomRow, std::ptrdiff_t rowStep, int width,
                    int rows, bool colour, const std::function<bool()>& stop = nullptr);
// One FITS file of the 24-bit bitmap under the next numbered ".FIT" name. False when it could not
// be written whole (or stop answered true); no cut-off file is left then.
bool WriteFitsFrame(const AnsiString& basePath, TBitmap& bitmap, bool colour,
                    const std::function<bool()>& stop = nullptr);
// A BMP file goes to disk in bands of this many bytes, so its write can stop between two.
inline constexpr std::size_t BmpBandBytes = 256 * 1024;

// A FITS or BMP file written band by band: its write can stop between two bands and go on later from
// where it stopped, the file open meanwhile. A file begun and not written whole is removed, at the
// latest when the object goes. The pixels it was begun with must stay in place until the file is
// whole. User-interface thread.
class TBandFile {
public:
    TBandFile() = default;
    ~TBandFile();
    TBandFile(const TBandFile&) = delete;
    TBandFile& operator=(const TBandFile&) = delete;

    // Creates the file and writes its header: FITS of 24-bit rows as WriteFitsImage takes them, FITS
    // of a 24-bit bitmap, or the BMP file of a bitmap. False when it could not be created or its
    // header not written; no file is left then. A file still open is removed first.
    bool BeginFits(const AnsiString& name, const BYTE* bottomRow, std::ptrdiff_t rowStep, int width, int rows,
                   bool colour);
    bool BeginFits(const AnsiString& name, TBitmap& bitmap, bool colour);
    bool BeginBmp(const AnsiString& name, TBitmap& bitmap);
    // Writes band after band: wrWritten once the file is whole and closed, wrPaused when pause (asked
    // between two bands, never before the first of the call) answered true, wrFailed when a write
    // failed (the file is removed) or none is open.
    TWriteResult Continue(const std::function<bool()>& pause);
    // Closes and removes a file begun and not yet whole.
    void Abandon();
    bool Open() const { return fd_ >= 0; }

private:
    bool Create(const AnsiString& name, const void* header, std::size_t bytes);
    bool WriteBand(std::size_t band);
    // FITS: the zeros that fill the data to whole blocks.
    bool WritePadding();

    bool fits_ = false;
    int fd_ = -1;
    AnsiString name_;
    std::size_t band_ = 0, bands_ = 0, headerBytes_ = 0;
    // The pixels: FITS rows from the bottom one up, or the BMP file's bytes after its header.
    const BYTE* pixels_ = nullptr;
    std::ptrdiff_t rowStep_ = 0;
    int width_ = 0, rows_ = 0, bandRows_ = 0;
    bool colour_ = false;
    std::size_t imageBytes_ = 0;
};
// Saves the bitmap as a BMP file (the bytes TBitmap::SaveToFile writes) under the next numbered
// ".BMP" name. False when it could not be created or written whole, or when stop (asked between
// bands) answered true; no cut-off file is left then.
bool WriteBmpFrame(const AnsiString& basePath, TBitmap& bitmap, const std::function<bool()>& stop = nullptr);

// The 24-bit bitmap every recorded frame is converted into (created by TAVIExport::Initialize).
extern TBitmap* WorkBitmap;

// ---------------------------------------------------------------------------------------------
// The recorder

// Output types.
inline constexpr std::int32_t ffAvi = 1;
inline constexpr std::int32_t ffFits = 2;
inline constexpr std::int32_t ffSer = 3;
inline constexpr std::int32_t ffBmp = 4;

// FramesToGo modes besides a positive count.
inline constexpr std::int32_t UntilStopped = -10;
inline constexpr std::int32_t UntilEndTick = -11;

// OutputState values besides an open AVI handle.
inline constexpr std::intptr_t osIdle = -1;
inline constexpr std::intptr_t osFilePerFrame = -2;
inline constexpr std::intptr_t osSerOpen = -3;

// What the recorder does to the main window's capture button when a recording ends.
struct TCaptureButtonHooks {
    std::function<void()> Release;             // Down := false
    std::function<void()> ShowPictureDisabled; // Picture := PictureDisabled
};

// Why a recording ends; each cause but reExit and the plain ends says so in a message.
enum TRecordingEnd {
    reStopped,     // the capture button or a camera control: every frame captured before is written
    reComplete,    // the count is written, or the time is up and every frame of it written
    reWriteFailed, // a frame could not be written
    reLowMemory,   // free memory fell below the floor; every frame captured was written first
    reFileRemoved, // the output file was removed from its folder
    reExit         // the program ends: the output is closed at once, the window left alone
};

// Writes a recording: opens the output, writes the oldest queued frame at each step, counts frames or
// seconds, keeps the status bar up to date and closes the output at the end. Created by start-up and
// owned by it; the thread is never started, so every member belongs to the user-interface thread.
class TAVIExport : public TThread {
public:
    TAVIExport();
    ~TAVIExport() override;

    // Start-up: creates WorkBitmap, OutputState := idle, IRIS numbering off, LastFileNumber := 0.
    void Initialize();
    // Opens the output of FileFormat for frames of width × height (binned); true on failure.
    bool StartCapture(int width, int height);
    // One step: writes the oldest frame, or ends the recording when it is complete. Below the free
    // memory floor the capture stops taking frames for it and it ends once they are all written.
    void ProcessFrame();
    // The main window's record step: steps until the queue is empty, the recording has ended,
    // budgetMs have passed or the program's end is pending (at least one step; a frame's write
    // pauses at the budget); true when frames are left for another step.
    bool ProcessQueued(std::uint32_t budgetMs);
    // Writes the oldest queued frame and removes it; nothing when the queue is empty. A frame's
    // write pauses between slices when the step's budget is spent or the program's end is pending.
    TWriteResult WriteFrame();
    // The one end of a recording, whatever ends it: the capture takes no more frames for it at once
    // (a waiting dark-frame prompt goes away) and runs without the frame delay. A stop or the memory
    // floor then lets the steps write every frame captured before and ends the recording after
    // them (the status says the recording is being written meanwhile); any other cause ends it now.
    // At the end the output is closed once, the button released, frames left queued freed, and the
    // message of the cause shown last. Nothing happens but the flags when no recording is open.
    void StopCapture(TRecordingEnd cause);
    // A recording is open: taking frames, or writing those it took. No new one may start then.
    bool RecordingOpen() const { return recordingOpen_ || OutputState != osIdle; }
    // A recording is open and its capture has ended (a stop, or the capture thread has taken its
    // count or time): what it captured is being written.
    bool WritingOut() const;

    // AVI output of BasePath.
    std::intptr_t OpenAviOutput(HBITMAP templateBitmap);
    // Adds one frame of byteCount bytes, starting a new file past the limit; false when the frame
    // is not on disk: the new file could not be created (OutputState is then idle) or the write
    // failed.
    bool AddAviOutputFrame(HBITMAP bitmap, std::int64_t byteCount);
    // Closes the AVI file; the number of frames the library says it kept.
    int CloseAviOutput();

    std::int32_t FramesToGo = 0;
    std::intptr_t OutputState = osIdle;
    TCaptureButtonHooks CaptureButton;
    AnsiString MemoryLeftFormat = "Free memory: %d MB";
    AnsiString SaveFrameText = "Saving frame";
    AnsiString FramesLeftFormat = "Frames left: %d";
    AnsiString CapturingText = "Capturing";
    AnsiString SecondsLeftFormat = "Seconds left: %d  Frames: %d";
    AnsiString WritingText = "Writing the recording";
    TStatusPanel* StatusPanel = nullptr;
    TStatusPanel* MemoryPanel = nullptr;
    std::uint8_t Running = 1;
    // GetTickCount64 value at which a timed recording ends.
    std::uint64_t EndTick = 0;
    TBitmap* TemplateBitmap = nullptr;
    std::uint8_t ColorMode = 0;
    TVideoCapture* CaptureThread = nullptr;
    std::int32_t FramesWritten = 0;
    // The output type of the next recording (the capture-type menu's choice); the open one keeps its own.
    std::int32_t FileFormat = ffAvi;
    AnsiString BasePath;
    // The capture thread's generation of this recording (TVideoCapture::BeginRecording); frames of
    // another generation were exposed outside it and are dropped.
    std::uint32_t Generation = 0;
    // True once the program's end (a close, Exit, a signal) is pending: the frame being written
    // stops at its next slice and no other is begun. Set by the main window.
    std::function<bool()> EndPending;

protected:
    void Execute() override {}

private:
    // Closes an open output without touching the window.
    void CloseOutput();
    // Closes the current AVI file; the frames it kept.
    int CloseAviFile();
    // The file frames go to now (SER, AVI) is remembered by name and identity.
    void RememberOutputFile(const AnsiString& name);
    // The remembered file is no longer in its folder under its name (removed, or its folder).
    bool OutputFileGone() const;
    // True at most every FileCheckMs: a file check per frame would cost the writer at high rates.
    bool FileCheckDue(std::uint64_t now);
    // The capture folder of BasePath no longer exists.
    bool CaptureFolderGone() const;
    // Closes the output, releases the button and shows the cause's message.
    void FinishRecording(TRecordingEnd cause);
    // No frame of this recording is queued and the capture thread has taken its last one (or, once
    // it is ending, no capture thread runs).
    bool CaptureFinished() const;
    // The recording is ending or past its time, nothing of it is queued, and the capture thread
    // has not answered for longer than an exposure since.
    bool CaptureUnanswered(std::uint64_t now) const;
    void SetStatus(const AnsiString& text);
    void ShowFreeMemory();
    void ConvertFrame(const ImageLst& frame, int rows);
    // Converts and writes one frame of rows bitmap rows to the output, or goes on with its paused write.
    TWriteResult WriteQueuedFrame(const ImageLst& frame, int rows);
    // FITS and BMP: each frame a file of its own, of its own size.
    bool FilePerFrame() const { return recordingFormat_ == ffFits || recordingFormat_ == ffBmp; }
    // A frame's write stops here: the step's budget is spent or the program's end is pending.
    bool PauseWrite() const;
    // Writes the converted frame to the AVI file, in parts.
    TWriteResult AddAviOutputParts(HBITMAP bitmap, std::int64_t byteCount);
    // The oldest frame is partly written (WorkBitmap holds it converted); cleared when the output closes.
    bool framePaused_ = false;
    // The file of the FITS or BMP frame being written.
    TBandFile frameFile_;
    // GetTickCount64 value at which the current record step's budget is spent (0: none).
    std::uint64_t stepDeadline_ = 0;
    // The binned frame size the recording was started with.
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    // Frames added to the current AVI file.
    int aviFileFrames_ = 0;
    // A recording is open: started and not yet ended (its output may already have failed).
    bool recordingOpen_ = false;
    // The output file of this recording.
    AnsiString outputName_;
    std::uint64_t outputDevice_ = 0, outputInode_ = 0;
    bool outputKnown_ = false;
    std::uint64_t goneCheckedAt_ = 0;
    // A stop or the memory floor ended the capture: the rest is written, then the recording ends
    // with endCause_. endSince_ is the tick of that end.
    bool ending_ = false;
    TRecordingEnd endCause_ = reStopped;
    std::uint64_t endSince_ = 0;
    // The output type and colour mode the recording started with: a file keeps one type and one
    // frame geometry, whatever is chosen for the next recording meanwhile.
    std::int32_t recordingFormat_ = ffAvi;
    bool recordingColour_ = false;
    // What the memory panel was last given.
    TStatusPanel* shownMemoryPanel_ = nullptr;
    std::int64_t shownMegabytes_ = -1;
    AnsiString shownMemoryFormat_;
};
