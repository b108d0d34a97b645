#pragma once
// A ConstantString is stored exactly as an engine string. Reading goes through a temporary
// string and assigns with the "String" label, so common names again cost nothing.
#include <cstdint>
#include <cstring>
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Containers/StringTransfer.h"

template<>
struct SerializeTraits<ConstantString>
{
    static constexpr size_t kMinStoredSize = 4;

    template<class TransferFunction>
    static void Transfer(ConstantString& data, TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsReading())
        {
            core::string text(kMemString);
            SerializeTraits<core::string>::Transfer(text, transfer);
            if (!transfer.HasError())
                data.assign(text.c_str(), text.size(), kMemString);
        }
        else
        {
            const size_t size = strlen(data.c_str());
            if (!transfer.ValidateCount(size, 1))
                return;
            int32_t length = static_cast<int32_t>(size);
            transfer.TransferBasicData(length);
            transfer.Write(data.c_str(), size);
            transfer.Align();
        }
    }
};
