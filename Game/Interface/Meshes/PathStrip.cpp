/*
 * Collects the control points under the object, lays a curve through their world positions and
 * builds a ribbon mesh of two vertices per slice for the mesh filter. Build does this on request:
 * adding, removing or moving a point does not change the mesh until it is called again. The points
 * are looked up afresh each time, so the hierarchy is the one record of which points exist and in
 * what order.
 */
#include "Game/Interface/Meshes/PathStrip.h"
#include <string>
#include "Game/Interface/Meshes/PathControlPoint.h"
#include "Game/Interface/Meshes/PathCurve.h"
#include "Game/Interface/Meshes/StripSlice.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Gizmos.h"
#include "ScriptApi/CoreModule/Matrix4x4.h"
#include "ScriptApi/CoreModule/MeshFilter.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Quaternion.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Vector2.h"

namespace Game
{
namespace te = TevraEngine;
using te::Vector3;

namespace
{
TevraEngine::Mesh* NewMesh()
{
    auto* mesh = static_cast<te::Mesh*>(osk::AllocateObject(te::Mesh::GetClass()));
    te::Mesh::Ctor(mesh);
    return mesh;
}

// Runs no constructor; BuildMesh sets the centre and both edges before it reads an edge.
StripSlice* NewSlice()
{
    return static_cast<StripSlice*>(osk::AllocateObject(StripSlice::GetClass()));
}
} // namespace

void PathStrip::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    up = Vector3{0.0f, 1.0f, 0.0f};
    width = 1.0f;
    spacing = 0.5f;
}

osk::Array* PathStrip::GetControlPoints()
{
    return te::Component::GetComponentsInChildren<PathControlPoint>(this);
}

void PathStrip::Build()
{
    osk::Array* controls = GetControlPoints();
    const uint64_t count = controls != nullptr ? controls->length : 0;
    osk::Array* points = osk::NewArray(Vector3::GetClass(), static_cast<int64_t>(count));
    for (uint64_t i = 0; i < count; ++i)
        osk::ArrayElements<Vector3>(points)[i] = osk::ArrayElements<PathControlPoint*>(controls)[i]->GetPosition();
    // The positions are in world space, so the strip's own transform is passed to bring the
    // vertices into its local space.
    te::Mesh* mesh = BuildMesh(points, te::Component::get_transform(this));
    te::MeshFilter* filter = te::Component::GetComponent<te::MeshFilter>(this);
    // BuildMesh returns a mesh even when it refuses, so too few points or slices leave the filter
    // with an empty mesh, not the previous one.
    if (te::Object::op_Implicit(filter))
        te::MeshFilter::set_sharedMesh(filter, mesh);
}

