// The legacy animation component from script code: playing clips by name and the default clip,
// looking states up, walking them, setting a state's speed, and the component's stored form.
#include <gtest/gtest.h>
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
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/AnimationModule/AnimationModuleImage.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
namespace te = TevraEngine;

class AnimationScriptTest : public EngineObjectsTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override { return {te::kAnimationModuleImageName}; }

    ::Animation& MakeAnimation(std::initializer_list<const char*> clips, const char* defaultClip)
    {
        ::GameObject* gameObject = MakeGameObject("Walker");
        auto* animation = static_cast<::Animation*>(AddComponent(*gameObject, "Animation"));
        for (const char* name : clips)
        {
            AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
            clip->SetLegacy(true);
            clip->SetName(name);
            m_Created.push_back(clip->GetInstanceID());
            animation->AddClip(clip);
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

TEST_F(AnimationScriptTest, ClipsPlayByNameAndStatesTakeTheirSpeed)
{
    ::Animation& animation = MakeAnimation({"Walk", "Fire"}, "Walk");
    te::Animation* script = Wrap<te::Animation>(&animation);
    EXPECT_TRUE(te::Animation::Play(script, Text("Fire")));
    EXPECT_TRUE(animation.GetState("Fire")->IsEnabled());
    EXPECT_FALSE(animation.GetState("Walk")->IsEnabled());

    // Playing the default clip stops the other states of its layer.
    EXPECT_TRUE(te::Animation::PlayDefault(script));
    EXPECT_TRUE(animation.GetState("Walk")->IsEnabled());
    EXPECT_FALSE(animation.GetState("Fire")->IsEnabled());

    te::AnimationState* walk = te::Animation::get_Item(script, Text("Walk"));
    osk::Collect();
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(te::Animation::get_Item(script, Text("Walk")), walk);
    te::AnimationState::set_speed(walk, -2.0f);
    EXPECT_EQ(animation.GetState("Walk")->GetSpeed(), -2.0f);
    EXPECT_EQ(te::Animation::get_Item(script, Text("Jump")), nullptr);

    // A name no state has is logged, and Play still answers true.
    LogCapture capture;
    EXPECT_TRUE(te::Animation::Play(script, Text("Jump")));
    EXPECT_FALSE(capture.Text().empty());
}

TEST_F(AnimationScriptTest, WithoutADefaultClipPlayingItAnswersFalse)
{
    ::Animation& animation = MakeAnimation({"Walk"}, nullptr);
    EXPECT_FALSE(te::Animation::PlayDefault(Wrap<te::Animation>(&animation)));
    ::Animation& empty = MakeAnimation({}, nullptr);
    EXPECT_FALSE(te::Animation::PlayDefault(Wrap<te::Animation>(&empty)));
}

TEST_F(AnimationScriptTest, TheEnumeratorWalksEveryStateInOrder)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> clips;
    };
    const Case cases[] = {{"no state", {}}, {"three states", {"Idle", "Walk", "Run"}}};
    for (const Case& c : cases)
    {
        ::GameObject* gameObject = MakeGameObject("Walker");
        auto* animation = static_cast<::Animation*>(AddComponent(*gameObject, "Animation"));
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
        while (te::AnimationEnumerator::MoveNext(enumerator))
        {
            auto* state = static_cast<te::AnimationState*>(te::AnimationEnumerator::get_Current(enumerator));
            ASSERT_NE(state, nullptr) << c.what;
            names.push_back(reinterpret_cast<::AnimationState*>(state->m_Ptr)->GetName().c_str());
        }
        EXPECT_EQ(names, std::vector<std::string>(c.clips.begin(), c.clips.end())) << c.what;
    }
}

TEST_F(AnimationScriptTest, ADestroyedAnimationRaisesNullReference)
{
    ::Animation& animation = MakeAnimation({"Walk"}, "Walk");
    te::Animation* script = Wrap<te::Animation>(&animation);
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
    read->SetGameObjectInternal(nullptr);
    EXPECT_FALSE(reader.HasError());
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(read->GetDefaultClip(), animation.GetDefaultClip());
    EXPECT_TRUE(read->GetPlayAutomatically());
    ASSERT_NE(read->GetState("Walk"), nullptr);
    ASSERT_NE(read->GetState("Fire"), nullptr);
    DestroySingleObject(read);
}
} // namespace
