// The legacy animation component from script code: playing clips by name and the default clip,
// looking states up, walking them, setting a state's speed, and the component's stored form.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/AnimationModule/AnimationModuleImage.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
namespace te = TevraEngine;

// Fixture for the tests below: MakeAnimation builds a "Walker" object whose animation component
// holds one legacy clip for each given name, in the given order.
class AnimationScriptTest : public EngineObjectsTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override { return {te::kAnimationModuleImageName}; }

    ::Animation& MakeAnimation(std::initializer_list<const char*> clips, const char* defaultClip)
    {
        ::GameObject* gameObject = MakeGameObject("Walker");
        // The leading :: selects the native component; te::Animation is the script class that
        // wraps it.
        auto* animation = static_cast<::Animation*>(AddComponent(*gameObject, "Animation"));
        for (const char* name : clips)
        {
            AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
            clip->SetLegacy(true);
            // The name is set before AddClip, as the tests look the states up by the name of their
            // clip.
            clip->SetName(name);
            m_Created.push_back(clip->GetInstanceID());
            animation->AddClip(clip);
            // With a null defaultClip, or a name that is not in the list, the component gets no
            // default clip. Making a std::string compares the characters and not the two pointers.
            if (defaultClip != nullptr && std::string(name) == defaultClip)
                animation->SetDefaultClip(clip);
        }
        return *animation;
    }
};

osk::String* Text(const char* text)
{
    return osk::NewString(text);
}

// A looping two-second legacy clip moving the root's x from `from` to `to`.
AnimationClip* MoveClip(const char* name, float from, float to)
{
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    clip->SetName(name);
    clip->SetLegacy(true);
    clip->SetWrapMode(kWrapLoop);
    Vector3Curve curve;
    KeyframeTpl<Vector3f> first(0.0f, Vector3f(from, 0, 0));
    KeyframeTpl<Vector3f> last(2.0f, Vector3f(to, 0, 0));
    // Both slopes equal that of the straight line between the keys, so the curve is linear. Walk
    // goes from 0 to 2 in two seconds, slope 1, so its x equals its time; Run goes from 10 to 10,
    // slope 0, and holds x at 10.
    first.outSlope = last.inSlope = Vector3f((to - from) / 2.0f, 0, 0);
    curve.curve.AddKey(first);
    curve.curve.AddKey(last);
    clip->GetPositionCurves().push_back(curve);
    // Runs the load step by hand, because the curves were written straight into the clip and not
    // read from a file.
    clip->AwakeFromLoad(kAwakeFromLoadFromFile);
    return clip;
}

TEST_F(AnimationScriptTest, ClipsPlayByNameAndStatesTakeTheirSpeed)
{
    ::Animation& animation = MakeAnimation({"Walk", "Fire"}, "Walk");
    te::Animation* script = Wrap<te::Animation>(&animation);
    // Fire plays although Walk is the default clip, and Walk stays disabled.
    EXPECT_TRUE(te::Animation::Play(script, Text("Fire")));
    EXPECT_TRUE(animation.GetState("Fire")->IsEnabled());
    EXPECT_FALSE(animation.GetState("Walk")->IsEnabled());

    // Playing the default clip stops the other states of its layer.
    EXPECT_TRUE(te::Animation::PlayDefault(script));
    EXPECT_TRUE(animation.GetState("Walk")->IsEnabled());
    EXPECT_FALSE(animation.GetState("Fire")->IsEnabled());

    te::AnimationState* walk = te::Animation::get_Item(script, Text("Walk"));
    // Collects while the state's script object is held only by a local variable. The second lookup
    // below must still give the same object, so scripts can compare states by reference.
    osk::Collect();
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(te::Animation::get_Item(script, Text("Walk")), walk);
    // A negative speed must reach the native state unchanged, without being clamped to zero.
    te::AnimationState::set_speed(walk, -2.0f);
    EXPECT_EQ(animation.GetState("Walk")->GetSpeed(), -2.0f);
    // Looking up an unknown name simply gives null.
    EXPECT_EQ(te::Animation::get_Item(script, Text("Jump")), nullptr);

    // A name no state has is logged, and Play still answers true.
    LogCapture capture;
    EXPECT_TRUE(te::Animation::Play(script, Text("Jump")));
    EXPECT_FALSE(capture.Text().empty());
}

