// The starting placements: the first structure on a free site of the first own area (beside the
// nearest deposit when asked, else the area's first free site; full areas passed over), placed
// in the first frame, once; structures a factory spawns from untagged prefabs join the factory's
// side.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Battle/Setup/StartingStructure.h"
#include "Game/Tests/Fixtures/StructureFixture.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Structures/ResourceDeposit.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace
{
namespace te = TevraEngine;
using Game::BuildSite;
using Game::ControlArea;
using Game::StartingStructure;
using Game::TunedBehaviour;
using Game::UnitFactory;
using te::Vector3;

// Builds each scene by hand: a factory in SetUp, then areas, sites, deposits and a starter from
// the helpers. The factory and the starter share the tag "Player" and product id 40; a test that
// changes one has to change the other, or the starter asks for a product its factory does not
// hold.
class StartingPlacementTest : public StructureTest
{
protected:
    void SetUp() override
    {
        StructureTest::SetUp();
        factory = MakeFactory("Player", 40);
    }
    // The tag is the one thing here that ties a factory to a side. Its single prefab stays
    // "Untagged", so a side found on a spawned structure cannot have come from the prefab.
    UnitFactory* MakeFactory(const char* tag, int32_t productId)
    {
        ::GameObject& object = *MakeGameObject("Factory");
        SetTag(object, tag);
        auto* made = AddGame<UnitFactory>(object, "UnitFactory");
        // As the resources hold it: an inactive prefab without a side's tag.
        TunedBehaviour* prefab = MakeStructure<TunedBehaviour>("TunedBehaviour", "Headquarters", "Untagged", false);
        prefab->productId = productId;
        made->prefabs = osk::NewArray(TunedBehaviour::GetClass(), 1);
        osk::SetArrayElement(made->prefabs, 0, prefab);
        return made;
    }
    // A null owner makes a neutral area. The tests rely on creation order, so areas that should be
    // passed over are made before the one that should be chosen.
    ControlArea* MakeArea(const char* name, Vector3 position, Game::TeamInfo* owner)
    {
        auto* area = AddGame<ControlArea>(*MakeGameObject(name), "ControlArea");
        area->SetPosition(position);
        area->owner = owner;
        return area;
    }
    // The position is in the same coordinates as the area's, not an offset from it: Home at x = 20
    // gets sites at x = 20. A taken site holds a plain object, which fills it without adding a
    // unit to a side's list, so the unit counts stay exact.
    BuildSite* SiteOf(ControlArea* area, const char* name, Vector3 position, bool taken = false)
    {
        BuildSite* site = MakeSite(name, position);
        site->SetParent(te::Component::get_transform(area));
        if (taken)
            site->occupant = Wrap<te::GameObject>(MakeGameObject("Wall"));
        return site;
    }
    void MakeDeposit(Vector3 position)
    {
        AddGame<Game::ResourceDeposit>(*MakeGameObject("Deposit"), "ResourceDeposit")->SetPosition(position);
    }
    StartingStructure* MakeStarter(bool nearResource)
    {
        ::GameObject& object = *MakeGameObject("Start");
        SetTag(object, "Player");
        auto* starter = AddGame<StartingStructure>(object, "StartingStructure");
        starter->productId = 40;
        starter->nearResource = nearResource;
        return starter;
    }
    // The name is read only once the occupant has tested true; otherwise the text "(free)" stands
    // for an empty site, so no occupant may carry that name.
    static std::string OccupantOf(BuildSite* site)
    {
        return te::Object::op_Implicit(site->occupant.Get()) ? osk::ToUtf8(te::Object::get_name(site->occupant))
                                                              : std::string("(free)");
    }

    UnitFactory* factory = nullptr;
};
} // namespace

struct PlacementCase
{
    // Also becomes the suffix of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* what;
    bool nearResource;
    bool deposit;
    const char* expectedSite;
};

class StartingStructurePlacement : public StartingPlacementTest, public testing::WithParamInterface<PlacementCase>
{
};

