// Tests of the AVI library, loaded by name as the program loads it; files are read back by our own
// RIFF parser and by ffprobe.
#include "../../devices/avi/AviUtils.h"
#include "gdi/Gdi.h"
#include "kernel/Kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The library's entry points, bound through LoadLibraryA and GetProcAddress.
struct TAviLibrary {
    // Binds the four entry points by name. If the library does not load, every pointer stays null,
    // Bound() is false, and the fixture's SetUp fails the test.
    TAviLibrary() {
        Module = LoadLibraryA("avi_utils.dll");
        if (!Module) return;
        Create = reinterpret_cast<TCreateAvi>(GetProcAddress(Module, "CreateAvi"));
        Add = reinterpret_cast<TAddAviFrame>(GetProcAddress(Module, "AddAviFrame"));
        Close = reinterpret_cast<TCloseAvi>(GetProcAddress(Module, "CloseAvi"));
        AddPart = reinterpret_cast<TAddAviFramePart>(GetProcAddress(Module, "AddAviFramePart"));
    }
    ~TAviLibrary() {
        if (Module) FreeLibrary(Module);
    }
    // All four entry points must resolve. A library missing any one of them is treated as not
    // loaded.
    bool Bound() const { return Create && Add && Close && AddPart; }
    HMODULE Module = nullptr;
    TCreateAvi Create = nullptr;
    TAddAviFrame Add = nullptr;
    TCloseAvi Close = nullptr;
    TAddAviFramePart AddPart = nullptr;
};

// A 24-bit DIB section whose bytes follow a pattern of the frame number, row and byte.
class TTestBitmap {
public:
    // A positive biHeight makes the DIB bottom-up, so memory row 0 is the bottom of the picture.
    // If CreateDIBSection fails, Bits stays null and nothing is filled; callers check Bits before
    // use. Only the first width * 3 bytes of each row are set, and the row padding is left as
    // allocated.
    TTestBitmap(int width, int height, int frame) : Width(width), Height(height) {
        BITMAPINFO info{};
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biBitCount = 24;
        void* bits = nullptr;
        Handle = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        Bits = static_cast<unsigned char*>(bits);
        if (!Bits) return;
        for (int row = 0; row < height; ++row)
            for (int i = 0; i < width * 3; ++i)
                Bits[row * Stride() + i] = Expected(frame, row, i);
    }
    ~TTestBitmap() {
        if (Handle) DeleteObject(Handle);
    }
    // Copying is deleted because the destructor deletes Handle; a copy would delete the same
    // bitmap twice.
    TTestBitmap(const TTestBitmap&) = delete;
    TTestBitmap& operator=(const TTestBitmap&) = delete;

    // Byte i of memory row `row` (row 0 = the bottom row of the picture).
    static unsigned char Expected(int frame, int row, int i) {
        // The value is truncated to a byte, so each frame, row and byte position gives a
        // different, checkable pattern. For frame 6, row 0, byte 1: 222 + 0 + 3 + 50 = 275, which
        // is stored as 19.
        return static_cast<unsigned char>(frame * 37 + row * 11 + i * 3 + (i % 3) * 50);
    }
    // Rows of a 24-bit DIB are padded to a multiple of 4 bytes: width 13 needs 39 bytes, and (39 +
    // 3) & ~3 = 40.
    int Stride() const { return (Width * 3 + 3) & ~3; }

    HBITMAP Handle = nullptr;
    unsigned char* Bits = nullptr;
    const int Width;
    const int Height;
};

// ---------------------------------------------------------------------------------------------
// A small RIFF reader: every chunk with its fourcc, list type, data offset and size.

struct TChunk {
    // Only "LIST" and "RIFF" chunks have a Type and Children; for other chunks both stay empty.
    std::string Id;           // fourcc; "LIST"/"RIFF" chunks carry Type
    std::string Type;         // list type
    std::uint32_t Offset = 0; // of the chunk header in the file
    // This is the size field as stored, without the 8-byte header and without the pad byte after
    // an odd size.
    std::uint32_t Size = 0;   // data size as written
    std::vector<TChunk> Children;
};

std::uint32_t Get32(const std::vector<unsigned char>& data, std::size_t at) {
    // Reads a little-endian 32-bit value. The top byte is widened to uint32 before the 24-bit
    // shift, so a byte of 0x80 or more does not shift into an int's sign bit. The caller must make
    // sure that at + 4 bytes exist.
    return data[at] | data[at + 1] << 8 | data[at + 2] << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
}

