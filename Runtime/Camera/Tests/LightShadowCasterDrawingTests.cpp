// The draw order of a shadow-map split: the sort key's fields, the records of the casters whose
// split mask selects the split (none: no draw and no statistics), two-sided casters last, and the
// batch breaks that key changes force, and how a split's ranges are dealt to its render jobs.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Camera/Shadows/ShadowCasterDrawing.h"

namespace
{
Matrix4x4f ShadowDrawingClip()
{
    // Depth z/w = (z - 1) / 99 for z in 1..100 (w = 1).
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(2, 2) = 1.0f / 99.0f;
    m.Get(2, 3) = -1.0f / 99.0f;
    return m;
}
} // namespace

TEST(ShadowCasterSortKey, FieldsInTheirBits)
{
    const Matrix4x4f clip = ShadowDrawingClip();
    ShadowCasterNodeInfo node;
    node.center = Vector3f(0, 0, 250.0f); // beyond the far plane: depth clamped to 1
    node.group = 0x8003;
    node.negativeScale = true;
    node.castShadows = 2;
    const ShadowCasterDraw draw{0x1205, 0, 0xFFC00007u};
    const uint64_t key = ComputeShadowCasterSortKey(node, draw, clip);
    EXPECT_EQ(key & 0xFFFFu, 16383u);
    EXPECT_EQ((key >> 16) & 0xFFu, 0x05u) << "sub-mesh low byte";
    EXPECT_EQ((key >> 24) & 0x7FFFu, 0x0003u) << "group low 15 bits";
    EXPECT_EQ((key >> 39) & 1u, 1u);
    EXPECT_EQ((key >> 40) & 0x3FFFFFu, 0x7u) << "material low 22 bits";
    EXPECT_EQ((key >> 62) & 1u, 0u);
    EXPECT_EQ(key >> 63, 1u);

    node.center = Vector3f(0, 0, -50.0f);
    EXPECT_EQ(ComputeShadowCasterSortKey(node, draw, clip) & 0x3FFFu, 0u) << "depth clamped at 0";
    node.sortOverride = 1;
    node.sortValue = 0xBEEF;
    const uint64_t overridden = ComputeShadowCasterSortKey(node, draw, clip);
    EXPECT_EQ(overridden & 0xFFFFFFu, 0xBEEFu) << "the sort value replaces depth and sub-mesh";
}

TEST(ShadowCasterSplitRecords, MasksSelectTheSplitsCastersInKeyOrder)
{
    ShadowCasterNodeInfo nodes[4];
    nodes[0].center = Vector3f(0, 0, 60);
    nodes[1].center = Vector3f(0, 0, 20);
    nodes[2].center = Vector3f(0, 0, 5);
    nodes[2].castShadows = 2; // two-sided, nearest: still last
    nodes[3].center = Vector3f(0, 0, 40);
    const ShadowCasterDraw draws[5] = {{0, 0, 7}, {1, 0, 7}, {0, 0, 7}, {0, 0, 7}, {0, 0, 7}};
    const ShadowCasterRange ranges[4] = {{0, 0, 2}, {1, 2, 3}, {2, 3, 4}, {3, 4, 5}};
    const uint8_t masks[4] = {0x1, 0x3, 0x1, 0x2};
    ShadowCasterSplitInput input;
    input.ranges = ranges;
    input.rangeCount = 4;
    input.splitMasks = masks;
    input.nodes = nodes;
    input.nodeCount = 4;
    input.draws = draws;
    input.drawCount = 5;
    input.worldToClip = ShadowDrawingClip();

    dynamic_array<ShadowCasterSortRecord> records(kMemTempAlloc);
    uint64_t statistics = 10;
    ASSERT_EQ(CollectShadowCasterSplitRecords(0, input, records, statistics), 4u);
    EXPECT_EQ(statistics, 14u);
    const int32_t expectedNodes[4] = {1, 0, 0, 2};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(records[i].nodeIndex, expectedNodes[i]) << i;
    EXPECT_EQ(records[1].drawIndex, 0) << "sub-mesh 0 before sub-mesh 1 of one node";
    EXPECT_EQ(ShadowCasterBatchBreakReason(0, records[0].key, true), 1);
    EXPECT_EQ(ShadowCasterBatchBreakReason(records[0].key, records[1].key, false), 0)
        << "casters that differ only in depth stay in one batch";
    EXPECT_EQ(ShadowCasterBatchBreakReason(records[2].key, records[3].key, false), 9)
        << "switching to two-sided casters breaks once";

    // A split whose masks select nothing and that has no extra ranges: no record, no statistics.
    statistics = 10;
    EXPECT_EQ(CollectShadowCasterSplitRecords(2, input, records, statistics), 0u);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(statistics, 10u);

    // Extra ranges draw whatever the masks say; a range past the arrays is skipped.
    const ShadowCasterRange extra[2] = {{3, 4, 5}, {9, 0, 1}};
    input.extraRanges = extra;
    input.extraRangeCount = 2;
    EXPECT_EQ(CollectShadowCasterSplitRecords(2, input, records, statistics), 1u);
    EXPECT_EQ(statistics, 11u);
}

