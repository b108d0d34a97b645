#pragma once
// A class ID stored as its own leaf type "Type*" (4 bytes); -1 names no class. Read back, it is
// resolved through the type registry (ResolveStoredClassID).
#include <cstddef>
#include <cstdint>
#include "Runtime/Serialize/SerializeTraits.h"

struct TypeRecord;

struct StoredClassID
{
    int32_t value = -1;
};

template <>
struct SerializeTraits<StoredClassID>
{
    static constexpr size_t kMinStoredSize = 4;
    static const char* GetTypeString() { return "Type*"; }

    template <class TransferFunction>
    static void Transfer(StoredClassID& data, TransferFunction& transfer)
    {
        if constexpr (requires { transfer.SetCurrentByteSize(int32_t{4}); })
            transfer.SetCurrentByteSize(4);
        transfer.TransferBasicData(data.value);
    }
};

// A registered class ID gives its type record; an unregistered one other than -1 the registry's
// placeholder record for that ID; -1 gives null.
const TypeRecord* ResolveStoredClassID(int32_t classID);
// The class ID of a type record; -1 for null.
int32_t StoredClassIDOf(const TypeRecord* type);
