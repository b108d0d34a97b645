#pragma once
// StreamedResource: a byte range kept outside a serialized object, in another file ("m_Source"),
// so that the object stores only where its bulk data lies and the bytes are fetched later by an
// asynchronous read. Audio clips keep the location of their samples in one ("m_Resource").
//
// Stored as "StreamedResource": "m_Source" (string), "m_Offset" (UInt64), "m_Size" (UInt64).
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Serialize/TransferFlags.h"

struct StreamedResource
{
    core::string m_Source;
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;

    StreamedResource() : m_Source(kMemString) {}

    static const char* GetTypeString() { return "StreamedResource"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Source, "m_Source", kMetaHideInEditor);
        transfer.Transfer(m_Offset, "m_Offset", kMetaHideInEditor);
        transfer.Transfer(m_Size, "m_Size", kMetaHideInEditor);
    }

    // Same path, offset and size.
    bool operator==(const StreamedResource& other) const;
    bool operator!=(const StreamedResource& other) const { return !(*this == other); }
};
