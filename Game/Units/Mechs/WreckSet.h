#pragma once
// Game.WreckSet: the wreck of a destroyed mech, placed with the wrecks of its chassis and weapon
// (chosen by their catalogue indices); the set goes back to the pool after its lifetime, each
// part wreck after its own.
#include <cstdint>
#include "Game/Units/Effects/PooledEffect.h"

namespace Game
{
struct WreckSet : PooledEffect
{
    OSK_CLASS(PooledEffect);

    osk::Ref<osk::Array> chassisWrecks; // PooledEffect[]
    osk::Ref<osk::Array> weaponWrecks;  // PooledEffect[]
    float lifetime;
    float elapsed;

    void Ctor();
    void OnEnable();
    void Update();
    // Spawns this set at the pose, the chassis wreck at the pose and the weapon wreck at the
    // position with weaponRotation; returns the set's copy. An index outside its list is logged
    // and that part wreck left out.
    WreckSet* SpawnWreck(int32_t chassisIndex, int32_t weaponIndex, TevraEngine::Vector3 position,
                         TevraEngine::Quaternion rotation, TevraEngine::Quaternion weaponRotation);
};
} // namespace Game
