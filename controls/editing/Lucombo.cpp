// The lookup edit: completion from the list or the file system, history and its persistence.
#include "editing/Lucombo.h"

#include "editing/AdvEdit.h"
#include "user/User.h"
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"

#include <algorithm>

namespace {
// Set while a lookup edit takes the focus back after a refused Accept: the edit that loses the
// focus through that does not take it back in turn.
bool gTakingFocusBack = false;

AnsiString Fold(const AnsiString& s, bool matchCase) {
    return matchCase ? s : AnsiUpperCase(s);
}

} // namespace

// Each entry binds a streamed property name to its getter and setter with the default value; the
// storage enum streams as "stInifile" or "stRegistry" in enum order.
VCL_REGISTER_CLASS(TLUPersist) {
    b.Bool("Enable", &TLUPersist::GetEnable, &TLUPersist::SetEnable, false)
        .Enum("Storage", &TLUPersist::GetStorage, &TLUPersist::SetStorage, {"stInifile", "stRegistry"},
              stInifile)
        .String("Key", &TLUPersist::GetKey, &TLUPersist::SetKey, "")
        .String("Section", &TLUPersist::GetSection, &TLUPersist::SetSection, "")
        .Int("Count", &TLUPersist::GetCount, &TLUPersist::SetCount, 0)
        .Bool("MaxCount", &TLUPersist::GetMaxCount, &TLUPersist::SetMaxCount, false);
}

// The edit's own published properties are added after the base edit properties; the Version setter
// ignores what is streamed, so the value always comes from GetVersionNr.
VCL_REGISTER_CLASS(TLUEdit) {
    Vcl::PublishEditProps(b);
    b.Bool("AutoHistory", &TLUEdit::GetAutoHistory, &TLUEdit::SetAutoHistory, false)
        .Enum("AutoHistoryDirection", &TLUEdit::GetAutoHistoryDirection, &TLUEdit::SetAutoHistoryDirection,
              {"ahdFirst", "ahdLast"}, ahdFirst)
        .Int("AutoHistoryLimit", &TLUEdit::GetAutoHistoryLimit, &TLUEdit::SetAutoHistoryLimit, 0)
        .Bool("AutoSynchronize", &TLUEdit::GetAutoSynchronize, &TLUEdit::SetAutoSynchronize, false)
        .Bool("FileLookup", &TLUEdit::GetFileLookup, &TLUEdit::SetFileLookup, false)
        .Strings("LookupItems", &TLUEdit::GetLookupItems)
        .Bool("MatchCase", &TLUEdit::GetMatchCase, &TLUEdit::SetMatchCase, false)
        .Color("ModifiedColor", &TLUEdit::GetModifiedColor, &TLUEdit::SetModifiedColor, clHighlight)
        .Object("Persist", &TLUEdit::GetPersist)
        .Bool("ReturnIsTab", &TLUEdit::GetReturnIsTab, &TLUEdit::SetReturnIsTab, false)
        .Bool("ShowModified", &TLUEdit::GetShowModified, &TLUEdit::SetShowModified, false)
        .String("Text", &TLUEdit::GetText, &TLUEdit::SetText)
        .String("Version", &TLUEdit::GetVersion, &TLUEdit::SetVersion, "2.3.0.0")
        .Event("Accept", &TLUEdit::Accept)
        .Event("AutoComplete", &TLUEdit::AutoComplete)
        .Event("OnAddToHistory", &TLUEdit::OnAddToHistory)
        .Event("OnChange", &TLUEdit::OnChange);
}

TLUEdit::TLUEdit(TComponent* owner)
    : TEdit(owner), lookupItems_(std::make_unique<TStringList>()), persist_(std::make_unique<TLUPersist>()) {}

TLUEdit::~TLUEdit() {
    // The window goes with the edit: its history is saved now.
    try {
        // SavePersist returns at once unless Persist.Enable is set, so most edits write nothing
        // here.
        SavePersist();
    } catch (const Exception&) {
        // A store that cannot be written loses the history, not the program.
    }
}

AnsiString TLUEdit::GetVersion() const {
    const std::uint32_t v = GetVersionNr();
    return Format("%d.%d.%d.%d", {static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xFF),
                                  static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)});
}

void TLUEdit::SetModifiedColor(TColor v) {
    // An unchanged colour skips the repaint.
    if (v == modifiedColor_) return;
    modifiedColor_ = v;
    Invalidate();
}

void TLUEdit::Loaded() {
    // The base class finishes loading first, so Persist's Enable, Storage, Key and Section hold
    // their streamed values before the history is read.
    TEdit::Loaded();
    LoadPersist();
}

