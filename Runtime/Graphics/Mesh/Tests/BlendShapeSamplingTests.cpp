/*
 * Checks how blend shape channel weights turn into weighted frames, and how those frames' deltas
 * reach a packet of four vertices. The first two tests share a small two-channel data set and look
 * at the frame list from GetWeightedBlendShapeFrames. The last builds its own sparse deltas and
 * checks the positions and normals that ApplyBlendShapesToVertices changes in place.
 */
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Graphics/Mesh/BlendShapeData.h"
#include "Runtime/Graphics/Mesh/BlendShapeSampling.h"

namespace
{
// Channel 0: one frame (full weight 100); channel 1: three frames (10, 50, 100).
BlendShapeData SamplingBlendShapes()
{
    BlendShapeData data;
    // A channel names a run of frames by first index and count, so frame 0 belongs to channel 0
    // and frames 1 to 3 to channel 1.
    auto channel = [&](int32_t first, int32_t count)
    {
        MeshBlendShapeChannel c;
        c.frameIndex = first;
        c.frameCount = count;
        data.channels.push_back(c);
    };
    for (int i = 0; i < 4; ++i)
        data.shapes.push_back(MeshBlendShape{});
    channel(0, 1);
    channel(1, 3);
    // One full weight per frame, in frame order; channel 1's run must rise for the in-between
    // cases to make sense.
    for (float w : {100.0f, 10.0f, 50.0f, 100.0f})
        data.fullWeights.push_back(w);
    return data;
}

struct FrameWeightCase
{
    const char* name;
    float weights[2];
    float lower, upper;
    // Expected frame index and weight pairs, in the order they are emitted.
    std::vector<std::pair<int32_t, float>> frames;
};

TEST(BlendShapeSampling, ChannelWeightsBecomeWeightedFrames)
{
    const BlendShapeData data = SamplingBlendShapes();
    // Between two frames the weight is split by distance: 20 lies (20 - 10) / 40 = 0.25 of the way
    // from frame 1 to frame 2, giving 0.75 and 0.25. Below the first frame it is a plain ratio, 5
    // / 10 = 0.5. The limits work on different scales: the upper one bounds the ratio, so 300 /
    // 100 = 3 is cut to 1 but passes under 5, while the lower one bounds the raw weight, so -50
    // becomes -1 and then -1 / 100 = -0.01.
    const FrameWeightCase cases[] = {
        {"zero weights emit nothing", {0, 0}, 0, 1, {}},
        {"one frame, half way", {50, 0}, 0, 1, {{0, 0.5f}}},
        {"one frame, beyond full, clamped", {300, 0}, 0, 1, {{0, 1.0f}}},
        {"one frame, beyond full, a higher limit", {300, 0}, 0, 5, {{0, 3.0f}}},
        {"below the first frame", {0, 5}, 0, 1, {{1, 0.5f}}},
        {"exactly on the intermediate frame", {0, 50}, 0, 1, {{2, 1.0f}}},
        {"between the first two frames", {0, 20}, 0, 1, {{1, 0.75f}, {2, 0.25f}}},
        {"between the last two frames", {0, 75}, 0, 1, {{2, 0.5f}, {3, 0.5f}}},
        {"exactly on the last frame", {0, 100}, 0, 1, {{3, 1.0f}}},
        {"past the last frame", {0, 150}, 0, 1, {{3, 1.0f}}},
        {"a negative weight below the lower limit", {-50, 0}, 0, 1, {}},
        {"a negative lower limit", {-50, -5}, -1, 1, {{0, -0.01f}, {1, -0.1f}}},
    };
    for (const FrameWeightCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        BlendShapeSamplingContext context;
        context.weights = c.weights;
        context.weightCount = 2;
        context.data = &data;
        context.lowerLimit = c.lower;
        context.upperLimit = c.upper;
        dynamic_array<BlendShapeFrameWeight> frames;
        GetWeightedBlendShapeFrames(context, frames);
        // Fatal on a mismatch, because the loop below indexes the expected list by the size of the
        // actual one.
        ASSERT_EQ(frames.size(), c.frames.size());
        for (size_t i = 0; i < frames.size(); ++i)
        {
            EXPECT_EQ(frames[i].frameIndex, c.frames[i].first);
            EXPECT_NEAR(frames[i].weight, c.frames[i].second, 1e-5f);
        }
    }
}

TEST(BlendShapeSampling, ChannelsOutsideTheDataOrWeightsAreSkipped)
{
    BlendShapeData data = SamplingBlendShapes();
    // Frames 1 to 9 would be needed and the data ends at 3. The channel is dropped whole, not cut
    // to the frames that exist, so just channel 0 reports.
    data.channels[1].frameCount = 9; // past the frames
    const float weights[2] = {50, 50};
    BlendShapeSamplingContext context;
    context.weights = weights;
    context.weightCount = 2;
    context.data = &data;
    dynamic_array<BlendShapeFrameWeight> frames;
    GetWeightedBlendShapeFrames(context, frames);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].frameIndex, 0);
    // The list still holds the earlier result, so this also shows that a call clears it.
    context.weightCount = 0;
    GetWeightedBlendShapeFrames(context, frames);
    EXPECT_TRUE(frames.empty());
}

