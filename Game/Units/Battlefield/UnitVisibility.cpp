/*
 * Switches a unit's objects and collider together, according to whether the unit stands inside a
 * revealed area. Enabling applies the answer through Refresh whatever the stored flag says, while
 * Poll compares the answer with that flag and acts only on a difference. Changes go through the
 * runtime's virtual dispatch, so a derived class can add its own switching without touching the
 * tests.
 */
#include "Game/Units/Battlefield/UnitVisibility.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Mechs/MechPart.h"
#include "Game/Units/Battlefield/RevealedAreaTest.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void UnitVisibility::Ctor()
{
    BehaviourBase::Ctor();
}

void UnitVisibility::SetVisible(bool value)
{
    // Poll compares against this flag, so an override of SetVisible has to call this method or the
    // flag goes stale.
    visible = value;
    SetObjectsShown(objects, value);
    if (te::Object::op_Implicit(unitCollider.Get()))
        te::Collider::set_enabled(unitCollider, value);
}

te::Vector3 UnitVisibility::UnitPosition()
{
    if (te::Object::op_Implicit(unit.Get()))
        return unit->GetPosition();
    return GetPosition();
}

void UnitVisibility::Refresh()
{
    // SetVisible is not a C++ virtual: a plain call would bind to this class and skip an override,
    // hence CallVirtual.
    osk::CallVirtual<&UnitVisibility::SetVisible>(this, InsideRevealedArea(areaSet, UnitPosition()));
}

void UnitVisibility::Poll()
{
    if (!TickEvery(kVisibilityPollInterval))
        return;
    if (InsideRevealedArea(areaSet, UnitPosition()) != visible)
        osk::CallVirtual<&UnitVisibility::SetVisible>(this, !visible);
}

void UnitVisibility::OnUnitRemoved(CombatUnit*)
{
    osk::CallVirtual<&UnitVisibility::SetVisible>(this, false);
}

void UnitVisibility::CollectRenderers()
{
    objects = RendererObjectsInChildren(this);
}

void UnitVisibility::OnEnable()
{
    Refresh();
}

void UnitVisibility::Start()
{
    // Start runs once, after the first OnEnable, so a pooled unit that returns keeps its one
    // subscription.
    if (te::Object::op_Implicit(unit.Get()))
        unit->Removed.Subscribe<&UnitVisibility::OnUnitRemoved>(this);
}

void UnitVisibility::Update()
{
    Poll();
}

OSK_DEFINE_CLASS(UnitVisibility, kGameImageName, kGameNamespace)
{
    OSK_FIELD(unit);
    OSK_FIELD(objects, osk::TypeIs(&GameObjectArrayType));
    OSK_FIELD(unitCollider);
    OSK_FIELD(visible, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(areaSet, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetVisible, "value", osk::kVirtual);
    OSK_METHOD(Refresh);
    OSK_METHOD(Poll);
    OSK_METHOD(UnitPosition);
    OSK_METHOD(OnUnitRemoved, "removed");
    OSK_METHOD(CollectRenderers, osk::kPrivate, osk::WithAttribute(&ContextMenuType, &AddAllRenderersMenu));
    OSK_MESSAGE(OnEnable);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
}
} // namespace Game
