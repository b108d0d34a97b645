/*
 * Links one tab of the building screen to the building it reports on. Setup listens to the unit
 * factory, and OnUnitSpawned then adopts a building and listens to its Removed and ItemChanged
 * events until Release. The screen calls in through Attach, ConfigureItem and OnItemClicked, whose
 * versions here are plain defaults for derived kinds to override. Those kinds can build on
 * PrepareItem, ShowOrderable and StartPaid. Definitions, previews and item buttons share one
 * index, which must stay in step.
 */
#include "Game/Screens/Build/BuildingListProvider.h"
#include <string>
#include "Game/Battle/Commanders/IntConversion.h"
#include "Game/Interface/Elements/ElementParts.h"
#include "Game/Screens/Build/BuildingScreen.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Structures/ResearchItemButton.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// The field is declared as a plain osk::Array, so its element type has to be supplied to the class
// registration separately.
osk::Class* DefinitionArrayClass()
{
    return osk::GetArrayClass(ListItemDefinition::GetClass(), 1);
}
osk::Class* PreviewArrayClass()
{
    return osk::GetArrayClass(PreviewModel::GetClass(), 1);
}
} // namespace

void BuildingListProvider::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    sourceTag = osk::NewString(kDefaultTag);
}

void BuildingListProvider::Start()
{
    Setup();
}

void BuildingListProvider::Setup()
{
    UnitFactory* factory = UnitFactory::FindByTag(sourceTag);
    // A missing factory is reported but does not end the setup: resources and previews are still
    // prepared, and only the spawn events are absent.
    if (factory == nullptr)
        te::Debug::LogError(osk::NewString(std::string("BuildingListProvider ") + osk::ToUtf8(te::Object::get_name(this)) +
                                           " finds no unit factory tagged \"" + osk::ToUtf8(sourceTag) + "\""));
    else
        factory->Spawned.Subscribe<&BuildingListProvider::OnUnitSpawned>(this);
    resources = PlayerResources::Instance();
    const int32_t count = GetDefinitionCount();
    // Sized by the definitions so that both arrays share an index. An entry skipped in the loop
    // below stays null, and PrepareItem then gives the view no preview. Without definitions the
    // count is 0 and the array is empty.
    previews = osk::NewArray(PreviewModel::GetClass(), count);
    te::Transform* own = te::Component::get_transform(this);
    for (int32_t i = 0; i < count; ++i)
    {
        ListItemDefinition* definition = osk::ArrayElements<ListItemDefinition*>(itemDefinitions)[i];
        if (definition == nullptr || !te::Object::op_Implicit(definition->previewPrefab.Get()))
            continue;
        PreviewModel* preview =
            definition->previewPrefab->SpawnCopy(te::Transform::get_position(own), te::Transform::get_rotation(own));
        if (preview == nullptr)
            continue;
        // Each copy is spawned at the provider's own position and switched off at once, before it
        // is stored for PrepareItem to hand to a view.
        osk::CallVirtual<&BehaviourBase::SetActive>(preview, false);
        osk::SetArrayElement(previews, i, preview);
    }
}

void BuildingListProvider::OnUnitSpawned(UnitFactory*, TunedBehaviour* unit)
{
    // The first building wins: while it is alive, later spawns are ignored, so the two
    // subscriptions below are held on one building at a time.
    if (te::Object::op_Implicit(building.Get()))
        return;
    // The factory reports other units too. The cast gives null for those, and the next test drops
    // them.
    auto* found = static_cast<UpgradeStructure*>(osk::IsInstance(unit, UpgradeStructure::GetClass()));
    if (!te::Object::op_Implicit(found))
        return;
    building = found;
    // Release must undo exactly these two subscriptions, so a new one added here needs its
    // counterpart there.
    found->Removed.Subscribe<&BuildingListProvider::Release>(this);
    found->ItemChanged.Subscribe<&BuildingListProvider::OnItemChanged>(this);
    // A hidden screen needs no refresh, since BuildingScreen::OnShown selects its tab again and
    // fills the items then.
    if (te::Object::op_Implicit(screen.Get()) && screen->IsShown())
        screen->RefreshItems();
}

void BuildingListProvider::Release(CombatUnit*)
{
    // Events are detached only from a building that still counts as alive, but the reference is
    // cleared in either case, so OnUnitSpawned can adopt the next one.
    if (te::Object::op_Implicit(building.Get()))
    {
        building->Removed.Unsubscribe<&BuildingListProvider::Release>(this);
        building->ItemChanged.Unsubscribe<&BuildingListProvider::OnItemChanged>(this);
    }
    building = nullptr;
}

void BuildingListProvider::OnItemChanged(UpgradeStructure*, UpgradeItem* item)
{
    if (!te::Object::op_Implicit(screen.Get()) || !screen->IsShown())
        return;
    // Asked virtually, because only the derived kind knows its list. The default answer of -1
    // leads to no refresh.
    const int32_t index = osk::CallVirtual<&BuildingListProvider::IndexOfChanged>(this, item);
    // Only the tab on show fills the item buttons.
    if (index >= 0 && screen->GetSelectedProvider() == this)
        screen->RefreshItem(index);
}

UpgradeStructure* BuildingListProvider::GetReadyBuilding()
{
    // Stricter than the test in Attach: a building that exists but is not running gives null here,
    // while the screen's no-building message is already off.
    if (!te::Object::op_Implicit(building.Get()) || !building->IsRunning())
        return nullptr;
    return building;
}

int32_t BuildingListProvider::GetDefinitionCount()
{
    return itemDefinitions != nullptr ? static_cast<int32_t>(itemDefinitions->length) : 0;
}

