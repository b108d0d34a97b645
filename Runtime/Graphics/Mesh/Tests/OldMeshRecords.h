#pragma once
// The per-vertex records of meshes stored at version 8 or older (four-bone skin weights beside the
// index buffer; up to version 5, a colour array among the per-channel arrays), as tests and the mesh
// fuzz target write them to feed the checked reader's conversions.
#include <cstddef>
#include <cstdint>
#include "Runtime/Serialize/SerializeTraits.h"

struct OldSkinRecord
{
    float weight[4] = {};
    int32_t boneIndex[4] = {};
};

struct OldColorRecord
{
    uint32_t rgba = 0;
};

template <>
struct SerializeTraits<OldSkinRecord>
{
    static constexpr size_t kMinStoredSize = 32;
    static const char* GetTypeString() { return "BoneWeights4"; }
    template <class TransferFunction>
    static void Transfer(OldSkinRecord& data, TransferFunction& transfer)
    {
        static const char* const kWeights[4] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
        static const char* const kBones[4] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]"};
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(data.weight[i], kWeights[i]);
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(data.boneIndex[i], kBones[i]);
    }
};

template <>
struct SerializeTraits<OldColorRecord>
{
    static constexpr size_t kMinStoredSize = 4;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction>
    static void Transfer(OldColorRecord& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.rgba, "rgba");
    }
};
