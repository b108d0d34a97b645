#pragma once
// Memory labels: every allocation and free in the engine names one.
#include <cstdint>

struct MemLabelId
{
    int32_t identifier;

    constexpr bool operator==(const MemLabelId& other) const { return identifier == other.identifier; }
    constexpr bool operator!=(const MemLabelId& other) const { return identifier != other.identifier; }
};

// Identifiers 0..155 are the fixed labels; 156 + s names custom slot s.
enum MemLabelIdentifier : int32_t
{
    kMemTempLabelsId = 0,
    kMemTempAllocId = 1,
    kMemTempOverflowId = 2,
    kMemTempJobAllocId = 3,
    kMemTempJob1FrameId = 4,
    kMemTempJob2FrameId = 5,
    kMemTempJob4FrameId = 6,
    kMemTempBackgroundJobAllocId = 7,
    kMemTempJobAsyncId = 8,
    kMemRegularLabelsId = 9,
    kMemDefaultId = 10,
    kMemPermanentId = 11,
    kMemNewDeleteId = 13,
    kMemThreadId = 15,
    kMemManagerId = 17,
    kMemDynamicGeometryId = 18,
    kMemVertexDataId = 19,
    kMemImmediateGeometryId = 20,
    kMemGeometryId = 21,
    kMemBatchedGeometryId = 22,
    kMemTextureId = 25,
    kMemBaseObjectId = 56,
    kMemSTLId = 72,
    kMemStringId = 73,
    kMemDynamicArrayId = 75,
    kMemUtilityId = 79,
    kMemPoolAllocId = 81,
    kMemBootstrapId = 141,
    kMemLabelCount = 156,
    kMemFirstCustomLabelId = 156,
    kMemCustomSlotCount = 512,
};

inline constexpr MemLabelId kMemTempAlloc{kMemTempAllocId};
inline constexpr MemLabelId kMemTempOverflow{kMemTempOverflowId};
inline constexpr MemLabelId kMemTempJobAlloc{kMemTempJobAllocId};
inline constexpr MemLabelId kMemTempJob1Frame{kMemTempJob1FrameId};
inline constexpr MemLabelId kMemTempJob2Frame{kMemTempJob2FrameId};
inline constexpr MemLabelId kMemTempJob4Frame{kMemTempJob4FrameId};
inline constexpr MemLabelId kMemTempBackgroundJobAlloc{kMemTempBackgroundJobAllocId};
inline constexpr MemLabelId kMemTempJobAsync{kMemTempJobAsyncId};
inline constexpr MemLabelId kMemDefault{kMemDefaultId};
inline constexpr MemLabelId kMemPermanent{kMemPermanentId};
inline constexpr MemLabelId kMemNewDelete{kMemNewDeleteId};
inline constexpr MemLabelId kMemThread{kMemThreadId};
inline constexpr MemLabelId kMemManager{kMemManagerId};
inline constexpr MemLabelId kMemDynamicGeometry{kMemDynamicGeometryId};
inline constexpr MemLabelId kMemVertexData{kMemVertexDataId};
inline constexpr MemLabelId kMemImmediateGeometry{kMemImmediateGeometryId};
inline constexpr MemLabelId kMemGeometry{kMemGeometryId};
inline constexpr MemLabelId kMemBatchedGeometry{kMemBatchedGeometryId};
inline constexpr MemLabelId kMemTexture{kMemTextureId};
inline constexpr MemLabelId kMemBaseObject{kMemBaseObjectId};
inline constexpr MemLabelId kMemSTL{kMemSTLId};
inline constexpr MemLabelId kMemString{kMemStringId};
inline constexpr MemLabelId kMemDynamicArray{kMemDynamicArrayId};
inline constexpr MemLabelId kMemUtility{kMemUtilityId};
inline constexpr MemLabelId kMemPoolAlloc{kMemPoolAllocId};
inline constexpr MemLabelId kMemBootstrap{kMemBootstrapId};

// The name a label carries in reports ("Custom" for custom labels).
const char* GetMemLabelName(MemLabelId label);
