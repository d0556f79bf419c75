// IComponentStyle: the one-call interface that switches a control family to a preset colour style.
#pragma once

#include "kernel/WinTypes.h"

#include <cstdint>

// An interface identity, laid out as the 128-bit identifiers of the COM world.
struct TGUID {
    std::uint32_t D1 = 0;
    std::uint16_t D2 = 0;
    std::uint16_t D3 = 0;
    std::uint8_t D4[8] = {};
    constexpr bool operator==(const TGUID& o) const {
        if (D1 != o.D1 || D2 != o.D2 || D3 != o.D3) return false;
        for (int i = 0; i < 8; ++i)
            if (D4[i] != o.D4[i]) return false;
        return true;
    }
};

// The basic COM-style interface: query, add reference, release. Controls implement it with the
// component's lifetime: the counts neither keep a control alive nor free it; its owner frees it.
class IInterface {
public:
    static constexpr LONG ResultOk = 0;
    static constexpr LONG ResultNoInterface = static_cast<LONG>(0x80004002u);
    virtual LONG QueryInterface(const TGUID& iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IInterface() = default;
};

// Implemented by the glow button, the office selector and the track bar. Styles 0-9 are the
// library's presets; 8 is the custom style (colours kept, only a repaint); other values change
// nothing but repaint.
class IComponentStyle : public IInterface {
public:
    static constexpr TGUID IID{0x11AC2DDC, 0xC087, 0x4298, {0xAB, 0x6E, 0xEA, 0x1B, 0x50, 0x17, 0x51, 0x1B}};
    virtual void SetComponentStyle(BYTE style) = 0;

protected:
    ~IComponentStyle() = default;
};