te::Mesh* PathStrip::BuildMesh(osk::Array* points, te::Transform* space)
{
    te::Mesh* mesh = NewMesh();
    PathCurve* curve = PathCurve::New(points);
    // A spacing that is not positive gives no slice count at all.
    if (!(spacing > 0.0f))
        return mesh;
    const float slices = curve->GetLength() / spacing;
    // Also refuses a length that is not a number (a point at infinity).
    if (!(slices < static_cast<float>(kMaxSlices) + 1.0f))
    {
        te::Debug::LogError(osk::NewString("Path strip refused: more than 32768 slices (polygon length " +
                                           std::to_string(curve->GetLength()) + ", spacing " +
                                           std::to_string(spacing) + ")"));
        return mesh;
    }
    // Dropping the fraction keeps b within kMaxSlices: 32768.9 passes the test above and gives
    // 32768.
    const int32_t b = static_cast<int32_t>(slices);
    // A single slice has nothing to join, and b - 1 would be a zero divisor below.
    if (b < 2)
        return mesh;

    // Slices are even in t, not in distance. A length of 5 with spacing 0.5 gives b = 10 and d =
    // 1/9, hence 20 vertices and 54 indices.
    const float d = 1.0f / static_cast<float>(b - 1);
    // Here up holds angles in units of 90 degrees. The default (0, 1, 0) is a quarter turn about
    // y, which takes a level direction to a level side at right angles to it.
    const te::Quaternion turn = te::Quaternion::Euler(up.x * 90.0f, up.y * 90.0f, up.z * 90.0f);
    const te::Matrix4x4 toLocal = te::Object::op_Implicit(space) ? te::Transform::get_worldToLocalMatrix(space)
                                                                  : te::Matrix4x4::s_Identity;
    osk::Array* vertices = osk::NewArray(Vector3::GetClass(), 2 * b);
    osk::Array* uvs = osk::NewArray(te::Vector2::GetClass(), 2 * b);
    osk::Array* colours = osk::NewArray(te::Color::GetClass(), 2 * b);
    osk::Array* normals = osk::NewArray(Vector3::GetClass(), 2 * b);
    osk::Array* triangles = osk::NewArray(osk::Corlib().int32, 6 * (b - 1));
    StripSlice* slice = NewSlice();
    Vector3 previous = curve->Evaluate(0.0f);
    for (int32_t i = 0; i < b; ++i)
    {
        const float t = d * static_cast<float>(i);
        const Vector3 centre = curve->Evaluate(t);
        // At the first slice previous equals centre and would give no direction, so it looks ahead
        // to the second slice; the others look back.
        const Vector3 direction = i == 0 ? Vector3::Normalize(Vector3::op_Subtraction(curve->Evaluate(d), centre))
                                         : Vector3::Normalize(Vector3::op_Subtraction(centre, previous));
        previous = centre;
        const Vector3 side = te::Quaternion::op_MultiplyPoint(turn, direction);
        const Vector3 half = Vector3::op_Multiply(side, width / 2.0f);
        slice->SetCentre(centre);
        slice->SetEdgeA(Vector3::op_Addition(centre, half));
        slice->SetEdgeB(Vector3::op_Subtraction(centre, half));
        osk::ArrayElements<Vector3>(vertices)[2 * i] = toLocal.MultiplyPoint(slice->GetEdgeA());
        osk::ArrayElements<Vector3>(vertices)[2 * i + 1] = toLocal.MultiplyPoint(slice->GetEdgeB());
        // Switches between 0 and 1 from slice to slice, so the texture runs forwards over one quad
        // and mirrored over the next.
        const float u = static_cast<float>(i % 2);
        osk::ArrayElements<te::Vector2>(uvs)[2 * i] = te::Vector2{u, 0.0f};
        osk::ArrayElements<te::Vector2>(uvs)[2 * i + 1] = te::Vector2{u, 1.0f};
        te::Color colour = accentColour;
        // The two ends skip the random draw. Inside, one draw colours both edges of the slice, so
        // two builds from the same points can differ in colour.
        if (i != 0 && i != b - 1)
            colour = te::Random::get_value() < accentChance ? accentColour : baseColour;
        osk::ArrayElements<te::Color>(colours)[2 * i] = colour;
        osk::ArrayElements<te::Color>(colours)[2 * i + 1] = colour;
    }
    int32_t* index = osk::ArrayElements<int32_t>(triangles);
    for (int32_t l = 0; l < b - 1; ++l)
    {
        const int32_t v = 2 * l;
        // Even vertices lie on edge A, odd ones on edge B. The first quad is 0, 1, 2 and 2, 1, 3;
        // both triangles wind the same way and so face the same side.
        const int32_t quad[6] = {v, v + 1, v + 2, v + 2, v + 1, v + 3};
        for (int32_t j = 0; j < 6; ++j)
            index[6 * l + j] = quad[j];
    }
    te::Mesh::set_vertices(mesh, vertices);
    te::Mesh::set_uv(mesh, uvs);
    te::Mesh::set_triangles(mesh, triangles);
    te::Mesh::set_normals(mesh, normals);
    te::Mesh::set_colors(mesh, colours);
    // Supplies the real normals, as the array set above was never filled. It works from the
    // vertices and triangles, so both must be set by now.
    te::Mesh::RecalculateNormals(mesh);
    return mesh;
}

