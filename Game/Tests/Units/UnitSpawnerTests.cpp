// Unit spawners: a wave spawner's timed spawns within its limits, its batches and pause switch,
// a source with nothing to give and Finished after the last unit leaves; the prefab source; an
// effect spawner placing units where the effect landed, drawing among its prefabs from the seeded
// random and dropping requests with no prefab to draw; the mech production line's two ways of
// making a mech and the requests it must skip.
#include <gtest/gtest.h>
#include "Game/Units/Spawning/InstantSpawner.h"
#include <algorithm>
#include <string>
#include <vector>
#include "Game/Battle/Commanders/TaggedLookup.h"
#include "Game/Tests/Fixtures/ProductionFixture.h"
#include "Game/Units/Spawning/EffectUnitSpawner.h"
#include "Game/Units/Spawning/PrefabUnitSource.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/Tests/ScriptArrayHelpers.h"

namespace
{
namespace te = TevraEngine;
using Game::CombatUnit;
using Game::WaveSpawner;
using Log = std::vector<std::string>;

class UnitSpawnerTest : public ProductionTest
{
protected:
    // A wave spawner drawing from a list of `count` plain units named "Unit <i>".
    WaveSpawner* MakeWave(int count)
    {
        ::GameObject& object = *MakeGameObject("Wave");
        auto* source = AddTestScript<gametests::ListSource>(object, "ListSource");
        source->units = osk::NewList(osk::GetListClass(CombatUnit::GetClass()));
        for (int i = 0; i < count; ++i)
        {
            const std::string name = "Unit " + std::to_string(i);
            CombatUnit* unit = AddTestScript<gametests::Unit>(*MakeGameObject(name.c_str()), "Unit");
            osk::ListAdd(source->units, &unit);
            units.push_back(unit);
        }
        auto* wave = AddGame<WaveSpawner>(object, "WaveSpawner");
        wave->source = source;
        gametests::SpawnWatcher* watcher = Watch(wave);
        wave->Finished.Subscribe<&gametests::SpawnWatcher::OnFinished>(watcher);
        return wave;
    }
    static void Remove(CombatUnit* unit) { osk::CallVirtual<&CombatUnit::RemoveFromPlay>(unit); }
    // Frames until the log shows something, at most limit.
    int FramesUntilLogged(int limit)
    {
        for (int frame = 1; frame <= limit; ++frame)
        {
            RunFrame();
            if (!gametests::Log().empty())
                return frame;
        }
        return -1;
    }
    static bool IsActive(te::Component* component)
    {
        return te::GameObject::get_activeSelf(te::Component::get_gameObject(component));
    }

