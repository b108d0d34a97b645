#pragma once
// A mesh: vertex channels (positions, normals, tangents, colours and texture coordinates), one
// index list per sub-mesh and the bounds. Scripts fill meshes channel by channel and the game's
// prefabs carry them in their stored form. Until the meshes-and-renderers subsystem lands, the
// mesh keeps its channels as plain arrays of floats (the stored form packs them into one vertex
// stream), keeps no GPU buffers, blend shapes, bones or collision data, and has triangles as its
// only topology.
//
//   Mesh* mesh = CreateObjectFromCode<Mesh>();
//   mesh->SetVertices(positions, 4);
//   mesh->SetIndices(-1, indices, 6, true, 0);      // two triangles
//   mesh->RecalculateNormals();
//
// Main thread only.
#include <cstdint>
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

// The vertex channels, by the index scripts and stored layouts give them.
enum ShaderChannel
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelTangent = 2,
    kShaderChannelColor = 3,
    kShaderChannelTexCoord0 = 4,
    kShaderChannelCount = 14,
};

// The channel's name in messages ("vertices", "normals", ..., "blend indices").
const char* GetShaderChannelName(int channel);

class Mesh : public NamedObject
{
    DECLARE_OBJECT_CLASS(Mesh, NamedObject)

    struct SubMesh
    {
        uint32_t firstIndex;
        uint32_t indexCount;
        uint32_t baseVertex;
        uint32_t firstVertex;
        uint32_t vertexCount;
        AABB localAABB;

        static const char* GetTypeString() { return "SubMesh"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    Mesh(MemLabelId label, ObjectCreationMode mode);
    ~Mesh() override;

    bool GetIsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }

    // Removes every vertex channel and the indices; with keepVertexLayout the channels stay
    // present with no vertex.
    void Clear(bool keepVertexLayout);

    int GetVertexCount() const { return static_cast<int>(m_Positions.size()); }
    bool HasChannel(int channel) const;

    // A channel's values, dimension floats per vertex (positions and normals 3, tangents and
    // colours 4, texture coordinates 2). Setting positions sets the vertex count: other channels
    // of another length are dropped. Setting any other channel with a count other than the
    // vertex count is refused with an error; a count of 0 removes the channel.
    bool SetChannel(int channel, const float* values, int dimension, int count);
    // Copies the channel's values (dimension floats per vertex); false when the mesh lacks it.
    bool GetChannel(int channel, int dimension, dynamic_array<float>& values) const;
    void SetVertices(const Vector3f* positions, int count);
    const dynamic_array<Vector3f>& GetVertices() const { return m_Positions; }
    const dynamic_array<Vector3f>& GetNormals() const { return m_Normals; }
    const dynamic_array<ColorRGBAf>& GetColors() const { return m_Colors; }
    const dynamic_array<Vector2f>& GetUV() const { return m_UV; }

    // The triangle list of a sub-mesh (-1 makes the mesh one sub-mesh first and sets sub-mesh 0).
    // Refused with an error, changing nothing, when the count is not a multiple of 3 or an index
    // plus the base vertex is not below the vertex count.
    bool SetIndices(int subMesh, const uint32_t* indices, int count, bool calculateBounds, int baseVertex);
    int GetSubMeshCount() const { return static_cast<int>(m_SubMeshes.size()); }
    const SubMesh& GetSubMesh(int index) const { return m_SubMeshes[index]; }
    // The sub-mesh's indices with its base vertex added.
    void GetIndices(int subMesh, dynamic_array<uint32_t>& indices) const;
    const dynamic_array<uint32_t>& GetIndexBuffer() const { return m_IndexBuffer; }

    // Bounds of every vertex (and of each sub-mesh's vertices); an empty mesh has empty bounds.
    void RecalculateBounds();
    const AABB& GetBounds() const { return m_LocalAABB; }
    // Each vertex's normal: the normalised sum of the area-weighted normals of the triangles
    // using it (vertices at the same position are not merged); (0, 0, 0) for a vertex in no
    // triangle.
    void RecalculateNormals();

    // Copies the other mesh's geometry into this one (the name stays).
    void CopyGeometryFrom(const Mesh& other);

private:
    void RecalculateSubMeshBounds(SubMesh& subMesh) const;
    template <class TransferFunction>
    void TransferGeometry(TransferFunction& transfer);
    // Rebuilds the channels and sub-meshes from a stored layout, checking every size and index.
    void ReadGeometry(const dynamic_array<uint8_t>& indexBytes, uint32_t vertexCount, const void* layout,
                      size_t layoutCount, const dynamic_array<uint8_t>& vertexBytes);

    dynamic_array<Vector3f> m_Positions;
    dynamic_array<Vector3f> m_Normals;
    dynamic_array<Vector4f> m_Tangents;
    dynamic_array<ColorRGBAf> m_Colors;
    dynamic_array<Vector2f> m_UV;
    dynamic_array<uint32_t> m_IndexBuffer;
    dynamic_array<SubMesh> m_SubMeshes;
    // The sub-mesh records while a transfer runs.
    dynamic_array<SubMesh> m_StoredSubMeshes;
    AABB m_LocalAABB;
    bool m_IsReadable;
    bool m_KeepVertices;
    bool m_KeepIndices;
};
