// Tests of keyboard tables and states, pointer confinement and capture, cursors, window operations,
// system metrics and parameters, the clipboard and the shell.
#include "common/PumpUntil.h"
#include "user/UserQt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Sets an environment variable for the life of the object and removes it on destruction, so an
// override read by the code under test applies to one test only.
class TEnvScope {
public:
    TEnvScope(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
    ~TEnvScope() { unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
};

// Returns the key name for a virtual key and checks that the reported length matches the text that
// was written.
std::string KeyName(WORD vk, bool extended) {
    char buffer[64];
    // Builds the key-name lParam: the scan code goes to bits 16 and up, and 0x1000000 sets bit 24,
    // the extended-key flag; a scan code s gives s << 16, plus 0x1000000 when extended.
    const LONG lParam =
        static_cast<LONG>((MapVirtualKeyA(vk, MAPVK_VK_TO_VSC) << 16) | (extended ? 0x1000000 : 0));
    const int length = GetKeyNameTextA(lParam, buffer, sizeof buffer);
    // The returned count excludes the terminator, so it must equal the length of the string in the
    // buffer.
    EXPECT_EQ(length, static_cast<int>(std::string(buffer).size()));
    return buffer;
}

// One row of the key table: the key, the character MAPVK_VK_TO_CHAR must give (0 for keys without
// one), and the name expected with the given extended flag.
struct TKeyCase {
    const char* Name;
    WORD Vk;
    UINT Char;           // MAPVK_VK_TO_CHAR
    const char* KeyName; // with the extended bit as menus pass it
    bool Extended;
};

class KeyTable : public testing::TestWithParam<TKeyCase> {};

TEST_P(KeyTable, ScanCodeRoundTripsAndCharAndNameMatch) {
    const TKeyCase& c = GetParam();
    const UINT scan = MapVirtualKeyA(c.Vk, MAPVK_VK_TO_VSC);
    EXPECT_NE(scan, 0u);
    EXPECT_EQ(MapVirtualKeyA(c.Vk, MAPVK_VK_TO_CHAR), c.Char);
    EXPECT_EQ(KeyName(c.Vk, c.Extended), c.KeyName);
}

// The name generator turns each row's Name into the test name, so names must be unique and made
// only of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    testing::Values(
        TKeyCase{"LetterS", 'S', 'S', "S", true}, TKeyCase{"Digit5", '5', '5', "5", true},
        TKeyCase{"Backspace", VK_BACK, '\b', "Backspace", false},
        TKeyCase{"Enter", VK_RETURN, '\r', "Enter", false}, TKeyCase{"Shift", VK_SHIFT, 0, "Shift", false},
        TKeyCase{"Ctrl", VK_CONTROL, 0, "Ctrl", false}, TKeyCase{"Alt", VK_MENU, 0, "Alt", false},
        TKeyCase{"Delete", VK_DELETE, 0, "Delete", true}, TKeyCase{"Home", VK_HOME, 0, "Home", true},
        TKeyCase{"F5", VK_F5, 0, "F5", true}, TKeyCase{"F12", VK_F12, 0, "F12", true},
        TKeyCase{"Space", VK_SPACE, ' ', "Space", true}, TKeyCase{"NumPad7", VK_NUMPAD7, '7', "Num 7", false},
        TKeyCase{"NumPadAdd", VK_ADD, '+', "Num +", false}, TKeyCase{"Minus", VK_OEM_MINUS, '-', "-", true},
        TKeyCase{"Period", VK_OEM_PERIOD, '.', ".", true}, TKeyCase{"Escape", VK_ESCAPE, 0x1B, "Esc", true}),
    [](const testing::TestParamInfo<TKeyCase>& info) { return std::string(info.param.Name); });