    std::vector<CombatUnit*> units;
};

// The defaults: one unit after just over a second, at most three alive, none past the total;
// Finished when the removal of the last unit brings the count to nothing.
TEST_F(UnitSpawnerTest, AWaveSpawnsOnItsTimerWithinItsLimitsAndFinishesWhenAllAreGone)
{
    WaveSpawner* wave = MakeWave(8);
    EXPECT_FLOAT_EQ(wave->interval, 1.0f);
    EXPECT_EQ(wave->maxAlive, 3);
    EXPECT_EQ(wave->totalToSpawn, 50);
    EXPECT_EQ(wave->batchSize, 0);
    wave->totalToSpawn = 5;

    // 0.02 s a frame: nothing for the first second, then one unit.
    RunFrames(49);
    EXPECT_EQ(gametests::TakeLog(), Log{});
    const int frame = FramesUntilLogged(3);
    EXPECT_GT(frame, 0);
    EXPECT_EQ(gametests::TakeLog(), Log{"spawned Unit 0"});
    EXPECT_EQ(wave->GetAliveCount(), 1);

    // Three alive, and no more however long it waits.
    RunFrames(300);
    EXPECT_EQ(gametests::TakeLog(), (Log{"spawned Unit 1", "spawned Unit 2"}));
    EXPECT_EQ(wave->GetAliveCount(), 3);
    EXPECT_EQ(wave->GetSpawnedCount(), 3);

    // Each loss makes room for one more, up to the total.
    Remove(units[0]);
    Remove(units[1]);
    EXPECT_EQ(wave->GetLostCount(), 2);
    RunFrames(300);
    EXPECT_EQ(gametests::TakeLog(), (Log{"spawned Unit 3", "spawned Unit 4"}));
    EXPECT_EQ(wave->GetSpawnedCount(), 5);
    Remove(units[2]);
    Remove(units[3]);
    RunFrames(300);
    EXPECT_EQ(gametests::TakeLog(), Log{});
    // A unit reporting its removal twice counts once.
    Remove(units[3]);
    EXPECT_EQ(wave->GetAliveCount(), 1);
    Remove(units[4]);
    EXPECT_EQ(gametests::TakeLog(), Log{"finished"});
    EXPECT_EQ(wave->GetAliveCount(), 0);
    EXPECT_EQ(wave->GetLostCount(), 5);
}

TEST_F(UnitSpawnerTest, BatchesIgnoreTheLimitsAndTheSwitchPausesTimedSpawning)
{
    WaveSpawner* wave = MakeWave(8);
    wave->batchSize = 2;
    wave->maxAlive = 1;
    wave->totalToSpawn = 3;
    RunFrame(); // the initial batch
    EXPECT_EQ(gametests::TakeLog(), (Log{"spawned Unit 0", "spawned Unit 1"}));
    Remove(units[0]);
    Remove(units[1]);

    wave->SetRunning(false);
    EXPECT_EQ(gametests::TakeLog(), Log{});
    RunFrames(200);
    EXPECT_EQ(gametests::TakeLog(), Log{});
    EXPECT_TRUE(wave->paused);

    // Resuming spawns a batch at once, past the total.
    wave->SetRunning(true);
    EXPECT_EQ(gametests::TakeLog(), (Log{"spawned Unit 2", "spawned Unit 3"}));
    EXPECT_EQ(wave->GetSpawnedCount(), 4);
    osk::CallVirtual<&Game::UnitSpawner::StartProduction>(static_cast<Game::UnitSpawner*>(wave));
    EXPECT_EQ(gametests::TakeLog(), (Log{"spawned Unit 4", "spawned Unit 5"}));
    EXPECT_EQ(wave->GetAliveCount(), 4);
    RunFrames(200);
    EXPECT_EQ(gametests::TakeLog(), Log{});
}

TEST_F(UnitSpawnerTest, ASourceWithNothingToGiveChangesNothing)
{
    WaveSpawner* wave = MakeWave(0);
    wave->batchSize = 3;
    RunFrames(200);
    wave->SetRunning(true);
    EXPECT_EQ(gametests::TakeLog(), Log{});
    EXPECT_EQ(wave->GetSpawnedCount(), 0);
    EXPECT_EQ(wave->GetAliveCount(), 0);
    // And so does having no source at all.
    wave->source = nullptr;
    wave->SetRunning(true);
    RunFrames(100);
    EXPECT_EQ(gametests::TakeLog(), Log{});
    EXPECT_EQ(wave->GetSpawnedCount(), 0);
}

TEST_F(UnitSpawnerTest, APrefabSourceGivesACopyAtItsSpawnPoint)
{
    auto* source = AddGame<Game::PrefabUnitSource>(*MakeGameObject("Source"), "PrefabUnitSource");
    source->unitPrefab = mechPrefab;
    source->spawnPoint = point;
    CombatUnit* unit = osk::CallVirtual<&Game::UnitSource::Produce>(static_cast<Game::UnitSource*>(source));
    ASSERT_NE(unit, nullptr);
    EXPECT_NE(unit, mechPrefab);
    EXPECT_TRUE(IsActive(unit));
    EXPECT_FLOAT_EQ(unit->GetPosition().x, 3.0f);
    EXPECT_NEAR(unit->GetForward().x, 1.0f, 1e-5f);
    EXPECT_EQ(gametests::TakeLog(), Log{}); // a source announces nothing
    source->spawnPoint = nullptr;
    EXPECT_EQ(osk::CallVirtual<&Game::UnitSource::Produce>(static_cast<Game::UnitSource*>(source)), nullptr);
    source->spawnPoint = point;
    source->unitPrefab = nullptr;
    EXPECT_EQ(osk::CallVirtual<&Game::UnitSource::Produce>(static_cast<Game::UnitSource*>(source)), nullptr);
}

// An instant spawner announces the copy it places at once; with no point or no prefab it places
// and announces nothing.
TEST_F(UnitSpawnerTest, AnInstantSpawnerAnnouncesACopyAtItsSpawnPointAtOnce)
{
    auto* spawner = AddGame<Game::InstantSpawner>(*MakeGameObject("Instant"), "InstantSpawner");
    spawner->prefab = mechPrefab;
    spawner->spawnPointSource = point;
    Watch(spawner);
    CombatUnit* unit = osk::CallVirtual<&Game::UnitSpawner::SpawnUnit>(static_cast<Game::UnitSpawner*>(spawner));
    ASSERT_NE(unit, nullptr);
    EXPECT_NE(unit, mechPrefab);
    EXPECT_TRUE(IsActive(unit));
    EXPECT_FLOAT_EQ(unit->GetPosition().x, 3.0f);
    EXPECT_NEAR(unit->GetForward().x, 1.0f, 1e-5f);
    EXPECT_EQ(gametests::TakeLog().size(), 1u);
    spawner->spawnPointSource = nullptr;
    EXPECT_EQ(osk::CallVirtual<&Game::UnitSpawner::SpawnUnit>(static_cast<Game::UnitSpawner*>(spawner)), nullptr);
    spawner->spawnPointSource = point;
    spawner->prefab = nullptr;
    EXPECT_EQ(osk::CallVirtual<&Game::UnitSpawner::SpawnUnit>(static_cast<Game::UnitSpawner*>(spawner)), nullptr);
    EXPECT_EQ(gametests::TakeLog(), Log{});
}

// The unit stands where the effect landed, even when the spawn point has moved meanwhile;
// requests made while an effect plays run side by side.
TEST_F(UnitSpawnerTest, AnEffectSpawnerPlacesAUnitWhereItsEffectLanded)
{
    auto* spawner = AddGame<Game::EffectUnitSpawner>(*MakeGameObject("Effects"), "EffectUnitSpawner");
    spawner->spawnPoint = point;
    spawner->arrivalEffect = arrivalPrefab;
    spawner->unitPrefabs = ArrayOf(Game::Mech::GetClass(), std::vector<Game::Mech*>{mechPrefab});
    Watch(spawner);
    osk::CallVirtual<&Game::UnitSpawner::StartProduction>(static_cast<Game::UnitSpawner*>(spawner));
    point->SetPosition(te::Vector3{-8.0f, 0.0f, 8.0f});
    osk::CallVirtual<&Game::UnitSpawner::StartProduction>(static_cast<Game::UnitSpawner*>(spawner));
    point->SetPosition(te::Vector3{50.0f, 0.0f, 50.0f});
    EXPECT_EQ(PlayingArrivals(), 2);
    EXPECT_EQ(gametests::TakeLog(), Log{});
    ASSERT_GT(FramesUntilLogged(kArrivalFrames), 0);
    RunFrame();
    EXPECT_EQ(gametests::TakeLog(), (Log{"spawned Mech", "spawned Mech"}));
    osk::Array* mechs = Game::FindAllOfClass(Game::Mech::GetClass());
    std::vector<float> xs;
    for (uint64_t i = 0; i < mechs->length; ++i)
        if (IsActive(osk::ArrayElements<Game::Mech*>(mechs)[i]))
            xs.push_back(osk::ArrayElements<Game::Mech*>(mechs)[i]->GetPosition().x);
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{-8.0f, 3.0f}));
}

