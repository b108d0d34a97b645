/*
 * Resolves one instant attack, from checking the target to dealing the damage. A bad target is
 * logged as an error, while an ordinary miss returns false silently; in both cases hitDistance is
 * left as it was. BeamWeapon and HitscanGun rely on the result to decide whether the shot counts.
 */
#include "Game/Units/Weapons/InstantHit.h"
#include <string>
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Ray.h"
#include "ScriptApi/PhysicsModule/Collider.h"

namespace Game
{
using TevraEngine::Vector3;

namespace
{
// The weapon's name goes into the message so that the wrongly set up object can be found in the
// scene.
void Refuse(WeaponBase* weapon, const char* why)
{
    std::string text = "Weapon ";
    text += osk::ToUtf8(TevraEngine::Object::get_name(weapon));
    text += ": ";
    text += why;
    text += "; it does not fire";
    TevraEngine::Debug::LogError(osk::NewString(text));
}
} // namespace

bool InstantHit(WeaponBase* weapon, CombatUnit* target, float& hitDistance)
{
    if (!TevraEngine::Object::op_Inequality(target, nullptr))
    {
        Refuse(weapon, "no target to fire at");
        return false;
    }
    auto* collider = TevraEngine::Component::GetComponent<TevraEngine::Collider>(target);
    if (collider == nullptr)
    {
        Refuse(weapon, "its target has no collider to hit");
        return false;
    }
    TevraEngine::Ray ray{};
    // A weapon at (2, 0, 5) casts from (2, 1, 5); the distance returned is measured from that
    // raised point.
    ray.Ctor(Vector3::op_Addition(weapon->GetPosition(), Vector3{0.0f, 1.0f, 0.0f}), weapon->GetForward());
    TevraEngine::RaycastHit hit{};
    if (!TevraEngine::Collider::Raycast(collider, ray, hit, weapon->range))
        return false;
    // The damage is dealt before the caller raises Shot, so listeners to Shot see the target
    // already hit.
    osk::CallVirtual<&CombatUnit::TakeDamage>(target, weapon->ownerSerial, weapon->GetDamage(),
                                              TevraEngine::RaycastHit::get_hitPoint(&hit));
    hitDistance = TevraEngine::RaycastHit::get_hitDistance(&hit);
    return true;
}
} // namespace Game
