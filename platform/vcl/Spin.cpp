// The spin edit over a Qt spin box.
#include "vcl/Spin.h"

#include "vcl/ControlsQt.h"

#include <QSpinBox>

#include <algorithm>
#include <climits>

// Published properties with their stored defaults; MinValue and MaxValue both default to 0, which
// Clamp and ApplyToBox read as no limits.
VCL_REGISTER_CLASS(TSpinEdit) {
    Vcl::PublishWinControlProps(b);
    b.Bool("EditorEnabled", &TSpinEdit::GetEditorEnabled, &TSpinEdit::SetEditorEnabled, true)
        .Int("Increment", &TSpinEdit::GetIncrement, &TSpinEdit::SetIncrement, 1)
        .Int("MaxValue", &TSpinEdit::GetMaxValue, &TSpinEdit::SetMaxValue, 0)
        .Int("MinValue", &TSpinEdit::GetMinValue, &TSpinEdit::SetMinValue, 0)
        .Int("Value", &TSpinEdit::GetValue, &TSpinEdit::SetValue, 0)
        .Event("OnChange", &TSpinEdit::OnChange);
}

TSpinEdit::TSpinEdit(TComponent* owner) : TWinControl(owner) {
    box_ = new QSpinBox(widget_);
    box_->show();
    // The box reports typing and arrow steps here, and they go through SetValue so that clamping
    // and OnChange apply to them too. applying_ is set while ApplyToBox pushes the value into the
    // box, so that echo does not come back into SetValue.
    QObject::connect(box_, &QSpinBox::valueChanged, [this](int v) {
        Vcl::TWidgetCallScope scope;
        if (!applying_) SetValue(v);
    });
    SetTabStop(true);
    widget_->setFocusProxy(box_);
    color_ = clWindow;
    SetBounds(0, 0, 121, 22);
    // Pushes the initial range, step, value and read-only state into the box so that it matches
    // the fields from the start.
    ApplyToBox();
}

TSpinEdit::~TSpinEdit() {
    // Disconnects the valueChanged lambda, which holds this, so that it no longer runs while the
    // control is being torn down.
    box_->disconnect();
}

int TSpinEdit::Clamp(int v) const {
    // Both 0 means unlimited. Otherwise the upper bound is raised to min_ when it is lower,
    // because std::clamp needs lo <= hi. For example, min 5 and max 3 give the range 5..5, so
    // Clamp(10) is 5.
    if (min_ == 0 && max_ == 0) return v;
    return std::clamp(v, min_, std::max(min_, max_));
}

void TSpinEdit::ApplyToBox() {
    applying_ = true;
    bool unlimited = min_ == 0 && max_ == 0;
    box_->setRange(unlimited ? INT_MIN : min_, unlimited ? INT_MAX : std::max(min_, max_));
    box_->setSingleStep(increment_);
    box_->setValue(value_);
    box_->setReadOnly(!editorEnabled_);
    applying_ = false;
}

void TSpinEdit::SetValue(int v) {
    // While loading, the limits may not be set yet, so the value is kept as given and Loaded
    // clamps it once all properties are in.
    if (!IsLoading()) v = Clamp(v);
    if (v == value_) return;
    value_ = v;
    ApplyToBox();
    if (!IsLoading() && OnChange) OnChange(this);
}

void TSpinEdit::SetMinValue(int v) {
    min_ = v;
    ApplyToBox();
}

void TSpinEdit::SetMaxValue(int v) {
    max_ = v;
    ApplyToBox();
}

void TSpinEdit::SetIncrement(int v) {
    // An increment below 1 becomes 1.
    increment_ = std::max(1, v);
    ApplyToBox();
}

void TSpinEdit::SetEditorEnabled(bool v) {
    editorEnabled_ = v;
    ApplyToBox();
}

AnsiString TSpinEdit::GetText() const {
    return std::to_string(value_);
}

void TSpinEdit::UpdateWidgetGeometry() {
    TWinControl::UpdateWidgetGeometry();
    box_->setGeometry(0, 0, width_, height_);
}

void TSpinEdit::FontChanged() {
    TWinControl::FontChanged();
    box_->setFont(Vcl::ToQFont(font_.get()));
}

void TSpinEdit::EnabledChanged() {
    TWinControl::EnabledChanged();
    box_->setEnabled(enabled_);
}

void TSpinEdit::Loaded() {
    TWinControl::Loaded();
    // Applies the clamping that SetValue skipped while loading.
    value_ = Clamp(value_);
    ApplyToBox();
}
