/*
 * Supplies a moving circle to the scene's AreaSet. Register enters it and takes its centre as the
 * reference point, Update measures movement against that point and asks for a rebuild, and
 * OnUnitRemoved takes the circle out again.
 */
#include "Game/Units/Battlefield/UnitVisionArea.h"
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Battlefield/RevealedAreaTest.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void UnitVisionArea::Ctor()
{
    BehaviourBase::Ctor();
}

void UnitVisionArea::Register()
{
    AreaSet* set = CachedAreaSet(areaSet);
    if (set == nullptr)
        return;
    // A pooled unit is enabled again each time it comes back: it keeps one entry.
    set->RemoveSource(reinterpret_cast<IAreaSource*>(this));
    set->AddSource(reinterpret_cast<IAreaSource*>(this));
    // Update counts movement from here, the position this mark covers; a pooled unit that returns
    // elsewhere would otherwise be measured from its old place.
    lastPosition = GetCentre();
    set->MarkDirty();
}

void UnitVisionArea::OnUnitRemoved(CombatUnit*)
{
    if (AreaSet* set = CachedAreaSet(areaSet))
        set->RemoveSource(reinterpret_cast<IAreaSource*>(this));
}

te::Vector3 UnitVisionArea::GetCentre()
{
    if (te::Object::op_Implicit(unit.Get()))
        return unit->GetPosition();
    return GetPosition();
}

float UnitVisionArea::GetRadius()
{
    return radius;
}

void UnitVisionArea::OnEnable()
{
    Register();
}

void UnitVisionArea::Start()
{
    if (te::Object::op_Implicit(unit.Get()))
        unit->Removed.Subscribe<&UnitVisionArea::OnUnitRemoved>(this);
}

void UnitVisionArea::Update()
{
    const te::Vector3 position = GetCentre();
    // The reference moves only when the limit is passed, so small steps add up: at 2 per frame
    // along x from 0, positions 2, 4 and 6 return here and 8 goes on to mark the mask.
    if (!NavUtility::OutsideSquareXZ(lastPosition, position, kRebuildDistance))
        return;
    lastPosition = position;
    if (AreaSet* set = CachedAreaSet(areaSet))
        set->MarkDirty();
}

OSK_DEFINE_CLASS(UnitVisionArea, kGameImageName, kGameNamespace)
{
    d.Implements<IAreaSource>();
    OSK_FIELD(unit);
    OSK_FIELD(radius);
    OSK_FIELD(lastPosition, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(areaSet, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Register);
    OSK_METHOD(OnUnitRemoved, "removed");
    OSK_METHOD(GetCentre, osk::kVirtual);
    OSK_METHOD(GetRadius, osk::kVirtual);
    OSK_MESSAGE(OnEnable);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
}
} // namespace Game