// What a script sees of its states while it plays, cross-fades and samples.
TEST_F(AnimationScriptTest, AScriptPlaysCrossFadesAndSamplesAndReadsItsStates)
{
    ::GameObject* gameObject = MakeGameObject("Walker");
    auto* animation = static_cast<::Animation*>(AddComponent(*gameObject, "Animation"));
    // Walk makes x follow its time and Run holds x at 10, so the position shows how much each clip
    // adds to the pose.
    for (AnimationClip* clip : {MoveClip("Walk", 0.0f, 2.0f), MoveClip("Run", 10.0f, 10.0f)})
    {
        m_Created.push_back(clip->GetInstanceID());
        animation->AddClip(clip);
    }
    Transform& transform = *gameObject->QueryComponent<Transform>();
    te::Animation* script = Wrap<te::Animation>(animation);
    te::AnimationState* walk = te::Animation::get_Item(script, Text("Walk"));
    te::AnimationState* run = te::Animation::get_Item(script, Text("Run"));
    ASSERT_NE(walk, nullptr);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ("Walk", osk::ToUtf8(te::AnimationState::get_name(walk)));
    EXPECT_FLOAT_EQ(2.0f, te::AnimationState::get_length(walk));
    EXPECT_FALSE(te::Animation::get_isPlaying(script));

    EXPECT_TRUE(te::Animation::Play(script, Text("Walk")));
    EXPECT_TRUE(te::Animation::get_isPlaying(script));
    EXPECT_TRUE(te::AnimationState::get_enabled(walk));
    // Puts the state's clock at 0, so the update at 0.5 advances it by exactly half a second.
    animation->GetState("Walk")->SetLastGlobalTime(0.0);
    animation->UpdateAnimation(0.5);
    EXPECT_FLOAT_EQ(0.5f, te::AnimationState::get_time(walk));
    // Half a second of a two-second clip is 0.5 / 2 = 0.25.
    EXPECT_FLOAT_EQ(0.25f, te::AnimationState::get_normalizedTime(walk));
    EXPECT_FLOAT_EQ(1.0f, te::AnimationState::get_weight(walk));
    EXPECT_NEAR(0.5f, transform.GetLocalPosition().x, 1e-4f);

    // Halfway through a 0.4 s cross-fade both weigh a half, and the pose is their blend.
    te::Animation::CrossFade(script, Text("Run"), 0.4f);
    EXPECT_TRUE(te::AnimationState::get_enabled(run));
    // Run's clock starts at 0.5, the time of the last update. The update at 0.7 then moves it by
    // 0.2 s, which is half of the 0.4 s fade.
    animation->GetState("Run")->SetLastGlobalTime(0.5);
    animation->UpdateAnimation(0.7);
    EXPECT_NEAR(0.5f, te::AnimationState::get_weight(walk), 1e-5f);
    EXPECT_NEAR(0.5f, te::AnimationState::get_weight(run), 1e-5f);
    EXPECT_FLOAT_EQ(0.2f, te::AnimationState::get_time(run));
    // Walk has reached 0.5 + 0.2 = 0.7 s, so its x is 0.7, and Run's is 10: the blend is 0.35 + 5
    // = 5.35.
    EXPECT_NEAR(0.5f * 0.7f + 0.5f * 10.0f, transform.GetLocalPosition().x, 1e-4f);
    // By now 0.5 s have passed since the fade began, more than its 0.4 s, so it is complete.
    animation->UpdateAnimation(1.0);
    EXPECT_FLOAT_EQ(1.0f, te::AnimationState::get_weight(run));
    EXPECT_FALSE(te::AnimationState::get_enabled(walk)) << "faded out and stopped";

    // Sampling writes the pose at the times the script sets, without advancing them.
    te::Animation::Stop(script);
    EXPECT_FALSE(te::Animation::get_isPlaying(script));
    te::Animation::Play(script, Text("Walk"));
    // Three quarters of the two seconds is 1.5 s, and x must then be 1.5 as well.
    te::AnimationState::set_normalizedTime(walk, 0.75f);
    EXPECT_FLOAT_EQ(1.5f, te::AnimationState::get_time(walk));
    te::Animation::Sample(script);
    EXPECT_NEAR(1.5f, transform.GetLocalPosition().x, 1e-4f);
    EXPECT_FLOAT_EQ(1.5f, te::AnimationState::get_time(walk));
    te::AnimationState::set_time(walk, 0.25f);
    te::AnimationState::set_weight(walk, 0.5f);
    // Scaling the pose by the weight would give 0.25 * 0.5 = 0.125. The expected 0.25 shows that a
    // lone state's weight does not shrink its pose.
    te::Animation::Sample(script);
    EXPECT_NEAR(0.25f, transform.GetLocalPosition().x, 1e-4f) << "one state alone writes its whole pose";
    EXPECT_FLOAT_EQ(0.5f, te::AnimationState::get_weight(walk));

    // A cross-fade to a name no state has is logged and changes nothing.
    LogCapture capture;
    te::Animation::CrossFade(script, Text("Jump"), 0.3f);
    EXPECT_TRUE(capture.Contains("could not be played")) << capture.Text();
    EXPECT_TRUE(te::AnimationState::get_enabled(walk));
}

