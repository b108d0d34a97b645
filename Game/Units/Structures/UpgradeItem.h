#pragma once
// Game.UpgradeItem: one item an upgrade structure can run: a duration and a progress from 0 to 1.
// Begin ties it to a side's registry, Restart starts it, Advance moves it on by a frame and
// completes it at the end, End lets the registry go. The kinds decide what completing does:
// UnlockItem unlocks a component, LevelUpgradeItem raises one of the side's upgrade levels.
#include <cstdint>
#include "Game/Units/Structures/UnitComponentRegistry.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
struct UpgradeItem : osk::Object
{
    OSK_CLASS(osk::Object);

    float duration;
    float reportedProgress; // in tenths; -1 after a restart
    osk::Ref<UnitComponentRegistry> owner;
    float progress;

    // Virtual, in this order.
    void Begin(UnitComponentRegistry* registry);
    // True when the item is (now) complete.
    bool Advance(float dt);
    void Complete();
    void Restart();
    void End();

    float GetProgress();
    void SetProgress(float value);
};

struct UnlockItem : UpgradeItem
{
    OSK_CLASS(UpgradeItem);

    osk::Ref<TevraEngine::Object> unlockTarget;
    int32_t price;
    bool unlocked;
    bool started;

    static UnlockItem* New();
    // Virtual overrides.
    void Begin(UnitComponentRegistry* registry);
    void Complete();
    void Restart();

    bool IsUnlocked();
    void SetUnlocked(bool value);
    bool IsStarted();
    void SetStarted(bool value);
};

struct LevelUpgradeItem : UpgradeItem
{
    OSK_CLASS(UpgradeItem);

    int32_t kind; // 0, 1 or 2: which of the registry's upgrade levels
    int32_t level;
    int32_t maxLevel;
    osk::Ref<osk::Array> levelPrices; // Int32[], the next level's price by current level

    static LevelUpgradeItem* New();
    // Virtual overrides.
    void Begin(UnitComponentRegistry* registry);
    void Complete();
    void Restart();

    bool IsDetached();
    bool IsMaxed();
    // 0 once the level has no price listed.
    int32_t GetNextPrice();
};
} // namespace Game
