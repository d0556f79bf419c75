// Test helpers: a fresh folder under the test temporary directory, removed with its contents, and
// a path of its own for each run of a test.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

// A path under the temporary directory that no other run of any test in any process names
// (prefix, process, run, test name), so what the program keeps per file name in the process (a
// notice told once) starts afresh in each run of --gtest_repeat. Nothing is created there.
inline std::filesystem::path TestRunPath(const std::string& prefix) {
    static int runs = 0;
    std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '_');
    return std::filesystem::temp_directory_path() /
           (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(++runs) + "-" + test);
}

class TTempFolder {
public:
    explicit TTempFolder(const std::string& prefix) {
        std::string pattern = testing::TempDir() + prefix + "-XXXXXX";
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
        path_ = pattern;
    }
    ~TTempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};
