// Tests of named file mappings: sharing within the process, across processes, and after a crash.
#include "kernel/Kernel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string UniqueName(const std::string& base) {
    static int serial = 0;
    return "skarvel test " + base + "/" + std::to_string(getpid()) + "_" + std::to_string(++serial);
}

// Each name joins the process id and a per-process serial, so no two calls in one run repeat a
// name, and runs in other processes cannot collide with it. Every name carries spaces and a slash,
// and the tests expect creation with such names to succeed.
HANDLE CreateNamed(const std::string& name, DWORD protect = PAGE_READONLY) {
    return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, protect, 0, 32, name.c_str());
}

TEST(FileMapping, SecondCreateInTheProcessSharesTheObject) {
    const std::string name = UniqueName("same");
    HANDLE first = CreateNamed(name, PAGE_READWRITE);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE second = CreateNamed(name, PAGE_READWRITE);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_NE(first, second);

    // A size of 0 maps the whole 32-byte object, and the second view asks for exactly 32, so index
    // 31 is the last byte in both views. The write through the first view being read through the
    // second shows that both handles reach one object.
    auto* a = static_cast<unsigned char*>(MapViewOfFile(first, FILE_MAP_WRITE, 0, 0, 0));
    auto* b = static_cast<unsigned char*>(MapViewOfFile(second, FILE_MAP_READ, 0, 0, 32));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a[31] = 0x5A;
    EXPECT_EQ(b[31], 0x5A);
    EXPECT_TRUE(UnmapViewOfFile(a));
    EXPECT_TRUE(UnmapViewOfFile(b));
    // The view at b is already unmapped, so a second unmap of the same address must fail.
    EXPECT_FALSE(UnmapViewOfFile(b));

    EXPECT_TRUE(CloseHandle(first));
    EXPECT_TRUE(CloseHandle(second));
    // With both handles closed and both views unmapped, nothing holds the name, so this create
    // must make a new object and report ERROR_SUCCESS rather than ERROR_ALREADY_EXISTS.
    HANDLE again = CreateNamed(name);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(again);
}

TEST(FileMapping, AViewKeepsTheNameAfterItsHandleIsClosed) {
    const std::string name = UniqueName("view");
    HANDLE mapping = CreateNamed(name);
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    // The handle is closed while the view is still mapped, so the view alone must keep the object
    // and its name alive.
    CloseHandle(mapping);
    HANDLE other = CreateNamed(name);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(other);
    EXPECT_TRUE(UnmapViewOfFile(view));
    HANDLE fresh = CreateNamed(name);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(fresh);
}

TEST(FileMapping, ViewsAreZeroedAndReadOnlyPagesRefuseWriteAccess) {
    HANDLE mapping = CreateNamed(UniqueName("readonly"));
    ASSERT_NE(mapping, nullptr);
    // A write view of a PAGE_READONLY mapping is refused with ERROR_ACCESS_DENIED, while a read
    // view of the same mapping succeeds below.
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    auto* view = static_cast<const unsigned char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(view[i], 0) << i;
    // Offset 16 plus 17 bytes ends at byte 33, one past the 32-byte size, so the view is refused.
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 16, 17), nullptr); // past the end
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    UnmapViewOfFile(view);
    CloseHandle(mapping);
}

TEST(FileMapping, UnnamedMappingsAreAlwaysNew) {
    // Without a name, each call makes its own object and reports ERROR_SUCCESS, and the two views
    // land at different addresses.
    HANDLE a = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE b = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(MapViewOfFile(a, FILE_MAP_READ, 0, 0, 0), MapViewOfFile(b, FILE_MAP_READ, 0, 0, 0));
    CloseHandle(a);
    CloseHandle(b);
}

struct TBadCreate {
    const char* Name;
    HANDLE File;
    DWORD Protect;
    DWORD SizeLow;
};

class FileMappingCreate : public testing::TestWithParam<TBadCreate> {};

