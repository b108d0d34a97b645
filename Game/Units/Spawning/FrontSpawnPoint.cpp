/*
 * Picks, at each request, the spawn zone that carries the owner's tag and lies nearest the target,
 * and asks it for a spot facing that target. Start calls FindWorld to fill zones and, where a
 * ScreenLayout is found, target. GetSpawnTransform reads both, so a request made before FindWorld
 * has run finds no zone.
 */
#include "Game/Units/Spawning/FrontSpawnPoint.h"
#include <limits>
#include "Game/Screens/Menus/ScreenLayout.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Spawning/SpawnZone.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void FrontSpawnPoint::Ctor()
{
    SpawnPoint::Ctor();
}

void FrontSpawnPoint::FindWorld()
{
    // Units come in facing the view's centre; a scene without one keeps the target it set.
    if (ScreenLayout* view = ScreenLayout::FindTaggedComponent())
        target = view;
    // The list is a snapshot: a zone added to the scene later is not considered until FindWorld
    // runs again.
    zones = SpawnZone::FindAll();
}

te::Transform* FrontSpawnPoint::GetSpawnTransform()
{
    if (!te::Object::op_Implicit(ownerObject.Get()) || !te::Object::op_Implicit(target.Get()))
    {
        te::Debug::LogWarning(osk::NewString("Front spawn point " + osk::ToUtf8(te::Object::get_name(this)) +
                                             " has no owner or no target; nothing spawns"));
        return nullptr;
    }
    osk::String* tag = te::Component::get_tag(ownerObject);
    const te::Vector3 aim = te::Transform::get_position(te::Component::get_transform(target));
    SpawnZone* best = nullptr;
    // Infinity lets the first matching zone win at any finite distance, and the strict comparison
    // below keeps the earlier zone on a tie: distances 8, 5, 5 choose the second.
    float bestDistance = std::numeric_limits<float>::infinity();
    const uint64_t count = zones != nullptr ? zones->length : 0;
    for (uint64_t i = 0; i < count; ++i)
    {
        SpawnZone* zone = osk::ArrayElements<SpawnZone*>(zones)[i];
        // A zone destroyed since the snapshot is still in the array and is passed over by the
        // first test.
        if (!te::Object::op_Implicit(zone) || !osk::StringEquals(te::Component::get_tag(zone), tag))
            continue;
        const float distance = te::Vector3::Distance(aim, zone->GetPosition());
        if (distance < bestDistance)
        {
            best = zone;
            bestDistance = distance;
        }
    }
    if (best == nullptr)
    {
        te::Debug::LogWarning(osk::NewString("Front spawn point " + osk::ToUtf8(te::Object::get_name(this)) +
                                             " finds no spawn zone tagged " + osk::ToUtf8(tag) + "; nothing spawns"));
        return nullptr;
    }
    // The height difference is dropped so that units stay level: aim (10, 3, 4) seen from (4, 0,
    // 4) gives the direction (6, 0, 0).
    const te::Vector3 from = best->GetPosition();
    return best->FaceDirection(te::Vector3{aim.x - from.x, 0.0f, aim.z - from.z});
}

void FrontSpawnPoint::Start()
{
    FindWorld();
}

OSK_DEFINE_CLASS(FrontSpawnPoint, kGameImageName, kGameNamespace)
{
    OSK_FIELD(ownerObject);
    OSK_FIELD(target);
    OSK_FIELD(zones, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&SpawnZone::ArrayClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetSpawnTransform, osk::kVirtual);
    OSK_METHOD(FindWorld);
    OSK_MESSAGE(Start);
}
} // namespace Game
