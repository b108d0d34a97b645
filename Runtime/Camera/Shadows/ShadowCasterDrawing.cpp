/*
 * Turns caster ranges into sorted draw records for one shadow split and decides where batches
 * break. ComputeShadowCasterSortKey packs the state that matters most for batching into the high
 * bits, so sorting by key puts compatible draws side by side, and ShadowCasterBatchBreakReason
 * compares those same bits between neighbours. DealShadowCasterJobSlices divides shared and extra
 * ranges among jobs as if they were one sequence.
 */
#include "Runtime/Camera/Shadows/ShadowCasterDrawing.h"
#include <algorithm>

namespace
{
// Bits 39 and up, which draws must share to stay in one batch. Depth, sub-mesh and group lie below
// and only affect order.
constexpr uint64_t kShadowKeyUpperMask = ~((uint64_t(1) << 39) - 1);
constexpr uint64_t kShadowKeyTwoSided = uint64_t(1) << 63;
constexpr uint64_t kShadowKeyMaterialMask = ((uint64_t(1) << 22) - 1) << 40;
constexpr uint64_t kShadowKeySign = uint64_t(1) << 39;

void AppendShadowCasterRange(const ShadowCasterRange& range, const ShadowCasterSplitInput& input,
                             dynamic_array<ShadowCasterSortRecord>& out)
{
    // A range with a bad index is dropped whole. endDraw is exclusive, so it may equal drawCount.
    if (range.nodeIndex < 0 || size_t(range.nodeIndex) >= input.nodeCount || range.firstDraw < 0 ||
        range.endDraw < range.firstDraw || size_t(range.endDraw) > input.drawCount)
        return;
    const ShadowCasterNodeInfo& node = input.nodes[range.nodeIndex];
    for (int32_t d = range.firstDraw; d < range.endDraw; ++d)
        out.push_back(ShadowCasterSortRecord{ComputeShadowCasterSortKey(node, input.draws[d], input.worldToClip),
                                             range.nodeIndex, d});
}
} // namespace

// Bits 0-13 hold depth, 16-23 the sub-mesh, 24-38 the group, 39 the negative scale, 40-61 the
// material and 63 the two-sided flag. A sort override replaces only the depth and sub-mesh part.
uint64_t ComputeShadowCasterSortKey(const ShadowCasterNodeInfo& node, const ShadowCasterDraw& draw,
                                    const Matrix4x4f& worldToClip)
{
    uint64_t key = 0;
    if (node.sortOverride != 0)
    {
        key = node.sortValue;
    }
    else
    {
        const Vector3f& c = node.center;
        const float z = worldToClip.Get(2, 0) * c.x + worldToClip.Get(2, 1) * c.y + worldToClip.Get(2, 2) * c.z +
                        worldToClip.Get(2, 3);
        const float w = worldToClip.Get(3, 0) * c.x + worldToClip.Get(3, 1) * c.y + worldToClip.Get(3, 2) * c.z +
                        worldToClip.Get(3, 3);
        float depth = w != 0.0f ? z / w : 0.0f;
        // Written so that NaN becomes 0.
        depth = depth > 0.0f ? (depth < 1.0f ? depth : 1.0f) : 0.0f;
        // Depth 0.5 becomes 8191, and nearer clip depths sort by their smaller value.
        key = uint64_t(depth * 16383.0f) & 0x3FFFu;
        key |= uint64_t(uint32_t(draw.subMeshIndex) & 0xFFu) << 16;
    }
    key |= uint64_t(node.group & 0x7FFFu) << 24;
    if (node.negativeScale)
        key |= kShadowKeySign;
    key |= uint64_t(draw.materialID & 0x3FFFFFu) << 40;
    if (node.castShadows == 2)
        key |= kShadowKeyTwoSided;
    return key;
}

size_t CollectShadowCasterSplitRecords(int split, const ShadowCasterSplitInput& input,
                                       dynamic_array<ShadowCasterSortRecord>& out, uint64_t& drawStatistics)
{
    out.clear();
    if (split < 0 || split > 7)
        return 0;
    const uint8_t bit = uint8_t(1u << split);
    // Without split masks only the extra ranges are collected; those go into each valid split.
    for (size_t r = 0; r < input.rangeCount; ++r)
        if (input.splitMasks != nullptr && (input.splitMasks[r] & bit) != 0)
            AppendShadowCasterRange(input.ranges[r], input, out);
    for (size_t r = 0; r < input.extraRangeCount; ++r)
        AppendShadowCasterRange(input.extraRanges[r], input, out);
    if (out.empty())
        return 0;
    std::sort(out.begin(), out.end(),
              [](const ShadowCasterSortRecord& a, const ShadowCasterSortRecord& b) { return a.key < b.key; });
    drawStatistics += out.size();
    return out.size();
}

// Returns 0 when the batch can go on. If several bits differ, two-sided is reported before
// material and material before sign.
int ShadowCasterBatchBreakReason(uint64_t previousKey, uint64_t key, bool first)
{
    if (!first && ((previousKey ^ key) & kShadowKeyUpperMask) == 0)
        return 0;
    if (first)
        return 1;
    if (((previousKey ^ key) & kShadowKeyTwoSided) != 0)
        return 9;
    if (((previousKey ^ key) & kShadowKeyMaterialMask) != 0)
        return 10;
    if (((previousKey ^ key) & kShadowKeySign) != 0)
        return 5;
    return 1;
}

int DealShadowCasterJobSlices(uint32_t sharedCount, uint32_t extraCount, int suggestedJobs,
                              dynamic_array<ShadowCasterJobSlice>& out)
{
    out.clear();
    const uint64_t total = uint64_t(sharedCount) + uint64_t(extraCount);
    if (total == 0)
        return 0;
    constexpr uint64_t kShadowCasterRangesPerJob = 128;
    const uint64_t needed = (total + kShadowCasterRangesPerJob - 1) / kShadowCasterRangesPerJob;
    // At least one job remains, so the division below never has a zero divisor.
    const uint64_t jobs = std::min<uint64_t>(needed, uint64_t(std::max(suggestedJobs, 1)));
    const uint64_t each = total / jobs;
    uint64_t first = 0;
    for (uint64_t j = 0; j < jobs; ++j)
    {
        // The last slice takes the remainder. With 150 shared and 150 extra ranges in 3 jobs, the
        // second covers 100 to 200: shared 100 to 150 and extra 0 to 50.
        const uint64_t end = j + 1 == jobs ? total : first + each;
        ShadowCasterJobSlice slice;
        slice.sharedFirst = uint32_t(std::min<uint64_t>(first, sharedCount));
        slice.sharedEnd = uint32_t(std::min<uint64_t>(end, sharedCount));
        slice.extraFirst = uint32_t(first > sharedCount ? first - sharedCount : 0);
        slice.extraEnd = uint32_t(end > sharedCount ? end - sharedCount : 0);
        out.push_back(slice);
        first = end;
    }
    return int(jobs);
}
