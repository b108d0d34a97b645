// The loading thread runs its operations attached to the scripting runtime, each inside a
// marshalling scope of its own.
#include <gtest/gtest.h>
#include <atomic>
#include "Platform/ScriptRuntime/ScriptThread.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/PreloadManagerOperation.h"
#include "Runtime/Scripting/Marshalling/ManagedTempMemScope.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// Samples the runtime state of the thread that executes Perform. The results are atomics because
// the test reads them from another thread.
class ProbeOperation : public PreloadManagerOperation
{
public:
    ProbeOperation() : PreloadManagerOperation(kMemDefault) {}
    void Perform() override
    {
        attached = osk::CurrentThread() != nullptr;
        marshalling = ManagedTempMemScope::GetCurrent();
    }
    bool IntegrateTimeSliced(int) override { return true; }
    void IntegrateMainThread() override {}
    bool AllowsLoadingDuringIntegration() const override { return true; }

    std::atomic<bool> attached{false};
    std::atomic<ManagedTempMemScope*> marshalling{nullptr};
};

// Drives UpdatePreloading until the operation is done. The loop is bounded, so a stuck operation
// comes back unfinished and fails the caller's IsDone check instead of hanging the run. The caller
// must Release the result.
ProbeOperation* RunOnLoadingThread()
{
    ProbeOperation* operation = TEVRA_NEW(ProbeOperation, kMemDefault)();
    GetPreloadManager().AddToQueue(operation);
    for (int frame = 0; frame < 5000 && !operation->IsDone(); ++frame)
    {
        GetPreloadManager().UpdatePreloading();
        Thread::Sleep(0.001);
    }
    return operation;
}
} // namespace

TEST(LoadingThread, RunsOperationsAttachedToTheScriptingRuntimeInAMarshallingScope)
{
    ProbeOperation* first = RunOnLoadingThread();
    // A second run shows that the attachment and the scope hold for later operations too, not just
    // for the first one.
    ProbeOperation* second = RunOnLoadingThread();
    ASSERT_TRUE(first->IsDone());
    ASSERT_TRUE(second->IsDone());
    EXPECT_TRUE(first->attached.load());
    EXPECT_TRUE(second->attached.load());
    EXPECT_NE(first->marshalling.load(), nullptr);
    EXPECT_NE(second->marshalling.load(), nullptr);
    // Taken while the loading thread still runs; stopping it must lower the count by exactly one,
    // for example from 2 to 1.
    const uint32_t attachedWhileRunning = osk::GetAttachedThreadCount();
    StopPreloadManager();
    EXPECT_EQ(attachedWhileRunning - 1, osk::GetAttachedThreadCount()) << "the thread detached when it stopped";
    ReleasePreloadManager();
    first->Release();
    second->Release();
}
