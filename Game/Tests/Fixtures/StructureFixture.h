#pragma once
// Structures of the blue side ("Player" tag) in the two-sided unit scene: an active structure of
// any kind with a health of 100, the blue side's registry and resources, build sites and the
// structure factory. Events of structures and factories are logged by StructureWatcher:
//   "item <progress>" for ItemChanged, "spawned <structure>" for Spawned.
#include <cstdint>
#include "Game/Screens/Match/SideResources.h"
#include "Game/Tests/Fixtures/UnitOrderFixture.h"
#include "Game/Units/Structures/BuildSite.h"
#include "Game/Units/Structures/TunedBehaviour.h"
#include "Game/Units/Structures/UnitComponentRegistry.h"
#include "Game/Units/Spawning/UnitFactory.h"
#include "Game/Units/Structures/UpgradeStructure.h"

namespace gametests
{
struct StructureWatcher : osk::Object
{
    OSK_CLASS(osk::Object);
    void OnItemChanged(Game::UpgradeStructure* structure, Game::UpgradeItem* item);
    void OnSpawned(Game::UnitFactory* factory, Game::TunedBehaviour* structure);
    void OnRecordChanged(Game::ResearchRecord* record);
    static StructureWatcher* New();
};
} // namespace gametests

class StructureTest : public UnitOrderTest
{
protected:
    // An active structure of the class with a health of 100 on its own object tagged tag; it joins
    // its side as it becomes active.
    template <class T>
    T* MakeStructure(const char* className, const char* name = "Structure", const char* tag = "Player",
                     bool active = true)
    {
        return static_cast<T*>(MakeStructureOf(className, name, tag, active));
    }
    Game::TunedBehaviour* MakeStructureOf(const char* className, const char* name, const char* tag, bool active);
    Game::UnitComponentRegistry* MakeRegistry(const char* tag = "Player");
    Game::SideResources* MakeResources(const char* tag = "Player");
    Game::BuildSite* MakeSite(const char* name, TevraEngine::Vector3 position, const char* tag = "Player");
    // Runs frames until done() holds or limit frames passed; the frames run.
    template <class F>
    int RunUntil(F&& done, int limit)
    {
        int frames = 0;
        while (!done() && frames < limit)
        {
            RunFrame();
            ++frames;
        }
        return frames;
    }
};
