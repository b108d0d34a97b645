// The script side of playables: handles and their equality, the engine's two calls on playable
// assets, and the notifications it sends behaviours and receivers by name. This build has no
// playable graphs, so every handle but the null one is refused as invalid.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/NotificationReceiver.h"
#include "ScriptApi/CoreModule/PlayableAsset.h"
#include "ScriptApi/CoreModule/PlayableBehaviour.h"
#include "ScriptApi/CoreModule/PlayableOutput.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace playabletests
{
namespace te = TevraEngine;

std::vector<std::string> s_Heard;

void* Address(uintptr_t value)
{
    return reinterpret_cast<void*>(value);
}

// PlayableTests.ClipAsset: creates a playable of a fixed handle and lasts 2.5 seconds.
struct ClipAsset : te::PlayableAsset
{
    OSK_CLASS(te::PlayableAsset);
    te::Playable CreatePlayable(te::PlayableGraph graph, te::GameObject*)
    {
        return te::Playable{te::PlayableHandle{graph.m_Handle, graph.m_Version + 1}};
    }
    double get_duration() { return 2.5; }
};

// PlayableTests.PlainAsset: overrides only what it must.
struct PlainAsset : te::PlayableAsset
{
    OSK_CLASS(te::PlayableAsset);
    te::Playable CreatePlayable(te::PlayableGraph, te::GameObject*) { return te::Playable{{Address(0x40), 3}}; }
};

// PlayableTests.Mover: a behaviour that overrides two notifications and holds a reference.
struct Mover : te::PlayableBehaviour
{
    OSK_CLASS(te::PlayableBehaviour);
    osk::Ref<osk::String> label;
    void OnGraphStart(te::Playable playable)
    {
        s_Heard.push_back("start " + std::to_string(playable.m_Handle.m_Version));
    }
    void ProcessFrame(te::Playable, te::FrameData info, osk::Object*)
    {
        s_Heard.push_back("frame " + std::to_string(info.m_FrameID));
    }
};

// PlayableTests.Marker: receives notifications.
struct Marker : osk::Object
{
    OSK_CLASS(osk::Object);
    void OnNotify(te::Playable origin, osk::Object*, osk::Object*)
    {
        s_Heard.push_back("notified " + std::to_string(origin.m_Handle.m_Version));
    }
};

OSK_DEFINE_CLASS(ClipAsset, te::kCoreModuleImageName, "PlayableTests")
{
    OSK_METHOD(CreatePlayable, "graph", "owner", osk::kVirtual);
    OSK_METHOD(get_duration, osk::kVirtual);
}

OSK_DEFINE_CLASS(PlainAsset, te::kCoreModuleImageName, "PlayableTests")
{
    OSK_METHOD(CreatePlayable, "graph", "owner", osk::kVirtual);
}

OSK_DEFINE_CLASS(Mover, te::kCoreModuleImageName, "PlayableTests")
{
    OSK_FIELD(label);
    OSK_METHOD(OnGraphStart, "playable", osk::kVirtual);
    OSK_METHOD(ProcessFrame, "playable", "info", "playerData", osk::kVirtual);
}

OSK_DEFINE_CLASS(Marker, te::kCoreModuleImageName, "PlayableTests")
{
    d.Implements<te::INotificationReceiver>();
    OSK_METHOD(OnNotify, "origin", "notification", "context", osk::kVirtual);
}

TEST(PlayableHandles, EqualityNeedsTheSameAddressAndVersion)
{
    const te::PlayableHandle null = te::PlayableHandle::get_Null();
    const struct
    {
        te::PlayableHandle x;
        te::PlayableHandle y;
        bool equal;
    } cases[] = {
        {null, te::PlayableHandle{nullptr, 0}, true},
        {{Address(0x10), 2}, {Address(0x10), 2}, true},
        {{Address(0x10), 2}, {Address(0x10), 4}, false},
        {{Address(0x10), 2}, {Address(0x20), 2}, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(te::PlayableHandle::op_Equality(c.x, c.y), c.equal);
        EXPECT_EQ(te::PlayableHandle::op_Inequality(c.x, c.y), !c.equal);
        te::PlayableHandle x = c.x;
        EXPECT_EQ(x.Equals(c.y), c.equal);
        EXPECT_EQ(x.EqualsObject(osk::Box(te::PlayableHandle::GetClass(), &c.y)), c.equal);
        te::Playable playable{c.x};
        EXPECT_EQ(playable.Equals(te::Playable{c.y}), c.equal);
        te::PlayableOutputHandle output{c.x.m_Handle, c.x.m_Version};
        const te::PlayableOutputHandle other{c.y.m_Handle, c.y.m_Version};
        EXPECT_EQ(output.Equals(other), c.equal);
        EXPECT_EQ(output.EqualsObject(osk::Box(te::PlayableOutputHandle::GetClass(), &other)), c.equal);
        // A boxed handle of the other kind is never equal, whatever its fields.
        EXPECT_FALSE(output.EqualsObject(osk::Box(te::PlayableHandle::GetClass(), &c.y)));
        EXPECT_FALSE(x.EqualsObject(osk::Box(te::PlayableOutputHandle::GetClass(), &other)));
    }
    te::PlayableHandle handle{Address(0x10), 2};
    EXPECT_FALSE(handle.EqualsObject(nullptr));
    EXPECT_TRUE(te::Playable::get_Null().Equals(te::Playable{}));
    EXPECT_TRUE(te::PlayableOutput::get_Null().Equals(te::PlayableOutput{}));
    EXPECT_TRUE(te::ScriptPlayableOutput::get_Null().GetHandle().Equals(te::PlayableOutputHandle{}));
}

TEST(PlayableHandles, WithoutGraphsNoHandleIsValidAndTheTypeQueryRefusesThem)
{
    te::PlayableHandle null = te::PlayableHandle::get_Null();
    te::PlayableHandle dangling{Address(0x1000), 1};
    EXPECT_FALSE(null.IsValid());
    EXPECT_FALSE(dangling.IsValid());
    const RaisedScriptException nullType = CatchScriptException([&] { null.GetPlayableType(); });
    EXPECT_EQ(nullType.className, "System.ArgumentNullException");
    EXPECT_NE(nullType.message.find("The Playable is null."), std::string::npos) << nullType.message;
    const RaisedScriptException invalidType = CatchScriptException([&] { dangling.GetPlayableType(); });
    EXPECT_EQ(invalidType.className, "System.ArgumentException");
    EXPECT_NE(invalidType.message.find("The Playable is invalid. It has either been Disposed or was never created."),
              std::string::npos)
        << invalidType.message;
}

class PlayableAssets : public EngineObjectsTest
{
protected:
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        s_Heard.clear();
    }

    // The engine's call by name: the handle written to the address it passes.
    static te::PlayableHandle EngineCreates(te::PlayableAsset* asset, te::PlayableGraph graph)
    {
        te::PlayableHandle written{Address(0xdead), 99};
        ScriptingInvocation invocation(GetCoreScriptingClasses().playableAssetInternal_CreatePlayable);
        invocation.AddObject(asset);
        invocation.AddStruct(&graph);
        invocation.AddObject(SCRIPTING_NULL);
        invocation.AddIntPtr(reinterpret_cast<intptr_t>(&written));
        ScriptingExceptionPtr exception = SCRIPTING_NULL;
        invocation.Invoke(&exception);
        EXPECT_EQ(exception, nullptr);
        return written;
    }
    static double EngineAsksDuration(te::PlayableAsset* asset)
    {
        double written = -1.0;
        ScriptingInvocation invocation(GetCoreScriptingClasses().playableAssetInternal_GetPlayableAssetDuration);
        invocation.AddObject(asset);
        invocation.AddIntPtr(reinterpret_cast<intptr_t>(&written));
        ScriptingExceptionPtr exception = SCRIPTING_NULL;
        invocation.Invoke(&exception);
        EXPECT_EQ(exception, nullptr);
        return written;
    }
};

TEST_F(PlayableAssets, TheEngineGetsTheAssetsPlayableAndANullOneForADestroyedAsset)
{
    ClipAsset* clip = te::ScriptableObject::CreateInstance<ClipAsset>();
    ASSERT_NE(clip, nullptr);
    const te::PlayableHandle made = EngineCreates(clip, te::PlayableGraph{Address(0x500), 6});
    EXPECT_EQ(made.m_Handle, Address(0x500));
    EXPECT_EQ(made.m_Version, 7u);

    te::Object::DestroyImmediate(clip);
    const te::PlayableHandle none = EngineCreates(clip, te::PlayableGraph{Address(0x500), 6});
    EXPECT_EQ(none.m_Handle, nullptr);
    EXPECT_EQ(none.m_Version, 0u);
    const te::PlayableHandle nullAsset = EngineCreates(nullptr, te::PlayableGraph{Address(0x500), 6});
    EXPECT_EQ(nullAsset.m_Handle, nullptr);
}

TEST_F(PlayableAssets, DurationAndOutputsDefaultUnlessTheAssetSaysOtherwise)
{
    ClipAsset* clip = te::ScriptableObject::CreateInstance<ClipAsset>();
    PlainAsset* plain = te::ScriptableObject::CreateInstance<PlainAsset>();
    PlainAsset* another = te::ScriptableObject::CreateInstance<PlainAsset>();
    EXPECT_EQ(EngineAsksDuration(clip), 2.5);
    EXPECT_TRUE(std::isinf(EngineAsksDuration(plain)) && EngineAsksDuration(plain) > 0);
    // (Called directly: an exception escaping the engine's invocation ends the application.)
    double untouched = -1.0;
    EXPECT_EQ(CatchScriptException([&] { te::PlayableAsset::Internal_GetPlayableAssetDuration(nullptr, &untouched); })
                  .className,
              "System.NullReferenceException");
    EXPECT_EQ(untouched, -1.0);

    osk::Array* outputs = osk::CallVirtual<&te::PlayableAsset::get_outputs>(static_cast<te::PlayableAsset*>(plain));
    ASSERT_NE(outputs, nullptr);
    EXPECT_EQ(outputs->length, 0u);
    EXPECT_EQ(osk::CallVirtual<&te::PlayableAsset::get_outputs>(static_cast<te::PlayableAsset*>(another)), outputs);
    EXPECT_EQ(PlainAsset::GetClass()->parent, te::PlayableAsset::GetClass());
}

TEST_F(PlayableAssets, TheEngineReachesABehavioursOverridesThroughTheInterface)
{
    const CoreScriptingClasses& classes = GetCoreScriptingClasses();
    auto* mover = static_cast<Mover*>(osk::AllocateObject(Mover::GetClass()));
    te::Playable playable{{Address(0x80), 5}};
    te::FrameData frame{};
    frame.m_FrameID = 12;
    const auto send = [&](ScriptingMethodPtr interfaceMethod, std::vector<void*> args)
    {
        const osk::Method* method = osk::GetVirtualMethod(mover->klass, interfaceMethod);
        ASSERT_NE(method, nullptr);
        osk::Invoke(method, mover, args.data(), nullptr);
    };
    send(classes.iPlayableBehaviourOnGraphStart, {&playable});
    send(classes.iPlayableBehaviourProcessFrame, {&playable, &frame, nullptr});
    // The defaults do nothing.
    send(classes.iPlayableBehaviourOnGraphStop, {&playable});
    send(classes.iPlayableBehaviourOnPlayableCreate, {&playable});
    send(classes.iPlayableBehaviourOnPlayableDestroy, {&playable});
    send(classes.iPlayableBehaviourOnBehaviourPlay, {&playable, &frame});
    send(classes.iPlayableBehaviourOnBehaviourPause, {&playable, &frame});
    send(classes.iPlayableBehaviourPrepareFrame, {&playable, &frame});
    EXPECT_EQ(s_Heard, (std::vector<std::string>{"start 5", "frame 12"}));

    auto* marker = static_cast<Marker*>(osk::AllocateObject(Marker::GetClass()));
    const osk::Method* notify = osk::GetVirtualMethod(marker->klass, classes.iNotificationReceiverOnNotify);
    ASSERT_NE(notify, nullptr);
    void* args[] = {&playable, nullptr, nullptr};
    osk::Invoke(notify, marker, args, nullptr);
    EXPECT_EQ(s_Heard.back(), "notified 5");
}

TEST_F(PlayableAssets, ACloneOfABehaviourSharesItsReferences)
{
    auto* mover = static_cast<Mover*>(osk::AllocateObject(Mover::GetClass()));
    mover->label = osk::NewString("lift");
    auto* copy = static_cast<Mover*>(mover->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, mover);
    EXPECT_EQ(copy->klass, Mover::GetClass());
    EXPECT_EQ(copy->label.Get(), mover->label.Get());
}
} // namespace playabletests