TEST_P(FileMappingCreate, RefusesWhatIsNotAMemoryMapping) {
    const TBadCreate& c = GetParam();
    EXPECT_EQ(CreateFileMappingA(c.File, nullptr, c.Protect, 0, c.SizeLow, UniqueName("bad").c_str()),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// The cases are a null file handle instead of INVALID_HANDLE_VALUE, a size of zero, and a
// protection value the kernel does not accept. Each must fail with ERROR_INVALID_PARAMETER.
INSTANTIATE_TEST_SUITE_P(Arguments, FileMappingCreate,
                         testing::Values(TBadCreate{"BackedByAFile", nullptr, PAGE_READONLY, 32},
                                         TBadCreate{"ZeroSize", INVALID_HANDLE_VALUE, PAGE_READONLY, 0},
                                         TBadCreate{"UnknownProtection", INVALID_HANDLE_VALUE, 0x40, 32}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A child process that runs CreateFileMappingA for a name when told to, reports its last error
// through a pipe and then holds the name until killed (or until the test process dies). It is
// forked before this process holds the name, so it inherits neither the lock nor the handle.
class THolderProcess {
public:
    // The report pipe carries the child's answer to the parent, and the hold pipe carries the go
    // byte to the child. Its end of file also tells the child to stop holding. If either pipe
    // fails, Pid and Hold stay -1, so Create returns false and Kill does nothing.
    explicit THolderProcess(const std::string& name) {
        int report[2], hold[2];
        if (pipe(report) != 0 || pipe(hold) != 0) return;
        Pid = fork();
        if (Pid == 0) {
            close(report[0]);
            close(hold[1]);
            char byte;
            // The child blocks until the parent writes the go byte, so the parent can choose when
            // the create happens.
            if (read(hold[0], &byte, 1) != 1) _exit(1);
            HANDLE mapping = CreateNamed(name);
            const DWORD result[2] = {mapping ? 1u : 0u, GetLastError()};
            if (write(report[1], result, sizeof result) != sizeof result) _exit(2);
            // Read returns 0 only at end of file, when the parent closes Hold or dies. Until then
            // the child keeps its handle and the name. _exit skips the atexit handlers and
            // destructors inherited from the test process.
            while (read(hold[0], &byte, 1) != 0) {
            }
            _exit(0);
        }
        close(report[1]);
        close(hold[0]);
        Report = report[0];
        Hold = hold[1];
    }
    ~THolderProcess() {
        Kill();
        if (Report >= 0) close(Report);
    }

    // Lets the child create and waits for its answer; false when it did not answer in time.
    bool Create(DWORD* error) {
        const char go = 1;
        if (Hold < 0 || write(Hold, &go, 1) != 1) return false;
        pollfd p{Report, POLLIN, 0};
        DWORD result[2] = {0, 0};
        // Poll returns 1 only when the answer is readable within 10 seconds, so a stuck child
        // fails the test instead of hanging it.
        if (poll(&p, 1, 10000) != 1 || read(Report, result, sizeof result) != sizeof result) return false;
        *error = result[1];
        return result[0] == 1;
    }

    void Kill() {
        if (Pid <= 0) return;
        // Waitpid reaps the child before Kill returns, so the next create in the test sees the
        // name released. Setting Pid to -1 makes a later Kill, including the one in the
        // destructor, a no-op.
        kill(Pid, SIGKILL);
        int status = 0;
        waitpid(Pid, &status, 0);
        Pid = -1;
        if (Hold >= 0) close(Hold);
        Hold = -1;
    }

private:
    pid_t Pid = -1;
    int Report = -1;
    int Hold = -1;
};

TEST(FileMappingAcrossProcesses, NameHeldByAnotherProcessExistsUntilItIsKilled) {
    const std::string name = UniqueName("crash");
    THolderProcess child(name);
    DWORD childError = 0;
    ASSERT_TRUE(child.Create(&childError));
    EXPECT_EQ(childError, ERROR_SUCCESS);

    HANDLE seen = CreateNamed(name);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(seen);

    child.Kill(); // kill -9: no clean-up code runs in the child
    HANDLE fresh = CreateNamed(name);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(fresh);
}

TEST(FileMappingAcrossProcesses, AnotherProcessSeesOurName) {
    const std::string name = UniqueName("ours");
    // Both children are forked before this process creates the name, so neither inherits its
    // handle. That is why later is made here rather than after the name is taken.
    THolderProcess child(name);
    THolderProcess later(name);
    HANDLE mine = CreateNamed(name);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    DWORD childError = 0;
    ASSERT_TRUE(child.Create(&childError));
    EXPECT_EQ(childError, ERROR_ALREADY_EXISTS);
    child.Kill();
    CloseHandle(mine);
    DWORD laterError = 0;
    ASSERT_TRUE(later.Create(&laterError));
    EXPECT_EQ(laterError, ERROR_SUCCESS);
    later.Kill();
    HANDLE last = CreateNamed(name); // free again; closing it also removes the lock file
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(last);
}

TEST(FileMappingAcrossProcesses, LockFileLivesInTheRuntimeFolderAndGoesWithTheLastHolder) {
    namespace fs = std::filesystem;
    // XDG_RUNTIME_DIR is pointed at a fresh per-process folder, so the lock files counted under
    // its "skarvel" subfolder can only come from this test. The old value is restored at the end.
    const fs::path runtime = fs::temp_directory_path() / ("skarvel-runtime-" + std::to_string(getpid()));
    fs::create_directories(runtime);
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string previous = saved ? saved : "";
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

    auto lockFiles = [&] {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(runtime / "skarvel"))
            if (entry.path().extension() == ".lock") ++n;
        return n;
    };
    HANDLE mapping = CreateNamed("TMultiInstance message-Quorvane_126687");
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // One name held by one handle gives exactly one lock file, and closing the only handle removes
    // it.
    EXPECT_EQ(lockFiles(), 1);
    CloseHandle(mapping);
    EXPECT_EQ(lockFiles(), 0);

    if (saved)
        setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
    fs::remove_all(runtime);
}

} // namespace
