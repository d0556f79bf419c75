// Chart math: the 1-2-5 tick raster of linear axes, fixed-width number texts of axis labels, the
// automatic choice of decimal places, and integer rounding and swap helpers.
//
// Every routine is a pure function without state; any thread may call them.
#pragma once

#include "vcl/Classes.h"

// The 80-bit extended precision the axis arithmetic runs in.
using Extended = long double;

// Tick raster of a linear axis running from Low to High with at least NTicks major intervals: the
// step is the largest 1-2-5 value below |High - Low| / NTicks and carries the direction of the
// axis; FirstTick is the first multiple of Step at or beyond Low (within a thousandth of a step);
// NrMinor is the number of minor intervals per step. Low = High gives Step 0 and NrMinor 1.
void CalcScaleTicks(int NTicks, Extended& FirstTick, Extended& Step, Extended Low, Extended High,
                    WORD& NrMinor);

// Text of a scale label. Decimals >= 0: fixed notation right-aligned in Width characters (never
// cut). Decimals -1: scientific notation with a two-digit exponent ("*" everywhere when the
// exponent needs more). Other negative Decimals: scientific notation with four exponent digits.
// The decimal separator is FormatSettings.DecimalSeparator (labels are texts on screen).
void FormatScaleNumber(int Width, int Decimals, AnsiString& Text, double Value);
// As FormatScaleNumber, but the two-digit exponent is chosen by Decimals -2, and a negative Width
// asks for leading zeros with the sign first (-3.5 in -6 columns gives "-003.5").
void FormatFloatField(int Width, int Decimals, AnsiString& Text, Extended Value);

// Decimal places of a linear scale from A to B: DecPlaces unless it is -2 or -3 (automatic);
// -1 stands for scientific notation.
int AutoDecPlaces(int DecPlaces, Extended A, Extended B);
// Decimal places of a logarithmic scale from A to B: DecPlaces unless it is -2 (automatic).
int AutoDecPlacesLog(int DecPlaces, Extended A, Extended B);

// 1 for X >= 0 (zero included), else -1.
int Sign(double X);
// Largest integer <= X and smallest integer >= X; values beyond the Integer range (and infinities)
// give its limits, NaN the lower limit.
int FloorInt(double X);
int CeilInt(double X);

void SwapInt(int& A, int& B);
void SwapDouble(double& A, double& B);
void SwapExtended(Extended& A, Extended& B);
