// The recorder's step, numbered file names, AVI output through the AVI library, FITS and BMP files.
//
// Sections: 1 numbered file names - 2 AVI library and output - 3 FITS and BMP writers - 4 recorder.
#include "AVIExport.h"

#include "CMOSDLL.h"
#include "Globals.h"
#include "MemoryCapture.h"
#include "Recording.h"
#include "SER.h"
#include "VideoCapture.h"
#include "preview.h"
#include "kernel/Kernel.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---------------------------------------------------------------------------------------------
// 1. Numbered file names

std::uint8_t IrisNumbering = 0;
AnsiString LastFileKey;
std::int32_t LastFileNumber = 0;

namespace {

AnsiString NumberedName(const AnsiString& base, std::int32_t n, const AnsiString& extension) {
    AnsiString digits = std::to_string(n);
    if (!IrisNumbering && digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
    return base + "_" + digits + extension;
}

// Any entry of that name (file, folder, link) keeps the number in use.
bool NameInUse(const AnsiString& name) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(name, ec));
}

} // namespace

AnsiString NumberedFileName(const AnsiString& base, const AnsiString& extension) {
    const AnsiString key = base + extension;
    std::int32_t n = key == LastFileKey ? LastFileNumber : 0;
    LastFileKey = key;
    AnsiString name = NumberedName(base, n, extension);
    while (NameInUse(name))
        name = NumberedName(base, ++n, extension);
    LastFileNumber = n;
    return name;
}

// ---------------------------------------------------------------------------------------------
// 2. AVI library and output

TAviEntries AviEntries;
std::int64_t AviBytes = 0;

bool LoadAviDll() {
    if (AviEntries.CreateAvi && AviEntries.AddAviFrame && AviEntries.CloseAvi) return true;
    HMODULE library = LoadLibraryA("avi_utils.DLL");
    if (!library) return false;
    TAviEntries entries;
    entries.CreateAvi = reinterpret_cast<TCreateAviEntry>(GetProcAddress(library, "CreateAvi"));
    entries.AddAviFrame = reinterpret_cast<TAddAviFrameEntry>(GetProcAddress(library, "AddAviFrame"));
    entries.CloseAvi = reinterpret_cast<TCloseAviEntry>(GetProcAddress(library, "CloseAvi"));
    entries.AddAviFramePart =
        reinterpret_cast<TAddAviFramePartEntry>(GetProcAddress(library, "AddAviFramePart"));
    if (!entries.CreateAvi || !entries.AddAviFrame || !entries.CloseAvi) {
        FreeLibrary(library);
        return false;
    }
    // The library stays loaded for the program's lifetime.
    AviEntries = entries;
    return true;
}

std::intptr_t TAVIExport::OpenAviOutput(HBITMAP templateBitmap) {
    AviBytes = 0;
    aviFileFrames_ = 0;
    const AnsiString name = NumberedFileName(BasePath, ".AVI");
    if (!LoadAviDll()) return osIdle;
    const std::intptr_t avi = AviEntries.CreateAvi(name.c_str(), templateBitmap);
    if (avi != osIdle) RememberOutputFile(name);
    return avi;
}

bool TAVIExport::AddAviOutputFrame(HBITMAP bitmap, std::int64_t byteCount) {
    if (AviBytes > AviSplitLimit) {
        CloseAviFile();
        const AnsiString name = NumberedFileName(BasePath, ".AVI");
        OutputState = AviEntries.CreateAvi(name.c_str(), bitmap);
        AviBytes = 0;
        if (OutputState == osIdle) return false;
        RememberOutputFile(name);
    }
    AviBytes += byteCount;
    if (AviEntries.AddAviFrame(OutputState, bitmap) != 1) return false;
    ++aviFileFrames_;
    return true;
}

TWriteResult TAVIExport::AddAviOutputParts(HBITMAP bitmap, std::int64_t byteCount) {
    if (!AviEntries.AddAviFramePart) return AddAviOutputFrame(bitmap, byteCount) ? wrWritten : wrFailed;
    if (!framePaused_) {
        // A new frame: the file is cut and counted as for a frame written whole.
        if (AviBytes > AviSplitLimit) {
            CloseAviFile();
            const AnsiString name = NumberedFileName(BasePath, ".AVI");
            OutputState = AviEntries.CreateAvi(name.c_str(), bitmap);
            AviBytes = 0;
            if (OutputState == osIdle) return wrFailed;
            RememberOutputFile(name);
        }
        AviBytes += byteCount;
    }
    for (;;) {
        switch (AviEntries.AddAviFramePart(OutputState, bitmap, AviSliceBytes)) {
        case 1:
            ++aviFileFrames_;
            return wrWritten;
        case 2:
            if (PauseWrite()) return wrPaused;
            break;
        default:
            return wrFailed;
        }
    }
}

