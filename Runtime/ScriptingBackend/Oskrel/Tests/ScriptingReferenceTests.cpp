#include <gtest/gtest.h>
#include <cstring>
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

// Runs the collection under way to its end in small steps.
void FinishCollection()
{
    int32_t steps = 0;
    while (Scripting::GCCollectALittle() && steps < 1000000)
        ++steps;
    ASSERT_LT(steps, 1000000) << "the collection never finished";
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

TEST(ScriptingReference, StoresIntoScannedHolderSurviveIncrementalCollection)
{
    ASSERT_TRUE(Scripting::GCIsIncremental());
    TimeSliceScope slice(250000);
    // The holder is marked and scanned early in each collection; the strings stored into it
    // afterwards are reachable from nowhere else, so only the barrier of the store tells the
    // collector to look at the holder again.
    constexpr int32_t kCount = 20000;
    ScriptingStringPtr* holder = NewHolder<ScriptingStringPtr>(kCount);
    WeakWatch watch;
    for (int32_t i = 0; i < kCount; ++i)
    {
        holder[i] = Scripting::NewStringUtf8(std::to_string(i).c_str()).Get();
        watch.Watch(holder[i]);
        if (i % 16 == 0)
            Scripting::GCCollectALittle();
    }
    FinishCollection();
    EXPECT_EQ(0, watch.CountCollected());

    int32_t broken = 0;
    for (int32_t i = 0; i < kCount; ++i)
    {
        if (Scripting::ScriptingStringToCoreString(holder[i]) != std::to_string(i).c_str())
            ++broken;
    }
    EXPECT_EQ(0, broken);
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
    WeakWatch watch;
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

    int32_t broken = 0;
    for (int32_t i = 0; i < kCount; ++i)
    {
        if (exceptions[i] == nullptr || osk::GetExceptionMessage(exceptions[i].Get()) != std::to_string(i))
            ++broken;
    }
    EXPECT_EQ(0, broken);
}
