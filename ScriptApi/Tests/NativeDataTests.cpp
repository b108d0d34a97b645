// Script objects that own native data: curves made from keys, compared by content and released
// by their finaliser; culling groups delivering the engine's events to their handler and
// reporting from their finaliser that they were never disposed. Native records are released on
// the main thread, never on the finaliser thread.
#include <gtest/gtest.h>
#include <thread>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/ScriptThread.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Camera/Culling/CullingGroup.h"
#include "Runtime/Scripting/ScriptingNativeRelease.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/AnimationCurve.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/CullingGroup.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
using TevraEngine::AnimationCurve;
using TevraEngine::Keyframe;
// The engine has a CullingGroup and a CullingGroupEvent of its own, and both kinds appear in these
// tests. These aliases keep the script types apart from them.
typedef TevraEngine::CullingGroup ScriptCullingGroup;
typedef TevraEngine::CullingGroupEvent ScriptCullingGroupEvent;

// Handlers of the culling-group tests: each call records the event's index; the clearing one
// also unsubscribes the group it was given through s_ClearedGroup.
std::vector<int32_t> s_Delivered;
// Has to point at the group under test before RecordAndClear runs, because the handler receives
// just the event and cannot tell which group sent it.
ScriptCullingGroup* s_ClearedGroup = nullptr;
// Both method pointers stay null until the declaration of CullingHandlers has run. NewGroup takes
// a null method to mean no handler, so a group made earlier would deliver nothing.
osk::Method* s_Record = nullptr;
osk::Method* s_RecordAndClear = nullptr;

} // namespace

namespace nativedatatests
{
// Outside the anonymous namespace: no test names the class, which its declaration defines.
struct CullingHandlers : osk::Object
{
    OSK_CLASS(osk::Object);

    // The handlers are static, which is why the delegates made for them carry a null target.
    static void Record(ScriptCullingGroupEvent evt)
    {
        s_Delivered.push_back(evt.m_Index);
    }

    static void RecordAndClear(ScriptCullingGroupEvent evt)
    {
        s_Delivered.push_back(evt.m_Index);
        // This removes the handler while SendEvents is still going through its events, so the next
        // event finds none.
        osk::StoreReference(&s_ClearedGroup->m_OnStateChanged, static_cast<osk::Delegate*>(nullptr));
    }
};

OSK_DEFINE_CLASS(CullingHandlers, TevraEngine::kCoreModuleImageName, "NativeExportTests")
{
    OSK_METHOD(Record, "evt");
    OSK_METHOD(RecordAndClear, "evt");
    // The indices follow the order of the OSK_METHOD lines above. Reordering those lines, or
    // putting another method before them, would silently swap the handlers.
    s_Record = d.Builder().GetClass()->methods[0];
    s_RecordAndClear = d.Builder().GetClass()->methods[1];
}
} // namespace nativedatatests

