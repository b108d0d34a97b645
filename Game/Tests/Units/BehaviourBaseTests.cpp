// The game's behaviour base on engine objects: the frame-count divisor test, the overridable
// active switch and the pose operations over the cached transform.
#include <gtest/gtest.h>
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Game/Units/Common/BehaviourBase.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"

namespace
{
using TevraEngine::Vector3;

class BehaviourBaseTest : public GameSceneTest
{
};

TEST_F(BehaviourBaseTest, TickEveryActsOnTheFirstCallAndThenEveryNth)
{
    const struct
    {
        int32_t divisor;
        const char* expected; // one character per call: 'x' true, '.' false
    } cases[] = {
        {5, "x....x....x"},
        {0, "x.........."},
        {-1, "xxxxxxxxxxx"},
        {1, "xxxxxxxxxxx"},
        {-5, "x....x....x"}, // the remainder takes the dividend's sign
        {3, "x..x..x..x."},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "divisor " << test.divisor);
        auto* behaviour = AddGame<Game::BehaviourBase>(*MakeGameObject("Ticker"), "BehaviourBase");
        osk::Collect();
        std::string calls;
        for (int i = 0; i < 11; ++i)
            calls += behaviour->TickEvery(test.divisor) ? 'x' : '.';
        EXPECT_EQ(calls, test.expected);
    }
}

TEST_F(BehaviourBaseTest, TwoTestsAFrameShareOneCount)
{
    auto* behaviour = AddGame<Game::BehaviourBase>(*MakeGameObject("Ticker"), "BehaviourBase");
    std::string fives, twos;
    for (int frame = 0; frame < 6; ++frame)
    {
        fives += behaviour->TickEvery(5) ? 'x' : '.';
        twos += behaviour->TickEvery(2) ? 'x' : '.';
    }
    // Counts 0, 2, 4, ... reach TickEvery(5) and 1, 3, 5, ... TickEvery(2).
    EXPECT_EQ(fives, "x....x");
    EXPECT_EQ(twos, "......");
    EXPECT_EQ(behaviour->tickCount, 12);
}

TEST_F(BehaviourBaseTest, SetActiveActsOnlyWhenIsActiveDiffers)
{
    ::GameObject& plainObject = *MakeGameObject("Plain");
    auto* plain = AddGame<Game::BehaviourBase>(plainObject, "BehaviourBase");
    plain->SetActive(true);
    EXPECT_TRUE(plainObject.IsSelfActive());
    plain->SetActive(false);
    EXPECT_FALSE(plainObject.IsSelfActive());
    EXPECT_FALSE(plain->IsActive());

    // An override that claims the object is active stops SetActive(true) from acting, and one
    // that claims it is inactive stops SetActive(false).
    ::GameObject& claimedObject = *MakeGameObject("Claimed");
    auto* claimant = AddTestScript<gametests::Claimant>(claimedObject, "Claimant");
    claimedObject.Deactivate();
    claimant->claimsActive = true;
    claimant->SetActive(true);
    EXPECT_FALSE(claimedObject.IsSelfActive());
    claimedObject.Activate();
    claimant->claimsActive = false;
    claimant->SetActive(false);
    EXPECT_TRUE(claimedObject.IsSelfActive());
}

TEST_F(BehaviourBaseTest, PoseOperationsReachTheTransformAndSetParentKeepsTheWorldPose)
{
    ::GameObject& parentObject = *MakeGameObject("Parent");
    ::GameObject& childObject = *MakeGameObject("Child");
    parentObject.QueryTransform()->SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    ASSERT_TRUE(childObject.QueryTransform()->SetParent(parentObject.QueryTransform(), false));
    auto* child = AddGame<Game::BehaviourBase>(childObject, "BehaviourBase");

    child->SetLocalPosition(Vector3{1.0f, 2.0f, 3.0f});
    const Vector3 world = child->GetPosition();
    EXPECT_FLOAT_EQ(world.x, 11.0f);
    EXPECT_FLOAT_EQ(world.y, 2.0f);
    EXPECT_FLOAT_EQ(world.z, 3.0f);

    child->SetParent(nullptr);
    osk::Collect();
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(childObject.QueryTransform()->GetParent(), nullptr);
    const Vector3 kept = child->GetPosition();
    EXPECT_FLOAT_EQ(kept.x, 11.0f);
    EXPECT_FLOAT_EQ(child->GetLocalPosition().x, 11.0f);

    // The forward axis follows a look at a point straight ahead on x.
    child->LookAt(Vector3{20.0f, 2.0f, 3.0f});
    EXPECT_NEAR(child->GetForward().x, 1.0f, 1e-5f);
}
} // namespace
