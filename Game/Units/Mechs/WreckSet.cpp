/*
 * Places a destroyed mech's wreck as three pooled effects and times the life of the set itself.
 * SpawnWreck runs on the prefab, which supplies the two wreck lists, while OnEnable and Update run
 * the lifetime clock on a spawned copy.
 */
#include "Game/Units/Mechs/WreckSet.h"
#include <string>
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game
{
namespace
{
osk::Class* EffectArrayClass()
{
    return osk::GetArrayClass(PooledEffect::GetClass(), 1);
}

// The list's entry at index, null (and logged) when the index is outside it.
PooledEffect* WreckAt(osk::Array* wrecks, int32_t index, const char* what)
{
    // The null test comes first because length is read from the array. An index equal to the
    // length is already outside: a list of 2 accepts 0 and 1.
    if (wrecks == nullptr || index < 0 || static_cast<uintptr_t>(index) >= wrecks->length)
    {
        TevraEngine::Debug::LogError(
            osk::NewString(("No " + std::string(what) + " wreck at index " + std::to_string(index)).c_str()));
        return nullptr;
    }
    return osk::ArrayElements<PooledEffect*>(wrecks)[index];
}
} // namespace

void WreckSet::Ctor()
{
    PooledEffect::Ctor();
    // Empty arrays instead of null, so a set without content has lists of length zero and each
    // lookup ends in the logged branch.
    chassisWrecks = osk::NewArray(PooledEffect::GetClass(), 0);
    weaponWrecks = osk::NewArray(PooledEffect::GetClass(), 0);
    lifetime = 1.0f;
    elapsed = 0.0f;
}

void WreckSet::OnEnable()
{
    // A copy reused from the pool still holds the time of its last life; without this reset it
    // would start with part of its lifetime spent.
    elapsed = 0.0f;
}

void WreckSet::Update()
{
    AdvanceLifetime(elapsed, lifetime);
}

WreckSet* WreckSet::SpawnWreck(int32_t chassisIndex, int32_t weaponIndex, TevraEngine::Vector3 position,
                               TevraEngine::Quaternion rotation, TevraEngine::Quaternion weaponRotation)
{
    // The cast relies on Spawn returning a copy of the prefab it was given, here this WreckSet.
    auto* copy = static_cast<WreckSet*>(PooledEffect::Spawn(this, position, rotation));
    PooledEffect::Spawn(WreckAt(chassisWrecks, chassisIndex, "chassis"), position, rotation);
    // Uses the weapon's own rotation, since the turret may have faced another way than the
    // chassis.
    PooledEffect::Spawn(WreckAt(weaponWrecks, weaponIndex, "weapon"), position, weaponRotation);
    return copy;
}

OSK_DEFINE_CLASS(WreckSet, kGameImageName, kGameNamespace)
{
    OSK_FIELD(chassisWrecks, osk::TypeIs(&EffectArrayClass));
    OSK_FIELD(weaponWrecks, osk::TypeIs(&EffectArrayClass));
    OSK_FIELD(lifetime);
    OSK_FIELD(elapsed);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(OnEnable);
    OSK_MESSAGE(Update);
    OSK_METHOD(SpawnWreck, "chassisIndex", "weaponIndex", "position", "rotation", "weaponRotation");
}
} // namespace Game