TEST(BlendShapeSampling, DeltasAreAddedToTheListedVerticesOnly)
{
    // One channel of one frame (full weight 1) moving vertices 3 and 7; normals as the frame says.
    for (bool frameHasNormals : {true, false})
    {
        SCOPED_TRACE(frameHasNormals);
        BlendShapeData data;
        MeshBlendShape shape;
        shape.firstVertex = 1;
        shape.vertexCount = 2;
        shape.hasNormals = frameHasNormals;
        data.shapes.push_back(shape);
        MeshBlendShapeChannel channel;
        channel.frameIndex = 0;
        channel.frameCount = 1;
        data.channels.push_back(channel);
        data.fullWeights.push_back(1.0f);
        BlendShapeVertex unrelated;
        unrelated.index = 3;
        unrelated.vertex = Vector3f(100, 100, 100); // before the frame's range: not its delta
        data.vertices.push_back(unrelated);
        BlendShapeVertex three;
        three.index = 3;
        // Normals are filled in for both passes, so a sampler that ignored hasNormals would fail
        // the second one.
        three.vertex = Vector3f(1, 2, 3);
        three.normal = Vector3f(0, 0, 1);
        BlendShapeVertex seven;
        seven.index = 7;
        seven.vertex = Vector3f(-1, 0, 0);
        seven.normal = Vector3f(1, 0, 0);
        data.vertices.push_back(three);
        data.vertices.push_back(seven);

        const float weight = 0.5f;
        BlendShapeSamplingContext context;
        context.weights = &weight;
        context.weightCount = 1;
        context.data = &data;
        context.normals = true;
        // Out of order, with vertex 3 twice and vertex 5 without a delta: both copies of 3 must
        // move and 5 must stay.
        const uint32_t indices[4] = {7, 3, 5, 3};
        float positions[3][4] = {{10, 10, 10, 10}, {20, 20, 20, 20}, {30, 30, 30, 30}};
        float normals[3][4] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}};
        ApplyBlendShapesToVertices(context, indices, positions, normals);
        // Rows are x, y, z and columns follow the indices. At weight 0.5 / 1, vertex 3 gains (0.5,
        // 1, 1.5) and vertex 7 loses 0.5 in x.
        const float expectedPositions[3][4] = {{9.5f, 10.5f, 10, 10.5f}, {20, 21, 20, 21}, {30, 31.5f, 30, 31.5f}};
        const float n = frameHasNormals ? 0.5f : 0.0f;
        const float expectedNormals[3][4] = {{n, 0, 0, 0}, {1, 1, 1, 1}, {0, n, 0, n}};
        for (int r = 0; r < 3; ++r)
        {
            for (int v = 0; v < 4; ++v)
            {
                EXPECT_FLOAT_EQ(positions[r][v], expectedPositions[r][v]) << r << " " << v;
                EXPECT_FLOAT_EQ(normals[r][v], expectedNormals[r][v]) << r << " " << v;
            }
        }
    }
}
} // namespace
