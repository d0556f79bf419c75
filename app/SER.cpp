// SER sequence writer: header, raw frames and the frame count written at close.
#include "SER.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

int SerFile = -1;
std::int32_t SerFrameCount = 0;

namespace {
// Bytes of frames written completely since the file was created.
std::int64_t SerDataBytes = 0;
// Bytes of the frame being written, when a write paused part-way through it.
std::size_t SerPartBytes = 0;
} // namespace

namespace {

constexpr int SerTextField = 40;

// Header text and integers are laid out in memory first, then written in one call.
class THeader {
public:
    void Text(const char* text, std::size_t length) { bytes_.append(text, length); }
    void Fill(char c, std::size_t count) { bytes_.append(count, c); }
    void Int32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
    }
    void Int64(std::int64_t v) {
        const auto u = static_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i)
            bytes_.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
    }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// Writes all bytes at the file's position; false on an error.
bool WriteAll(int fd, const void* data, std::size_t bytes) {
    const auto* p = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t n = write(fd, p, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

// The local zone's offset from UTC at the given moment, in seconds.
std::int64_t UtcOffsetAt(std::time_t t) {
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return local.tm_gmtoff;
}

} // namespace

TSerStartTimes SerStartTimes(std::int64_t unixMicroseconds, std::int64_t utcOffsetSeconds) {
    TSerStartTimes times;
    times.Utc = SerTicksAtUnixEpoch + unixMicroseconds * 10;
    times.Local = times.Utc + utcOffsetSeconds * 10000000LL;
    return times;
}

int CreateSer(const std::string& fileName, int width, int height, int depth) {
    if (SerFile >= 0) CloseSer();
    SerFrameCount = 0;
    SerDataBytes = 0;
    SerPartBytes = 0;

    // One reading of the clock gives both start times.
    const auto now = std::chrono::system_clock::now();
    const std::int64_t micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    const TSerStartTimes times =
        SerStartTimes(micros, UtcOffsetAt(std::chrono::system_clock::to_time_t(now)));

    THeader h;
    h.Text("LUCAM-RECORDER", 14);
    h.Int32(0); // camera series
    h.Int32(0); // colour: monochrome
    h.Int32(0); // little-endian flag
    h.Int32(width);
    h.Int32(height);
    h.Int32(depth);
    h.Int32(0);                // frame count, written at close
    h.Fill('_', SerTextField); // observer
    h.Fill('_', SerTextField); // instrument
    h.Fill('_', SerTextField); // telescope
    h.Int64(times.Local);
    h.Int64(times.Utc);

    // Frames go straight from the frame buffers to the file, without a copy through a stream buffer.
    const int fd = open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    if (!WriteAll(fd, h.Bytes().data(), h.Bytes().size())) {
        close(fd);
        return -1;
    }
    SerFile = fd;
    return -3;
}

namespace {

// Cuts off whatever follows the whole frames (a frame written in part), so the file keeps whole
// frames that the count describes.
void CutToWholeFrames() {
    const off_t whole = static_cast<off_t>(SerHeaderBytes + SerDataBytes);
    if (ftruncate(SerFile, whole) == 0) lseek(SerFile, whole, SEEK_SET);
    SerPartBytes = 0;
}

} // namespace

TSerWrite AddSerFrameSlices(const BYTE* pixels, int byteCount, const std::function<bool()>& pause) {
    if (SerFile < 0 || !pixels || byteCount <= 0) return swFailed;
    const auto bytes = static_cast<std::size_t>(byteCount);
    // A part longer than this frame cannot be of it: it goes.
    if (SerPartBytes >= bytes) CutToWholeFrames();
    while (SerPartBytes < bytes) {
        const std::size_t slice = std::min(SerSliceBytes, bytes - SerPartBytes);
        if (!WriteAll(SerFile, pixels + SerPartBytes, slice)) {
            // Disk full or a file-size limit: the part written goes again.
            CutToWholeFrames();
            return swFailed;
        }
        SerPartBytes += slice;
        if (SerPartBytes < bytes && pause && pause()) return swPaused;
    }
    SerPartBytes = 0;
    SerDataBytes += byteCount;
    ++SerFrameCount;
    return swDone;
}

bool AddSerFrame(const BYTE* pixels, int byteCount) {
    return AddSerFrameSlices(pixels, byteCount, nullptr) == swDone;
}

void WriteSerInt(std::int32_t value) {
    if (SerFile < 0) return;
    const auto u = static_cast<std::uint32_t>(value);
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(u & 0xFF), static_cast<unsigned char>((u >> 8) & 0xFF),
        static_cast<unsigned char>((u >> 16) & 0xFF), static_cast<unsigned char>((u >> 24) & 0xFF)};
    WriteAll(SerFile, bytes, sizeof bytes);
}

void CloseSer() {
    if (SerFile < 0) return;
    if (SerPartBytes > 0) CutToWholeFrames();
    if (lseek(SerFile, SerFrameCountOffset, SEEK_SET) == SerFrameCountOffset) WriteSerInt(SerFrameCount);
    close(SerFile);
    SerFile = -1;
}