// Parses the chunks in [begin, end); false on a chunk that runs past its parent.
bool ParseChunks(const std::vector<unsigned char>& data, std::size_t begin, std::size_t end,
                 std::vector<TChunk>* out) {
    std::size_t at = begin;
    // Each chunk needs at least its 8-byte header (fourcc plus size) to be read.
    while (at + 8 <= end) {
        TChunk chunk;
        chunk.Id.assign(reinterpret_cast<const char*>(&data[at]), 4);
        chunk.Offset = static_cast<std::uint32_t>(at);
        chunk.Size = Get32(data, at + 4);
        const std::size_t dataEnd = at + 8 + chunk.Size;
        // A size that runs past the parent's end makes the whole parse fail, not just that chunk.
        if (dataEnd > end) return false;
        if (chunk.Id == "LIST" || chunk.Id == "RIFF") {
            // A list must have room for its 4-byte type; its children start after id, size and
            // type, at at + 12.
            if (chunk.Size < 4) return false;
            chunk.Type.assign(reinterpret_cast<const char*>(&data[at + 8]), 4);
            if (!ParseChunks(data, at + 12, dataEnd, &chunk.Children)) return false;
        }
        out->push_back(std::move(chunk));
        // Chunks start on even offsets: a chunk of size 5 at offset 0 ends at 13, and the next one
        // starts at 14.
        at = dataEnd + (chunk.Size & 1);
    }
    // Leftover bytes, or a pad that steps past the end, make the parse fail. The region must be
    // tiled exactly by chunks.
    return at == end;
}

// Returns the first match only. An empty type matches any list type, and also chunks that are not
// lists.
const TChunk* Find(const std::vector<TChunk>& chunks, const std::string& id, const std::string& type = "") {
    for (const TChunk& c : chunks)
        if (c.Id == id && (type.empty() || c.Type == type)) return &c;
    return nullptr;
}

std::vector<unsigned char> ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    // A missing file gives an empty vector, which ParseAvi then rejects as shorter than 12 bytes.
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {});
}

// The parts of a parsed AVI file the tests look at.
struct TAviLayout {
    bool Valid = false;
    std::vector<unsigned char> Data;
    std::vector<TChunk> Top;
    const TChunk* Avih = nullptr;
    const TChunk* Strh = nullptr;
    const TChunk* Strf = nullptr;
    const TChunk* Movi = nullptr;
    const TChunk* Idx1 = nullptr;
    // The offset is counted from the start of the chunk's data, skipping the 4-byte id and the
    // 4-byte size.
    std::uint32_t At(const TChunk* chunk, std::size_t offset) const {
        return Get32(Data, chunk->Offset + 8 + offset);
    }
};

TAviLayout ParseAvi(const fs::path& path) {
    TAviLayout avi;
    avi.Data = ReadFile(path);
    // Valid stays false on any failure. The pointers set so far may be non-null, so callers check
    // Valid before using them.
    if (avi.Data.size() < 12 || !ParseChunks(avi.Data, 0, avi.Data.size(), &avi.Top)) return avi;
    const TChunk* riff = Find(avi.Top, "RIFF", "AVI ");
    // The file must be exactly one top-level "RIFF" chunk of type "AVI ", with nothing after it.
    if (avi.Top.size() != 1 || !riff) return avi;
    const TChunk* hdrl = Find(riff->Children, "LIST", "hdrl");
    const TChunk* strl = hdrl ? Find(hdrl->Children, "LIST", "strl") : nullptr;
    if (!hdrl || !strl) return avi;
    avi.Avih = Find(hdrl->Children, "avih");
    avi.Strh = Find(strl->Children, "strh");
    avi.Strf = Find(strl->Children, "strf");
    avi.Movi = Find(riff->Children, "LIST", "movi");
    avi.Idx1 = Find(riff->Children, "idx1");
    // The size checks make sure the offsets the tests read fall inside the chunks: avih must be
    // exactly 56 bytes, strh at least 56, and strf at least a BITMAPINFOHEADER's 40.
    avi.Valid = avi.Avih && avi.Strh && avi.Strf && avi.Movi && avi.Idx1 && avi.Avih->Size == 56 &&
                avi.Strh->Size >= 56 && avi.Strf->Size >= 40;
    return avi;
}

