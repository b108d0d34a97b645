#pragma once
// Stored form of the engine string: its length as int32, the bytes, then zero padding to a
// multiple of 4. Reading checks the length against the bytes that remain before the string is
// sized, so a corrupted length is refused instead of allocating.
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Serialize/SerializeTraits.h"

template <>
struct SerializeTraits<core::string>
{
    static constexpr size_t kMinStoredSize = 4;

    template <class TransferFunction>
    static void Transfer(core::string& data, TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsReading())
        {
            int32_t length = 0;
            transfer.TransferBasicData(length);
            if (!transfer.ValidateCount(length, 1))
                return;
            data.resize(static_cast<size_t>(length));
            if (length != 0)
                transfer.ReadDirect(data.data(), static_cast<size_t>(length));
        }
        else
        {
            if (!transfer.ValidateCount(data.size(), 1))
                return;
            int32_t length = static_cast<int32_t>(data.size());
            transfer.TransferBasicData(length);
            transfer.Write(static_cast<const core::string&>(data).data(), data.size());
        }
        transfer.Align();
    }
};
