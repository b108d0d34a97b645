// The battle scenes' small behaviours: an animation state's speed, a pulsing scale, a swinging
// texture, the scene starter with and without a transition, and units of spawners joining a side.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include "Game/Battle/Common/AnimationSpeed.h"
#include "Game/Battle/Setup/BattleSeed.h"
#include "Game/Battle/Commanders/FloatRange.h"
#include "Game/Battle/Setup/PlaceholderBehaviour.h"
#include "Game/Battle/Common/PulseScale.h"
#include "Game/Battle/Setup/ScenePreparer.h"
#include "Game/Battle/Setup/SceneLoader.h"
#include "Game/Battle/Setup/SceneStarter.h"
#include "Game/Battle/Setup/SceneTransition.h"
#include "Game/Battle/Setup/SpawnerSideLink.h"
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Battle/Common/TextureScroll.h"
#include "Game/Screens/Menus/SceneStarterFlags.h"
#include "Game/Tests/Fixtures/StoredProgressFixture.h"
#include "Game/Units/Spawning/UnitSpawner.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/AnimationModule/AnimationModuleImage.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Time.h"

namespace gametests
{
// GameTests.LoggingPreparer: logs "prepare <label>".
struct LoggingPreparer : Game::ScenePreparer
{
    OSK_CLASS(Game::ScenePreparer);
    osk::Ref<osk::String> label;
    void Prepare() { Log().push_back("prepare " + osk::ToUtf8(label)); }
};

OSK_DEFINE_CLASS(LoggingPreparer, kImageName, kNamespace)
{
    OSK_FIELD(label);
    // The starter test hands these objects over in an array typed by the base class, so Prepare
    // must be registered as virtual for a call through ScenePreparer to land here.
    OSK_METHOD(Prepare, osk::kVirtual);
}

// GameTests.HeldTransition: keeps the completion callback until the test runs it.
struct HeldTransition : Game::SceneTransition
{
    OSK_CLASS(Game::SceneTransition);
    osk::Ref<osk::Delegate> onFinished;
    void BeginTransition(osk::Delegate* callback)
    {
        Log().push_back("transition");
        // Only stored, not run: the load that waits on the callback stays pending until the test
        // invokes it, which lets the test look at the state in between.
        onFinished = callback;
    }
};

OSK_DEFINE_CLASS(HeldTransition, kImageName, kNamespace)
{
    OSK_FIELD(onFinished);
    OSK_METHOD(BeginTransition, osk::kVirtual, "callback");
}
} // namespace gametests

namespace
{
namespace te = TevraEngine;

class SmallSceneBehaviourTest : public StoredProgressTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override
    {
        return {Game::kGameImageName, gametests::kImageName, te::kAnimationModuleImageName};
    }
    void TearDown() override
    {
        // The time scale belongs to the engine rather than to a scene, so a changed value would
        // carry over into the next test's clock.
        te::Time::set_timeScale(1.0f);
        StoredProgressTest::TearDown();
    }
};

