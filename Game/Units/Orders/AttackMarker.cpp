/*
 * Answers whether a unit is marked for attack by looking for a marker component on it or below it
 * and reading the marker's flag.
 */
#include "Game/Units/Orders/AttackMarker.h"
#include "Game/Units/Mechs/CombatUnit.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void AttackMarker::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    attackOnDrop = true;
}

bool AttackMarker::IsMarked(CombatUnit* unit)
{
    if (!te::Object::op_Implicit(unit))
        return false;
    // Just the one marker this lookup returns counts: if its flag is off, a second marker deeper
    // down is not consulted.
    AttackMarker* mark = te::Component::GetComponentInChildren<AttackMarker>(unit);
    return te::Object::op_Implicit(mark) && mark->attackOnDrop;
}

OSK_DEFINE_CLASS(AttackMarker, kGameImageName, kGameNamespace)
{
    OSK_FIELD(attackOnDrop);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(IsMarked, "unit");
}
} // namespace Game
