// Small integer and rectangle routines and the two-colour frames shared by the instrument controls.
#pragma once

#include "vcl/Graphics.h"
#include "vcl/Types.h"

int MinIntVal(int a, int b);
int MaxIntVal(int a, int b);
int WidthOf(const TRect& r);
int HeightOf(const TRect& r);
bool SameRect(const TRect& a, const TRect& b);
// The rectangle of a control's bounds (left, top, width, height).
TRect BoundsToRect(int left, int top, int width, int height);

// One frame of one pixel over r (covering r.Left..r.Right-1, r.Top..r.Bottom-1): top and left
// edges in topLeft, bottom and right edges (and the top-right and bottom-left corners) in
// bottomRight.
void DrawFrame(TCanvas* canvas, const TRect& r, TColor topLeft, TColor bottomRight);
// width frames, each inside the one before (those that cross the canvas's clip box are drawn);
// r ends shrunk by width on every side.
void DrawBevelFrame(TCanvas* canvas, TRect& r, TColor topLeft, TColor bottomRight, int width);
