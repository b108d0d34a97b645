#pragma once
// Per-vertex skin weights: float weights followed by 32-bit bone indices into the palette.
#include <cstdint>

struct BoneWeights2
{
    float weight[2];
    int32_t boneIndex[2];
};

struct BoneWeights4
{
    float weight[4];
    int32_t boneIndex[4];
};

static_assert(sizeof(BoneWeights2) == 16, "BoneWeights2 is 16 bytes");
static_assert(sizeof(BoneWeights4) == 32, "BoneWeights4 is 32 bytes");