int TAVIExport::CloseAviFile() {
    const int kept = AviEntries.CloseAvi ? AviEntries.CloseAvi(OutputState) : 0;
    // Frames the library could not keep in the file are not counted as written.
    if (kept >= 0 && kept < aviFileFrames_) FramesWritten -= aviFileFrames_ - kept;
    aviFileFrames_ = 0;
    return kept;
}

int TAVIExport::CloseAviOutput() {
    const int kept = CloseAviFile();
    OutputState = osIdle;
    AviBytes = 0;
    return kept;
}

// ---------------------------------------------------------------------------------------------
// 3. FITS and BMP writers

namespace {

constexpr std::size_t FitsCardBytes = 80;
constexpr std::size_t FitsBlockBytes = 2880;

// Rows are split into planes in bands of about this many bytes a plane, small enough for the cache.
constexpr std::size_t FitsBandBytes = 128 * 1024;

// The planes of the band being written.
std::vector<BYTE>& FitsPlane() {
    static std::vector<BYTE> band;
    return band;
}

// Byte C of each of the eight pixels held in 24 bytes, packed into 8 bytes, first pixel lowest.
template <int C, std::size_t... K>
std::uint64_t Channel8(const std::uint64_t (&q)[3], std::index_sequence<K...>) {
    return ((((q[(3 * K + C) / 8] >> (((3 * K + C) % 8) * 8)) & 0xFF) << (8 * K)) | ...);
}
template <int C> std::uint64_t Channel8(const std::uint64_t (&q)[3]) {
    return Channel8<C>(q, std::make_index_sequence<8>{});
}

// Splits a row of 24-bit pixels (blue, green, red) into the red, green and blue planes, eight pixels
// at a time through 64-bit words.
void SplitRowColour(const BYTE* in, int width, BYTE* red, BYTE* green, BYTE* blue) {
    static_assert(std::endian::native == std::endian::little,
                  "the word-wise split reads bytes little-endian");
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        std::uint64_t q[3];
        std::memcpy(q, in + 3 * x, sizeof q);
        const std::uint64_t r = Channel8<2>(q), g = Channel8<1>(q), b = Channel8<0>(q);
        std::memcpy(red + x, &r, 8);
        std::memcpy(green + x, &g, 8);
        std::memcpy(blue + x, &b, 8);
    }
    for (; x < width; ++x) {
        red[x] = in[3 * x + 2];
        green[x] = in[3 * x + 1];
        blue[x] = in[3 * x];
    }
}

// The blue bytes of a row of 24-bit pixels (a grey frame has the same value in all three).
void SplitRowMono(const BYTE* in, int width, BYTE* out) {
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        std::uint64_t q[3];
        std::memcpy(q, in + 3 * x, sizeof q);
        const std::uint64_t b = Channel8<0>(q);
        std::memcpy(out + x, &b, 8);
    }
    for (; x < width; ++x)
        out[x] = in[3 * x];
}

// A file of this recording that could not be written whole goes: no reader should find it cut off.
void RemoveCutOffFile(const AnsiString& name) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(name, ec)))
        std::filesystem::remove(name, ec);
}