TEST(ShadowCasterSplitRecords, BatchBreakReasons)
{
    const uint64_t base = (uint64_t(7) << 40) | 100;
    struct Case
    {
        uint64_t next;
        int reason;
    };
    const Case cases[] = {
        {base | 5, 0},                                  // depth only
        {base | (uint64_t(3) << 24), 0},                // group only
        {base | (uint64_t(1) << 39), 5},                // transform sign
        {(uint64_t(8) << 40) | 100, 10},                // material
        {base | (uint64_t(1) << 63), 9},                // two-sided
        {(uint64_t(8) << 40) | (uint64_t(1) << 63), 9}, // both: two-sidedness wins
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShadowCasterBatchBreakReason(base, c.next, false), c.reason) << std::hex << c.next;
}

// Render jobs of a split: at most 128 ranges a job, never more than the device suggests, dealt in
// order from the light's ranges into the split's extra ones, the last job taking the remainder.
TEST(ShadowCasterJobSlices, RangesAreDealtEvenlyAndTheLastJobTakesTheRest)
{
    struct Case
    {
        uint32_t shared;
        uint32_t extra;
        int suggested;
        std::vector<std::vector<uint32_t>> slices; // {sharedFirst, sharedEnd, extraFirst, extraEnd}
    };
    const Case cases[] = {
        {0, 0, 4, {}},
        {5, 0, 4, {{0, 5, 0, 0}}},
        {0, 3, 4, {{0, 0, 0, 3}}},
        {128, 1, 8, {{0, 64, 0, 0}, {64, 128, 0, 1}}},
        {200, 100, 8, {{0, 100, 0, 0}, {100, 200, 0, 0}, {200, 200, 0, 100}}},
        {300, 0, 2, {{0, 150, 0, 0}, {150, 300, 0, 0}}},
        {10, 0, 0, {{0, 10, 0, 0}}}, // no suggestion: one job
        {250, 7, 3, {{0, 85, 0, 0}, {85, 170, 0, 0}, {170, 250, 0, 7}}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<ShadowCasterJobSlice> slices(kMemTempAlloc);
        const int jobs = DealShadowCasterJobSlices(c.shared, c.extra, c.suggested, slices);
        std::vector<std::vector<uint32_t>> got;
        for (const ShadowCasterJobSlice& s : slices)
            got.push_back({s.sharedFirst, s.sharedEnd, s.extraFirst, s.extraEnd});
        EXPECT_EQ(jobs, int(c.slices.size())) << c.shared << " + " << c.extra;
        EXPECT_EQ(got, c.slices) << c.shared << " + " << c.extra;
    }
}
