#pragma once
// A ConstantString is stored exactly as an engine string, and type trees declare it as one
// ("string" holding an "Array" of "char"). Reading goes through a temporary string and assigns
// with the "String" label, so common names again cost nothing.
#include <cstdint>
#include <cstring>
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Serialize/StringTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"

template <>
struct SerializeTraits<ConstantString>
{
    static constexpr size_t kMinStoredSize = 4;
    static const char* GetTypeString() { return "string"; }

    template <class TransferFunction>
    static void Transfer(ConstantString& data, TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsRemapping())
            return; // holds no references
        else if constexpr (TransferFunction::IsReading())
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

// The type-tree visitors handle engine strings themselves; a ConstantString takes the same
// path through a temporary string.
template <>
inline void TypeTreeGenerate::TransferChildren<ConstantString>(ConstantString&)
{
    core::string text(kMemString);
    TransferChildren(text);
}

template <>
inline void SafeBinaryRead::TransferChildren<ConstantString>(ConstantString& data)
{
    const size_t size = strlen(data.c_str());
    core::string text(data.c_str(), size, kMemString);
    TransferChildren(text);
    // A string that was not stored keeps its value (and its shared block).
    if (text.size() != size || memcmp(text.c_str(), data.c_str(), size) != 0)
        data.assign(text.c_str(), text.size(), kMemString);
}
