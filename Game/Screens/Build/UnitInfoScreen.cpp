/*
 * Shows one structure's name and health through its camera, and lets the player close the page or
 * dismantle the structure. Show stores the pad and opens the page; OnShown then looks the
 * structure up through GetUnit, selects its camera, fills the labels and subscribes to its health
 * and removal events. The structure itself is not kept: GetUnit asks the pad afresh each time. The
 * close button, dismantling and the structure's own removal all end the subscriptions before going
 * back a page.
 */
#include "Game/Screens/Build/UnitInfoScreen.h"
#include <string>
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Screens/Match/UnitPad.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// Narrows by runtime class, then by the engine's liveness test, so an object of another class or
// one already destroyed gives null and callers need only a null check.
TunedBehaviour* AsStructure(te::Object* object)
{
    auto* structure = static_cast<TunedBehaviour*>(osk::IsInstance(object, TunedBehaviour::GetClass()));
    return te::Object::op_Implicit(structure) ? structure : nullptr;
}
} // namespace

void UnitInfoScreen::Ctor()
{
    UiScreen::Ctor();
}

void UnitInfoScreen::Start()
{
    Setup();
}

void UnitInfoScreen::Setup()
{
    resources = PlayerResources::Instance();
    if (te::Object::op_Implicit(closeButton.Get()))
        closeButton->Clicked.Subscribe<&UnitInfoScreen::OnCloseClicked>(this);
    if (te::Object::op_Implicit(dismantleButton.Get()))
        dismantleButton->Clicked.Subscribe<&UnitInfoScreen::OnDismantleClicked>(this);
}

void UnitInfoScreen::Show(UnitPad* target)
{
    // Set before the page opens, because OnShown finds the structure through pad.
    pad = target;
    OpenPage(this, kPageName);
}

void UnitInfoScreen::Close()
{
    GoBack(this);
}

TunedBehaviour* UnitInfoScreen::GetUnit()
{
    if (!te::Object::op_Implicit(pad.Get()))
        return nullptr;
    return AsStructure(pad->GetOccupant());
}

void UnitInfoScreen::OnShown()
{
    TunedBehaviour* unit = GetUnit();
    // Checked before anything changes: on failure neither the camera nor the labels are touched
    // and no event is subscribed.
    if (unit == nullptr || !te::Object::op_Implicit(cameraSwitcher.Get()))
    {
        te::Debug::LogError(osk::NewString("UnitInfoScreen " + osk::ToUtf8(te::Object::get_name(this)) +
                                           " was shown without a structure on its pad or without a camera switcher"));
        return;
    }
    cameraSwitcher->SelectCamera(unit->cameraIndex);
    cameraSwitcher->SetActive(true);
    RefreshLabels();
    // Shown again without closing (a page shown over it and gone back from), it follows the unit
    // once still.
    Unsubscribe(unit);
    if (unit->health != nullptr)
        unit->health->Changed.Subscribe<&UnitInfoScreen::OnHealthChanged>(this);
    unit->Removed.Subscribe<&UnitInfoScreen::OnUnitRemoved>(this);
    // A count of 1 means no other structure is left, so the button is disabled; with 2 it is
    // enabled. The count is taken only when the page is shown.
    if (te::Object::op_Implicit(dismantleButton.Get()))
        dismantleButton->SetDisabled(CountSameKindUnits() == 1);
}

// Turns off the camera but keeps the event subscriptions, since another page may merely be
// covering this one.
void UnitInfoScreen::OnHidden()
{
    if (te::Object::op_Implicit(cameraSwitcher.Get()))
        cameraSwitcher->SetActive(false);
}

void UnitInfoScreen::ShowHealth(int32_t current, int32_t maximum)
{
    if (te::Object::op_Implicit(healthLabel.Get()))
        healthLabel->SetText(osk::NewString(std::to_string(current) + kHealthSeparator + std::to_string(maximum)));
}

