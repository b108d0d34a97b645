/*
 * Holds the marker's life cycle for the marked targets: attaching spawns it under the manager and
 * registers the target, updates place and show it, and detaching reverses both steps. The callers
 * own the manager and marker references, which are passed in by reference so that they can be
 * refreshed or cleared here.
 */
#include "Game/Screens/Match/MarkerLink.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

IndicatorManager* RememberedManager(osk::Ref<IndicatorManager>& manager)
{
    if (!te::Object::op_Implicit(manager.Get()))
        manager = IndicatorManager::Instance();
    return te::Object::op_Implicit(manager.Get()) ? manager.Get() : nullptr;
}

void AttachMarker(IndicatorTarget* target, EdgeMarker* prefab, osk::Ref<IndicatorManager>& manager,
                  osk::Ref<EdgeMarker>& marker)
{
    IndicatorManager* found = RememberedManager(manager);
    if (found == nullptr)
        return;
    marker = EdgeMarker::Spawn(prefab, target->GetPosition(), target->GetRotation());
    if (te::Object::op_Implicit(marker.Get()))
        marker->SetParent(found->GetTransform());
    // Registered even when no marker was spawned; placing and showing then do nothing.
    found->Register(target);
}

void PlaceMarker(EdgeMarker* marker, te::Vector3 offset, te::Vector3 direction)
{
    if (!te::Object::op_Implicit(marker))
        return;
    // Local to the manager, its parent, because the offset is measured from the middle of the
    // view.
    marker->SetLocalPosition(offset);
    marker->SetForward(direction);
}

void ShowMarker(EdgeMarker* marker, bool shown)
{
    if (te::Object::op_Implicit(marker))
        osk::CallVirtual<&UiElement::SetVisible>(static_cast<UiElement*>(marker), shown);
}

void DetachMarker(IndicatorTarget* target, osk::Ref<IndicatorManager>& manager, osk::Ref<EdgeMarker>& marker)
{
    IndicatorManager* found = RememberedManager(manager);
    if (found == nullptr)
        return;
    // Comes before the marker test, so that a target without a marker also leaves the list.
    found->Unregister(target);
    if (!te::Object::op_Implicit(marker.Get()))
        return;
    // Unparented first, so the pooled marker is not left as a child of the manager and destroyed
    // along with it.
    marker->SetParent(nullptr);
    marker->Despawn();
    // Cleared so that a second detach does not return the same marker twice.
    marker = nullptr;
}
} // namespace Game