// ffprobe's view of the first video stream as key=value pairs.
std::map<std::string, std::string> Probe(const fs::path& path) {
    // The path is wrapped in single quotes for the shell. stderr is merged into the pipe so
    // ffprobe's error text is captured too.
    const std::string command =
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=codec_name,width,height,pix_fmt,nb_frames,nb_read_frames,r_frame_rate "
        "-of default=noprint_wrappers=1 '" +
        path.string() + "' 2>&1";
    std::map<std::string, std::string> values;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return values;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        const auto equals = text.find('=');
        // Lines without '=' are ffprobe messages and are joined under "error". Every other line is
        // stored as key and value.
        if (equals == std::string::npos)
            values["error"] += text;
        else
            values[text.substr(0, equals)] = text.substr(equals + 1);
    }
    // "exit" holds pclose's raw status, which is 0 only when ffprobe exited normally with code 0.
    values["exit"] = std::to_string(pclose(pipe));
    return values;
}

class AviTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Avi.Bound()) << "libavi_utils.so must sit beside the test program";
        // The folder name includes the process id, so concurrent runs of the test program do not
        // share files. TearDown removes the folder with everything in it.
        Folder = fs::temp_directory_path() / ("skarvel-avi-" + std::to_string(getpid()));
        fs::create_directories(Folder);
    }
    void TearDown() override { fs::remove_all(Folder); }

    TAviLibrary Avi;
    fs::path Folder;
};

TEST_F(AviTest, TenFramesReadBackByFfprobeAndByTheRiffLayout) {
    constexpr int width = 640, height = 479, frames = 10;
    const fs::path file = Folder / "CAPTURE_00000.AVI";
    TTestBitmap templ(width, height, 0);
    ASSERT_NE(templ.Bits, nullptr);
    // CreateAvi takes the template bitmap, which sets the stream's size and format. The tests
    // expect a positive handle on success and -1 on failure.
    const std::intptr_t avi = Avi.Create(file.c_str(), templ.Handle);
    ASSERT_GT(avi, 0);
    using TClock = std::chrono::steady_clock;
    TClock::time_point beforeFirst, afterFirst, beforeLast, afterLast;
    for (int k = 0; k < frames; ++k) {
        TTestBitmap frame(width, height, k);
        // Timestamps are taken around the first and the last AddAviFrame call, so the frame rate
        // stored in the file can be checked against when frames really arrived.
        if (k == 0) beforeFirst = TClock::now();
        if (k == frames - 1) beforeLast = TClock::now();
        Avi.Add(avi, frame.Handle);
        if (k == 0) afterFirst = TClock::now();
        if (k == frames - 1) afterLast = TClock::now();
    }
    Avi.Close(avi);

    auto probe = Probe(file);
    EXPECT_EQ(probe["exit"], "0") << probe["error"];
    EXPECT_EQ(probe["codec_name"], "rawvideo");
    EXPECT_EQ(probe["width"], std::to_string(width));
    EXPECT_EQ(probe["height"], std::to_string(height));
    EXPECT_EQ(probe["pix_fmt"], "bgr24");
    EXPECT_EQ(probe["nb_frames"], std::to_string(frames));
    EXPECT_EQ(probe["nb_read_frames"], std::to_string(frames));

    const TAviLayout layout = ParseAvi(file);
    ASSERT_TRUE(layout.Valid);
    // The frame size is taken as width * 3 * height because 1920-byte rows need no padding. The
    // odd-width test covers padded rows.
    const std::uint32_t frameBytes = width * 3 * height; // 640 * 3 is already a multiple of 4
    EXPECT_EQ(layout.Top[0].Size, layout.Data.size() - 8);
    // In avih, offset 0 is microseconds per frame, 16 is the total frame count, and 32 and 36 are
    // width and height. In strf, which is a BITMAPINFOHEADER, offset 12 holds planes in the low 16
    // bits and bit count in the high 16 bits.
    EXPECT_EQ(layout.At(layout.Avih, 16), static_cast<std::uint32_t>(frames)); // total frames
    EXPECT_EQ(layout.At(layout.Avih, 32), static_cast<std::uint32_t>(width));
    EXPECT_EQ(layout.At(layout.Avih, 36), static_cast<std::uint32_t>(height));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&layout.Data[layout.Strh->Offset + 8]), 8),
              "vidsDIB ");
    EXPECT_EQ(layout.At(layout.Strh, 32), static_cast<std::uint32_t>(frames)); // stream length
    EXPECT_EQ(layout.At(layout.Strf, 4), static_cast<std::uint32_t>(width));
    EXPECT_EQ(layout.At(layout.Strf, 8), static_cast<std::uint32_t>(height)); // positive: bottom-up
    EXPECT_EQ(layout.At(layout.Strf, 12) >> 16, 24u);                         // bits per pixel
    EXPECT_EQ(layout.At(layout.Strf, 16), 0u);                                // uncompressed

    // The frame rate comes from the arrival times of the first and the last frame.
    const auto micro = [](auto d) {
        return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
    };
    const long long perFrame = layout.At(layout.Avih, 0);
    // scale is the per-frame microseconds and rate is 1,000,000, so rate / scale gives frames per
    // second. The strh scale must match avih's first field.
    EXPECT_EQ(layout.At(layout.Strh, 20), static_cast<std::uint32_t>(perFrame)); // scale
    EXPECT_EQ(layout.At(layout.Strh, 24), 1000000u);                             // rate
    // frames - 1 intervals at perFrame each must cover the time from just after the first add to
    // just before the last add, and must not exceed the time from just before the first add to
    // just after the last add. A slack of one microsecond per frame is allowed either way.
    EXPECT_GE(perFrame * (frames - 1) + frames, micro(beforeLast - afterFirst));
    EXPECT_LE(perFrame * (frames - 1) - frames, micro(afterLast - beforeFirst));

    ASSERT_EQ(layout.Movi->Children.size(), static_cast<std::size_t>(frames));
    for (const TChunk& chunk : layout.Movi->Children) {
        EXPECT_EQ(chunk.Id, "00db");
        EXPECT_EQ(chunk.Size, frameBytes);
    }
    ASSERT_EQ(layout.Idx1->Size, 16u * frames);
    // Each idx1 entry is 16 bytes: fourcc, flags, offset and size. The offset counts from the
    // "movi" list's type fourcc, so adding that position must give the frame chunk's own header.
    const std::uint32_t moviTag = layout.Movi->Offset + 8;
    for (int k = 0; k < frames; ++k) {
        const std::size_t entry = layout.Idx1->Offset + 8 + 16 * k;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&layout.Data[entry]), 4), "00db");
        EXPECT_EQ(Get32(layout.Data, entry + 8) + moviTag, layout.Movi->Children[k].Offset) << k;
        EXPECT_EQ(Get32(layout.Data, entry + 12), frameBytes);
    }

    // Frame 6 holds the bitmap's memory rows as they were, bottom row first.
    const int k = 6;
    const std::size_t pixels = layout.Movi->Children[k].Offset + 8;
    int wrong = 0;
    // The frame data matches the bitmap's memory row by row, row 0 first, so no flipping happened
    // and a positive biHeight in strf is correct.
    for (int row = 0; row < height; ++row)
        for (int i = 0; i < width * 3; ++i)
            if (layout.Data[pixels + row * width * 3 + i] != TTestBitmap::Expected(k, row, i)) ++wrong;
    EXPECT_EQ(wrong, 0);
}

