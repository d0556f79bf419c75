// The instrument edit boxes: TVrCustomEdit (lime on black, aligned text) and the numeric edit
// TVrNumEdit.
#pragma once

#include "instruments/VrControls.h"
#include "vcl/StdCtrls.h"

#include <functional>

// Asked when the text is out of range; answering CanExit = false takes the focus back.
using TaErrorEvent = std::function<void(TObject* Sender, bool& CanExit)>;

// A single-line edit in the instrument look: lime text on black, with Alignment and Version.
// User-interface thread only.
class TVrCustomEdit : public TCustomEdit {
    VCL_DECLARE_CLASS(TVrCustomEdit, TCustomEdit)
public:
    explicit TVrCustomEdit(TComponent* owner);
    AnsiString GetVersion() const { return VrVersionString; }
    void SetVersion(const AnsiString&) {} // read-only: writes are ignored
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment v);

private:
    TAlignment alignment_ = taLeftJustify;
};

// An edit that takes a number between MinValue and MaxValue. Typed keys are filtered (digits,
// backspace, the decimal separator, "-" toggling the sign); leaving the edit rewrites the text
// with Decimals decimals, or asks OnError when the number is out of range. Text that is not a
// number (a lone "-") reads as MinValue and counts as out of range; no conversion error escapes.
class TVrNumEdit : public TVrCustomEdit {
    VCL_DECLARE_CLASS(TVrNumEdit, TVrCustomEdit)
public:
    explicit TVrNumEdit(TComponent* owner);

    double GetMinValue() const { return minValue_; }
    void SetMinValue(double v); // taken only below MaxValue
    double GetMaxValue() const { return maxValue_; }
    void SetMaxValue(double v); // taken only above MinValue
    int GetDecimals() const { return decimals_; }
    void SetDecimals(int v); // negative values are refused
    bool GetRestoreOnEsc() const { return restoreOnEsc_; }
    void SetRestoreOnEsc(bool v) { restoreOnEsc_ = v; }
    // MinValue for an empty text or one that is not a number.
    double GetValue() const;
    void SetValue(double v);

    // Rewrites a number in range in fixed-point form; asks OnError about anything else. An answer
    // of CanExit = false takes the focus back as soon as the current focus change has ended.
    virtual void ValidateText();
    // The key filter: the character the edit gets (0: dropped). Runs the sign toggle and Esc.
    char FilterKey(char key);

    TaErrorEvent OnError;

protected:
    void KeyPress(char& key) override;
    void DoEnter() override;
    void DoExit() override;
    void DefaultHandler(TMessage& msg) override;

private:
    double minValue_ = 0;
    double maxValue_ = 10000;
    int decimals_ = 0;
    bool restoreOnEsc_ = false;
    AnsiString savedText_;
};
