#pragma once
// Game.UnitFactory: places a side's structures. It holds the side's structure prefabs, each known
// by its product id, and spawns the prefab for an id on a build site of its own side: the copy
// stands at the site's pose, occupies it and is placed, built at once or under construction.
// There is one per side, found by the side's tag. It never spends: whoever orders pays, and pays
// only when SpawnUnit answers true.
#include <cstdint>
#include "Game/Units/Structures/BuildSite.h"
#include "Game/Units/Structures/TunedBehaviour.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct UnitFactory : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    // Product ids the bots use for the resource collector and the defence turret.
    static constexpr int32_t kCollectorProduct = 0;
    static constexpr int32_t kTurretProduct = 10;

    osk::Event<UnitFactory*, TunedBehaviour*> Spawned; // (factory, structure)
    osk::Ref<osk::Array> prefabs;                      // TunedBehaviour[]

    void Ctor();
    static UnitFactory* FindByTag(osk::String* tag);
    // The first prefab carrying the id; null when none.
    TunedBehaviour* GetPrefab(int32_t productId);
    TunedBehaviour* FindPrefabByName(osk::String* name);
    // The place in prefabs of the prefab GetPrefab answers for the id; -1 when none carries it.
    // Ids are sparse: tables kept beside the prefabs go by this place, not by the id.
    int32_t IndexOfProduct(int32_t productId);
    int32_t GetPrefabCount();
    // Spawns and places the product on the site and raises Spawned; instant non-zero places it
    // built. Refused (logged, false, nothing spawned) for a missing or destroyed site, a site
    // already occupied, a site of another side and an id no prefab carries.
    bool SpawnUnit(int32_t productId, BuildSite* site, int32_t instant);

    static osk::Class* PrefabArrayClass();
};
} // namespace Game
