/*
 * Checks the fixed table of script message names, the engine message entries that follow it, and
 * the animation binding that drives a behaviour's enabled flag from a float curve. The message
 * tests query lookup functions directly, while the binding tests build scripted objects through
 * the scene fixture. A binding passes through three steps that feed one another: CreateBinding
 * fills a GenericBinding, ResolveBinding turns it into a BoundCurve, and WriteFloat and ReadFloat
 * work on that. The last test changes the globally registered binding, so its create and destroy
 * calls depend on their order.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Testing/RecordingAnimationInterface.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Managed/ScriptBehaviourAnimationBinding.h"
#include "Runtime/Managed/ScriptBehaviourMessages.h"
#include "Runtime/Managed/Tests/BehaviourSceneFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
TEST(ScriptBehaviourMessagesTest, FixedEntriesKeepTheirNamesLengthsAndIndices)
{
    // The indices that the behaviour and the cache share.
    const std::pair<int32_t, const char*> named[] = {
        {kScriptMessageUpdate, "Update"},
        {kScriptMessageLateUpdate, "LateUpdate"},
        {kScriptMessageFixedUpdate, "FixedUpdate"},
        {kScriptMessageAwake, "Awake"},
        {kScriptMessageStart, "Start"},
        {kScriptMessageCoroutineStart, "Start"},
        {kScriptMessageMain, "Main"},
        {kScriptMessageCoroutineMain, "Main"},
        {kScriptMessageOnEnable, "OnEnable"},
        {kScriptMessageOnDisableInternal, "OnDisableINTERNAL"},
        {kScriptMessageOnDestroy, "OnDestroy"},
        {kScriptMessageOnDidApplyAnimationProperties, "OnDidApplyAnimationProperties"},
    };
    // Start and Main each stand at two indices, once plain and once for the coroutine form, so a
    // name alone does not identify an entry.
    for (const auto& [index, name] : named)
        EXPECT_STREQ(name, GetScriptMessageName(index).name) << index;
    for (int32_t index = 0; index < kScriptMessageFixedCount; ++index)
    {
        const ScriptMessageName& entry = GetScriptMessageName(index);
        EXPECT_EQ(static_cast<int32_t>(strlen(entry.name)), entry.length) << index;
        // Fixed indices above the last named entry are still valid: they hold an empty, non-null
        // name of length 0.
        EXPECT_EQ(index > kScriptMessageOnDidApplyAnimationProperties, entry.length == 0) << index;
    }
    // The first index on either side of the table and one far beyond it must give an empty entry
    // instead of reading outside the array.
    for (int32_t outside : {-1, static_cast<int32_t>(kScriptMessageFixedCount), 1000})
        EXPECT_EQ(0, GetScriptMessageName(outside).length) << outside;
}

TEST(ScriptBehaviourMessagesTest, EngineMessagesFollowTheFixedEntries)
{
    StartObjectModelForTests();
    const MessageHandler& handler = GetMessageHandler();
    ASSERT_GT(handler.GetMessageCount(), 0u);
    EXPECT_EQ(kScriptMessageFixedCount + static_cast<int32_t>(handler.GetMessageCount()), GetScriptMethodArraySize());
    // Checks both edges of the engine range: the last fixed entry has no engine message, and
    // neither has the index one past the end.
    EXPECT_EQ(nullptr, GetEngineMessageOfEntry(kScriptMessageFixedCount - 1));
    EXPECT_EQ(handler.GetMessage(0), GetEngineMessageOfEntry(GetEngineMessageEntry(0)));
    EXPECT_EQ(nullptr, GetEngineMessageOfEntry(GetScriptMethodArraySize()));
}

class ScriptBehaviourBindingTest : public BehaviourSceneTest
{
};

TEST_F(ScriptBehaviourBindingTest, AnEnabledCurveSwitchesTheBehaviourAroundAThresholdOfOneThousandth)
{
    ScriptBehaviour& behaviour = AddScript(MakeGameObject("A"), Script("Recorder"));
    ScriptBehaviourPropertyBinding binding;
    GenericBinding generic;
    ASSERT_TRUE(binding.CreateBinding("m_Enabled", false, generic));
    BoundCurve bound;
    ASSERT_EQ(GetAnimatedValueKind(kAnimatedBool), binding.ResolveBinding(behaviour, generic, bound));

    // The magnitude decides, so -0.002 enables just as 0.002 does. The threshold itself still
    // counts as off: 0.001 disables.
    const std::pair<float, bool> cases[] = {
        {0.0f, false},   {0.0005f, false}, {-0.0005f, false}, {0.002f, true},
        {-0.002f, true}, {1.0f, true},     {0.001f, false},
    };
    for (const auto& [value, enabled] : cases)
    {
        // Starting from the opposite state makes a write that does nothing fail the check.
        behaviour.SetEnabled(!enabled);
        binding.WriteFloat(bound, value);
        EXPECT_EQ(enabled, behaviour.GetEnabled()) << value;
        EXPECT_EQ(enabled ? 1.0f : 0.0f, binding.ReadFloat(bound)) << value;
    }
}

TEST_F(ScriptBehaviourBindingTest, OnlyTheEnabledFlagOnAFloatCurveIsBound)
{
    ScriptBehaviourPropertyBinding binding;
    GenericBinding generic;
    EXPECT_FALSE(binding.CreateBinding("m_Enabled", true, generic)) << "object-reference curve";
    EXPECT_FALSE(binding.CreateBinding("m_Name", false, generic));
    // A longer name that merely begins with the bound one must not match.
    EXPECT_FALSE(binding.CreateBinding("m_EnabledX", false, generic));
    EXPECT_FALSE(binding.CreateBinding(nullptr, false, generic));

    GameObject& go = MakeGameObject("A");
    GenericBinding other;
    other.attribute = 12345;
    BoundCurve bound;
    EXPECT_EQ(nullptr, binding.ResolveBinding(go, other, bound));
}

TEST_F(ScriptBehaviourBindingTest, TheBindingIsRegisteredOnlyWhenTheAnimationInterfaceIsInstalled)
{
    if (GetAnimationInterface() != nullptr)
        GTEST_SKIP() << "an animation interface is installed already";
    // Removes a binding left from earlier, so the null result below comes from the create call
    // alone.
    DestroyScriptBehaviourAnimationBinding();
    CreateScriptBehaviourAnimationBinding();
    EXPECT_EQ(nullptr, GetScriptBehaviourAnimationBinding()) << "no animation module, nothing registered";

    {
        RecordingAnimationInterface animation;
        CreateScriptBehaviourAnimationBinding();
        ASSERT_NE(nullptr, GetScriptBehaviourAnimationBinding());
        EXPECT_EQ(GetScriptBehaviourAnimationBinding(),
                  animation.Find(TypeOf<ScriptBehaviour>(), kScriptBehaviourBindingKind));
        // The binding is destroyed while the recording interface it was registered with still
        // exists; the recorder goes away at the end of this block.
        DestroyScriptBehaviourAnimationBinding();
    }
}
} // namespace
