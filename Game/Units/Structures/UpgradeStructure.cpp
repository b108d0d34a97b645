/*
 * Ties the offered items to the side's registry while the structure stands and runs the started
 * ones. Place registers the structure, OnBuilt begins every offered item, StartItem queues one and
 * Tick advances the queue until it completes. RemoveFromPlay undoes this in full, since the same
 * copy can return from the pool for another side.
 */
#include "Game/Units/Structures/UpgradeStructure.h"
#include <cmath>
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/SceneLookups.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void UpgradeStructure::Ctor()
{
    TunedBehaviour::Ctor();
    runningItems = osk::NewList(ItemListClass());
}

// Passes over unset lists and empty slots, so callbacks get a real item.
template <class F>
void UpgradeStructure::ForEachOffered(F&& f)
{
    for (uint64_t i = 0; levelUpgrades != nullptr && i < levelUpgrades->length; ++i)
    {
        auto* item = static_cast<UpgradeItem*>(osk::ArrayElements<osk::Object*>(levelUpgrades)[i]);
        if (item != nullptr)
            f(item);
    }
    for (osk::ListObject* list : {unlocks0.Get(), unlocks1.Get()})
    {
        for (int32_t i = 0; list != nullptr && i < list->size; ++i)
        {
            auto* item = *static_cast<UpgradeItem**>(osk::ListElementAddress(list, i));
            if (item != nullptr)
                f(item);
        }
    }
}

void UpgradeStructure::StartItem(UpgradeItem* item)
{
    if (item == nullptr)
        return;
    // An item listed twice would advance twice a frame, at double speed.
    osk::ListAdd(runningItems, &item);
    // Without the restart an item at full progress would leave the list on the next Tick with no
    // effect.
    osk::CallVirtual<&UpgradeItem::Restart>(item);
}

bool UpgradeStructure::IsRunning()
{
    return running;
}

UpgradeStructure* UpgradeStructure::FindByTag(osk::String* tag)
{
    return Game::FindByTag<UpgradeStructure>(tag);
}

UnitComponentRegistry* UpgradeStructure::GetRegistry()
{
    // Uses the tag of the moment, as a pooled copy may carry another side's tag than before.
    return FindByTagCachedRetagged<UnitComponentRegistry>(registry, GetTag());
}

int32_t UpgradeStructure::GetRunningCount()
{
    return runningItems != nullptr ? runningItems->size : 0;
}

void UpgradeStructure::RemoveFromPlay()
{
    running = false;
    // Running items are dropped without completing and without an ItemChanged.
    osk::ListClear(runningItems);
    // Covers the idle items too, since OnBuilt tied all of them to the registry.
    ForEachOffered([](UpgradeItem* item) { osk::CallVirtual<&UpgradeItem::End>(item); });
    if (UnitComponentRegistry* side = GetRegistry())
        side->UnregisterBuilding(this);
    TunedBehaviour::RemoveFromPlay();
}

void UpgradeStructure::OnBuilt()
{
    // Set before the events below, so their handlers already see IsRunning as true.
    running = true;
    UnitComponentRegistry* side = GetRegistry();
    ForEachOffered(
        [this, side](UpgradeItem* item)
        {
            osk::CallVirtual<&UpgradeItem::Begin>(item, side);
            ItemChanged.Raise(this, item);
        });
}

void UpgradeStructure::Tick(float dt)
{
    int32_t i = 0;
    while (runningItems != nullptr && i < runningItems->size)
    {
        auto* item = *static_cast<UpgradeItem**>(osk::ListElementAddress(runningItems, i));
        if (osk::CallVirtual<&UpgradeItem::Advance>(item, dt))
        {
            // Removed before the event, so a handler sees the reduced running count. The index
            // stays, because the next item has moved into this place.
            osk::ListRemoveAt(runningItems, i);
            ItemChanged.Raise(this, item);
            continue;
        }
        // Progress 0.37 gives 0.3 and raises the event if 0.2 was reported last; 0.39 then raises
        // nothing.
        const float tenths = std::floor(item->progress * 10.0f) / 10.0f;
        if (item->reportedProgress < tenths)
        {
            item->reportedProgress = tenths;
            ItemChanged.Raise(this, item);
        }
        ++i;
    }
}

void UpgradeStructure::Place(bool instant)
{
    // Registers before construction, so the side has the building, and BuildingAdded is raised,
    // while it is still going up.
    if (UnitComponentRegistry* side = GetRegistry())
        side->RegisterBuilding(this);
    StartConstruction(instant);
}

osk::Class* UpgradeStructure::LevelArrayClass()
{
    return osk::GetArrayClass(LevelUpgradeItem::GetClass(), 1);
}

osk::Class* UpgradeStructure::UnlockListClass()
{
    return osk::GetListClass(UnlockItem::GetClass());
}

osk::Class* UpgradeStructure::ItemListClass()
{
    return osk::GetListClass(UpgradeItem::GetClass());
}

OSK_DEFINE_CLASS(UpgradeStructure, kGameImageName, kGameNamespace)
{
    OSK_FIELD(ItemChanged);
    OSK_FIELD(levelUpgrades, osk::TypeIs(&UpgradeStructure::LevelArrayClass));
    OSK_FIELD(unlocks0, osk::TypeIs(&UpgradeStructure::UnlockListClass));
    OSK_FIELD(unlocks1, osk::TypeIs(&UpgradeStructure::UnlockListClass));
    OSK_FIELD(runningItems, osk::kNotSerialized, osk::TypeIs(&UpgradeStructure::ItemListClass));
    OSK_FIELD(registry, osk::kNotSerialized);
    OSK_FIELD(running, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(StartItem, "item");
    OSK_METHOD(IsRunning);
    OSK_METHOD(FindByTag, "tag");
    OSK_METHOD(GetRegistry);
    OSK_METHOD(GetRunningCount);
    OSK_METHOD(RemoveFromPlay, osk::kVirtual);
    OSK_METHOD(OnBuilt, osk::kVirtual);
    OSK_METHOD(Tick, "dt", osk::kVirtual);
    OSK_METHOD(Place, "instant", osk::kVirtual);
}
} // namespace Game
