// The lookup edit TLUEdit: inline completion from a list or from file names, a history of
// accepted texts and its persistence.
#pragma once

#include "vcl/StdCtrls.h"

#include <cstdint>
#include <functional>
#include <memory>

enum TLUStorage { stInifile, stRegistry };
enum TAutoHistoryDirection { ahdFirst, ahdLast };

// Where and how much of a lookup edit's history is kept. Owned by its edit.
class TLUPersist : public TPersistent {
    VCL_DECLARE_CLASS(TLUPersist, TPersistent)
public:
    bool GetEnable() const { return enable_; }
    void SetEnable(bool v) { enable_ = v; }
    TLUStorage GetStorage() const { return storage_; }
    void SetStorage(TLUStorage v) { storage_ = v; }
    AnsiString GetKey() const { return key_; }
    void SetKey(const AnsiString& v) { key_ = v; }
    AnsiString GetSection() const { return section_; }
    void SetSection(const AnsiString& v) { section_ = v; }
    int GetCount() const { return count_; }
    void SetCount(int v) { count_ = v; }
    bool GetMaxCount() const { return maxCount_; }
    void SetMaxCount(bool v) { maxCount_ = v; }

private:
    bool enable_ = false;
    TLUStorage storage_ = stInifile;
    AnsiString key_, section_;
    int count_ = 0;
    bool maxCount_ = false;
};

using TAutoCompleteEvent =
    std::function<void(TObject* Sender, const AnsiString& UsrStr, AnsiString& AutoAdd, int idx)>;
using TAddToHistoryEvent = std::function<void(TObject* Sender, const AnsiString& Str)>;
using TAcceptEvent = std::function<void(TObject* Sender, const AnsiString& Str, int idx, bool& accept)>;

// An edit that completes what is typed with the first matching entry of LookupItems (the added
// part selected), or with a file name of the current folder, and keeps accepted texts as history.
// User-interface thread only.
class TLUEdit : public TEdit {
    VCL_DECLARE_CLASS(TLUEdit, TEdit)
public:
    explicit TLUEdit(TComponent* owner);
    ~TLUEdit() override;

    TStringList* GetLookupItems() const { return lookupItems_.get(); }
    void SetLookupItems(TStrings* items) { lookupItems_->Assign(items); }
    bool GetAutoHistory() const { return autoHistory_; }
    void SetAutoHistory(bool v) { autoHistory_ = v; }
    int GetAutoHistoryLimit() const { return autoHistoryLimit_; }
    void SetAutoHistoryLimit(int v) { autoHistoryLimit_ = v; }
    TAutoHistoryDirection GetAutoHistoryDirection() const { return autoHistoryDirection_; }
    void SetAutoHistoryDirection(TAutoHistoryDirection v) { autoHistoryDirection_ = v; }
    bool GetAutoSynchronize() const { return autoSynchronize_; }
    void SetAutoSynchronize(bool v) { autoSynchronize_ = v; }
    bool GetReturnIsTab() const { return returnIsTab_; }
    void SetReturnIsTab(bool v) { returnIsTab_ = v; }
    bool GetFileLookup() const { return fileLookup_; }
    void SetFileLookup(bool v) { fileLookup_ = v; }
    TLUPersist* GetPersist() const { return persist_.get(); }
    bool GetMatchCase() const { return matchCase_; }
    void SetMatchCase(bool v) { matchCase_ = v; }
    TColor GetModifiedColor() const { return modifiedColor_; }
    void SetModifiedColor(TColor v);
    bool GetShowModified() const { return showModified_; }
    void SetShowModified(bool v) { showModified_ = v; }
    bool GetLUModified() const { return modified_; }
    AnsiString GetVersion() const;
    void SetVersion(const AnsiString&) {}
    virtual std::uint32_t GetVersionNr() const { return 0x02030000; }

    // Reads and writes the history (Persist.Enable only); called at Loaded and at destruction.
    void LoadPersist();
    void SavePersist();

    TAutoCompleteEvent AutoComplete;
    TAddToHistoryEvent OnAddToHistory;
    TAcceptEvent Accept;

protected:
    void Loaded() override;
    void Change() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void KeyUp(WORD& key, TShiftState shift) override;
    void DoExit() override;

private:
    void CompleteFromList(const AnsiString& typed);
    void CompleteFromFiles();
    void AddToHistory(const AnsiString& s);

    std::unique_ptr<TStringList> lookupItems_;
    std::unique_ptr<TLUPersist> persist_;
    bool autoHistory_ = false;
    int autoHistoryLimit_ = 0;
    TAutoHistoryDirection autoHistoryDirection_ = ahdFirst;
    bool autoSynchronize_ = false;
    bool returnIsTab_ = false;
    bool fileLookup_ = false;
    bool matchCase_ = false;
    TColor modifiedColor_ = clHighlight;
    bool showModified_ = false;
    bool autoComplete_ = true;
    bool modified_ = false;
    AnsiString cleanText_;
    TColor savedFontColor_ = clWindowText;
    bool completing_ = false;
};
