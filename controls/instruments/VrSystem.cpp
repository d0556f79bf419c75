// The bitmap list component that lends images to instrument controls, and the palette
// recolouring of a bitmap.
#include "instruments/VrSystem.h"

#include <cstdint>
#include <vector>

VCL_REGISTER_CLASS(TVrBitmapList) {
    // Bitmaps is streamed as binary through the list's own LoadFromStream and SaveToStream. It is
    // written only when it holds at least one bitmap.
    b.Binary(
         "Bitmaps", [](TVrBitmapList* o, TStream& s) { o->GetBitmaps()->LoadFromStream(s); },
         [](const TVrBitmapList* o, TStream& s) { o->GetBitmaps()->SaveToStream(s); },
         [](const TVrBitmapList* o) { return o->GetBitmaps()->Count() > 0; })
        .Event("OnChange", &TVrBitmapList::OnChange);
}

TVrBitmapList::TVrBitmapList(TComponent* owner)
    : TVrSharedComponent(owner), bitmaps_(std::make_unique<TVrBitmaps>()) {
    // Any change to the owned list runs Change, which reaches OnChange and then the linked
    // controls.
    bitmaps_->OnChange = [this](TObject*) { Change(); };
}

TVrBitmapList::~TVrBitmapList() {
    // Detaches the handler before the list is freed along with the component, so tearing the list
    // down cannot call back into Change.
    bitmaps_->OnChange = nullptr;
}

void TVrBitmapList::SetBitmaps(const TVrBitmaps* bitmaps) {
    bitmaps_->Assign(bitmaps);
}

TBitmap* TVrBitmapList::GetBitmap(int index) const {
    return bitmaps_->GetBitmap(index);
}

void TVrBitmapList::Change() {
    // OnChange may free the component; NotifyClients is then skipped.
    TDestroyWatch watch(this);
    if (OnChange) OnChange(this);
    if (!watch.Destroyed()) NotifyClients();
}

void ChangePaletteColors(TBitmap* bitmap, const TVrPalette* palette, TColor colorLow, TColor colorHigh) {
    if (!bitmap || !palette || bitmap->GetEmpty()) return;
    const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
    // Any pixel format other than 32-bit is read as 3 bytes per pixel.
    const int bpp = bitmap->GetPixelFormat() == pf32bit ? 4 : 3;
    // Swaps the low and third bytes of the RGB value, so it matches the number built below from
    // p[2], p[1] and p[0]. Each pixel test then needs one integer compare.
    auto bgr = [](TColor c) {
        const auto rgb = static_cast<std::uint32_t>(ColorToRGB(c));
        return std::uint32_t((rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF));
    };
    const std::uint32_t keyLow = bgr(colorLow), keyHigh = bgr(colorHigh);
    const std::uint32_t toLow = bgr(palette->GetLow()), toHigh = bgr(palette->GetHigh());
    // The two masks, taken from the untouched picture.
    std::vector<unsigned char> mask(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    for (int y = 0; y < h; ++y) {
        const auto* row = static_cast<const unsigned char*>(bitmap->ScanLine(y));
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = row + x * bpp;
            const std::uint32_t c = std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
            unsigned char& m = mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x];
            // A pixel that matches both keys, which happens when colorLow equals colorHigh, takes
            // the low colour.
            if (c == keyLow)
                m = 1;
            else if (c == keyHigh)
                m = 2;
        }
    }
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<unsigned char*>(bitmap->ScanLine(y));
        for (int x = 0; x < w; ++x) {
            const unsigned char m = mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x];
            if (!m) continue;
            const std::uint32_t c = m == 1 ? toLow : toHigh;
            unsigned char* p = row + x * bpp;
            // Writes the value back low byte first, the reverse of how it was read.
            p[0] = static_cast<unsigned char>(c);
            p[1] = static_cast<unsigned char>(c >> 8);
            p[2] = static_cast<unsigned char>(c >> 16);
        }
    }
    // Marks the bitmap as changed after writing straight into its scan lines.
    bitmap->SetModified(true);
}
