#pragma once
// The mesh layer's part of dynamic batching: the vertex layout that a dynamic batch writes, and
// the transform that writes one mesh's vertices into it, moved into world space on the CPU.
//
// The output keeps every channel in stream 0 in channel order: position, normal, tangent, colour,
// texture coordinates. Channels the meshes have keep their format; channels the shader needs
// but the meshes lack get default formats (normal three floats, tangent four floats, colour four
// 8-bit normalised bytes, texture coordinates two floats) and default values (zero vectors,
// the colour given, zero coordinates).
#include <cstdint>
#include "Runtime/GfxDevice/VertexDeclaration.h"

class Matrix4x4f;

// Bits of the transform-flags word.
enum BatchTransformFlags : uint32_t
{
    kBatchNormalPresent = 1u << 0,
    kBatchTangentPresent = 1u << 1,
    kBatchSkipSourceNormal = 1u << 2, // the source has a normal the output does not take
    kBatchNormalMissing = 1u << 3,
    kBatchColorMissing = 1u << 4,
    kBatchTexCoordsMissing = 1u << 5,
    kBatchTangentMissing = 1u << 6,
    kBatchNonUniformScale = 1u << 7,
};

// Fills out with the output layout for the requested channels (position always): those in
// available take their format from firstMesh, those in missing take default formats. Returns
// the output stride.
uint32_t BuildDynamicBatchLayout(VertexChannelsInfo& out, const VertexChannelsInfo& firstMesh, uint32_t available,
                                 uint32_t missing, uint32_t requested);

// Writes vertexCount vertices of outputStride bytes into destination. positions: position, then
// the source's normal and tangent as floats, every positionStride bytes. others: the source's
// colour and texture-coordinate bytes (otherSize of them, every otherStride bytes), or null.
// Positions are transformed as points, normals and tangents as directions (renormalised under
// non-uniform scale); missing channels get their defaults, colour the given value.
void TransformBatchVertexBlock(uint8_t* destination, uint32_t outputStride, const Matrix4x4f& world,
                               uint32_t vertexCount, const uint8_t* positions, uint32_t positionStride,
                               const uint8_t* others, uint32_t otherStride, uint32_t otherSize, uint32_t flags,
                               uint32_t color);
