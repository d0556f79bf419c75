// TAdvHintInfo: the data of an office-style hint (title, notes, picture, help flag).
#pragma once

#include "office/GDIPicture.h"

#include "vcl/Classes.h"

#include <memory>

// Kept and copied by the glass and glow buttons as their OfficeHint; nothing shows it. Owns its
// notes list and picture for its whole life (setters copy into them). User-interface thread only.
class TAdvHintInfo : public TPersistent {
    VCL_DECLARE_CLASS(TAdvHintInfo, TPersistent)
public:
    TAdvHintInfo();
    ~TAdvHintInfo() override;
    TAdvHintInfo(const TAdvHintInfo&) = delete;
    TAdvHintInfo& operator=(const TAdvHintInfo&) = delete;

    // Copies title, notes, picture and help flag from another TAdvHintInfo; ignores other sources.
    void Assign(const TPersistent* source) override;

    const AnsiString& GetTitle() const { return title_; }
    void SetTitle(const AnsiString& title) { title_ = title; }
    TStringList* GetNotes() const { return notes_.get(); }
    void SetNotes(const TStrings* notes) { notes_->Assign(notes); }
    TGDIPPicture* GetPicture() const { return picture_.get(); }
    void SetPicture(const TGDIPPicture* picture) { picture_->Assign(picture); }
    bool GetShowHelp() const { return showHelp_; }
    void SetShowHelp(bool show) { showHelp_ = show; }

private:
    AnsiString title_;
    std::unique_ptr<TStringList> notes_;
    std::unique_ptr<TGDIPPicture> picture_;
    bool showHelp_ = false;
};