TEST_F(AnimationScriptTest, AStateThatIsGoneRaisesGetRefFromEveryAccessor)
{
    ::Animation& animation = MakeAnimation({"Walk"}, nullptr);
    te::AnimationState* walk = te::Animation::get_Item(Wrap<te::Animation>(&animation), Text("Walk"));
    ASSERT_NE(walk, nullptr);
    // The native state goes away with the game object, while the script object in walk remains and
    // is used by the calls below.
    DestroyObjectHighLevel(animation.GetGameObjectPtr());
    // Getters and setters are kept as callables, so one loop can hold them all to the same
    // exception class and message.
    const std::function<void()> calls[] = {
        [&] { te::AnimationState::get_time(walk); },       [&] { te::AnimationState::set_time(walk, 1.0f); },
        [&] { te::AnimationState::get_weight(walk); },     [&] { te::AnimationState::get_normalizedTime(walk); },
        [&] { te::AnimationState::get_enabled(walk); },    [&] { te::AnimationState::get_name(walk); },
        [&] { te::AnimationState::set_speed(walk, 2.0f); },
    };
    for (const std::function<void()>& call : calls)
    {
        const auto raised = CatchScriptException(call);
        EXPECT_EQ(raised.className, "System.NullReferenceException");
        EXPECT_EQ(raised.message, "GetRef");
    }
}

TEST_F(AnimationScriptTest, AnAnimationEventStartsEmpty)
{
    auto* event = static_cast<te::AnimationEvent*>(osk::AllocateObject(te::AnimationEvent::GetClass()));
    // Allocation and construction are separate steps, so the constructor is called by hand before
    // the fields are read.
    te::AnimationEvent::Ctor(event);
    EXPECT_EQ(0.0f, te::AnimationEvent::get_time(event));
    EXPECT_EQ("", osk::ToUtf8(te::AnimationEvent::get_functionName(event)));
    EXPECT_EQ("", osk::ToUtf8(te::AnimationEvent::get_stringParameter(event)));
    EXPECT_EQ(nullptr, te::AnimationEvent::get_objectReferenceParameter(event));
    EXPECT_EQ(0, te::AnimationEvent::get_intParameter(event));
    EXPECT_FALSE(te::AnimationEvent::get_isFiredByLegacy(event));
    // The texts read as empty, but the object reference and the state read as null.
    EXPECT_EQ(nullptr, te::AnimationEvent::get_animationState(event));
}

TEST_F(AnimationScriptTest, WithoutADefaultClipPlayingItAnswersFalse)
{
    ::Animation& animation = MakeAnimation({"Walk"}, nullptr);
    // This component has a clip but no default, so owning a clip is not enough; the next one has
    // no clip at all.
    EXPECT_FALSE(te::Animation::PlayDefault(Wrap<te::Animation>(&animation)));
    ::Animation& empty = MakeAnimation({}, nullptr);
    EXPECT_FALSE(te::Animation::PlayDefault(Wrap<te::Animation>(&empty)));
}

