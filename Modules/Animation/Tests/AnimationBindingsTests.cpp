// The internal calls of the script classes Animation and AnimationState over the legacy
// animation component: argument checks and their script exceptions, results, and the one
// script object per animation state.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <utility>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationState.h"
#include "Modules/Animation/ScriptBindings/AnimationBindings.h"
#include "Runtime/Scripting/ManagedCodeManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Calls the native bodies of the script methods directly, with script objects made by hand, and
// compares their results with the native component's state. A fixture starts the script runtime,
// loads three assemblies and makes one animation component, to which a test attaches clips and
// then a script wrapper. Script exceptions are turned into a pair of strings, so that a failing
// call can be checked like a value. Destroying the component is part of several tests: it must
// clear the wrappers and release the handles, and those tests null the fixture's pointer
// afterwards. A last test, outside the fixture, looks the bodies up by script signature.
constexpr const char* kAnimationModule = "TevraEngine.AnimationModule.dll";

// Instance layout of both script classes: the runtime's object header, then the one pointer
// through which a wrapper finds its native object. The class builder takes the size and the field
// offset from this struct, so the layout and the registered field cannot drift apart.
struct NativeBacked : osk::Object
{
    void* m_CachedPtr;
};
OSK_SCRIPT_CLASS(NativeBacked);

// The script classes the calls meet, unless an earlier part of the image has them.
void DefineAnimationClasses(osk::Image& image)
{
    for (const char* name : {"Animation", "AnimationState"})
    {
        // Looking the class up first keeps a definition that is already in the image, so a name is
        // not built twice.
        if (osk::FindClass(&image, "TevraEngine", name) == nullptr)
            osk::ClassBuilder(image, "TevraEngine", name, sizeof(NativeBacked))
                .Field("m_CachedPtr", osk::ByVal(osk::Corlib().intptr), osk::OffsetOf(&NativeBacked::m_CachedPtr))
                .Done();
    }
}
// A namespace-scope object, so the registration happens during static initialisation, before a
// test can start the runtime.
osk::ImageRegistration s_AnimationModule(kAnimationModule, &DefineAnimationClasses, 400);

// What a script exception raised by the call says: class name and message; empty when none.
struct Raised
{
    // Holds the namespace too, as in "System.NullReferenceException". Check this field to tell
    // whether something was raised, since a raised exception may have an empty message.
    std::string className;
    std::string message;
};
// Runs the call and reports the script exception it threw. Another kind of C++ exception is not
// caught here and fails the test through the framework.
Raised RaisedBy(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const osk::ScriptException& exception)
    {
        ScriptingObjectPtr object = exception.GetException();
        ScriptingClassPtr klass = Scripting::GetObjectClass(object);
        // The namespace and the name are joined with a dot, so a class in the namespace "System"
        // compares as "System.Name".
        return {std::string(Scripting::GetClassNamespace(klass)) + "." + Scripting::GetClassName(klass),
                osk::GetExceptionMessage(object.Get())};
    }
    return {};
}

class AnimationBindingsTest : public testing::Test
{
protected:
    // The order matters: the runtime starts first, then the manager gets its assembly list and
    // wakes with it, and the component is made last, once the script classes can be found.
    void SetUp() override
    {
        StartObjectModelForTests();
        dynamic_array<core::string> names(kMemTempAlloc);
        dynamic_array<int32_t> types(kMemTempAlloc);
        for (const char* name : {"TevraEngine.dll", "TevraEngine.CoreModule.dll", kAnimationModule})
        {
            names.push_back(core::string(name));
            // The two arrays run in parallel: the type at an index belongs to the assembly name at
            // the same index.
            types.push_back(2);
        }
        m_Manager = CreateObjectFromCode<ManagedCodeManager>();
        m_Manager->SetAssemblies(names, types);
        m_Manager->AwakeFromLoad(kAwakeFromLoadFromFile);

        m_Animation = CreateObjectFromCode<Animation>();
    }
    void TearDown() override
    {
        // A test that destroys the component itself must set the pointer to null, or it would be
        // destroyed a second time here. The component goes before the clips it refers to, and the
        // manager goes last.
        if (m_Animation != nullptr)
            DestroySingleObject(m_Animation);
        for (AnimationClip* clip : m_Clips)
            DestroySingleObject(clip);
        DestroySingleObject(m_Manager);
    }

