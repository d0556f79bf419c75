// Uncompressed 24-bit AVI writer behind the AVI library's entry points.
//
// File layout: RIFF 'AVI ' { LIST 'hdrl' { avih, LIST 'strl' { strh 'vids' 'DIB ', strf } },
// LIST 'movi' { '00db' frame... }, idx1 }. The 224 header bytes are written at create with no
// frames and written again at close with the frame count and rate; each frame chunk is written
// through when it is added. Frame chunks hold the DIB rows
// as they are in memory: bottom-up, B,G,R, rows padded to 4 bytes, so a frame size is always even.
#include "AviUtils.h"

#include "gdi/Gdi.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

constexpr std::size_t HeaderBytes = 224;
constexpr std::uint32_t DefaultMicroSecPerFrame = 40000; // 25 frames per second
constexpr std::uint32_t AvifHasIndex = 0x10;
constexpr std::uint32_t AviifKeyFrame = 0x10;
constexpr std::uint64_t MaxRiffPayload = 0xFFFFFFFFu; // sizes are unsigned 32-bit

void Put16(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void Put32(unsigned char* p, std::uint32_t v) {
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}

void PutTag(unsigned char* p, const char* tag) {
    std::memcpy(p, tag, 4);
}

// The 24-bit frame geometry every frame of a file shares.
struct TFrameFormat {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::uint32_t RowBytes = 0; // width * 3 rounded up to 4
    std::uint32_t FrameBytes = 0;
};

// Reads a bitmap as a 24-bit DIB section; false for anything else.
bool ReadDib(HBITMAP bitmap, DIBSECTION* ds, TFrameFormat* format) {
    if (!bitmap || GetObjectA(bitmap, sizeof(DIBSECTION), ds) != static_cast<int>(sizeof(DIBSECTION)))
        return false;
    const BITMAP& bm = ds->dsBm;
    if (bm.bmBitsPixel != 24 || bm.bmWidth <= 0 || bm.bmHeight <= 0 || !bm.bmBits) return false;
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(bm.bmWidth) * 3 + 3) & ~std::uint64_t{3};
    const std::uint64_t frameBytes = rowBytes * static_cast<std::uint64_t>(bm.bmHeight);
    if (static_cast<std::uint64_t>(bm.bmWidthBytes) < rowBytes || frameBytes > MaxRiffPayload / 2)
        return false;
    format->Width = static_cast<std::uint32_t>(bm.bmWidth);
    format->Height = static_cast<std::uint32_t>(bm.bmHeight);
    format->RowBytes = static_cast<std::uint32_t>(rowBytes);
    format->FrameBytes = static_cast<std::uint32_t>(frameBytes);
    return true;
}

struct TFrameRecord {
    std::uint64_t End; // file offset just past the frame chunk
    std::chrono::steady_clock::time_point Arrival;
};

// One open AVI file. Each frame goes to the disk when it is added, so a frame that is reported
// added is on disk; a frame that could not be written whole is cut off again and reported lost,
// and the file still closes as a valid AVI of the frames before it.
class TAviFile {
public:
    TAviFile(int fd, const TFrameFormat& format) : Fd(fd), Format(format) {}
    TAviFile(const TAviFile&) = delete;
    TAviFile& operator=(const TAviFile&) = delete;
    ~TAviFile() {
        if (Fd >= 0) close(Fd);
    }

    // Writes the header of a file without frames; false when it could not be written whole.
    bool Start() {
        unsigned char header[HeaderBytes];
        BuildHeader(header, 0, DefaultMicroSecPerFrame, true);
        if (WriteAt(header, sizeof header, 0) != sizeof header) return false;
        Written = HeaderBytes;
        return true;
    }

