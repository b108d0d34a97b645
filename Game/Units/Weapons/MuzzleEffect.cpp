/*
 * Checks effect and muzzle in one place, so that callers such as BarrelRecoil and MuzzleFlash can
 * pass on whatever GetMuzzle returns.
 */
#include "Game/Units/Weapons/MuzzleEffect.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void SpawnAtMuzzle(PooledEffect* effect, TevraEngine::Transform* muzzle)
{
    if (!TevraEngine::Object::op_Implicit(effect) || !TevraEngine::Object::op_Implicit(muzzle))
        return;
    PooledEffect::Spawn(effect, TevraEngine::Transform::get_position(muzzle), TevraEngine::Transform::get_rotation(muzzle));
}
} // namespace Game