    // Makes a legacy clip, attaches it to the component and returns it. The fixture keeps
    // ownership through its clip list, so a test must not destroy the result.
    AnimationClip* AddClip(const char* name, float length = 2.0f)
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        clip->SetName(name);
        // One float curve from 0 to the length, which is the clip's range once it wakes.
        FloatCurve curve;
        curve.curve.AddKey(Keyframe(0.0f, 0.0f));
        curve.curve.AddKey(Keyframe(length, 1.0f));
        clip->SetLegacy(true);
        clip->GetFloatCurves().push_back(curve);
        clip->AwakeFromLoad(kAwakeFromLoadFromFile);
        m_Clips.push_back(clip);
        m_Animation->AddClip(clip);
        return clip;
    }

    // The component's script object, bound as the engine binds wrappers.
    ScriptingObjectPtr Self()
    {
        // Each call makes a new script object and needs a live component. A test that compares
        // identities or goes on using the wrapper calls this once and keeps the result.
        ScriptingClassPtr klass = Scripting::GetClassFromName(kAnimationModule, "TevraEngine", "Animation");
        return Scripting::ConnectScriptingWrapperToObject(Scripting::NewObject(klass), m_Animation);
    }

    static ScriptingStringPtr Text(const char* text) { return Scripting::NewStringUtf8(text); }

    ManagedCodeManager* m_Manager = nullptr;
    Animation* m_Animation = nullptr;
    std::vector<AnimationClip*> m_Clips;
};

TEST_F(AnimationBindingsTest, TheCountBuildsOneStatePerClipThatExists)
{
    AddClip("Walk");
    AddClip("Run");
    // Three additions but two clips: the null entry gets no state, so the expected count is 2 and
    // not 3.
    m_Animation->AddClip(nullptr);
    ScriptingObjectPtr self = Self();
    // The native getter only reads the count and does not build states, which is why it can show 0
    // here and 2 after the script call.
    EXPECT_EQ(0u, m_Animation->GetAnimationStateCount()) << "nothing built before the call";
    EXPECT_EQ(2, Animation_GetStateCount(self.Get()));
    EXPECT_EQ(2u, m_Animation->GetAnimationStateCount());
}

TEST_F(AnimationBindingsTest, IndexesOutsideTheStatesRaiseOutOfBounds)
{
    AddClip("Walk");
    ScriptingObjectPtr self = Self();
    const int32_t count = Animation_GetStateCount(self.Get());
    ASSERT_EQ(1, count);
    // The count is 1, so index 1 is the first one past the end; -1 checks the lower bound and 1000
    // a value far outside. The states were built by the count call above, so the exception comes
    // from the index and not from an empty list.
    for (int32_t index : {-1, count, 1000})
    {
        Raised raised = RaisedBy([&] { Animation_GetStateAtIndex(self.Get(), index); });
        EXPECT_EQ("TevraEngine.TevraException", raised.className) << index;
        EXPECT_EQ("Animation State out of bounds!", raised.message) << index;
    }
    ScriptingObjectPtr state = Animation_GetStateAtIndex(self.Get(), 0);
    ASSERT_NE(nullptr, state);
    EXPECT_EQ(m_Animation->GetAnimationStateAtIndex(0),
              reinterpret_cast<AnimationState*>(Scripting::GetCachedPtrFromScriptingWrapper(state)));
}

TEST_F(AnimationBindingsTest, IndexZeroBuildsTheStatesFirst)
{
    AddClip("Walk");
    // No count call comes before this one. Against a list still empty, index 0 would be out of
    // bounds, so the lookup has to build the states itself.
    ScriptingObjectPtr state = Animation_GetStateAtIndex(Self().Get(), 0);
    ASSERT_NE(nullptr, state);
    EXPECT_EQ("Walk", reinterpret_cast<AnimationState*>(Scripting::GetCachedPtrFromScriptingWrapper(state))->GetName());
}

TEST_F(AnimationBindingsTest, OneStateHasOneScriptObjectAcrossCallsAndCollections)
{
    AddClip("Walk");
    AddClip("Run");
    ScriptingObjectPtr self = Self();
    ScriptingObjectPtr first = Animation_GetState(self.Get(), Text("Run").Get());
    ASSERT_NE(nullptr, first);
    // The collection runs between two lookups of the same state. The later lookups, by name and by
    // index, must return the very object obtained before it; index 1 is "Run" because it was added
    // second.
    osk::Collect();
    EXPECT_EQ(first, Animation_GetState(self.Get(), Text("Run").Get()));
    EXPECT_EQ(first, Animation_GetStateAtIndex(self.Get(), 1));
    EXPECT_NE(first, Animation_GetState(self.Get(), Text("Walk").Get()));
    EXPECT_EQ(nullptr, Animation_GetState(self.Get(), Text("Jump").Get())) << "no state of that name";
    EXPECT_EQ(nullptr, Animation_GetState(self.Get(), static_cast<osk::String*>(nullptr)))
        << "a null name is the empty name";
}

