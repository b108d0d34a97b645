// Research and upgrade structures: research advancing in tenths of its build time and lost with
// the building, upgrade items reporting tenths and completing, level upgrades and unlocks reaching
// the side's registry.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Tests/Fixtures/GameTestScripts.h"
#include "Game/Tests/Fixtures/StructureFixture.h"
#include "Game/Units/Structures/ResearchStructure.h"
#include "Game/Units/Structures/UpgradeItem.h"
#include "Game/Units/Structures/UpgradeStructure.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
namespace te = TevraEngine;
using Game::TunedBehaviour;
using gametests::StructureWatcher;
typedef std::vector<std::string> Lines;

// The expected log shows how a record moves: nine changes while in progress, at 10 up to 90, then
// one change to the finished state. That last change leaves progress at 90, so completion has to
// be read from the state and not from a progress of 100.
TEST_F(StructureTest, ResearchAdvancesInTenthsWhileBuildingAndIsLostWithTheBuilding)
{
    Game::UnitComponentRegistry* registry = MakeRegistry();
    te::GameObject* subject = Wrap<te::GameObject>(MakeGameObject("Lance"));
    auto* lab = MakeStructure<Game::ResearchStructure>("ResearchStructure", "Lab");
    lab->researchSubject = subject;
    // Placed with false, the building goes up over the following frames and its research runs
    // alongside. The workshop tests pass true instead, and their structure is running as soon as
    // the call returns.
    osk::CallVirtual<&TunedBehaviour::Place>(static_cast<TunedBehaviour*>(lab), false);
    EXPECT_TRUE(registry->HasBuilding(lab));
    Game::ResearchRecord* record = registry->FindResearch(subject);
    ASSERT_NE(record, nullptr);
    // The record can be watched from here because placing the lab has put the research in
    // progress. The watcher joins after that change, so the log begins with the first tenth.
    record->Changed.Subscribe<&StructureWatcher::OnRecordChanged>(StructureWatcher::New());
    EXPECT_EQ(record->state, Game::ResearchState::InProgress);
    EXPECT_EQ(record->progress, 0);
    RunFrames(520);
    EXPECT_EQ(gametests::TakeLog(), (Lines{"record 1 10", "record 1 20", "record 1 30", "record 1 40", "record 1 50",
                                           "record 1 60", "record 1 70", "record 1 80", "record 1 90", "record 2 90"}));
    EXPECT_TRUE(registry->IsResearched(subject));

    // Removal undoes the research as well as the registration. The same record object stays valid
    // and goes back to NotStarted, so whoever holds a pointer to it sees the loss.
    osk::CallVirtual<&Game::CombatUnit::RemoveFromPlay>(static_cast<Game::CombatUnit*>(lab));
    EXPECT_FALSE(registry->IsResearched(subject));
    EXPECT_EQ(record->state, Game::ResearchState::NotStarted);
    EXPECT_FALSE(registry->HasBuilding(lab));
}

// The object pool hands a destroyed side's structure to the other side, retagged: placed again it
// registers and researches for its new side, not for the one it first looked up.
TEST_F(StructureTest, AStructureRespawnedForTheOtherSideResearchesForThatSide)
{
    Game::UnitComponentRegistry* first = MakeRegistry("Player");
    Game::UnitComponentRegistry* second = MakeRegistry("Finish");
    te::GameObject* subject = Wrap<te::GameObject>(MakeGameObject("Lance"));
    auto* lab = MakeStructure<Game::ResearchStructure>("ResearchStructure", "Lab");
    lab->researchSubject = subject;
    // With no build time the research is complete when Place returns, which is why this test runs
    // no frames.
    lab->buildTime = 0.0f;
    osk::CallVirtual<&TunedBehaviour::Place>(static_cast<TunedBehaviour*>(lab), false);
    EXPECT_TRUE(first->IsResearched(subject));
    osk::CallVirtual<&Game::CombatUnit::RemoveFromPlay>(static_cast<Game::CombatUnit*>(lab));
    // The tag changes after removal and before the second Place. Removal has to clear the first
    // side's entries, and the next placement has to look the registry up again by the new tag; a
    // registry kept from the first placement would fail the four checks below.
    te::GameObject::set_tag(te::Component::get_gameObject(lab), osk::NewString("Finish"));
    osk::CallVirtual<&TunedBehaviour::Place>(static_cast<TunedBehaviour*>(lab), false);
    EXPECT_TRUE(second->HasBuilding(lab));
    EXPECT_TRUE(second->IsResearched(subject));
    EXPECT_FALSE(first->HasBuilding(lab));
    EXPECT_FALSE(first->IsResearched(subject));
}

