/*
 * Gives the spawn point kinds their shared parts: choosing the next list entry, scattering a
 * position and making a transform to hold the answer. NextPoint turns a point array into a length,
 * lets NextIndex choose the entry, then checks that the entry holds a live object. The turn is
 * kept by the caller, whose nextIndex is passed by reference and changed in place.
 */
#include "Game/Units/Spawning/SpawnPoint.h"
#include <algorithm>
#include <string>
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game
{
namespace
{
void Warn(SpawnPoint* point, const std::string& what)
{
    TevraEngine::Debug::LogWarning(
        osk::NewString("Spawn point " + osk::ToUtf8(TevraEngine::Object::get_name(point)) + what));
}
} // namespace

void SpawnPoint::Ctor()
{
    BehaviourBase::Ctor();
}

// Each axis is drawn independently, so the offsets fill a square: radius 2 gives x and z from -2
// to 2, with corners about 2.83 away.
TevraEngine::Vector3 SpawnPoint::RandomOffset(float radius)
{
    const float x = TevraEngine::Random::Range(-radius, radius);
    const float z = TevraEngine::Random::Range(-radius, radius);
    return TevraEngine::Vector3{x, 0.0f, z};
}

int32_t SpawnPoint::NextIndex(bool randomOrder, int32_t& nextIndex, int32_t length)
{
    if (length <= 0)
        return -1;
    // A random pick leaves nextIndex alone, so switching back to order resumes the old turn.
    if (randomOrder)
        return TevraEngine::Random::RangeInt(0, length);
    // Kept within the list, so a stored negative or a long run never leaves it (or overflows).
    const int32_t index = (nextIndex % length + length) % length;
    // With length 3, a stored 2 answers 2 and becomes 3, and the next call answers 0; a stored -1
    // answers 2.
    nextIndex = index + 1;
    return index;
}

TevraEngine::Transform* SpawnPoint::NextPoint(osk::Array* points, bool randomOrder, int32_t& nextIndex)
{
    const uint64_t length = points != nullptr ? points->length : 0;
    // The length is capped before narrowing, as a larger value would not fit the int32_t
    // parameter.
    const int32_t index =
        NextIndex(randomOrder, nextIndex, static_cast<int32_t>(std::min<uint64_t>(length, INT32_MAX)));
    if (index < 0)
    {
        Warn(this, " has no points; nothing spawns");
        return nullptr;
    }
    // The turn has already moved past this entry, so in order mode an empty one costs a single
    // request and the next call tries its successor.
    TevraEngine::Transform* point = osk::ArrayElements<TevraEngine::Transform*>(points)[index];
    if (!TevraEngine::Object::op_Implicit(point))
    {
        Warn(this, " has no point at entry " + std::to_string(index) + "; nothing spawns");
        return nullptr;
    }
    return point;
}

osk::Class* SpawnPoint::PointArrayClass()
{
    return osk::GetArrayClass(TevraEngine::Transform::GetClass(), 1);
}

TevraEngine::Transform* SpawnPoint::CreateTransform(const char* name)
{
    auto* object = static_cast<TevraEngine::GameObject*>(osk::AllocateObject(TevraEngine::GameObject::GetClass()));
    // The constructor has to run on the allocated object before its transform is asked for.
    TevraEngine::GameObject::CtorWithName(object, osk::NewString(name));
    return TevraEngine::GameObject::get_transform(object);
}

OSK_DEFINE_CLASS(SpawnPoint, kGameImageName, kGameNamespace)
{
    d.Abstract();
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_ABSTRACT(GetSpawnTransform);
    OSK_METHOD(RandomOffset, "radius");
}
} // namespace Game