TEST_F(AnimationBindingsTest, PlayIsTrueAlsoForAMissingStateWhichTheComponentLogs)
{
    AddClip("Walk");
    AddClip("Run");
    ScriptingObjectPtr self = Self();
    LogCapture capture;
    // The result is true although nothing was played, so a caller cannot learn from it that the
    // name was wrong; the log is the only sign.
    EXPECT_TRUE(Animation_Play(self.Get(), Text("Jump").Get(), Animation::kPlaySameLayer));
    EXPECT_TRUE(capture.Contains("The animation state Jump could not be played because it couldn't be found!\nPlease "
                                 "attach an animation clip with the name 'Jump' or call this function only for "
                                 "existing animations."))
        << capture.Text();

    AnimationState* walk = m_Animation->GetState("Walk");
    AnimationState* run = m_Animation->GetState("Run");
    EXPECT_TRUE(Animation_Play(self.Get(), Text("Walk").Get(), Animation::kPlaySameLayer));
    EXPECT_TRUE(walk->IsEnabled());
    // Queuing makes a separate state named after the original with " - Queued Clone" added. The
    // original "Run" therefore stays disabled, and "Walk" plays on.
    EXPECT_TRUE(Animation_Play(self.Get(), Text("Run").Get(), Animation::kPlayQueued));
    EXPECT_EQ(1u, m_Animation->GetQueuedCount());
    EXPECT_NE(nullptr, m_Animation->GetState("Run - Queued Clone"));
    EXPECT_FALSE(m_Animation->GetState("Run - Queued Clone")->IsEnabled()) << "a queued play waits for the others";
    EXPECT_FALSE(run->IsEnabled());
    EXPECT_TRUE(walk->IsEnabled());
    // Playing over all layers enables the original "Run" at once and stops "Walk", unlike the
    // queued play before it, which left both as they were.
    EXPECT_TRUE(Animation_Play(self.Get(), Text("Run").Get(), Animation::kPlayAllLayers));
    EXPECT_TRUE(run->IsEnabled());
    EXPECT_FALSE(walk->IsEnabled());
}

TEST_F(AnimationBindingsTest, PlayDefaultAnimationAnswersWhetherTheDefaultClipPlayed)
{
    ScriptingObjectPtr self = Self();
    AnimationClip* walk = AddClip("Walk");
    {
        // The capture lives in its own block, so the text checked here holds nothing from the
        // later call. Having no default clip is a silent false, while a default clip that is not
        // attached gives false and a log message.
        LogCapture capture;
        EXPECT_FALSE(Animation_PlayDefaultAnimation(self.Get(), Animation::kPlaySameLayer)) << "no default clip";
        EXPECT_EQ("", capture.Text());
    }
    AnimationClip* other = CreateObjectFromCode<AnimationClip>();
    // The clip goes into the fixture's list for destruction but is not added to the component,
    // which is what makes the default clip impossible to find.
    m_Clips.push_back(other);
    m_Animation->SetDefaultClip(other);
    {
        LogCapture capture;
        EXPECT_FALSE(Animation_PlayDefaultAnimation(self.Get(), Animation::kPlaySameLayer));
        EXPECT_TRUE(capture.Contains("Default clip could not be found in attached animations list.")) << capture.Text();
    }
    m_Animation->SetDefaultClip(walk);
    // The two calls before this one started nothing, and still the play goes to the queue as a
    // clone instead of starting the original state.
    EXPECT_TRUE(Animation_PlayDefaultAnimation(self.Get(), Animation::kPlayQueued));
    EXPECT_EQ(1u, m_Animation->GetQueuedCount());
    EXPECT_NE(nullptr, m_Animation->GetState("Walk - Queued Clone"));
    EXPECT_TRUE(Animation_PlayDefaultAnimation(self.Get(), Animation::kPlayAllLayers));
    EXPECT_TRUE(m_Animation->GetState("Walk")->IsEnabled());
}

TEST_F(AnimationBindingsTest, CallsOnANullOrDestroyedComponentRaiseNullReferenceBeforeTheirArguments)
{
    AddClip("Walk");
    ScriptingObjectPtr self = Self();
    ScriptingObjectPtr unbound = Scripting::NewObject(Scripting::GetObjectClass(self));
    DestroySingleObject(m_Animation);
    m_Animation = nullptr;
    ASSERT_EQ(nullptr, Scripting::GetCachedPtrFromScriptingWrapper(self)) << "destruction cleared the wrapper";

    // Three ways to have no native object: a wrapper cleared by the destruction, one that was
    // never connected, and a null reference. They must be indistinguishable to the script.
    for (ScriptingObjectPtr target : {self, unbound, SCRIPTING_NULL})
    {
        // Out-of-range index and null name: the object is checked first.
        const std::pair<const char*, std::function<void()>> calls[] = {
            {"Play", [&] { Animation_Play(target.Get(), static_cast<osk::String*>(nullptr), 0); }},
            {"PlayDefaultAnimation", [&] { Animation_PlayDefaultAnimation(target.Get(), 0); }},
            {"GetState", [&] { Animation_GetState(target.Get(), static_cast<osk::String*>(nullptr)); }},
            {"GetStateAtIndex", [&] { Animation_GetStateAtIndex(target.Get(), -1); }},
            {"GetStateCount", [&] { Animation_GetStateCount(target.Get()); }},
        };
        for (const auto& [name, call] : calls)
        {
            Raised raised = RaisedBy(call);
            // Were the arguments checked first, index -1 would give the out of bounds exception
            // instead of this one.
            EXPECT_EQ("System.NullReferenceException", raised.className) << name;
            EXPECT_EQ("", raised.message) << name;
        }
    }
}