// A build time made too small for the steps to count in an int while the building goes up (a
// tuning change): no overflow, and the research still ends with the building.
TEST_F(StructureTest, ResearchWithATinyBuildTimeCountsNoStepBeyondAnInt)
{
    Game::UnitComponentRegistry* registry = MakeRegistry();
    te::GameObject* subject = Wrap<te::GameObject>(MakeGameObject("Lance"));
    auto* lab = MakeStructure<Game::ResearchStructure>("ResearchStructure", "Lab");
    lab->researchSubject = subject;
    osk::CallVirtual<&TunedBehaviour::Place>(static_cast<TunedBehaviour*>(lab), false);
    // Set after Place, so the build already under way keeps its remaining time and does not end at
    // once. Dividing one second by 1e-30 gives about 1e30, while an int ends near 2.1e9, and
    // converting a float that is out of range to int is undefined in C++.
    lab->buildTime = 1e-30f;
    RunFrames(3);
    EXPECT_FALSE(registry->IsResearched(subject)) << "the building still stands unfinished";
    // The end of the build follows buildRemaining, not a count of tenths, so a hundredth of a
    // second left is enough to finish within two frames.
    lab->buildRemaining = 0.01f;
    RunFrames(2);
    EXPECT_TRUE(registry->IsResearched(subject));
}

class UpgradeTest : public StructureTest
{
protected:
    // The watcher is attached before the workshop is placed or given items, so whatever those
    // steps report lands in the log too. Tests empty the log before the part they want to check.
    Game::UpgradeStructure* MakeWorkshop()
    {
        auto* workshop = MakeStructure<Game::UpgradeStructure>("UpgradeStructure", "Workshop");
        workshop->ItemChanged.Subscribe<&StructureWatcher::OnItemChanged>(StructureWatcher::New());
        return workshop;
    }
    // Makes an item at level 0 with room for two levels. The kind picks the registry level that
    // completion raises: kind 0 shows in GetUpgradeLevel0 and kind 1 in GetUpgradeLevel1.
    static Game::LevelUpgradeItem* LevelItem(int32_t kind, float duration)
    {
        Game::LevelUpgradeItem* item = Game::LevelUpgradeItem::New();
        item->kind = kind;
        item->duration = duration;
        item->maxLevel = 2;
        return item;
    }
};

