// Arrival effects: the animated part plays when the effect is taken from the pool, Finished is
// raised once per play however often the part reports, and the effect returns to the pool its
// delay after the arrival.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Tests/Fixtures/PooledSceneFixture.h"
#include "Game/Units/Spawning/ArrivalEffect.h"
#include "Game/Units/Mechs/LandingPart.h"
#include "Game/Units/Common/ObjectPool.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace
{
namespace te = TevraEngine;
using Game::ArrivalEffect;
using te::Quaternion;
using te::Vector3;

const Quaternion kNoTurn = {0.0f, 0.0f, 0.0f, 1.0f};

class ArrivalEffectTest : public PooledSceneTest
{
protected:
    // An inactive prefab: the effect and a landing from height 1 on one object, returning 0.1 s
    // after the arrival.
    ArrivalEffect* MakePrefab(bool withPart)
    {
        ::GameObject* object = MakeGameObject("Arrival");
        te::GameObject::SetActive(Wrap<te::GameObject>(object), false);
        auto* effect = AddGame<ArrivalEffect>(*object, "ArrivalEffect");
        effect->despawnDelay = 0.1f;
        if (withPart)
        {
            auto* landing = AddGame<Game::LandingPart>(*object, "LandingPart");
            landing->startHeight = 1.0f;
            effect->part = landing;
        }
        return effect;
    }
    ArrivalEffect* Spawn(ArrivalEffect* prefab)
    {
        ArrivalEffect* copy = ArrivalEffect::Spawn(prefab, Vector3{5.0f, 0.0f, 2.0f}, kNoTurn);
        if (copy != nullptr)
            m_Created.push_back(te::Object::GetInstanceID(te::Component::get_gameObject(copy)));
        return copy;
    }
    static bool IsActive(te::Component* component)
    {
        return te::GameObject::get_activeSelf(te::Component::get_gameObject(component));
    }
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
};

TEST_F(ArrivalEffectTest, FinishedIsRaisedOncePerPlayAndTheEffectReturnsAfterItsDelay)
{
    ArrivalEffect* prefab = MakePrefab(true);
    auto* listener = AddTestScript<gametests::EventRecorder>(*MakeGameObject("Spawner"), "EventRecorder");
    ArrivalEffect* copy = Spawn(prefab);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, prefab);
    copy->Finished.Subscribe<&gametests::EventRecorder::OnArrived>(listener);
    // Taken from the pool, the part plays: the landing starts at its height.
    EXPECT_TRUE(copy->part->active);
    EXPECT_FLOAT_EQ(copy->GetPosition().y, 1.0f);
    EXPECT_FLOAT_EQ(copy->GetPosition().x, 5.0f);

    for (int play = 0; play < 2; ++play)
    {
        SCOPED_TRACE(play);
        ASSERT_GT(FramesUntilLogged(100), 0);
        EXPECT_EQ(gametests::TakeLog(), std::vector<std::string>{"arrived Arrival"});
        // The part reporting again changes nothing.
        osk::CallVirtual<&Game::AnimatedPart::Finish>(copy->part.Get());
        EXPECT_TRUE(gametests::TakeLog().empty());
        // Back to the pool 0.1 s (5 frames) after the arrival.
        RunFrames(4);
        EXPECT_TRUE(IsActive(copy));
        RunFrames(2);
        EXPECT_FALSE(IsActive(copy));
        EXPECT_EQ(Game::ObjectPool::CountWaiting(osk::NewString("Arrival")), 1);
        EXPECT_TRUE(gametests::TakeLog().empty());
        // Taken again, it plays again.
        EXPECT_EQ(Spawn(prefab), copy);
        EXPECT_TRUE(copy->part->active);
    }
}

TEST_F(ArrivalEffectTest, AnEffectWithoutAPartIsRefusedAndNeverArrives)
{
    ArrivalEffect* copy = Spawn(MakePrefab(false));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->playing);
    EXPECT_EQ(FramesUntilLogged(20), -1);
    EXPECT_TRUE(IsActive(copy));
    EXPECT_EQ(ArrivalEffect::Spawn(nullptr, Vector3{}, kNoTurn), nullptr);
}
} // namespace