TEST_F(AviTest, RowsOfAnOddWidthKeepTheirFourBytePadding) {
    constexpr int width = 13, height = 5;
    const fs::path file = Folder / "odd.avi";
    TTestBitmap frame(width, height, 3);
    const std::intptr_t avi = Avi.Create(file.c_str(), frame.Handle);
    ASSERT_GT(avi, 0);
    Avi.Add(avi, frame.Handle);
    Avi.Close(avi);

    const TAviLayout layout = ParseAvi(file);
    ASSERT_TRUE(layout.Valid);
    ASSERT_EQ(layout.Movi->Children.size(), 1u);
    const int stride = frame.Stride();
    // 13 pixels take 39 bytes, padded to 40. The chunk keeps all 40 bytes per row, and only the
    // first 39 are compared against the pattern.
    EXPECT_EQ(stride, 40);
    EXPECT_EQ(layout.Movi->Children[0].Size, static_cast<std::uint32_t>(stride * height));
    const std::size_t pixels = layout.Movi->Children[0].Offset + 8;
    for (int row = 0; row < height; ++row)
        for (int i = 0; i < width * 3; ++i)
            ASSERT_EQ(layout.Data[pixels + row * stride + i], TTestBitmap::Expected(3, row, i))
                << row << "," << i;
    auto probe = Probe(file);
    EXPECT_EQ(probe["width"], "13");
    EXPECT_EQ(probe["nb_read_frames"], "1");
}

