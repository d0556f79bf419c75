// The main window's control arithmetic: exposure mapping, gains, sub-frame, mouse tools, keypads, layout.
#include "MainControls.h"

#include "Globals.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <cstdlib>
#include <string>

int Max3(int a, int b, int c) {
    return std::max(a, std::max(b, c));
}

// Three bands: below 1000 ms the position is 2.5 per ms (400 ms gives 1000), from 1000 to 4999 ms
// it maps linearly onto 2500..5000 (3000 ms gives 3750), and 5000 ms or more gives 50000. The
// first two bands meet at 1000 ms, where both give 2500.
int ExposureSliderPosition(int v) {
    if (v < 1000) return Round(v * 2.5);
    if (v < 5000) return Round((v - 1000) / 4000.0 * 2500.0 + 2500.0);
    return 50000;
}

// A null caption is read as empty. Every "&" and every "ms" is removed, then the rest is trimmed
// and parsed, so "&10 ms" gives 10 and any text that is not a number gives 0.
int ExposureRangeFromCaption(const char* caption) {
    std::string text = caption ? caption : "";
    text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
    for (auto at = text.find("ms"); at != std::string::npos; at = text.find("ms"))
        text.erase(at, 2);
    return StrToIntDef(Trim(text), 0);
}

// In colour each balance is divided by the largest one, so the strongest channel gets the full
// gain. For example, balances 100, 50, 25 with gain 80 give 80, 40, 20.
TChannelGains ChannelGains(int red, int green, int blue, int gain, bool colour) {
    if (!colour) return {gain, gain, gain};
    int m = Max3(red, green, blue);
    // A largest balance of 0 is replaced by 1 so the division is defined. All-zero balances then
    // give gains of 0.
    if (m == 0) m = 1;
    const double scale = 1.0 / m;
    return {Round(red * scale * gain), Round(green * scale * gain), Round(blue * scale * gain)};
}

TSubframeRect ClampSubframe(TSubframeRect s) {
    if (s.X < 0) s.X = 0;
    if (s.Y < 0) s.Y = 0;
    if (s.X + s.W > SensorWidth) s.X = SensorWidth - s.W;
    if (s.Y + s.H > SensorHeight) s.Y = SensorHeight - s.H;
    return s;
}

TSubframeRect ResizeSubframe(TSubframeRect s, int widthPosition, int heightPosition, int binning,
                             int& shownWidth, int& shownHeight) {
    // The shift turns binned read-outs into sensor pixels: binning 1 gives shift 0 and binning 2
    // gives shift 1, so a read-out of 1024 stands for 2048 sensor pixels.
    const int shift = binning - 1;
    s.W = widthPosition * 4;
    // At 2 × 2 binning the width is a multiple of 16; the smallest slider steps would give 0.
    if (binning == 2) s.W = std::max(s.W & 0xFFF0, 16);
    s.H = heightPosition * 4;
    // Half the change in size moves the corner, which keeps the centre. With an old read-out of
    // 1024 at 2 × 2 binning (2048 sensor pixels) and a new width of 1600, X grows by 224.
    s.X += ((shownWidth << shift) - s.W) / 2;
    s.Y += ((shownHeight << shift) - s.H) / 2;
    if (s.X < 0) s.X = 0;
    if (s.Y < 0) s.Y = 0;
    // The new read-outs come from the new size alone, so the edge clamps before and after them
    // leave them unchanged.
    shownWidth = s.W >> shift;
    shownHeight = s.H >> shift;
    if (s.X + s.W > SensorWidth) s.X = SensorWidth - s.W;
    if (s.Y + s.H > SensorHeight) s.Y = SensorHeight - s.H;
    return s;
}

TSubframeRect PlaceSubframe(TSubframeRect s, int miniX, int miniY) {
    // Mini-map points are scaled by 18 to sensor pixels and the rectangle is centred on them. For
    // example, miniX 50 with W 640 gives X = 900 − 320 = 580.
    s.X = miniX * 18 - s.W / 2;
    s.Y = miniY * 18 - s.H / 2;
    s = ClampSubframe(s);
    // Clearing the low bit rounds the corner down to an even value after the clamp. Moving left
    // cannot push the far edge off the sensor, and 0 stays 0.
    s.X &= ~1;
    s.Y &= ~1;
    return s;
}

namespace {

// Holds v within lo..hi; an empty range (the image is too small) gives the middle.
int HoldWithin(int v, int lo, int hi, int middle) {
    if (hi < lo) return middle;
    return std::clamp(v, lo, hi);
}

} // namespace

