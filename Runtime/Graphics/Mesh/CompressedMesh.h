#pragma once
// The lossy stored form of a mesh written with a compression level of 1 to 3: quantised
// positions, texture coordinates, normals and tangents (x and y with the signs of the rest),
// colours, skin weights in 31ths with their bones, and the indices, each bit-packed.
//
//   CompressedMesh packed;
//   CompressedMesh::Compress(packed, mesh, kMeshCompressionBits[2]);
//   CompressedMesh::Decompress(packed, otherMesh);  // "Corrupt compressed mesh" when inconsistent
#include <cstdint>
#include "Runtime/Graphics/Mesh/PackedBitVector.h"

class Mesh;

// Bit sizes of one compression level.
struct MeshCompressionBits
{
    int positions;
    int normalsAndTangents;
    int texCoords;
    int colors;
};
inline constexpr int kMaxMeshCompression = 3;
// Indexed by the level; row 0 is unused (level 0 stores the mesh as it is).
extern const MeshCompressionBits kMeshCompressionBits[kMaxMeshCompression + 1];

struct CompressedMesh
{
    PackedBitVectorFloat m_Vertices;
    PackedBitVectorFloat m_UV;
    PackedBitVectorFloat m_Normals;
    PackedBitVectorFloat m_Tangents;
    PackedBitVectorInt m_Weights;
    PackedBitVectorInt m_NormalSigns;
    PackedBitVectorInt m_TangentSigns;
    PackedBitVectorFloat m_FloatColors;
    PackedBitVectorInt m_BoneIndices;
    PackedBitVectorInt m_Triangles;
    // 4 bits per texture-coordinate set t at bits 4t: bit 2 present, bits 0-1 dimension - 1.
    uint32_t m_UVInfo = 0;

    // Packs the mesh (any stored channel format is read converted to floats; skin weights come
    // through the shared record, which may cache its four-bone form).
    static void Compress(CompressedMesh& out, Mesh& mesh, const MeshCompressionBits& bits);
    // Rebuilds the mesh's vertices and indices; false, with "Corrupt compressed mesh" and the
    // mesh untouched, when the record is inconsistent (see IsValid).
    static bool Decompress(const CompressedMesh& compressed, Mesh& mesh);
    // Every vector's bytes match its items and bit size, every per-vertex vector matches the
    // vertex count, the texture coordinates match their layout, the weights and bones cover no
    // more than the vertices and every index names a vertex.
    static bool IsValid(const CompressedMesh& compressed, int indexFormat);

    static const char* GetTypeString() { return "CompressedMesh"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_FloatColors, "m_FloatColors");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_UVInfo, "m_UVInfo");
    }
};
