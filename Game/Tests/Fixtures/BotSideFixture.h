#pragma once
// The bot side's commanders in the two-sided unit scene: rated mechs with their AI (blue, or moved
// over to red), control areas and their neighbour links, battle groups, and the blue side's
// resources and mech factory ("Player" tag) with a production line, so that a commander's own
// start-up finds its side.
//
//   UnitAI* ai = RatedMech(Vector3{0, 0, 0}, 2.0f);        // a blue mech of rating 2
//   ControlArea* home = MakeArea("Home", Vector3{}, blue);  // owned by blue
//   Link(home, field);                                      // neighbours both ways
#include <cstdint>
#include "Game/Battle/Commanders/BattleGroup.h"
#include "Game/Screens/Match/SideResources.h"
#include "Game/Tests/Fixtures/UnitOrderFixture.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Spawning/MechFactory.h"
#include "Game/Units/Spawning/MechProductionLine.h"
#include "Game/Units/Spawning/SpawnPoint.h"
#include "Game/Units/Orders/UnitAI.h"

class BotSideTest : public UnitOrderTest
{
protected:
    // The rankers a commander builds measure paths with the navigation utilities' shared path:
    // it goes with the test, as every test that measures paths lets it go.
    void TearDown() override;
    // A mech of the given rating with its AI and attack order, on the blue side or moved over to red.
    Game::UnitAI* RatedMech(TevraEngine::Vector3 position, float rating, bool enemy = false);
    Game::ControlArea* MakeArea(const char* name, TevraEngine::Vector3 position, Game::TeamInfo* owner,
                                float radius = 4.0f);
    static void Link(Game::ControlArea* a, Game::ControlArea* b);
    // A blue group of the capacity with its target at the point and members of the rating there.
    Game::BattleGroup* MakeGroup(TevraEngine::Vector3 target, int32_t members, int32_t capacity = 3,
                                 float memberRating = 0.0f);
    // A spawn point at the position, given to the area.
    Game::SpawnPoint* AddSpawnPoint(Game::ControlArea* area, TevraEngine::Vector3 position);
    // The blue side's resources with the supply limit, and its mech factory with a production line.
    void MakeBlueEconomy(int32_t supplyLimit);
    static void Append(osk::ListObject* list, osk::Object* item);
    // The two points lie within 0.001 of each other.
    static bool IsNear(TevraEngine::Vector3 a, TevraEngine::Vector3 b);
    template <class T>
    static T* Element(osk::ListObject* list, int32_t index)
    {
        return *static_cast<T**>(osk::ListElementAddress(list, index));
    }

    Game::SideResources* economy = nullptr;
    Game::MechFactory* factory = nullptr;
    Game::MechProductionLine* line = nullptr;
};
