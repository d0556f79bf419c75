// TAdvHintInfo: construction, copying and the published property table.
#include "office/AdvHintInfo.h"

// Publishes Title, Notes, Picture and ShowHelp for streaming, with an empty title and false as
// defaults, and creates the notes list and picture once in the constructor; Assign copies into
// them rather than replacing them.
VCL_REGISTER_CLASS(TAdvHintInfo) {
    b.String("Title", &TAdvHintInfo::GetTitle, &TAdvHintInfo::SetTitle, AnsiString())
        .Strings("Notes", &TAdvHintInfo::GetNotes)
        .Object("Picture", &TAdvHintInfo::GetPicture)
        .Bool("ShowHelp", &TAdvHintInfo::GetShowHelp, &TAdvHintInfo::SetShowHelp, false);
}

TAdvHintInfo::TAdvHintInfo()
    : notes_(std::make_unique<TStringList>()), picture_(std::make_unique<TGDIPPicture>()) {}

TAdvHintInfo::~TAdvHintInfo() = default;

void TAdvHintInfo::Assign(const TPersistent* source) {
    const auto* other = dynamic_cast<const TAdvHintInfo*>(source);
    // Any other source type leaves every field unchanged.
    if (!other) return;
    title_ = other->title_;
    notes_->Assign(other->notes_.get());
    picture_->Assign(other->picture_.get());
    showHelp_ = other->showHelp_;
}
