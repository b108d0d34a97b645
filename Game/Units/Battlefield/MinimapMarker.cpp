/*
 * Ties one object to its icon on the minimap. Start makes the icon and decides whether the marker
 * has work to repeat; after that Refresh does the tinting, hiding and moving, called from Update
 * or from LateUpdate depending on everyFrame. Refresh and OnEnable share the icon and the minimap
 * and stop early when either is gone. Detach keeps the icon itself, so that OnEnable can add it to
 * the minimap again.
 */
#include "Game/Units/Battlefield/MinimapMarker.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/SceneLookups.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// How often, in frames, a marker that does not refresh every frame looks at its object.
constexpr int32_t kRefreshFrames = 10;
} // namespace

void MinimapMarker::Start()
{
    minimap = MinimapWidget::Find();
    if (minimap != nullptr)
    {
        icon = MinimapIcon::CloneFor(iconPrefab, this);
        if (icon == nullptr)
        {
            trackPosition = false;
            te::Behaviour::set_enabled(this, false);
            return;
        }
        minimap->AddIcon(icon, GetPosition(), GetRotation());
        if (trackPosition)
            lastPosition = GetPosition();
        if (te::Object::op_Implicit(unit))
            unit->Removed.Subscribe<&MinimapMarker::Detach>(this);
        // The first refresh runs here so that the colour is set even for a marker that disables
        // itself just below.
        Refresh();
        if (trackPosition)
            return;
    }
    else
    {
        trackPosition = false;
    }
    if (!hideOutsideAreas && !everyFrame)
        te::Behaviour::set_enabled(this, false);
}

void MinimapMarker::OnEnable()
{
    // Before Start has made the icon there is nothing to put back.
    if (!te::Object::op_Implicit(icon) || !te::Object::op_Implicit(minimap))
        return;
    minimap->AddIcon(icon, GetPosition(), GetRotation());
    te::GameObject::SetActive(te::Component::get_gameObject(icon), true);
    Refresh();
}

void MinimapMarker::Update()
{
    if (!everyFrame && TickEvery(kRefreshFrames))
        Refresh();
}

void MinimapMarker::LateUpdate()
{
    if (everyFrame)
        Refresh();
}

void MinimapMarker::Detach(CombatUnit*)
{
    if (!te::Object::op_Implicit(icon))
        return;
    // Only the parent and the visibility change; the reference is kept for the next OnEnable,
    // whose AddIcon sets both again.
    icon->SetParent(nullptr);
    osk::CallVirtual<&UiElement::SetVisible>(static_cast<UiElement*>(icon), false);
}

void MinimapMarker::Refresh()
{
    if (!te::Object::op_Implicit(icon) || !te::Object::op_Implicit(minimap))
        return;
    TintBySide();
    const te::Vector3 position = GetPosition();
    if (hideOutsideAreas)
    {
        AreaSet* areas = GetAreaSet();
        // Without revealed areas in the scene there is nothing to hide the icon behind.
        const bool inside = areas == nullptr || areas->IsInsideAny(position);
        te::GameObject::SetActive(te::Component::get_gameObject(icon), inside);
        // Leaving before the move keeps lastPosition at the last place drawn. An object that goes
        // from x 10 to x 60 while hidden still compares 60 with 10 on its first refresh inside, so
        // the icon catches up.
        if (!inside)
            return;
    }
    if (trackPosition && te::Vector3::op_Inequality(position, lastPosition))
    {
        minimap->PlaceIcon(icon, position);
        lastPosition = position;
    }
}

void MinimapMarker::TintBySide()
{
    if (!te::Object::op_Implicit(unit) || !te::Object::op_Implicit(icon))
        return;
    osk::String* tag = TagOrNull(unit);
    if (tag == nullptr)
        return;
    // While the cached side still carries the unit's tag, the search by tag and the recolouring
    // are both skipped.
    if (te::Object::op_Implicit(side) && osk::StringEquals(te::Component::get_tag(side), tag))
        return;
    side = FindByTag<TeamInfo>(tag);
    if (te::Object::op_Implicit(side))
        icon->SetColour(side->colour);
}

AreaSet* MinimapMarker::GetAreaSet()
{
    if (!te::Object::op_Implicit(areaSet))
        areaSet = AreaSet::Find();
    return te::Object::op_Implicit(areaSet) ? static_cast<AreaSet*>(areaSet) : nullptr;
}

OSK_DEFINE_CLASS(MinimapMarker, kGameImageName, kGameNamespace)
{
    OSK_FIELD(iconPrefab);
    OSK_FIELD(unit);
    OSK_FIELD(everyFrame);
    OSK_FIELD(hideOutsideAreas);
    OSK_FIELD(trackPosition);
    OSK_FIELD(minimap, osk::kNotSerialized);
    OSK_FIELD(icon, osk::kNotSerialized);
    OSK_FIELD(lastPosition, osk::kNotSerialized);
    OSK_FIELD(areaSet, osk::kNotSerialized);
    OSK_FIELD(side, osk::kNotSerialized);
    OSK_METHOD(Detach, "removed");
    OSK_METHOD(Refresh);
    OSK_METHOD(TintBySide);
    OSK_METHOD(GetAreaSet);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(OnEnable);
    OSK_MESSAGE(Update);
    OSK_MESSAGE(LateUpdate);
}
} // namespace Game
