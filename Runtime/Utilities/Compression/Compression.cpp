/*
 * Maps the compression kind stored with the data to a decoder object, and releases such objects
 * again through their base class.
 */
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Compression/Lz4Decompressor.h"
#include "Runtime/Utilities/Compression/LzmaDecompressor.h"

IDecompressor::~IDecompressor() = default;

IDecompressor* CreateDecompressor(int kind, MemLabelId label)
{
    switch (kind)
    {
        case kCompressionNone: return nullptr;
        case kCompressionLzma: return TEVRA_NEW_ALIGNED(LzmaDecompressor, label, 8)();
        case kCompressionLz4:
        // Both kinds hold the same block format, so one class serves them; GetCompressionType
        // reports kCompressionLz4 even for an object made for kind 3.
        case kCompressionLz4HC: return TEVRA_NEW_ALIGNED(Lz4Decompressor, label, 8)();
        default:
            TEVRA_LOG_ERROR("Decompressing this format (%d) is not supported on this platform.", kind);
            return nullptr;
    }
}

void DestroyDecompressor(IDecompressor* decompressor, MemLabelId label)
{
    TEVRA_DELETE(decompressor, label);
}