namespace
{

osk::Array* Keys(std::initializer_list<Keyframe> keys)
{
    // The array is sized from the list, so the loop below fills exactly its elements. The keys are
    // copied by value and the list may end afterwards.
    osk::Array* array = osk::NewArray(Keyframe::GetClass(), static_cast<int64_t>(keys.size()));
    Keyframe* elements = osk::ArrayElements<Keyframe>(array);
    for (const Keyframe& key : keys)
        *elements++ = key;
    return array;
}

AnimationCurve* NewCurve(osk::Array* keys)
{
    AnimationCurve* curve = static_cast<AnimationCurve*>(osk::AllocateObject(AnimationCurve::GetClass()));
    AnimationCurve::CtorWithKeys(curve, keys);
    return curve;
}

// Frees a curve the test holds on its stack, where the collector would keep it to the end of
// the process: what its finaliser would do, once.
void Release(std::initializer_list<AnimationCurve*> curves)
{
    for (AnimationCurve* curve : curves)
    {
        // The finaliser is switched off before the engine curve is destroyed; otherwise it could
        // destroy the same curve again. This is why a curve passed here must own its engine curve,
        // and why it may be passed once.
        osk::SuppressFinalize(curve);
        AnimationCurve::Internal_Destroy(curve->m_Ptr);
        // A zero pointer marks the curve as released, and a later Evaluate raises instead of
        // reading freed memory.
        curve->m_Ptr = 0;
    }
}

// Runs work on a thread of its own that attaches for it: what it allocated is then referenced
// from no stack the collector scans once the thread is gone.
template <class Work>
void OnAttachedThread(Work work)
{
    // Capturing work by reference is fine because the join below keeps this frame alive until the
    // thread has ended.
    std::thread thread(
        [&work]
        {
            // The attachment covers the whole of work, since script objects are allocated in it,
            // and ends with this scope before the thread exits.
            osk::ThreadAttachGuard attach;
            work();
        });
    thread.join();
}

void CollectAndFinalize()
{
    // Collecting finds the dead objects, but their finalisers run on another thread. Without the
    // wait, the checks that follow could run before those finalisers have.
    osk::Collect();
    osk::WaitForPendingFinalizers();
}

const Keyframe kRamp[] = {{0.0f, 0.0f, 1.0f, 1.0f, 0, 1.0f / 3.0f, 1.0f / 3.0f},
                          {1.0f, 1.0f, 1.0f, 1.0f, 0, 1.0f / 3.0f, 1.0f / 3.0f}};

TEST(ScriptAnimationCurve, CurvesOfTheSameKeysAreEqualButNotTheSameObject)
{
    AnimationCurve* a = NewCurve(Keys({kRamp[0], kRamp[1]}));
    AnimationCurve* b = NewCurve(Keys({kRamp[0], kRamp[1]}));
    AnimationCurve* flat = NewCurve(Keys({kRamp[0]}));
    AnimationCurve* empty = static_cast<AnimationCurve*>(osk::AllocateObject(AnimationCurve::GetClass()));
    AnimationCurve::Ctor(empty);
    ASSERT_NE(a->m_Ptr, 0);
    EXPECT_NE(a->m_Ptr, b->m_Ptr) << "each curve owns an engine curve of its own";

    struct Case
    {
        const char* name;
        osk::Object* other;
        bool equal;
    };
    // Null and a string have to answer false without raising. The string has no engine curve, so
    // its class must be looked at before any curve pointer is read from it.
    const Case cases[] = {
        {"itself", a, true},
        {"a curve of the same keys", b, true},
        {"a curve of other keys", flat, false},
        {"a curve without keys", empty, false},
        {"null", nullptr, false},
        {"an object of another class", osk::NewString("curve"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.equal, AnimationCurve::Equals(a, c.other)) << c.name;
    EXPECT_TRUE(AnimationCurve::EqualsCurve(b, a));
    EXPECT_FALSE(AnimationCurve::EqualsCurve(a, nullptr));

    // A curve sharing the other's engine curve is equal without asking the engine.
    AnimationCurve* sharing = static_cast<AnimationCurve*>(osk::AllocateObject(AnimationCurve::GetClass()));
    // Both script objects now hold one engine curve. flat remains its owner, and Release destroys
    // it once through flat.
    sharing->m_Ptr = flat->m_Ptr;
    EXPECT_TRUE(AnimationCurve::EqualsCurve(sharing, flat));
    osk::SuppressFinalize(sharing); // it does not own the curve

    // The hash is the low half of the engine pointer read as a signed number: a pointer
    // 0x180000010 would give 0x80000010, which is negative.
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(a->m_Ptr)), AnimationCurve::GetHashCode(a));
    Release({a, b, flat, empty});
}

TEST(ScriptAnimationCurve, EvaluateOfOneKeyGivesThatKeyAtEveryTime)
{
    // The single key sits at time 2 with value 7.5. Its 3 and -4 must not influence the result,
    // even at the times just before and after the key.
    AnimationCurve* one = NewCurve(Keys({Keyframe{2.0f, 7.5f, 3.0f, -4.0f, 0, 0.0f, 0.0f}}));
    AnimationCurve* ramp = NewCurve(Keys({kRamp[0], kRamp[1]}));
    AnimationCurve* empty = static_cast<AnimationCurve*>(osk::AllocateObject(AnimationCurve::GetClass()));
    AnimationCurve::Ctor(empty);
    for (float time : {-1000.0f, 0.0f, 1.999f, 2.0f, 2.001f, 50.0f})
    {
        EXPECT_EQ(7.5f, AnimationCurve::Evaluate(one, time)) << time;
        EXPECT_EQ(0.0f, AnimationCurve::Evaluate(empty, time)) << time;
    }
    // Between two keys the curve interpolates (the ramp is a straight line).
    EXPECT_NEAR(0.25f, AnimationCurve::Evaluate(ramp, 0.25f), 1e-6f);
    EXPECT_EQ(1, AnimationCurve::get_length(one));
    EXPECT_EQ(2, AnimationCurve::get_length(ramp));
    EXPECT_EQ(0, AnimationCurve::get_length(empty));

    // A curve whose engine curve is gone raises instead of reading it.
    AnimationCurve* released = NewCurve(Keys({kRamp[0]}));
    Release({released});
    EXPECT_EQ(CatchScriptException([&] { AnimationCurve::Evaluate(released, 0.0f); }).className,
              "System.ArgumentNullException");
    Release({one, ramp, empty});
}

TEST(ScriptAnimationCurve, TheRuntimeCallsTheVirtualEqualsAndTheConstructors)
{
    // Picks the instance method Equals with one parameter from the root class. The name alone is
    // not enough, so the parameter count and the static check rule out other overloads.
    const osk::Method* objectEquals = nullptr;
    for (const osk::Method* method : osk::Corlib().object->methods)
        if (std::string(method->name) == "Equals" && method->GetParameterCount() == 1 && !method->IsStatic())
            objectEquals = method;
    ASSERT_NE(objectEquals, nullptr);
    AnimationCurve* a = NewCurve(Keys({kRamp[0], kRamp[1]}));
    AnimationCurve* b = NewCurve(Keys({kRamp[0], kRamp[1]}));
    // The lookup starts from the class of the object, as a virtual call would, and must land on
    // the curve's override.
    const osk::Method* equals = osk::GetVirtualMethod(a->klass, objectEquals);
    EXPECT_EQ(equals->klass, AnimationCurve::GetClass()) << "Equals(object) overrides the class library's";
    void* args[] = {b};
    // Invoke hands back the bool as a boxed object, so it is unboxed to a pointer before the value
    // is read.
    EXPECT_TRUE(*static_cast<bool*>(osk::Unbox(osk::Invoke(equals, a, args, nullptr))));
    Release({a, b});
}

TEST(ScriptAnimationCurve, TheFinaliserReleasesTheEngineCurveOnTheMainThread)
{
    // Releases left over from earlier tests are run first, so that they do not count below. The
    // checks still ask for at least one, as the collection may also finalise other dead objects.
    RunPendingNativeReleases();
    OnAttachedThread([] { NewCurve(Keys({kRamp[0], kRamp[1]})); });
    CollectAndFinalize();
    EXPECT_GE(GetPendingNativeReleaseCount(), 1u) << "the finaliser hands the curve to the main thread";
    EXPECT_GE(RunPendingNativeReleases(), 1u);
}

class ScriptCullingGroupTest : public testing::Test
{
protected:
    // The list is shared by all handlers and outlives each test, so every test starts with it
    // empty.
    void SetUp() override { s_Delivered.clear(); }
    // The constructor is not run and no engine group is attached: SendEvents is handed its events
    // directly and needs just the handler field.
    static ScriptCullingGroup* NewGroup(osk::Method* handler)
    {
        ScriptCullingGroup* group =
            static_cast<ScriptCullingGroup*>(osk::AllocateObject(ScriptCullingGroup::GetClass()));
        osk::SuppressFinalize(group); // disposed, as far as these tests go
        if (handler != nullptr)
            osk::StoreReference(&group->m_OnStateChanged,
                                osk::NewDelegate(ScriptCullingGroup::GetStateChangedHandlerClass(), nullptr, handler));
        return group;
    }
};

TEST_F(ScriptCullingGroupTest, SendEventsCallsTheHandlerOncePerEventInArrayOrder)
{
    // The indices 7, 2, 5 are out of order on purpose of the check: a delivery that sorted them or
    // ran backwards would give another list.
    ScriptCullingGroupEvent events[3] = {{7, 0, 0x80, {}}, {2, 0x80, 0, {}}, {5, 0, 1, {}}};
    struct Case
    {
        const char* name;
        osk::Method* handler;
        int32_t count;
        std::vector<int32_t> delivered;
    };
    // The count is passed apart from the array. With 0 or -1 nothing may be read, although the
    // pointer is valid, and a group without a handler from the start stays silent.
    const Case cases[] = {
        {"three events", s_Record, 3, {7, 2, 5}},
        {"no events", s_Record, 0, {}},
        {"a negative count", s_Record, -1, {}},
        {"no handler", nullptr, 3, {}},
    };
    for (const Case& c : cases)
    {
        s_Delivered.clear();
        ScriptCullingGroup* group = NewGroup(c.handler);
        EXPECT_FALSE(CatchScriptException(
                         [&] { ScriptCullingGroup::SendEvents(group, reinterpret_cast<intptr_t>(events), c.count); })
                         .className.size())
            << c.name;
        EXPECT_EQ(c.delivered, s_Delivered) << c.name;
    }
}

TEST_F(ScriptCullingGroupTest, ANullGroupOrAHandlerGoneMidwayRaisesTheNullReference)
{
    ScriptCullingGroupEvent events[3] = {{1, 0, 0, {}}, {2, 0, 0, {}}, {3, 0, 0, {}}};
    EXPECT_EQ(
        "System.NullReferenceException",
        CatchScriptException([&] { ScriptCullingGroup::SendEvents(nullptr, reinterpret_cast<intptr_t>(events), 1); })
            .className);

    ScriptCullingGroup* group = NewGroup(s_RecordAndClear);
    s_ClearedGroup = group;
    EXPECT_EQ(
        "System.NullReferenceException",
        CatchScriptException([&] { ScriptCullingGroup::SendEvents(group, reinterpret_cast<intptr_t>(events), 3); })
            .className);
    // Event 1 is recorded and its handler removes itself, event 2 then raises, and event 3 is not
    // reached. This differs from a group that had no handler at the start, which raises nothing.
    EXPECT_EQ(std::vector<int32_t>{1}, s_Delivered) << "the remaining events are not delivered";
    s_ClearedGroup = nullptr;
}

TEST_F(ScriptCullingGroupTest, AGroupCollectedUndisposedIsReportedAndDestroyedOnTheMainThread)
{
    RunPendingNativeReleases();
    CullingGroup* native = CullingGroup::Create();
    // No script object ever refers to this group. It shows that the release below destroys the
    // reported group and not others.
    CullingGroup* disposedNative = CullingGroup::Create();
    LogCapture capture;
    OnAttachedThread(
        [native]
        {
            ScriptCullingGroup* undisposed =
                static_cast<ScriptCullingGroup*>(osk::AllocateObject(ScriptCullingGroup::GetClass()));
            // Unlike the groups from NewGroup, this one keeps its finaliser and holds an engine
            // group, which together make it count as undisposed.
            undisposed->m_Ptr = reinterpret_cast<intptr_t>(native);
            // A disposed group has no engine group left to report.
            osk::AllocateObject(ScriptCullingGroup::GetClass());
        });
    CollectAndFinalize();

    const std::string text = capture.Text();
    const std::string error = "Culling group was not disposed. You have to call Dispose explicitly from the main "
                              "thread. This will likely result in a crash.";
    ASSERT_NE(text.find(error), std::string::npos) << text;
    // The first and the last match coincide, so the message occurs once. The second script group,
    // whose pointer is zero, added no report.
    EXPECT_EQ(text.find(error), text.rfind(error)) << "reported once";
    EXPECT_TRUE(IsLiveCullingGroup(native)) << "not destroyed on the finaliser thread";
    // The finaliser merely queued the engine group; this call on the main thread is what destroys
    // it.
    RunPendingNativeReleases();
    EXPECT_FALSE(IsLiveCullingGroup(native));
    EXPECT_TRUE(IsLiveCullingGroup(disposedNative));
    CullingGroup::Destroy(disposedNative);
}

// The engine's side: the native group calls SendEvents, found in the engine's class table.
class EngineCullingGroupTest : public EngineObjectsTest
{
};

TEST_F(EngineCullingGroupTest, TheEngineDeliversItsEventsThroughTheScriptClass)
{
    // This fixture does not derive from the one that clears the list in SetUp, so it is cleared
    // here.
    s_Delivered.clear();
    CullingGroup* native = CullingGroup::Create();
    ScriptCullingGroup* group = static_cast<ScriptCullingGroup*>(osk::AllocateObject(ScriptCullingGroup::GetClass()));
    osk::SuppressFinalize(group);
    osk::StoreReference(&group->m_OnStateChanged,
                        osk::NewDelegate(ScriptCullingGroup::GetStateChangedHandlerClass(), nullptr, s_Record));
    // The link has to exist before the engine sends, since it tells the native group which script
    // object receives the events.
    native->SetScriptObject(ScriptingObjectPtr(group));
    const CullingGroupEvent events[] = {{4, 0, 0x80, {}}, {9, 0x80, 0, {}}};
    native->SendEvents(events, 2);
    EXPECT_EQ((std::vector<int32_t>{4, 9}), s_Delivered);
    // The script object's pointer was never set to this group, so the test is left to destroy it.
    CullingGroup::Destroy(native);
}
} // namespace
