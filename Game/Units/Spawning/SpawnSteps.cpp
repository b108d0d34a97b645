/*
 * Turns a spawner's request into a pose and then into an effect or a mech, stopping at the first
 * step that yields nothing. AskSpawnTransform resolves the pose for both PlayArrival and
 * SpawnMechAtPoint, while SpawnMechCopy also serves a caller that already has a pose. Null is the
 * failure signal throughout, and a null spot is passed on without a second message.
 */
#include "Game/Units/Spawning/SpawnSteps.h"
#include <string>
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void LogSpawnerError(te::Component* spawner, const char* what)
{
    te::Debug::LogError(osk::NewString(osk::ToUtf8(te::Object::get_name(spawner)) + ": " + what));
}

te::Transform* AskSpawnTransform(te::Component* spawner, SpawnPoint* point)
{
    if (!te::Object::op_Implicit(point))
    {
        LogSpawnerError(spawner, "has no spawn point; nothing spawns");
        return nullptr;
    }
    // A point with nothing to offer has said so itself.
    te::Transform* spot = osk::CallVirtual<&SpawnPoint::GetSpawnTransform>(point);
    // A destroyed transform is not a null pointer, so it is turned into one here and callers can
    // compare with nullptr.
    return te::Object::op_Implicit(spot) ? spot : nullptr;
}

ArrivalEffect* PlayArrival(te::Component* spawner, SpawnPoint* point, ArrivalEffect* effectPrefab)
{
    // Checked before the point is asked, so a missing prefab does not use up a turn of an ordered
    // point list.
    if (!te::Object::op_Implicit(effectPrefab))
    {
        LogSpawnerError(spawner, "has no arrival effect; nothing spawns");
        return nullptr;
    }
    te::Transform* spot = AskSpawnTransform(spawner, point);
    if (spot == nullptr)
        return nullptr;
    ArrivalEffect* effect =
        ArrivalEffect::Spawn(effectPrefab, te::Transform::get_position(spot), te::Transform::get_rotation(spot));
    if (effect == nullptr)
        LogSpawnerError(spawner, "got no arrival effect from the pool; nothing spawns");
    return effect;
}

Mech* SpawnMechCopy(te::Component* spawner, Mech* prefab, te::Vector3 position, te::Quaternion rotation)
{
    if (!te::Object::op_Implicit(prefab))
    {
        LogSpawnerError(spawner, "has no unit prefab; nothing spawns");
        return nullptr;
    }
    Mech* unit = prefab->SpawnCopy(position, rotation);
    if (unit == nullptr)
        LogSpawnerError(spawner, "got no unit from the pool");
    return unit;
}

Mech* SpawnMechAtPoint(te::Component* spawner, Mech* prefab, SpawnPoint* point)
{
    te::Transform* spot = AskSpawnTransform(spawner, point);
    if (spot == nullptr)
        return nullptr;
    // Position and rotation are read out at once, since a scatter point or a zone moves the same
    // transform on its next request.
    return SpawnMechCopy(spawner, prefab, te::Transform::get_position(spot), te::Transform::get_rotation(spot));
}
} // namespace Game
