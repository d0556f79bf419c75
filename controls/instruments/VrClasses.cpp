// Persistent helpers of the instrument controls: change-notifying base, palette, bevel, shared
// components with change links, and the streamable bitmap list.
#include "instruments/VrClasses.h"

#include "instruments/VrSysUtils.h"

#include <algorithm>
#include <cstdint>

// ---------------------------------------------------------------------------------------------
// TVrPersistent

VCL_REGISTER_CLASS(TVrPersistent) {}

// An EndUpdate without a matching BeginUpdate is ignored. The last one always raises one change
// notice, even if nothing changed meanwhile.
void TVrPersistent::EndUpdate() {
    if (updateCount_ == 0) return;
    if (--updateCount_ == 0) Changed();
}

void TVrPersistent::Changed() {
    // Notices during an update are dropped; the closing EndUpdate reports them once.
    if (updateCount_ > 0) return;
    if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------------------------
// TVrPalette

VCL_REGISTER_CLASS(TVrPalette) {
    b.Color("Low", &TVrPalette::GetLow, &TVrPalette::SetLow, static_cast<std::uint32_t>(clGreen))
        .Color("High", &TVrPalette::GetHigh, &TVrPalette::SetHigh, static_cast<std::uint32_t>(clLime));
}

void TVrPalette::SetLow(TColor c) {
    if (c == low_) return;
    low_ = c;
    Changed();
}

void TVrPalette::SetHigh(TColor c) {
    if (c == high_) return;
    high_ = c;
    Changed();
}

TColor TVrPalette::GetColor(int index) const {
    // Any index of 0 or below gives Low and any of 1 or above gives High: -3 gives Low, 5 gives
    // High.
    return index < 1 ? low_ : high_;
}

void TVrPalette::Assign(const TPersistent* source) {
    if (const auto* p = dynamic_cast<const TVrPalette*>(source)) {
        // Both colours change inside one update, so one notice is raised in total: one even when
        // neither colour changed, and none while an outer update is open.
        BeginUpdate();
        SetLow(p->low_);
        SetHigh(p->high_);
        EndUpdate();
        return;
    }
    // Sources of other types go to the base Assign.
    TVrPersistent::Assign(source);
}

// ---------------------------------------------------------------------------------------------
// TVrBevel

namespace {
// Pairs of streamed name and enum value, shared by the inner and outer style properties.
const std::vector<std::pair<AnsiString, int>> BevelStyleNames = {
    {"bsNone", static_cast<int>(TVrBevelStyle::bsNone)},
    {"bsLowered", static_cast<int>(TVrBevelStyle::bsLowered)},
    {"bsRaised", static_cast<int>(TVrBevelStyle::bsRaised)}};
}

VCL_REGISTER_CLASS(TVrBevel) {
    using B = TVrBevel;
    const auto face = static_cast<std::uint32_t>(clBtnFace);
    const auto shadow = static_cast<std::uint32_t>(clBtnShadow);
    const auto highlight = static_cast<std::uint32_t>(clBtnHighlight);
    b.Int("BorderWidth", &B::GetBorderWidth, &B::SetBorderWidth, 0)
        .Color("BorderColor", &B::GetBorderColor, &B::SetBorderColor, face)
        .Color("InnerShadow", &B::GetInnerShadow, &B::SetInnerShadow, shadow)
        .Color("InnerHighlight", &B::GetInnerHighlight, &B::SetInnerHighlight, highlight)
        .Int("InnerWidth", &B::GetInnerWidth, &B::SetInnerWidth, 1)
        .Enum("InnerStyle", &B::GetInnerStyle, &B::SetInnerStyle, BevelStyleNames,
              static_cast<int>(TVrBevelStyle::bsLowered))
        .Enum("InnerOutline", &B::GetInnerOutline, &B::SetInnerOutline, {"osOuter", "osInner", "osNone"},
              osNone)
        .Int("InnerSpace", &B::GetInnerSpace, &B::SetInnerSpace, 1)
        .Color("InnerColor", &B::GetInnerColor, &B::SetInnerColor, face)
        .Color("OuterShadow", &B::GetOuterShadow, &B::SetOuterShadow, shadow)
        .Color("OuterHighlight", &B::GetOuterHighlight, &B::SetOuterHighlight, highlight)
        .Int("OuterWidth", &B::GetOuterWidth, &B::SetOuterWidth, 1)
        .Enum("OuterStyle", &B::GetOuterStyle, &B::SetOuterStyle, BevelStyleNames,
              static_cast<int>(TVrBevelStyle::bsRaised))
        .Enum("OuterOutline", &B::GetOuterOutline, &B::SetOuterOutline, {"osOuter", "osInner", "osNone"},
              osOuter)
        .Int("OuterSpace", &B::GetOuterSpace, &B::SetOuterSpace, 0)
        .Color("OuterColor", &B::GetOuterColor, &B::SetOuterColor, face)
        .Bool("Visible", &B::GetVisible, &B::SetVisible, true);
}

// Only a different value is stored and reported; setting the same value raises no notice.
template <class V> void TVrBevel::Store(V& field, V value) {
    if (field == value) return;
    field = value;
    Changed();
}

// Widths and spaces below zero draw nothing: they are held at zero, and at most the coordinate
// range, so the rectangle a bevel shrinks stays in int.
void TVrBevel::SetBorderWidth(int v) {
    Store(borderWidth_, std::clamp(v, 0, CoordinateLimit));
}
void TVrBevel::SetBorderColor(TColor v) {
    Store(borderColor_, v);
}
void TVrBevel::SetInnerShadow(TColor v) {
    Store(innerShadow_, v);
}
void TVrBevel::SetInnerHighlight(TColor v) {
    Store(innerHighlight_, v);
}
void TVrBevel::SetInnerWidth(int v) {
    Store(innerWidth_, std::clamp(v, 0, CoordinateLimit));
}
void TVrBevel::SetInnerStyle(TVrBevelStyle v) {
    Store(innerStyle_, v);
}
void TVrBevel::SetInnerOutline(TVrBevelOutline v) {
    Store(innerOutline_, v);
}
void TVrBevel::SetInnerSpace(int v) {
    Store(innerSpace_, std::clamp(v, 0, CoordinateLimit));
}
void TVrBevel::SetInnerColor(TColor v) {
    Store(innerColor_, v);
}
void TVrBevel::SetOuterShadow(TColor v) {
    Store(outerShadow_, v);
}
void TVrBevel::SetOuterHighlight(TColor v) {
    Store(outerHighlight_, v);
}
void TVrBevel::SetOuterWidth(int v) {
    Store(outerWidth_, std::clamp(v, 0, CoordinateLimit));
}
void TVrBevel::SetOuterStyle(TVrBevelStyle v) {
    Store(outerStyle_, v);
}
void TVrBevel::SetOuterOutline(TVrBevelOutline v) {
    Store(outerOutline_, v);
}
void TVrBevel::SetOuterSpace(int v) {
    Store(outerSpace_, std::clamp(v, 0, CoordinateLimit));
}
void TVrBevel::SetOuterColor(TColor v) {
    Store(outerColor_, v);
}
void TVrBevel::SetVisible(bool v) {
    Store(visible_, v);
}

void TVrBevel::Assign(const TPersistent* source) {
    const auto* s = dynamic_cast<const TVrBevel*>(source);
    if (!s) {
        TVrPersistent::Assign(source);
        return;
    }
    // The setters re-clamp the widths and spaces, and the update turns their notices into one.
    BeginUpdate();
    SetBorderWidth(s->borderWidth_);
    SetBorderColor(s->borderColor_);
    SetInnerShadow(s->innerShadow_);
    SetInnerHighlight(s->innerHighlight_);
    SetInnerWidth(s->innerWidth_);
    SetInnerStyle(s->innerStyle_);
    SetInnerOutline(s->innerOutline_);
    SetInnerSpace(s->innerSpace_);
    SetInnerColor(s->innerColor_);
    SetOuterShadow(s->outerShadow_);
    SetOuterHighlight(s->outerHighlight_);
    SetOuterWidth(s->outerWidth_);
    SetOuterStyle(s->outerStyle_);
    SetOuterOutline(s->outerOutline_);
    SetOuterSpace(s->outerSpace_);
    SetOuterColor(s->outerColor_);
    SetVisible(s->visible_);
    EndUpdate();
}

namespace {
// One level of the bevel: outline outside, the raised or lowered frames, outline inside, space.
void PaintLevel(TCanvas* canvas, TRect& r, TVrBevelOutline outline, TVrBevelStyle style, int width,
                TColor highlight, TColor shadow, int space, TColor spaceColor) {
    // The parts are drawn from the outside in, each with the same rectangle. bsNone draws no
    // raised or lowered frame, but the outline and the space are still drawn.
    if (outline == osOuter) DrawBevelFrame(canvas, r, clBlack, clBlack, 1);
    // Raised passes the highlight colour first and the shadow second; lowered swaps them.
    if (style == TVrBevelStyle::bsRaised)
        DrawBevelFrame(canvas, r, highlight, shadow, width);
    else if (style == TVrBevelStyle::bsLowered)
        DrawBevelFrame(canvas, r, shadow, highlight, width);
    if (outline == osInner) DrawBevelFrame(canvas, r, clBlack, clBlack, 1);
    DrawBevelFrame(canvas, r, spaceColor, spaceColor, space);
}
} // namespace

void TVrBevel::Paint(TCanvas* canvas, TRect& r) const {
    // An invisible bevel draws nothing and leaves the rectangle unchanged.
    if (!visible_) return;
    // The border comes first, then the outer level, then the inner one.
    DrawBevelFrame(canvas, r, borderColor_, borderColor_, borderWidth_);
    PaintLevel(canvas, r, outerOutline_, outerStyle_, outerWidth_, outerHighlight_, outerShadow_, outerSpace_,
               outerColor_);
    PaintLevel(canvas, r, innerOutline_, innerStyle_, innerWidth_, innerHighlight_, innerShadow_, innerSpace_,
               innerColor_);
}

// ---------------------------------------------------------------------------------------------
// TVrChangeLink and TVrSharedComponent

TVrChangeLink::~TVrChangeLink() {
    // Detaching keeps the sender from holding a pointer to a destroyed link.
    if (sender_) sender_->RemoveLink(this);
}

void TVrChangeLink::Change() {
    // After its sender is gone, a link reports a null sender.
    if (OnChange) OnChange(sender_);
}

VCL_REGISTER_CLASS(TVrSharedComponent) {}

TVrSharedComponent::TVrSharedComponent(TComponent* owner) : TVrComponent(owner) {}

TVrSharedComponent::~TVrSharedComponent() {
    // Surviving links lose their sender, so their own destructors do not call back into this
    // object.
    for (TVrChangeLink* link : links_)
        link->sender_ = nullptr;
    links_.clear();
}

void TVrSharedComponent::InsertLink(TVrChangeLink* link) {
    // A null link, or one already here, is ignored. A link belongs to at most one sender, so it
    // leaves its old sender first.
    if (!link || link->sender_ == this) return;
    if (link->sender_) link->sender_->RemoveLink(link);
    links_.push_back(link);
    link->sender_ = this;
}

void TVrSharedComponent::RemoveLink(TVrChangeLink* link) {
    if (!link) return;
    auto it = std::find(links_.begin(), links_.end(), link);
    // A link that is not in the list is ignored.
    if (it == links_.end()) return;
    links_.erase(it);
    link->sender_ = nullptr;
}

void TVrSharedComponent::NotifyClients() {
    // A handler may drop its own link: walk a copy.
    const std::vector<TVrChangeLink*> links = links_;
    for (TVrChangeLink* link : links)
        if (std::find(links_.begin(), links_.end(), link) != links_.end()) link->Change();
}

// ---------------------------------------------------------------------------------------------
// TVrBitmaps

namespace {
// Every saved list starts with these four bytes, and LoadFromStream refuses a stream with any
// other start.
constexpr unsigned char BitmapsSignature[4] = {0x62, 0x54, 0x35, 0x00};

void WriteU32(TStream& s, std::uint32_t v) {
    // The low byte is written first: 0x01020304 is stored as 04 03 02 01. ReadU32 reverses this.
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    s.WriteBuffer(b, 4);
}

std::uint32_t ReadU32(TStream& s) {
    unsigned char b[4];
    s.ReadBuffer(b, 4);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}
} // namespace

VCL_REGISTER_CLASS(TVrBitmaps) {}

TVrBitmaps::~TVrBitmaps() = default;

int TVrBitmaps::Add(const TBitmap* bitmap) {
    // The list owns a copy; a null bitmap adds an empty one. The return value is the new index.
    auto copy = std::make_unique<TBitmap>();
    if (bitmap) copy->Assign(bitmap);
    items_.push_back(std::move(copy));
    Changed();
    return Count() - 1;
}

TBitmap* TVrBitmaps::GetBitmap(int index) const {
    // An index out of range gives null.
    if (index < 0 || index >= Count()) return nullptr;
    return items_[static_cast<std::size_t>(index)].get();
}

void TVrBitmaps::ClearItems() {
    // Items are removed without a notice, for use inside an update; Clear adds the notice.
    items_.clear();
}

void TVrBitmaps::Clear() {
    ClearItems();
    Changed();
}

void TVrBitmaps::Assign(const TPersistent* source) {
    // A null source empties the list.
    if (!source) {
        Clear();
        return;
    }
    const auto* s = dynamic_cast<const TVrBitmaps*>(source);
    if (!s) {
        TVrPersistent::Assign(source);
        return;
    }
    // Assigning a list to itself would clear its items before copying them, so it is skipped.
    if (s == this) return;
    BeginUpdate();
    ClearItems();
    // Add's notices fall inside the update, so EndUpdate reports the whole copy once.
    for (const auto& b : s->items_)
        Add(b.get());
    Changed();
    EndUpdate();
}

void TVrBitmaps::LoadFromStream(TStream& stream) {
    BeginUpdate();
    ClearItems();
    // This notice falls inside the update and is dropped.
    Changed();
    try {
        unsigned char sig[4] = {0, 0, 0, 0};
        // The layout is the signature, an item count in four little-endian bytes, then each
        // bitmap's own data. A short read or a different signature stops the load.
        if (stream.Read(sig, 4) != 4 || !std::equal(sig, sig + 4, BitmapsSignature))
            throw EReadError("Invalid file format");
        const std::uint32_t count = ReadU32(stream);
        for (std::uint32_t i = 0; i < count; ++i) {
            auto bitmap = std::make_unique<TBitmap>();
            bitmap->ReadData(stream);
            items_.push_back(std::move(bitmap));
        }
    } catch (...) {
        // A bad stream leaves nothing half-read behind.
        ClearItems();
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TVrBitmaps::SaveToStream(TStream& stream) const {
    // Writes the same layout that LoadFromStream reads.
    stream.WriteBuffer(BitmapsSignature, 4);
    WriteU32(stream, static_cast<std::uint32_t>(items_.size()));
    for (const auto& b : items_)
        b->WriteData(stream);
}

void TVrBitmaps::LoadFromFile(const AnsiString& fileName) {
    // The file is opened read-only, and other writers are shut out while it is read.
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(stream);
}

void TVrBitmaps::SaveToFile(const AnsiString& fileName) const {
    // fmCreate makes a new file or empties an existing one.
    TFileStream stream(fileName, fmCreate);
    SaveToStream(stream);
}
