// The structure factory and the scene look-ups: products by id and name, spawning on a build
// site of the own side (built or under construction) and the refusals that leave the orderer
// uncharged, and the tag look-ups with their cache.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Tests/Fixtures/GameTestScripts.h"
#include "Game/Tests/Fixtures/StructureFixture.h"
#include "Game/Units/Common/SceneLookups.h"
#include "Game/Units/Structures/TurretStructure.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace
{
namespace te = TevraEngine;
using Game::TunedBehaviour;
using Game::UnitFactory;
using gametests::StructureWatcher;
using te::Vector3;
typedef std::vector<std::string> Lines;

class UnitFactoryTest : public StructureTest
{
protected:
    void SetUp() override
    {
        StructureTest::SetUp();
        ::GameObject& object = *MakeGameObject("Factory");
        SetTag(object, "Player");
        factory = AddGame<UnitFactory>(object, "UnitFactory");
        factory->Spawned.Subscribe<&StructureWatcher::OnSpawned>(StructureWatcher::New());
        // Products 10 (the turret), 3 and 3 again: the first 3 wins.
        const struct
        {
            const char* name;
            int32_t id;
        } products[] = {{"Turret", 10}, {"Bunker", 3}, {"Tower", 3}};
        factory->prefabs = osk::NewArray(TunedBehaviour::GetClass(), 3);
        for (int i = 0; i < 3; ++i)
        {
            TunedBehaviour* prefab =
                i == 0 ? MakeStructure<Game::TurretStructure>("TurretStructure", products[i].name, "Player", false)
                       : MakeStructure<TunedBehaviour>("TunedBehaviour", products[i].name, "Player", false);
            prefab->productId = products[i].id;
            osk::SetArrayElement(factory->prefabs, i, prefab);
        }
    }
    TunedBehaviour* Occupant(Game::BuildSite* site)
    {
        if (!te::Object::op_Implicit(site->occupant))
            return nullptr;
        m_Created.push_back(te::Object::GetInstanceID(site->occupant));
        return te::GameObject::GetComponent<TunedBehaviour>(site->occupant);
    }

    UnitFactory* factory = nullptr;
};

TEST_F(UnitFactoryTest, ProductsAreFoundByIdAndByNameTheFirstWinning)
{
    EXPECT_EQ(osk::ToUtf8(te::Object::get_name(factory->GetPrefab(3))), "Bunker");
    EXPECT_EQ(factory->GetPrefab(7), nullptr);
    EXPECT_EQ(osk::ToUtf8(te::Object::get_name(factory->FindPrefabByName(osk::NewString("Tower")))), "Tower");
    EXPECT_EQ(factory->FindPrefabByName(osk::NewString("tower")), nullptr);
    EXPECT_EQ(UnitFactory::FindByTag(osk::NewString("Player")), factory);
    EXPECT_EQ(UnitFactory::FindByTag(osk::NewString("Finish")), nullptr);
}

TEST_F(UnitFactoryTest, ASpawnedStructureOccupiesItsSiteAndIsPlacedBuiltOrUnderConstruction)
{
    Game::BuildSite* east = MakeSite("East", Vector3{5.0f, 0.0f, 0.0f});
    Game::BuildSite* west = MakeSite("West", Vector3{-5.0f, 0.0f, 0.0f});
    EXPECT_TRUE(factory->SpawnUnit(UnitFactory::kTurretProduct, east, 1));
    EXPECT_TRUE(factory->SpawnUnit(3, west, 0));
    EXPECT_EQ(gametests::TakeLog(), (Lines{"spawned Turret", "spawned Bunker"}));
    auto* turret = static_cast<Game::TurretStructure*>(Occupant(east));
    ASSERT_NE(turret, nullptr);
    EXPECT_TRUE(turret->armed);
    EXPECT_FLOAT_EQ(turret->GetPosition().x, 5.0f);
    TunedBehaviour* bunker = Occupant(west);
    ASSERT_NE(bunker, nullptr);
    EXPECT_TRUE(bunker->IsUnderConstruction());
    EXPECT_EQ(blue->units->size, 2);
}

// Refusals answer false, spawn nothing, leave the site as it was and raise nothing, so that
// whoever ordered keeps its money.
TEST_F(UnitFactoryTest, SpawningIsRefusedOnAMissingTakenOrEnemySiteAndForAnUnknownProduct)
{
    Game::SideResources* resources = MakeResources();
    resources->amount = 100;
    Game::BuildSite* taken = MakeSite("Taken", Vector3{});
    taken->occupant = Wrap<te::GameObject>(MakeGameObject("Wall"));
    Game::BuildSite* enemy = MakeSite("Enemy", Vector3{}, "Finish");
    Game::BuildSite* free = MakeSite("Free", Vector3{});
    Game::BuildSite* gone = MakeSite("Gone", Vector3{});
    te::Object::DestroyImmediate(te::Component::get_gameObject(gone));
    const struct
    {
        const char* what;
        Game::BuildSite* site;
        int32_t product;
    } cases[] = {{"no site", nullptr, 3},
                 {"destroyed site", gone, 3},
                 {"taken", taken, 3},
                 {"enemy", enemy, 3},
                 {"unknown product", free, 7}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The orderer's way: pay only for what was placed.
        const bool placed = factory->SpawnUnit(c.product, c.site, 0);
        if (placed)
            osk::CallVirtual<&Game::ResourceCounterBase::TrySpend>(static_cast<Game::ResourceCounterBase*>(resources),
                                                                   100, false);
        EXPECT_FALSE(placed);
        EXPECT_EQ(resources->amount, 100);
    }
    EXPECT_EQ(gametests::TakeLog(), Lines{});
    EXPECT_TRUE(free->IsFree());
    EXPECT_TRUE(blue->units == nullptr || blue->units->size == 0);

    // A structure that left play frees its site.
    ASSERT_TRUE(factory->SpawnUnit(3, free, 1));
    TunedBehaviour* bunker = Occupant(free);
    EXPECT_FALSE(free->IsFree());
    osk::CallVirtual<&Game::CombatUnit::RemoveFromPlay>(static_cast<Game::CombatUnit*>(bunker));
    EXPECT_TRUE(free->IsFree());
}

TEST_F(StructureTest, TheTagLookUpMatchesTheTagExactlyAndTheCacheKeepsItsObjectWhileItLives)
{
    MakeRegistry("Finish");
    Game::UnitComponentRegistry* own = MakeRegistry("Player");
    MakeRegistry("Finish");
    EXPECT_EQ(Game::FindByTag<Game::UnitComponentRegistry>(osk::NewString("Player")), own);
    EXPECT_EQ(Game::FindByTag<Game::UnitComponentRegistry>(osk::NewString("Respawn")), nullptr);
    EXPECT_EQ(Game::FindByTag<Game::UnitComponentRegistry>(nullptr), nullptr);

    auto* holder = MakeStructure<TunedBehaviour>("TunedBehaviour", "Holder");
    // The structure's side is looked up once and then kept.
    EXPECT_EQ(holder->GetSide(), blue);
    EXPECT_EQ(holder->side.Get(), blue);
    Game::TeamInfo* other = AddGame<Game::TeamInfo>(*MakeGameObject("Blue2"), "TeamInfo");
    holder->side = other;
    EXPECT_EQ(holder->GetSide(), other); // cached, not looked up again
    te::Object::DestroyImmediate(te::Component::get_gameObject(other));
    EXPECT_EQ(holder->GetSide(), blue); // gone: looked up anew
}
} // namespace