void UnitInfoScreen::RefreshLabels()
{
    TunedBehaviour* unit = GetUnit();
    if (unit == nullptr)
        return;
    if (te::Object::op_Implicit(nameLabel.Get()))
        nameLabel->SetText(unit->caption);
    // A unit without health passes null here, which leaves the health label as it was.
    OnHealthChanged(unit->health);
}

void UnitInfoScreen::OnHealthChanged(UnitHealth* health)
{
    if (health == nullptr)
        return;
    // Both figures rounded, so opening the screen and a later hit show the same maximum.
    const float maximum = health->maximum;
    // A fraction of 0.25 with a maximum of 200 gives 50 / 200.
    ShowHealth(te::Mathf::RoundToInt(health->GetFraction() * maximum), te::Mathf::RoundToInt(maximum));
}

void UnitInfoScreen::Unsubscribe(TunedBehaviour* unit)
{
    if (unit == nullptr)
        return;
    if (unit->health != nullptr)
        unit->health->Changed.Unsubscribe<&UnitInfoScreen::OnHealthChanged>(this);
    unit->Removed.Unsubscribe<&UnitInfoScreen::OnUnitRemoved>(this);
}

void UnitInfoScreen::OnUnitRemoved(CombatUnit* unit)
{
    // Works from the unit the event passes, not from GetUnit, so it does not depend on the pad
    // still holding the structure.
    TunedBehaviour* structure = AsStructure(unit);
    if (structure == nullptr)
        return;
    Unsubscribe(structure);
    // Close goes back a page, so it is called only while this page is shown; a hidden screen just
    // drops its subscriptions.
    if (IsShown())
        Close();
}

int32_t UnitInfoScreen::CountSameKindUnits()
{
    if (!te::Object::op_Implicit(resources.Get()) || !te::Object::op_Implicit(resources->team.Get()))
        return 0;
    osk::ListObject* units = resources->team->units;
    int32_t count = 0;
    // Entries that are not live structures are skipped, and a null list counts as 0.
    for (int32_t i = 0; units != nullptr && i < units->size; ++i)
        if (AsStructure(*static_cast<CombatUnit**>(osk::ListElementAddress(units, i))) != nullptr)
            ++count;
    return count;
}

void UnitInfoScreen::OnCloseClicked(UiButton*)
{
    Unsubscribe(GetUnit());
    Close();
}

void UnitInfoScreen::OnDismantleClicked(UiButton*)
{
    if (TunedBehaviour* unit = GetUnit())
    {
        // The sale value is read and paid while the unit is still in play, and the virtual call
        // lets an override of Add take the refund.
        if (te::Object::op_Implicit(resources.Get()))
            osk::CallVirtual<&SideResources::Add>(static_cast<SideResources*>(resources.Get()), unit->GetSaleValue());
        // Unsubscribed first so that a Removed event raised during the removal does not reach
        // OnUnitRemoved, which would close the page ahead of the Close below.
        Unsubscribe(unit);
        osk::CallVirtual<&CombatUnit::RemoveFromPlay>(static_cast<CombatUnit*>(unit));
    }
    Close();
}

OSK_DEFINE_CLASS(UnitInfoScreen, kGameImageName, kGameNamespace)
{
    OSK_FIELD(closeButton);
    OSK_FIELD(dismantleButton);
    OSK_FIELD(nameLabel);
    OSK_FIELD(healthLabel);
    OSK_FIELD(cameraSwitcher);
    OSK_FIELD(resources, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(pad, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(Setup);
    OSK_METHOD(Show, "target");
    OSK_METHOD(Close);
    OSK_METHOD(OnShown, osk::kVirtual);
    OSK_METHOD(OnHidden, osk::kVirtual);
    OSK_METHOD(RefreshLabels);
    OSK_METHOD(OnHealthChanged, "health");
    OSK_METHOD(OnUnitRemoved, "unit");
    OSK_METHOD(CountSameKindUnits);
    OSK_METHOD(OnCloseClicked, "button");
    OSK_METHOD(OnDismantleClicked, "button");
    OSK_METHOD(GetUnit);
    OSK_METHOD(Unsubscribe, "unit");
    OSK_METHOD(ShowHealth, "current", "maximum");
}
} // namespace Game