// Writes all bytes at the offset; false on an error.
bool WriteAt(int fd, const void* data, std::size_t bytes, std::size_t offset) {
    const auto* p = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t n = pwrite(fd, p, bytes, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        bytes -= static_cast<std::size_t>(n);
        offset += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

void WriteFitsCard(AnsiString& header, const AnsiString& key, const AnsiString& value) {
    AnsiString v = value;
    const auto comma = v.find(',');
    if (comma != AnsiString::npos) v[comma] = '.';
    AnsiString card = key.substr(0, 8);
    card.resize(8, ' ');
    card += "= ";
    if (v.size() < 20) card.append(20 - v.size(), ' ');
    card += v;
    card.resize(FitsCardBytes, ' ');
    header += card;
}

void WriteFitsEnd(AnsiString& header) {
    AnsiString card = "END";
    card.resize(FitsCardBytes, ' ');
    header += card;
}

void WriteFitsBlanks(AnsiString& header, int count) {
    if (count > 0) header.append(static_cast<std::size_t>(count) * FitsCardBytes, ' ');
}

TBandFile::~TBandFile() {
    Abandon();
}

bool TBandFile::Create(const AnsiString& name, const void* header, std::size_t bytes) {
    Abandon();
    name_ = name;
    band_ = 0;
    fd_ = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) return false;
    if (WriteAt(fd_, header, bytes, 0)) return true;
    Abandon();
    return false;
}

bool TBandFile::BeginFits(const AnsiString& name, const BYTE* bottomRow, std::ptrdiff_t rowStep, int width,
                          int rows, bool colour) {
    Abandon();
    if (!bottomRow || width <= 0 || rows <= 0) return false;
    AnsiString header;
    WriteFitsCard(header, "SIMPLE", "T");
    WriteFitsCard(header, "BITPIX", "8");
    WriteFitsCard(header, "NAXIS", colour ? "3" : "2");
    WriteFitsCard(header, "NAXIS1", std::to_string(width));
    WriteFitsCard(header, "NAXIS2", std::to_string(rows));
    if (colour) WriteFitsCard(header, "NAXIS3", "3");
    WriteFitsCard(header, "BZERO", "0");
    WriteFitsCard(header, "BSCALE", "1");
    WriteFitsEnd(header);
    WriteFitsBlanks(header, colour ? 27 : 28);

    fits_ = true;
    pixels_ = bottomRow;
    rowStep_ = rowStep;
    width_ = width;
    rows_ = rows;
    colour_ = colour;
    headerBytes_ = header.size();
    bandRows_ = std::max(1, static_cast<int>(FitsBandBytes / static_cast<std::size_t>(width)));
    bands_ = static_cast<std::size_t>((rows + bandRows_ - 1) / bandRows_);
    return Create(name, header.data(), header.size());
}

bool TBandFile::BeginFits(const AnsiString& name, TBitmap& bitmap, bool colour) {
    const int rows = bitmap.GetHeight();
    if (rows <= 0) {
        Abandon();
        return false;
    }
    return BeginFits(name, static_cast<const BYTE*>(bitmap.ScanLine(rows - 1)), bitmap.BytesPerRow(),
                     bitmap.GetWidth(), rows, colour);
}

bool TBandFile::BeginBmp(const AnsiString& name, TBitmap& bitmap) {
    Abandon();
    const std::vector<BYTE> header = bitmap.FileHeader();
    const std::size_t rowBytes = static_cast<std::size_t>(bitmap.BytesPerRow());
    fits_ = false;
    imageBytes_ = header.empty() ? 0 : rowBytes * static_cast<std::size_t>(bitmap.GetHeight());
    pixels_ = static_cast<const BYTE*>(bitmap.ScanLine(bitmap.GetHeight() - 1));
    headerBytes_ = header.size();
    bands_ = (imageBytes_ + BmpBandBytes - 1) / BmpBandBytes;
    return Create(name, header.data(), header.size());
}

bool TBandFile::WriteBand(std::size_t band) {
    if (!fits_) {
        const std::size_t at = band * BmpBandBytes;
        return WriteAt(fd_, pixels_ + at, std::min(BmpBandBytes, imageBytes_ - at), headerBytes_ + at);
    }
    // Each band of rows is split into its planes while it is in the cache, and every plane's part
    // goes to its place in the file.
    const std::size_t rowBytes = static_cast<std::size_t>(width_);
    const std::size_t planeBytes = rowBytes * static_cast<std::size_t>(rows_);
    const int planes = colour_ ? 3 : 1;
    const int y0 = static_cast<int>(band) * bandRows_;
    const int n = std::min(bandRows_, rows_ - y0);
    const std::size_t partBytes = rowBytes * static_cast<std::size_t>(n);
    std::vector<BYTE>& parts = FitsPlane();
    parts.resize(rowBytes * static_cast<std::size_t>(bandRows_) * planes);
    BYTE* red = parts.data();
    BYTE* green = red + partBytes;
    BYTE* blue = green + partBytes;
    for (int y = 0; y < n; ++y) {
        const BYTE* in = pixels_ + rowStep_ * (y0 + y);
        const std::size_t at = rowBytes * static_cast<std::size_t>(y);
        if (colour_)
            SplitRowColour(in, width_, red + at, green + at, blue + at);
        else
            SplitRowMono(in, width_, red + at);
    }
    const std::size_t offset = headerBytes_ + rowBytes * static_cast<std::size_t>(y0);
    for (int p = 0; p < planes; ++p)
        if (!WriteAt(fd_, parts.data() + partBytes * p, partBytes, offset + planeBytes * p)) return false;
    return true;
}

bool TBandFile::WritePadding() {
    if (!fits_) return true;
    const std::size_t data =
        static_cast<std::size_t>(width_) * static_cast<std::size_t>(rows_) * (colour_ ? 3 : 1);
    const std::size_t pad = (FitsBlockBytes - data % FitsBlockBytes) % FitsBlockBytes;
    static const std::vector<BYTE> zeros(FitsBlockBytes, 0);
    return pad == 0 || WriteAt(fd_, zeros.data(), pad, headerBytes_ + data);
}

TWriteResult TBandFile::Continue(const std::function<bool()>& pause) {
    if (fd_ < 0) return wrFailed;
    for (bool first = true; band_ < bands_; first = false) {
        if (!first && pause && pause()) return wrPaused;
        if (!WriteBand(band_)) {
            Abandon();
            return wrFailed;
        }
        ++band_;
    }
    const bool padded = WritePadding();
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) == 0 && padded) return wrWritten;
    RemoveCutOffFile(name_);
    return wrFailed;
}

