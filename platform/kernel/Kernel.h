// Kernel services: handles, semaphores, events, waits, clocks, sleeps, memory status,
// dynamic libraries and named file mappings. Every function is safe from any thread.
#pragma once

#include "kernel/WinTypes.h"

#include <string>

inline constexpr DWORD INFINITE = 0xFFFFFFFFu;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
inline constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
inline constexpr DWORD ERROR_TOO_MANY_POSTS = 298;
inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;

inline constexpr DWORD PAGE_READONLY = 0x02;
inline constexpr DWORD PAGE_READWRITE = 0x04;
inline constexpr DWORD FILE_MAP_READ = 0x0004;
inline constexpr DWORD FILE_MAP_WRITE = 0x0002;

// Last error of the calling thread.
DWORD GetLastError();
void SetLastError(DWORD code);

// Closes any kernel handle (semaphore, event, mapping). Waits already running on the object
// are woken with WAIT_FAILED; the object is freed once the last wait has returned.
BOOL CloseHandle(HANDLE handle);

// Semaphores. A name makes the object shared within this process: a second create with the
// same name returns a new handle to the same object and sets ERROR_ALREADY_EXISTS.
// Release fails (FALSE, ERROR_TOO_MANY_POSTS) when the count would exceed the maximum.
HANDLE CreateSemaphoreA(void* attributes, LONG initialCount, LONG maximumCount, LPCSTR name);
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount);

// Events: manual-reset or auto-reset, named like semaphores.
HANDLE CreateEventA(void* attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Waits. WaitForMultipleObjects with waitAll FALSE returns WAIT_OBJECT_0 + index of the first
// signalled object; waitAll TRUE is not offered.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

// Clocks: milliseconds since an arbitrary start; the 32-bit one wraps after 49.7 days, the
// 64-bit one never does and is what our own time arithmetic uses.
DWORD GetTickCount();
std::uint64_t GetTickCount64();

void Sleep(DWORD milliseconds);
DWORD SleepEx(DWORD milliseconds, BOOL alertable);

// Memory status. Sizes in bytes; the 32-bit record saturates at 4 GiB - 1.
struct MEMORYSTATUS {
    DWORD dwLength = sizeof(MEMORYSTATUS);
    DWORD dwMemoryLoad = 0;
    std::size_t dwTotalPhys = 0;
    std::size_t dwAvailPhys = 0;
    std::size_t dwTotalPageFile = 0;
    std::size_t dwAvailPageFile = 0;
    std::size_t dwTotalVirtual = 0;
    std::size_t dwAvailVirtual = 0;
};
void GlobalMemoryStatus(MEMORYSTATUS* status);
// Free physical memory in bytes, 64 bits wide.
std::uint64_t AvailablePhysicalMemory();

// Dynamic libraries. "qhy5tdll.DLL" is looked up as "libqhy5tdll.so": lower-case base name,
// "lib" prefix, ".so"; first in the program's folder, then on the loader's path. A name that
// already ends in ".so" (or carries a version, "libm.so.6") or contains a "/" is used as it is.
HMODULE LoadLibraryA(LPCSTR name);
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
BOOL FreeLibrary(HMODULE module);
// The shared-object file name that LoadLibraryA would try first for a library name.
std::string SharedLibraryFileName(const std::string& name);
// Folder of the running program, with a trailing "/".
std::string ProgramFolder();

// Named file mappings backed by memory. A second create with the same name, from this or any
// other process, returns a handle and sets ERROR_ALREADY_EXISTS. The name lives as long as a
// process holds a handle to it, and vanishes when the last holder ends, even by a crash
// (a lock file held with flock in the user's runtime folder).
HANDLE CreateFileMappingA(HANDLE file, void* attributes, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCSTR name);
void* MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow,
                    std::size_t bytes);
BOOL UnmapViewOfFile(const void* view);
