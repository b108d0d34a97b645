/*
 * Turns channel weights into weighted frames, then adds those frames' deltas to four chosen
 * vertices. A channel's weight is placed among the full weights of its frames and yields at most
 * two entries, so the cost follows the active frames rather than the mesh size. Frame ranges are
 * checked while the entries are made and vertex ranges just before the deltas are read; a range
 * that does not fit is skipped without stopping the rest.
 */
#include "Runtime/Graphics/Mesh/BlendShapeSampling.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Graphics/Mesh/BlendShapeData.h"

namespace
{
constexpr float kWeightEpsilon = 1e-6f;

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Appends the frames around the weight. With full weights 30, 60 and 100, a weight of 80 gives the
// second and third frames 0.5 each.
void AddChannelFrames(const BlendShapeSamplingContext& context, const MeshBlendShapeChannel& channel, float weight,
                      dynamic_array<BlendShapeFrameWeight>& out)
{
    const BlendShapeData& data = *context.data;
    const int32_t first = channel.frameIndex;
    const int32_t n = channel.frameCount;
    if (first < 0 || n <= 0 || static_cast<uint64_t>(first) + static_cast<uint64_t>(n) > data.shapes.size() ||
        static_cast<uint64_t>(first) + static_cast<uint64_t>(n) > data.fullWeights.size())
        return;
    const float* f = data.fullWeights.data() + first;
    const float w = std::max(weight, context.lowerLimit);
    // Below the first frame the shape fades in from nothing: weight 25 against a full weight of 50
    // gives 0.5. A lone frame takes this path for larger weights too, where the upper limit caps
    // the ratio.
    if (w < f[0] || n == 1)
    {
        // A first frame of full weight 0 would divide by zero: it has no meaningful partial weight.
        if (f[0] == 0.0f)
            return;
        const float scaled = Clamp(w / f[0], context.lowerLimit, context.upperLimit);
        if (std::fabs(scaled) > kWeightEpsilon)
            out.push_back(BlendShapeFrameWeight{first, scaled});
        return;
    }
    int32_t g = 0;
    if (n > 2)
    {
        int32_t j = 1;
        while (j <= n - 2 && !(w <= f[j]))
            ++j;
        g = j - 1; // j is n - 1 when no intermediate frame holds the weight
    }
    // Two frames with equal full weights leave no span to divide by; t = 1 then picks the later
    // one.
    const float span = f[g + 1] - f[g];
    const float t = span != 0.0f ? (w - f[g]) / span : 1.0f;
    if (t < 1.0f - kWeightEpsilon)
        out.push_back(BlendShapeFrameWeight{first + g, 1.0f - t});
    // Past the last frame t exceeds 1, so the earlier frame drops out above and the limit caps
    // this one.
    if (t > kWeightEpsilon)
        out.push_back(BlendShapeFrameWeight{first + g + 1, std::min(t, context.upperLimit)});
}
} // namespace

void GetWeightedBlendShapeFrames(const BlendShapeSamplingContext& context, dynamic_array<BlendShapeFrameWeight>& out)
{
    out.clear();
    if (context.data == nullptr || context.weights == nullptr || context.weightCount <= 0)
        return;
    const size_t count = std::min(static_cast<size_t>(context.weightCount), context.data->channels.size());
    for (size_t i = 0; i < count; ++i)
        AddChannelFrames(context, context.data->channels[i], context.weights[i], out);
}

void ApplyBlendShapesToVertices(const BlendShapeSamplingContext& context, const uint32_t vertexIndices[4],
                                float positions[3][4], float normals[3][4])
{
    dynamic_array<BlendShapeFrameWeight> frames(kMemTempAlloc);
    GetWeightedBlendShapeFrames(context, frames);
    // May be null, but then the frame list is empty and the loop does not touch it.
    const BlendShapeData* data = context.data;
    for (const BlendShapeFrameWeight& frame : frames)
    {
        const MeshBlendShape& shape = data->shapes[frame.frameIndex];
        if (static_cast<uint64_t>(shape.firstVertex) + shape.vertexCount > data->vertices.size())
            continue;
        const BlendShapeVertex* begin = data->vertices.data() + shape.firstVertex;
        const BlendShapeVertex* end = begin + shape.vertexCount;
        for (int v = 0; v < 4; ++v)
        {
            // The binary search relies on a shape's deltas being in ascending index order; with
            // duplicates just the first is applied.
            const BlendShapeVertex* delta =
                std::lower_bound(begin, end, vertexIndices[v],
                                 [](const BlendShapeVertex& d, uint32_t index) { return d.index < index; });
            if (delta == end || delta->index != vertexIndices[v])
                continue;
            positions[0][v] += delta->vertex.x * frame.weight;
            positions[1][v] += delta->vertex.y * frame.weight;
            positions[2][v] += delta->vertex.z * frame.weight;
            if (context.normals && shape.hasNormals && normals != nullptr)
            {
                normals[0][v] += delta->normal.x * frame.weight;
                normals[1][v] += delta->normal.y * frame.weight;
                normals[2][v] += delta->normal.z * frame.weight;
            }
        }
    }
}
