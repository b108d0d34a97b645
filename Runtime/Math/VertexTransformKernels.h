#pragma once
// Transformation of packed float vertex records by one matrix: positions (optionally with
// normals and tangents) followed by extra bytes copied unchanged, and the expansion of flat
// sprite vertices into full records. Nothing is normalised. An empty range (begin not below
// end) reads and writes nothing. Inputs need only 4-byte alignment. The output must not
// overlap the input: while more vertices follow, a record may be written with whole
// four-float vectors that reach into the next record (which is then written in turn).
#include <cstddef>
#include <cstdint>

class Matrix4x4f;

// (input begin, input end, extra source, matrix, output, stride). Input and extra source
// both advance by stride bytes per vertex; the input holds the position (3 floats), then
// for the normal kernels the normal (3 floats), then for the tangent kernels the tangent
// (4 floats, the fourth copied unchanged). Output records are packed: the transformed
// position, normal, tangent, then the extra bytes. A stride of 0 processes nothing.
typedef void (*TransformVerticesKernel)(const void* inBegin, const void* inEnd, const void* extraSource,
                                        const Matrix4x4f& matrix, void* output, size_t stride);

// Indexed by the number of extra bytes divided by 4 (0, 4, 8, 12, 16 or 20 bytes).
extern const TransformVerticesKernel TransformPositionKernels[6];
extern const TransformVerticesKernel TransformPositionNormalKernels[6];

// The tangent-carrying variant, for kExtraBytes in 0, 4, ..., 20.
template <int kExtraBytes>
void TransformPositionNormalTangent(const void* inBegin, const void* inEnd, const void* extraSource,
                                    const Matrix4x4f& matrix, void* output, size_t stride);

// Sprite vertices: 20-byte input records of position (3 floats) and texture coordinate (2
// floats). value (a packed colour) is written unchanged into every vertex.
// Output: position, value, texture coordinate (24 bytes).
void WriteSpriteVertices(const void* inBegin, const void* inEnd, const Matrix4x4f& matrix, void* output,
                         uint32_t value);
// Output: position, normal = -column 2, value, texture coordinate (36 bytes).
void WriteSpriteVerticesNormal(const void* inBegin, const void* inEnd, const Matrix4x4f& matrix, void* output,
                               uint32_t value);
// Output: position, normal = -column 2, tangent = (column 0, -1), value, texture coordinate
// (52 bytes).
void WriteSpriteVerticesNormalTangent(const void* inBegin, const void* inEnd, const Matrix4x4f& matrix, void* output,
                                      uint32_t value);
