// A side's technology registry: research records made once and listened to, unlocked components
// and standing structures counted by name, the upgrade levels, and the events each raises.
#include <gtest/gtest.h>
#include <string>
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Game/Units/Structures/UnitComponentRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/Object.h"

namespace gametests
{
// GameTests.RegistryWatcher: logs each registry event as "<event> <object name>".
struct RegistryWatcher : osk::Object
{
    OSK_CLASS(osk::Object);
    static std::string NameOf(TevraEngine::Object* object) { return osk::ToUtf8(TevraEngine::Object::get_name(object)); }
    void OnAdded(Game::UnitComponentRegistry*, TevraEngine::Object* o) { Log().push_back("added " + NameOf(o)); }
    void OnRemoved(Game::UnitComponentRegistry*, TevraEngine::Object* o) { Log().push_back("removed " + NameOf(o)); }
    void OnUnlocked(Game::UnitComponentRegistry*, TevraEngine::Object* o) { Log().push_back("unlocked " + NameOf(o)); }
    void OnResearch(Game::UnitComponentRegistry*, Game::ResearchRecord* record)
    {
        Log().push_back("research " + osk::ToUtf8(record->name) + " " +
                        std::to_string(static_cast<int32_t>(record->state)) + " " + std::to_string(record->progress));
    }
    void OnLevels(Game::UnitComponentRegistry* registry)
    {
        Log().push_back("levels " + std::to_string(registry->upgradeLevel0) + " " +
                        std::to_string(registry->upgradeLevel1) + " " + std::to_string(registry->upgradeLevel2));
    }
};

OSK_DEFINE_CLASS(RegistryWatcher, kImageName, kNamespace)
{
    OSK_METHOD(OnAdded, "registry", "structure");
    OSK_METHOD(OnRemoved, "registry", "structure");
    OSK_METHOD(OnUnlocked, "registry", "component");
    OSK_METHOD(OnResearch, "registry", "record");
    OSK_METHOD(OnLevels, "registry");
}
} // namespace gametests

namespace
{
using Game::ResearchRecord;
using Game::ResearchState;
using Game::UnitComponentRegistry;
using gametests::RegistryWatcher;
using Lines = std::vector<std::string>;

class UnitComponentRegistryTest : public GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        registry = AddGame<UnitComponentRegistry>(*MakeGameObject("Blue registry"), "UnitComponentRegistry");
    }
    void Watch()
    {
        auto* watcher = static_cast<RegistryWatcher*>(osk::AllocateObject(RegistryWatcher::GetClass()));
        registry->BuildingAdded.Subscribe<&RegistryWatcher::OnAdded>(watcher);
        registry->BuildingRemoved.Subscribe<&RegistryWatcher::OnRemoved>(watcher);
        registry->ComponentUnlocked.Subscribe<&RegistryWatcher::OnUnlocked>(watcher);
        registry->ResearchChanged.Subscribe<&RegistryWatcher::OnResearch>(watcher);
        registry->LevelsChanged.Subscribe<&RegistryWatcher::OnLevels>(watcher);
    }
    // A scene object standing for a unit component or a structure: its game object's name.
    TevraEngine::Object* Thing(const char* name)
    {
        return AddTestScript<gametests::Claimant>(*MakeGameObject(name), "Claimant");
    }

    UnitComponentRegistry* registry = nullptr;
};

TEST_F(UnitComponentRegistryTest, AResearchRecordIsMadeOnceAndItsChangesReachTheRegistrysListeners)
{
    Watch();
    TevraEngine::Object* laser = Thing("Laser");
    ResearchRecord* record = registry->GetOrCreateResearch(laser);
    osk::Collect();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(osk::ToUtf8(record->name), "Laser");
    EXPECT_EQ(record->state, ResearchState::NotStarted);
    // A second ask gives the same record and no second subscription.
    EXPECT_EQ(registry->GetOrCreateResearch(laser), record);
    EXPECT_EQ(registry->FindResearch(laser), record);
    EXPECT_TRUE(gametests::TakeLog().empty());

    record->SetInProgress(30);
    EXPECT_EQ(gametests::TakeLog(), Lines{"research Laser 1 30"});
    EXPECT_FALSE(registry->IsResearched(laser));
    record->SetDone();
    EXPECT_TRUE(registry->IsResearched(laser));
    // Done and a reset after a lost research building keep the last percent.
    record->Reset();
    EXPECT_EQ(gametests::TakeLog(), (Lines{"research Laser 2 30", "research Laser 0 30"}));
    EXPECT_FALSE(registry->IsResearched(laser));
}