void TLUEdit::LoadPersist() {
    if (!persist_->GetEnable()) return;
    TEditStore store(persist_->GetStorage() == stRegistry, persist_->GetKey());
    // A stored history replaces the streamed LookupItems. Reading stops at the first missing or
    // empty ItemN value, so an empty text can never be part of a restored history.
    lookupItems_->Clear();
    for (int i = 1;; ++i) {
        const AnsiString v = store.ReadString(persist_->GetSection(), "Item" + IntToStr(i), "");
        if (v.empty()) break;
        lookupItems_->Add(v);
    }
}

void TLUEdit::SavePersist() {
    if (!persist_->GetEnable()) return;
    TEditStore store(persist_->GetStorage() == stRegistry, persist_->GetKey());
    const AnsiString section = persist_->GetSection();
    // Erasing the section first means fewer entries than last time leave no stale ItemN keys
    // behind.
    store.EraseSection(section);
    const int count = lookupItems_->Count();
    const bool limit = persist_->GetMaxCount();
    const int n = limit ? persist_->GetCount() : count;
    // The newest entries stay: at the front with ahdFirst, at the end with ahdLast.
    const int skip = (limit && count > n && autoHistoryDirection_ == ahdLast) ? count - n : 0;
    for (int i = 1; i <= n; ++i) {
        const int at = skip + i - 1;
        // When Count exceeds the list, the surplus keys get empty values, which LoadPersist reads
        // as the end. A Count of zero or below writes nothing.
        store.WriteString(section, "Item" + IntToStr(i), at < count ? lookupItems_->Get(at) : AnsiString());
    }
    store.UpdateFile(); // the history in one write
}

void TLUEdit::KeyDown(WORD& key, TShiftState shift) {
    switch (key) {
    case VK_BACK:
    case VK_ESCAPE:
    case VK_DELETE:
        // Deleting keys turn completion off, so removing the selected completion does not bring it
        // straight back.
        autoComplete_ = false;
        break;
    case VK_RETURN: {
        // On Enter, a text the list recognises is replaced by the stored spelling; otherwise a
        // change notice is raised anyway.
        const int i = lookupItems_->IndexOf(GetText());
        if (i >= 0) {
            const AnsiString stored = lookupItems_->Get(i);
            TDestroyWatch watch(this);
            if (stored != GetText())
                SetText(stored);
            else
                Change();
            // A change handler may destroy the edit, and then nothing of it may be touched.
            if (watch.Destroyed()) return;
        }
        // ReturnIsTab queues a Tab key-down to the edit's own window; KeyPress and KeyUp then drop
        // the Enter itself.
        if (returnIsTab_) PostMessage(GetHandle(), WM_KEYDOWN, VK_TAB, 0);
        break;
    }
    default:
        // Any other key turns completion back on.
        autoComplete_ = true;
        break;
    }
    TEdit::KeyDown(key, shift);
}

void TLUEdit::KeyPress(char& key) {
    if (key == '\r' && returnIsTab_) key = 0;
    TEdit::KeyPress(key);
}

void TLUEdit::KeyUp(WORD& key, TShiftState shift) {
    if (key == VK_RETURN && returnIsTab_) key = 0;
    TEdit::KeyUp(key, shift);
}

void TLUEdit::Change() {
    TDestroyWatch watch(this);
    TEdit::Change();
    // Nothing more happens when the notice comes from the edit's own completion, after a deleting
    // key, or when a handler destroyed the edit.
    if (watch.Destroyed() || completing_ || !autoComplete_) return;
    const AnsiString text = GetText();
    if (text != cleanText_) {
        // Only the first change away from the clean text saves the font colour, so the saved
        // colour is never the modified colour.
        if (!modified_) {
            modified_ = true;
            savedFontColor_ = GetFont()->GetColor();
            if (showModified_) GetFont()->SetColor(modifiedColor_);
        }
    } else if (modified_) {
        modified_ = false;
        if (showModified_) GetFont()->SetColor(savedFontColor_);
        cleanText_ = text;
    }
    // The typed part is the text up to the caret: "apple" with the caret after "ap" gives "ap".
    const AnsiString typed = AdvEditText::Copy(text, 1, GetSelStart());
    if (!fileLookup_) {
        // An empty list or a caret at the start offers nothing to complete.
        if (lookupItems_->Count() > 0 && !typed.empty()) CompleteFromList(typed);
    } else if (!text.empty()) {
        CompleteFromFiles();
    }
}

