#pragma once
// The blend-shaped positions (and normals) of four vertices without deforming the whole mesh:
// the channel weights become weighted frames, and each frame's deltas are added to the vertices
// it lists. The caller fills the outputs with the base values first.
//
//   BlendShapeSamplingContext context{weights, weightCount, &mesh.GetBlendShapeData(), 0.0f, 1.0f, true};
//   ApplyBlendShapesToVertices(context, indices, positions, normals);  // rows x, y, z of 4 floats
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"

struct BlendShapeData;

struct BlendShapeSamplingContext
{
    const float* weights = nullptr; // one per channel
    int32_t weightCount = 0;
    const BlendShapeData* data = nullptr;
    float lowerLimit = 0.0f;
    float upperLimit = 1.0f;
    bool normals = false;
};

struct BlendShapeFrameWeight
{
    int32_t frameIndex;
    float weight;
};

// The frames the channel weights select, with their weights, in channel order. Channels whose
// frames lie outside the data are skipped.
void GetWeightedBlendShapeFrames(const BlendShapeSamplingContext& context, dynamic_array<BlendShapeFrameWeight>& out);

// Adds the weighted frames' deltas to the four vertices: positions and normals are three rows of
// four floats (x0..x3, y0..y3, z0..z3). Normals change only when asked for and the frame has them.
void ApplyBlendShapesToVertices(const BlendShapeSamplingContext& context, const uint32_t vertexIndices[4],
                                float positions[3][4], float normals[3][4]);