// A battle's seed seeds each time its scene wakes; the menu's, once a run: a menu loaded again
// after a match goes on from where the run's numbers stand, and both follow the launch's seed.
TEST_F(SmallSceneBehaviourTest, SeedsFollowTheLaunchAndTheMenusSeedsOnceARun)
{
    // Whether the run was seeded is remembered outside any object, so it is cleared here and again
    // at the end; otherwise the result would depend on which tests ran before.
    Game::BattleSeed::ForgetRun();
    TevraEngine::PlayerPrefs::SetInt(osk::NewString(Game::BattleSeed::kSeedPreference), 7);
    te::Random::InitState(7);
    // The first two numbers that follow seed 7 are the yardstick: drawing first again means the
    // generator was just reseeded with 7, drawing second means it was left to run on.
    const int32_t first = te::Random::RangeInt(0, 1000000);
    const int32_t second = te::Random::RangeInt(0, 1000000);
    auto wake = [this](bool oncePerRun)
    {
        ::GameObject* object = MakeGameObject("Seed");
        auto* wrapped = Wrap<te::GameObject>(object);
        // The object is inactive while the component is added, so waking waits until both fields
        // are set; on an active object it would wake at once with the default values.
        te::GameObject::SetActive(wrapped, false);
        auto* seed = AddGame<Game::BattleSeed>(*object, "BattleSeed");
        // Differs from the stored 7, so a scene seed that won over the preference would show up as
        // a different draw.
        seed->seed = 55;
        seed->oncePerRun = oncePerRun;
        te::GameObject::SetActive(wrapped, true);
    };
    // Moves the generator off the sequence of 7; the next draw can equal first only if waking
    // reseeds it.
    te::Random::InitState(1);
    wake(true);
    EXPECT_TRUE(Game::BattleSeed::HasSeededRun());
    EXPECT_EQ(te::Random::RangeInt(0, 1000000), first) << "the launch's seed, not the scene's";
    // This wake must leave the generator alone. One number has been drawn since the seeding, so
    // the next is second; a reseed would give first again.
    wake(true);
    EXPECT_EQ(te::Random::RangeInt(0, 1000000), second) << "a second menu goes on";
    wake(false);
    EXPECT_EQ(te::Random::RangeInt(0, 1000000), first) << "a battle seeds again";
    Game::BattleSeed::ForgetRun();
}

TEST_F(SmallSceneBehaviourTest, AnAnimationStateTakesItsSpeedAtStart)
{
    ::GameObject& object = *MakeGameObject("Walker");
    auto* animation = static_cast<::Animation*>(AddComponent(object, "Animation"));
    for (const char* name : {"Idle", "Run"})
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        // An Animation component plays legacy clips only, and its states are looked up by clip
        // name, so both are set before the clip is added.
        clip->SetLegacy(true);
        clip->SetName(name);
        m_Created.push_back(clip->GetInstanceID());
        animation->AddClip(clip);
    }
    auto* speed = AddGame<Game::AnimationSpeed>(object, "AnimationSpeed");
    EXPECT_FLOAT_EQ(speed->playSpeed, 1.0f);
    // Set before the first frame, because the speed is applied when the component starts; Idle
    // keeps 1.0, which shows that only the named state is touched.
    speed->stateName = osk::NewString("Run");
    speed->playSpeed = 2.5f;
    RunFrame();
    EXPECT_FLOAT_EQ(animation->GetState("Run")->GetSpeed(), 2.5f);
    EXPECT_FLOAT_EQ(animation->GetState("Idle")->GetSpeed(), 1.0f);

    // A missing state or animation changes nothing and raises nothing.
    speed->stateName = osk::NewString("Jump");
    // Start has already run for this component, so a changed name takes effect only through a
    // direct call.
    speed->Apply();
    auto* bare = AddGame<Game::AnimationSpeed>(*MakeGameObject("Bare"), "AnimationSpeed");
    bare->Apply();
}

TEST_F(SmallSceneBehaviourTest, APulseSwingsTheScaleBetweenTheRangesEndsEveryTwoSeconds)
{
    ::GameObject& object = *MakeGameObject("Beacon");
    auto* pulse = AddGame<Game::PulseScale>(object, "PulseScale");
    pulse->scaleRange = Game::FloatRange::New(0.8f, 1.2f);
    const float start = te::Time::get_time();
    // The swing follows the engine's clock, while the loop below counts from start; the table's
    // times match the swing's phase only if the clock begins at zero.
    ASSERT_NEAR(start, 0.0f, 1e-6f);
    struct Case
    {
        // The range 0.8 to 1.2 has its middle at 1.0: low end at 0 s, middle at 0.5 s, high end at
        // 1 s, low end again at 2 s. Times must not decrease, since the clock cannot be turned
        // back.
        float time, scale;
    } cases[] = {{0.0f, 0.8f}, {0.5f, 1.0f}, {1.0f, 1.2f}, {2.0f, 0.8f}};
    for (const Case& c : cases)
    {
        // The small tolerance absorbs rounding in the summed frame times; without it a sum just
        // short of the target would cost one more frame and miss the phase. The first case runs no
        // frame at all.
        while (te::Time::get_time() - start < c.time - 1e-4f)
            RunFrame();
        pulse->Pulse();
        osk::Collect();
        EXPECT_NEAR(pulse->GetLocalScale().x, c.scale, 1e-3f) << "time " << c.time;
        EXPECT_NEAR(pulse->GetLocalScale().z, c.scale, 1e-3f) << "time " << c.time;
    }
}

