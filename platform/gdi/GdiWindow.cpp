// The link between device contexts and the windows they paint, and regions as Qt sees them.
#include "gdi/GdiPrivate.h"
#include "gdi/GdiQt.h"

using namespace GdiImpl;

void SetDCWindow(HDC dc, HWND window) {
    if (TDc* d = DcOf(dc)) d->Window = window;
}

HWND WindowFromDC(HDC dc) {
    TDc* d = DcOf(dc);
    return d ? d->Window : nullptr;
}

QRegion QtRegionOf(HRGN region) {
    auto r = LookupAs<TRegion>(region, TKind::Region);
    return r ? r->Region : QRegion();
}