TEST_F(AnimationBindingsTest, SetSpeedReachesTheStateAndAGoneStateRaisesGetRef)
{
    AddClip("Walk", 3.0f);
    ScriptingObjectPtr state = Animation_GetState(Self().Get(), Text("Walk").Get());
    ASSERT_NE(nullptr, state);
    AnimationState* native = m_Animation->GetState("Walk");
    // The sign of the speed decides the end at which playback stops: at -2 the state runs
    // backwards and stops at 0, at 0.5 it runs forwards and stops at 3, the clip's length.
    AnimationState_set_speed(state.Get(), -2.0f);
    EXPECT_EQ(-2.0f, native->GetSpeed());
    EXPECT_TRUE(native->IsReversed());
    EXPECT_EQ(0.0f, native->GetStopTime());
    AnimationState_set_speed(state.Get(), 0.5f);
    EXPECT_FALSE(native->IsReversed());
    EXPECT_EQ(3.0f, native->GetStopTime());

    // The component goes, and its states with it.
    DestroySingleObject(m_Animation);
    m_Animation = nullptr;
    for (ScriptingObjectPtr target : {state, SCRIPTING_NULL})
    {
        Raised raised = RaisedBy([&] { AnimationState_set_speed(target.Get(), 1.0f); });
        EXPECT_EQ("System.NullReferenceException", raised.className);
        // The message differs from that of the component's calls, which leave it empty for the
        // same exception class.
        EXPECT_EQ("GetRef", raised.message);
    }
}

TEST_F(AnimationBindingsTest, AStateReleasesItsScriptObjectHandleWhenItGoes)
{
    AddClip("Walk");
    AddClip("Run");
    // Taken after the clips are added, so that the difference at the end covers only the wrapper
    // and the states' objects.
    const uint32_t before = ScriptingGCHandle::GetLiveHandleCount();
    ScriptingObjectPtr self = Self();
    const uint32_t withWrapper = ScriptingGCHandle::GetLiveHandleCount();
    ASSERT_NE(nullptr, Animation_GetStateAtIndex(self.Get(), 0));
    ASSERT_NE(nullptr, Animation_GetStateAtIndex(self.Get(), 1));
    // One handle for each of the two states. The wrapper's own share is measured beforehand and
    // not assumed.
    EXPECT_EQ(withWrapper + 2, ScriptingGCHandle::GetLiveHandleCount());
    DestroySingleObject(m_Animation);
    m_Animation = nullptr;
    // Back to the first count, not to the one with the wrapper: destroying the component releases
    // its own handle as well as those of its states.
    EXPECT_EQ(before, ScriptingGCHandle::GetLiveHandleCount());
}
} // namespace

TEST(AnimationBindingsRegistration, ScriptSignaturesFindTheModulesBodies)
{
    // The module registers at the start-up walk; registering again replaces each name with the
    // same body.
    RegisterAnimationBindings();
    // The functions have different types, so their addresses are stored as plain pointers to fit
    // one table. A signature spells out the class, the method and the parameter types, leaving out
    // the object and the return type.
    const std::pair<const char*, const void*> cases[] = {
        {"TevraEngine.Animation::Play(System.String,TevraEngine.PlayMode)",
         reinterpret_cast<const void*>(&Animation_Play)},
        {"TevraEngine.Animation::PlayDefaultAnimation(TevraEngine.PlayMode)",
         reinterpret_cast<const void*>(&Animation_PlayDefaultAnimation)},
        {"TevraEngine.Animation::GetState(System.String)", reinterpret_cast<const void*>(&Animation_GetState)},
        {"TevraEngine.Animation::GetStateAtIndex(System.Int32)",
         reinterpret_cast<const void*>(&Animation_GetStateAtIndex)},
        {"TevraEngine.Animation::GetStateCount()", reinterpret_cast<const void*>(&Animation_GetStateCount)},
        {"TevraEngine.AnimationState::set_speed(System.Single)",
         reinterpret_cast<const void*>(&AnimationState_set_speed)},
    };
    for (const auto& [signature, function] : cases)
        EXPECT_EQ(function, osk::FindInternalCall(signature)) << signature;
}