TEST_F(AviTest, ZeroFramesGiveAValidFileAtTheDefaultRate) {
    const fs::path file = Folder / "empty.avi";
    TTestBitmap templ(64, 48, 0);
    const std::intptr_t avi = Avi.Create(file.c_str(), templ.Handle);
    ASSERT_GT(avi, 0);
    Avi.Close(avi);

    const TAviLayout layout = ParseAvi(file);
    ASSERT_TRUE(layout.Valid);
    EXPECT_EQ(layout.Top[0].Size, layout.Data.size() - 8);
    EXPECT_EQ(layout.At(layout.Avih, 16), 0u);
    // 40000 microseconds per frame is written when no frame times were measured.
    EXPECT_EQ(layout.At(layout.Avih, 0), 40000u); // 25 frames per second
    EXPECT_TRUE(layout.Movi->Children.empty());
    EXPECT_EQ(layout.Idx1->Size, 0u);
    auto probe = Probe(file);
    EXPECT_EQ(probe["exit"], "0") << probe["error"];
    EXPECT_EQ(probe["width"], "64");
    // ffprobe gives N/A rather than 0 for a stream without packets.
    EXPECT_TRUE(probe["nb_read_frames"] == "0" || probe["nb_read_frames"] == "N/A")
        << probe["nb_read_frames"];
}

TEST_F(AviTest, OneFrameIsWrittenAtTheDefaultRate) {
    const fs::path file = Folder / "one.avi";
    TTestBitmap frame(32, 16, 1);
    const std::intptr_t avi = Avi.Create(file.c_str(), frame.Handle);
    Avi.Add(avi, frame.Handle);
    Avi.Close(avi);
    const TAviLayout layout = ParseAvi(file);
    ASSERT_TRUE(layout.Valid);
    EXPECT_EQ(layout.At(layout.Avih, 16), 1u);
    // With a single frame there is no interval to measure, so the default rate of 40000
    // microseconds is used, which ffprobe reads as 25/1.
    EXPECT_EQ(layout.At(layout.Avih, 0), 40000u);
    EXPECT_EQ(Probe(file)["r_frame_rate"], "25/1");
}

TEST_F(AviTest, FileThatCannotBeCreatedGivesMinusOne) {
    TTestBitmap templ(64, 48, 0);
    // A missing folder, a null path and an empty path are each answered with -1.
    EXPECT_EQ(Avi.Create((Folder / "no-such-folder" / "x.avi").c_str(), templ.Handle), -1);
    EXPECT_EQ(Avi.Create(nullptr, templ.Handle), -1);
    EXPECT_EQ(Avi.Create("", templ.Handle), -1);
}

