// Test entry for GUI tests: starts the application object (offscreen) before running the tests.
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    // Test discovery at build time runs without the test environment: never look for a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Named objects (the single-instance guard's among them) live in a runtime folder of this test
    // program's own, so test programs that run at the same time never see each other's.
    std::string runtime = std::filesystem::temp_directory_path().string() + "/skarvel-test-run-XXXXXX";
    const bool privateRuntime = mkdtemp(runtime.data()) != nullptr;
    if (privateRuntime) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    testing::InitGoogleTest(&argc, argv);
    Application->Initialize();
    // Texts for the user follow the locale's separators; tests expect the C ones unless they set
    // others, so the suite reads the same under any locale (numbers in files never follow it).
    FormatSettings = TFormatSettings{};
    const int result = RUN_ALL_TESTS();
    if (privateRuntime) {
        std::error_code ec;
        std::filesystem::remove_all(runtime, ec);
    }
    return result;
}
