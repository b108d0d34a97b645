/*
 * Draws a flat strip between two world points by placing two vertices at either end, sideways from
 * the line between them. SetEnds is the entry: with no live mesh it calls CreateMesh and gives the
 * result to the filter, otherwise it calls UpdateMesh. Both go through FillVertices, which writes
 * the shared vertices array in the transform's local space. CreateMesh starts that array afresh,
 * and UpdateMesh reuses it.
 */
#include "Game/Interface/Meshes/SegmentStrip.h"
#include "Game/Interface/Meshes/SegmentMesh.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Matrix4x4.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Quaternion.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/Vector2.h"

namespace Game
{
using TevraEngine::Vector3;

namespace
{
// The per-vertex arrays in CreateMesh share this length, so they stay in step with the vertices.
constexpr int32_t kStripVertices = 4;
} // namespace

void SegmentStrip::Ctor()
{
    BehaviourBase::Ctor();
    width = 1.0f;
    axis = Vector3{0.0f, 1.0f, 0.0f};
}

TevraEngine::MeshFilter* SegmentStrip::GetMeshFilter()
{
    if (!TevraEngine::Object::op_Implicit(meshFilter))
        meshFilter = TevraEngine::Component::GetComponent<TevraEngine::MeshFilter>(this);
    return meshFilter;
}

void SegmentStrip::SetEnds(Vector3 start, Vector3 end)
{
    // This tests the mesh itself, not a flag, so a mesh that no longer tests true is made anew and
    // assigned to the filter again.
    if (!TevraEngine::Object::op_Implicit(mesh))
    {
        mesh = CreateMesh(start, end);
        if (TevraEngine::MeshFilter* filter = GetMeshFilter())
            TevraEngine::MeshFilter::set_mesh(filter, mesh);
        return;
    }
    UpdateMesh(mesh, start, end);
}

Vector3 SegmentStrip::EdgePoint(Vector3 point, Vector3 direction, float offset, Vector3 up)
{
    const TevraEngine::Quaternion turn = TevraEngine::Quaternion::EulerVector(Vector3::op_Multiply(up, 90.0f));
    const Vector3 side = TevraEngine::Quaternion::op_MultiplyPoint(turn, direction);
    // With up (0, 1, 0) and direction (0, 0, 1) the side is (1, 0, 0); an offset of 0.5 then moves
    // the point 0.25 along x.
    return Vector3::op_Addition(point, Vector3::op_Division(Vector3::op_Multiply(side, offset), 2.0f));
}

void SegmentStrip::FillVertices(Vector3 start, Vector3 end)
{
    if (vertices == nullptr)
        vertices = NewVertexArray(kStripVertices);
    TevraEngine::Transform* transform = GetTransform();
    const Vector3 direction = Vector3::Normalize(Vector3::op_Subtraction(end, start));
    // Up is read on each fill, so a turned transform tilts the strip at the next SetEnds.
    const Vector3 up = TevraEngine::Transform::get_up(transform);
    // The ends are world points, but mesh vertices are drawn through the object's transform, so
    // they are stored in local space to cancel it.
    const TevraEngine::Matrix4x4 toLocal = TevraEngine::Transform::get_worldToLocalMatrix(transform);
    const float half = width * 0.5f;
    Vector3* vertex = osk::ArrayElements<Vector3>(vertices);
    // Vertices 0 and 1 are the two sides at the start, 2 and 3 the same sides at the end. The
    // triangle list in CreateMesh depends on this order.
    vertex[0] = toLocal.MultiplyPoint(EdgePoint(start, direction, -half, up));
    vertex[1] = toLocal.MultiplyPoint(EdgePoint(start, direction, half, up));
    vertex[2] = toLocal.MultiplyPoint(EdgePoint(end, direction, -half, up));
    vertex[3] = toLocal.MultiplyPoint(EdgePoint(end, direction, half, up));
}

TevraEngine::Mesh* SegmentStrip::CreateMesh(Vector3 start, Vector3 end)
{
    // Dropping the old array makes FillVertices allocate a new one, so the new mesh does not start
    // from an array handed to an earlier mesh.
    vertices = nullptr;
    FillVertices(start, end);
    static constexpr int32_t kTriangles[6] = {0, 2, 1, 2, 3, 1};
    // The two triangles share the edge between vertices 1 and 2 and wind the same way, so both
    // face the same side. One quad with no wrap leaves the pattern's numbers unchanged.
    osk::Array* triangles = NewQuadIndices(1, kTriangles, 0);
    // New arrays are zeroed: texture coordinates (0, 0), colours (0, 0, 0, 0), normals (0, 0, 0).
    auto* created =
        static_cast<TevraEngine::Mesh*>(osk::AllocateObject(TevraEngine::Mesh::GetClass()));
    TevraEngine::Mesh::Ctor(created);
    TevraEngine::Mesh::set_vertices(created, vertices);
    TevraEngine::Mesh::set_triangles(created, triangles);
    TevraEngine::Mesh::set_uv(created, NewUvArray(kStripVertices));
    TevraEngine::Mesh::set_colors(created, NewColourArray(kStripVertices));
    TevraEngine::Mesh::set_normals(created, NewVertexArray(kStripVertices));
    // This replaces the zero normals set just above, and needs the vertices and triangles to be in
    // place.
    TevraEngine::Mesh::RecalculateNormals(created);
    return created;
}

void SegmentStrip::UpdateMesh(TevraEngine::Mesh* target, Vector3 start, Vector3 end)
{
    FillVertices(start, end);
    // The array is filled even without a target. Triangles, texture coordinates and colours stay
    // as CreateMesh set them.
    if (TevraEngine::Object::op_Implicit(target))
        TevraEngine::Mesh::set_vertices(target, vertices);
}

OSK_DEFINE_CLASS(SegmentStrip, kGameImageName, kGameNamespace)
{
    OSK_FIELD(width);
    OSK_FIELD(axis);
    OSK_FIELD(meshFilter, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(mesh, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(vertices, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&VertexArrayClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetMeshFilter);
    OSK_METHOD(SetEnds, "start", "end");
    OSK_METHOD(CreateMesh, "start", "end");
    OSK_METHOD(UpdateMesh, "target", "start", "end");
    OSK_METHOD(EdgePoint, "point", "direction", "offset", "up");
}
} // namespace Game
