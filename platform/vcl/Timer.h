// TTimer: a component that fires OnTimer every Interval milliseconds on the user-interface thread.
#pragma once

#include "vcl/Classes.h"

#include <memory>

// Runs while Enabled and Interval > 0; OnTimer is fired only when assigned. Changing Interval or
// switching Enabled on restarts the period. A timer read from a form description starts once
// loading has ended. Create, use and free it on the user-interface thread only; freeing it inside
// its own OnTimer is allowed.
class TTimer : public TComponent {
    VCL_DECLARE_CLASS(TTimer, TComponent)
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool value);
    unsigned GetInterval() const { return interval_; }
    void SetInterval(unsigned value);

    TNotifyEvent OnTimer;

protected:
    void Loaded() override;
    // Fires OnTimer when assigned.
    virtual void Timer();

private:
    class TImpl;
    void UpdateTimer();

    bool enabled_ = true;
    unsigned interval_ = 1000;
    std::unique_ptr<TImpl> impl_;
};
