/*
 * Fills a tab with the unlock jobs of a building and starts one when its item is clicked.
 * listSelector picks the list, GetItem maps an item's index to a job, and ConfigureItem draws that
 * job as locked, done, orderable or in progress. IndexOfChanged works the other way, from a
 * changed item back to its position.
 */
#include "Game/Screens/Build/ProductionListProvider.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Structures/ResearchItemButton.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::ListObject* ListOf(UpgradeStructure* building, int32_t selector)
{
    if (building == nullptr)
        return nullptr;
    if (selector == 0)
        return building->unlocks0;
    if (selector == 1)
        return building->unlocks1;
    return nullptr;
}
} // namespace

void ProductionListProvider::Ctor()
{
    BuildingListProvider::Ctor();
}

// Goes through GetReadyBuilding, so while the building is not ready each index gives null and
// ConfigureItem draws the item as locked.
UnlockItem* ProductionListProvider::GetItem(int32_t index)
{
    osk::ListObject* jobs = ListOf(GetReadyBuilding(), listSelector);
    if (jobs == nullptr || index < 0 || index >= jobs->size)
        return nullptr;
    return *static_cast<UnlockItem**>(osk::ListElementAddress(jobs, index));
}

// Searches the building whether or not it is ready. Without a list the result is 0, not -1, which
// is why IndexOfChanged tests for the list before calling.
int32_t ProductionListProvider::IndexOfItem(UnlockItem* job)
{
    osk::ListObject* jobs = ListOf(te::Object::op_Implicit(building.Get()) ? building.Get() : nullptr, listSelector);
    if (jobs == nullptr)
        return 0;
    for (int32_t i = 0; i < jobs->size; ++i)
        if (*static_cast<UnlockItem**>(osk::ListElementAddress(jobs, i)) == job)
            return i;
    return -1;
}

int32_t ProductionListProvider::IndexOfChanged(UpgradeItem* item)
{
    // The event can carry another kind of upgrade; the cast then gives null, and -1 says that no
    // item of this tab changed.
    auto* job = static_cast<UnlockItem*>(osk::IsInstance(item, UnlockItem::GetClass()));
    if (job == nullptr || ListOf(te::Object::op_Implicit(building.Get()) ? building.Get() : nullptr, listSelector) == nullptr)
        return -1;
    return IndexOfItem(job);
}

void ProductionListProvider::ConfigureItem(int32_t index, UiButton* button)
{
    InfoCard* view = PrepareItem(index, button);
    if (view == nullptr)
        return;
    view->SetLevel(-1);
    UnlockItem* job = GetItem(index);
    if (job == nullptr)
    {
        view->SetNoteColoured(osk::NewString(kLockedText), ResearchItemButton::kNotStartedColour);
        view->SetCost(0);
        button->SetDisabled(true);
        return;
    }
    // Tested before IsStarted, so a job that is both started and unlocked is drawn as done and not
    // as in progress.
    if (job->IsUnlocked())
    {
        button->SetDisabled(true);
        view->SetCost(0);
        view->SetNoteColoured(osk::NewString(kBlockedText), ResearchItemButton::kDoneColour);
        return;
    }
    if (!job->IsStarted())
    {
        ShowOrderable(view, button, job->price);
        return;
    }
    view->SetCost(job->price);
    view->SetNoteColoured(ProgressText(job->GetProgress()), ResearchItemButton::kInProgressColour);
    button->SetDisabled(true);
}

void ProductionListProvider::OnItemClicked(int32_t index)
{
    UpgradeStructure* ready = GetReadyBuilding();
    UnlockItem* job = GetItem(index);
    // The building starts what it is given without checks: a job already running or done, or one
    // the money no longer covers, is not given to it.
    if (job == nullptr || job->IsUnlocked() || job->IsStarted())
        return;
    // ready is not null here, since GetItem finds a job only through a ready building.
    StartPaid(ready, job, job->price);
}

OSK_DEFINE_CLASS(ProductionListProvider, kGameImageName, kGameNamespace)
{
    OSK_FIELD(listSelector);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetItem, "index");
    OSK_METHOD(IndexOfItem, "job");
    OSK_METHOD(ConfigureItem, "index", "button", osk::kVirtual);
    OSK_METHOD(OnItemClicked, "index", osk::kVirtual);
    OSK_METHOD(IndexOfChanged, "item", osk::kVirtual);
}
} // namespace Game
