// The runtime's end lets go of what the static fields of its loaded images hold, so that those
// objects are finalised (and give back what they own) instead of outliving the runtime; objects
// that the collector still finds a word for are finalised too.
#include <gtest/gtest.h>
#include <cstddef>
#include <thread>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/ScriptThread.h"
#include "Platform/ScriptRuntime/Tests/RuntimeTestImage.h"
#include "Platform/ScriptRuntime/Tests/ScriptingTestMain.h"

namespace
{
// RT.HeldPair: a value type holding a reference.
struct HeldPair
{
    osk::Object* first;
    int32_t number;
};

// RT.Statics: a reference, a value holding a reference, a number, and a reference left null.
rt::Finalizable* s_Held = nullptr;
HeldPair s_Pair = {};
int32_t s_Count = 0;
rt::Node* s_Unset = nullptr;
// A word of a data segment that is no static field: the collector scans it like any stack slot
// or register that happens to hold an object's address, and cannot tell it from a reference.
rt::Finalizable* volatile s_StrayWord = nullptr;

void DefineStatics(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const int32_t header = static_cast<int32_t>(osk::kObjectHeaderSize);
    osk::Class* pair =
        osk::ClassBuilder(image, "RT", "HeldPair", osk::kObjectHeaderSize + sizeof(HeldPair))
            .ValueType(sizeof(HeldPair))
            .Field("first", osk::ByVal(rt::FinalizableClass()), header + static_cast<int32_t>(offsetof(HeldPair, first)))
            .Field("number", osk::ByVal(c.int32), header + static_cast<int32_t>(offsetof(HeldPair, number)))
            .Done();
    osk::ClassBuilder(image, "RT", "Statics", sizeof(osk::Object))
        .StaticField("held", osk::ByVal(rt::FinalizableClass()), &s_Held)
        .StaticField("pair", osk::ByVal(pair), &s_Pair)
        .StaticField("count", osk::ByVal(c.int32), &s_Count)
        .StaticField("unset", osk::ByVal(rt::NodeClass()), &s_Unset)
        .Done();
}
osk::ImageRegistration s_Statics(rt::kImageName, &DefineStatics, 50);

// RT.Constructed: a static reference its class constructor makes, as a script class's static
// readonly field is made.
rt::Node* s_Made = nullptr;
int32_t s_ConstructorRuns = 0;

void Constructed_StaticConstructor()
{
    s_Made = static_cast<rt::Node*>(osk::AllocateObject(rt::NodeClass()));
    ++s_ConstructorRuns;
}

void DefineConstructed(osk::Image& image)
{
    osk::ClassBuilder(image, "RT", "Constructed", sizeof(osk::Object))
        .StaticField("made", osk::ByVal(rt::NodeClass()), &s_Made)
        .ClassConstructor(&Constructed_StaticConstructor)
        .Done();
}
osk::ImageRegistration s_Constructed(rt::kImageName, &DefineConstructed, 51);

// Allocates on a thread of its own, so that no stack the collector scans refers to the objects.
template <class Work>
void OnAttachedThread(Work work)
{
    std::thread thread(
        [&work]
        {
            osk::ThreadAttachGuard attach;
            work();
        });
    thread.join();
}

rt::Finalizable* NewFinalizable(int32_t id)
{
    auto* object = static_cast<rt::Finalizable*>(osk::AllocateObject(rt::FinalizableClass()));
    object->id = id;
    return object;
}
} // namespace

TEST(ScriptStatics, TheRuntimesEndReleasesWhatStaticFieldsHoldAndFinalisesIt)
{
    rt::FinalizerRecord& record = rt::GetFinalizerRecord();
    osk::Collect();
    osk::WaitForPendingFinalizers();
    const int32_t runs = record.runs.load();
    OnAttachedThread(
        []
        {
            s_Held = NewFinalizable(501);
            s_Pair.first = NewFinalizable(502);
            s_Pair.number = 3;
            s_Count = 12;
        });
    osk::Collect();
    osk::WaitForPendingFinalizers();
    EXPECT_EQ(runs, record.runs.load()) << "static fields keep their objects while the runtime runs";

    osk::Shutdown();
    EXPECT_FALSE(osk::IsInitialized());
    EXPECT_EQ(nullptr, s_Held);
    EXPECT_EQ(nullptr, s_Pair.first);
    EXPECT_EQ(3, s_Pair.number) << "values that are not references stay";
    EXPECT_EQ(12, s_Count);
    EXPECT_EQ(nullptr, s_Unset);
    EXPECT_EQ(runs + 2, record.runs.load()) << "both objects were finalised by the end";

    // The runtime starts again for the rest of the process.
    osk::SetDirectories(GetTestManagedFolder(), GetTestManagedFolder());
    ASSERT_NE(nullptr, osk::Initialize("OSKREL Root Domain"));
}

TEST(ScriptStatics, TheRuntimesEndFinalisesObjectsThatAStrayWordStillReaches)
{
    rt::FinalizerRecord& record = rt::GetFinalizerRecord();
    osk::Collect();
    osk::WaitForPendingFinalizers();
    const int32_t runs = record.runs.load();
    OnAttachedThread([] { s_StrayWord = NewFinalizable(511); });
    osk::Collect();
    osk::WaitForPendingFinalizers();
    ASSERT_EQ(runs, record.runs.load()) << "the collector takes the stray word for a reference";

    osk::Shutdown();
    EXPECT_EQ(runs + 1, record.runs.load()) << "its finaliser ran by the end all the same";
    EXPECT_EQ(511, record.lastId.load());
    // Finalised once: collections after the end, once the word is gone, do not run it again.
    s_StrayWord = nullptr;
    osk::SetDirectories(GetTestManagedFolder(), GetTestManagedFolder());
    ASSERT_NE(nullptr, osk::Initialize("OSKREL Root Domain"));
    osk::Collect();
    osk::WaitForPendingFinalizers();
    EXPECT_EQ(runs + 1, record.runs.load());
}

// The end of the runtime lets go of what class constructors put in static fields; a later start of
// the runtime in the same process runs them again when the class is first used, instead of leaving
// their statics null (which a tool writing two bundles in one process met as an unhandled script
// exception).
TEST(ScriptStatics, ClassConstructorsRunAgainAfterTheRuntimeStartsAgain)
{
    osk::Class* klass = osk::FindClass(osk::FindImage(rt::kImageName), "RT", "Constructed");
    ASSERT_NE(nullptr, klass);
    osk::RunClassConstructor(klass);
    ASSERT_NE(nullptr, s_Made);
    const int32_t runs = s_ConstructorRuns;
    osk::RunClassConstructor(klass);
    EXPECT_EQ(runs, s_ConstructorRuns) << "a class is constructed once a run";

    osk::Shutdown();
    EXPECT_EQ(nullptr, s_Made);
    osk::SetDirectories(GetTestManagedFolder(), GetTestManagedFolder());
    ASSERT_NE(nullptr, osk::Initialize("OSKREL Root Domain"));
    osk::RunClassConstructor(klass);
    EXPECT_EQ(runs + 1, s_ConstructorRuns);
    EXPECT_NE(nullptr, s_Made) << "the static holds what its constructor makes once more";
}
