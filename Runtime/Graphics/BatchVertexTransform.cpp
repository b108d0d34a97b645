/*
 * Lays out the vertices of a dynamic batch and writes meshes into that layout in world space.
 * BuildDynamicBatchLayout assigns tightly packed offsets in channel order and returns the stride;
 * TransformBatchVertexBlock then walks the same order with a moving write pointer, guided by the
 * flags instead of the layout. The two must therefore agree on which channels are present, missing
 * or skipped. No state is kept between calls.
 */
#include "Runtime/Graphics/BatchVertexTransform.h"
#include <cmath>
#include <cstring>
#include "Runtime/Graphics/Mesh/VertexFormat.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
constexpr uint8_t kFormatFloat = 0;
constexpr uint8_t kFormatUNorm8 = 2;

// Uses only the upper 3x3 part of the matrix, so translation does not affect a direction. The
// result is built in a local array, which lets in and out be the same memory.
void TransformDirection(const Matrix4x4f& m, const float* in, float* out, bool renormalise)
{
    float v[3];
    for (int r = 0; r < 3; ++r)
        v[r] = m.Get(r, 0) * in[0] + m.Get(r, 1) * in[1] + m.Get(r, 2) * in[2];
    if (renormalise)
    {
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // A vector of almost no length is left as it is, since dividing by its length would give
        // infinities or NaNs.
        if (length > 1e-20f)
            for (float& c : v)
                c /= length;
    }
    std::memcpy(out, v, sizeof(v));
}
} // namespace

uint32_t BuildDynamicBatchLayout(VertexChannelsInfo& out, const VertexChannelsInfo& firstMesh, uint32_t available,
                                 uint32_t missing, uint32_t requested)
{
    out = VertexChannelsInfo();
    uint32_t offset = 0;
    // Blend data is never batched: skinned meshes are not transformed here.
    for (int channel = 0; channel < kShaderChannelBlendWeights; ++channel)
    {
        const uint32_t bit = 1u << channel;
        const bool wanted = channel == kShaderChannelVertex || (requested & bit) != 0;
        if (!wanted)
            continue;
        ChannelInfo info;
        if (channel == kShaderChannelVertex)
        {
            // Position is three floats whatever the first mesh holds, matching the 12 bytes the
            // transform writes.
            info.format = kFormatFloat;
            info.dimension = 3;
        }
        else if ((available & bit) != 0)
        {
            info.format = firstMesh.channels[channel].format;
            info.dimension = firstMesh.channels[channel].dimension;
        }
        else if ((missing & bit) != 0)
        {
            info.format = channel == kShaderChannelColor ? kFormatUNorm8 : kFormatFloat;
            info.dimension = channel == kShaderChannelNormal ? 3
                             : channel == kShaderChannelTangent || channel == kShaderChannelColor ? 4
                                                                                                   : 2;
        }
        else
            continue;
        // Offsets follow from the sizes before them: position, normal and a default colour start
        // at 0, 12 and 24, giving a stride of 28. The offset is kept in eight bits, so a channel
        // has to start below byte 256.
        info.stream = 0;
        info.offset = static_cast<uint8_t>(offset);
        out.channels[channel] = info;
        offset += GetVertexFormatSize(info.format) * static_cast<uint32_t>(info.dimension & 0xF);
    }
    return offset;
}

void TransformBatchVertexBlock(uint8_t* destination, uint32_t outputStride, const Matrix4x4f& world,
                               uint32_t vertexCount, const uint8_t* positions, uint32_t positionStride,
                               const uint8_t* others, uint32_t otherStride, uint32_t otherSize, uint32_t flags,
                               uint32_t color)
{
    const bool renormalise = (flags & kBatchNonUniformScale) != 0;
    const bool sourceHasNormal = (flags & (kBatchNormalPresent | kBatchSkipSourceNormal)) != 0;
    // The source tangent follows position (12 bytes) and, if there is one, the normal (12 more). A
    // normal the output skips still takes room in the source, so it counts here as well.
    const uint32_t sourceTangentAt = sourceHasNormal ? 24 : 12;
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const uint8_t* src = positions + size_t(v) * positionStride;
        uint8_t* dst = destination + size_t(v) * outputStride;
        // Only the colour, the copied bytes and the final fill are bounded by end. The stride must
        // therefore have room for the position, normal and tangent that the flags select.
        uint8_t* const end = dst + outputStride;
        float p[3];
        // Copied through memcpy because the byte pointers need not be aligned for floats.
        std::memcpy(p, src, sizeof(p));
        float out[4];
        for (int r = 0; r < 3; ++r)
            out[r] = world.Get(r, 0) * p[0] + world.Get(r, 1) * p[1] + world.Get(r, 2) * p[2] + world.Get(r, 3);
        std::memcpy(dst, out, 12);
        dst += 12;
        if ((flags & kBatchNormalPresent) != 0)
        {
            float n[3];
            std::memcpy(n, src + 12, sizeof(n));
            TransformDirection(world, n, out, renormalise);
            std::memcpy(dst, out, 12);
            dst += 12;
        }
        else if ((flags & kBatchNormalMissing) != 0)
        {
            std::memset(dst, 0, 12);
            dst += 12;
        }
        if ((flags & kBatchTangentPresent) != 0)
        {
            float t[4];
            std::memcpy(t, src + sourceTangentAt, sizeof(t));
            TransformDirection(world, t, out, renormalise);
            // The fourth tangent component is not part of the direction, so it passes through
            // unchanged.
            out[3] = t[3];
            std::memcpy(dst, out, 16);
            dst += 16;
        }
        else if ((flags & kBatchTangentMissing) != 0)
        {
            std::memset(dst, 0, 16);
            dst += 16;
        }
        // Colour and texture coordinates: a missing colour first, then the source's bytes as
        // they are, then zeros for missing coordinates.
        if ((flags & kBatchColorMissing) != 0 && dst + 4 <= end)
        {
            std::memcpy(dst, &color, 4);
            dst += 4;
        }
        if (others != nullptr && otherSize > 0)
        {
            const uint32_t room = static_cast<uint32_t>(end - dst);
            // Limits the copy to what is left of this vertex, so surplus source bytes never run
            // into the next one.
            const uint32_t copied = otherSize < room ? otherSize : room;
            std::memcpy(dst, others + size_t(v) * otherStride, copied);
            dst += copied;
        }
        // Missing texture coordinates get their zeros here without a flag test: with a stride of
        // 36 and 28 bytes written, the last 8 are cleared.
        if (dst < end)
            std::memset(dst, 0, static_cast<size_t>(end - dst));
    }
}