void TBandFile::Abandon() {
    if (fd_ < 0) return;
    close(fd_);
    fd_ = -1;
    RemoveCutOffFile(name_);
}

namespace {

// Writes the file begun whole in one go; false when it could not be, or when stop (asked between
// bands) answered true: no cut-off file is left then.
bool WriteWhole(TBandFile& file, bool begun, const std::function<bool()>& stop) {
    if (!begun) return false;
    if (file.Continue(stop) == wrWritten) return true;
    file.Abandon();
    return false;
}

} // namespace

bool WriteFitsImage(const AnsiString& fileName, const BYTE* bottomRow, std::ptrdiff_t rowStep, int width,
                    int rows, bool colour, const std::function<bool()>& stop) {
    TBandFile file;
    return WriteWhole(file, file.BeginFits(fileName, bottomRow, rowStep, width, rows, colour), stop);
}

bool WriteFitsFrame(const AnsiString& basePath, TBitmap& bitmap, bool colour,
                    const std::function<bool()>& stop) {
    const AnsiString name = NumberedFileName(basePath, ".FIT");
    TBandFile file;
    return WriteWhole(file, file.BeginFits(name, bitmap, colour), stop);
}

bool WriteBmpFrame(const AnsiString& basePath, TBitmap& bitmap, const std::function<bool()>& stop) {
    const AnsiString name = NumberedFileName(basePath, ".BMP");
    TBandFile file;
    return WriteWhole(file, file.BeginBmp(name, bitmap), stop);
}

// ---------------------------------------------------------------------------------------------
// 4. Recorder

TBitmap* WorkBitmap = nullptr;

namespace {

// How long past its end (or the memory floor) a recording waits for a frame whose exposure began
// before, beyond the exposure itself, when the capture thread does not answer.
constexpr std::uint64_t CaptureAnswerMs = 1000;
// How often the recorder looks whether its file is still in its folder (and always at the end).
constexpr std::uint64_t FileCheckMs = 100;

} // namespace

TAVIExport::TAVIExport() : TThread(true) {}

TAVIExport::~TAVIExport() {
    CloseOutput();
    delete TemplateBitmap;
}

void TAVIExport::Initialize() {
    if (!WorkBitmap) {
        WorkBitmap = new TBitmap();
        WorkBitmap->SetPixelFormat(pf24bit);
    }
    OutputState = osIdle;
    IrisNumbering = 0;
    LastFileNumber = 0;
}

void TAVIExport::CloseOutput() {
    // A frame left part-written is cut off by the writer's close; a file per frame cut off goes.
    framePaused_ = false;
    frameFile_.Abandon();
    if (OutputState == osSerOpen) {
        CloseSer();
        OutputState = osIdle;
    }
    if (OutputState != osIdle && OutputState != osFilePerFrame) CloseAviOutput();
    OutputState = osIdle;
}