TEST(MapVirtualKey, ScanCodeBackToKeyAndUnknownKeys) {
    // Virtual key to scan code and back must give the same key for each listed key; the key is
    // streamed so a failure shows which one.
    for (WORD vk : {WORD('A'), WORD('Z'), WORD('0'), VK_ESCAPE, VK_TAB, VK_F1, VK_OEM_2})
        EXPECT_EQ(MapVirtualKeyA(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC), MAPVK_VSC_TO_VK), vk) << vk;
    // Key code 0xFF has no scan code here and F1 has no character, and both are reported as 0.
    EXPECT_EQ(MapVirtualKeyA(0xFF, MAPVK_VK_TO_VSC), 0u);
    EXPECT_EQ(MapVirtualKeyA(VK_F1, MAPVK_VK_TO_CHAR), 0u);
}

TEST(GetKeyNameText, TruncatesToTheBuffer) {
    // Filled with 'x' so the test shows that the call writes its own terminator.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    const LONG lParam = static_cast<LONG>(MapVirtualKeyA(VK_BACK, MAPVK_VK_TO_VSC) << 16);
    // A four-byte buffer holds three characters and the terminator, so "Backspace" is cut to "Bac"
    // and 3 is returned.
    EXPECT_EQ(GetKeyNameTextA(lParam, buffer, 4), 3);
    EXPECT_STREQ(buffer, "Bac");
    // A scan code with no name gives 0 and still leaves an empty string in the buffer, replacing
    // the earlier "Bac".
    EXPECT_EQ(GetKeyNameTextA(0x7F << 16, buffer, 4), 0);
    EXPECT_STREQ(buffer, "");
}

TEST(KeyState, FollowsSynthesisedKeys) {
    keybd_event(static_cast<BYTE>(VK_SHIFT), 0, 0, 0);
    // The key state follows input only as it is processed, so the test pumps until GetKeyState
    // reports Shift down, which is a negative value with the high bit set.
    ASSERT_TRUE(PumpUntil([] { return GetKeyState(VK_SHIFT) < 0; }));
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
    // Releasing Shift again keeps later tests from running with it held.
    keybd_event(static_cast<BYTE>(VK_SHIFT), 0, KEYEVENTF_KEYUP, 0);
    ASSERT_TRUE(PumpUntil([] { return GetKeyState(VK_SHIFT) >= 0; }));
}

TEST(KeyState, TogglesOnEachPress) {
    // The low bit is the Caps Lock toggle; it is saved so the test can return it to where it
    // started.
    const SHORT before = GetKeyState(VK_CAPITAL) & 1;
    // The press and release come from another thread, so the test shows that input from a worker
    // reaches the key state once messages are pumped.
    std::thread worker([] {
        keybd_event(static_cast<BYTE>(VK_CAPITAL), 0, 0, 0);
        keybd_event(static_cast<BYTE>(VK_CAPITAL), 0, KEYEVENTF_KEYUP, 0);
    });
    worker.join();
    ASSERT_TRUE(PumpUntil([&] { return (GetKeyState(VK_CAPITAL) & 1) != before; }));
    // After the release the high bit is clear even though the toggle has changed.
    EXPECT_GE(GetKeyState(VK_CAPITAL), 0) << "released";
    // A second press and release toggles back, leaving Caps Lock as it was.
    keybd_event(static_cast<BYTE>(VK_CAPITAL), 0, 0, 0);
    keybd_event(static_cast<BYTE>(VK_CAPITAL), 0, KEYEVENTF_KEYUP, 0);
    ASSERT_TRUE(PumpUntil([&] { return (GetKeyState(VK_CAPITAL) & 1) == before; }));
}

TEST(Cursor, ClipCursorConfinesSetCursorPos) {
    const RECT clip{10, 20, 110, 120};
    ASSERT_TRUE(ClipCursor(&clip));
    RECT got;
    ASSERT_TRUE(GetCursorClip(&got));
    EXPECT_EQ(got.left, 10);
    EXPECT_EQ(got.bottom, 120);
    // The right and bottom edges are exclusive, so a point outside is clamped to the last pixel
    // inside: 110 - 1 = 109 and 120 - 1 = 119.
    SetCursorPos(1000, 1000);
    POINT p;
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 109);
    EXPECT_EQ(p.y, 119);
    SetCursorPos(50, 60);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, 60);
    // Once the clip is cleared, GetCursorClip reports none, while GetClipCursor gives a rectangle
    // as wide as the screen.
    ClipCursor(nullptr);
    EXPECT_FALSE(GetCursorClip(&got));
    ASSERT_TRUE(GetClipCursor(&got));
    EXPECT_EQ(got.right - got.left, GetSystemMetrics(SM_CXSCREEN));
}