void TLUEdit::CompleteFromList(const AnsiString& typed) {
    const AnsiString folded = Fold(typed, matchCase_);
    for (int i = 0; i < lookupItems_->Count(); ++i) {
        const AnsiString entry = lookupItems_->Get(i);
        // The first entry, in list order, that starts with the typed text wins; without MatchCase
        // both sides are upper-cased first.
        if (Fold(entry, matchCase_).compare(0, folded.size(), folded) != 0) continue;
        // The completion is the rest of the entry, at most 255 characters: typing "ap" against
        // "Apple" gives "ple". The text becomes "apple", with the user's own case kept.
        AnsiString completion = AdvEditText::Copy(entry, AdvEditText::Length(typed) + 1, 255);
        TDestroyWatch watch(this);
        // The handler may rewrite the completion before it is put in.
        if (AutoComplete) AutoComplete(this, typed, completion, i);
        if (watch.Destroyed()) return;
        const int start = AdvEditText::Length(typed);
        // Writing the text raises the change notice again: it must not complete once more.
        TWatchedFlag completing(this, completing_, true);
        SetText(typed + completion);
        if (completing.Destroyed()) return;
        SetSelStart(start);
        // The added part is left selected, so the next typed character replaces it.
        SetSelLength(AdvEditText::Length(completion));
        return;
    }
}

void TLUEdit::CompleteFromFiles() {
    const AnsiString text = GetText();
    // Names are searched in the current folder, with the text as the start of a wildcard pattern.
    const AnsiString folder = IncludeTrailingPathDelimiter(GetCurrentDir());
    TSearchRec rec;
    if (FindFirst(folder + text + "*", faAnyFile, rec) == 0) {
        // Only the part after the last ':' or '/' is compared with the found name,
        // case-insensitively. For "sub/rea" and "README.txt" the part is "rea" and "DME.txt" is
        // appended.
        const std::size_t cut = text.find_last_of(":/");
        const AnsiString part = cut == AnsiString::npos ? text : text.substr(cut + 1);
        const AnsiString found = rec.Name;
        const AnsiString foldedPart = AnsiUpperCase(part);
        // The "." entry is never offered as a completion.
        if (found != "." && AnsiUpperCase(found).compare(0, foldedPart.size(), foldedPart) == 0) {
            const AnsiString rest =
                AdvEditText::Copy(found, AdvEditText::Length(part) + 1, AdvEditText::Length(found));
            TWatchedFlag completing(this, completing_, true);
            SetText(text + rest);
            if (!completing.Destroyed()) {
                SetSelStart(AdvEditText::Length(text));
                SetSelLength(AdvEditText::Length(rest));
            }
        }
    }
    FindClose(rec);
}

void TLUEdit::AddToHistory(const AnsiString& s) {
    // With ahdFirst the newest entry goes to the front, and at the limit the last one is dropped:
    // limit 3 and [a,b,c] plus d gives [d,a,b]. With ahdLast the same gives [b,c,d]. A limit of
    // zero or below never drops.
    if (autoHistoryDirection_ == ahdFirst) {
        if (autoHistoryLimit_ > 0 && lookupItems_->Count() >= autoHistoryLimit_)
            lookupItems_->Delete(lookupItems_->Count() - 1);
        lookupItems_->Insert(0, s);
    } else {
        if (autoHistoryLimit_ > 0 && lookupItems_->Count() >= autoHistoryLimit_) lookupItems_->Delete(0);
        lookupItems_->Add(s);
    }
    TDestroyWatch watch(this);
    if (OnAddToHistory) OnAddToHistory(this, s);
    // Synchronising needs the edit to survive the handler, AutoSynchronize and an owner to search.
    if (watch.Destroyed() || !autoSynchronize_ || !GetOwner()) return;
    TComponent* owner = GetOwner();
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        auto* other = dynamic_cast<TLUEdit*>(owner->GetComponent(i));
        // Only sibling lookup edits that also have AutoHistory and AutoSynchronize, and the same
        // Persist Key and Section, receive the whole list.
        if (!other || other == this || !other->autoHistory_ || !other->autoSynchronize_) continue;
        if (other->persist_->GetKey() != persist_->GetKey() ||
            other->persist_->GetSection() != persist_->GetSection())
            continue;
        other->lookupItems_->Assign(lookupItems_.get());
    }
}

void TLUEdit::DoExit() {
    const AnsiString text = GetText();
    bool accepted = true;
    TDestroyWatch watch(this);
    // The handler gets the text and its list index (below zero when absent), and may refuse the
    // text by clearing accepted.
    if (Accept) Accept(this, text, lookupItems_->IndexOf(text), accepted);
    if (watch.Destroyed()) return;
    if (accepted) {
        // Only a non-empty text not yet in the list joins the history.
        if (autoHistory_ && !text.empty() && lookupItems_->IndexOf(text) < 0) AddToHistory(text);
        // The base exit runs only for an accepted text.
        if (!watch.Destroyed()) TEdit::DoExit();
        return;
    }
    if (gTakingFocusBack) return;
    // The flag is set while SetFocus runs and restored when this scope ends; a null owner means no
    // destruction is watched.
    TWatchedFlag takingBack(nullptr, gTakingFocusBack, true);
    SetFocus();
}
