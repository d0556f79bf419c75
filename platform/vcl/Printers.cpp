// Printing: no printer is reachable, so no canvas is a printer's.
#include "vcl/Printers.h"

bool IsPrinterCanvas(const TCanvas*) {
    return false;
}

int PrinterPixelsPerInch() {
    return 96;
}