    // A frame of another size or format than the template is refused: the stream has one frame
    // format, and rescaling is not this library's job. After a failed write no frame is taken.
    // Writes at most maxBytes more of the frame's chunk: 1 when it is whole on disk, 2 when part of
    // it is, 0 on failure.
    int AddFramePart(const DIBSECTION& ds, const TFrameFormat& format, std::uint64_t maxBytes) {
        std::lock_guard<std::mutex> guard(Lock);
        if (Fd < 0 || Failed) return 0;
        if (format.Width != Format.Width || format.Height != Format.Height) return 0;
        if (RiffPayload(Frames.size() + 1) > MaxRiffPayload) return 0; // beyond the 32-bit sizes
        const auto* bits = static_cast<const unsigned char*>(ds.dsBm.bmBits);
        const auto stride = static_cast<std::size_t>(ds.dsBm.bmWidthBytes);
        if (PartDone == 0) {
            PartArrival = std::chrono::steady_clock::now();
            if (stride != Format.RowBytes) {
                Rows.resize(Format.FrameBytes);
                for (std::uint32_t row = 0; row < Format.Height; ++row)
                    std::memcpy(Rows.data() + std::size_t{row} * Format.RowBytes, bits + row * stride,
                                Format.RowBytes);
            }
        }
        if (stride != Format.RowBytes) bits = Rows.data();
        unsigned char chunk[8];
        PutTag(chunk, "00db");
        Put32(chunk + 4, Format.FrameBytes);
        const std::uint64_t chunkBytes = 8 + std::uint64_t{Format.FrameBytes};
        const std::uint64_t to = PartDone + std::clamp<std::uint64_t>(maxBytes, 1, chunkBytes - PartDone);
        if (WriteChunkAt(chunk, bits, Format.FrameBytes, PartDone, to) != to - PartDone) {
            Failed = true;
            PartDone = 0;
            Cut(Written);
            return 0;
        }
        PartDone = to;
        if (PartDone < chunkBytes) return 2;
        PartDone = 0;
        Written += chunkBytes;
        Frames.push_back({Written, PartArrival});
        return 1;
    }

    // Writes the index and the final header and closes the file; the number of frames it holds.
    int Finish() {
        std::lock_guard<std::mutex> guard(Lock);
        if (Fd < 0) return 0;
        const std::size_t frames = Frames.size();
        std::vector<unsigned char> index(8 + 16 * frames);
        PutTag(index.data(), "idx1");
        Put32(index.data() + 4, static_cast<std::uint32_t>(16 * frames));
        for (std::size_t i = 0; i < frames; ++i) {
            unsigned char* entry = index.data() + 8 + 16 * i;
            PutTag(entry, "00db");
            Put32(entry + 4, AviifKeyFrame);
            Put32(entry + 8, static_cast<std::uint32_t>(4 + i * (8 + Format.FrameBytes))); // from 'movi'
            Put32(entry + 12, Format.FrameBytes);
        }
        // Without room for the index the frames stay readable in order; the header then says so.
        const bool hasIndex = WriteAt(index.data(), index.size(), Written) == index.size();
        // A frame left part-written goes too.
        Cut(hasIndex ? Written + index.size() : Written);
        PartDone = 0;

        std::uint32_t microSecPerFrame = DefaultMicroSecPerFrame;
        if (frames >= 2) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
                                     Frames[frames - 1].Arrival - Frames[0].Arrival)
                                     .count();
            const long long intervals = static_cast<long long>(frames - 1);
            microSecPerFrame = static_cast<std::uint32_t>(
                std::clamp<long long>((elapsed + intervals / 2) / intervals, 1, 0xFFFFFFFFu));
        }
        unsigned char header[HeaderBytes];
        BuildHeader(header, static_cast<std::uint32_t>(frames), microSecPerFrame, hasIndex);
        // The header overwrites bytes already on disk, so it needs no new room.
        const bool headerDone = WriteAt(header, sizeof header, 0) == sizeof header;
        const bool closed = close(Fd) == 0;
        Fd = -1;
        return headerDone && closed ? static_cast<int>(frames) : 0;
    }

