#pragma once
// A shader property name is stored as its name, exactly as an engine string, and type trees
// declare it as one; reading interns the name again, so ids never leave the process. An id that
// names nothing is stored as "<noninit>" and reads back as -1.
#include <cstdint>
#include <cstring>
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StringTransfer.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

template <>
struct SerializeTraits<FastPropertyName>
{
    static constexpr size_t kMinStoredSize = 4;
    static const char* GetTypeString() { return "string"; }

    template <class TransferFunction>
    static void Transfer(FastPropertyName& data, TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsRemapping())
            return; // holds no references
        else if constexpr (TransferFunction::IsReading())
        {
            core::string name(kMemString);
            SerializeTraits<core::string>::Transfer(name, transfer);
            if (!transfer.HasError())
                data = FastPropertyName::FromName(name.c_str());
        }
        else
        {
            core::string name(data.GetName(), kMemString);
            SerializeTraits<core::string>::Transfer(name, transfer);
        }
    }
};

// The type-tree visitors handle engine strings themselves; a property name takes the same path
// through a temporary string.
template <>
inline void TypeTreeGenerate::TransferChildren<FastPropertyName>(FastPropertyName&)
{
    core::string name(kMemString);
    TransferChildren(name);
}

template <>
inline void SafeBinaryRead::TransferChildren<FastPropertyName>(FastPropertyName& data)
{
    const char* current = data.GetName();
    core::string name(current, kMemString);
    TransferChildren(name);
    // A name that was not stored keeps its id.
    if (strcmp(name.c_str(), current) != 0)
        data = FastPropertyName::FromName(name.c_str());
}
