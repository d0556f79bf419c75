// The instruments' hand cursor: loaded from the compiled-in cursor file with its hot spot.
#include "instruments/VrControls.h"
#include "user/User.h"
#include "vcl/Forms.h"
#include "vcl/Resources.h"

#include <gtest/gtest.h>

namespace {

// Little-endian 16-bit read, the byte order of cursor file headers.
unsigned Le16(const unsigned char* p) {
    return p[0] | (p[1] << 8);
}

TEST(VrHandCursor, LoadsFromResourceWithTheFilesHotSpot) {
    const Vcl::TResource* file = Vcl::FindResource("VRCURSORHANDPOINT");
    ASSERT_NE(file, nullptr) << "the instruments library compiles the cursor in";
    // 22 bytes is the 6-byte file header plus one 16-byte directory entry; the type word at offset
    // 2 is 2 for a cursor file.
    ASSERT_GE(file->Size, 22u);
    ASSERT_EQ(Le16(file->Data + 2), 2u) << "a cursor file";
    HCURSOR cursor = LoadCursorA(nullptr, "VRCURSORHANDPOINT");
    ASSERT_NE(cursor, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    // In a cursor file's first entry, the words at offsets 10 and 12 hold the hot spot, so the
    // loaded cursor must report the same point.
    EXPECT_EQ(info.xHotspot, Le16(file->Data + 10));
    EXPECT_EQ(info.yHotspot, Le16(file->Data + 12));
    // The name is matched without regard to case, and loading twice returns the same handle.
    EXPECT_EQ(LoadCursorA(nullptr, "vrcursorhandpoint"), cursor) << "one handle per resource";
}

TEST(VrHandCursor, ScreenCursorIsTheLoadedOne) {
    TVrGraphicControl control(nullptr); // registers the screen cursor on first creation
    ASSERT_NE(Screen, nullptr);
    EXPECT_EQ(Screen->GetCursors(crVrHandPoint), LoadCursorA(nullptr, "VRCURSORHANDPOINT"));
    // The instruments' hand must differ from the system's own hand cursor.
    EXPECT_NE(Screen->GetCursors(crVrHandPoint), LoadCursorA(nullptr, IDC_HAND));
}

} // namespace
