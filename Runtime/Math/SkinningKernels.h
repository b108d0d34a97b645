#pragma once
// Linear-blend skinning of packed float vertex records on the CPU. Input and output records
// share one layout: position (12 bytes), position and normal (24 bytes) or position, normal
// and tangent (40 bytes; the tangent's fourth component is copied). Per vertex the blend
// matrix is the weighted sum of the palette matrices, all four columns, with the weights
// used as given; the position is transformed as a point, normal and tangent as directions,
// nothing is normalised. An empty range reads and writes nothing. The output must not
// overlap the input: while more vertices follow, a record may be written with whole
// four-float vectors that reach into the next record (which is then written in turn). Bone indices are not
// checked against the palette: the mesh validates them when its weights are set.
#include <cstdint>
#include "Runtime/Math/BoneWeights.h"

class Matrix4x4f;

// Arguments: (bone palette, input begin, input end, per-vertex bone data, output).
// One bone: one int32 index per vertex. Two bones: BoneWeights2. Four bones: BoneWeights4.
void Skin1BonePosition(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const int32_t* boneIndices,
                       void* output);
void Skin1BonePositionNormal(const Matrix4x4f* bones, const void* inBegin, const void* inEnd,
                             const int32_t* boneIndices, void* output);
void Skin1BonePositionNormalTangent(const Matrix4x4f* bones, const void* inBegin, const void* inEnd,
                                    const int32_t* boneIndices, void* output);

void Skin2BonePosition(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const BoneWeights2* weights,
                       void* output);
void Skin2BonePositionNormal(const Matrix4x4f* bones, const void* inBegin, const void* inEnd,
                             const BoneWeights2* weights, void* output);
void Skin2BonePositionNormalTangent(const Matrix4x4f* bones, const void* inBegin, const void* inEnd,
                                    const BoneWeights2* weights, void* output);

void Skin4BonePosition(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const BoneWeights4* weights,
                       void* output);
void Skin4BonePositionNormal(const Matrix4x4f* bones, const void* inBegin, const void* inEnd,
                             const BoneWeights4* weights, void* output);
void Skin4BonePositionNormalTangent(const Matrix4x4f* bones, const void* inBegin, const void* inEnd,
                                    const BoneWeights4* weights, void* output);
