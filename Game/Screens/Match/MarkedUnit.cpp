/*
 * Ties an edge marker to a unit's time in play. Start attaches the marker and subscribes to the
 * unit's Removed event, the manager's updates place the marker and decide whether it shows, and
 * the event's handler unsubscribes and detaches it.
 */
#include "Game/Screens/Match/MarkedUnit.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void MarkedUnit::Ctor()
{
    IndicatorTarget::Ctor();
}

void MarkedUnit::Start()
{
    Register();
}

void MarkedUnit::Register()
{
    // Without a manager no marker is attached, so the unit's event is not subscribed either.
    if (RememberedManager(manager) == nullptr)
        return;
    AttachMarker(this, markerPrefab, manager, marker);
    if (te::Object::op_Implicit(unit.Get()))
        unit->Removed.Subscribe<&MarkedUnit::OnUnitRemoved>(this);
}

void MarkedUnit::OnUnitRemoved(CombatUnit* removed)
{
    // Unsubscribes from the unit passed by the event, so that a later removal of the same unit
    // object does not come back here.
    if (te::Object::op_Implicit(removed))
        removed->Removed.Unsubscribe<&MarkedUnit::OnUnitRemoved>(this);
    DetachMarker(this, manager, marker);
}

void MarkedUnit::Place(te::Vector3 offset, te::Vector3 direction)
{
    PlaceMarker(marker, offset, direction);
}

void MarkedUnit::SetOnScreen(bool onScreen)
{
    // Looked up on first use and kept; while no area set exists, the search is repeated on each
    // call.
    if (!te::Object::op_Implicit(areas.Get()))
        areas = AreaSet::Find();
    // A missing area set or unit counts as not seen, so an off-screen unit then has its marker
    // hidden.
    const bool seen = te::Object::op_Implicit(areas.Get()) && te::Object::op_Implicit(unit.Get()) &&
                      areas->IsInsideAny(unit->GetPosition());
    ShowMarker(marker, !onScreen && seen);
}

OSK_DEFINE_CLASS(MarkedUnit, kGameImageName, kGameNamespace)
{
    OSK_FIELD(unit);
    OSK_FIELD(markerPrefab);
    OSK_FIELD(manager, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(marker, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(areas, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(Register);
    OSK_METHOD(OnUnitRemoved, "removed");
    OSK_METHOD(Place, "offset", "direction", osk::kVirtual);
    OSK_METHOD(SetOnScreen, "onScreen", osk::kVirtual);
}
} // namespace Game
