/*
 * Fills a tab's item buttons with upgrade levels, progress notes and prices, and starts an upgrade
 * when its button is clicked. ConfigureItem and OnItemClicked both get their upgrade from
 * GetUpgrade, which needs a ready building; without one the item is shown locked, with the level
 * taken from the registry that Start finds by tag. IndexOfChanged maps a changed upgrade back to
 * its index in the building's list.
 */
#include "Game/Screens/Build/UpgradeListProvider.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Structures/ResearchItemButton.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void UpgradeListProvider::Ctor()
{
    BuildingListProvider::Ctor();
}

void UpgradeListProvider::Start()
{
    Setup();
    registry = UnitComponentRegistry::FindByTag(sourceTag);
}

int32_t UpgradeListProvider::GetTypeLevel(int32_t index)
{
    // A missing registry reads as level 0, the same as an index with no upgrade type.
    if (!te::Object::op_Implicit(registry.Get()))
        return 0;
    switch (index)
    {
    case 0:
        return registry->GetUpgradeLevel0();
    case 1:
        return registry->GetUpgradeLevel1();
    case 2:
        return registry->GetUpgradeLevel2();
    default:
        return 0;
    }
}

LevelUpgradeItem* UpgradeListProvider::GetUpgrade(int32_t index)
{
    UpgradeStructure* ready = GetReadyBuilding();
    osk::Array* upgrades = ready != nullptr ? ready->levelUpgrades.Get() : nullptr;
    // With 3 upgrades, indices 0 to 2 pass, while 3 and -1 give null.
    if (upgrades == nullptr || index < 0 || static_cast<uint64_t>(index) >= upgrades->length)
        return nullptr;
    return osk::ArrayElements<LevelUpgradeItem*>(upgrades)[index];
}

// Searches building directly instead of asking for a ready one, and compares by identity; an item
// of another class or one not in this building's list gives -1.
int32_t UpgradeListProvider::IndexOfChanged(UpgradeItem* item)
{
    if (osk::IsInstance(item, LevelUpgradeItem::GetClass()) == nullptr || !te::Object::op_Implicit(building.Get()))
        return -1;
    osk::Array* upgrades = building->levelUpgrades;
    for (uint64_t i = 0; upgrades != nullptr && i < upgrades->length; ++i)
        if (osk::ArrayElements<UpgradeItem*>(upgrades)[i] == item)
            return static_cast<int32_t>(i);
    return -1;
}

void UpgradeListProvider::ConfigureItem(int32_t index, UiButton* button)
{
    InfoCard* view = PrepareItem(index, button);
    if (view == nullptr)
        return;
    LevelUpgradeItem* upgrade = GetUpgrade(index);
    if (upgrade == nullptr)
    {
        view->SetLevel(GetTypeLevel(index));
        view->SetNoteColoured(osk::NewString(kLockedText), ResearchItemButton::kNotStartedColour);
        view->SetCost(0);
        button->SetDisabled(true);
        return;
    }
    view->SetLevel(upgrade->level);
    // Tested before the top level and the price, so a running upgrade, say at 0.4, shows its
    // progress and cannot be ordered again.
    if (upgrade->GetProgress() < 1.0f)
    {
        view->SetNoteColoured(ProgressText(upgrade->GetProgress()), ResearchItemButton::kInProgressColour);
        button->SetDisabled(true);
        return;
    }
    if (upgrade->IsMaxed())
    {
        view->SetNoteColoured(osk::NewString(kTopLevelText), ResearchItemButton::kDoneColour);
        view->SetCost(0);
        button->SetDisabled(true);
        return;
    }
    ShowOrderable(view, button, upgrade->GetNextPrice());
}

// The state is read again at the click instead of relying on the disabled button, since it may
// have changed after ConfigureItem ran. The price is also the one valid at the click.
void UpgradeListProvider::OnItemClicked(int32_t index)
{
    UpgradeStructure* ready = GetReadyBuilding();
    LevelUpgradeItem* upgrade = GetUpgrade(index);
    // As for jobs: nothing running, at its top level or no longer affordable is started.
    if (ready == nullptr || upgrade == nullptr || upgrade->GetProgress() < 1.0f || upgrade->IsMaxed())
        return;
    StartPaid(ready, upgrade, upgrade->GetNextPrice());
}

OSK_DEFINE_CLASS(UpgradeListProvider, kGameImageName, kGameNamespace)
{
    OSK_FIELD(registry, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(GetTypeLevel, "index");
    OSK_METHOD(GetUpgrade, "index");
    OSK_METHOD(ConfigureItem, "index", "button", osk::kVirtual);
    OSK_METHOD(OnItemClicked, "index", osk::kVirtual);
    OSK_METHOD(IndexOfChanged, "item", osk::kVirtual);
}
} // namespace Game