void TAVIExport::RememberOutputFile(const AnsiString& name) {
    struct stat st {};
    outputName_ = name;
    outputKnown_ = stat(name.c_str(), &st) == 0;
    outputDevice_ = static_cast<std::uint64_t>(st.st_dev);
    outputInode_ = static_cast<std::uint64_t>(st.st_ino);
}

bool TAVIExport::OutputFileGone() const {
    if (!outputKnown_) return false;
    struct stat st {};
    if (stat(outputName_.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR;
    return static_cast<std::uint64_t>(st.st_dev) != outputDevice_ ||
           static_cast<std::uint64_t>(st.st_ino) != outputInode_;
}

bool TAVIExport::FileCheckDue(std::uint64_t now) {
    if (now < goneCheckedAt_ + FileCheckMs) return false;
    goneCheckedAt_ = now;
    return true;
}

bool TAVIExport::CaptureFolderGone() const {
    const std::string::size_type slash = BasePath.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return false;
    struct stat st {};
    return stat(BasePath.substr(0, slash).c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool TAVIExport::StartCapture(int width, int height) {
    frameWidth_ = width;
    frameHeight_ = height;
    recordingFormat_ = FileFormat;
    recordingColour_ = ColorMode != 0;
    outputKnown_ = false;
    ending_ = false;
    if (FilePerFrame()) {
        OutputState = osFilePerFrame;
        return false;
    }
    if (recordingFormat_ == ffSer) {
        const AnsiString name = NumberedFileName(BasePath, ".SER");
        OutputState = CreateSer(name, width, height, 8);
        if (OutputState != osIdle) RememberOutputFile(name);
    } else {
        delete TemplateBitmap;
        const int rows = recordingColour_ ? height - 1 : height;
        TemplateBitmap = new TBitmap();
        TemplateBitmap->SetPixelFormat(pf24bit);
        TemplateBitmap->SetSize(width, rows);
        OutputState = OpenAviOutput(TemplateBitmap->GetHandle());
        delete TemplateBitmap;
        TemplateBitmap = nullptr;
    }
    const bool failed = OutputState == osIdle;
    recordingOpen_ = !failed;
    return failed;
}

void TAVIExport::SetStatus(const AnsiString& text) {
    if (StatusPanel) StatusPanel->SetText(text);
}

void TAVIExport::ShowFreeMemory() {
    if (!MemoryPanel) return;
    const std::int64_t megabytes = Round64(static_cast<double>(FreePhysicalMemory()) / 1024.0 / 1024.0);
    // Asked for every frame: the text is made anew only when it changes.
    if (MemoryPanel == shownMemoryPanel_ && megabytes == shownMegabytes_ &&
        MemoryLeftFormat == shownMemoryFormat_)
        return;
    MemoryPanel->SetText(Format(MemoryLeftFormat, {megabytes}));
    shownMemoryPanel_ = MemoryPanel;
    shownMegabytes_ = megabytes;
    shownMemoryFormat_ = MemoryLeftFormat;
}

void TAVIExport::StopCapture(TRecordingEnd cause) {
    // The capture goes first: a pass that looks now starts no dark-frame prompt and takes no frame
    // for this recording, and a prompt already up goes away.
    if (CaptureThread) {
        CaptureThread->EndRecordingCapture();
        // The live view runs without the recording's pause between frames, however it ended.
        CaptureThread->FrameDelay = 0;
    }
    if (!RecordingOpen()) {
        FramesToGo = 0;
        ending_ = false;
        return;
    }
    if ((cause == reStopped || cause == reLowMemory) && OutputState != osIdle) {
        // What was captured before the end is written first; the steps end the recording after it.
        if (!ending_) {
            ending_ = true;
            endCause_ = cause;
            endSince_ = GetTickCount64();
            SetStatus(WritingText);
        }
        if (CaptureFinished()) FinishRecording(endCause_);
        return;
    }
    FinishRecording(cause);
}

void TAVIExport::FinishRecording(TRecordingEnd cause) {
    if (CaptureThread) {
        CaptureThread->EndRecordingCapture();
        CaptureThread->FrameDelay = 0;
    }
    FramesToGo = 0;
    ending_ = false;
    recordingOpen_ = false;

    // A write into a file (or folder) that is gone fails, or goes nowhere: the removal is the cause.
    if (cause != reExit && (OutputFileGone() || (cause == reWriteFailed && CaptureFolderGone())))
        cause = reFileRemoved;
    outputKnown_ = false;
    CloseOutput();
    // Frames left queued are never written: their memory goes back now, not at the next start.
    FlushFrames();
    if (cause == reExit) return;

    if (CaptureButton.Release) CaptureButton.Release();
    if (CaptureButton.ShowPictureDisabled) CaptureButton.ShowPictureDisabled();
    AnsiString text;
    switch (cause) {
    case reWriteFailed:
        text = Format(RecordingTexts.WriteError, {FramesWritten});
        break;
    case reLowMemory:
        text = Format(RecordingTexts.LowMemory, {FramesWritten});
        break;
    case reFileRemoved:
        text = RecordingTexts.FileRemoved;
        break;
    default:
        break;
    }
    SetStatus(text);
    // Shown once the recorder is idle: steps that come while the box is open find nothing to do.
    if (!text.empty()) Application->MessageBox(text, Application->GetTitle(), MB_OK | MB_ICONERROR);
}

bool TAVIExport::ProcessQueued(std::uint32_t budgetMs) {
    const std::uint64_t start = GetTickCount64();
    // Without a budget a step writes one whole frame.
    stepDeadline_ = budgetMs > 0 ? start + budgetMs : 0;
    do {
        ProcessFrame();
    } while (OutputState != osIdle && OldestFrame() && GetTickCount64() - start < budgetMs &&
             !(EndPending && EndPending()));
    stepDeadline_ = 0;
    return OutputState != osIdle && OldestFrame() != nullptr;
}

bool TAVIExport::PauseWrite() const {
    return (stepDeadline_ != 0 && GetTickCount64() >= stepDeadline_) || (EndPending && EndPending());
}

bool TAVIExport::WritingOut() const {
    return RecordingOpen() && (ending_ || (CaptureThread && CaptureThread->CaptureDone == Generation));
}

bool TAVIExport::CaptureFinished() const {
    if (CaptureThread && CaptureThread->CaptureDone != Generation && !(ending_ && !CaptureThread->Running))
        return false;
    // Every frame of the recording is queued: the rest is what is still to be written.
    return !QueueHoldsGeneration(Generation);
}

bool TAVIExport::CaptureUnanswered(std::uint64_t now) const {
    const std::uint64_t since = ending_ ? endSince_ : FramesToGo == UntilEndTick ? EndTick : 0;
    if (since == 0 || !CaptureThread || QueueHoldsGeneration(Generation)) return false;
    // A camera that never finishes its exposure must not keep the file open for ever.
    const std::uint64_t exposure =
        static_cast<std::uint64_t>(std::max(CaptureThread->ExposureTime.load(), 0));
    return now >= since + exposure + CaptureAnswerMs;
}

void TAVIExport::ProcessFrame() {
    if (OutputState == osIdle) {
        SetStatus("Idle");
        ShowFreeMemory();
        return;
    }
    const std::uint64_t now = GetTickCount64();
    // The machine runs out of memory: the capture takes no more frames for this recording, and it
    // ends once what it captured is on disk.
    if (!ending_ && FreePhysicalMemory() < FreeMemoryFloor) StopCapture(reLowMemory);
    if (OutputState == osIdle) {
        ShowFreeMemory();
        return;
    }
    if (FileCheckDue(now) && OutputFileGone()) {
        StopCapture(reFileRemoved);
    } else {
        switch (WriteFrame()) {
        case wrQueueEmpty:
        case wrSkipped:
            // Nothing of the recording written (a frame exposed outside it, or not fit for the file,
            // is dropped uncounted): it ends once the capture has given it every frame.
            if (CaptureFinished() || CaptureUnanswered(now))
                FinishRecording(ending_ ? endCause_ : reComplete);
            break;
        case wrPaused:
            // The frame stays queued; the next step goes on with it.
            break;
        case wrFailed:
            StopCapture(reWriteFailed);
            break;
        case wrWritten:
            ++FramesWritten;
            if (FramesToGo > 0) --FramesToGo;
            if (FramesToGo == 0) {
                // The count is on disk: the capture thread took no frame beyond it.
                StopCapture(reComplete);
            } else if (ending_) {
                SetStatus(WritingText);
            } else if (FramesToGo == UntilEndTick) {
                const auto left = static_cast<std::int64_t>(EndTick) - static_cast<std::int64_t>(now);
                SetStatus(Format(
                    SecondsLeftFormat,
                    {Round64(static_cast<double>(std::max<std::int64_t>(left, 0)) / 1000.0), FramesWritten}));
            } else if (FramesToGo == UntilStopped) {
                SetStatus(CapturingText);
            } else {
                SetStatus(Format(FramesLeftFormat, {FramesToGo}));
            }
            break;
        }
    }
    ShowFreeMemory();
}

void TAVIExport::ConvertFrame(const ImageLst& frame, int rows) {
    const int width = frame.Width;
    WorkBitmap->SetPixelFormat(pf24bit);
    if (WorkBitmap->GetWidth() != width || WorkBitmap->GetHeight() != rows) WorkBitmap->SetSize(width, rows);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    auto row = [&](int fromBottom) {
        return static_cast<BYTE*>(WorkBitmap->ScanLine(rows - 1 - fromBottom));
    };

    if (recordingColour_) {
        // The mosaic interpolation writes packed rows, bottom row first.
        if (static_cast<std::size_t>(WorkBitmap->BytesPerRow()) == rowBytes) {
            DebayerImageChecked(frame.Data, row(0), width, rows);
        } else {
            static std::vector<BYTE> packed;
            packed.resize(rowBytes * static_cast<std::size_t>(rows));
            DebayerImageChecked(frame.Data, packed.data(), width, rows);
            for (int y = 0; y < rows; ++y)
                std::memcpy(row(y), packed.data() + rowBytes * y, rowBytes);
        }
    } else {
        for (int y = 0; y < rows; ++y)
            ExpandMonoRow(frame.Data + static_cast<std::size_t>(width) * y, row(y), width);
    }
}

TWriteResult TAVIExport::WriteFrame() {
    ImageLst* frame = OldestFrame();
    if (!frame) return wrQueueEmpty;

    const int rows = recordingColour_ ? frame->Height - 1 : frame->Height;
    // Only frames whose exposure began in this recording belong to it. A file of fixed frame size
    // takes no frame of another size either. Such a frame, or an empty one, is dropped uncounted. A
    // paused frame was checked when its write began.
    const bool fixedSize = !FilePerFrame();
    if (!framePaused_ && (frame->Generation != Generation || rows <= 0 || frame->Width <= 0 ||
                          (fixedSize && (frame->Width != frameWidth_ || frame->Height != frameHeight_)))) {
        PopFrame();
        return wrSkipped;
    }

    TWriteResult result = wrWritten;
    try {
        result = WriteQueuedFrame(*frame, rows);
    } catch (const std::exception&) {
        // A frame that cannot be converted is not tried again: it goes, and the recording ends.
        result = wrFailed;
        framePaused_ = false;
        frameFile_.Abandon();
    }
    if (result != wrPaused) PopFrame();
    return result;
}

TWriteResult TAVIExport::WriteQueuedFrame(const ImageLst& frame, int rows) {
    // A paused frame is converted already: WorkBitmap still holds it.
    if (recordingFormat_ != ffSer && !framePaused_) {
        ConvertFrame(frame, rows);
        DrawOverlayText(WorkBitmap, frame.TimeStamp);
        ShowFreeMemory();
    }
    TWriteResult result = wrFailed;
    switch (recordingFormat_) {
    case ffSer:
        switch (AddSerFrameSlices(frame.Data, frame.Width * frame.Height, [this] { return PauseWrite(); })) {
        case swDone:
            result = wrWritten;
            break;
        case swPaused:
            result = wrPaused;
            break;
        case swFailed:
            result = wrFailed;
            break;
        }
        break;
    case ffFits:
    case ffBmp: {
        // A file per frame, written in bands that pause as slices do; the file stays open until the
        // next step goes on with it. A file cut off by the recording's end goes when the output
        // closes. A failed frame is dropped and the recording ends; it is never tried again.
        if (!framePaused_) {
            const bool fits = recordingFormat_ == ffFits;
            const AnsiString name = NumberedFileName(BasePath, fits ? ".FIT" : ".BMP");
            const bool begun = fits ? frameFile_.BeginFits(name, *WorkBitmap, recordingColour_)
                                    : frameFile_.BeginBmp(name, *WorkBitmap);
            if (!begun) break;
        }
        result = frameFile_.Continue([this] { return PauseWrite(); });
        break;
    }
    default:
        result =
            AddAviOutputParts(WorkBitmap->GetHandle(), static_cast<std::int64_t>(frame.Width) * 3 * rows);
        break;
    }
    framePaused_ = result == wrPaused;
    return result;
}
