#pragma once
// Stored form of a layer mask: "BitField" version 2, one field "m_Bits" ("unsigned int", meta
// flags 0x400001). Masks of the first version kept bit 5 for the whole upper half: reading one
// with bit 5 set also sets bits 16 to 31.
#include <cstdint>
#include "Runtime/Math/BitField.h"
#include "Runtime/Serialize/SerializeTraits.h"

template <>
struct SerializeTraits<BitField>
{
    static constexpr size_t kMinStoredSize = 4;
    static const char* GetTypeString() { return "BitField"; }

    template <class TransferFunction>
    static void Transfer(BitField& data, TransferFunction& transfer)
    {
        if constexpr (requires { transfer.SetVersion(int16_t{2}); })
            transfer.SetVersion(2);
        transfer.Transfer(data.m_Bits, "m_Bits", 0x400001u);
        if constexpr (requires { transfer.IsOldVersion(int16_t{1}); })
            if (transfer.IsOldVersion(1) && (data.m_Bits & 0x20u) != 0)
                data.m_Bits |= 0xFFFF0000u;
    }
};
