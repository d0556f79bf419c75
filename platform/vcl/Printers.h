// Printing: whether a canvas draws on a printer's page, and the printer's resolution. No printer is
// reachable on this platform, so nothing prints and no canvas is a printer's.
#pragma once

class TCanvas;

// True when the canvas is the printer's; drawing code then sizes fonts for the printer's
// resolution. Always false here.
bool IsPrinterCanvas(const TCanvas* canvas);
// Pixels per inch of the printer's page: without a printer, the screen's 96.
int PrinterPixelsPerInch();