// A neutral area and a full own area come first in the scene: both are passed over.
TEST_P(StartingStructurePlacement, TheStructureGoesBesideTheNearestDepositOrToTheFirstFreeSite)
{
    const PlacementCase& c = GetParam();
    ControlArea* neutral = MakeArea("Neutral", Vector3{}, nullptr);
    SiteOf(neutral, "Neutral Site", Vector3{});
    ControlArea* full = MakeArea("Full", Vector3{10, 0, 0}, blue);
    SiteOf(full, "Full Site", Vector3{10, 0, 1}, true);
    ControlArea* home = MakeArea("Home", Vector3{20, 0, 0}, blue);
    // North is made first and so is the first free site, while South is nearer the deposit at z =
    // -8: 5 away against 11. The two rules therefore give different answers.
    BuildSite* north = SiteOf(home, "North", Vector3{20, 0, 3});
    BuildSite* south = SiteOf(home, "South", Vector3{20, 0, -3});
    if (c.deposit)
        MakeDeposit(Vector3{20, 0, -8});
    MakeStarter(c.nearResource);
    RunFrame();
    const bool northTaken = OccupantOf(north) != "(free)";
    const bool southTaken = OccupantOf(south) != "(free)";
    // Exactly one of the two may be taken. This also guards the next check, which would read
    // "South" if neither were.
    EXPECT_NE(northTaken, southTaken) << "one structure";
    EXPECT_EQ(northTaken ? "North" : "South", std::string(c.expectedSite));
    // It joined the factory's side, built, as a structure.
    ASSERT_NE(blue->units, nullptr);
    // Stops the test here on a wrong count, because element 0 is read next.
    ASSERT_EQ(blue->units->size, 1);
    auto* structure = *static_cast<TunedBehaviour**>(osk::ListElementAddress(blue->units, 0));
    EXPECT_EQ(structure->kind, 1);
    EXPECT_FALSE(structure->IsUnderConstruction());
    RunFrames(2);
    EXPECT_EQ(blue->units->size, 1) << "placed once";
}

// Only the case with both flags set expects South; the other two switch off one flag each, showing
// that neither is enough alone.
INSTANTIATE_TEST_SUITE_P(Cases, StartingStructurePlacement,
                         testing::Values(PlacementCase{"BesideTheDeposit", true, true, "South"},
                                         PlacementCase{"NoDepositInTheScene", true, false, "North"},
                                         PlacementCase{"NotAskedToLookForOne", false, true, "North"}),
                         [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.what); });

TEST_F(StartingPlacementTest, NothingIsPlacedWithoutAnOwnAreaWithAFreeSite)
{
    // The only free site in this scene belongs to red, so a placement that ignored the owner would
    // show up there.
    ControlArea* enemyHome = MakeArea("Enemy Home", Vector3{}, red);
    BuildSite* enemySite = SiteOf(enemyHome, "Enemy Site", Vector3{});
    ControlArea* full = MakeArea("Full", Vector3{10, 0, 0}, blue);
    SiteOf(full, "Full Site", Vector3{10, 0, 1}, true);
    MakeStarter(true);
    // More than one frame, so that a late attempt would be caught too.
    RunFrames(3);
    EXPECT_EQ(OccupantOf(enemySite), "(free)");
    // The list may not exist before a first unit joins, so null counts as empty.
    EXPECT_TRUE(blue->units == nullptr || blue->units->size == 0);
}

// The pool hands a structure of one side back to the other: it joins the side of the factory
// that spawned it this time, and that side only.
TEST_F(StartingPlacementTest, AStructureJoinsTheSideOfTheFactoryThatSpawnsIt)
{
    UnitFactory* redFactory = MakeFactory("Finish", 41);
    // Replaces the prefab made for id 41: both factories now share one prefab, so red can spawn
    // product 40 and be handed the copy that blue gave back.
    redFactory->prefabs = factory->prefabs;
    BuildSite* blueSite = MakeSite("Blue Site", Vector3{});
    BuildSite* redSite = MakeSite("Red Site", Vector3{5, 0, 0}, "Finish");
    ASSERT_TRUE(factory->SpawnUnit(40, blueSite, 1));
    ASSERT_EQ(blue->units->size, 1);
    // Kept to recognise the same object later by its address.
    auto* structure = *static_cast<TunedBehaviour**>(osk::ListElementAddress(blue->units, 0));
    osk::CallVirtual<&Game::CombatUnit::RemoveFromPlay>(structure);
    ASSERT_EQ(blue->units->size, 0);
    blueSite->occupant = nullptr;
    ASSERT_TRUE(redFactory->SpawnUnit(40, redSite, 1));
    ASSERT_NE(red->units, nullptr);
    EXPECT_EQ(blue->units->size, 0);
    // Searches the whole list by address, so the check does not depend on where the structure was
    // added.
    bool joinedRed = false;
    for (int32_t i = 0; i < red->units->size; ++i)
        joinedRed |= *static_cast<TunedBehaviour**>(osk::ListElementAddress(red->units, i)) == structure;
    EXPECT_TRUE(joinedRed) << "the same pooled copy, now red";
    EXPECT_EQ(osk::ToUtf8(te::Component::get_tag(structure)), "Finish");
}
