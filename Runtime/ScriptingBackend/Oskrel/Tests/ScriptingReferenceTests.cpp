#include <gtest/gtest.h>
#include <gc.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/GCHandles.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/ScriptingBackend/Oskrel/Tests/ApiTestImage.h"

namespace
{
// A block of the collector's heap holding references the way a script object's fields do.
template <class Reference>
Reference* NewHolder(size_t count)
{
    return static_cast<Reference*>(osk::AllocateMemory(count * sizeof(Reference), false));
}

// Live strings for a collection to mark. With little else in the heap (an optimised build, one
// test alone) a collection may end in its first step, before the stores a test makes during one:
// a test keeps these alive from before it starts the collection to after it has finished.
constexpr int32_t kBallastCount = 200000;
ScriptingStringPtr* MakeBallast()
{
    ScriptingStringPtr* ballast = NewHolder<ScriptingStringPtr>(kBallastCount);
    for (int32_t i = 0; i < kBallastCount; ++i)
        ballast[i] = Scripting::NewStringUtf8("ballast").Get();
    return ballast;
}
void ExpectBallastWhole(ScriptingStringPtr* ballast)
{
    EXPECT_EQ(Scripting::ScriptingStringToCoreString(ballast[kBallastCount - 1]), "ballast");
}

// Runs the collection under way, if any, to its end in small steps.
void FinishCollection()
{
    int32_t steps = 0;
    while (Scripting::GCCollectALittle() && steps < 1000000)
        ++steps;
    ASSERT_LT(steps, 1000000) << "the collection never finished";
}

// Starts a collection now, so that the stores that follow happen while it marks in steps. One that
// the allocations before it began ends first: started afresh, the collection marks everything
// live (the ballast) in steps.
void StartIncrementalCollection()
{
    FinishCollection();
    GC_start_incremental_collection();
    ASSERT_TRUE(Scripting::GCCollectALittle()) << "the collection ends in one step: nothing is tested";
}

// Weak handles on the stored objects: the collector clears one when it frees its object.
class WeakWatch
{
public:
    ~WeakWatch()
    {
        for (uint32_t handle : m_Handles)
            osk::FreeHandle(handle);
    }
    void Watch(ScriptingObjectPtr object) { m_Handles.push_back(osk::NewWeakHandle(object.Get())); }
    int32_t CountCollected() const
    {
        int32_t collected = 0;
        for (uint32_t handle : m_Handles)
            collected += osk::GetHandleTarget(handle) == nullptr ? 1 : 0;
        return collected;
    }

private:
    std::vector<uint32_t> m_Handles;
};

// Restores the collector's time slice when a test ends.
struct TimeSliceScope
{
    explicit TimeSliceScope(int64_t nanoseconds) : saved(Scripting::GCGetMaxTimeSlice())
    {
        Scripting::GCSetMaxTimeSlice(nanoseconds);
    }
    ~TimeSliceScope() { Scripting::GCSetMaxTimeSlice(saved); }
    int64_t saved;
};
} // namespace

TEST(ScriptingReference, NullComparisonAndConversions)
{
    ScriptingObjectPtr none;
    EXPECT_EQ(nullptr, none.Get());
    EXPECT_TRUE(none == nullptr);
    EXPECT_TRUE(none == SCRIPTING_NULL);
    EXPECT_FALSE(static_cast<bool>(none));

    ScriptingStringPtr text = Scripting::NewStringUtf8("text");
    ASSERT_NE(nullptr, text);
    ScriptingObjectPtr object = text; // a string is an object
    EXPECT_EQ(object, text.Get());
    EXPECT_TRUE(object == static_cast<const osk::Object*>(text.Get()));
    EXPECT_NE(SCRIPTING_NULL, object);
    EXPECT_EQ(text, static_cast<ScriptingStringPtr>(object)) << "back to the string by an explicit cast";
    EXPECT_EQ(text->length, 4);
    ScriptingObjectPtr copy;
    copy = object;
    EXPECT_EQ(object, copy);
    copy = nullptr;
    EXPECT_EQ(nullptr, copy);
}

