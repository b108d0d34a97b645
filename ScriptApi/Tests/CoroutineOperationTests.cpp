// Coroutines waiting on an asynchronous operation: the operation's completion resumes the
// coroutine once and lets go of the coroutine's record exactly once, also when the coroutine
// ends in that step or was stopped while it waited.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Runtime/Managed/Coroutine.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PreloadManager/AsyncOperation.h"
#include "ScriptApi/CoreModule/AsyncOperation.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Coroutine.h"
#include "ScriptApi/Tests/CoroutineSceneFixture.h"
#include "ScriptApi/Tests/CoroutineTestScripts.h"

namespace
{
using coroutinetests::AddProgram;
using coroutinetests::NewRoutine;
using coroutinetests::Step;
using coroutinetests::Yield;
typedef std::vector<std::string> Lines;
using SB = TevraEngine::ScriptBehaviour;

class PendingOperation : public AsyncOperation
{
public:
    PendingOperation() : AsyncOperation(kMemDefault) {}
    bool IsDone() const override { return m_Done; }
    float GetProgress() const override { return m_Done ? 1.0f : 0.0f; }
    bool m_Done = false;
};

Step Say(const char* text, Yield yield = Yield::Null)
{
    Step step;
    step.text = text;
    step.yield = yield;
    return step;
}

Lines WithoutUpdates(const Lines& lines)
{
    Lines kept;
    for (const std::string& line : lines)
        if (line != "Update" && line != "LateUpdate" && line != "FixedUpdate")
            kept.push_back(line);
    return kept;
}

class CoroutineOperationTest : public CoroutineSceneTest
{
protected:
    void SetUp() override
    {
        CoroutineSceneTest::SetUp();
        m_Operation = TEVRA_NEW(PendingOperation, kMemDefault)();
        // The script face of the operation, as the engine makes it: the native operation in its
        // first field, the constructor not run.
        auto* object =
            static_cast<TevraEngine::AsyncOperation*>(osk::AllocateObject(TevraEngine::AsyncOperation::GetClass()));
        object->m_Ptr = reinterpret_cast<intptr_t>(m_Operation);
        coroutinetests::SetHeldObject(object);
    }
    void TearDown() override
    {
        m_Operation->Release();
        CoroutineSceneTest::TearDown();
    }
    // As the loading code does on the main thread when the operation is complete.
    void Complete()
    {
        m_Operation->m_Done = true;
        m_Operation->InvokeCompletion();
    }

    PendingOperation* m_Operation = nullptr;
};
} // namespace

TEST_F(CoroutineOperationTest, TheCompletionResumesTheCoroutineAndItsScriptObjectStillNamesTheRecord)
{
    ASSERT_NE(TevraEngine::AsyncOperation::GetClass(), nullptr);
    ::ScriptBehaviour& runner = AddRunner(*MakeGameObject("Loader"), "Runner");
    RunFrame();
    coroutinetests::Log().clear();
    const int32_t live = Coroutine::GetLiveCount();
    auto* coroutine = static_cast<TevraEngine::Coroutine*>(SB::StartCoroutine(
        Script(runner), NewRoutine(AddProgram({Say("wait", Yield::Held), Say("loaded", Yield::End)}), Script(runner))));
    ASSERT_NE(coroutine, nullptr);
    ASSERT_TRUE(m_Operation->HasCoroutineCallback()) << "the coroutine waits on the operation";
    RunFrames(2);
    EXPECT_EQ(WithoutUpdates(coroutinetests::Log()), (Lines{"wait", "frame 2", "frame 3"})) << "not resumed before";

    Complete();
    EXPECT_EQ(WithoutUpdates(coroutinetests::Log()), (Lines{"wait", "frame 2", "frame 3", "loaded"}));
    EXPECT_FALSE(m_Operation->HasCoroutineCallback());
    EXPECT_EQ(m_Operation->GetRefCount(), 1) << "the coroutine's reference on the operation went, once";
    // Ended, but its script object still names the record: only the object's finaliser frees it.
    ASSERT_EQ(Coroutine::GetLiveCount(), live + 1) << "the record was freed under its script object";
    const intptr_t record = coroutine->m_Ptr;
    coroutine->m_Ptr = 0;
    TevraEngine::Coroutine::ReleaseCoroutine(record);
    EXPECT_EQ(Coroutine::GetLiveCount(), live);
}

TEST_F(CoroutineOperationTest, ACoroutineWithoutScriptObjectIsFreedOnceByTheCompletion)
{
    ASSERT_NE(TevraEngine::AsyncOperation::GetClass(), nullptr);
    coroutinetests::SetStartProgram(AddProgram({Say("wait", Yield::Held), Say("loaded", Yield::End)}));
    const int32_t live = Coroutine::GetLiveCount();
    ::ScriptBehaviour& starter = AddRunner(*MakeGameObject("Loader"), "StartRunner");
    RunFrame(); // Start returns the routine: a coroutine no script object names
    ASSERT_TRUE(m_Operation->HasCoroutineCallback());
    ASSERT_EQ(Coroutine::GetLiveCount(), live + 1);

    Complete();
    EXPECT_EQ(WithoutUpdates(coroutinetests::Log()).back(), "loaded");
    EXPECT_EQ(Coroutine::GetLiveCount(), live) << "freed exactly once";
    EXPECT_EQ(m_Operation->GetRefCount(), 1);
    EXPECT_TRUE(starter.GetCoroutineList().empty());
}

