#pragma once
// The blue side ("Player") of the two-sided structure scene, set up for its bot modules that buy:
// its resources (joined to the side, with a unit cap), its structure factory, registry, site
// reservations and task manager, control areas with build sites, rated units of either side,
// and the queries a director hands the modules (a fixed product list, fixed rating thresholds).
//
//   Game::ControlArea* home = Area("Home", Vector3{0, 0, 0}, 2);   // two free blue sites
//   Rated(red, Vector3{3, 0, 0}, 1.5f);                              // a red mobile unit
//   FinishTask();                                                    // runs the queued task out
#include <cstdint>
#include <initializer_list>
#include "Game/Battle/Bots/IDesignThresholds.h"
#include "Game/Battle/Bots/IProductSource.h"
#include "Game/Battle/Bots/SiteReservations.h"
#include "Game/Battle/Commanders/TaskManager.h"
#include "Game/Tests/Fixtures/StructureFixture.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Structures/ResourceDeposit.h"
#include "Game/Units/Structures/TieredStructure.h"

namespace gametests
{
// GameTests.FixedProducts: a product source answering its list (List<int>).
struct FixedProducts : osk::Object
{
    OSK_CLASS(osk::Object);
    osk::Ref<osk::ListObject> products;
    osk::ListObject* GetProducts();
};

// GameTests.FixedThresholds: rating thresholds answering its slope and cap.
struct FixedThresholds : osk::Object
{
    OSK_CLASS(osk::Object);
    float slope;
    float cap;
    float GetSlope();
    float GetCap();
};
} // namespace gametests

class EconomyBotTest : public StructureTest
{
protected:
    void SetUp() override;

    // An active module of the class on the blue side.
    template <class T>
    T* MakeModule(const char* className)
    {
        ::GameObject& object = *MakeGameObject(className);
        SetTag(object, "Player");
        return AddGame<T>(object, className);
    }
    // An area at the position with `sites` build sites as children 1.0 apart along x from it, the
    // area and its sites carrying the tag.
    Game::ControlArea* Area(const char* name, TevraEngine::Vector3 position, int sites, const char* tag = "Player",
                            float radius = 10.0f);
    Game::BuildSite* SiteOf(Game::ControlArea* area, int index);
    // Hands the area and its sites to the side of the tag.
    static void Retag(Game::ControlArea* area, const char* tag);
    // A mobile unit (or a structure, kind 1) of the side at the position, with the rating.
    Game::CombatUnit* Rated(Game::TeamInfo* side, TevraEngine::Vector3 position, float rating, int32_t kind = 2);
    // A deposit at the position holding `remaining` of 100.
    Game::ResourceDeposit* Deposit(TevraEngine::Vector3 position, int32_t remaining);
    // A blue structure prefab of the factory with the id and cost (inactive, as prefabs are).
    template <class T>
    T* Product(const char* className, const char* name, int32_t id, int32_t cost)
    {
        T* prefab = MakeStructure<T>(className, name, "Player", false);
        prefab->productId = id;
        prefab->cost = cost;
        AddPrefab(prefab);
        return prefab;
    }
    void AddPrefab(Game::TunedBehaviour* prefab);
    // Products of costs 10: an untiered depot (3), two labs of tier group 1 (21, then 22) and a
    // forge of group 2 (31).
    struct ProductSet
    {
        Game::TunedBehaviour* depot;
        Game::TieredStructure* low;
        Game::TieredStructure* high;
        Game::TieredStructure* other;
    };
    ProductSet MakeProductSet();
    Game::IProductSource* Products(std::initializer_list<int32_t> ids);
    Game::IDesignThresholds* Thresholds(float slope, float cap);
    // Runs the manager until its queue is empty and no task runs.
    void FinishTask();
    // The structure standing on the site, null when it is free.
    Game::TunedBehaviour* OccupantOf(Game::BuildSite* site);

    Game::SideResources* economy = nullptr;
    Game::UnitFactory* factory = nullptr;
    Game::UnitComponentRegistry* registry = nullptr;
    Game::SiteReservations* reservations = nullptr;
    Game::TaskManager* manager = nullptr;
};