TIntPoint FocusPoint(TIntPoint p, int zoomPercent, int imageWidth, int imageHeight) {
    // A zoom of 0 or less counts as 100 %. Dividing by the zoom turns zoomed pixels into unzoomed
    // ones: at 200 % an image 800 wide becomes 400, and a click at 500 becomes 250, then is held
    // within 30..370.
    const int z = zoomPercent > 0 ? zoomPercent : 100;
    const int wz = imageWidth * 100 / z;
    const int hz = imageHeight * 100 / z;
    return {HoldWithin(p.X * 100 / z, 30, wz - 30, wz / 2), HoldWithin(p.Y * 100 / z, 30, hz - 30, hz / 2)};
}

bool WhiteBalancePatchCentre(TIntPoint p, int imageWidth, int imageHeight, TIntPoint& centre) {
    // The image must be at least 20 pixels in each direction. Otherwise the result is false and
    // centre is left untouched.
    if (imageWidth - 10 < 10 || imageHeight - 10 < 10) return false;
    centre = {std::clamp(p.X, 10, imageWidth - 10), std::clamp(p.Y, 10, imageHeight - 10)};
    // The patch reaches 5 pixels on each side; the last column and row are width − 1, height − 1.
    return centre.X + 5 < imageWidth && centre.Y + 5 < imageHeight;
}

TBalance WhiteBalance(TBalance current, std::int64_t sumRed, std::int64_t sumGreen, std::int64_t sumBlue) {
    // Each sum is divided by 121, the number of pixels in the 11 × 11 patch, and 1 is added so no
    // average is 0 and the later divisions stay defined.
    const double aR = static_cast<double>(sumRed / 121 + 1);
    const double aG = static_cast<double>(sumGreen / 121 + 1);
    const double aB = static_cast<double>(sumBlue / 121 + 1);
    TBalance b;
    b.Red = current.Red;
    // Red is the reference and keeps its value. For example, current 100, 100, 100 with averages
    // 200, 100, 50 give 100, 200, 400, which the step below scales to 25, 50, 100.
    b.Green = Round(current.Green * aR / aG);
    b.Blue = Round(current.Blue * aR / aB);
    const int m = Max3(b.Red, b.Green, b.Blue);
    // Values are only scaled down when the largest is over 100. Balances already at or below 100
    // are kept as they are.
    if (m > 100) {
        b.Red = Round(static_cast<double>(b.Red) / m * 100.0);
        b.Green = Round(static_cast<double>(b.Green) / m * 100.0);
        b.Blue = Round(static_cast<double>(b.Blue) / m * 100.0);
    }
    return b;
}

// A target outside the five cases gets a limit of 0.
int KeypadLimit(TKeypadTarget target) {
    switch (target) {
    case kpExposure:
        return 19999;
    case kpDelay:
        return 99999;
    case kpFrameCount:
        return 9999;
    case kpGain:
        return 100;
    case kpDarkCount:
        return 99;
    }
    return 0;
}

int KeypadDigit(TKeypadTarget target, int value, int digit, bool fresh) {
    if (fresh) value = 0;
    // The product is formed in 64 bits, so value × 10 cannot overflow an int before the limit
    // check. On the gain pad, 12 followed by 5 stays 12, while 10 followed by 0 gives 100.
    const std::int64_t n = static_cast<std::int64_t>(value) * 10 + digit;
    return n <= KeypadLimit(target) ? static_cast<int>(n) : value;
}

// The levels panel wins when both flags are set. Every layout takes 81 from the height. With Wm
// 1000 and levels shown, the image is 756 wide, white is at 962 and black at 941.
TSidePanelLayout SidePanelLayout(int Wm, int Hm, bool levelsPanel, bool balancePanel) {
    TSidePanelLayout l;
    l.ImageHeight = Hm - 81;
    if (levelsPanel) {
        l.ImageWidth = Wm - 244;
        l.LevelsVisible = true;
        l.WhiteLeft = Wm - 38;
        l.BlackLeft = l.WhiteLeft - 21;
        l.LevelsHeight = l.ImageHeight - 3;
    } else if (balancePanel) {
        l.ImageWidth = Wm - 262;
        l.BalanceVisible = true;
        l.BalanceLeft = Wm - 77;
        l.BalanceHeight = l.ImageHeight;
    } else {
        l.ImageWidth = Wm - 202;
    }
    return l;
}

TIntPoint ImagePointFromControl(TIntPoint p, int controlLeft, int controlTop, int imageLeft, int imageTop) {
    // The offset is the control's origin minus the image's. A point (5, 5) on a control at (110,
    // 60) over an image at (100, 50) gives (15, 15).
    return {p.X + controlLeft - imageLeft, p.Y + controlTop - imageTop};
}
