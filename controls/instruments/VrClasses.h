// Persistent helpers of the instrument controls: the change-notifying base, the two-colour
// palette, the bevel and its painter, shared components with their change links, and the
// streamable bitmap list.
#pragma once

#include "instruments/VrControls.h"
#include "vcl/Classes.h"
#include "vcl/Graphics.h"

#include <memory>
#include <vector>

// A persistent object that reports changes through OnChange; changes between BeginUpdate and
// the matching EndUpdate report once, at the end. Owned by the control that publishes it.
class TVrPersistent : public TPersistent {
    VCL_DECLARE_CLASS(TVrPersistent, TPersistent)
public:
    TVrPersistent() = default;
    TVrPersistent(const TVrPersistent&) = delete;
    TVrPersistent& operator=(const TVrPersistent&) = delete;

    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    // Fires OnChange unless an update is open.
    virtual void Changed();

    TNotifyEvent OnChange;

private:
    int updateCount_ = 0;
};

// Two colours: Low (unlit, index 0) and High (lit, index 1 and above).
class TVrPalette : public TVrPersistent {
    VCL_DECLARE_CLASS(TVrPalette, TVrPersistent)
public:
    TVrPalette() = default;
    TColor GetLow() const { return low_; }
    void SetLow(TColor c);
    TColor GetHigh() const { return high_; }
    void SetHigh(TColor c);
    // index < 1 gives Low, otherwise High.
    virtual TColor GetColor(int index) const;
    void Assign(const TPersistent* source) override;

private:
    TColor low_ = clGreen;
    TColor high_ = clLime;
};

// Scoped: the class library's bevel and border styles use the same identifiers.
enum class TVrBevelStyle { bsNone, bsLowered, bsRaised };
enum TVrBevelOutline { osOuter, osInner, osNone };

// A two-level bevel (outer, then inner) drawn by Paint inside a rectangle that it shrinks.
class TVrBevel : public TVrPersistent {
    VCL_DECLARE_CLASS(TVrBevel, TVrPersistent)
public:
    TVrBevel() = default;

    int GetBorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v);
    TColor GetBorderColor() const { return borderColor_; }
    void SetBorderColor(TColor v);
    TColor GetInnerShadow() const { return innerShadow_; }
    void SetInnerShadow(TColor v);
    TColor GetInnerHighlight() const { return innerHighlight_; }
    void SetInnerHighlight(TColor v);
    int GetInnerWidth() const { return innerWidth_; }
    void SetInnerWidth(int v);
    TVrBevelStyle GetInnerStyle() const { return innerStyle_; }
    void SetInnerStyle(TVrBevelStyle v);
    TVrBevelOutline GetInnerOutline() const { return innerOutline_; }
    void SetInnerOutline(TVrBevelOutline v);
    int GetInnerSpace() const { return innerSpace_; }
    void SetInnerSpace(int v);
    TColor GetInnerColor() const { return innerColor_; }
    void SetInnerColor(TColor v);
    TColor GetOuterShadow() const { return outerShadow_; }
    void SetOuterShadow(TColor v);
    TColor GetOuterHighlight() const { return outerHighlight_; }
    void SetOuterHighlight(TColor v);
    int GetOuterWidth() const { return outerWidth_; }
    void SetOuterWidth(int v);
    TVrBevelStyle GetOuterStyle() const { return outerStyle_; }
    void SetOuterStyle(TVrBevelStyle v);
    TVrBevelOutline GetOuterOutline() const { return outerOutline_; }
    void SetOuterOutline(TVrBevelOutline v);
    int GetOuterSpace() const { return outerSpace_; }
    void SetOuterSpace(int v);
    TColor GetOuterColor() const { return outerColor_; }
    void SetOuterColor(TColor v);
    bool GetVisible() const { return visible_; }
    void SetVisible(bool v);

    void Assign(const TPersistent* source) override;
    // Paints the bevel when Visible; r ends as the area inside it (unchanged when not Visible).
    void Paint(TCanvas* canvas, TRect& r) const;

private:
    template <class V> void Store(V& field, V value);
    int borderWidth_ = 0;
    TColor borderColor_ = clBtnFace;
    TColor innerShadow_ = clBtnShadow;
    TColor innerHighlight_ = clBtnHighlight;
    int innerWidth_ = 1;
    TVrBevelStyle innerStyle_ = TVrBevelStyle::bsLowered;
    TVrBevelOutline innerOutline_ = osNone;
    int innerSpace_ = 1;
    TColor innerColor_ = clBtnFace;
    TColor outerShadow_ = clBtnShadow;
    TColor outerHighlight_ = clBtnHighlight;
    int outerWidth_ = 1;
    TVrBevelStyle outerStyle_ = TVrBevelStyle::bsRaised;
    TVrBevelOutline outerOutline_ = osOuter;
    int outerSpace_ = 0;
    TColor outerColor_ = clBtnFace;
    bool visible_ = true;
};

class TVrSharedComponent;

// Ties a control to a shared component: the component calls OnChange(sender) on every change.
// The control owns its link; a link destroyed while inserted removes itself from its sender.
class TVrChangeLink : public TObject {
public:
    TVrChangeLink() = default;
    ~TVrChangeLink() override;
    TVrChangeLink(const TVrChangeLink&) = delete;
    TVrChangeLink& operator=(const TVrChangeLink&) = delete;

    TVrSharedComponent* GetSender() const { return sender_; }
    // Calls OnChange with the sender, when assigned.
    void Change();

    TNotifyEvent OnChange;

private:
    friend class TVrSharedComponent;
    TVrSharedComponent* sender_ = nullptr;
};

// A component that several controls use; it tells each linked control when it changes.
class TVrSharedComponent : public TVrComponent {
    VCL_DECLARE_CLASS(TVrSharedComponent, TVrComponent)
public:
    explicit TVrSharedComponent(TComponent* owner);
    ~TVrSharedComponent() override;

    // Sets the link's sender to this component (taking it from any other sender first).
    void InsertLink(TVrChangeLink* link);
    // Clears the link's sender.
    void RemoveLink(TVrChangeLink* link);
    int LinkCount() const { return static_cast<int>(links_.size()); }
    // Calls OnChange of every link, in insertion order.
    void NotifyClients();

private:
    std::vector<TVrChangeLink*> links_;
};

// An ordered list of owned bitmaps, indexed from 0, stored in a form description as one binary
// property: the signature bytes 62 54 35 00, a 32-bit count, then each bitmap as a 32-bit byte
// length followed by a BMP file of that length (little-endian).
class TVrBitmaps : public TVrPersistent {
    VCL_DECLARE_CLASS(TVrBitmaps, TVrPersistent)
public:
    TVrBitmaps() = default;
    ~TVrBitmaps() override;

    // Copies the bitmap into a new entry; returns its index.
    int Add(const TBitmap* bitmap);
    int Count() const { return static_cast<int>(items_.size()); }
    // The bitmap at index; null outside 0..Count()-1.
    TBitmap* GetBitmap(int index) const;
    TBitmap* operator[](int index) const { return GetBitmap(index); }
    void Clear();
    // Copies every entry of another TVrBitmaps inside one update; null clears.
    void Assign(const TPersistent* source) override;

    // Reading clears the list first and throws EReadError("Invalid file format") when the
    // signature is wrong (the list stays empty).
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;
    void LoadFromFile(const AnsiString& fileName);
    void SaveToFile(const AnsiString& fileName) const;

private:
    void ClearItems();
    std::vector<std::unique_ptr<TBitmap>> items_;
};