namespace
{
// Strings made before the collection starts sit in a source holder; while the collection marks
// in steps, each moves to the target and leaves the source. Once the collector has scanned the
// target and not yet the source, a moved string is reachable from nowhere it will still look,
// unless the barrier of the store makes it look at the target again. Returns how many strings
// were lost.
int32_t LostWhenMovedDuringIncrementalCollection(const std::function<void(int32_t, osk::String*)>& store,
                                                 const std::function<ScriptingStringPtr(int32_t)>& load, int32_t count)
{
    TimeSliceScope slice(250000);
    ScriptingStringPtr* source = NewHolder<ScriptingStringPtr>(static_cast<size_t>(count));
    ScriptingStringPtr* ballast = MakeBallast();
    WeakWatch watch;
    for (int32_t i = 0; i < count; ++i)
    {
        source[i] = Scripting::NewStringUtf8(std::to_string(i).c_str()).Get();
        watch.Watch(source[i]);
    }
    StartIncrementalCollection();
    for (int32_t i = 0; i < count; ++i)
    {
        store(i, source[i].Get());
        source[i] = nullptr;
        if (i % 16 == 0)
            Scripting::GCCollectALittle();
    }
    FinishCollection();
    ExpectBallastWhole(ballast);

    int32_t lost = watch.CountCollected();
    for (int32_t i = 0; i < count; ++i)
    {
        if (Scripting::ScriptingStringToCoreString(load(i)) != std::to_string(i).c_str())
            ++lost;
    }
    return lost;
}
} // namespace

TEST(ScriptingReference, StoreThroughTheWrapperIntoAScannedHolderSurvivesIncrementalCollection)
{
    ASSERT_TRUE(Scripting::GCIsIncremental());
    constexpr int32_t kCount = 20000;
    ScriptingStringPtr* holder = NewHolder<ScriptingStringPtr>(kCount);
    EXPECT_EQ(0,
              LostWhenMovedDuringIncrementalCollection([holder](int32_t i, osk::String* value) { holder[i] = value; },
                                                       [holder](int32_t i) { return holder[i]; }, kCount));
}

TEST(ScriptingReference, ArrayElementStoreSurvivesIncrementalCollection)
{
    ASSERT_TRUE(Scripting::GCIsIncremental());
    constexpr int32_t kCount = 20000;
    ScriptingArrayPtr array =
        Scripting::NewArray(Scripting::GetClassFromImage(Scripting::GetCorlibImage(), "System", "String"), 8, kCount);
    ASSERT_NE(nullptr, array);
    EXPECT_EQ(0, LostWhenMovedDuringIncrementalCollection(
                     [array](int32_t i, osk::String* value) { Scripting::SetArrayObjectElement(array, i, value); },
                     [array](int32_t i)
                     { return static_cast<ScriptingStringPtr>(*Scripting::GetObjectArrayElementPtr(array, i)); },
                     kCount));
}

TEST(ScriptingReference, ResultsHandedOutThroughAnOutParameterSurviveIncrementalCollection)
{
    ASSERT_TRUE(Scripting::GCIsIncremental());
    TimeSliceScope slice(250000);
    ScriptingClassPtr calls =
        Scripting::GetClassFromImage(osk::OpenAssembly(osk::GetRootDomain(), api::kImageName), "Api", "Calls");
    ScriptingMethodPtr fail = Scripting::GetMethodByName(calls, "Fail", 1);
    ASSERT_NE(nullptr, fail);
    constexpr int32_t kCount = 2000;
    ScriptingExceptionPtr* exceptions = NewHolder<ScriptingExceptionPtr>(kCount);
    ScriptingStringPtr* ballast = MakeBallast();
    WeakWatch watch;
    StartIncrementalCollection();
    for (int32_t i = 0; i < kCount; ++i)
    {
        void* arguments[] = {Scripting::NewStringUtf8(std::to_string(i).c_str()).Get()};
        Scripting::InvokeMethod(fail, nullptr, arguments, &exceptions[i]);
        watch.Watch(exceptions[i]);
        if (i % 4 == 0)
            Scripting::GCCollectALittle();
    }
    FinishCollection();
    EXPECT_EQ(0, watch.CountCollected());
    ExpectBallastWhole(ballast);

    int32_t broken = 0;
    for (int32_t i = 0; i < kCount; ++i)
    {
        if (exceptions[i] == nullptr || osk::GetExceptionMessage(exceptions[i].Get()) != std::to_string(i))
            ++broken;
    }
    EXPECT_EQ(0, broken);
}
