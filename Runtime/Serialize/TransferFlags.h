#pragma once
// The option word a transfer runs under, and the per-field meta flags that transfer functions
// pass along with each field.
#include <cstdint>

enum TransferOptions : uint32_t
{
    kTransferNoOptions = 0,
    // Object references are stored as file-local (file ID, path ID) pairs.
    kTransferFileReferences = 0x1,
    kTransferSkipFlaggedFields = 0x2,
    kTransferSkipUnindexed = 0x20,
    kTransferNoScriptCallbacks = 0x80,
    kTransferPlayerFile = 0x100,
    kTransferSwapEndian = 0x200,
    kTransferGeneratedTypeTree = 0x2000,
    kTransferNoHierarchyLinks = 0x4000,
    kTransferDeferredReferences = 0x800000,
    kTransferBuiltinResourceFile = 0x1000000,
    kTransferReducedLayout = 0x2000000,
    kTransferCloneRead = 0x10000000,
    // The transfer does not want the pixel bytes of textures that are not readable (a reader
    // that only needs their description).
    kTransferWithoutTexturePixels = 0x40000000,
};

enum TransferMetaFlags : uint32_t
{
    kMetaNone = 0,
    kMetaHideInEditor = 0x1,
    kMetaStrongReference = 0x40,
    kMetaBoolean = 0x100,
    kMetaUnindexed = 0x1000,
    kMetaAlignAfter = 0x4000,
    kMetaAnyChildAligns = 0x8000,
    kMetaSkipInFlaggedTransfers = 0x80000,
    kMetaCharacter = 0x2000000,
    kMetaFixedBuffer = 0x8000000,
};