TEST_F(UnitComponentRegistryTest, ResearchQueriesMakeNoRecordsAndStopAtTheFirstMissingComponent)
{
    TevraEngine::Object* laser = Thing("Laser");
    TevraEngine::Object* shield = Thing("Shield");
    EXPECT_FALSE(registry->IsResearched(shield));
    EXPECT_EQ(registry->FindResearch(shield), nullptr);
    EXPECT_EQ(registry->research->count, 0);
    registry->GetOrCreateResearch(laser)->SetDone();

    osk::Class* arrayClass = osk::GetArrayClass(TevraEngine::Object::GetClass(), 1);
    osk::Array* none = osk::NewArray(arrayClass, 0);
    osk::Array* both = osk::NewArray(arrayClass, 2);
    osk::ArrayElements<TevraEngine::Object*>(both)[0] = laser;
    osk::ArrayElements<TevraEngine::Object*>(both)[1] = shield;
    osk::Collect();
    EXPECT_TRUE(registry->AreAllResearched(none));
    EXPECT_TRUE(registry->AreAllResearched(nullptr));
    EXPECT_FALSE(registry->AreAllResearched(both));
    registry->GetOrCreateResearch(shield)->SetDone();
    EXPECT_TRUE(registry->AreAllResearched(both));
    // Records are keyed by the object itself: another object of the same name has none.
    EXPECT_FALSE(registry->IsResearched(Thing("Laser")));
}

TEST_F(UnitComponentRegistryTest, UnlocksAndStructuresCountByNameAndRaiseTheirEvents)
{
    Watch();
    TevraEngine::Object* laser = Thing("Laser");
    registry->Unlock(laser);
    registry->Unlock(laser);
    EXPECT_EQ(registry->unlockedNames->size, 2);
    EXPECT_TRUE(registry->IsUnlocked(laser));
    EXPECT_TRUE(registry->IsUnlocked(Thing("Laser"))); // the same name is the same component
    EXPECT_FALSE(registry->IsUnlocked(Thing("Shield")));

    TevraEngine::Object* north = Thing("Collector");
    TevraEngine::Object* south = Thing("Collector");
    TevraEngine::Object* prefab = Thing("Collector");
    registry->RegisterBuilding(north);
    registry->RegisterBuilding(south);
    registry->UnregisterBuilding(north);
    // Two of a kind, one lost: the side still has that kind (asked with its prefab).
    EXPECT_TRUE(registry->HasBuilding(prefab));
    registry->UnregisterBuilding(south);
    EXPECT_FALSE(registry->HasBuilding(prefab));
    // Unregistering what is not there changes nothing but is still reported.
    registry->UnregisterBuilding(Thing("Turret"));
    EXPECT_EQ(registry->buildingNames->size, 0);
    EXPECT_EQ(gametests::TakeLog(), (Lines{"unlocked Laser", "unlocked Laser", "added Collector", "added Collector",
                                           "removed Collector", "removed Collector", "removed Turret"}));
}

TEST_F(UnitComponentRegistryTest, OnlyTheNotifyingLevelSettersRaiseLevelsChanged)
{
    // No listener yet: the setters store and nothing is raised.
    registry->SetUpgradeLevel0(4);
    Watch();
    registry->SetUpgradeLevel1(2);
    registry->StoreUpgradeLevel2(9);
    registry->SetUpgradeLevel2(3);
    EXPECT_EQ(gametests::TakeLog(), (Lines{"levels 4 2 0", "levels 4 2 3"}));
    registry->StoreUpgradeLevel0(7);
    EXPECT_TRUE(gametests::TakeLog().empty());
    EXPECT_EQ(registry->GetUpgradeLevel0(), 7);
    EXPECT_EQ(registry->GetUpgradeLevel1(), 2);
    EXPECT_EQ(registry->GetUpgradeLevel2(), 3);
}

TEST_F(UnitComponentRegistryTest, RegistriesAreFoundByTagAndPrintTheirRecordsInOrder)
{
    ::GameObject& redObject = *MakeGameObject("Red registry");
    UnitComponentRegistry* red = AddGame<UnitComponentRegistry>(redObject, "UnitComponentRegistry");
    SetTag(redObject, "Respawn");
    osk::Collect();
    EXPECT_EQ(UnitComponentRegistry::FindByTag(osk::NewString("Respawn")), red);
    EXPECT_EQ(UnitComponentRegistry::FindByTag(osk::NewString("Finish")), nullptr);

    red->GetOrCreateResearch(Thing("Laser"))->SetInProgress(40);
    red->GetOrCreateResearch(Thing("Shield"))->SetDone();
    LogCapture capture;
    red->PrintComponents();
    const std::string text = capture.Text();
    const size_t laser = text.find("Laser: InProgress (40%)");
    const size_t shield = text.find("Shield: Done (0%)");
    ASSERT_NE(laser, std::string::npos) << text;
    ASSERT_NE(shield, std::string::npos) << text;
    EXPECT_LT(laser, shield);
}
} // namespace
