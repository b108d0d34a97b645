/*
 * Lets one piece of code both read and write each record: a Transfer template names the fields in
 * stored order, and the transfer object passed in decides the direction. SubMesh builds on the box
 * form by wrapping its own bounds in it. Changing a field's name, order or width here changes the
 * stored format, so older data would then need a version branch like the one in SubMesh.
 */
#pragma once
// Stored forms of the small mesh records that meshes, sprites and lines share: the vector-flagged
// box ("AABB"), the 32-bit colour of older data ("ColorRGBA" as one "rgba" word, red in the low
// byte), "BoneWeights4" and "SubMesh" (version 2; version 1 kept "isTriStrip" in place of the
// topology).
#include <cstdint>
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/SerializeTraits.h"

// The type-tree flag of vector nodes.
inline constexpr uint32_t kMetaVectorNode = 0x200000;

// A box stored as "AABB" whose two vectors carry the vector flag.
struct StoredMeshBounds
{
    // A reference, so reading fills the owner's box directly; the wrapper must not outlive that
    // box.
    AABB& value;
};

struct StoredColor32
{
    uint32_t rgba = 0;
    ColorRGBAf ToColor() const
    {
        // Each byte is scaled from 0..255 to 0..1, so 0xFF0000FF becomes opaque red: red 1, green
        // 0, blue 0, alpha 1.
        return ColorRGBAf(float(rgba & 0xffu) / 255.0f, float((rgba >> 8) & 0xffu) / 255.0f,
                          float((rgba >> 16) & 0xffu) / 255.0f, float((rgba >> 24) & 0xffu) / 255.0f);
    }
};

template <>
struct SerializeTraits<StoredMeshBounds>
{
    static const char* GetTypeString() { return "AABB"; }

    template <class TransferFunction>
    static void Transfer(StoredMeshBounds& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.value.m_Center, "m_Center", kMetaVectorNode);
        transfer.Transfer(data.value.m_Extent, "m_Extent", kMetaVectorNode);
    }
};

template <>
struct SerializeTraits<StoredColor32>
{
    static constexpr size_t kMinStoredSize = 4;
    static const char* GetTypeString() { return "ColorRGBA"; }

    template <class TransferFunction>
    static void Transfer(StoredColor32& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.rgba, "rgba");
    }
};

template <>
struct SerializeTraits<BoneWeights4>
{
    // Four weights and four bone indices at 4 bytes each.
    static constexpr size_t kMinStoredSize = 32;
    static const char* GetTypeString() { return "BoneWeights4"; }

    template <class TransferFunction>
    static void Transfer(BoneWeights4& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.weight[0], "weight[0]");
        transfer.Transfer(data.weight[1], "weight[1]");
        transfer.Transfer(data.weight[2], "weight[2]");
        transfer.Transfer(data.weight[3], "weight[3]");
        transfer.Transfer(data.boneIndex[0], "boneIndex[0]");
        transfer.Transfer(data.boneIndex[1], "boneIndex[1]");
        transfer.Transfer(data.boneIndex[2], "boneIndex[2]");
        transfer.Transfer(data.boneIndex[3], "boneIndex[3]");
    }
};

template <>
struct SerializeTraits<SubMesh>
{
    // Six 4-byte fields make 24 bytes, and the box's two vectors of three floats make another 24.
    // Version 1 needs the same, as its flag also takes 4 bytes.
    static constexpr size_t kMinStoredSize = 48;
    static const char* GetTypeString() { return "SubMesh"; }

    template <class TransferFunction>
    static void Transfer(SubMesh& data, TransferFunction& transfer)
    {
        // The requires tests let transfer classes without version support compile as well; those
        // take the current layout with the topology field.
        if constexpr (requires { transfer.SetVersion(int16_t{2}); })
            transfer.SetVersion(2);
        transfer.Transfer(data.firstByte, "firstByte");
        transfer.Transfer(data.indexCount, "indexCount");
        if constexpr (requires { transfer.IsOldVersion(int16_t{1}); })
        {
            if (transfer.IsOldVersion(1))
            {
                // The old flag can tell only strips from triangles, so any nonzero value becomes a
                // strip. It is read at the place where topology now stands, which keeps the later
                // fields in step.
                uint32_t isTriStrip = 0;
                transfer.Transfer(isTriStrip, "isTriStrip");
                data.topology = isTriStrip != 0 ? kMeshTopologyTriangleStrip : kMeshTopologyTriangles;
            }
            else
            {
                transfer.Transfer(data.topology, "topology");
            }
        }
        else
        {
            transfer.Transfer(data.topology, "topology");
        }
        transfer.Transfer(data.baseVertex, "baseVertex");
        transfer.Transfer(data.firstVertex, "firstVertex");
        transfer.Transfer(data.vertexCount, "vertexCount");
        // Wraps localAABB by reference, so a read lands in the sub-mesh without copying back.
        StoredMeshBounds bounds{data.localAABB};
        transfer.Transfer(bounds, "localAABB");
    }
};
