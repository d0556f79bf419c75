// The single-instance guard: a component that ends a second running copy of the program.
#pragma once

#include "kernel/WinTypes.h"
#include "vcl/Classes.h"

#include <cstdint>

enum TMultiInstanceMethod { mimFileMapping };

// Placed on the main window. Once its form description is read it creates the named 32-byte
// mapping "TMultiInstance message-Quorvane_" + AppId; when that mapping already exists another copy
// runs, and the component raises OnForceClose and ends the program (TProgramEnd with code 0), before
// the window's OnCreate. The first copy holds the mapping until the component is freed; the name
// vanishes with the process, even after a crash. User-interface thread only.
class TMultiInstance : public TComponent {
    VCL_DECLARE_CLASS(TMultiInstance, TComponent)
public:
    explicit TMultiInstance(TComponent* owner) : TComponent(owner) {}
    ~TMultiInstance() override;

    std::int32_t GetAppId() const { return appId_; }
    void SetAppId(std::int32_t v) { appId_ = v; }
    TMultiInstanceMethod GetCheckMethod() const { return checkMethod_; }
    void SetCheckMethod(TMultiInstanceMethod v) { checkMethod_ = v; }

    // "TMultiInstance message-Quorvane_" followed by AppId in decimal.
    AnsiString MappingName() const;
    // Creates the mapping; true when another copy already holds it. A mapping that cannot be
    // created at all counts as no other copy.
    bool OtherInstanceRunning();
    // Raises OnForceClose, then ends the program.
    [[noreturn]] void ForceClose();

    TNotifyEvent OnForceClose;

protected:
    void Loaded() override;

private:
    std::int32_t appId_ = 0;
    TMultiInstanceMethod checkMethod_ = mimFileMapping;
    HANDLE mapping_ = nullptr;
};