TEST_F(SmallSceneBehaviourTest, ATextureSwingsAlongItsDirectionOnItsOwnMaterial)
{
    const float pi = 3.14159265f;
    struct Case
    {
        const char* what;
        float frequency;
        float step; // per frame of 0.02 s at 0.02 s
    } cases[] = {
        {"sine zero at every frame", 50.0f * pi, 0.0f},
        {"sine one at the first frame", 25.0f * pi, 0.5f},
    };
    for (const Case& c : cases)
    {
        ::GameObject& object = *MakeGameObject("Water");
        AddComponent(object, "MeshFilter");
        auto* renderer = Wrap<te::Renderer>(AddComponent(object, "MeshRenderer"));
        auto* scroll = AddGame<Game::TextureScroll>(object, "TextureScroll");
        EXPECT_FLOAT_EQ(scroll->amplitude, 0.5f);
        // The renderer has to be in place before Start, which takes the material from it; the
        // collection afterwards checks that the component's reference keeps that material alive.
        scroll->targetRenderer = renderer;
        scroll->direction = te::Vector2{2.0f, 0.0f};
        scroll->frequency = c.frequency;
        scroll->Start();
        osk::Collect();
        ASSERT_NE(scroll->material.Get(), nullptr) << c.what;
        EXPECT_EQ(te::Renderer::get_material(renderer), scroll->material.Get()) << c.what;
        // Step by hand at known times: the fixture's clock stands still between frames.
        RunFrame();
        const float time = te::Time::get_time();
        // Read after the frame, so whatever that frame did to the offset is already in it and the
        // difference is the work of the single Scroll call below.
        const te::Vector2 before = te::Material::get_mainTextureOffset(scroll->material);
        scroll->Scroll();
        const te::Vector2 after = te::Material::get_mainTextureOffset(scroll->material);
        // A step is the sine of time times frequency, scaled by the amplitude 0.5 and the
        // direction's x of 2, so at most 1.0. Taking the time from the clock keeps it right
        // although the clock runs on from case to case.
        const float expected = std::sin(time * c.frequency) * 0.5f * 2.0f;
        EXPECT_NEAR(after.x - before.x, expected, 1e-4f) << c.what;
        EXPECT_NEAR(after.y, before.y, 1e-6f) << c.what;
        // With frequency 50 pi a frame of 0.02 s advances the angle by pi, so the sine is zero at
        // every frame and the texture must stand still.
        if (c.step == 0.0f)
        {
            EXPECT_NEAR(after.x, before.x, 1e-4f) << c.what;
        }
    }
}

