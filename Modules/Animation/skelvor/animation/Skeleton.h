#pragma once
// The skeleton of the animation runtime: a flat node array ordered so that a parent comes before
// its children (node 0 is the root), per-node IDs (path hashes) and optional per-node axes
// records; and skeleton poses, one xform or one affine matrix per node. Every record points at
// its arrays through offset pointers into the memory of one allocator, so a whole skeleton or
// avatar can move or be stored as one block; CheckSkeletonBlock tells whether a block read from
// outside holds a skeleton every operation here may walk.
//
//   Skeleton* skeleton = CreateSkeleton(3, 0, allocator);
//   SkeletonPose* local = CreateSkeletonPose(skeleton, allocator);
//   ComputeGlobalPose(*skeleton, *local, *global);
#include <cstddef>
#include <cstdint>
#include "Modules/Animation/skelvor/OffsetPtr.h"
#include "Modules/Animation/skelvor/math/XformMath.h"

class RuntimeBaseAllocator;

namespace skelvor::animation
{
using math::float4x4;

struct SkeletonNode
{
    int32_t m_ParentId = -1; // -1: a root
    int32_t m_AxesId = -1;   // -1: no axes record
};

// A joint's frame and limits for the human set-up; the default minimum lies above the default
// maximum, so a record nobody set up limits nothing.
struct alignas(16) Axes
{
    math::float4 m_PreQ{0, 0, 0, 1};
    math::float4 m_PostQ{0, 0, 0, 1};
    math::float4 m_Sgn{1, 1, 1, 1};
    math::float4 m_LimitMin{1, 1, 1, 1}; // radians
    math::float4 m_LimitMax{-1, -1, -1, -1};
    float m_Length = 1.0f;
    int32_t m_Type = 3;
};

struct Skeleton
{
    int32_t m_Count = 0;
    OffsetPtr<SkeletonNode> m_Node;
    OffsetPtr<uint32_t> m_ID;
    int32_t m_AxesCount = 0;
    OffsetPtr<Axes> m_AxesArray;
};

template <class T>
struct SkeletonPoseT
{
    int32_t m_Count = 0;
    OffsetPtr<T> m_X;
};
using SkeletonPose = SkeletonPoseT<math::xform>;
using SkeletonPoseMatrix = SkeletonPoseT<float4x4>;

// Null when the allocator runs out (nothing is left half made then).
Skeleton* CreateSkeleton(int32_t nodeCount, int32_t axesCount, RuntimeBaseAllocator& allocator);
void DestroySkeleton(Skeleton* skeleton, RuntimeBaseAllocator& allocator);
SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, RuntimeBaseAllocator& allocator);
SkeletonPoseMatrix* CreateSkeletonPoseMatrix(const Skeleton& skeleton, RuntimeBaseAllocator& allocator);
// A pose of count identity entries, for callers that have no skeleton.
SkeletonPose* CreateSkeletonPose(int32_t count, RuntimeBaseAllocator& allocator);
void DestroySkeletonPose(SkeletonPose* pose, RuntimeBaseAllocator& allocator);
void DestroySkeletonPose(SkeletonPoseMatrix* pose, RuntimeBaseAllocator& allocator);

// min(source count, destination count) xforms.
void SkeletonPoseCopy(const SkeletonPose& source, SkeletonPose& destination);
// Each source node's xform goes to the first destination node with its ID.
void SkeletonPoseCopyByID(const Skeleton& sourceSkeleton, const SkeletonPose& source,
                          const Skeleton& destinationSkeleton, SkeletonPose& destination);
void SkeletonPoseToMatrices(const SkeletonPose& pose, SkeletonPoseMatrix& matrices);

void ComputeGlobalPose(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
void ComputeGlobalPoseMatrix(const Skeleton& skeleton, const SkeletonPoseMatrix& local, SkeletonPoseMatrix& global);
// global[node] after its ancestors below stopNode; stopNode's parent must already be valid.
void ComputeGlobalPoseChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                            int32_t node, int32_t stopNode);
void ComputeLocalPose(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local);
// local[node], then its parent's, up to stopNode (inclusive) or the root.
void ComputeLocalPoseChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                           int32_t node, int32_t stopNode);
// The node's global rotation, with the reflections of negative ancestor scales carried through.
math::float4 SkeletonGlobalRotation(const Skeleton& skeleton, const SkeletonPose& local, int32_t node);

int32_t SkeletonFindNode(const Skeleton& skeleton, uint32_t id);
// out[i]: the first node of b with a's node i's ID, or -1 (a.m_Count entries).
void SkeletonBuildIndexMap(int32_t* out, const Skeleton& a, const Skeleton& b);
// out[j] = i for every map[i] = j (the last wins), else -1 (b.m_Count entries).
void SkeletonBuildReverseIndexMap(int32_t* out, const int32_t* map, int32_t mapCount, const Skeleton& b);

// Whether [begin, end) holds everything an array of count elements at pointer needs: the whole
// array inside, suitably aligned. A null pointer passes only for an empty array.
bool IsArrayInBlock(const void* pointer, int64_t count, size_t elementSize, size_t alignment,
                    const uint8_t* begin, const uint8_t* end);
// The target of an offset pointer whose field lies in [begin, end) but whose distance may point
// anywhere, found without forming an out-of-range pointer: null for a null pointer, and an
// address no array check accepts (outside the block, misaligned) when the target is outside.
template <class T>
const T* OffsetTargetInBlock(const OffsetPtr<T>& pointer, const uint8_t* begin, const uint8_t* end)
{
    if (pointer.IsNull())
        return nullptr;
    const intptr_t field = reinterpret_cast<intptr_t>(&pointer);
    const int64_t offset = pointer.GetOffset();
    if (offset < reinterpret_cast<intptr_t>(begin) - field || offset >= reinterpret_cast<intptr_t>(end) - field)
        return reinterpret_cast<const T*>(uintptr_t{1});
    return pointer.Get();
}
// Checks a skeleton that lies in [begin, end): every array inside, counts not negative, node 0 a
// root, every other parent below its node, axes indices within the axes array. Logs the first
// fault, naming what is checked.
bool CheckSkeletonBlock(const Skeleton* skeleton, const uint8_t* begin, const uint8_t* end, const char* what);
// The same for a pose of a skeleton of nodeCount nodes.
bool CheckSkeletonPoseBlock(const SkeletonPose* pose, int32_t nodeCount, const uint8_t* begin, const uint8_t* end,
                            const char* what);
} // namespace skelvor::animation
