// TTimer on a privately owned QTimer.
#include "vcl/Timer.h"

#include "vcl/Forms.h"

#include <QTimer>

class TTimer::TImpl {
public:
    QTimer* Timer = new QTimer;
    bool InTick = false;
};

VCL_REGISTER_CLASS(TTimer) {
    b.Bool("Enabled", &TTimer::GetEnabled, &TTimer::SetEnabled, true);
    b.Int("Interval", &TTimer::GetInterval, &TTimer::SetInterval, 1000);
    b.Event("OnTimer", &TTimer::OnTimer);
}

TTimer::TTimer(TComponent* owner) : TComponent(owner), impl_(std::make_unique<TImpl>()) {
    QObject::connect(impl_->Timer, &QTimer::timeout, [this] {
        if (IsLoading()) return;
        // OnTimer may free this timer.
        TDestroyWatch watch(this);
        impl_->InTick = true;
        Timer();
        if (!watch.Destroyed()) impl_->InTick = false;
    });
    UpdateTimer();
}

TTimer::~TTimer() {
    impl_->Timer->stop();
    QObject::disconnect(impl_->Timer, nullptr, nullptr, nullptr);
    // Inside its own timeout the QTimer is still emitting: let the event loop free it.
    if (impl_->InTick)
        impl_->Timer->deleteLater();
    else
        delete impl_->Timer;
}

void TTimer::SetEnabled(bool value) {
    if (value == enabled_) return;
    enabled_ = value;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned value) {
    if (value == interval_) return;
    interval_ = value;
    UpdateTimer();
}

void TTimer::Loaded() {
    inherited::Loaded();
    UpdateTimer();
}

void TTimer::Timer() {
    // A copy, so the handler survives when it frees this timer.
    if (TNotifyEvent handler = OnTimer) {
        try {
            handler(this);
        } catch (...) {
            if (Application) Application->HandleException(this);
        }
    }
}

void TTimer::UpdateTimer() {
    if (enabled_ && interval_ > 0 && !IsLoading())
        impl_->Timer->start(static_cast<int>(interval_));
    else
        impl_->Timer->stop();
}
