#pragma once
// Copies vertices into a batch buffer, moved into the batch's common space: positions by a 4x4
// matrix, normals and tangents by 3x3 matrices, optional constant normal, tangent and colour
// values, and the remaining attribute bytes unchanged. The output is written densely, in the
// order position, normal, tangent, colour, extra attributes, zero padding.
//
//   TransformVertices(out, world, count, mesh, 24, mesh + 24, 24, 8, kTransformVerticesNormal);
#include <cstdint>

class Matrix4x4f;

// Bits of the low word of the flags (the high word is the constant colour).
enum TransformVerticesFlags : uint32_t
{
    kTransformVerticesNormal = 0x1,            // transform the 3 floats after the position by N
    kTransformVerticesTangent = 0x2,           // transform a tangent's xyz by M's upper 3x3, copy w
    kTransformVerticesTangentAfterNormal = 0x4, // the source tangent follows a normal not transformed
    kTransformVerticesConstantNormal = 0x8,    // N's third column (negated with flip)
    kTransformVerticesColor = 0x10,            // the colour word of the flags' high 32 bits
    kTransformVerticesZeroPadding = 0x20,      // 8 zero bytes after the extra attributes
    kTransformVerticesConstantTangent = 0x40,  // M's first column, w 1 (-1 with flip)
    kTransformVerticesInverseTranspose = 0x80, // N is the inverse transpose of M's upper 3x3
    kTransformVerticesFlip = 0x100,
    kTransformVerticesMirrorX = 0x200, // positions only: M's x axis scaled by -1
    kTransformVerticesMirrorY = 0x400, // positions only: M's y axis scaled by -1
};

// vertexCount vertices from source (sourceStride bytes apart) into destination; extraBytes / 4
// whole words of extra attributes per vertex from extraSource (extraStride bytes apart) when
// extraSource is given and extraBytes is at least 4. matrix is column-major.
void TransformVertices(void* destination, const Matrix4x4f& matrix, uint32_t vertexCount, const void* source,
                       uint32_t sourceStride, const void* extraSource, uint32_t extraStride, uint32_t extraBytes,
                       uint64_t flags);
// The bytes one output vertex takes for these flags and extra bytes.
uint32_t TransformVerticesOutputStride(uint64_t flags, uint32_t extraBytes, bool hasExtraSource);
