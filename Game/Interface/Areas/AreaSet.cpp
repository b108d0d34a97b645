/*
 * Keeps a list of area sources and turns it into the alpha of a mask mesh. Start takes the mesh's
 * arrays and builds the mask once; after that Update moves the set toward its target and rebuilds
 * only when the dirty flag is up. Sources are asked for centre and radius anew in each query and
 * rebuild, so nothing about them is cached. The point query works from the list alone and needs
 * neither mesh nor target.
 */
#include "Game/Interface/Areas/AreaSet.h"
#include <algorithm>
#include <cmath>
#include "Game/Battle/Commanders/IntConversion.h"
#include "Game/Screens/Menus/ScreenLayout.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Gizmos.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
using TevraEngine::Color;
using TevraEngine::Vector3;

namespace
{
osk::Class* SourceListClass()
{
    // Used both to create the list and to declare the field's type, so the two agree.
    return osk::GetListClass(IAreaSource::GetClass());
}

osk::Class* ColourArrayClass()
{
    return osk::GetArrayClass(Color::GetClass(), 1);
}

osk::Class* VertexArrayClass()
{
    return osk::GetArrayClass(Vector3::GetClass(), 1);
}

IAreaSource* SourceAt(osk::ListObject* list, int32_t index)
{
    // The list stores references, so the element address points to a pointer and is read through
    // once.
    return *static_cast<IAreaSource**>(osk::ListElementAddress(list, index));
}

float Sign(float value)
{
    // Zero counts as positive. MoveToward asks only for offsets longer than a step, so that case
    // does not arise there.
    return value >= 0.0f ? 1.0f : -1.0f;
}

Vector3 Centre(IAreaSource* source)
{
    return osk::CallVirtual<&IAreaSource::GetCentre>(source);
}

float Radius(IAreaSource* source)
{
    return osk::CallVirtual<&IAreaSource::GetRadius>(source);
}
} // namespace

void AreaSet::Ctor()
{
    BehaviourBase::Ctor();
    baseColour = Color{0.0f, 0.0f, 0.0f, 1.0f};
    falloff = 1.0f;
    sources = osk::NewList(SourceListClass());
    dirty = false;
}

AreaSet* AreaSet::Find()
{
    return TevraEngine::Object::FindObjectOfType<AreaSet>();
}

void AreaSet::AddSource(IAreaSource* source)
{
    // Lets a source join even when the list is not there yet.
    if (sources == nullptr)
        sources = osk::NewList(SourceListClass());
    // Adding does not raise the dirty flag. A caller that needs the mask redrawn at once calls
    // MarkDirty as well; the same holds for RemoveSource.
    osk::ListAdd(sources, &source);
}

bool AreaSet::RemoveSource(IAreaSource* source)
{
    for (int32_t i = 0; sources != nullptr && i < sources->size; ++i)
    {
        if (SourceAt(sources, i) == source)
        {
            // Removal shifts the later entries down, which is harmless because the loop ends here.
            // A source added twice needs two removals.
            osk::ListRemoveAt(sources, i);
            return true;
        }
    }
    return false;
}

void AreaSet::MarkDirty()
{
    dirty = true;
}

bool AreaSet::IsInsideAny(Vector3 point)
{
    for (int32_t i = 0; sources != nullptr && i < sources->size; ++i)
    {
        IAreaSource* source = SourceAt(sources, i);
        const Vector3 d = Vector3::op_Subtraction(point, Centre(source));
        const float radius = Radius(source);
        // Compares squares to avoid a root. The edge is outside: for radius 5, a point at (3, 0,
        // 4) from the centre gives 25 < 25, which is false.
        if (Vector3::Dot(d, d) < radius * radius)
            return true;
    }
    return false;
}

void AreaSet::Initialise()
{
    // A target that was set beforehand wins; the tagged screen layout is only the fallback, and
    // without either the set stays where it is.
    if (!TevraEngine::Object::op_Implicit(followTarget))
    {
        if (ScreenLayout* view = ScreenLayout::FindTaggedComponent())
            followTarget = view->GetTransform();
    }
    // A set without a filter still answers IsInsideAny; it just has no mask to draw.
    if (TevraEngine::Object::op_Implicit(meshFilter))
    {
        mesh = TevraEngine::MeshFilter::get_mesh(meshFilter);
        vertices = TevraEngine::Mesh::get_vertices(mesh);
        colours = TevraEngine::Mesh::get_colors(mesh);
    }
    // Called directly, not through the dirty flag, so the first mask exists before the first
    // Update. Without a mesh filter it returns at once because both arrays are null.
    Rebuild();
}

void AreaSet::Follow()
{
    // A step that is not positive would move the mask without bound: it then stays put.
    if (TevraEngine::Object::op_Implicit(followTarget) && gridStep > 0.0f)
    {
        const Vector3 d = Vector3::op_Subtraction(TevraEngine::Transform::get_position(followTarget), GetPosition());
        const float ax = std::fabs(d.x);
        const float az = std::fabs(d.z);
        // Each axis moves by whole steps toward the target; z was measured before the x move,
        // which does not change it.
        const float moves[2] = {MoveToward(d.x, ax), MoveToward(d.z, az)};
        // Height is left alone: the mask follows in x and z only.
        if (moves[0] != 0.0f || moves[1] != 0.0f)
        {
            Vector3 position = GetPosition();
            position.x += moves[0];
            position.z += moves[1];
            SetPosition(position);
            dirty = true;
        }
    }
    if (dirty)
    {
        // Cleared before the rebuild, so a mark raised by a source while it is being asked for its
        // centre or radius is kept for the next frame.
        dirty = false;
        Rebuild();
    }
}