TEST(Cursor, SystemCursorsLoadOnce) {
    // Loading the same system cursor twice gives the same handle, another cursor gives a different
    // one, and an unknown numeric identifier gives nullptr.
    HCURSOR hand = LoadCursorA(nullptr, IDC_HAND);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, IDC_HAND), hand);
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), hand);
    EXPECT_EQ(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(12345))), nullptr);
    // SetCursor returns the cursor it replaced, which is restored at the end.
    HCURSOR previous = SetCursor(hand);
    EXPECT_EQ(GetCursor(), hand);
    SetCursor(previous);
}

TEST(Cursor, ShowCursorCounts) {
    // The display count starts at 0 here: hiding makes it -1 and showing brings it back to 0, so
    // the test leaves the count balanced.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
}

TEST(Capture, MovesBetweenWindowsAndTellsTheLoser) {
    std::vector<UINT> firstMessages;
    HWND first = AllocateHWnd([&](UINT msg, WPARAM, LPARAM) {
        firstMessages.push_back(msg);
        return LRESULT{0};
    });
    HWND second = AllocateHWnd([](UINT, WPARAM, LPARAM) { return LRESULT{0}; });
    // SetCapture returns the previous holder: none at first, then the first window when the second
    // takes over.
    EXPECT_EQ(SetCapture(first), nullptr);
    EXPECT_EQ(GetCapture(), first);
    EXPECT_EQ(SetCapture(second), first);
    // The window losing the capture was sent WM_CAPTURECHANGED and nothing else.
    EXPECT_EQ(firstMessages, std::vector<UINT>{WM_CAPTURECHANGED});
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    DeallocateHWnd(first);
    DeallocateHWnd(second);
}

TEST(WindowOperations, PlaceShowEnableAndMapPoints) {
    HWND window = AllocateHWnd([](UINT, WPARAM, LPARAM) { return LRESULT{0}; });
    ASSERT_TRUE(SetWindowPos(window, nullptr, 30, 40, 200, 100, SWP_NOZORDER));
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    // The client rectangle has the full 200 by 100 size given to SetWindowPos, so these windows
    // have no frame that would shrink it.
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 100);
    // ShowWindow returns the earlier visibility: FALSE when showing a hidden window, and TRUE
    // below when hiding a visible one.
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(window));
    POINT p{5, 6};
    ASSERT_TRUE(ClientToScreen(window, &p));
    ASSERT_TRUE(ScreenToClient(window, &p));
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 6);
    EXPECT_TRUE(ShowWindow(window, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(window));
    // EnableWindow returns whether the window was disabled before: FALSE when disabling an enabled
    // window, TRUE when enabling it again.
    EXPECT_FALSE(EnableWindow(window, FALSE));
    EXPECT_FALSE(IsWindowEnabled(window));
    EXPECT_TRUE(EnableWindow(window, TRUE));
    ASSERT_TRUE(SetWindowTextA(window, "Focus aid"));
    char title[32];
    // The length 9 counts the characters of "Focus aid" without the terminator.
    EXPECT_EQ(GetWindowTextA(window, title, sizeof title), 9);
    EXPECT_STREQ(title, "Focus aid");
    DeallocateHWnd(window);
    EXPECT_FALSE(GetClientRect(window, &client));
}

TEST(SystemMetrics, ScreenSizeOverrideForSmallScreens) {
    // The override has the form width x height.
    TEnvScope env("SKARVEL_SCREEN_SIZE", "800x600");
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
    RECT work;
    // The work area covers the whole overridden screen, with nothing reserved.
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.right - work.left, 800);
    EXPECT_EQ(work.bottom - work.top, 600);
    // The full-screen height is the screen height less one caption; a 20-pixel caption would give
    // 580.
    EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 600 - GetSystemMetrics(SM_CYCAPTION));
}

