// The bodies behind script objects that own a native record (gradients, curves, culling groups):
// resolved by name as script code resolves them, handed objects whose first field holds the
// record.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <thread>
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Camera/Culling/CullingGroup.h"
#include "Runtime/Export/Math/AnimationCurveBindings.h"
#include "Runtime/Export/Camera/CullingGroupBindings.h"
#include "Runtime/Export/Debug/DiagnosticsBindings.h"
#include "Runtime/Export/Math/GradientBindings.h"
#include "Runtime/Export/Tests/BindingTestFixture.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Scripting/ScriptingNativeRelease.h"
#include "Runtime/Testing/LogCapture.h"

using namespace bindingtests;

namespace
{
// A script object of a native-record class as the bodies read it: the header, then the record.
struct RecordHolder : osk::Object
{
    // Has to stay the first field after the header, because the bodies find the record by its
    // place and not by its name.
    void* record;
};

// Builds a stand-alone holder around the record without taking ownership of it. No class is set in
// the header, so it suits bodies that read only the record. Callers pass its address, so they keep
// the returned copy in a local for as long as the call runs.
RecordHolder Holding(void* record)
{
    RecordHolder holder{};
    holder.record = record;
    return holder;
}

// With every internal call registered, as script code finds them.
class GradientScriptingTest : public BindingTest
{
};
// The fixtures add nothing to BindingTest; each only gives its tests a suite name of their own.
class NativeRecordBindingsTest : public BindingTest
{
};
class AnimationCurveBindingsTest : public BindingTest
{
};
class CullingGroupScriptingTest : public BindingTest
{
};

// The gradient that each case changes from the default.
struct GradientCase
{
    const char* name;
    std::function<void(Gradient&)> change; // null: left at the default
    // The answer expected when the changed gradient is compared with an untouched default, in
    // either order.
    bool equal;
};

TEST_F(GradientScriptingTest, EqualityComparesModeKeyCountsTimesAndValues)
{
    // Two keys, as many as a default gradient has, so the colours and not the count must make the
    // difference.
    const GradientColorKey red[] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(1, 0, 0, 1), 1.0f}};
    const GradientColorKey three[] = {
        {ColorRGBAf(1, 1, 1, 1), 0.0f}, {ColorRGBAf(1, 1, 1, 1), 0.5f}, {ColorRGBAf(1, 1, 1, 1), 1.0f}};
    // Moves the first time to 0.25 and leaves both alphas at 1, while halfAlpha keeps the times 0
    // and 1 and lowers the first alpha to 0.5. A comparison that skipped either times or values
    // would fail one of the two cases.
    const GradientAlphaKey laterAlpha[] = {{1.0f, 0.25f}, {1.0f, 1.0f}};
    const GradientAlphaKey halfAlpha[] = {{0.5f, 0.0f}, {1.0f, 1.0f}};
    // The lambdas capture the key arrays by reference, so the table must not outlive them.
    const GradientCase cases[] = {
        {"two defaults", nullptr, true},
        {"fixed mode", [](Gradient& g) { g.SetMode(kGradientModeFixed); }, false},
        {"another colour", [&](Gradient& g) { g.SetColorKeys(red, 2); }, false},
        {"three colour keys", [&](Gradient& g) { g.SetColorKeys(three, 3); }, false},
        {"another alpha time", [&](Gradient& g) { g.SetAlphaKeys(laterAlpha, 2); }, false},
        {"another alpha value", [&](Gradient& g) { g.SetAlphaKeys(halfAlpha, 2); }, false},
    };
    for (const GradientCase& c : cases)
    {
        Gradient* plain = GradientScripting::Init();
        Gradient* changed = GradientScripting::Init();
        // An empty std::function tests false, and calling it would throw std::bad_function_call,
        // so the first case compares two untouched gradients.
        if (c.change)
            c.change(*changed);
        // Asked in both orders, since a comparison that walked only one side's keys could answer
        // differently for two keys against three.
        EXPECT_EQ(c.equal, GradientScripting::Equals(plain, changed)) << c.name;
        EXPECT_EQ(c.equal, GradientScripting::Equals(changed, plain)) << c.name;
        EXPECT_TRUE(GradientScripting::Equals(changed, changed)) << c.name;
        // Null on one side must give false from either position, without being dereferenced.
        EXPECT_FALSE(GradientScripting::Equals(changed, nullptr)) << c.name;
        EXPECT_FALSE(GradientScripting::Equals(nullptr, changed)) << c.name;
        GradientScripting::Cleanup(plain);
        GradientScripting::Cleanup(changed);
    }
    EXPECT_TRUE(GradientScripting::Equals(nullptr, nullptr)) << "the same (absent) object";
}

