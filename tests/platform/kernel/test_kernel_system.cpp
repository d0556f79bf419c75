// Tests of kernel clocks, sleeps, memory status and dynamic libraries.
#include "kernel/Kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include <dlfcn.h>
#include <sys/stat.h>

namespace {

// Each of 100000 back-to-back reads must be at least the one before; ASSERT stops at the first
// step back, so one failure is reported, not thousands.
TEST(TickCount, NeverStepsBack) {
    std::uint64_t previous = GetTickCount64();
    for (int i = 0; i < 100000; ++i) {
        const std::uint64_t now = GetTickCount64();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

TEST(TickCount, ThirtyTwoBitCountIsTheLowPartOfTheSixtyFourBitOne) {
    const std::uint64_t before = GetTickCount64();
    // The 32-bit read is taken between two 64-bit reads, so its low part must lie within their
    // span. Example: before 0x1FFFFFFF0, ticks 0x5, after 0x200000010 gives 0x5 - 0xFFFFFFF0 =
    // 0x15 (21) against a span of 0x20 (32), which passes.
    const DWORD ticks = GetTickCount();
    const std::uint64_t after = GetTickCount64();
    // Modular distance, so the check holds across a wrap of the 32-bit count too.
    EXPECT_LE(static_cast<DWORD>(ticks - static_cast<DWORD>(before)), after - before);
}

TEST(Sleep, LastsAtLeastTheGivenTime) {
    const std::uint64_t start = GetTickCount64();
    // Elapsed time is measured with the tick count itself, so the check needs no other clock.
    Sleep(20);
    EXPECT_GE(GetTickCount64() - start, 20u);
    const std::uint64_t again = GetTickCount64();
    // An alertable SleepEx that runs its full interval is expected to return 0.
    EXPECT_EQ(SleepEx(15, TRUE), 0u);
    EXPECT_GE(GetTickCount64() - again, 15u);
}

// MemTotal and MemAvailable of /proc/meminfo in bytes, read independently of the kernel layer.
std::pair<std::uint64_t, std::uint64_t> MemInfo() {
    // If the file cannot be opened, the loop reads nothing and both results stay 0, which the
    // caller's total check then catches.
    std::ifstream file("/proc/meminfo");
    std::string key;
    std::uint64_t kib = 0, total = 0, available = 0;
    std::string unit;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        // Lines whose first two fields are not a word and a number are skipped. The trailing "kB"
        // is never read; the number is taken as KiB, so "MemTotal: 16384256 kB" gives 16777478144
        // bytes.
        if (!(fields >> key >> kib)) continue;
        if (key == "MemTotal:") total = kib * 1024;
        if (key == "MemAvailable:") available = kib * 1024;
    }
    return {total, available};
}

TEST(MemoryStatus, AvailablePhysicalMemoryFollowsMemAvailable) {
    const auto [total, available] = MemInfo();
    ASSERT_GT(total, 0u);
    const std::uint64_t reported = AvailablePhysicalMemory();
    // The reported figure must never exceed physical memory, whatever the other processes do.
    EXPECT_LE(reported, total);
    // Other processes change the figure between the two reads; a tenth of memory is plenty of slack.
    EXPECT_NEAR(static_cast<double>(reported), static_cast<double>(available),
                static_cast<double>(total) / 10);
}

TEST(MemoryStatus, RecordIsFilledAndSaturatesAtThirtyTwoBits) {
    MEMORYSTATUS status;
    // dwLength is zeroed first, so the later check proves GlobalMemoryStatus writes the record
    // size itself.
    status.dwLength = 0;
    GlobalMemoryStatus(&status);
    const auto [total, available] = MemInfo();
    EXPECT_EQ(status.dwLength, sizeof(MEMORYSTATUS));
    EXPECT_LE(status.dwMemoryLoad, 100u);
    // Totals above 32 bits saturate. With 16 GiB installed, dwTotalPhys is 0xFFFFFFFF rather than
    // the truncated low part, which would be 0.
    EXPECT_EQ(status.dwTotalPhys, std::min<std::uint64_t>(total, 0xFFFFFFFFu));
    EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);
    EXPECT_GT(status.dwAvailPhys, 0u);
    // Each field is widened to size_t, so the bound checks the stored value even where the field
    // is wider than 32 bits.
    for (std::size_t field : {status.dwTotalPhys, status.dwAvailPhys, status.dwTotalPageFile,
                              status.dwAvailPageFile, status.dwTotalVirtual, status.dwAvailVirtual})
        EXPECT_LE(field, 0xFFFFFFFFu);
    EXPECT_GE(status.dwTotalPageFile, status.dwTotalPhys);
}

// Name only labels the generated test; Library is the name passed in, and File is the name
// expected back.
struct TNameCase {
    const char* Name;
    const char* Library;
    const char* File;
};

class LibraryName : public testing::TestWithParam<TNameCase> {};

TEST_P(LibraryName, MapsToTheSharedObjectName) {
    EXPECT_EQ(SharedLibraryFileName(GetParam().Library), GetParam().File);
}

// The cases expect a .dll extension, in any case, to become .so. A "lib" prefix is added once, the
// name is lowercased, and a Windows folder is dropped. Names already ending in .so or .so.N, and
// relative paths with '/', pass through unchanged.
INSTANTIATE_TEST_SUITE_P(Names, LibraryName,
                         testing::Values(TNameCase{"CameraLibrary", "qhy5tdll.DLL", "libqhy5tdll.so"},
                                         TNameCase{"AviLibrary", "avi_utils.dll", "libavi_utils.so"},
                                         TNameCase{"WithoutExtension", "Camera", "libcamera.so"},
                                         TNameCase{"AlreadyPrefixed", "libxml2.dll", "libxml2.so"},
                                         TNameCase{"WindowsFolderDropped",
                                                   "C:\\Program Files\\Tool\\Helper.DLL", "libhelper.so"},
                                         TNameCase{"SharedObjectAsIs", "libavi_utils.so", "libavi_utils.so"},
                                         TNameCase{"VersionedAsIs", "libm.so.6", "libm.so.6"},
                                         TNameCase{"PathAsIs", "./plugins/Foo.DLL", "./plugins/Foo.DLL"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Library, ProgramFolderHoldsTheRunningProgram) {
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    // The trailing '/' lets callers append a file name directly, as the stat below does.
    EXPECT_EQ(folder.back(), '/');
    struct stat info {};
    EXPECT_EQ(stat((folder + "platform_kernel_tests").c_str(), &info), 0);
}

TEST(Library, LoadsALibraryNamedLikeADllFromTheProgramFolder) {
    HMODULE module = LoadLibraryA("Platform_Kernel.DLL");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // It is the copy beside the program, which this test is linked against.
    void* local = dlopen((ProgramFolder() + "libplatform_kernel.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    // Equality shows the module handle is the loader's own handle for that file.
    EXPECT_EQ(module, local);
    if (local) dlclose(local);
    // The kernel layer has C++ linkage, so its symbols carry mangled names.
    EXPECT_EQ(GetProcAddress(module, "_Z14GetTickCount64v"), reinterpret_cast<FARPROC>(&GetTickCount64));
    EXPECT_EQ(GetProcAddress(module, "NoSuchEntryPoint"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(module));
    // Once freed, the handle is refused with ERROR_INVALID_HANDLE, and a second FreeLibrary fails
    // rather than unloading again.
    EXPECT_EQ(GetProcAddress(module, "_Z14GetTickCount64v"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FreeLibrary(module));
}

TEST(Library, LoadsFromTheLoaderPathAndCallsAnEntryPoint) {
    // A name with no DLL extension is handed to the system loader's search path unchanged.
    HMODULE module = LoadLibraryA("libm.so.6");
    ASSERT_NE(module, nullptr);
    auto cosine = reinterpret_cast<double (*)(double)>(GetProcAddress(module, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), std::cos(0.0));
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(Library, MissingLibraryReportsModuleNotFound) {
    // Clearing the error first means ERROR_MOD_NOT_FOUND must come from this call.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(LoadLibraryA("no_such_library_anywhere.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryA(""), nullptr);
    // A null module is rejected with ERROR_INVALID_HANDLE before any lookup.
    EXPECT_EQ(GetProcAddress(nullptr, "cos"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

} // namespace