InfoCard* BuildingListProvider::PrepareItem(int32_t index, UiButton* button)
{
    // With three definitions, indexes 0 to 2 go on and index 3 hides its button, so the screen may
    // have more buttons than the tab has items. Only the upper end is tested; the index must not
    // be negative.
    if (index >= GetDefinitionCount())
    {
        osk::CallVirtual<&UiElement::SetVisible>(static_cast<UiElement*>(button), false);
        return nullptr;
    }
    osk::CallVirtual<&UiElement::SetVisible>(static_cast<UiElement*>(button), true);
    InfoCard* view = te::Component::GetComponent<InfoCard>(button);
    if (!te::Object::op_Implicit(view))
        return nullptr;
    ListItemDefinition* definition = osk::ArrayElements<ListItemDefinition*>(itemDefinitions)[index];
    if (definition != nullptr)
        view->SetName(definition->title);
    // Relies on Setup having run, since it builds the previews to the same length as the
    // definitions.
    PreviewModel* preview = osk::ArrayElements<PreviewModel*>(previews)[index];
    // A preview that has been destroyed is passed as a plain null, not as a stale reference.
    view->SetPreview(te::Object::op_Implicit(preview) ? preview : nullptr);
    return view;
}

// The last argument of TrySpend makes this a trial only; StartPaid makes the same call with false
// to charge the cost.
bool BuildingListProvider::CanPay(int32_t cost)
{
    // Asked of the resources themselves: the amount alone misses a lock on spending (the
    // tutorial holds one while it waits for another step).
    return te::Object::op_Implicit(resources.Get()) &&
           osk::CallVirtual<&SideResources::TrySpend>(static_cast<SideResources*>(resources.Get()), cost, true);
}

void BuildingListProvider::StartPaid(UpgradeStructure* ready, UpgradeItem* item, int32_t cost)
{
    // Affordability is settled before the item starts, because the charge comes only after
    // StartItem.
    if (ready == nullptr || item == nullptr || !CanPay(cost))
        return;
    // Started before it is paid so that the refresh the payment raises shows the item running.
    ready->StartItem(item);
    if (!osk::CallVirtual<&SideResources::TrySpend>(static_cast<SideResources*>(resources.Get()), cost, false))
        te::Debug::LogError(osk::NewString(std::string("BuildingListProvider ") + osk::ToUtf8(te::Object::get_name(this)) +
                                           ": an item was started but could no longer be paid for"));
}

void BuildingListProvider::ShowOrderable(InfoCard* view, UiButton* button, int32_t cost)
{
    view->SetCost(cost);
    // One answer drives the button, the text and the colour, so the three cannot disagree within a
    // call.
    const bool affordable = CanPay(cost);
    button->SetDisabled(!affordable);
    view->SetNoteColoured(osk::NewString(affordable ? kReadyText : kNotEnoughResourcesText),
                          affordable ? ResearchItemButton::kDoneColour : ResearchItemButton::kNotStartedColour);
}

osk::String* BuildingListProvider::ProgressText(float progress)
{
    // Progress 0.47 gives 4.7, which rounds to 5 and shows as 50%. The rounding goes both ways, so
    // 0.97 already shows as 100% and 0.04 still as 00%.
    const int32_t tens = RoundToIntSafe(progress * 10.0f) * 10;
    // For progress from 0 to 1 the value is a multiple of ten, so only 0 takes the extra leading
    // zero.
    const std::string number = tens <= 8 ? (tens < 10 ? "0" : "") + std::to_string(tens) : std::to_string(tens);
    return osk::NewString(number + "%");
}

void BuildingListProvider::Attach(BuildingScreen* target)
{
    if (!te::Object::op_Implicit(target))
        return;
    // Tests only that a building exists. The text is needed only when the message is shown, hence
    // the null in the first case.
    if (te::Object::op_Implicit(building.Get()))
        target->ShowMessage(false, nullptr);
    else
        target->ShowMessage(true, osk::NewString(kNoBuildingText));
}

// The default leaves the button untouched; a kind that lists items overrides this, normally
// starting from PrepareItem.
void BuildingListProvider::ConfigureItem(int32_t, UiButton*)
{
}

void BuildingListProvider::OnItemClicked(int32_t)
{
}

int32_t BuildingListProvider::IndexOfChanged(UpgradeItem*)
{
    return -1;
}

OSK_DEFINE_CLASS(BuildingListProvider, kGameImageName, kGameNamespace)
{
    OSK_FIELD(sourceTag);
    OSK_FIELD(screen);
    OSK_FIELD(itemDefinitions, osk::TypeIs(&DefinitionArrayClass));
    OSK_FIELD(building, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(resources, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(previews, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&PreviewArrayClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(Setup);
    OSK_METHOD(OnUnitSpawned, "factory", "unit");
    OSK_METHOD(Release, "unit");
    OSK_METHOD(OnItemChanged, "sender", "item");
    OSK_METHOD(GetReadyBuilding);
    OSK_METHOD(GetDefinitionCount);
    OSK_METHOD(PrepareItem, "index", "button");
    OSK_METHOD(CanPay, "cost");
    OSK_METHOD(StartPaid, "ready", "item", "cost");
    OSK_METHOD(ShowOrderable, "view", "button", "cost");
    OSK_METHOD(ProgressText, "progress");
    OSK_METHOD(Attach, "target", osk::kVirtual);
    OSK_METHOD(ConfigureItem, "index", "button", osk::kVirtual);
    OSK_METHOD(OnItemClicked, "index", osk::kVirtual);
    OSK_METHOD(IndexOfChanged, "item", osk::kVirtual);
}
} // namespace Game
