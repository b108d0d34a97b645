#pragma once
// Two sides in the pooled game scene for the unit orders and the unit AI: a blue mech ("Player"
// tag) with a path-keeping mover, a logging weapon of range 10 on a logging turret, and a red side
// ("Finish" tag) of plain enemy units. The test scripts' log reads like
//   "move 3.000000 4.000000", "stop", "aim 1 0 0", "fire Enemy1", "stop aiming".
//
//   Mech* mech = MakeMech(Vector3{0, 0, 0});
//   auto* order = AddOrder<Game::AttackOrder>(mech, "AttackOrder");
//   CombatUnit* enemy = MakeEnemy("Enemy1", Vector3{4, 0, 0}, 1);
#include <cstdint>
#include <string>
#include <vector>
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Tests/Fixtures/PooledSceneFixture.h"
#include "Game/Units/Mechs/Mech.h"
#include "Game/Units/Orders/UnitMover.h"
#include "Game/Units/Orders/UnitOrder.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace gametests
{
// GameTests.PathMover: a mover that keeps the destination it was sent to and "has a path" from a
// move until a stop; logs "move <x> <z>" and "stop". Tests set hasPath, destination and state to
// stand for a mover that arrived or was sent elsewhere.
struct PathMover : Game::UnitMover
{
    OSK_CLASS(Game::UnitMover);
    bool hasPath;
    TevraEngine::Vector3 destination;

    TevraEngine::Vector3 GetDestination();
    bool HasPath();
    void MoveTo(TevraEngine::Vector3 goal);
    void Stop();
};
} // namespace gametests

class UnitOrderTest : public PooledSceneTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Holds a script object that no game object references until the test ends.
    void Keep(osk::Object* object);

    // An active mech of the blue side (not a pooled copy), assembled by hand: the weapon sits on
    // a child object.
    Game::Mech* MakeMech(TevraEngine::Vector3 position, const char* name = "Mech");
    // The same set up as an inactive prefab whose copies come from the pool.
    Game::Mech* MakeMechPrefab();
    // A red unit in play at the position, joined to the red side.
    Game::CombatUnit* MakeEnemy(const char* name, TevraEngine::Vector3 position, int32_t priority);
    template <class T>
    T* AddOrder(Game::Mech* mech, const char* className)
    {
        auto* order = AddGame<T>(GameObjectOf(mech), className);
        order->unit = mech;
        return order;
    }
    static ::GameObject& GameObjectOf(TevraEngine::Component* component);
    static gametests::PathMover* MoverOf(Game::Mech* mech);
    // Takes the unit out of play the way a dead unit leaves: Removed is raised, then it is inactive.
    static void Kill(Game::CombatUnit* unit);
    static void SetInPlay(Game::CombatUnit* unit, bool inPlay);
    void Track(TevraEngine::Component* component);

    Game::TeamInfo* blue = nullptr;
    Game::TeamInfo* red = nullptr;
    float weaponRange = 10.0f;

private:
    std::vector<uint32_t> m_Held;
};