TEST_F(GradientScriptingTest, InitMakesTheDefaultGradient)
{
    auto init = Resolve<void* (*)()>("TevraEngine.Gradient::Init()");
    Gradient* made = static_cast<Gradient*>(init());
    ASSERT_NE(made, nullptr);
    // The plainly constructed gradient is the reference: the registered body must give the same
    // contents as the default constructor.
    const Gradient defaults;
    EXPECT_TRUE(*made == defaults);
    EXPECT_EQ(2, made->GetNumColorKeys());
    EXPECT_EQ(2, made->GetNumAlphaKeys());
    EXPECT_EQ(0, made->GetColorTime(0));
    // Key times read back as integers, with the last key at 65535, the largest unsigned 16-bit
    // value.
    EXPECT_EQ(65535, made->GetColorTime(1));
    EXPECT_EQ(65535, made->GetAlphaTime(1));
    // Cleanup takes the script object and not the record, so the record is wrapped first.
    // Afterwards `made` dangles and must not be used.
    RecordHolder self = Holding(made);
    Resolve<void (*)(osk::Object*)>("TevraEngine.Gradient::Cleanup()")(&self);
}

TEST_F(NativeRecordBindingsTest, AReceiverWithoutRecordRaisesForTheSelfParameter)
{
    struct Call
    {
        // Only labels a failure. Each lambda repeats the name to resolve the body, so the two
        // spellings have to be kept in step.
        const char* signature;
        // Hides the differing function types: each lambda casts to its own body's type and drops
        // any result.
        std::function<void(osk::Object*)> call;
    };
    const Call calls[] = {
        {"TevraEngine.Gradient::Cleanup()",
         [](osk::Object* self) { Resolve<void (*)(osk::Object*)>("TevraEngine.Gradient::Cleanup()")(self); }},
        {"TevraEngine.Gradient::Internal_Equals(System.IntPtr)",
         [](osk::Object* self)
         {
             // The other record is null as well. If equality were decided before the receiver was
             // checked, two nulls would count as equal and nothing would be raised.
             Resolve<ScriptingBool (*)(osk::Object*, void*)>("TevraEngine.Gradient::Internal_Equals(System.IntPtr)")(
                 self, nullptr);
         }},
        {"TevraEngine.AnimationCurve::Internal_Equals(System.IntPtr)",
         [](osk::Object* self)
         {
             Resolve<ScriptingBool (*)(osk::Object*, void*)>(
                 "TevraEngine.AnimationCurve::Internal_Equals(System.IntPtr)")(self, nullptr);
         }},
        {"TevraEngine.CullingGroup::FinalizerFailure()", [](osk::Object* self)
         { Resolve<void (*)(osk::Object*)>("TevraEngine.CullingGroup::FinalizerFailure()")(self); }},
    };
    RecordHolder empty = Holding(nullptr);
    for (const Call& c : calls)
    {
        EXPECT_TRUE(
            RaisesScriptException([&] { c.call(nullptr); }, "System", "ArgumentNullException", "Value cannot be null."))
            << c.signature << " (null)";
        EXPECT_TRUE(
            RaisesScriptException([&] { c.call(&empty); }, "System", "ArgumentNullException", "Value cannot be null."))
            << c.signature << " (no record)";
    }
}

TEST_F(AnimationCurveBindingsTest, EqualsComparesTheRecordsContents)
{
    AnimationCurve* a = static_cast<AnimationCurve*>(AnimationCurve_Internal_Create(nullptr));
    AnimationCurve* b = static_cast<AnimationCurve*>(AnimationCurve_Internal_Create(nullptr));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(0u, a->GetKeyCount()) << "a null key array gives no keys";
    // The holder only lends `a` to Equals. Destroy below takes the record itself, unlike
    // Gradient's Cleanup, which takes the script object.
    RecordHolder self = Holding(a);
    EXPECT_EQ(1, AnimationCurve_Internal_Equals(&self, a)) << "one record";
    EXPECT_EQ(1, AnimationCurve_Internal_Equals(&self, b)) << "two empty curves";
    EXPECT_EQ(0, AnimationCurve_Internal_Equals(&self, nullptr));
    // One key against none must end the equality that the two empty curves had.
    b->AddKey(Keyframe(0.5f, 2.0f));
    EXPECT_EQ(0, AnimationCurve_Internal_Equals(&self, b));
    AnimationCurve_Internal_Destroy(a);
    AnimationCurve_Internal_Destroy(b);
    // Destroying null must do nothing.
    AnimationCurve_Internal_Destroy(nullptr);
}

