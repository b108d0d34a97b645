// Audio listeners: the current listener is the one enabled last, and each update hands the kit
// the listener's place, velocity and orientation.
#include <vector>
#include "Modules/Audio/AudioListener.h"
#include "Modules/Audio/Public/Tests/AudioTestFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Each test runs against a manually mixed manager and builds its listeners as real components on
// game objects. The objects belong to the test, and the time manager's slot stays empty until a
// test installs one.
class AudioListenerTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        m_Audio = &StartManualManager();
    }
    void TearDown() override
    {
        // Objects are kept by instance ID and looked up again, so one that is already gone is
        // skipped. They go before the base tear-down, while the audio manager of the test is still
        // in place.
        for (int32_t id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectHighLevel(object);
        m_Time.Remove();
        AudioManagerTest::TearDown();
    }
    AudioListener& MakeListener(const char* name)
    {
        GameObject* gameObject = CreateGameObjectWithHideFlags(name, true, 0, "Transform", nullptr);
        m_Made.push_back(gameObject->GetInstanceID());
        Component* component = AddComponent(*gameObject, AudioListener::GetTypeStatic());
        EXPECT_NE(nullptr, component);
        return *static_cast<AudioListener*>(component);
    }

    AudioManager* m_Audio = nullptr;
    std::vector<int32_t> m_Made;
    TestManagerSlot<TimeManager> m_Time{ManagerContext::kTimeManager};
};
} // namespace

TEST_F(AudioListenerTest, TheListenerEnabledLastIsCurrentUntilItIsDisabled)
{
    EXPECT_EQ(nullptr, AudioListener::GetCurrent());
    AudioListener& first = MakeListener("first");
    AudioListener& second = MakeListener("second");
    EXPECT_EQ(&second, AudioListener::GetCurrent());
    second.SetEnabled(false);
    EXPECT_EQ(&first, AudioListener::GetCurrent());
    second.SetEnabled(true);
    EXPECT_EQ(&second, AudioListener::GetCurrent());
}

TEST_F(AudioListenerTest, TheKitHearsFromTheListenersPlaceWithItsVelocity)
{
    TimeManager& time = m_Time.Install();
    time.SetCaptureStep(0.02f);
    time.UpdateTime();
    time.UpdateTime();
    // The expected velocity rests on this step, so the test stops here if two updates did not
    // produce it.
    ASSERT_FLOAT_EQ(0.02f, time.GetDeltaTime());
    AudioListener& listener = MakeListener("ear");
    Transform& transform = *listener.GetGameObject().QueryTransform();
    transform.SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    listener.DoUpdate();
    EXPECT_EQ(Vector3f(150.0f, 0.0f, 0.0f), listener.GetVelocity()) << "3 units in 0.02 s";
    // No move happens between the two updates, so the distance covered is 0 and the velocity falls
    // back to zero.
    listener.DoUpdate();
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), listener.GetVelocity()) << "still";
    EXPECT_EQ(Vector3f(3.0f, 0.0f, 0.0f), listener.GetPosition());
    // With the listener at x = 3, the world's origin lies at 0 - 3 = -3 in listener space.
    EXPECT_EQ(-3.0f, listener.GetListenerMatrix().MultiplyPoint3(Vector3f(0.0f, 0.0f, 0.0f)).x) << "world to listener";

    // A paused world has a time step of 0: the listener stands still instead of moving infinitely fast.
    m_Time.Remove();
    // Moving from 3 to 4 matters: a zero velocity now cannot come from the listener having stayed
    // in place.
    transform.SetPosition(Vector3f(4.0f, 0.0f, 0.0f));
    listener.DoUpdate();
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), listener.GetVelocity());
}
