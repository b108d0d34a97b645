/*
 * Switches a mech's parts, objects and collider together as it enters or leaves the revealed
 * areas. Two paths lead to SetVisible: Poll, which acts only when the answer differs from visible,
 * and Refresh, which applies the answer even when it is unchanged, because newly assembled parts
 * have not been switched yet.
 */
#include "Game/Units/Battlefield/MechVisibility.h"
#include "Game/Units/Mechs/ChassisPart.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Mechs/MechPart.h"
#include "Game/Units/Battlefield/RevealedAreaTest.h"
#include "Game/Units/Weapons/WeaponBase.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void MechVisibility::Ctor()
{
    BehaviourBase::Ctor();
}

void MechVisibility::SetVisible(bool value)
{
    visible = value;
    if (te::Object::op_Implicit(unit.Get()))
    {
        if (te::Object::op_Implicit(unit->weapon.Get()))
            osk::CallVirtual<&MechPart::SetShown>(static_cast<MechPart*>(unit->weapon.Get()), value);
        if (te::Object::op_Implicit(unit->chassis.Get()))
            osk::CallVirtual<&MechPart::SetShown>(static_cast<MechPart*>(unit->chassis.Get()), value);
    }
    // The objects and the collider are switched even when there is no unit.
    SetObjectsShown(objects, value);
    if (te::Object::op_Implicit(unitCollider.Get()))
        te::Collider::set_enabled(unitCollider, value);
}

void MechVisibility::Refresh(Mech* mech)
{
    if (!te::Object::op_Implicit(mech))
        return;
    SetVisible(InsideRevealedArea(areaSet, mech->GetPosition()));
}

void MechVisibility::Poll()
{
    if (!TickEvery(kVisibilityPollInterval) || !te::Object::op_Implicit(unit.Get()))
        return;
    // The answer differs from visible here, so the negated flag is the answer.
    if (InsideRevealedArea(areaSet, unit->GetPosition()) != visible)
        SetVisible(!visible);
}

void MechVisibility::Start()
{
    if (!te::Object::op_Implicit(unit.Get()))
        return;
    // The Refresh after subscribing covers a mech that was assembled before this ran.
    unit->Assembled.Subscribe<&MechVisibility::Refresh>(this);
    Refresh(unit);
}

void MechVisibility::Update()
{
    Poll();
}

OSK_DEFINE_CLASS(MechVisibility, kGameImageName, kGameNamespace)
{
    OSK_FIELD(unit);
    OSK_FIELD(unitCollider);
    OSK_FIELD(objects, osk::TypeIs(&GameObjectArrayType));
    OSK_FIELD(visible, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(areaSet, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetVisible, "value");
    OSK_METHOD(Refresh, "mech");
    OSK_METHOD(Poll);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
}
} // namespace Game
