#pragma once
// Small routines the lighting code shares with the forward light set-up: the starting state of
// the eight fixed-function vertex-light records, growing a box over a list of boxes, and the key
// that orders real-time GI systems.
//
//   VertexLitLightRecord records[8];
//   ResetVertexLitLightRecords(records);
//   MinMaxAABB all = EncapsulateMinMaxAABBs(start, boxes, count);
//   std::sort(keys.begin(), keys.end(), CompareGISystemKeys);
//
// Pure functions, safe on any thread.
#include <cstddef>
#include <cstdint>
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/Hash128.h"

// One fixed-function vertex light: 16 words.
struct VertexLitLightRecord
{
    Vector4f position;
    Vector4f direction;
    Vector4f color;
    float reserved[3];
    int32_t flag;
};
static_assert(sizeof(VertexLitLightRecord) == 64, "a vertex-lit light record is 16 words");

constexpr int kVertexLitLightCount = 8;

// Position (0, 0, 0, 1), direction (0, 0, 1, 1), colour (0, 0, 0, 1), three zero words and 1.
void ResetVertexLitLightRecords(VertexLitLightRecord records[kVertexLitLightCount]);
// The component-wise minimum of the minima and maximum of the maxima, from `start` on.
MinMaxAABB EncapsulateMinMaxAABBs(const MinMaxAABB& start, const MinMaxAABB* boxes, size_t count);
// SpookyHash of the first identifier with zero seeds, then of the second seeded with that.
Hash128 GetGISystemKey(uint32_t firstID, uint32_t secondID);
// By the first 64-bit half, then the second.
bool CompareGISystemKeys(const Hash128& a, const Hash128& b);
