/*
 * Fires a weapon's muzzles one after another, with as many shots as there are muzzles. The caller
 * keeps the state: BeginVolley sets it up, DueVolleyShot is polled for the next muzzle, and
 * CountVolleyShot must follow each shot, since polling alone does not lower volleyLeft.
 */
#include "Game/Units/Volley.h"
#include <string>
#include "Game/Units/MuzzleList.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
bool BeginVolley(WeaponBase* weapon, osk::Array* muzzles, int32_t& shotIndex, int32_t& volleyLeft)
{
    const int32_t count = MuzzleCount(muzzles);
    if (count == 0)
    {
        TevraEngine::Debug::LogError(osk::NewString("Weapon " + osk::ToUtf8(TevraEngine::Object::get_name(weapon)) +
                                                    ": no muzzles to launch from; it does not fire"));
        return false;
    }
    volleyLeft = count;
    // A random first muzzle varies the order. With 3 muzzles and a start of 2, the counted shots
    // use the indices 2, 3 and 4.
    shotIndex = TevraEngine::Random::RangeInt(0, count);
    osk::CallVirtual<&WeaponBase::StartCooldown>(weapon);
    return true;
}

TevraEngine::Transform* DueVolleyShot(osk::Array* muzzles, float shotInterval, int32_t shotIndex,
                                      int32_t& volleyLeft, float& shotTimer)
{
    if (volleyLeft <= 0)
        return nullptr;
    shotTimer -= TevraEngine::Time::get_deltaTime();
    if (shotTimer > 0.0f)
        return nullptr;
    // The timer is set, not added to, so a long frame yields one shot and its excess time is
    // dropped.
    shotTimer = shotInterval;
    TevraEngine::Transform* muzzle = MuzzleAt(muzzles, shotIndex);
    if (!TevraEngine::Object::op_Inequality(muzzle, nullptr))
    {
        // A missing muzzle cancels the rest of the volley.
        volleyLeft = 0;
        return nullptr;
    }
    return muzzle;
}

void CountVolleyShot(WeaponBase* weapon, int32_t& shotIndex, int32_t& volleyLeft)
{
    weapon->RaiseShot();
    ++shotIndex;
    --volleyLeft;
}
} // namespace Game
