#pragma once
// TransformAccess: the (hierarchy, slot) pair through which engine systems and jobs reach one
// transform's live values. Transform::GetTransformAccess returns it after completing the
// hierarchy's fence.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Quaternion.h"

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
};
static_assert(sizeof(TransformAccess) == 16, "access records are 16 bytes");
