// Camera binding: gain codes, loading the library by name, and the guarded wrappers.
#include "CMOSDLL.h"
#include "capture_test_support.h"

#include "kernel/Kernel.h"

#include <gtest/gtest.h>

namespace {

// One row of the gain table: the percentage passed to GainToSensorCode, the code it must return,
// and a name that labels both the generated test and any failure message.
struct GainCase {
    const char* name;
    double percent;
    std::uint16_t code;
};

class GainToSensorCodeTest : public testing::TestWithParam<GainCase> {};

TEST_P(GainToSensorCodeTest, GivesTheSensorCode) {
    EXPECT_EQ(GainToSensorCode(GetParam().percent), GetParam().code) << GetParam().name;
}

// The rows sit on either side of band edges: 25 gives 0x1F but 26 jumps to 0x51, 52 gives 0x60 and
// 53 gives 0x61, and 100 gives the same 0x67 as 96. The lambda turns each row's name into the
// test's name.
INSTANTIATE_TEST_SUITE_P(TellingValues, GainToSensorCodeTest,
                         testing::Values(GainCase{"zero", 0, 0x01}, GainCase{"nine", 9, 0x0C},
                                         GainCase{"last_low", 25, 0x1F}, GainCase{"first_mid", 26, 0x51},
                                         GainCase{"last_mid", 52, 0x60}, GainCase{"first_high", 53, 0x61},
                                         GainCase{"sixty_two", 62, 0x61}, GainCase{"sixty_three", 63, 0x62},
                                         GainCase{"tie_to_even", 69, 0x62}, GainCase{"eighty_nine", 89, 0x66},
                                         GainCase{"ninety_six", 96, 0x67}, GainCase{"capped", 100, 0x67}),
                         [](const auto& info) { return std::string(info.param.name); });

class CameraBindingTest : public testing::Test {
protected:
    // Unloading after every test keeps one test's binding from carrying over into the next.
    void TearDown() override { capture_test::UnloadCameraDll(); }
};

// Loads by the bare library name; three of the bound entries are checked as samples.
TEST_F(CameraBindingTest, TheSimulatedCameraBindsAllSeventeenNames) {
    ASSERT_TRUE(LoadCameraDll("qhy5tdll.DLL"));
    EXPECT_NE(CameraLibrary, nullptr);
    EXPECT_NE(CameraEntries.openUSB, nullptr);
    EXPECT_NE(CameraEntries.bufferCopy, nullptr);
    EXPECT_NE(CameraEntries.debayerImage, nullptr);
}

TEST_F(CameraBindingTest, ALibraryWithSixteenNamesGivesFalseAndBindsNothing) {
    // A library of the same name, placed in the missing-entry subfolder of the program folder and
    // spelled with the platform's file name, which lacks one of the entries.
    const std::string path = ProgramFolder() + "missing-entry/" + SharedLibraryFileName("qhy5tdll.DLL");
    ASSERT_TRUE(LoadCameraDll("qhy5tdll.DLL")); // a failed load must not leave an earlier one bound
    EXPECT_FALSE(LoadCameraDll(path));
    // The library handle and the entries are cleared, including the ones bound by the successful
    // load just before.
    EXPECT_EQ(CameraLibrary, nullptr);
    EXPECT_EQ(CameraEntries.openUSB, nullptr);
    EXPECT_EQ(CameraEntries.ProgramCamera, nullptr);
}

TEST_F(CameraBindingTest, AMissingLibraryGivesFalse) {
    EXPECT_FALSE(LoadCameraDll("no_such_camera.DLL"));
    EXPECT_EQ(CameraLibrary, nullptr);
}

TEST_F(CameraBindingTest, UnboundWrappersDoNothingAndReturnTheirDefaults) {
    // Starts unbound whatever earlier code left loaded.
    capture_test::UnloadCameraDll();
    EXPECT_EQ(OpenUSBChecked(), 0);
    // With nothing bound, the OpenUSB wrapper gives 0 and the ProgramCamera wrapper gives 2.
    EXPECT_EQ(ProgramCameraChecked(100, 0, 0, 640, 480, 10, 10, 10, 10), 2);
    unsigned char pixel = 7;
    StaticCallChecked();
    CancelExposureChecked();
    ThreadedExposureChecked(&pixel);
    ExposureSemaphoreChecked(nullptr);
    SetNoiseReductionChecked(1);
    DebayerImageChecked(&pixel, &pixel, 1, 1);
    // The byte still holds 7, so none of the buffer-taking wrappers wrote to it.
    EXPECT_EQ(pixel, 7);
}

TEST_F(CameraBindingTest, OpenUsbAnswersOneForThePresentCamera) {
    ASSERT_TRUE(LoadCameraDll("qhy5tdll.DLL"));
    // The static entry is called first, then OpenUSB reports 1 for the camera the simulated
    // library presents.
    StaticCallChecked();
    EXPECT_EQ(OpenUSBChecked(), 1);
}

} // namespace
