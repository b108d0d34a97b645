#pragma once
// TransformAccess: the (hierarchy, slot) pair through which engine systems and jobs reach one
// transform's live values. Transform::GetTransformAccess returns it after completing the
// hierarchy's fence.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class Matrix3x3f;
struct TransformHierarchy;

struct TransformAccess
{
    TransformHierarchy* hierarchy;
    uint32_t index;

    static TransformAccess Null() { return TransformAccess{nullptr, 0}; }
    bool operator==(const TransformAccess& other) const { return hierarchy == other.hierarchy && index == other.index; }
    bool operator!=(const TransformAccess& other) const { return !(*this == other); }

    // Reorders count 16-byte records so that record i becomes the former record at indices[i].
    static void PermuteByIndex(const int32_t* indices, void* records, uint32_t count);
    // Sorts the index list so that the accesses it refers to ascend by hierarchy, then by slot.
    // The hierarchies go in the order they were made (their serials), null ones first, not by
    // address: callers hand the sorted accesses on to other systems in this order (navigation's
    // moved agents join the change queue in it, and the physics scene updates its broad phase in
    // the queue's order), so it must repeat from run to run, which heap addresses do not.
    static void SortIndices(dynamic_array<int32_t>& indices, const dynamic_array<TransformAccess>& accesses);

    // A world rotation turned into the local rotation of a child of parentSlot, by walking the
    // parents; the exact inverse of composing world rotations. No fence work.
    static Quaternionf InverseTransformRotationByParents(const TransformHierarchy& hierarchy, int32_t parentSlot,
                                                         const Quaternionf& rotation);

    // World poses written back as local values, as re-parenting with the world pose kept does
    // (defined with the animation code that shares them, Runtime/Animation/TransformWorldPose.cpp).
    // No fence work; the hierarchy is not queued.
    //
    // A world position and rotation turned into the space of the slot, in one walk from the root
    // down: bit for bit TransformHierarchy::InverseTransformPoint and
    // InverseTransformRotationByParents. A scale component below 1e-9 in magnitude gives 0, not
    // infinity; the rotation is not normalised.
    static void WorldToParentSpace(const TransformHierarchy& hierarchy, int32_t slot, Vector3f& position,
                                   Quaternionf& rotation);
    // Stores the pose in the slot: position and normalised rotation ((0, 0, 0, 1) for a zero one)
    // under the parents, and the local scale that rotationAndScale (the world scale in the frame
    // of the world rotation, as Transform::GetWorldRotationAndScale gives it) leaves under the
    // parents' rotations and scales. Each value is stored and its change marked only when it
    // differs; true when any did.
    static bool SetWorldPose(TransformHierarchy& hierarchy, int32_t slot, const Vector3f& position,
                             const Quaternionf& rotation, const Matrix3x3f& rotationAndScale);
};
static_assert(sizeof(TransformAccess) == 16, "access records are 16 bytes");