private:
    std::uint64_t RiffPayload(std::size_t frames) const {
        return HeaderBytes - 8 + frames * (8 + static_cast<std::uint64_t>(Format.FrameBytes)) + 8 +
               16 * frames;
    }

    void BuildHeader(unsigned char* h, std::uint32_t frames, std::uint32_t microSecPerFrame,
                     bool hasIndex) const {
        std::memset(h, 0, HeaderBytes);
        const std::uint32_t riffPayload =
            static_cast<std::uint32_t>(RiffPayload(frames) - (hasIndex ? 0 : 8 + 16 * std::uint64_t{frames}));
        const std::uint64_t bytesPerSec = std::uint64_t{Format.FrameBytes} * 1000000u / microSecPerFrame;
        const std::uint32_t maxBytesPerSec =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(bytesPerSec, 0xFFFFFFFFu));
        const std::uint32_t suggestedBuffer = Format.FrameBytes + 8;

        PutTag(h, "RIFF");
        Put32(h + 4, riffPayload);
        PutTag(h + 8, "AVI ");
        PutTag(h + 12, "LIST");
        Put32(h + 16, 192);
        PutTag(h + 20, "hdrl");

        PutTag(h + 24, "avih");
        Put32(h + 28, 56);
        unsigned char* avih = h + 32;
        Put32(avih + 0, microSecPerFrame);
        Put32(avih + 4, maxBytesPerSec);
        Put32(avih + 12, hasIndex ? AvifHasIndex : 0);
        Put32(avih + 16, frames);
        Put32(avih + 24, 1); // streams
        Put32(avih + 28, suggestedBuffer);
        Put32(avih + 32, Format.Width);
        Put32(avih + 36, Format.Height);

        PutTag(h + 88, "LIST");
        Put32(h + 92, 116);
        PutTag(h + 96, "strl");

        PutTag(h + 100, "strh");
        Put32(h + 104, 56);
        unsigned char* strh = h + 108;
        PutTag(strh + 0, "vids");
        PutTag(strh + 4, "DIB ");
        Put32(strh + 20, microSecPerFrame); // scale / rate = seconds per frame
        Put32(strh + 24, 1000000);
        Put32(strh + 32, frames);
        Put32(strh + 36, suggestedBuffer);
        Put32(strh + 40, 0xFFFFFFFFu); // default quality
        Put16(strh + 52, std::min<std::uint32_t>(Format.Width, 0x7FFF));
        Put16(strh + 54, std::min<std::uint32_t>(Format.Height, 0x7FFF));

        PutTag(h + 164, "strf");
        Put32(h + 168, 40);
        unsigned char* strf = h + 172;
        Put32(strf + 0, 40);
        Put32(strf + 4, Format.Width);
        Put32(strf + 8, Format.Height); // positive: bottom-up rows
        Put16(strf + 12, 1);
        Put16(strf + 14, 24);
        Put32(strf + 16, 0); // BI_RGB
        Put32(strf + 20, Format.FrameBytes);

        PutTag(h + 212, "LIST");
        Put32(h + 216,
              static_cast<std::uint32_t>(4 + std::uint64_t{frames} * (8 + std::uint64_t{Format.FrameBytes})));
        PutTag(h + 220, "movi");
    }

    // Returns the bytes written, fewer than asked after an error (disk full, file size limit).
    std::size_t WriteAt(const unsigned char* data, std::size_t bytes, std::uint64_t offset) {
        std::size_t total = 0;
        while (total < bytes) {
            const ssize_t done = pwrite(Fd, data + total, bytes - total, static_cast<off_t>(offset + total));
            if (done < 0 && errno == EINTR) continue;
            if (done <= 0) break;
            total += static_cast<std::size_t>(done);
        }
        return total;
    }

    // Writes bytes [from, to) of a chunk (its 8-byte header, then its data) at Written + from, the
    // header and data in one call where the system allows; returns the bytes written, fewer than
    // asked after an error.
    std::uint64_t WriteChunkAt(const unsigned char* header, const unsigned char* data, std::size_t bytes,
                               std::uint64_t from, std::uint64_t to) {
        constexpr std::size_t headerBytes = 8;
        to = std::min<std::uint64_t>(to, headerBytes + std::uint64_t{bytes});
        std::uint64_t at = from;
        while (at < to) {
            iovec parts[2];
            int count = 0;
            if (at < headerBytes) {
                parts[count++] = {const_cast<unsigned char*>(header + at), headerBytes - at};
                if (to > headerBytes)
                    parts[count++] = {const_cast<unsigned char*>(data), to - headerBytes};
                else
                    parts[0].iov_len = to - at;
            } else {
                parts[count++] = {const_cast<unsigned char*>(data + (at - headerBytes)), to - at};
            }
            const ssize_t done = pwritev(Fd, parts, count, static_cast<off_t>(Written + at));
            if (done < 0 && errno == EINTR) continue;
            if (done <= 0) break;
            at += static_cast<std::uint64_t>(done);
        }
        return at - from;
    }

    // Drops whatever follows `end` (a partial frame or index after a write error). Only shortens:
    // a file that holds less than `end` is left as it is.
    void Cut(std::uint64_t end) {
        struct stat st {};
        if (fstat(Fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) > end) {
            // Should the cut fail, the bytes past `end` stay but lie outside the RIFF sizes.
            [[maybe_unused]] const int cut = ftruncate(Fd, static_cast<off_t>(end));
        }
    }

    std::mutex Lock; // AddFrame and Finish may come from different threads
    int Fd;
    const TFrameFormat Format;
    std::vector<unsigned char> Rows; // a frame whose rows are not packed, packed
    std::uint64_t Written = 0;       // bytes on disk from the start of the file
    std::vector<TFrameRecord> Frames;
    std::uint64_t PartDone = 0; // bytes of the chunk being written, past Written, when it is in parts
    std::chrono::steady_clock::time_point PartArrival;
    bool Failed = false; // a write failed: no more frames are taken
};

