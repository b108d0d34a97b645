// Script callbacks of a DSP graph: held by strong handles, invoked by ID from the main thread
// with the node and the payload the mixing side sent, released on clear and destroy.
#include <gtest/gtest.h>
#include <thread>
#include "Modules/DSPGraph/DSPGraph.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
constexpr const char* kCallbackImage = "DSPGraphTests.dll";
// Written at registration and read back after a collection, to show that the object's memory is
// still its own.
constexpr int32_t kMarker = 0x5eed;

// Native view of the script object. DefineCallbackImage takes its size and field offsets from this
// struct, so a new field has to be described there too.
struct CallbackObject : osk::Object
{
    int32_t marker;
    int32_t calls;
    intptr_t lastPayload;
};

// Where the last call came from: engine memory, not the collector's.
DSPHandleNode* s_LastNode = nullptr;

// Body of the script method "Invoke". It leaves its traces in the object itself, so a test can
// tell which of several callbacks ran and how often.
void Callback_Invoke(CallbackObject* self, DSPHandle node, intptr_t payload)
{
    ++self->calls;
    self->lastPayload = payload;
    s_LastNode = node.node;
}

// Null until DefineCallbackImage has run; SetUp checks it before a test allocates from it.
osk::Class* s_CallbackClass = nullptr;

// PointerFree fits because the fields are two int32 and an intptr; a field that refers to another
// script object would no longer match it.
void DefineCallbackImage(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    s_CallbackClass = osk::ClassBuilder(image, "DSPGraphTests", "Callback", sizeof(CallbackObject))
                          .PointerFree()
                          .Field("marker", osk::ByVal(c.int32), osk::OffsetOf(&CallbackObject::marker))
                          .Field("calls", osk::ByVal(c.int32), osk::OffsetOf(&CallbackObject::calls))
                          .Field("lastPayload", osk::ByVal(c.intptr), osk::OffsetOf(&CallbackObject::lastPayload))
                          .Method("Invoke", &osk::InstanceInvoker<&Callback_Invoke>::Invoke, osk::ByVal(c.voidClass),
                                  {{"node", osk::ByVal(c.intptr)}, {"payload", osk::ByVal(c.intptr)}})
                          .Done();
}
osk::ImageRegistration s_CallbackImage(kCallbackImage, &DefineCallbackImage);

class DSPGraphScriptCallbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The object model has to run before the images are defined. A failed assertion here keeps
        // the test body from running with a null class.
        StartObjectModelForTests();
        osk::DefineImages();
        ASSERT_NE(nullptr, s_CallbackClass);
        // This static outlives a test, so a node left by an earlier one would defeat the check
        // that no callback has run yet.
        s_LastNode = nullptr;
        // Tests compare against this count, not against zero, since other code may hold handles of
        // its own.
        m_HandlesBefore = ScriptingGCHandle::GetLiveHandleCount();
    }
    // A callback object that only the graph's handle keeps: the caller's weak handle follows it.
    static void RegisterCallback(DSPGraph& graph, int64_t id, ScriptingGCHandle& follow)
    {
        // The call count is not set here: the tests rely on a new object starting with it at zero.
        CallbackObject* object = static_cast<CallbackObject*>(osk::AllocateObject(s_CallbackClass));
        object->marker = kMarker;
        graph.AddScriptCallback(id, object);
        follow.AcquireWeak(object);
    }
    // Resolves the handle anew at each use, so the result is null once the object has been
    // collected.
    static CallbackObject* Target(const ScriptingGCHandle& follow)
    {
        return static_cast<CallbackObject*>(follow.Resolve().Get());
    }
    uint32_t m_HandlesBefore = 0;
};
} // namespace

TEST_F(DSPGraphScriptCallbackTest, CallbacksOfAnIDAreInvokedWithTheNodeAndPayloadAndOutliveACollection)
{
    DSPGraph graph;
    ScriptingGCHandle first, second, other;
    RegisterCallback(graph, 7, first);
    RegisterCallback(graph, 7, second);
    RegisterCallback(graph, 8, other);
    // The handle is usable on the main thread at once, before the mixing side applies the command
    // that creates the node.
    const DSPHandle node = graph.QueueCreateNode(0);
    osk::Collect();
    // Plays the mixing side: the queued commands are applied first, so the node is in place when
    // its event is posted. Joining before the checks keeps s_LastNode and the objects free of
    // concurrent access.
    std::thread mixer([&] {
        graph.ApplyCommands();
        graph.PostCallbackEvent(node, 7, 1234);
    });
    mixer.join();
    EXPECT_EQ(nullptr, s_LastNode) << "callbacks run on the main thread, when it handles the events";
    graph.HandleEvents();
    for (ScriptingGCHandle* follow : {&first, &second})
    {
        ASSERT_NE(nullptr, Target(*follow)) << "the graph's strong handle kept it through the collection";
        EXPECT_EQ(kMarker, Target(*follow)->marker);
        EXPECT_EQ(1, Target(*follow)->calls);
        EXPECT_EQ(1234, Target(*follow)->lastPayload);
    }
    EXPECT_EQ(0, Target(other)->calls) << "another ID's callback is not called";
    EXPECT_EQ(node.node, s_LastNode);
    for (ScriptingGCHandle* follow : {&first, &second, &other})
        follow->ReleaseAndClear();
}

TEST_F(DSPGraphScriptCallbackTest, ClearingAndDestroyingReleaseTheCallbacksHandles)
{
    ScriptingGCHandle follow;
    {
        DSPGraph graph;
        RegisterCallback(graph, 1, follow);
        // Reusing the same weak handle drops its hold on the first object, so two callbacks leave
        // three handles: 2 strong and 1 weak.
        RegisterCallback(graph, 2, follow);
        EXPECT_EQ(m_HandlesBefore + 2 + 1, ScriptingGCHandle::GetLiveHandleCount()); // two strong, one weak
        graph.Clear();
        EXPECT_EQ(2u, graph.GetScriptCallbackCount()) << "released once the mixing side has cleared";
        // Clear takes a round trip: the mixing side applies it, then HandleEvents on the main
        // thread releases the handles. Until then both callbacks stay counted.
        graph.ApplyCommands();
        graph.HandleEvents();
        EXPECT_EQ(0u, graph.GetScriptCallbackCount());
        EXPECT_EQ(m_HandlesBefore + 1, ScriptingGCHandle::GetLiveHandleCount());
        follow.ReleaseAndClear();
        // Left registered on purpose, so the graph's destructor has a strong handle to release at
        // the end of the block.
        RegisterCallback(graph, 3, follow);
    }
    EXPECT_EQ(m_HandlesBefore + 1, ScriptingGCHandle::GetLiveHandleCount()) << "destroying released it";
    follow.ReleaseAndClear();
    osk::Collect();
    EXPECT_EQ(m_HandlesBefore, ScriptingGCHandle::GetLiveHandleCount());
}
