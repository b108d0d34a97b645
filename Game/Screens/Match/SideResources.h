#pragma once
// Game.SideResources: one side's resources (0 up to a cap) and its supply limit. The used supply
// is the side's strength plus the strength of the mechs its factory has queued; whoever orders
// checks the free supply and spends here first. Income and refunds are added here.
#include <cstdint>
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Units/Spawning/MechFactory.h"
#include "Game/Units/Structures/ResourceCounterBase.h"

namespace Game
{
struct SideResources : ResourceCounterBase
{
    OSK_CLASS(ResourceCounterBase);

    int32_t amount;
    int32_t supplyLimit;
    int32_t cap;
    osk::Ref<TeamInfo> team;
    osk::Ref<MechFactory> factory;
    bool spendingLocked;

    void Ctor();
    // Brings the scene's amount within 0..cap.
    void Awake();

    int32_t GetAmount();
    // Overrides of the counter's operations.
    int32_t GetValue();
    void Add(int32_t points);
    // A negative cost is refused.
    bool TrySpend(int32_t cost, bool testOnly);

    int32_t GetUsedSupply();
    // May be negative while the side fields more than its limit.
    int32_t GetFreeSupply();
    // The used supply over the limit; 0 for a side without a positive limit, whose share has no
    // finite value.
    float GetUsedShare();
    // The side's resources by its tag; null when none carries it.
    static SideResources* FindByTag(osk::String* tag);
};
} // namespace Game
