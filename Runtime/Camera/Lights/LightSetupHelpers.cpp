/*
 * Fills default vertex-light records, merges boxes, and builds and orders 128-bit keys, each as a
 * standalone function without shared state.
 */
#include "Runtime/Camera/Lights/LightSetupHelpers.h"
#include <algorithm>
#include "Runtime/Utilities/SpookyV2.h"

void ResetVertexLitLightRecords(VertexLitLightRecord records[kVertexLitLightCount])
{
    for (int i = 0; i < kVertexLitLightCount; ++i)
    {
        VertexLitLightRecord& r = records[i];
        r.position = Vector4f(0, 0, 0, 1);
        r.direction = Vector4f(0, 0, 1, 1);
        r.color = Vector4f(0, 0, 0, 1);
        r.reserved[0] = r.reserved[1] = r.reserved[2] = 0.0f;
        r.flag = 1;
    }
}

MinMaxAABB EncapsulateMinMaxAABBs(const MinMaxAABB& start, const MinMaxAABB* boxes, size_t count)
{
    // With a count of 0 the loop reads no box and start comes back unchanged.
    MinMaxAABB result = start;
    for (size_t i = 0; i < count; ++i)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            result.min[axis] = std::min(result.min[axis], boxes[i].min[axis]);
            result.max[axis] = std::max(result.max[axis], boxes[i].max[axis]);
        }
    }
    return result;
}

Hash128 GetGISystemKey(uint32_t firstID, uint32_t secondID)
{
    uint64_t h1 = 0, h2 = 0;
    SpookyHash::Hash128(&firstID, sizeof(firstID), &h1, &h2);
    // h1 and h2 are both seed and result, so the second call continues from the first and the
    // order of the identifiers matters: (1, 2) and (2, 1) are hashed differently.
    SpookyHash::Hash128(&secondID, sizeof(secondID), &h1, &h2);
    return Hash128(h1, h2);
}

bool CompareGISystemKeys(const Hash128& a, const Hash128& b)
{
    // Equal keys give false both ways round, the strict ordering std::sort needs.
    if (a.hashData.u64[0] != b.hashData.u64[0])
        return a.hashData.u64[0] < b.hashData.u64[0];
    return a.hashData.u64[1] < b.hashData.u64[1];
}