TEST_F(SmallSceneBehaviourTest, TheStarterStoresItsFlagsPreparesAndLoadsAtOnceOrAfterItsTransition)
{
    for (bool withTransition : {false, true})
    {
        SCOPED_TRACE(withTransition ? "with a transition" : "without");
        // The result is dropped on purpose: the call empties the log, so entries of the earlier
        // round cannot mix with this one's.
        gametests::TakeLog();
        ::GameObject& object = *MakeGameObject("Starter");
        auto* starter = AddGame<Game::SceneStarter>(object, "SceneStarter");
        starter->sceneName = osk::NewString("Arena");
        // Follows the round, so the first flag is stored once as 0 and once as 1; the second round
        // also has to overwrite what the first one stored.
        starter->firstFlag = withTransition;
        starter->secondFlag = true;
        osk::Array* preparers = osk::NewArray(Game::ScenePreparer::GetClass(), 2);
        for (int i = 0; i < 2; ++i)
        {
            auto* preparer = AddTestScript<gametests::LoggingPreparer>(*MakeGameObject("Prep"), "LoggingPreparer");
            preparer->label = osk::NewString(i == 0 ? "a" : "b");
            osk::ArrayElements<Game::ScenePreparer*>(preparers)[i] = preparer;
        }
        starter->preparers = preparers;
        gametests::HeldTransition* transition = nullptr;
        if (withTransition)
        {
            transition = AddTestScript<gametests::HeldTransition>(*MakeGameObject("Fade"), "HeldTransition");
            starter->transition = transition;
        }

        // Created inside the loop and after the setup, so it does not hold the refusal logged in
        // the round without a transition, which names the same scene.
        LogCapture capture;
        starter->Begin();
        // With a transition the callback is still waiting at this point; it must survive the
        // collection through the transition's field to be invoked later.
        osk::Collect();
        EXPECT_EQ(Game::SceneStarterFlags::GetFirst(), withTransition ? 1 : 0);
        EXPECT_EQ(Game::SceneStarterFlags::GetSecond(), 1);
        // The order matters: preparers run in array order, and the transition begins only after
        // the last of them.
        std::vector<std::string> expected = {"prepare a", "prepare b"};
        if (withTransition)
            expected.push_back("transition");
        EXPECT_EQ(gametests::TakeLog(), expected);
        // The only scene the test knows is none: a load shows as the engine's refusal naming it.
        EXPECT_EQ(capture.Contains("Arena"), !withTransition) << capture.Text();
        if (withTransition)
        {
            // Stops the test before a missing callback would be invoked. Running it stands for the
            // transition's end, and only then may the scene's name appear in the log.
            ASSERT_NE(transition->onFinished.Get(), nullptr);
            Game::SceneLoader::InvokeAction(transition->onFinished);
            EXPECT_TRUE(capture.Contains("Arena")) << capture.Text();
        }
    }
}

TEST_F(SmallSceneBehaviourTest, UnitsOfTheLinkedSpawnersJoinTheSide)
{
    ::GameObject& sideObject = *MakeGameObject("Blue");
    SetTag(sideObject, "Player");
    auto* team = AddGame<Game::TeamInfo>(sideObject, "TeamInfo");
    auto* first = AddGame<Game::UnitSpawner>(*MakeGameObject("Gate"), "UnitSpawner");
    auto* second = AddGame<Game::UnitSpawner>(*MakeGameObject("Gate"), "UnitSpawner");
    auto* unlinked = AddGame<Game::UnitSpawner>(*MakeGameObject("Gate"), "UnitSpawner");
    auto* link = AddGame<Game::SpawnerSideLink>(*MakeGameObject("Link"), "SpawnerSideLink");
    link->team = team;
    // Only two of the three spawners go into the link; the third shows that a spawner outside the
    // array adds nothing to the side.
    osk::Array* spawners = osk::NewArray(Game::UnitSpawner::GetClass(), 2);
    osk::ArrayElements<Game::UnitSpawner*>(spawners)[0] = first;
    osk::ArrayElements<Game::UnitSpawner*>(spawners)[1] = second;
    link->spawners = spawners;
    AddGame<Game::PlaceholderBehaviour>(*MakeGameObject("Empty"), "PlaceholderBehaviour");
    // The link takes up its spawners during this frame, so its team and array are set beforehand;
    // units raised earlier would not be counted. The collection then checks that the connection
    // stays alive.
    RunFrame();
    osk::Collect();
    // The list may not exist before the first unit joins, which counts as zero.
    const int32_t before = team->units != nullptr ? team->units->size : 0;
    for (Game::UnitSpawner* spawner : {first, second, unlinked})
    {
        auto* unit = AddTestScript<gametests::Unit>(*MakeGameObject("Unit"), "Unit");
        unit->kind = 2;
        spawner->RaiseUnitSpawned(unit);
    }
    ASSERT_NE(team->units.Get(), nullptr);
    // Three units are raised but two come from linked spawners, so the count grows by exactly 2; a
    // spawner connected twice would push it higher.
    EXPECT_EQ(team->units->size, before + 2);
}
} // namespace