TEST_F(UpgradeTest, AStartedItemReportsEachTenthAndItsCompletion)
{
    Game::UnitComponentRegistry* registry = MakeRegistry();
    Game::UpgradeStructure* workshop = MakeWorkshop();
    Game::LevelUpgradeItem* armour = LevelItem(1, 2.0f);
    armour->levelPrices = osk::NewArray(osk::Corlib().int32, 2);
    // Prices are indexed by the current level: 50 is paid to leave level 0 and 80 to leave level
    // 1. At level 2 the index is past the end, and the price is 0.
    osk::ArrayElements<int32_t>(armour->levelPrices)[0] = 50;
    osk::ArrayElements<int32_t>(armour->levelPrices)[1] = 80;
    // The items must be in the array before Place, because placing the workshop is what gives them
    // their owner registry.
    workshop->levelUpgrades = osk::NewArray(Game::LevelUpgradeItem::GetClass(), 1);
    osk::SetArrayElement(workshop->levelUpgrades, 0, armour);
    osk::CallVirtual<&TunedBehaviour::Place>(static_cast<TunedBehaviour*>(workshop), true);
    EXPECT_TRUE(workshop->IsRunning());
    EXPECT_EQ(armour->owner.Get(), registry);
    EXPECT_FLOAT_EQ(armour->progress, 1.0f); // idle until started
    EXPECT_EQ(armour->GetNextPrice(), 50);
    gametests::TakeLog();

    workshop->StartItem(armour);
    // At 0.02 seconds a frame, a duration of 2.0 takes 100 frames, and the extra one leaves room
    // for rounding.
    RunFrames(101);
    // Eleven entries: one for the start at 0.0, nine for the tenths, and one for completion, which
    // still reads 0.9. Completion therefore reports without a tenth of its own.
    EXPECT_EQ(gametests::TakeLog(), (Lines{"item 0.0", "item 0.1", "item 0.2", "item 0.3", "item 0.4", "item 0.5",
                                           "item 0.6", "item 0.7", "item 0.8", "item 0.9", "item 0.9"}));
    EXPECT_EQ(workshop->GetRunningCount(), 0);
    EXPECT_EQ(registry->GetUpgradeLevel1(), 1);
    EXPECT_EQ(armour->GetNextPrice(), 80);
    armour->level = 2;
    EXPECT_TRUE(armour->IsMaxed());
    EXPECT_EQ(armour->GetNextPrice(), 0); // past the price list
}

TEST_F(UpgradeTest, ItemsCompletingInOneFrameAllLeaveAndUnlocksReachTheRegistry)
{
    Game::UnitComponentRegistry* registry = MakeRegistry();
    Game::UpgradeStructure* workshop = MakeWorkshop();
    te::GameObject* cannon = Wrap<te::GameObject>(MakeGameObject("Cannon"));
    Game::UnlockItem* unlock = Game::UnlockItem::New();
    unlock->unlockTarget = cannon;
    // Both items last a single frame, so they finish in the same update. Each has to leave the
    // running set without making the update skip the other.
    unlock->duration = 0.02f;
    workshop->unlocks0 = osk::NewList(Game::UpgradeStructure::UnlockListClass());
    osk::ListAdd(workshop->unlocks0, &unlock);
    Game::LevelUpgradeItem* speed = LevelItem(0, 0.02f);
    workshop->levelUpgrades = osk::NewArray(Game::LevelUpgradeItem::GetClass(), 1);
    osk::SetArrayElement(workshop->levelUpgrades, 0, speed);
    osk::CallVirtual<&TunedBehaviour::Place>(static_cast<TunedBehaviour*>(workshop), true);
    EXPECT_FALSE(unlock->unlocked);
    workshop->StartItem(unlock);
    workshop->StartItem(speed);
    EXPECT_TRUE(unlock->started);
    gametests::TakeLog();
    RunFrame();
    EXPECT_EQ(workshop->GetRunningCount(), 0);
    // One report for each item. The whole duration passes in one frame, so no tenths are reported
    // on the way.
    EXPECT_EQ(gametests::TakeLog().size(), 2u);
    EXPECT_TRUE(registry->IsUnlocked(cannon));
    EXPECT_TRUE(unlock->unlocked);
    EXPECT_EQ(registry->GetUpgradeLevel0(), 1);

    // Removed: items ended, nothing running, unregistered.
    workshop->StartItem(speed);
    // The speed item is at level 1 of 2 and has just been started again, so removal meets an item
    // in mid-run. It must be detached and dropped from the running count, not left to finish for a
    // building that is gone.
    osk::CallVirtual<&Game::CombatUnit::RemoveFromPlay>(static_cast<Game::CombatUnit*>(workshop));
    EXPECT_FALSE(workshop->IsRunning());
    EXPECT_EQ(workshop->GetRunningCount(), 0);
    EXPECT_TRUE(speed->IsDetached());
    EXPECT_FALSE(registry->HasBuilding(workshop));
}
} // namespace