TEST_F(AnimationScriptTest, TheEnumeratorWalksEveryStateInOrder)
{
    struct Case
    {
        // Printed when a check fails, to tell which case it was.
        const char* what;
        std::vector<const char*> clips;
    };
    // The empty case checks that the very first MoveNext answers false.
    const Case cases[] = {{"no state", {}}, {"three states", {"Idle", "Walk", "Run"}}};
    for (const Case& c : cases)
    {
        ::GameObject* gameObject = MakeGameObject("Walker");
        auto* animation = static_cast<::Animation*>(AddComponent(*gameObject, "Animation"));
        // Adds the clips by hand, because MakeAnimation takes an initializer_list and these names
        // come from a vector.
        for (const char* name : c.clips)
        {
            AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
            clip->SetLegacy(true);
            clip->SetName(name);
            m_Created.push_back(clip->GetInstanceID());
            animation->AddClip(clip);
        }
        auto* enumerator =
            static_cast<te::AnimationEnumerator*>(te::Animation::GetEnumerator(Wrap<te::Animation>(animation)));
        std::vector<std::string> names;
        // MoveNext has to come before the first get_Current, as a script enumerator starts ahead
        // of its first item.
        while (te::AnimationEnumerator::MoveNext(enumerator))
        {
            auto* state = static_cast<te::AnimationState*>(te::AnimationEnumerator::get_Current(enumerator));
            // A failed ASSERT leaves the test at once, so the line below never reads m_Ptr through
            // null.
            ASSERT_NE(state, nullptr) << c.what;
            // Reads the name from the native state behind m_Ptr, so this test does not depend on
            // the script's name accessor.
            names.push_back(reinterpret_cast<::AnimationState*>(state->m_Ptr)->GetName().c_str());
        }
        // Comparing the whole lists checks number and order together: states come in the order
        // their clips were added. The names are turned into strings so that text is compared and
        // not pointers.
        EXPECT_EQ(names, std::vector<std::string>(c.clips.begin(), c.clips.end())) << c.what;
    }
}

TEST_F(AnimationScriptTest, ADestroyedAnimationRaisesNullReference)
{
    ::Animation& animation = MakeAnimation({"Walk"}, "Walk");
    te::Animation* script = Wrap<te::Animation>(&animation);
    // Destroys the component alone and leaves its game object, unlike the test of a state that is
    // gone.
    DestroyObjectHighLevel(&animation);
    EXPECT_EQ(CatchScriptException([&] { te::Animation::Play(script, Text("Walk")); }).className,
              "System.NullReferenceException");
}

TEST_F(AnimationScriptTest, StoredFieldsRoundTrip)
{
    ::Animation& animation = MakeAnimation({"Walk", "Fire"}, "Fire");
    BinaryWrite writer;
    animation.VirtualTransfer(writer);
    ASSERT_FALSE(writer.HasError());
    ::Animation* read = CreateObjectFromCode<::Animation>();
    BinaryRead reader(writer.GetData(), writer.GetSize());
    read->VirtualTransfer(reader);
    // Detaches the copy, so it belongs to no game object when it is destroyed at the end.
    read->SetGameObjectInternal(nullptr);
    EXPECT_FALSE(reader.HasError());
    // Ending exactly at the last byte shows that writing and reading agree on the layout; a field
    // handled in one direction only would leave bytes over or run short.
    EXPECT_TRUE(reader.AtEnd());
    // The pointers are equal because the clip is stored as a reference: both components name the
    // same clip object.
    EXPECT_EQ(read->GetDefaultClip(), animation.GetDefaultClip());
    // The test never sets this flag, so it is the component's default that has to survive.
    EXPECT_TRUE(read->GetPlayAutomatically());
    // AddClip was never called on the copy, so finding both states shows that they come from the
    // stored data.
    ASSERT_NE(read->GetState("Walk"), nullptr);
    ASSERT_NE(read->GetState("Fire"), nullptr);
    // The copy was not added to m_Created, so the test destroys it itself.
    DestroySingleObject(read);
}
} // namespace