float AreaSet::MoveToward(float offset, float distance)
{
    if (!(distance > gridStep))
        return 0.0f;
    // Truncation leaves less than about one step to go. With gridStep 2 and offset -5, the
    // distance 5 / 2 = 2.5 becomes 2 steps, so the move is -4 and 1 unit remains.
    return Sign(offset) * gridStep * static_cast<float>(TruncateToInt(distance / gridStep));
}

void AreaSet::Rebuild()
{
    if (colours == nullptr || vertices == nullptr)
        return;
    Color* colour = osk::ArrayElements<Color>(colours);
    const Vector3* offset = osk::ArrayElements<Vector3>(vertices);
    // A mesh whose colour channel is shorter than its vertex list is only partly masked rather
    // than read past its end.
    const int64_t count = std::min<int64_t>(colours->length, vertices->length);
    // Every colour goes back to the base first, since the loop below only ever lowers alpha.
    // Without this reset, places an area has left would stay clear.
    for (int64_t k = 0; k < static_cast<int64_t>(colours->length); ++k)
        colour[k] = baseColour;
    const Vector3 origin = GetPosition();
    const float inverseFalloff = 1.0f / falloff;
    for (int32_t i = 0; sources != nullptr && i < sources->size; ++i)
    {
        IAreaSource* source = SourceAt(sources, i);
        const Vector3 c = Centre(source);
        const float r = Radius(source);
        // Skips a source whose bounding square cannot overlap the mask's. halfExtent must
        // therefore cover the mesh's reach in x and z, or areas near its rim would be left out.
        if (!(std::fabs(c.x - origin.x) < r + halfExtent && std::fabs(c.z - origin.z) < r + halfExtent))
            continue;
        for (int64_t k = 0; k < count; ++k)
        {
            const Vector3 w = Vector3::op_Addition(origin, offset[k]);
            // A vertex already at alpha 0 cannot get lower, and one outside the source's square is
            // at least r away, where the alpha would be the base value. Both skip the costlier
            // distance.
            if (!(colour[k].a > 0.0f) || !(std::fabs(w.x - c.x) < r) || !(std::fabs(w.z - c.z) < r))
                continue;
            const float distance = Vector3::Distance(c, w);
            // t runs from 0 at r - falloff to 1 at r. With r 10, falloff 2 and base alpha 0.8, a
            // vertex at distance 9 gets t = 0.5 and alpha 0.4. The distance includes height, so a
            // centre far above or below the mask clears a smaller patch.
            const float t = (distance - (r - falloff)) * inverseFalloff;
            const float alpha = t < 0.0f ? 0.0f : (t > 1.0f ? baseColour.a : baseColour.a * t);
            if (alpha < colour[k].a)
                colour[k].a = alpha;
        }
    }
    // The array is a working copy: nothing changes on screen until it is handed back to the mesh.
    if (TevraEngine::Object::op_Implicit(mesh))
        TevraEngine::Mesh::set_colors(mesh, colours);
}

void AreaSet::DrawGizmos()
{
    TevraEngine::Gizmos::set_color(Color{0.0f, 1.0f, 0.0f, 1.0f});
    // The flat square is the same one Rebuild uses to skip sources, so it shows whether halfExtent
    // fits the mesh.
    TevraEngine::Gizmos::DrawWireCube(GetPosition(), Vector3{2.0f * halfExtent, 0.0f, 2.0f * halfExtent});
}

void AreaSet::Start()
{
    Initialise();
}

void AreaSet::Update()
{
    Follow();
}

void AreaSet::OnDrawGizmos()
{
    DrawGizmos();
}

OSK_DEFINE_CLASS(AreaSet, kGameImageName, kGameNamespace)
{
    OSK_FIELD(meshFilter);
    OSK_FIELD(followTarget);
    OSK_FIELD(gridStep);
    OSK_FIELD(baseColour);
    OSK_FIELD(falloff);
    OSK_FIELD(halfExtent);
    OSK_FIELD(mesh, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(colours, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&ColourArrayClass));
    OSK_FIELD(vertices, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&VertexArrayClass));
    OSK_FIELD(sources, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&SourceListClass));
    OSK_FIELD(dirty, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Find);
    OSK_METHOD(AddSource, "source");
    OSK_METHOD(RemoveSource, "source");
    OSK_METHOD(MarkDirty);
    OSK_METHOD(IsInsideAny, "point");
    OSK_METHOD(Initialise);
    OSK_METHOD(Follow);
    OSK_METHOD(Rebuild);
    OSK_METHOD(DrawGizmos);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
    OSK_MESSAGE(OnDrawGizmos);
}
} // namespace Game
