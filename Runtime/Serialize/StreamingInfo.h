#pragma once
// StreamingInfo: where the bulk data of an object (pixels, vertices) lies in a resource file
// beside its serialized file. A size of 0 means the data is inside the object. Transferred by
// every visitor's TransferStreamingInfo, never through the data it points at.
//
// Stored as "StreamingInfo": "offset" (unsigned int), "size" (unsigned int), "path" (string).
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Serialize/StringTransfer.h"

struct StreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    core::string path;

    StreamingInfo() : path(kMemString) {}

    static const char* GetTypeString() { return "StreamingInfo"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(offset, "offset");
        transfer.Transfer(size, "size");
        transfer.Transfer(path, "path");
    }
};
