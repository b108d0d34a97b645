#pragma once
// Game.UpgradeStructure: once built, offers its items: level upgrades and unlocks. The interface
// and the bots start items on it; every frame it advances the running ones and reports each one's
// progress in tenths through ItemChanged, and once more when it completes and leaves the list.
#include <cstdint>
#include "Game/Units/Structures/TunedBehaviour.h"
#include "Game/Units/Structures/UnitComponentRegistry.h"
#include "Game/Units/Structures/UpgradeItem.h"

namespace Game
{
struct UpgradeStructure : TunedBehaviour
{
    OSK_CLASS(TunedBehaviour);

    osk::Event<UpgradeStructure*, UpgradeItem*> ItemChanged;
    osk::Ref<osk::Array> levelUpgrades;     // LevelUpgradeItem[]
    osk::Ref<osk::ListObject> unlocks0;     // List<UnlockItem>
    osk::Ref<osk::ListObject> unlocks1;     // List<UnlockItem>
    osk::Ref<osk::ListObject> runningItems; // List<UpgradeItem>
    osk::Ref<UnitComponentRegistry> registry;
    bool running;

    void Ctor();
    // Starts the item: no check of running or of duplicates; callers check first.
    void StartItem(UpgradeItem* item);
    bool IsRunning();
    static UpgradeStructure* FindByTag(osk::String* tag);
    UnitComponentRegistry* GetRegistry();
    int32_t GetRunningCount();

    // Virtual overrides.
    void RemoveFromPlay();
    void OnBuilt();
    void Tick(float dt);
    void Place(bool instant);

    static osk::Class* LevelArrayClass();
    static osk::Class* UnlockListClass();
    static osk::Class* ItemListClass();

private:
    // Calls f on every offered item: level upgrades, then both unlock lists.
    template <class F>
    void ForEachOffered(F&& f);
};
} // namespace Game