// Each point keeps its own flag, so a point added later is not covered until the next call.
void PathStrip::SetShowGizmos(bool value)
{
    osk::Array* controls = GetControlPoints();
    for (uint64_t i = 0; controls != nullptr && i < controls->length; ++i)
        osk::ArrayElements<PathControlPoint*>(controls)[i]->showGizmos = value;
    showGizmos = value;
}

void PathStrip::DrawGizmos()
{
    if (!showGizmos)
        return;
    te::Gizmos::set_color(te::Color{0.0f, 0.0f, 1.0f, 1.0f});
    osk::Array* controls = GetControlPoints();
    // Joins each point to the one before it, which shows the control polygon and not the curve.
    for (uint64_t i = 1; controls != nullptr && i < controls->length; ++i)
        te::Gizmos::DrawLine(osk::ArrayElements<PathControlPoint*>(controls)[i - 1]->GetPosition(),
                             osk::ArrayElements<PathControlPoint*>(controls)[i]->GetPosition());
}

PathControlPoint* PathStrip::AddPointAt(Vector3 position)
{
    const int32_t count = static_cast<int32_t>(GetControlPoints()->length);
    PathControlPoint* point = PathControlPoint::Create(PathControlPoint::NameFor(count), position);
    point->SetParent(te::Component::get_transform(this));
    return point;
}

void PathStrip::RemovePoint(PathControlPoint* point)
{
    if (!te::Object::op_Implicit(point))
        return;
    // Must take effect at once, or the search below would still return the point. Removing Point 1
    // of four turns Point 2 and Point 3 into Point 1 and Point 2, so the next name taken from the
    // count is free.
    te::Object::DestroyImmediate(te::Component::get_gameObject(point));
    osk::Array* controls = GetControlPoints();
    for (uint64_t i = 0; controls != nullptr && i < controls->length; ++i)
        te::Object::set_name(te::Component::get_gameObject(osk::ArrayElements<PathControlPoint*>(controls)[i]),
                             PathControlPoint::NameFor(static_cast<int32_t>(i)));
}

void PathStrip::Clear()
{
    te::Transform* self = te::Component::get_transform(this);
    // Removes every child object, whether or not it is a control point. The loop ends because
    // DestroyImmediate takes child 0 away before the count is read again.
    while (te::Transform::get_childCount(self) > 0)
        te::Object::DestroyImmediate(te::Component::get_gameObject(te::Transform::GetChild(self, 0)));
    te::MeshFilter* filter = te::Component::GetComponent<te::MeshFilter>(this);
    if (!te::Object::op_Implicit(filter))
        return;
    te::Mesh* mesh = te::MeshFilter::get_sharedMesh(filter);
    // Empties the shared mesh itself, so any other filter that uses the same mesh loses its shape
    // too.
    if (te::Object::op_Implicit(mesh))
        te::Mesh::Clear(mesh);
}

void PathStrip::OnDrawGizmos()
{
    DrawGizmos();
}

OSK_DEFINE_CLASS(PathStrip, kGameImageName, kGameNamespace)
{
    OSK_FIELD(up);
    OSK_FIELD(width);
    OSK_FIELD(spacing);
    OSK_FIELD(accentChance);
    OSK_FIELD(baseColour);
    OSK_FIELD(accentColour);
    OSK_FIELD(showGizmos);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetControlPoints);
    OSK_METHOD(Build);
    OSK_METHOD(BuildMesh, "points", "space");
    OSK_METHOD(SetShowGizmos, "value");
    OSK_METHOD(DrawGizmos);
    OSK_METHOD(AddPointAt, "position");
    OSK_METHOD(RemovePoint, "point");
    OSK_METHOD(Clear);
    OSK_MESSAGE(OnDrawGizmos);
}
} // namespace Game
