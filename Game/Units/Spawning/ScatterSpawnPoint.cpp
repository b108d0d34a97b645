/*
 * Picks one of the listed points through NextPoint, shifts its position by RandomOffset and writes
 * the result onto a single reusable transform, which is the answer. Because each successful
 * request overwrites that transform, a caller has to read the pose before asking again. The
 * transform is made in Start, or by the first successful request if that comes earlier.
 */
#include "Game/Units/Spawning/ScatterSpawnPoint.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Gizmos.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void ScatterSpawnPoint::Ctor()
{
    SpawnPoint::Ctor();
}

void ScatterSpawnPoint::CreateSpawnTransform()
{
    spawnTransform = CreateTransform(kSpawnTransformName);
}

te::Transform* ScatterSpawnPoint::GetSpawnTransform()
{
    te::Transform* point = NextPoint(points, randomOrder, nextIndex);
    // Leaving here makes no transform and keeps the last pose untouched; NextPoint has already
    // logged the reason.
    if (point == nullptr)
        return nullptr;
    if (!te::Object::op_Implicit(spawnTransform.Get()))
        CreateSpawnTransform();
    const te::Vector3 centre = te::Transform::get_position(point);
    const te::Vector3 offset = RandomOffset(radius);
    // Only x and z are scattered, so the height stays the point's: centre (10, 1, 5) with offset
    // (-1.5, 0, 0.5) gives (8.5, 1, 5.5).
    te::Transform::set_position(spawnTransform, te::Vector3{centre.x + offset.x, centre.y, centre.z + offset.z});
    te::Transform::set_rotation(spawnTransform, te::Transform::get_rotation(point));
    return spawnTransform;
}

void ScatterSpawnPoint::DrawGizmo()
{
    te::Gizmos::set_color(te::Color{1.0f, 0.92156863f, 0.015686275f, 1.0f});
    // Reads the list directly, since NextPoint could advance nextIndex and warn on every redraw.
    const uint64_t count = points != nullptr ? points->length : 0;
    for (uint64_t i = 0; i < count; ++i)
    {
        te::Transform* point = osk::ArrayElements<te::Transform*>(points)[i];
        if (te::Object::op_Implicit(point))
            te::Gizmos::DrawWireSphere(te::Transform::get_position(point), radius);
    }
}

void ScatterSpawnPoint::Start()
{
    if (!te::Object::op_Implicit(spawnTransform.Get()))
        CreateSpawnTransform();
}

void ScatterSpawnPoint::OnDrawGizmos()
{
    DrawGizmo();
}

OSK_DEFINE_CLASS(ScatterSpawnPoint, kGameImageName, kGameNamespace)
{
    OSK_FIELD(radius);
    OSK_FIELD(points, osk::TypeIs(&SpawnPoint::PointArrayClass));
    OSK_FIELD(randomOrder);
    OSK_FIELD(nextIndex);
    OSK_FIELD(spawnTransform, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetSpawnTransform, osk::kVirtual);
    OSK_METHOD(CreateSpawnTransform);
    OSK_METHOD(DrawGizmo);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(OnDrawGizmos);
}
} // namespace Game
