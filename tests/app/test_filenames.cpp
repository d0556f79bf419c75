// Numbered output file names: first free number, IRIS numbering, switching types, six digits.
#include "AVIExport.h"

#include "common/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One call of NumberedFileName: the extension, whether the file is then created, the name expected
// (relative to the folder).
struct NameStep {
    const char* extension;
    bool create;
    const char* expected;
};

// One scenario: whether IRIS numbering is on, the files created before the first call, and the
// calls made in order.
struct NameCase {
    const char* name;
    bool iris;
    std::vector<const char*> existing;
    std::vector<NameStep> steps;
};

class NumberedFileNameTest : public testing::TestWithParam<NameCase> {
protected:
    // The last key and number, and the numbering mode, are globals kept between calls, so each
    // test starts from a cleared key, zero and padded numbering.
    void SetUp() override {
        folder_ = temp_.Path();
        LastFileKey.clear();
        LastFileNumber = 0;
        IrisNumbering = 0;
    }
    void TearDown() override { IrisNumbering = 0; }
    // Writes a one-byte file, so the name counts as taken.
    void Touch(const std::string& name) { std::ofstream(folder_ + "/" + name) << "x"; }

    TTempFolder temp_{"skarvel-names"};
    std::string folder_;
};

TEST_P(NumberedFileNameTest, GivesTheFirstFreeNumber) {
    const NameCase& c = GetParam();
    IrisNumbering = c.iris ? 1 : 0;
    for (const char* name : c.existing)
        Touch(name);
    const std::string base = folder_ + "/CAPTURE";
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const NameStep& step = c.steps[i];
        const AnsiString name = NumberedFileName(base, step.extension);
        EXPECT_EQ(name, folder_ + "/" + step.expected) << c.name << ", call " << i + 1;
        // Creating the file marks the name as taken for the calls that follow; without it the same
        // name comes back, as the not-created case shows.
        if (step.create) std::ofstream(name) << "x";
    }
}

// In the gap case 00000 and 00002 exist: the first call gives 00001, and once that file exists the
// next gives 00003, not a refilled gap. On switching types each extension counts on its own, so
// FIT goes on at 00002 after the BMP calls. IRIS numbering drops the zero padding.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberedFileNameTest,
    testing::Values(NameCase{"empty_folder",
                             false,
                             {},
                             {{".SER", true, "CAPTURE_00000.SER"}, {".SER", true, "CAPTURE_00001.SER"}}},
                    NameCase{"existing_files",
                             false,
                             {"CAPTURE_00000.AVI", "CAPTURE_00001.AVI"},
                             {{".AVI", true, "CAPTURE_00002.AVI"}, {".AVI", false, "CAPTURE_00003.AVI"}}},
                    NameCase{"gap_is_not_refilled_after_a_later_number",
                             false,
                             {"CAPTURE_00000.BMP", "CAPTURE_00002.BMP"},
                             {{".BMP", true, "CAPTURE_00001.BMP"}, {".BMP", true, "CAPTURE_00003.BMP"}}},
                    NameCase{"name_not_created_is_given_again",
                             false,
                             {},
                             {{".FIT", false, "CAPTURE_00000.FIT"}, {".FIT", false, "CAPTURE_00000.FIT"}}},
                    NameCase{"iris_numbering",
                             true,
                             {},
                             {{".FIT", true, "CAPTURE_0.FIT"},
                              {".FIT", true, "CAPTURE_1.FIT"},
                              {".FIT", true, "CAPTURE_2.FIT"}}},
                    NameCase{"iris_skips_existing",
                             true,
                             {"CAPTURE_0.FIT", "CAPTURE_1.FIT"},
                             {{".FIT", true, "CAPTURE_2.FIT"}}},
                    NameCase{"switching_types_restarts_at_zero",
                             false,
                             {},
                             {{".FIT", true, "CAPTURE_00000.FIT"},
                              {".FIT", true, "CAPTURE_00001.FIT"},
                              {".BMP", true, "CAPTURE_00000.BMP"},
                              {".FIT", true, "CAPTURE_00002.FIT"},
                              {".BMP", true, "CAPTURE_00001.BMP"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Reuses the same folder and cleared globals for tests that are not table-driven.
class NumberedFileNameDigitsTest : public NumberedFileNameTest {};

TEST_F(NumberedFileNameDigitsTest, SixDigitsStayUnpadded) {
    const std::string base = folder_ + "/CAPTURE";
    LastFileKey = base + ".AVI";
    LastFileNumber = 100000;
    // With the stored key matching base and extension, counting starts at the stored number;
    // 100000 already has six digits and is written as it is.
    EXPECT_EQ(NumberedFileName(base, ".AVI"), base + "_100000.AVI");
    LastFileNumber = 99999;
    // After 99999 is stored the call gives 99999 in five digits, since nothing was created in
    // between.
    EXPECT_EQ(NumberedFileName(base, ".AVI"), base + "_99999.AVI");
}

TEST_F(NumberedFileNameDigitsTest, AFolderOfTheNameCountsAsInUse) {
    const std::string base = folder_ + "/CAPTURE";
    // A folder with the first name is enough for that number to be skipped.
    fs::create_directory(base + "_00000.SER");
    EXPECT_EQ(NumberedFileName(base, ".SER"), base + "_00001.SER");
}

TEST_F(NumberedFileNameDigitsTest, TheKeyComparisonIsCaseSensitive) {
    const std::string base = folder_ + "/CAPTURE";
    LastFileKey = base + ".avi";
    LastFileNumber = 7;
    // The stored key ends in .avi, so it does not match .AVI; the stored 7 is ignored, counting
    // starts again at 00000, and the key is replaced with the .AVI one.
    EXPECT_EQ(NumberedFileName(base, ".AVI"), base + "_00000.AVI");
    EXPECT_EQ(LastFileKey, base + ".AVI");
}

} // namespace