struct TAviTable {
    std::mutex Lock;
    std::map<std::intptr_t, std::shared_ptr<TAviFile>> Files;
    std::intptr_t Next = 1; // handles count up from 1, so never -1, -2 or -3
};

// Destroyed when the library is unloaded, so loading it again starts clean.
TAviTable& Table() {
    static TAviTable table;
    return table;
}

} // namespace

extern "C" std::intptr_t CreateAvi(const char* fileName, HBITMAP templateBitmap) {
    DIBSECTION ds;
    TFrameFormat format;
    if (!fileName || !*fileName || !ReadDib(templateBitmap, &ds, &format)) return -1;
    const int fd = open(fileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    auto file = std::make_shared<TAviFile>(fd, format);
    if (!file->Start()) {
        file.reset();
        unlink(fileName);
        return -1;
    }
    TAviTable& table = Table();
    std::lock_guard<std::mutex> guard(table.Lock);
    const std::intptr_t handle = table.Next++;
    table.Files.emplace(handle, std::move(file));
    return handle;
}

namespace {

std::shared_ptr<TAviFile> FindAvi(std::intptr_t avi) {
    TAviTable& table = Table();
    std::lock_guard<std::mutex> guard(table.Lock);
    auto it = table.Files.find(avi);
    return it == table.Files.end() ? nullptr : it->second;
}

} // namespace

extern "C" int AddAviFramePart(std::intptr_t avi, HBITMAP bitmap, std::uint32_t maxBytes) {
    std::shared_ptr<TAviFile> file = FindAvi(avi);
    DIBSECTION ds;
    TFrameFormat format;
    if (!file || !ReadDib(bitmap, &ds, &format)) return 0;
    return file->AddFramePart(ds, format, maxBytes);
}

extern "C" int AddAviFrame(std::intptr_t avi, HBITMAP bitmap) {
    std::shared_ptr<TAviFile> file = FindAvi(avi);
    DIBSECTION ds;
    TFrameFormat format;
    if (!file || !ReadDib(bitmap, &ds, &format)) return 0;
    // A part left by AddAviFramePart is finished; a whole frame goes in one write.
    return file->AddFramePart(ds, format, ~std::uint64_t{0}) == 1 ? 1 : 0;
}

extern "C" int CloseAvi(std::intptr_t avi) {
    std::shared_ptr<TAviFile> file;
    {
        TAviTable& table = Table();
        std::lock_guard<std::mutex> guard(table.Lock);
        auto it = table.Files.find(avi);
        if (it == table.Files.end()) return -1;
        file = std::move(it->second);
        table.Files.erase(it);
    }
    return file->Finish();
}
