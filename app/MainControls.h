// The main window's control arithmetic, apart from the window: exposure slider mapping, channel
// gains, sub-frame sizing and placement, mouse-tool points, white balance, keypad digits and the
// side-panel layout. Pure functions; the handlers in Main.cpp feed them the controls' values.
#pragma once

#include <cstdint>

// Sensor pixels of the sub-frame: left X, top Y, width W, height H.
struct TSubframeRect {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int32_t W = 2048;
    std::int32_t H = 1536;
};

// The largest of three integers.
int Max3(int a, int b, int c);

// Slider position for a typed exposure in ms: below 1000 ms 2.5 steps per ms, up to 5000 ms the
// upper half of the default range, past that beyond any range (the slider clamps it).
int ExposureSliderPosition(int exposureMs);

// Exposure range menu: the item's caption without "&" and "ms" as a number (0 when none).
int ExposureRangeFromCaption(const char* caption);

// Gains handed to the capture thread: in colour each channel is gain × balance / largest balance
// (divisor 1 when all are 0), rounded half to even; in mono every channel gets the gain.
struct TChannelGains {
    int Red = 0;
    int Green = 0;
    int Blue = 0;
};
TChannelGains ChannelGains(int red, int green, int blue, int gain, bool colour);

// Keeps the sub-frame on the sensor: negative corners become 0, then the far edges are pulled in.
TSubframeRect ClampSubframe(TSubframeRect s);

// New sub-frame size from the width and height sliders (4 sensor pixels a step; a multiple of 16, at
// least 16, at 2 × 2 binning), keeping its centre. shownWidth and shownHeight are the read-outs
// before the change (binned pixels); the new read-outs come back in them.
TSubframeRect ResizeSubframe(TSubframeRect s, int widthPosition, int heightPosition, int binning,
                             int& shownWidth, int& shownHeight);

// Mini-map (1/18 of the sensor): the sub-frame centred on the point, kept on the sensor, corners even.
TSubframeRect PlaceSubframe(TSubframeRect s, int miniX, int miniY);

// Focus point in unzoomed image pixels for a click at p on an image of the given zoomed size: 30
// pixels from every edge; an image too small for that gets its centre on that axis.
struct TIntPoint {
    int X = 0;
    int Y = 0;
};
TIntPoint FocusPoint(TIntPoint p, int zoomPercent, int imageWidth, int imageHeight);

// White balance from the 11 × 11 patch: channel sums give averages (+1), green and blue scale so the
// patch turns neutral against red, and all three are scaled so the largest is at most 100.
struct TBalance {
    int Red = 0;
    int Green = 0;
    int Blue = 0;
};
TBalance WhiteBalance(TBalance current, std::int64_t sumRed, std::int64_t sumGreen, std::int64_t sumBlue);

// Centre of the 11 × 11 white-balance patch for a click at p, or false when the image is too small
// for a patch 10 pixels inside its edges (the click then changes nothing).
bool WhiteBalancePatchCentre(TIntPoint p, int imageWidth, int imageHeight, TIntPoint& centre);

// Numeric keypads: which target a pad feeds decides its limit.
enum TKeypadTarget {
    kpExposure,   // KEY1: the exposure edit, at most 19999
    kpDelay,      // KEY2: the delay counter, at most 99999
    kpFrameCount, // KEY3: frames or seconds, at most 9999
    kpGain,       // KEY4: gain, at most 100
    kpDarkCount   // KEY5: dark frames, at most 99
};
int KeypadLimit(TKeypadTarget target);
// A digit typed on a pad: the value extended by the digit, or the value unchanged when that would
// pass the pad's limit. fresh: the first digit after opening replaces the value.
int KeypadDigit(TKeypadTarget target, int value, int digit, bool fresh);

// Side panels of the main window at outer size Wm × Hm: the live image's size and where the level
// sliders and the colour-balance panel go.
struct TSidePanelLayout {
    int ImageWidth = 0;
    int ImageHeight = 0;
    bool LevelsVisible = false;
    int WhiteLeft = 0;
    int BlackLeft = 0;
    int LevelsHeight = 0;
    bool BalanceVisible = false;
    int BalanceLeft = 0;
    int BalanceHeight = 0;
};
TSidePanelLayout SidePanelLayout(int Wm, int Hm, bool levelsPanel, bool balancePanel);

// One coordinate model for every mouse tool: a point of a control at (controlLeft, controlTop) in
// the scroll box's client area, mapped to the live image's own pixels (the image sits at
// (imageLeft, imageTop) there, zoom not undone).
TIntPoint ImagePointFromControl(TIntPoint p, int controlLeft, int controlTop, int imageLeft, int imageTop);
