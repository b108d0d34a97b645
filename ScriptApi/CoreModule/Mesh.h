#pragma once
// TevraEngine.Mesh and TevraEngine.CombineInstance: meshes built in script code channel by
// channel. Each typed array property names a vertex channel, a component format (always 32-bit
// float here) and a dimension; a mesh whose data the engine does not keep readable gets an error
// in the log instead of an exception, and reads of it give empty arrays.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Matrix4x4.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Vector4.h"

namespace TevraEngine
{
struct Mesh;

struct CombineInstance
{
    OSK_STRUCT;
    int32_t m_MeshInstanceID;
    int32_t m_SubMeshIndex;
    Matrix4x4 m_Transform;
    Vector4 m_LightmapScaleOffset;
    Vector4 m_RealtimeLightmapScaleOffset;

    static void set_mesh(CombineInstance* self, Mesh* mesh);
    static void set_subMeshIndex(CombineInstance* self, int32_t value);
    static void set_transform(CombineInstance* self, Matrix4x4 value);
};

struct Mesh : Object
{
    OSK_CLASS(Object);

    // Vertex channels by index: 0 positions, 1 normals, 2 tangents, 3 colours, 4..11 texture
    // coordinates.
    static constexpr int32_t kVertices = 0;
    static constexpr int32_t kNormals = 1;
    static constexpr int32_t kColors = 3;
    static constexpr int32_t kTexCoord0 = 4;

    static void Ctor(Mesh* self);
    static bool get_canAccess(Mesh* self);
    static bool HasChannel(Mesh* self, int32_t channel);
    static void PrintErrorCantAccessChannel(Mesh* self, int32_t channel);
    static void SetArrayForChannelImpl(Mesh* self, int32_t channel, int32_t format, int32_t dim, osk::Array* values,
                                       int32_t arraySize);
    static osk::Array* GetAllocArrayFromChannelImpl(Mesh* self, int32_t channel, int32_t format, int32_t dim);
    static bool SetIndicesImpl(Mesh* self, int32_t submesh, int32_t topology, osk::Array* indices, int32_t arraySize,
                               bool calculateBounds, int32_t baseVertex);
    static void ClearImpl(Mesh* self, bool keepVertexLayout);
    static void Clear(Mesh* self);
    static void RecalculateBoundsImpl(Mesh* self);
    static void RecalculateNormalsImpl(Mesh* self);
    static void RecalculateBounds(Mesh* self);
    static void RecalculateNormals(Mesh* self);
    static void CombineMeshesImpl(Mesh* self, osk::Array* combine, bool mergeSubMeshes, bool useMatrices,
                                  bool hasLightmapData);
    static void CombineMeshes(Mesh* self, osk::Array* combine);

    // 3 for positions and normals, 4 for tangents and colours, 2 for texture coordinates;
    // System.ArgumentException for any other channel.
    static int32_t DefaultDimensionForChannel(int32_t channel);

    static osk::Array* get_vertices(Mesh* self);
    static void set_vertices(Mesh* self, osk::Array* value);
    static void set_normals(Mesh* self, osk::Array* value);
    static osk::Array* get_colors(Mesh* self);
    static void set_colors(Mesh* self, osk::Array* value);
    static osk::Array* get_uv(Mesh* self);
    static void set_uv(Mesh* self, osk::Array* value);
    static void set_triangles(Mesh* self, osk::Array* value);
};
} // namespace TevraEngine