TEST(SystemMetrics, MalformedOverrideIsIgnored) {
    const int real = GetSystemMetrics(SM_CXSCREEN);
    // A value not of the form width x height is ignored, and the real size is reported.
    TEnvScope env("SKARVEL_SCREEN_SIZE", "wide");
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), real);
    EXPECT_GT(real, 0);
}

TEST(SystemMetrics, FrameSizesArePositive) {
    for (int index : {SM_CXVSCROLL, SM_CYHSCROLL, SM_CYCAPTION, SM_CXBORDER, SM_CYBORDER, SM_CXEDGE,
                      SM_CYEDGE, SM_CYMENU, SM_CXFULLSCREEN, SM_CYFULLSCREEN})
        EXPECT_GT(GetSystemMetrics(index), 0) << index;
}

TEST(SystemParameters, MenuAnimationIsAProcessWideFlag) {
    // The flag is process-wide, so its value is saved here and restored below to keep other tests
    // unaffected.
    BOOL saved = FALSE;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETMENUANIMATION, 0, &saved, 0));
    for (BOOL value : {FALSE, TRUE}) {
        // The set action takes the value itself in the pointer argument, not a pointer to it.
        ASSERT_TRUE(SystemParametersInfoA(SPI_SETMENUANIMATION, 0,
                                          reinterpret_cast<void*>(static_cast<std::intptr_t>(value)), 0));
        // Starting at -1 makes a get that writes nothing fail the comparison.
        BOOL got = -1;
        SystemParametersInfoA(SPI_GETMENUANIMATION, 0, &got, 0);
        EXPECT_EQ(got, value);
    }
    SystemParametersInfoA(SPI_SETMENUANIMATION, 0, reinterpret_cast<void*>(static_cast<std::intptr_t>(saved)),
                          0);
    // An action number the function does not recognise makes it fail.
    EXPECT_FALSE(SystemParametersInfoA(0x9999, 0, nullptr, 0));
}

TEST(Clipboard, TextRoundTrip) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The clipboard can be open only once at a time; a second open fails even with the same owner.
    EXPECT_FALSE(OpenClipboard(nullptr)) << "already open";
    EXPECT_TRUE(EmptyClipboard());
    // After emptying, CF_TEXT is not available until text is set again.
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    // The text is UTF-8 with a two-byte sequence; the literal is split so that C is not read as a
    // further hex digit of the \xB0 escape.
    EXPECT_TRUE(SetClipboardText("12:30:05 \xC2\xB0"
                                 "C"));
    EXPECT_TRUE(CloseClipboard());
    // The text stays available after closing and reads back byte for byte.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GetClipboardText(), "12:30:05 \xC2\xB0"
                                  "C");
}

TEST(ShellExecute, RunsProgramsFoundOnThePath) {
    // Results above 32 mean success; "true" is a program looked up on the search path.
    EXPECT_GT(reinterpret_cast<std::intptr_t>(ShellExecuteA(nullptr, "open", "true", "", nullptr, SW_SHOW)),
              32);
    // A program that cannot be found and an empty file name both give SE_ERR_FNF.
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(
                  ShellExecuteA(nullptr, "open", "no-such-program-skarvel", nullptr, nullptr, SW_SHOW)),
              SE_ERR_FNF);
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(ShellExecuteA(nullptr, "open", "", nullptr, nullptr, SW_SHOW)),
              SE_ERR_FNF);
}

TEST(UserMisc, DoubleClickTimeAndPackedCoordinates) {
    EXPECT_GT(GetDoubleClickTime(), 0u);
    // MAKELPARAM puts x in the low word and y in the high word; GET_X_LPARAM sign-extends the 16
    // bits, so -5 comes back as -5 rather than 65531.
    const LPARAM lp = MAKELPARAM(-5, 300);
    EXPECT_EQ(GET_X_LPARAM(lp), -5);
    EXPECT_EQ(GET_Y_LPARAM(lp), 300);
}

} // namespace
