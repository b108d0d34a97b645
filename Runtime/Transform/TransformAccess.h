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
    // Sorts the index list so that the accesses it refers to ascend by hierarchy address, then
    // by slot.
    static void SortIndices(dynamic_array<int32_t>& indices, const dynamic_array<TransformAccess>& accesses);

    // A world rotation turned into the local rotation of a child of parentSlot, by walking the
    // parents; the exact inverse of composing world rotations. No fence work.
    static Quaternionf InverseTransformRotationByParents(const TransformHierarchy& hierarchy, int32_t parentSlot,
                                                         const Quaternionf& rotation);
};
static_assert(sizeof(TransformAccess) == 16, "access records are 16 bytes");