TEST_F(AviTest, TemplateThatIsNotA24BitBitmapGivesMinusOneAndNoFile) {
    const fs::path file = Folder / "bad-template.avi";
    // Both a null handle and a 32-bit DIB are refused, and neither leaves a file behind.
    EXPECT_EQ(Avi.Create(file.c_str(), nullptr), -1);
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 8;
    info.bmiHeader.biHeight = 8;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP wide = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(Avi.Create(file.c_str(), wide), -1);
    DeleteObject(wide);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(AviTest, HandlesArePositiveAndDistinct) {
    TTestBitmap templ(16, 16, 0);
    std::vector<std::intptr_t> handles;
    for (int i = 0; i < 5; ++i) {
        handles.push_back(Avi.Create((Folder / ("h" + std::to_string(i) + ".avi")).c_str(), templ.Handle));
        EXPECT_GT(handles.back(), 0);
        // Each new handle is compared against all earlier ones, so that 5 open files give 5
        // different values.
        for (std::size_t j = 0; j + 1 < handles.size(); ++j)
            EXPECT_NE(handles[j], handles.back());
    }
    for (std::intptr_t h : handles)
        Avi.Close(h);
}

TEST_F(AviTest, UnknownHandlesAndFramesOfAnotherSizeAreIgnored) {
    const fs::path file = Folder / "mixed.avi";
    TTestBitmap frame(40, 30, 2);
    TTestBitmap smaller(40, 29, 2);
    const std::intptr_t avi = Avi.Create(file.c_str(), frame.Handle);
    ASSERT_GT(avi, 0);
    // A handle that was never returned is ignored by both AddAviFrame and CloseAvi, and the real
    // file keeps working afterwards.
    Avi.Add(avi + 1000, frame.Handle);
    Avi.Close(avi + 1000);
    Avi.Add(avi, frame.Handle);
    // A frame one row shorter than the template and a null bitmap are both skipped, so only the
    // two matching frames are kept.
    Avi.Add(avi, smaller.Handle);
    Avi.Add(avi, nullptr);
    Avi.Add(avi, frame.Handle);
    Avi.Close(avi);
    const auto size = fs::file_size(file);
    // After CloseAvi the handle is unknown, so neither call may write to the file; its size must
    // stay the same.
    Avi.Add(avi, frame.Handle); // after close: the handle is gone
    Avi.Close(avi);
    EXPECT_EQ(fs::file_size(file), size);

    const TAviLayout layout = ParseAvi(file);
    ASSERT_TRUE(layout.Valid);
    EXPECT_EQ(layout.Movi->Children.size(), 2u);
    EXPECT_EQ(layout.At(layout.Avih, 16), 2u);
    EXPECT_EQ(Probe(file)["nb_read_frames"], "2");
}

// A frame written in parts: a part of 1 byte, of the chunk header alone, across the header's end
// and of many rows. Resumed, the file is the same as with whole frames; closed with a frame in parts,
// the file holds exactly the whole frames before it.
struct TPartCase {
    const char* Name;
    std::uint32_t PartBytes;
};

class AviPartTest : public AviTest, public testing::WithParamInterface<TPartCase> {};

TEST_P(AviPartTest, APartWrittenFrameIsResumedWholeOrCutOffAtTheClose) {
    constexpr int width = 64, height = 48;
    // The three frames have different patterns, so a part written into the wrong frame or at the
    // wrong offset would show up in the byte comparison.
    TTestBitmap frames[3] = {{width, height, 1}, {width, height, 2}, {width, height, 3}};
    const std::uint32_t part = GetParam().PartBytes;
    const fs::path whole = Folder / "whole.avi", resumed = Folder / "resumed.avi", cut = Folder / "cut.avi";

    const std::intptr_t a = Avi.Create(whole.c_str(), frames[0].Handle);
    // AddAviFrame answers 1 for a complete frame, and CloseAvi answers the number of frames kept.
    for (auto& f : frames)
        ASSERT_EQ(Avi.Add(a, f.Handle), 1);
    ASSERT_EQ(Avi.Close(a), 3);

    // Every frame in parts; the second one's last part through AddAviFrame.
    const std::intptr_t b = Avi.Create(resumed.c_str(), frames[0].Handle);
    // AddAviFramePart answers 2 while the frame still has bytes left, and 1 once it is complete.
    // Frame 1 stops after two parts and is finished by AddAviFrame. With 3000-byte parts, two
    // parts cover 6000 of the 9224 chunk bytes, and AddAviFrame must resume from there instead of
    // starting the frame again.
    for (int i = 0; i < 3; ++i) {
        int answer = 2, parts = 0;
        while (answer == 2 && !(i == 1 && parts == 2)) {
            answer = Avi.AddPart(b, frames[i].Handle, part);
            ++parts;
        }
        if (answer == 2) answer = Avi.Add(b, frames[i].Handle);
        ASSERT_EQ(answer, 1) << "frame " << i;
    }
    ASSERT_EQ(Avi.Close(b), 3);
    const TAviLayout w = ParseAvi(whole), r = ParseAvi(resumed);
    ASSERT_TRUE(r.Valid);
    ASSERT_EQ(w.Data.size(), r.Data.size());
    // Equal but for the measured frame rate in the headers.
    EXPECT_TRUE(std::equal(w.Data.begin() + 224, w.Data.end(), r.Data.begin() + 224));

    // The third frame is in parts when the file closes.
    const std::intptr_t c = Avi.Create(cut.c_str(), frames[0].Handle);
    ASSERT_EQ(Avi.Add(c, frames[0].Handle), 1);
    ASSERT_EQ(Avi.Add(c, frames[1].Handle), 1);
    // Two parts of frame 2 are pending, so CloseAvi drops them and answers 2. The file must end
    // with the index right after frame 1, with the RIFF size adjusted to match.
    ASSERT_EQ(Avi.AddPart(c, frames[2].Handle, part), 2);
    ASSERT_EQ(Avi.AddPart(c, frames[2].Handle, part), 2);
    ASSERT_EQ(Avi.Close(c), 2);
    const TAviLayout k = ParseAvi(cut);
    ASSERT_TRUE(k.Valid) << "no bytes of the cut-off frame are left behind the index";
    EXPECT_EQ(k.Top[0].Size, k.Data.size() - 8);
    EXPECT_EQ(k.Movi->Children.size(), 2u);
    EXPECT_EQ(k.At(k.Avih, 16), 2u);
    EXPECT_EQ(k.Idx1->Size, 2u * 16);
    const std::size_t frameBytes = static_cast<std::size_t>(frames[1].Stride()) * height;
    const unsigned char* second = k.Data.data() + k.Movi->Children[1].Offset + 8;
    // The comparison covers a full padded stride times height, which is exactly the bytes the DIB
    // section holds.
    EXPECT_TRUE(std::equal(second, second + frameBytes, frames[1].Bits));
    // ffprobe is used only if the shell can find it; the layout checks above do not need it.
    if (std::system("command -v ffprobe >/dev/null 2>&1") == 0) {
        EXPECT_EQ(Probe(cut)["nb_read_frames"], "2");
    }
}

// The part sizes are 1 byte, exactly the 8-byte chunk header, 13 bytes (which crosses from the
// header into the pixels), and 3000 bytes (several 192-byte rows at once). The name lambda turns
// each case's Name into the test name.
INSTANTIATE_TEST_SUITE_P(Parts, AviPartTest,
                         testing::Values(TPartCase{"OneByte", 1}, TPartCase{"ChunkHeader", 8},
                                         TPartCase{"AcrossTheHeader", 13}, TPartCase{"ManyRows", 3000}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(AviTest, WriteErrorKeepsTheWholeFramesInAValidFile) {
    // A child process writes under a file size limit that ends the disk room within frame 4.
    constexpr int width = 64, height = 48;
    // Each frame chunk is 8 + 192 * 48 = 9224 bytes, since 192-byte rows need no padding.
    constexpr std::size_t chunkBytes = 8 + width * 3 * height;
    const fs::path file = Folder / "full.avi";
    // The file size limit is set in a forked child, so it cannot affect the test program itself.
    const pid_t child = fork();
    if (child == 0) {
        // 224 + 3.5 chunks lets three frames fit after the header, and the fourth frame's write
        // runs into the limit.
        signal(SIGXFSZ, SIG_IGN); // writes past the limit then fail with EFBIG
        const rlimit limit{224 + chunkBytes * 7 / 2, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
        TTestBitmap frame(width, height, 4);
        const std::intptr_t avi = Avi.Create(file.c_str(), frame.Handle);
        for (int k = 0; k < 6; ++k)
            Avi.Add(avi, frame.Handle);
        Avi.Close(avi);
        // _exit skips the atexit handlers and the test framework's shutdown in the forked copy.
        // The exit code reports only whether CreateAvi succeeded.
        _exit(avi > 0 ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    const std::uint64_t deadline = GetTickCount64() + 30000;
    // The parent polls for up to 30 seconds. If the child has not exited by then, status has not
    // been filled in as an exit, so the child is killed and the test fails.
    while (waitpid(child, &status, WNOHANG) == 0 && GetTickCount64() < deadline)
        Sleep(5);
    if (!WIFEXITED(status)) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the writer did not finish";
    }
    ASSERT_EQ(WEXITSTATUS(status), 0);

    const TAviLayout layout = ParseAvi(file);
    ASSERT_TRUE(layout.Valid);
    EXPECT_EQ(layout.Top[0].Size, layout.Data.size() - 8);
    // The frames after the failed write are not in the file, and the header, the frame count and
    // the index all say three.
    EXPECT_EQ(layout.Movi->Children.size(), 3u);
    EXPECT_EQ(layout.At(layout.Avih, 16), 3u);
    EXPECT_EQ(layout.Idx1->Size, 3u * 16);
    EXPECT_EQ(Probe(file)["nb_read_frames"], "3");
}

// A writer that runs out of room: a child process adds `frames` frames under a file size limit and
// reports what the library answered. The file must hold exactly the frames reported added, the
// limit must never leave a partial frame or a file lengthened with zeros, and CloseAvi must count
// the frames it kept.
struct TFullDiskCase {
    const char* Name;
    int Width;
    int Height;
    // Frames offered can exceed Kept; every frame after the first failure must also be refused.
    int Frames;            // frames offered
    std::uint64_t LimitAt; // file size limit in bytes
    int Kept;              // frames that fit: AddAviFrame answers 1 for these only; -1: CreateAvi fails
};

// Limit that lets `whole` frames and half of the next one fit after the header.
std::uint64_t LimitAfter(int width, int height, int whole) {
    // A chunk is 8 bytes plus the padded row size times height. For 64 x 48 that is 8 + 192 * 48 =
    // 9224, so LimitAfter(64, 48, 3) = 224 + 27672 + 4612 = 32508.
    const std::uint64_t chunk = 8 + ((std::uint64_t(width) * 3 + 3) & ~std::uint64_t{3}) * height;
    return 224 + chunk * whole + chunk / 2;
}

class AviFullDiskTest : public AviTest, public testing::WithParamInterface<TFullDiskCase> {};

TEST_P(AviFullDiskTest, ReportsEveryFrameNotOnDiskAndKeepsTheOthersReadable) {
    const TFullDiskCase& c = GetParam();
    const fs::path file = Folder / "full.avi";
    // The child sends three ints over a pipe: whether CreateAvi succeeded, how many frames were
    // added, and CloseAvi's answer.
    int results[3] = {0, 0, 0}; // created, frames added, CloseAvi's answer
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        signal(SIGXFSZ, SIG_IGN); // writes past the limit then fail with EFBIG
        const rlimit limit{c.LimitAt, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
        TTestBitmap frame(c.Width, c.Height, 7);
        // out[2] stays -2 when CreateAvi fails, because CloseAvi is never called then.
        int out[3] = {0, 0, -2};
        const std::intptr_t avi = Avi.Create(file.c_str(), frame.Handle);
        out[0] = avi > 0 ? 1 : 0;
        if (avi > 0) {
            bool failed = false;
            for (int k = 0; k < c.Frames; ++k) {
                const int added = Avi.Add(avi, frame.Handle);
                // -100 marks a frame accepted after an earlier refusal. It can never equal Kept,
                // so the check below fails.
                if (added == 1 && failed) out[1] = -100; // a frame taken after a failure
                if (added == 1 && !failed) ++out[1];
                failed = failed || added != 1;
            }
            out[2] = Avi.Close(avi);
        }
        // The 12 bytes go in one write, and the parent checks that it read all of them.
        [[maybe_unused]] const ssize_t sent = write(channel[1], out, sizeof out);
        _exit(0);
    }
    ASSERT_GT(child, 0);
    close(channel[1]);
    const ssize_t got = read(channel[0], results, sizeof results);
    close(channel[0]);
    int status = -1;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof results));

    // Kept of -1 means the limit is below the header itself: CreateAvi must fail and leave no
    // file.
    if (c.Kept < 0) {
        EXPECT_EQ(results[0], 0) << "CreateAvi must fail without room for the header";
        EXPECT_FALSE(fs::exists(file)) << "no empty file is left";
        return;
    }
    ASSERT_EQ(results[0], 1);
    EXPECT_EQ(results[1], c.Kept) << "frames reported added";
    EXPECT_EQ(results[2], c.Kept) << "frames CloseAvi kept";
    const std::uint64_t chunk = 8 + ((std::uint64_t(c.Width) * 3 + 3) & ~std::uint64_t{3}) * c.Height;
    // This is the size with an index: an 8-byte idx1 header plus 16 bytes per kept frame. The
    // other accepted size is the same file without any index.
    const std::uint64_t withIndex = 224 + chunk * c.Kept + 8 + 16 * std::uint64_t(c.Kept);
    const std::uint64_t size = fs::file_size(file);
    EXPECT_LE(size, c.LimitAt) << "the file was lengthened past the data";
    EXPECT_TRUE(size == withIndex || size == withIndex - 8 - 16 * std::uint64_t(c.Kept)) << size;
    // The chunk layout is parsed only when the index made it to disk.
    if (size == withIndex) {
        const TAviLayout layout = ParseAvi(file);
        ASSERT_TRUE(layout.Valid);
        EXPECT_EQ(layout.Movi->Children.size(), static_cast<std::size_t>(c.Kept));
        EXPECT_EQ(layout.At(layout.Avih, 16), static_cast<std::uint32_t>(c.Kept));
    }
    auto probe = Probe(file);
    EXPECT_EQ(probe["exit"], "0") << probe["error"];
    // ffprobe gives N/A rather than 0 for a stream without packets.
    const std::string read = probe["nb_read_frames"];
    EXPECT_TRUE(read == std::to_string(c.Kept) || (c.Kept == 0 && read == "N/A")) << read;
}

INSTANTIATE_TEST_SUITE_P(
    Limits, AviFullDiskTest,
    testing::Values(TFullDiskCase{"small_frames_after_3", 64, 48, 6, LimitAfter(64, 48, 3), 3},
                    TFullDiskCase{"small_frames_none_fit", 64, 48, 4, LimitAfter(64, 48, 0), 0},
                    TFullDiskCase{"full_frames_after_2", 2048, 1536, 4, LimitAfter(2048, 1536, 2), 2},
                    TFullDiskCase{"full_frame_none_fits", 2048, 1536, 2, LimitAfter(2048, 1536, 0), 0},
                    TFullDiskCase{"no_room_for_the_header", 64, 48, 1, 200, -1}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
