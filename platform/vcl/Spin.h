// The spin edit: an integer edit box with up and down buttons.
#pragma once

#include "vcl/Controls.h"

class QSpinBox;

// Value stays within MinValue..MaxValue (both 0: no limits); a change fires OnChange once.
class TSpinEdit : public TWinControl {
    VCL_DECLARE_CLASS(TSpinEdit, TWinControl)
public:
    explicit TSpinEdit(TComponent* owner);
    ~TSpinEdit() override;
    int GetValue() const { return value_; }
    void SetValue(int v);
    int GetMinValue() const { return min_; }
    void SetMinValue(int v);
    int GetMaxValue() const { return max_; }
    void SetMaxValue(int v);
    int GetIncrement() const { return increment_; }
    void SetIncrement(int v);
    bool GetEditorEnabled() const { return editorEnabled_; }
    void SetEditorEnabled(bool v);
    AnsiString GetText() const override;

    TNotifyEvent OnChange;

protected:
    void UpdateWidgetGeometry() override;
    void FontChanged() override;
    void EnabledChanged() override;
    void Loaded() override;
    int Clamp(int v) const;
    void ApplyToBox();

private:
    QSpinBox* box_ = nullptr;
    int value_ = 0, min_ = 0, max_ = 0, increment_ = 1;
    bool editorEnabled_ = true;
    bool applying_ = false;
};
