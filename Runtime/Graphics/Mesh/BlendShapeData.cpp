/*
 * Checks that the ranges and indices in stored blend shape data stay inside the lists they refer
 * to, stopping at the first that does not.
 */
#include "Runtime/Graphics/Mesh/BlendShapeData.h"

bool BlendShapeData::IsValid(uint32_t vertexCount) const
{
    // Widened to 64 bits so that a start near the 32-bit limit cannot wrap round to a small sum.
    for (const MeshBlendShape& shape : shapes)
        if (static_cast<uint64_t>(shape.firstVertex) + shape.vertexCount > vertices.size())
            return false;
    for (const BlendShapeVertex& v : vertices)
        if (v.index >= vertexCount)
            return false;
    for (const MeshBlendShapeChannel& channel : channels)
        if (channel.frameIndex < 0 || channel.frameCount < 0 ||
            static_cast<uint64_t>(channel.frameIndex) + static_cast<uint64_t>(channel.frameCount) > shapes.size() ||
            static_cast<uint64_t>(channel.frameIndex) + static_cast<uint64_t>(channel.frameCount) > fullWeights.size())
            return false;
    return true;
}