TEST_F(CoroutineOperationTest, ACoroutineStoppedWhileWaitingIsOnlyLetGoByTheCompletion)
{
    ASSERT_NE(TevraEngine::AsyncOperation::GetClass(), nullptr);
    coroutinetests::SetStartProgram(AddProgram({Say("wait", Yield::Held), Say("loaded", Yield::End)}));
    const int32_t live = Coroutine::GetLiveCount();
    ::ScriptBehaviour& starter = AddRunner(*MakeGameObject("Loader"), "StartRunner");
    RunFrame();
    ASSERT_TRUE(m_Operation->HasCoroutineCallback());
    starter.StopAllCoroutines();

    Complete();
    EXPECT_EQ(WithoutUpdates(coroutinetests::Log()).back(), "wait") << "a stopped coroutine is not resumed";
    EXPECT_EQ(Coroutine::GetLiveCount(), live) << "freed exactly once";
    EXPECT_EQ(m_Operation->GetRefCount(), 1);
}

namespace
{
class CoroutineChainTest : public CoroutineSceneTest
{
};
} // namespace

// Waiting on a coroutine that already finished goes on at once; a coroutine that does so many
// times in a row (waiting on each of a list of coroutines, most of them over) must not use the
// stack for each of those waits.
TEST_F(CoroutineChainTest, ManyWaitsOnFinishedCoroutinesInARowDoNotDeepenTheStack)
{
    ::ScriptBehaviour& runner = AddRunner(*MakeGameObject("Waiter"), "Runner");
    RunFrame();
    auto* done = SB::StartCoroutine(Script(runner),
                                    NewRoutine(AddProgram({Say("quick"), Say("over", Yield::End)}), Script(runner)));
    ASSERT_NE(done, nullptr);
    RunFrame();
    coroutinetests::SetHeldObject(done);
    constexpr int kWaits = 100000;
    std::vector<Step> waits(kWaits, Say("", Yield::Held));
    waits.push_back(Say("all over", Yield::End));
    coroutinetests::Log().clear();
    SB::StartCoroutine(Script(runner), NewRoutine(AddProgram(std::move(waits)), Script(runner)));
    EXPECT_EQ(coroutinetests::Log().size(), static_cast<size_t>(kWaits) + 1);
    EXPECT_EQ(coroutinetests::Log().back(), "all over");
}

// A coroutine that once waited on a nested enumerator and has gone on since is an independent
// coroutine again: stopping another coroutine that waits on it by its Coroutine object leaves it
// running.
TEST_F(CoroutineChainTest, StoppingAWaiterLeavesTheAwaitedCoroutineThatOnceHadANestedOneRunning)
{
    ::ScriptBehaviour& runner = AddRunner(*MakeGameObject("Pair"), "Runner");
    RunFrame();
    SB* self = Script(runner);
    const int32_t inner = AddProgram({Say("inner 1"), Say("inner 2", Yield::End)});
    Step nest = Say("O 1", Yield::Nested);
    nest.nested = inner;
    osk::Object* awaited = SB::StartCoroutine(
        self, NewRoutine(AddProgram({nest, Say("O 2"), Say("O 3"), Say("O 4"), Say("O 5", Yield::End)}), self));
    ASSERT_NE(awaited, nullptr);
    RunFrame(); // the inner routine ends and O goes on by itself
    coroutinetests::SetHeldObject(awaited);
    osk::Object* waiter =
        SB::StartCoroutine(self, NewRoutine(AddProgram({Say("P waits", Yield::Held), Say("P resumed")}), self));
    ASSERT_NE(waiter, nullptr);
    coroutinetests::Log().clear();

    SB::StopCoroutineByCoroutine(self, waiter);
    RunFrames(3);
    EXPECT_EQ(WithoutUpdates(coroutinetests::Log()), (Lines{"frame 3", "O 3", "frame 4", "O 4", "frame 5", "O 5"}));
}

// A coroutine that yields its own Coroutine object waits on itself for ever; once its behaviour
// is gone and its script object released, nothing of it may be left.
TEST_F(CoroutineChainTest, ACoroutineWaitingOnItselfIsFreedWithItsBehaviour)
{
    ::ScriptBehaviour& runner = AddRunner(*MakeGameObject("Loop"), "Runner");
    RunFrame();
    const int32_t live = Coroutine::GetLiveCount();
    auto* self = static_cast<TevraEngine::Coroutine*>(SB::StartCoroutine(
        Script(runner),
        NewRoutine(AddProgram({Say("one"), Say("waits on itself", Yield::Held), Say("never")}), Script(runner))));
    ASSERT_NE(self, nullptr);
    coroutinetests::SetHeldObject(self);
    RunFrames(2);
    const Lines log = WithoutUpdates(coroutinetests::Log());
    EXPECT_NE(std::find(log.begin(), log.end(), "waits on itself"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "never"), log.end());

    DestroyObjectHighLevel(runner.GetGameObjectPtr());
    coroutinetests::SetHeldObject(nullptr);
    const intptr_t record = self->m_Ptr;
    self->m_Ptr = 0; // as its finaliser would hand it back
    TevraEngine::Coroutine::ReleaseCoroutine(record);
    EXPECT_EQ(Coroutine::GetLiveCount(), live) << "the record waits on itself for ever";
}
