// The single-instance guard: named file mapping check on load, forced close of a second copy.
#include "MultiInst.h"

#include "Main.h"
#include "kernel/Kernel.h"

VCL_REGISTER_CLASS(TMultiInstance) {
    b.Int("AppId", &TMultiInstance::GetAppId, &TMultiInstance::SetAppId, 0)
        .Enum("CheckMethod", &TMultiInstance::GetCheckMethod, &TMultiInstance::SetCheckMethod,
              {"mimFileMapping"}, mimFileMapping)
        .template Event<TNotifyEvent>("OnForceClose", &TMultiInstance::OnForceClose);
}

TMultiInstance::~TMultiInstance() {
    if (mapping_) CloseHandle(mapping_);
}

AnsiString TMultiInstance::MappingName() const {
    return "TMultiInstance message-Quorvane_" + std::to_string(appId_);
}

bool TMultiInstance::OtherInstanceRunning() {
    if (mapping_) CloseHandle(mapping_);
    // The mapping is only a marker: its bytes are never read or written.
    mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 32, MappingName().c_str());
    return mapping_ && GetLastError() == ERROR_ALREADY_EXISTS;
}

void TMultiInstance::ForceClose() {
    if (OnForceClose) OnForceClose(this);
    // The program entry catches this and ends before the message loop ever runs.
    throw TProgramEnd{0};
}

void TMultiInstance::Loaded() {
    TComponent::Loaded();
    if (IsDesigning()) return;
    if (checkMethod_ == mimFileMapping && OtherInstanceRunning()) ForceClose();
}
