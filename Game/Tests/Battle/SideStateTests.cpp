// Combat units joining and leaving their side: strength, serials, losses by kind, the
// strength-changed event, and sides found by tag.
#include <gtest/gtest.h>
#include <string>
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"

namespace gametests
{
// GameTests.SideWatcher: logs "strength <n>" for each strength change and "hit <serial>" for
// each hit it hears.
struct SideWatcher : osk::Object
{
    OSK_CLASS(osk::Object);
    // The number is the side's total after the change, not the amount gained or lost: units of 2,
    // 3 and 5 joining in turn log 2, 5 and 10.
    void OnStrengthChanged(Game::TeamInfo*, int32_t strength) { Log().push_back("strength " + std::to_string(strength)); }
    // The source is the first argument given to TakeDamage; the amount of damage does not reach
    // this handler.
    void OnHit(Game::CombatUnit*, int32_t source) { Log().push_back("hit " + std::to_string(source)); }
};

OSK_DEFINE_CLASS(SideWatcher, kImageName, kNamespace)
{
    OSK_METHOD(OnStrengthChanged, "side", "strength");
    OSK_METHOD(OnHit, "unit", "source");
}
} // namespace gametests

namespace
{
using Game::CombatUnit;
using Game::TeamInfo;
using gametests::Log;
using gametests::SideWatcher;
using gametests::Unit;
typedef std::vector<std::string> Lines;

// Holds no sides or units of its own: each test builds what it needs through the two helpers, so
// strengths, serials and losses start fresh.
class SideStateTest : public GameSceneTest
{
protected:
    // Strength and kind are set before the unit is handed to a side, because the side adds the
    // strength up and reports the new total as soon as the unit joins. The serial is left alone,
    // as joining assigns it.
    Unit* MakeUnit(int32_t strength, int32_t kind)
    {
        Unit* unit = AddTestScript<Unit>(*MakeGameObject("Mech"), "Unit");
        unit->strengthValue = strength;
        unit->kind = kind;
        return unit;
    }
    // The watcher is subscribed before any unit can join, so the log holds every change from the
    // first. The helper keeps no pointer to it; the tests reach it only through the side's event,
    // also after a collection.
    TeamInfo* MakeSide(const char* name)
    {
        TeamInfo* side = AddGame<TeamInfo>(*MakeGameObject(name), "TeamInfo");
        auto* watcher = static_cast<SideWatcher*>(osk::AllocateObject(SideWatcher::GetClass()));
        side->StrengthChanged.Subscribe<&SideWatcher::OnStrengthChanged>(watcher);
        return side;
    }
};

TEST_F(SideStateTest, UnitsAddUpTheirStrengthAndTakeSerialsInOrder)
{
    TeamInfo* side = MakeSide("Blue");
    Unit* units[] = {MakeUnit(2, 2), MakeUnit(3, 2), MakeUnit(5, 1)};
    units[0]->serial = 41; // a reused unit: the side's serial replaces it
    for (Unit* unit : units)
        side->AddUnit(unit);
    osk::Collect();
    EXPECT_EQ(side->GetStrength(), 10);
    EXPECT_EQ(gametests::TakeLog(), (Lines{"strength 2", "strength 5", "strength 10"}));
    // Serials count from 0 in joining order, so the first unit's 41 becomes 0.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(units[i]->serial, i);
    ASSERT_NE(side->units, nullptr);
    EXPECT_EQ(side->units->size, 3);
}

TEST_F(SideStateTest, AUnitThatLeavesPlayIsDroppedAndCountedAsALossOfItsKind)
{
    TeamInfo* side = MakeSide("Blue");
    Unit* first = MakeUnit(2, 2);
    Unit* second = MakeUnit(3, 2);
    Unit* tower = MakeUnit(4, 1);
    for (Unit* unit : {first, second, tower})
        side->AddUnit(unit);
    // Drops the three lines logged by the joins, so that the next check sees the removal alone.
    gametests::TakeLog();

    // The removal is called on the unit, not on the side, which hears of it by listening to its
    // units: 9 - 2 leaves 7.
    osk::CallVirtual<&CombatUnit::RemoveFromPlay>(first);
    osk::Collect();
    EXPECT_EQ(side->GetStrength(), 7);
    EXPECT_EQ(gametests::TakeLog(), Lines{"strength 7"});
    EXPECT_EQ(side->units->size, 2);
    EXPECT_EQ(side->GetLossCount(2), 1);
    // Kind 1 has a unit in play but none lost, and kind 7 was never in play; both read 0.
    EXPECT_EQ(side->GetLossCount(1), 0);
    EXPECT_EQ(side->GetLossCount(7), 0);
    // The side stopped listening: a second removal of the same unit counts nothing.
    osk::CallVirtual<&CombatUnit::RemoveFromPlay>(first);
    EXPECT_EQ(side->GetLossCount(2), 1);
    EXPECT_TRUE(gametests::TakeLog().empty());

    // The second loss of kind 2 adds to the first, and 7 - 3 leaves the tower's 4.
    osk::CallVirtual<&CombatUnit::RemoveFromPlay>(second);
    EXPECT_EQ(side->GetLossCount(2), 2);
    EXPECT_EQ(side->GetStrength(), 4);
    side->ResetLosses();
    EXPECT_EQ(side->GetLossCount(2), 0);
}

TEST_F(SideStateTest, AUnitAddedTwiceIsListedAndCountedTwice)
{
    TeamInfo* side = MakeSide("Blue");
    Unit* unit = MakeUnit(3, 2);
    side->AddUnit(unit);
    side->AddUnit(unit);
    EXPECT_EQ(side->units->size, 2);
    EXPECT_EQ(side->GetStrength(), 6);
    // The second joining numbers the unit again, so the serial 0 from the first is gone.
    EXPECT_EQ(unit->serial, 1);
    // Removing it drops the first entry; it stays subscribed once.
    side->RemoveUnit(unit);
    EXPECT_EQ(side->units->size, 1);
    EXPECT_EQ(side->GetStrength(), 3);
}

TEST_F(SideStateTest, TheBaseUnitReportsHitsAndRemovalOnlyToItsListeners)
{
    // This unit joins no side, so what is logged comes from its own event alone.
    Unit* unit = MakeUnit(1, 2);
    // No listener: nothing happens at all.
    osk::CallVirtual<&CombatUnit::TakeDamage>(unit, 3, 10.0f, TevraEngine::Vector3{});
    auto* watcher = static_cast<SideWatcher*>(osk::AllocateObject(SideWatcher::GetClass()));
    unit->Changed.Subscribe<&SideWatcher::OnHit>(watcher);
    osk::Collect();
    osk::CallVirtual<&CombatUnit::TakeDamage>(unit, 3, 10.0f, TevraEngine::Vector3{});
    // Exactly one line: the hit taken before the watcher subscribed is not delivered later.
    EXPECT_EQ(gametests::TakeLog(), Lines{"hit 3"});

    // In play follows the game object's own active flag.
    EXPECT_TRUE(osk::CallVirtual<&CombatUnit::IsInPlay>(unit));
    TevraEngine::GameObject::SetActive(TevraEngine::Component::get_gameObject(unit), false);
    EXPECT_FALSE(osk::CallVirtual<&CombatUnit::IsInPlay>(unit));
}

TEST_F(SideStateTest, SidesAreFoundByTagInTheEnginesOrder)
{
    ::GameObject& blueObject = *MakeGameObject("Blue");
    ::GameObject& redObject = *MakeGameObject("Red");
    ::GameObject& otherRedObject = *MakeGameObject("Red too");
    TeamInfo* blue = AddGame<TeamInfo>(blueObject, "TeamInfo");
    AddGame<TeamInfo>(redObject, "TeamInfo");
    AddGame<TeamInfo>(otherRedObject, "TeamInfo");
    SetTag(blueObject, "Player");
    SetTag(redObject, "Respawn");
    SetTag(otherRedObject, "Respawn");
    osk::Collect();

    EXPECT_EQ(TeamInfo::FindByTag(osk::NewString("Player")), blue);
    EXPECT_EQ(TeamInfo::FindByTag(osk::NewString("Finish")), nullptr);
    osk::Array* all = TeamInfo::FindAll();
    // The length is checked first, since the loop below would leave firstRed null on an empty
    // array.
    ASSERT_EQ(all->length, 3u);
    TeamInfo* firstRed = nullptr;
    // Two sides carry the same tag, and the test assumes nothing about which comes first: it takes
    // the first match in FindAll's order and expects FindByTag to agree.
    for (uint64_t i = 0; i < all->length && firstRed == nullptr; ++i)
    {
        auto* side = osk::ArrayElements<TeamInfo*>(all)[i];
        if (osk::ToUtf8(TevraEngine::Component::get_tag(side)) == "Respawn")
            firstRed = side;
    }
    EXPECT_EQ(TeamInfo::FindByTag(osk::NewString("Respawn")), firstRed);
    // Any of the three sides will do here, so only null is ruled out.
    EXPECT_NE(TeamInfo::FindAny(), nullptr);

    // The opponent's list is the list itself.
    TeamInfo* red = TeamInfo::FindByTag(osk::NewString("Respawn"));
    blue->opponent = red;
    // A unit joins first so that the red side has a list; the check below then compares two
    // pointers to one list rather than two nulls.
    red->AddUnit(MakeUnit(1, 2));
    EXPECT_EQ(blue->GetOpponentUnits(), red->units.Get());
}
} // namespace
