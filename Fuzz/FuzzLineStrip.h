#pragma once
// What the line and trail targets do with the settings they read: the strip of the given
// positions built into a buffer of exactly the vertices GetLineVertexCount announces (so that a
// write past them is caught), the builder's cursor ending exactly at its end. Strips over the
// renderers' own limit (100 MiB of vertices) are only counted, as the renderers skip them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include "Runtime/Graphics/LineBuilder/LineBuilder.h"
#include "Runtime/Graphics/LineBuilder/LineParameters.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

inline void FuzzBuildLineStrip(const LineParameters& params, const Vector3f* positions, const float* widthScales,
                               size_t count, bool loop, size_t vertexCount)
{
    if (count < 2 || vertexCount == 0)
        return;
    const size_t stride = params.generateLightingData ? kLineVertexLitSize : kLineVertexSize;
    if (vertexCount > (size_t(4) << 20) / stride) // a few MiB keep each input quick
        return;
    std::vector<uint8_t> vertices(vertexCount * stride);
    uint8_t* cursor = vertices.data();
    const Matrix4x4f camera = Matrix4x4f::identity;
    LineBuilder::Build(cursor, params, camera, camera, positions, widthScales, count, loop, params.shadowBias);
    if (cursor != vertices.data() + vertices.size())
        std::abort(); // the builder wrote another count than it announced
}
