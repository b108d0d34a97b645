#pragma once
// The draw order of one shadow-map split: one 64-bit key per caster draw (depth, sub-mesh, group,
// transform sign, material, two-sidedness), the split's records collected from the light's caster
// ranges whose split mask has the split's bit, sorted by key, and the batch break a key change
// forces, and how a split's ranges are dealt out to its render jobs.
//
//   dynamic_array<ShadowCasterSortRecord> records(kMemTempAlloc);
//   CollectShadowCasterSplitRecords(split, casters, records, statistics);   // sorted; none: no draw
//   for each record: ShadowCasterBatchBreakReason(previous.key, record.key, first) ...
//
// Any thread: reads only its inputs.
#include <cstddef>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

// One caster node: its draws are draws[firstDraw, endDraw).
struct ShadowCasterRange
{
    int32_t nodeIndex;
    int32_t firstDraw;
    int32_t endDraw;
};

struct ShadowCasterDraw
{
    int32_t subMeshIndex;
    int32_t passIndex;
    // The material's identifier; its low 22 bits enter the key.
    uint32_t materialID;
};

// What a key reads of a caster node.
struct ShadowCasterNodeInfo
{
    Vector3f center{0, 0, 0};
    // A non-zero override puts the sort value in place of depth and sub-mesh.
    uint16_t sortOverride = 0;
    uint16_t sortValue = 0;
    uint16_t group = 0;
    bool negativeScale = false;
    // The renderer's shadow casting bits: 2 draws both faces.
    uint8_t castShadows = 1;
};

struct ShadowCasterSortRecord
{
    uint64_t key;
    int32_t nodeIndex;
    int32_t drawIndex;
};

// Key bits from 0: 0-13 depth (z/w under worldToClip, clamped to 0..1, x 16383) or 0-15 the sort
// value; 16-23 the sub-mesh's low byte (without an override); 24-38 the group's low 15 bits; 39
// the transform sign; 40-61 the material identifier; 63 two-sided.
uint64_t ComputeShadowCasterSortKey(const ShadowCasterNodeInfo& node, const ShadowCasterDraw& draw,
                                    const Matrix4x4f& worldToClip);

struct ShadowCasterSplitInput
{
    const ShadowCasterRange* ranges = nullptr;
    size_t rangeCount = 0;
    // One byte per range: bit k when the caster is drawn into split k.
    const uint8_t* splitMasks = nullptr;
    // The split's own extra ranges (generated per split), drawn whatever the masks say.
    const ShadowCasterRange* extraRanges = nullptr;
    size_t extraRangeCount = 0;
    const ShadowCasterNodeInfo* nodes = nullptr;
    size_t nodeCount = 0;
    const ShadowCasterDraw* draws = nullptr;
    size_t drawCount = 0;
    Matrix4x4f worldToClip = Matrix4x4f::identity;
};

// The split's records in ascending key order; the count is added to the draw statistics only
// when there is any (a split without casters touches nothing). Ranges naming nodes or draws
// outside the arrays are skipped.
size_t CollectShadowCasterSplitRecords(int split, const ShadowCasterSplitInput& input,
                                       dynamic_array<ShadowCasterSortRecord>& out, uint64_t& drawStatistics);

// Why the batch ends before a draw of this key: 9 two-sidedness (bit 63), 10 material (bits
// 40-61), 5 transform sign (bit 39), 1 the first draw; 0 when bits 39-63 are the same (the
// draws' states then decide).
int ShadowCasterBatchBreakReason(uint64_t previousKey, uint64_t key, bool first);

// One render job's share of a split's ranges: [sharedFirst, sharedEnd) of the light's caster
// ranges, then [extraFirst, extraEnd) of the split's extra ranges.
struct ShadowCasterJobSlice
{
    uint32_t sharedFirst;
    uint32_t sharedEnd;
    uint32_t extraFirst;
    uint32_t extraEnd;
};

// At most 128 ranges a job: min(suggested jobs, ceil(G / 128)) jobs for G ranges (the light's
// then the split's extra ones), each G / jobs of them in order, the last also the remainder.
// Returns the job count (0 without ranges); `out` gets one slice per job.
int DealShadowCasterJobSlices(uint32_t sharedCount, uint32_t extraCount, int suggestedJobs,
                              dynamic_array<ShadowCasterJobSlice>& out);
