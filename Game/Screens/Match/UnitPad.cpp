/*
 * Links a build site to its looks and to the screens a tap opens. Changes of occupant or owner,
 * and the area check made from Update, all end in SetSeen, which sets the marker and the body
 * material from the current state. The pad listens to its occupant's Removed event and empties
 * itself when that is raised. Setup has to run before taps can open anything, as it finds both
 * screens.
 */
#include "Game/Screens/Match/UnitPad.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void UnitPad::Ctor()
{
    BuildSite::Ctor();
}

void UnitPad::Start()
{
    Setup();
}

void UnitPad::Setup()
{
    emptyPadScreen = te::Object::FindObjectOfType<BuildMenuScreen>();
    occupiedPadScreen = te::Object::FindObjectOfType<UnitInfoScreen>();
}

void UnitPad::Open()
{
    OnTapped();
}

void UnitPad::OnTapped()
{
    // Uses GetOccupant rather than IsFree, so a site whose object has no live CombatUnit opens the
    // build menu too.
    if (GetOccupant() == nullptr)
    {
        if (te::Object::op_Implicit(emptyPadScreen.Get()))
            emptyPadScreen->OpenFor(this);
        return;
    }
    if (te::Object::op_Implicit(occupiedPadScreen.Get()))
        occupiedPadScreen->Show(this);
}

CombatUnit* UnitPad::GetOccupant()
{
    if (IsFree())
        return nullptr;
    CombatUnit* unit = te::GameObject::GetComponent<CombatUnit>(occupant);
    // The engine's own test also catches a destroyed unit, whose pointer need not be null; callers
    // can then compare with plain nullptr.
    return te::Object::op_Implicit(unit) ? unit : nullptr;
}

void UnitPad::SetOccupant(CombatUnit* unit)
{
    // The old unit is unhooked while occupant still refers to it; left subscribed, its later
    // removal would empty the pad under its successor.
    if (te::Object::op_Implicit(occupant.Get()))
        if (CombatUnit* previous = te::GameObject::GetComponent<CombatUnit>(occupant); te::Object::op_Implicit(previous))
            previous->Removed.Unsubscribe<&UnitPad::OnOccupantRemoved>(this);
    BuildSite::SetOccupant(unit);
    if (te::Object::op_Implicit(unit))
    {
        // Facing north at all (beyond the rounding of a pose set sideways): turned to face south.
        if (te::Vector3::Dot(unit->GetForward(), te::Vector3{0.0f, 0.0f, 1.0f}) > kFacingTolerance)
            unit->Rotate(te::Vector3{0.0f, 180.0f, 0.0f}, 1);
        unit->Removed.Subscribe<&UnitPad::OnOccupantRemoved>(this);
    }
    // The marker depends on the occupant, so the looks are redone after the change.
    SetSeen(IsInsideArea());
}

void UnitPad::OnOccupantRemoved(CombatUnit*)
{
    // The virtual call runs the full override with null, which unhooks the unit, clears the site
    // and refreshes the looks.
    osk::CallVirtual<&BuildSite::SetOccupant>(static_cast<BuildSite*>(this), static_cast<CombatUnit*>(nullptr));
}

void UnitPad::SetOwner(TeamInfo* side)
{
    owner = side;
    // The pad takes over the tag of its side, so tag lookups match the two.
    if (te::Object::op_Implicit(side))
        te::GameObject::set_tag(te::Component::get_gameObject(this), te::Component::get_tag(side));
    SetSeen(IsInsideArea());
}

void UnitPad::SetSeen(bool value)
{
    seen = value;
    // Only a seen, occupied pad hides the marker; an unseen one shows it even when occupied,
    // giving nothing away.
    if (te::Object::op_Implicit(markerRenderer.Get()))
        te::Renderer::set_enabled(markerRenderer, !seen || GetOccupant() == nullptr);
    if (te::Object::op_Implicit(bodyRenderer.Get()))
    {
        const bool owned = seen && te::Object::op_Implicit(owner.Get());
        te::Renderer::set_material(bodyRenderer, owned ? owner->material.Get() : neutralMaterial.Get());
    }
}

void UnitPad::Update()
{
    UpdateSeen();
}

void UnitPad::UpdateSeen()
{
    if (!TickEvery(kSeenCheckInterval))
        return;
    const bool inside = IsInsideArea();
    // Materials are touched only when the answer changes; new owners and occupants call SetSeen
    // themselves and don't wait for this check.
    if (inside != seen)
        SetSeen(inside);
}

AreaSet* UnitPad::GetAreas()
{
    // The set is kept after the first search and looked for again once it is gone.
    if (!te::Object::op_Implicit(areas.Get()))
        areas = AreaSet::Find();
    return te::Object::op_Implicit(areas.Get()) ? areas.Get() : nullptr;
}

bool UnitPad::IsInsideArea()
{
    AreaSet* set = GetAreas();
    // Without an area set the pad counts as unseen, and so looks free and neutral.
    return set != nullptr && set->IsInsideAny(GetPosition());
}

OSK_DEFINE_CLASS(UnitPad, kGameImageName, kGameNamespace)
{
    OSK_FIELD(bodyRenderer);
    OSK_FIELD(markerRenderer);
    OSK_FIELD(neutralMaterial);
    OSK_FIELD(owner);
    OSK_FIELD(seen, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(emptyPadScreen, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(occupiedPadScreen, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(areas, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(Setup);
    OSK_METHOD(Open, osk::kVirtual);
    OSK_METHOD(OnTapped);
    OSK_METHOD(SetOccupant, "unit", osk::kVirtual);
    OSK_METHOD(OnOccupantRemoved, "unit");
    OSK_METHOD(GetOccupant);
    OSK_METHOD(SetOwner, "side");
    OSK_METHOD(SetSeen, "value");
    OSK_MESSAGE(Update);
    OSK_METHOD(UpdateSeen);
    OSK_METHOD(GetAreas);
    OSK_METHOD(IsInsideArea);
}
} // namespace Game