TEST_F(CullingGroupScriptingTest, AnUndisposedGroupIsReportedAndDestroyed)
{
    CullingGroup* group = CullingGroup::Create();
    // Taken after Create, so it includes this group and the count must end one lower.
    const size_t groups = GetCullingGroupCount();
    RecordHolder self = Holding(group);
    LogCapture capture;
    Resolve<void (*)(osk::Object*)>("TevraEngine.CullingGroup::FinalizerFailure()")(&self);
    EXPECT_TRUE(capture.Contains("Culling group was not disposed. You have to call Dispose explicitly from the main "
                                 "thread. This will likely result in a crash."))
        << capture.Text();
    // The pointer is stale here and serves only as a value to look up. That the group is already
    // gone shows that a call on this thread destroys at once and does not queue.
    EXPECT_FALSE(IsLiveCullingGroup(group));
    EXPECT_EQ(groups - 1, GetCullingGroupCount());
}

TEST_F(CullingGroupScriptingTest, TheFinaliserThreadLeavesTheDestructionToTheMainThread)
{
    CullingGroup* group = CullingGroup::Create();
    // Runs whatever is already queued, so that the counts of one below can only mean this group.
    RunPendingNativeReleases();
    LogCapture capture;
    // Passes the record straight to the body, with no script object or name lookup between.
    std::thread finaliser([group] { CullingGroupScripting::FinalizerFailure(group); });
    finaliser.join();
    EXPECT_TRUE(capture.Contains("Culling group was not disposed.")) << capture.Text();
    EXPECT_TRUE(IsLiveCullingGroup(group)) << "never destroyed off the main thread";
    // The destruction is queued, not lost: one release is pending, the next run reports one done,
    // and only then is the group gone.
    EXPECT_EQ(1u, GetPendingNativeReleaseCount());
    EXPECT_EQ(1u, RunPendingNativeReleases());
    EXPECT_FALSE(IsLiveCullingGroup(group));
}

TEST(CullingGroupList, DestroyingMovesTheLastGroupIntoTheFreedPlace)
{
    const size_t before = GetCullingGroupCount();
    CullingGroup* first = CullingGroup::Create();
    CullingGroup* second = CullingGroup::Create();
    CullingGroup* third = CullingGroup::Create();
    EXPECT_EQ(before + 3, GetCullingGroupCount());
    // If the list was empty before, it goes from first, second, third to third, second. The place
    // remembered for `third` must change from 2 to 0, or its own destruction would look in the
    // wrong slot.
    CullingGroup::Destroy(first);
    EXPECT_FALSE(IsLiveCullingGroup(first));
    EXPECT_TRUE(IsLiveCullingGroup(second));
    EXPECT_TRUE(IsLiveCullingGroup(third));
    // The moved group keeps its place right: destroying it afterwards finds it.
    CullingGroup::Destroy(third);
    CullingGroup::Destroy(second);
    // Null must be ignored, so the count checked next is still the starting one.
    CullingGroup::Destroy(nullptr);
    EXPECT_EQ(before, GetCullingGroupCount());
}

TEST(DiagnosticsScripting, ForceCrashKindTwoAbortsTheProcess)
{
    // EXPECT_DEATH runs the statement in a child process, so the abort does not end the test run.
    EXPECT_DEATH(DiagnosticsScripting::ForceCrash(DiagnosticsScripting::kForceCrashAbort), "");
}

TEST(DiagnosticsScripting, OtherKindsAreReportedAndReturn)
{
    LogCapture capture;
    // Reaching the next line is half of the check: an unsupported kind must log and come back.
    DiagnosticsScripting::ForceCrash(1);
    EXPECT_TRUE(capture.Contains("ForceCrash of kind 1 is not supported")) << capture.Text();
}
} // namespace
