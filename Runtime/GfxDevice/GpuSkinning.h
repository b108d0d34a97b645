#pragma once
// GPU skinning and blend shapes: one frame's bone matrices handed to the device, the buffers a
// skinning dispatch reads, and how the device picks the kernel and the thread groups of the two
// built-in compute shaders ("Internal-Skinning.compute", "Internal-BlendShape.compute").
//
//   SkinPoseData* pose = CreateSkinPoseData(kMemGfxDevice, boneCount); // fill pose->matrices,
//   device.UpdateSkinBonePoses(bones, pose);                           // device drops the pose
//   device.SkinOnGPU(sources, nullptr, bones, destination, vertexCount, 2, kSkinPositions | kSkinNormals);
#include <atomic>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Jobs/JobTypes.h"

class GfxBuffer;
class Matrix4x4f;

// Vertex channels a skinning or blend-shape dispatch deforms.
enum GpuSkinningChannels : uint32_t
{
    kSkinPositions = 1,
    kSkinNormals = 2,
    kSkinTangents = 4,
};

// One frame's bone matrices; reference-counted: the device drops one reference after uploading.
struct SkinPoseData
{
    MemLabelId label;
    std::atomic<int32_t> refCount;
    Matrix4x4f* matrices;
    int32_t boneCount;
    // The job that computes the matrices; waited for before the upload.
    JobFence fence;
};

// A pose with one reference and room for boneCount matrices (not cleared).
SkinPoseData* CreateSkinPoseData(MemLabelId label, int boneCount);
void RetainSkinPoseData(SkinPoseData* pose);
// Drops one reference; the last frees the record with its label.
void ReleaseSkinPoseData(SkinPoseData* pose);

// What a skinning dispatch reads: the source vertices and the bone weights and indices.
struct GpuSkinningSources
{
    GfxBuffer* vertices;
    GfxBuffer* skin;
};

// Both shaders run 64 threads per group along x.
inline uint32_t GetSkinningThreadGroups(int vertexCount)
{
    return (static_cast<uint32_t>(vertexCount) + 63) / 64;
}
// Whether a channel mask can be dispatched: positions, optionally normals and tangents, nothing
// else.
inline bool IsDispatchableSkinChannelMask(uint32_t channels)
{
    return (channels & ~uint32_t{kSkinNormals | kSkinTangents}) == kSkinPositions;
}
// The skinning kernel: 4, 8 or 12 for 1, 2 or 4 bones per vertex, 0 for a variable count (255),
// plus the normal and tangent bits.
int GetSkinningKernelIndex(int bonesPerVertex, uint32_t channels);
// The blend-shape kernel: 2 with normals and tangents, 1 with normals, else 0.
int GetBlendShapeKernelIndex(uint32_t channels);