TEST_F(UnitSpawnerTest, AnEffectSpawnerDrawsItsPrefabFromTheSeededRandom)
{
    Game::Mech* scout = AddGame<Game::Mech>(*Inactive("Scout"), "Mech");
    auto* spawner = AddGame<Game::EffectUnitSpawner>(*MakeGameObject("Effects"), "EffectUnitSpawner");
    spawner->unitPrefabs = ArrayOf(Game::Mech::GetClass(), std::vector<Game::Mech*>{mechPrefab, scout});
    std::vector<std::string> runs[2];
    for (auto& run : runs)
    {
        te::Random::InitState(7);
        for (int i = 0; i < 12; ++i)
            run.push_back(osk::ToUtf8(te::Object::get_name(spawner->PickPrefab())));
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_NE(std::count(runs[0].begin(), runs[0].end(), "Scout"), 0);
    EXPECT_NE(std::count(runs[0].begin(), runs[0].end(), "Mech"), 0);
}

// Drawing from an empty list would read past it: the effect plays and nothing follows.
TEST_F(UnitSpawnerTest, AnEffectSpawnerWithNoPrefabsSpawnsNothing)
{
    auto* spawner = AddGame<Game::EffectUnitSpawner>(*MakeGameObject("Effects"), "EffectUnitSpawner");
    spawner->spawnPoint = point;
    spawner->arrivalEffect = arrivalPrefab;
    Watch(spawner);
    for (bool empty : {true, false})
    {
        SCOPED_TRACE(empty ? "empty list" : "no list");
        spawner->unitPrefabs = empty ? ArrayOf(Game::Mech::GetClass(), std::vector<Game::Mech*>{}) : nullptr;
        EXPECT_EQ(spawner->PickPrefab(), nullptr);
        osk::CallVirtual<&Game::UnitSpawner::StartProduction>(static_cast<Game::UnitSpawner*>(spawner));
        EXPECT_EQ(PlayingArrivals(), 1);
        for (int frame = 0; frame < kArrivalFrames && PlayingArrivals() > 0; ++frame)
            RunFrame();
        EXPECT_EQ(PlayingArrivals(), 0);
        RunFrames(10);
        EXPECT_EQ(gametests::TakeLog(), Log{});
    }
    // A null entry is no prefab either.
    spawner->unitPrefabs = ArrayOf(Game::Mech::GetClass(), std::vector<Game::Mech*>{nullptr});
    EXPECT_EQ(spawner->PickPrefab(), nullptr);
}

TEST_F(UnitSpawnerTest, AProductionLineMakesABareMechAfterItsEffectOrAtOnce)
{
    Game::MechProductionLine* line = MakeLine();
    Watch(line);
    // At once: at the spawn point, announced.
    CombatUnit* now = osk::CallVirtual<&Game::UnitSpawner::SpawnUnit>(static_cast<Game::UnitSpawner*>(line));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(gametests::TakeLog(), Log{"spawned Mech"});
    EXPECT_FLOAT_EQ(now->GetPosition().x, 3.0f);
    EXPECT_FALSE(te::Object::op_Implicit(static_cast<Game::Mech*>(now)->chassis));

    // After the effect: one effect, then one mech where it landed.
    osk::CallVirtual<&Game::UnitSpawner::StartProduction>(static_cast<Game::UnitSpawner*>(line));
    EXPECT_EQ(PlayingArrivals(), 1);
    const int frames = FramesUntilLogged(kArrivalFrames);
    EXPECT_GT(frames, 1);
    EXPECT_EQ(gametests::TakeLog(), Log{"spawned Mech"});
    RunFrames(kArrivalFrames);
    EXPECT_EQ(gametests::TakeLog(), Log{});

    // What the line lacks, it skips: no effect without a point or an effect prefab, no mech
    // without a point or a mech prefab, and never an event.
    auto start = [&] { osk::CallVirtual<&Game::UnitSpawner::StartProduction>(static_cast<Game::UnitSpawner*>(line)); };
    auto spawn = [&] { return osk::CallVirtual<&Game::UnitSpawner::SpawnUnit>(static_cast<Game::UnitSpawner*>(line)); };
    line->spawnPoint = nullptr;
    start();
    EXPECT_EQ(PlayingArrivals(), 0);
    EXPECT_EQ(spawn(), nullptr);
    line->spawnPoint = point;
    line->arrivalEffect = nullptr;
    start();
    EXPECT_EQ(PlayingArrivals(), 0);
    line->arrivalEffect = arrivalPrefab;
    line->mechPrefab = nullptr;
    EXPECT_EQ(spawn(), nullptr);
    start();
    EXPECT_EQ(PlayingArrivals(), 1);
    RunFrames(kArrivalFrames);
    EXPECT_EQ(PlayingArrivals(), 0);
    EXPECT_EQ(gametests::TakeLog(), Log{});
}
} // namespace
