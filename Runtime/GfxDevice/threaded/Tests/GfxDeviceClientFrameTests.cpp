// How the threaded client paces itself against the render thread: the present handshake, CPU
// fences across the numbering's wrap-around, handing the real device to another thread and
// back, device loss, and reads of rendered pixels that wait for the render thread.
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GeometryJobTasks.h"
#include "Runtime/GfxDevice/GfxBatchDescription.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/threaded/ClientRenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Threads/PlatformTime.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// A null device that can hold the render thread inside FlushCommands or inside a present until
// the test lets it go, can lose itself, completes readbacks, and notes the thread its viewport
// was last set on.
class PacedNullDevice : public NullGfxDevice
{
public:
    // Both semaphores are created before any client exists, because Hold may use them from a
    // render thread as soon as one runs commands on this device.
    PacedNullDevice()
    {
        entered.Create();
        release.Create();
    }
    // A real context is destroyed by the thread it is current on.
    ~PacedNullDevice() override
    {
        // The check is made on the destroying thread, and its result goes to a static because a
        // test can only ask once the object is gone. A relaxed store is enough, as no other data
        // is published through it.
        destroyedByOwner.store(GetOwnerThread() == GetCurrentGfxThreadID(), std::memory_order_relaxed);
    }
    static inline std::atomic<bool> destroyedByOwner{false};
    void FlushCommands() override
    {
        // The base class does its part before the thread can be held, so a test that has waited on
        // entered knows that everything but the return has happened. PresentFrame keeps the same
        // order.
        NullGfxDevice::FlushCommands();
        Hold(blockFlush);
    }
    void PresentFrame() override
    {
        NullGfxDevice::PresentFrame();
        Hold(blockPresent);
    }
    void SetViewport(const Rectf& rect) override
    {
        NullGfxDevice::SetViewport(rect);
        viewportThread = GetCurrentGfxThreadID();
    }
    void* GetNativeGfxDevice() override
    {
        // Ownership is sampled inside the call, since by the time the caller looks the device may
        // already have been handed back. HandleInvalidState notes its thread and ownership for the
        // same reason.
        nativeAskedHolding = IsGfxThread();
        return this;
    }
    void* GetNativeBufferPointer(GfxBuffer* buffer) override { return buffer; }
    bool IsValidState() const override { return !lost; }
    bool HandleInvalidState() override
    {
        recoveredOnThread = GetCurrentGfxThreadID();
        recoveredHolding = IsGfxThread();
        // A refused recovery leaves the device lost, so IsValidState stays false. Only with
        // canRecover set does the same call make the device valid again.
        lost = !canRecover;
        return canRecover;
    }
    // Readback: a request is answered at once when completeOnRequest, else by the next update.
    void RequestAsyncReadbackData(GfxAsyncReadbackData* data, const GfxReadbackDesc&, int, int) override
    {
        ++requests;
        // Status 0 marks an answered request. Left in flight, the record stays so until
        // UpdateAsyncReadbackData is called on it, which lets a test tell an answer given by the
        // request from one given by an update.
        data->status = completeOnRequest ? 0 : GfxAsyncReadbackData::kStatusInFlight;
    }
    void UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool) override
    {
        ++updates;
        // Only a request in flight is answered here; a record in another state keeps its status,
        // though the call still counts in updates.
        if (data->status == GfxAsyncReadbackData::kStatusInFlight)
            data->status = 0;
    }
    void DeleteAsyncReadbackData(GfxAsyncReadbackData* data) override
    {
        ++deletes;
        NullGfxDevice::DeleteAsyncReadbackData(data);
    }

    // The test's thread sets these flags while the render thread may be reading them, hence the
    // atomics.
    std::atomic<bool> blockFlush{false};
    std::atomic<bool> blockPresent{false};
    std::atomic<bool> lost{false};
    bool canRecover = true;
    bool completeOnRequest = false;
    std::atomic<int> requests{0}, updates{0}, deletes{0};
    std::atomic<uint64_t> viewportThread{0};
    std::atomic<bool> nativeAskedHolding{false};
    std::atomic<uint64_t> recoveredOnThread{0};
    std::atomic<bool> recoveredHolding{false};
    PlatformSemaphore entered;
    PlatformSemaphore release;

private:
    // The flag is read once, on entry. Clearing it afterwards does not free a thread already held;
    // that takes a signal on release. Each hold gives one signal on entered and uses up one on
    // release, so the two sides must be paired.
    void Hold(const std::atomic<bool>& block)
    {
        if (!block)
            return;
        entered.Signal();
        release.WaitForSignal(-1);
    }
};

// A client in front of a paced null device: mode 1 without a render thread, mode 2 with one.
struct PacedClient
{
    // The client takes over the real device and destroys it along with itself, so the destructor
    // below deletes the client alone, and real must not be used after that. A small ringSize lets
    // a test fill the ring quickly.
    explicit PacedClient(int mode, size_t ringSize = GfxDeviceClient::kMainRingSize)
        : real(TEVRA_NEW(PacedNullDevice, kMemGfxDevice)())
    {
        client = CreateGfxDeviceClient(real, mode == 2, ringSize);
        EXPECT_NE(nullptr, client);
    }
    ~PacedClient() { TEVRA_DELETE(client, kMemGfxDevice); }
    // Holds the render thread inside a command until Let go.
    void HoldRenderThread()
    {
        // The order matters: with the flag set after the command, the render thread could run
        // through the flush unheld, and the wait on entered would not end. This is for mode 2
        // only, because in mode 1 the flush runs on the caller, which would then hold itself with
        // nobody left to release it.
        real->blockFlush = true;
        client->FlushCommands();
        real->entered.WaitForSignal(-1);
    }
    void LetGo()
    {
        // The flags are cleared before the signal, so that a flush or present queued behind the
        // held one is not held in turn. One signal frees one hold; given while nobody is held, it
        // would stay behind and let the next hold fall straight through.
        real->blockFlush = false;
        real->blockPresent = false;
        real->release.Signal();
    }

    PacedNullDevice* real;
    GfxDeviceClient* client;
};

// Runs fn on a thread of its own and tells whether it has returned.
class Background
{
public:
    // fn is copied into the thread's own lambda, but whatever it captured by reference still lives
    // in the test, so the thread has to be joined before those locals go away.
    template <typename Fn>
    explicit Background(Fn&& fn)
        : m_Thread(
              [this, fn]
              {
                  fn();
                  m_Done = true;
              })
    {
    }
    // Destroying a std::thread that is still joinable ends the program, so the destructor joins.
    // That blocks for as long as fn does: a test that holds the render thread must call LetGo
    // before a Background waiting on it leaves scope.
    ~Background() { Join(); }
    bool Done() const { return m_Done; }
    // Whether fn is still running after the render thread has had a fair while to answer.
    bool StillWaiting() const
    {
        // The sleep is 50 ms. An fn that really waits gives true however slow the machine is, so
        // load alone does not make a correct client fail here.
        Thread::Sleep(0.05);
        return !m_Done;
    }
    void Join()
    {
        // After the first join the thread is no longer joinable, so a test may join explicitly and
        // the destructor's second call does nothing.
        if (m_Thread.joinable())
            m_Thread.join();
    }

private:
    // Declared before m_Thread on purpose: members are built in this order, so the flag is
    // initialised before the thread that writes it starts.
    std::atomic<bool> m_Done{false};
    std::thread m_Thread;
};

// ---- presents ------------------------------------------------------------------------------

TEST(GfxDeviceClientFrameTest, TheNextFrameWaitsForTheOnePresentInFlight)
{
    PacedClient setup(2);
    GfxDeviceClient& device = *setup.client;
    device.BeginFrame();
    device.EndFrame();
    // Set just before the present, so that this is the one that is held. Waiting on entered then
    // makes sure the render thread is inside it before the next frame is tried, instead of still
    // being on its way there.
    setup.real->blockPresent = true;
    device.PresentFrame();
    setup.real->entered.WaitForSignal(-1);
    // The render thread is inside the present: the next frame may not start.
    Background nextFrame([&] { device.BeginFrame(); });
    EXPECT_TRUE(nextFrame.StillWaiting());
    setup.LetGo();
    nextFrame.Join();
    EXPECT_TRUE(device.IsInsideFrame());
    // PresentFrame and most other calls only write a command in mode 2. FinishRendering waits
    // until the render thread has carried them out, so what the real device counted is read after
    // it, here and in the tests below.
    device.FinishRendering();
    EXPECT_EQ(1u, setup.real->GetPresentCount());
}

TEST(GfxDeviceClientFrameTest, ASecondPresentInAFrameIsNotWaitedForAgain)
{
    PacedClient setup(2);
    GfxDeviceClient& device = *setup.client;
    // Two presents, one wait: had the second asked for a signal too, the wait of the next frame
    // would find it left over and return before its own present was done.
    device.BeginFrame();
    device.EndFrame();
    device.PresentFrame();
    device.PresentFrameWithParam(3);
    // This BeginFrame uses up the one signal the first frame's present gives. Nothing may be left
    // over after it, so the BeginFrame further down can return only through the signal of the held
    // present.
    device.BeginFrame();
    device.EndFrame();
    setup.real->blockPresent = true;
    device.PresentFrame();
    setup.real->entered.WaitForSignal(-1);
    Background nextFrame([&] { device.BeginFrame(); });
    EXPECT_TRUE(nextFrame.StillWaiting()) << "a signal of the earlier frame's second present was left over";
    setup.LetGo();
    nextFrame.Join();
    device.FinishRendering();
    // Two presents of the first frame and the held one of the second.
    EXPECT_EQ(3u, setup.real->GetPresentCount());
}

TEST(GfxDeviceClientFrameTest, AFrameWithoutAPresentInFlightDoesNotWait)
{
    PacedClient setup(2);
    // With the render thread held from the start, a frame that waited for it in any way could not
    // finish. It runs in the background so that such a wait shows as a failed expectation and not
    // as a hang.
    setup.HoldRenderThread();
    Background frame(
        [&]
        {
            setup.client->BeginFrame();
            setup.client->EndFrame();
        });
    // Up to 5000 sleeps of 1 ms give the frame about five seconds, but a frame that does not wait
    // ends the loop almost at once.
    for (int i = 0; i < 5000 && !frame.Done(); ++i)
        Thread::Sleep(0.001);
    EXPECT_TRUE(frame.Done());
    // Needed before the end of the scope, where frame is joined first and the client is destroyed
    // after it; both need a render thread that can move.
    setup.LetGo();
}

TEST(GfxDeviceClientFrameTest, EndingAFrameThatWasNotBegunDoesNothing)
{
    for (int mode : {1, 2})
    {
        PacedClient setup(mode);
        // An EndFrame outside a frame is dropped by the client, so the real device sees none. In
        // the second round Begin, End, End reaches it as a single EndFrame, since the first one
        // has already closed the frame.
        setup.client->EndFrame();
        setup.client->FinishRendering();
        EXPECT_EQ(0u, setup.real->CountCalls("EndFrame")) << mode;
        setup.client->BeginFrame();
        setup.client->EndFrame();
        setup.client->EndFrame();
        setup.client->FinishRendering();
        EXPECT_EQ(1u, setup.real->CountCalls("EndFrame")) << mode;
        EXPECT_FALSE(setup.client->IsInsideFrame()) << mode;
    }
}

TEST(GfxDeviceClientFrameTest, APresentLeavesNothingPendingOnTheBackBuffer)
{
    for (int mode : {1, 2})
    {
        PacedClient setup(mode);
        auto* color = static_cast<ClientRenderSurface*>(setup.client->GetBackBufferColorSurface());
        auto* depth = static_cast<ClientRenderSurface*>(setup.client->GetBackBufferDepthSurface());
        // The states are set by hand to stand for a frame that drew and cleared. They are checked
        // without a FinishRendering in between, so the client itself has to reset them during
        // PresentFrame and may not leave that to the render thread.
        color->loadState = kClientSurfaceDrawnInto;
        depth->loadState = kClientSurfaceCleared;
        setup.client->PresentFrame();
        EXPECT_EQ(uint32_t(kClientSurfaceNothingPending), color->loadState) << mode;
        EXPECT_EQ(uint32_t(kClientSurfaceNothingPending), depth->loadState) << mode;
        setup.client->FinishRendering();
    }
}

TEST(GfxDeviceClientFrameTest, OnlyWithARenderThreadDoesThePresentComeAtTheFrameEnd)
{
    for (int mode : {1, 2})
    {
        PacedClient setup(mode);
        // Without a render thread the answer follows the real device: false for mode 0 and true
        // for mode 1. With a render thread it is true for both.
        setup.real->SetPresentMode(0);
        EXPECT_EQ(mode == 2, setup.client->PresentsAtFrameEnd()) << mode;
        setup.real->SetPresentMode(1);
        EXPECT_TRUE(setup.client->PresentsAtFrameEnd()) << mode;
    }
}

// ---- CPU fences ----------------------------------------------------------------------------

TEST(GfxDeviceClientFrameTest, CPUFenceNumbersSkipZeroWhenTheyWrap)
{
    PacedClient setup(2);
    GfxDeviceClient& device = *setup.client;
    // The count is put two steps before the wrap: the next fence is 0xFFFFFFFF, and the one after
    // would be 0 but comes out as 1. Zero is kept out of the numbering because it is what a client
    // without a render thread hands out.
    device.RestartCPUFencesAfter(0xFFFFFFFEu);
    EXPECT_EQ(0xFFFFFFFFu, device.InsertCPUFence());
    const uint32_t wrapped = device.InsertCPUFence();
    EXPECT_EQ(1u, wrapped);
    device.WaitOnCPUFence(wrapped);
    // Numbers have to be compared by their distance from the last one passed and not by size. A
    // plain comparison would find 0xFFFFFFFF greater than 1 and report the older fence as still to
    // come.
    EXPECT_TRUE(device.HasCPUFencePassed(0xFFFFFFFFu)) << "still passed once the count has wrapped";
    EXPECT_TRUE(device.HasCPUFencePassed(1));
    // Fence 2 is one ahead of the last one passed and has not been handed out yet, so it does not
    // count as passed; the insert below then gives out exactly that number.
    EXPECT_FALSE(device.HasCPUFencePassed(2));
    EXPECT_EQ(2u, device.InsertCPUFence());
}

TEST(GfxDeviceClientFrameTest, WaitingOnAFenceLastsUntilTheRenderThreadHasPassedIt)
{
    PacedClient setup(2);
    GfxDeviceClient& device = *setup.client;
    // The first fence falls right after the wrap, so the wait itself is tried at the point where a
    // comparison by size would go wrong.
    device.RestartCPUFencesAfter(0xFFFFFFFFu);
    // Held before the fence is inserted: otherwise the render thread might pass it at once, and
    // the checks that it has not passed would depend on timing.
    setup.HoldRenderThread();
    const uint32_t fence = device.InsertCPUFence();
    EXPECT_EQ(1u, fence);
    EXPECT_FALSE(device.HasCPUFencePassed(fence));
    Background wait([&] { device.WaitOnCPUFence(fence); });
    EXPECT_TRUE(wait.StillWaiting());
    setup.LetGo();
    wait.Join();
    EXPECT_TRUE(device.HasCPUFencePassed(fence));
}

TEST(GfxDeviceClientFrameTest, AFenceAheadOfTheLastOneHandedOutIsRefusedInsteadOfWaitedFor)
{
    PacedClient setup(2);
    const uint32_t last = setup.client->InsertCPUFence();
    LogCapture capture;
    // No command for this number has been written, so a real wait for it would have nothing to end
    // it. The client has to notice that it is ahead of the last fence handed out, log the message
    // and return; the second wait shows that the last fence itself is accepted.
    setup.client->WaitOnCPUFence(last + 1);
    EXPECT_TRUE(capture.Contains("CPU fence is invalid or very old!")) << capture.Text();
    capture.Clear();
    setup.client->WaitOnCPUFence(last);
    EXPECT_FALSE(capture.Contains("CPU fence")) << capture.Text();
}

TEST(GfxDeviceClientFrameTest, WithoutARenderThreadEveryFenceHasPassed)
{
    PacedClient setup(1);
    // Commands run as they are called, so there is nothing to wait for. Any number counts as
    // passed, even 12345, which was not handed out, and a wait on one returns without a message.
    EXPECT_EQ(0u, setup.client->InsertCPUFence());
    EXPECT_TRUE(setup.client->HasCPUFencePassed(0));
    EXPECT_TRUE(setup.client->HasCPUFencePassed(12345));
    LogCapture capture;
    setup.client->WaitOnCPUFence(7);
    EXPECT_EQ("", capture.Text());
    setup.client->AcquireThreadOwnership();
    setup.client->ReleaseThreadOwnership();
    EXPECT_EQ(0u, setup.real->CountCalls("AcquireThreadOwnership")) << "nothing to hand over";
}

TEST(GfxDeviceClientFrameTest, WaitsForAStuckRenderThreadAreReportedInsteadOfHangingSilently)
{
    // stick brings the render thread to a halt, wait makes a call on the test's thread that needs
    // an answer from it, and report is the text the log must show meanwhile. The lambdas become
    // plain function pointers, so they capture nothing and get what they need as arguments.
    struct Case
    {
        const char* report;
        void (*stick)(PacedClient&);
        void (*wait)(GfxDeviceClient&);
    } cases[] = {
        {"waiting for the present",
         [](PacedClient& setup)
         {
             setup.real->blockPresent = true;
             setup.client->PresentFrame();
             setup.real->entered.WaitForSignal(-1);
         },
         [](GfxDeviceClient& device) { device.BeginFrame(); }},
        {"waiting for a CPU fence",
         [](PacedClient& setup)
         {
             setup.HoldRenderThread();
             setup.client->InsertCPUFence();
         },
         [](GfxDeviceClient& device) { device.WaitOnCPUFence(device.InsertCPUFence()); }},
        {"waiting for an acknowledgement", [](PacedClient& setup) { setup.HoldRenderThread(); },
         [](GfxDeviceClient& device)
         {
             uint8_t pixel[4];
             device.ReadPixels(pixel, 0, 0, 1, 1, 0, 0);
         }},
    };
    const int interval = GfxDeviceWorker::GetStallReportInterval();
    // The interval is shared by the whole process and taken over by a ring when it is made. It is
    // therefore set before the clients are created, and the old value is put back at the end for
    // the tests that follow.
    GfxDeviceWorker::SetStallReportInterval(20);
    for (const Case& c : cases)
    {
        PacedClient setup(2);
        c.stick(setup);
        LogCapture capture;
        std::thread unblock(
            [&]
            {
                // The render thread is released only once the report is in the log. The wait below
                // can thus return only after it has been reported, with no timing to guess.
                while (!capture.Contains(c.report))
                    Thread::Sleep(0.001);
                setup.LetGo();
            });
        c.wait(*setup.client);
        unblock.join();
        EXPECT_TRUE(capture.Contains("The render thread has not answered for")) << c.report;
        setup.client->FinishRendering();
    }
    GfxDeviceWorker::SetStallReportInterval(interval);
}

// ---- thread ownership ----------------------------------------------------------------------

TEST(GfxDeviceClientFrameTest, AnotherThreadTakesTheDeviceAndGivesItBack)
{
    PacedClient setup(2);
    GfxDeviceClient& device = *setup.client;
    const uint64_t clientThread = GetCurrentGfxThreadID();
    device.SetViewport(Rectf(0, 0, 1, 1));
    // The viewport command must have run before viewportThread is read; this is how the test
    // learns the render thread's ID.
    device.FinishRendering();
    const uint64_t renderThread = setup.real->viewportThread;
    EXPECT_NE(clientThread, renderThread);
    // Counts taken before the hand-over, so that the checks at the end measure only what the other
    // thread causes.
    const size_t releases = setup.real->CountCalls("ReleaseThreadOwnership");
    const size_t acquisitions = setup.real->CountCalls("AcquireThreadOwnership");

    // The engine's thread hands the client to a loading thread for a while.
    uint64_t otherThread = 0;
    std::thread other(
        [&]
        {
            otherThread = GetCurrentGfxThreadID();
            device.SetViewport(Rectf(0, 0, 2, 2)); // written, carried out before the hand-over
            // Taking the device first lets the render thread finish what is queued: the 2 by 2
            // viewport was only written as a command, yet the real device shows it right after.
            // From here to the outermost release, calls go straight to the real device, so their
            // effects are checked without FinishRendering.
            device.AcquireThreadOwnership();
            device.AcquireThreadOwnership(); // nested: counted only
            EXPECT_TRUE(IsGfxThread());
            EXPECT_FALSE(device.IsSerializing());
            EXPECT_EQ(Rectf(0, 0, 2, 2), setup.real->GetViewport());
            device.SetViewport(Rectf(0, 0, 3, 3));
            EXPECT_EQ(otherThread, setup.real->viewportThread.load()) << "forwarded on the holding thread";
            EXPECT_EQ(setup.real, device.GetNativeGfxDevice());
            EXPECT_TRUE(setup.real->nativeAskedHolding);
            // The calls nest by count. The inner release only takes the count from 2 to 1; the
            // next one brings it to 0, gives the device back to the render thread and makes the
            // client write commands again.
            device.ReleaseThreadOwnership();
            EXPECT_TRUE(IsGfxThread()) << "still held after the inner release";
            device.ReleaseThreadOwnership();
            EXPECT_FALSE(IsGfxThread());
            EXPECT_TRUE(device.IsSerializing());
        });
    // The client is used by one thread at a time, so the test's own thread leaves it alone until
    // the other has ended. The join also makes otherThread's writes visible here.
    other.join();
    device.SetViewport(Rectf(0, 0, 4, 4));
    device.FinishRendering();
    EXPECT_EQ(Rectf(0, 0, 4, 4), setup.real->GetViewport());
    EXPECT_EQ(renderThread, setup.real->viewportThread.load()) << "the render thread holds it again";
    // One hand-over each way, for the outermost pair only: the render thread and then the other
    // thread give the device up, the other thread and then the render thread take it.
    EXPECT_EQ(releases + 2, setup.real->CountCalls("ReleaseThreadOwnership"));
    EXPECT_EQ(acquisitions + 2, setup.real->CountCalls("AcquireThreadOwnership"));
}

TEST(GfxDeviceClientFrameTest, AnUnbalancedReleaseIsRefused)
{
    PacedClient setup(2);
    LogCapture capture;
    // Refused means logged and otherwise without effect: the client goes on writing commands, and
    // the viewport set afterwards still arrives through the render thread.
    setup.client->ReleaseThreadOwnership();
    EXPECT_TRUE(capture.Contains("ReleaseThreadOwnership called without AcquireThreadOwnership")) << capture.Text();
    EXPECT_TRUE(setup.client->IsSerializing());
    setup.client->SetViewport(Rectf(0, 0, 8, 8));
    setup.client->FinishRendering();
    EXPECT_EQ(Rectf(0, 0, 8, 8), setup.real->GetViewport());
}

TEST(GfxDeviceClientFrameTest, ANullBufferHasNoNativePointerAndNeedsNoHandOver)
{
    PacedClient setup(2);
    setup.client->FinishRendering();
    // ReleaseThreadOwnership is called once in each direction of a hand-over, so an unchanged
    // count shows that the client answered null by itself, and an increase of 2 shows one full
    // round trip.
    const size_t handOvers = setup.real->CountCalls("ReleaseThreadOwnership");
    EXPECT_EQ(nullptr, setup.client->GetNativeBufferPointer(nullptr));
    setup.client->FinishRendering();
    EXPECT_EQ(handOvers, setup.real->CountCalls("ReleaseThreadOwnership"));
    // An invented address that is not dereferenced: the paced device returns the pointer it is
    // given, which is enough to see that the call got through and came back.
    GfxBuffer* const someBuffer = reinterpret_cast<GfxBuffer*>(uintptr_t(0x1000));
    EXPECT_EQ(someBuffer, setup.client->GetNativeBufferPointer(someBuffer));
    setup.client->FinishRendering();
    EXPECT_EQ(handOvers + 2, setup.real->CountCalls("ReleaseThreadOwnership")) << "one hand-over and back";
}

// ---- callbacks on the device's thread ------------------------------------------------------

struct ThreadCallLog
{
    // The log is static because InvokeOnDeviceThread is given a plain function pointer, which has
    // no place for a test's own state. The vector has no lock, so tests read or clear it only
    // after FinishRendering, and clear it before each use.
    static void Record(GfxDevice* device, bool onDeviceThread)
    {
        calls.push_back({device, onDeviceThread, IsGfxThread()});
    }
    struct Call
    {
        GfxDevice* device;
        bool toldOnDeviceThread;
        bool holdsDevice;
    };
    static inline std::vector<Call> calls;
};

TEST(GfxDeviceClientFrameTest, AFunctionForTheDeviceThreadRunsHereFirstThenOnTheRenderThread)
{
    PacedClient setup(2);
    ThreadCallLog::calls.clear();
    setup.client->InvokeOnDeviceThread(&ThreadCallLog::Record);
    setup.client->FinishRendering();
    ASSERT_EQ(2u, ThreadCallLog::calls.size());
    // The first call gets the client, on the calling thread, which does not hold the device; the
    // second gets the real device, on the render thread, which does. The flag passed in and
    // IsGfxThread have to agree both times.
    EXPECT_EQ(setup.client, ThreadCallLog::calls[0].device);
    EXPECT_FALSE(ThreadCallLog::calls[0].toldOnDeviceThread);
    EXPECT_FALSE(ThreadCallLog::calls[0].holdsDevice);
    EXPECT_EQ(setup.real, ThreadCallLog::calls[1].device);
    EXPECT_TRUE(ThreadCallLog::calls[1].toldOnDeviceThread);
    EXPECT_TRUE(ThreadCallLog::calls[1].holdsDevice);

    // Without a render thread the calling thread is already the device's, so there is one call
    // instead of two. The first client is still alive here, but its FinishRendering above means
    // that it adds nothing more to the list.
    PacedClient direct(1);
    ThreadCallLog::calls.clear();
    direct.client->InvokeOnDeviceThread(&ThreadCallLog::Record);
    ASSERT_EQ(1u, ThreadCallLog::calls.size());
    EXPECT_TRUE(ThreadCallLog::calls[0].toldOnDeviceThread);
}

// ---- device loss ---------------------------------------------------------------------------

TEST(GfxDeviceClientFrameTest, ALostDeviceRecoversOnTheCallingThreadAndTheFrameReopens)
{
    for (bool canRecover : {true, false})
    {
        PacedClient setup(2);
        GfxDeviceClient& device = *setup.client;
        EXPECT_TRUE(device.HandleInvalidState()) << "a valid device needs nothing";
        // The device is lost inside an open frame, since how that frame is treated is what
        // differs. After a recovery it is closed and begun again on both client and real device;
        // after a failed one it stays closed on both.
        device.BeginFrame();
        setup.real->lost = true;
        setup.real->canRecover = canRecover;
        EXPECT_FALSE(device.IsValidState());
        EXPECT_EQ(canRecover, device.HandleInvalidState());
        EXPECT_EQ(GetCurrentGfxThreadID(), setup.real->recoveredOnThread.load());
        EXPECT_TRUE(setup.real->recoveredHolding);
        EXPECT_FALSE(IsGfxThread()) << "handed back afterwards";
        EXPECT_EQ(canRecover, device.IsInsideFrame());
        // The reopened frame travels to the real device as a command, so the real device's own
        // state is checked only after this.
        device.FinishRendering();
        EXPECT_EQ(canRecover, setup.real->IsInsideFrame()) << "ended, then begun again after a recovery";
    }
}

// ---- statistics ----------------------------------------------------------------------------

TEST(GfxDeviceClientFrameTest, TimeSpentWaitingForRoomInTheRingIsNotTheFramesOwn)
{
    // Stalls are reported every 10 ms by a ring made from now on.
    const int interval = GfxDeviceWorker::GetStallReportInterval();
    GfxDeviceWorker::SetStallReportInterval(10);
    PacedClient setup(2, 4096);
    GfxDeviceWorker::SetStallReportInterval(interval);
    GfxDeviceClient& device = *setup.client;
    LogCapture capture;
    device.ResetFrameStats();
    setup.HoldRenderThread();
    // The helper waits for the stall report, which proves that the client is already blocked on a
    // full ring, and only then sleeps for 0.3 s. The blocked time is therefore at least 0.3 s,
    // whatever it took to get there.
    std::thread unblock(
        [&]
        {
            while (!capture.Contains("waiting for room in the command ring"))
                Thread::Sleep(0.001);
            Thread::Sleep(0.3);
            setup.LetGo();
        });
    const uint64_t start = GetHighPrecisionTicks();
    device.BeginFrameStats();
    // Far more than the ring can hold: four floats for each rectangle make 32000 bytes in 2000
    // calls, against a ring of 4096. The width changes with each call, so no two viewports in a
    // row are equal.
    for (int i = 0; i < 2000; ++i)
        device.SetViewport(Rectf(0, 0, float(i), 1));
    device.EndFrameStats();
    const double wall = TicksToNanoseconds(GetHighPrecisionTicks() - start) * 1e-9;
    unblock.join();
    device.FinishRendering();
    const float measured = device.GetFrameStats().measuredTime;
    EXPECT_GE(wall, 0.3);
    // The stall lasts 0.3 s or more and 0.05 s is allowed for inaccuracy. With a wall time of 0.32
    // s, for example, the measured time must be below 0.07 s. The lower bound that follows catches
    // a wait subtracted more than once while leaving room for rounding.
    EXPECT_LT(measured, wall - 0.25) << "the stall stays in the frame time";
    EXPECT_GE(measured, -0.01f);
}

// ---- reading pixels back -------------------------------------------------------------------

// Notes the screen captures and batches that reach it.
class CaptureAndBatchNullDevice : public NullGfxDevice
{
public:
    bool CaptureScreenImage(int, int, int, int, uint8_t* destination) override
    {
        ++captures;
        // Only the first byte is written, as a mark that shows whether the caller's buffer was
        // reached.
        destination[0] = 0x5A;
        return true;
    }
    void DrawBatch(const GfxBatchDescription&) override { ++batches; }
    int captures = 0;
    int batches = 0;
};

TEST(GfxDeviceClientFrameTest, CapturesAndBatchesReachTheRealDeviceOnlyWhenTheClientForwardsAtOnce)
{
    for (int mode : {1, 2})
    {
        CaptureAndBatchNullDevice* real = TEVRA_NEW(CaptureAndBatchNullDevice, kMemGfxDevice)();
        GfxDeviceClient* client = CreateGfxDeviceClient(real, mode == 2);
        ASSERT_NE(client, nullptr);
        // In mode 1 the capture returns true, the mark arrives and both counters become 1. In mode
        // 2 the client refuses: it returns false, leaves the buffer at zero, logs the message, and
        // neither call reaches the real device.
        const bool forwards = mode == 1;
        LogCapture capture;
        uint8_t pixel[4] = {};
        EXPECT_EQ(client->CaptureScreenImage(0, 0, 1, 1, pixel), forwards) << mode;
        client->DrawBatch(GfxBatchDescription());
        client->FinishRendering();
        EXPECT_EQ(real->captures, forwards ? 1 : 0) << mode;
        EXPECT_EQ(real->batches, forwards ? 1 : 0) << mode;
        EXPECT_EQ(pixel[0], forwards ? 0x5A : 0) << mode;
        EXPECT_EQ(capture.Contains("not supported while the render thread runs the graphics commands"), !forwards)
            << mode << capture.Text();
        // This destroys the real device too, so its counters have to be read before.
        TEVRA_DELETE(client, kMemGfxDevice);
    }
}

TEST(GfxDeviceClientFrameTest, ReadPixelsReturnsTheBytesTheDeviceHoldsInEveryMode)
{
    for (int mode : {0, 1, 2})
    {
        PacedNullDevice* real = TEVRA_NEW(PacedNullDevice, kMemGfxDevice)();
        // Mode 0 uses the real device with no client in front, which gives the result that both
        // client modes must match.
        GfxDeviceClient* client = mode == 0 ? nullptr : CreateGfxDeviceClient(real, mode == 2);
        GfxDevice& device = client != nullptr ? static_cast<GfxDevice&>(*client) : *real;
        const ColorRGBAf orange(1.0f, 0.5f, 0.0f, 1.0f);
        device.Clear(kGfxClearColor, &orange, 1.0f, 0);
        std::vector<uint8_t> pixels(3 * 2 * 4, 0xEE);
        // Without waiting, the render thread would still be on its way to the read.
        EXPECT_TRUE(device.ReadPixels(pixels.data(), 10, 20, 3, 2, 0, 0)) << mode;
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            EXPECT_EQ(255, pixels[i]) << mode;
            // A channel of 0.5 becomes 0.5 * 255 = 127.5, rounded up to 128. The buffer started as
            // 0xEE, a value that occurs in none of the expected channels, so a byte left unwritten
            // would show.
            EXPECT_EQ(128, pixels[i + 1]) << mode;
            EXPECT_EQ(0, pixels[i + 2]) << mode;
            EXPECT_EQ(255, pixels[i + 3]) << mode;
        }
        // One pixel past the target's right edge: refused, nothing written.
        std::vector<uint8_t> untouched(4 * 4, 0xEE);
        LogCapture capture;
        // Four pixels starting at width - 3 end at width + 1, one too many. The whole read is
        // refused, even the three columns that lie inside the target.
        EXPECT_FALSE(device.ReadPixels(untouched.data(), device.GetDisplayWidth() - 3, 0, 4, 1, 0, 0)) << mode;
        EXPECT_TRUE(capture.Contains("out of bounds")) << mode << capture.Text();
        EXPECT_EQ(std::vector<uint8_t>(16, 0xEE), untouched) << mode;
        // Only one of the two is deleted: the client owns the real device, so deleting both would
        // destroy it twice.
        if (client != nullptr)
            TEVRA_DELETE(client, kMemGfxDevice);
        else
            TEVRA_DELETE(real, kMemGfxDevice);
    }
}

TEST(GfxDeviceClientFrameTest, ReadbackImageFillsTheImageInItsFormatInEveryMode)
{
    for (int mode : {0, 1, 2})
    {
        PacedNullDevice* real = TEVRA_NEW(PacedNullDevice, kMemGfxDevice)();
        GfxDeviceClient* client = mode == 0 ? nullptr : CreateGfxDeviceClient(real, mode == 2);
        GfxDevice& device = client != nullptr ? static_cast<GfxDevice&>(*client) : *real;
        const ColorRGBAf orange(1.0f, 0.5f, 0.0f, 1.0f);
        device.Clear(kGfxClearColor, &orange, 1.0f, 0);
        // A 3-byte image with a padded row: only the 3 x 2 pixels asked for are written.
        std::vector<uint8_t> pixels(2 * 16, 0xEE);
        // Three pixels of 3 bytes fill 9 of the 16 bytes in a row, so bytes 9 to 15 are padding
        // and must keep their 0xEE. ReadbackImage takes corners, not a size: from (10, 20) to (13,
        // 22), with the far edges excluded, is 3 by 2.
        ImageReference image(3, 2, 16, kTexFormatRGB24, pixels.data());
        EXPECT_TRUE(device.ReadbackImage(10, 20, 13, 22, image)) << mode;
        for (int row = 0; row < 2; ++row)
        {
            for (int x = 0; x < 3; ++x)
            {
                EXPECT_EQ(255, pixels[row * 16 + x * 3]) << mode;
                EXPECT_EQ(128, pixels[row * 16 + x * 3 + 1]) << mode;
                EXPECT_EQ(0, pixels[row * 16 + x * 3 + 2]) << mode;
            }
            for (int x = 9; x < 16; ++x)
                EXPECT_EQ(0xEE, pixels[row * 16 + x]) << mode;
        }
        // Past the right edge, or into an image too small: refused, nothing written.
        LogCapture capture;
        std::vector<uint8_t> untouched(4 * 4, 0xEE);
        ImageReference small(4, 1, 16, kTexFormatRGBA32, untouched.data());
        const int right = device.GetDisplayWidth();
        EXPECT_FALSE(device.ReadbackImage(right - 3, 0, right + 1, 1, small)) << mode;
        EXPECT_TRUE(capture.Contains("out of bounds")) << mode << capture.Text();
        // This area lies inside the target but is two rows high, while the image has one row.
        // Writing it would run past the 16 bytes of the buffer.
        EXPECT_FALSE(device.ReadbackImage(0, 0, 4, 2, small)) << mode;
        EXPECT_EQ(std::vector<uint8_t>(16, 0xEE), untouched) << mode;
        if (client != nullptr)
            TEVRA_DELETE(client, kMemGfxDevice);
        else
            TEVRA_DELETE(real, kMemGfxDevice);
    }
}

TEST(GfxDeviceClientFrameTest, AGrabLeavesTheColourSurfaceToBeLoaded)
{
    for (int mode : {1, 2})
    {
        PacedClient setup(mode);
        RenderSurfaceBase* color = setup.client->GetBackBufferColorSurface();
        // The action is set to clear by hand, so the change to load can only come from the grab.
        // It keeps the surface's contents for the next use, and the client makes it at once,
        // before FinishRendering.
        color->loadAction = kLoadActionClear;
        setup.client->GrabIntoRenderTexture(color, nullptr, 0, 0, 16, 16);
        EXPECT_EQ(kLoadActionLoad, color->loadAction) << mode;
        // A null colour surface has no load action to change, but the grab itself is still passed
        // on, hence the two calls counted below.
        setup.client->GrabIntoRenderTexture(nullptr, nullptr, 0, 0, 16, 16);
        setup.client->FinishRendering();
        EXPECT_EQ(2u, setup.real->CountCalls("GrabIntoRenderTexture")) << mode;
    }
}

// ---- asynchronous readback -----------------------------------------------------------------

TEST(GfxDeviceClientFrameTest, PollingARecordWithNothingOutstandingSendsNothing)
{
    PacedClient setup(2);
    GfxAsyncReadbackData* record = setup.client->CreateAsyncReadbackData();
    ASSERT_NE(nullptr, record);
    // A new record starts out as failed and not as in flight. Polling sends a command only for a
    // record in flight, so neither the plain nor the waiting update reaches the real device.
    EXPECT_EQ(int32_t(GfxAsyncReadbackData::kStatusFailed), record->status);
    setup.client->UpdateAsyncReadbackData(record, false);
    setup.client->UpdateAsyncReadbackData(record, true);
    setup.client->FinishRendering();
    EXPECT_EQ(0, setup.real->updates.load());
    setup.client->DeleteAsyncReadbackData(record);
    setup.client->FinishRendering();
    EXPECT_EQ(1, setup.real->deletes.load());
}

TEST(GfxDeviceClientFrameTest, AnAnswerToAnEarlierRequestDoesNotPassForTheLatest)
{
    PacedClient setup(2);
    // The real device now answers inside the request itself, so no update is needed to complete
    // it. The client's record still says in flight until it is polled, even if the render thread
    // has long been done.
    setup.real->completeOnRequest = true;
    GfxDeviceClient& device = *setup.client;
    GfxAsyncReadbackData* record = device.CreateAsyncReadbackData();
    GfxReadbackDesc request;
    request.width = request.height = 4;
    device.RequestAsyncReadbackData(record, request, 1, 1);
    EXPECT_EQ(int32_t(GfxAsyncReadbackData::kStatusInFlight), record->status);
    device.FinishRendering();
    device.UpdateAsyncReadbackData(record, false);
    EXPECT_EQ(0, record->status) << "the first request's answer";
    device.FinishRendering();
    EXPECT_EQ(0, setup.real->updates.load()) << "an answered record is polled without a command";

    // The second request is held up on the render thread: the first answer is still there.
    setup.HoldRenderThread();
    device.RequestAsyncReadbackData(record, request, 1, 1);
    // At this point the first request's answer of 0 is the only one there is. The client has to
    // tell which request an answer belongs to; otherwise this poll would report the second request
    // as done before the device had seen it.
    device.UpdateAsyncReadbackData(record, false);
    EXPECT_EQ(int32_t(GfxAsyncReadbackData::kStatusInFlight), record->status);
    setup.LetGo();
    device.FinishRendering();
    device.UpdateAsyncReadbackData(record, false);
    EXPECT_EQ(0, record->status);
    EXPECT_EQ(2, setup.real->requests.load());
    device.DeleteAsyncReadbackData(record);
    device.FinishRendering();
}

TEST(GfxDeviceClientFrameTest, AWaitingUpdateReturnsWithTheDevicesAnswer)
{
    for (int mode : {1, 2})
    {
        PacedClient setup(mode);
        GfxDeviceClient& device = *setup.client;
        GfxAsyncReadbackData* record = device.CreateAsyncReadbackData();
        device.RequestAsyncReadbackData(record, GfxReadbackDesc(), 1, 1);
        EXPECT_EQ(int32_t(GfxAsyncReadbackData::kStatusInFlight), record->status) << mode;
        // The request leaves the record in flight, as completeOnRequest is off, so it takes an
        // update on the real device to finish it. The waiting form returns only once that has run,
        // which is why the status is checked without FinishRendering.
        device.UpdateAsyncReadbackData(record, true);
        EXPECT_EQ(0, record->status) << mode;
        EXPECT_EQ(1, setup.real->updates.load()) << mode;
        device.DeleteAsyncReadbackData(record);
        // Null records are ignored in all three calls, so the delete count below still stands at
        // the one real record.
        device.UpdateAsyncReadbackData(nullptr, true);
        device.RequestAsyncReadbackData(nullptr, GfxReadbackDesc(), 1, 1);
        device.DeleteAsyncReadbackData(nullptr);
        device.FinishRendering();
        EXPECT_EQ(1, setup.real->deletes.load()) << mode;
    }
}

// ---- thread ownership of the real device ---------------------------------------------------

TEST(GfxDeviceClientFrameTest, DrawsWhileTheCallerHoldsTheDeviceAreDrawnOnItsThread)
{
    PacedClient setup(2);
    GfxDeviceClient& device = *setup.client;
    device.FinishRendering();
    // Called for its side effect of resetting the shared count, so that the check at the end sees
    // only violations from this test.
    NullGfxDevice::TakeThreadViolationCount();
    device.AcquireThreadOwnership();
    DrawBuffersRange range;
    range.vertexCount = 3;
    device.DrawBuffers(nullptr, 2, nullptr, nullptr, 0, &range, 1, nullptr);
    device.AddBatchingStats();
    // There is no FinishRendering before this check: the draw has to have happened inside the
    // call. The same count after the release shows that it was not written as a command as well.
    EXPECT_EQ(1u, setup.real->CountCalls("DrawBuffers")) << "drawn at once, by the holder";
    EXPECT_EQ(1u, setup.real->CountCalls("AddBatchingStats"));
    device.ReleaseThreadOwnership();
    device.FinishRendering();
    EXPECT_EQ(1u, setup.real->CountCalls("DrawBuffers")) << "and only once";
    EXPECT_EQ(0u, NullGfxDevice::TakeThreadViolationCount()) << "the render thread never drew on a device it gave up";
}

TEST(GfxDeviceClientFrameTest, TheRenderThreadHandsTheDeviceBackBeforeItIsDestroyed)
{
    {
        PacedClient setup(2);
        // Left for the render thread to carry out, so the client's destruction has to see to
        // queued work as well as take the device back.
        setup.client->SetWireframe(true);
        NullGfxDevice::TakeThreadViolationCount();
        // Devices of earlier tests have written this static too, so it is reset before the one
        // under test is destroyed.
        PacedNullDevice::destroyedByOwner = false;
    }
    EXPECT_EQ(0u, NullGfxDevice::TakeThreadViolationCount())
        << "the real device is destroyed by the thread it was handed to";
    EXPECT_TRUE(PacedNullDevice::destroyedByOwner) << "the render thread gave it up before it quit";

    // Stopped first, as the engine's shutdown does, even while this thread holds the device.
    PacedClient setup(2);
    setup.client->AcquireThreadOwnership();
    setup.client->StopWorkerThread();
    // Once stopped, the client works like one without a render thread. This thread stays the
    // owner, so the SetWireframe below goes straight to the real device and counts no violation.
    EXPECT_FALSE(setup.client->IsThreaded());
    EXPECT_EQ(GetCurrentGfxThreadID(), setup.real->GetOwnerThread());
    EXPECT_TRUE(IsGfxThread());
    setup.client->SetWireframe(false);
    EXPECT_EQ(0u, NullGfxDevice::TakeThreadViolationCount());
}

TEST(GfxDeviceClientFrameTest, ALostDeviceEndsEveryGeometrySlotOfTheFrame)
{
    PacedClient setup(2);
    GfxDeviceClient& device = *setup.client;
    GeometryJobTasks& tasks = GetGeometryJobTasks();
    // The tasks are shared by the whole process, so slots left reserved by earlier tests are
    // dropped first; the count must be exactly 3 when the device is lost.
    tasks.TakeReservedSlotCount();
    tasks.ReserveJobSlot();
    tasks.ReserveJobSlot();
    tasks.ReserveJobSlot();
    setup.real->lost = true;
    EXPECT_TRUE(device.HandleInvalidState());
    EXPECT_EQ(0u, tasks.TakeReservedSlotCount()) << "the numbering restarts";
    device.FinishRendering();
    // The three slots reserved, recorded as a device told EndGeometryJobs(3) records it.
    NullGfxDevice probe;
    probe.EndGeometryJobs(3);
    uint64_t endedThree = 0;
    for (const NullGfxDevice::CallRecord& call : probe.GetCalls())
        if (std::string(call.name) == "EndGeometryJobs")
            endedThree = call.digest;
    size_t ended = 0;
    // Both name and digest must match, and just once: ending some other number of slots, or ending
    // the three twice, would fail the check.
    for (const NullGfxDevice::CallRecord& call : setup.real->GetCalls())
        ended += std::string(call.name) == "EndGeometryJobs" && call.digest == endedThree ? 1 : 0;
    EXPECT_EQ(1u, ended);
    EXPECT_NE(0u, tasks.GetPendingFence()) << "the next frame's first slot waits for the render thread";
    device.WaitOnCPUFence(tasks.GetPendingFence());
    // The fence belongs to this client's numbering. It is waited for and then cleared, so that no
    // later user of the shared tasks waits on a number another client knows nothing of.
    tasks.SetPendingFence(0);
}

// ---- statistics of the two threads ---------------------------------------------------------

TEST(GfxDeviceClientFrameTest, TheClientsResetKeepsTheRenderThreadsCounters)
{
    PacedClient setup(2);
    GfxDeviceClient& device = *setup.client;
    setup.real->GetFrameStats().draws.drawCalls = 7;
    // The counters cross over in two steps: one call asks the render thread for a copy, which is
    // made while FinishRendering waits, and the next call reads it. After a single call the 7
    // would not be there yet.
    device.SynchronizeStats(); // asks for a copy
    device.FinishRendering();
    device.SynchronizeStats(); // reads it
    ASSERT_EQ(7u, device.GetFrameStats().draws.drawCalls);
    // These two belong to the client's thread, so the reset clears them, while drawCalls keeps the
    // render thread's 7 in the same structure.
    device.GetFrameStats().state.setPassCalls = 3;
    device.GetFrameStats().measuredTime = 1.5f;
    device.ResetFrameStats();
    EXPECT_EQ(7u, device.GetFrameStats().draws.drawCalls) << "the render thread's, not the client's to clear";
    EXPECT_EQ(0u, device.GetFrameStats().state.setPassCalls);
    EXPECT_EQ(0.0f, device.GetFrameStats().measuredTime);
}

TEST(GfxDeviceClientFrameTest, TheRenderThreadTimesItselfWithoutItsSleep)
{
    PacedClient setup(2);
    GfxDeviceClient& device = *setup.client;
    // Lets start-up work finish first, so that it does not fall into the measured stretch.
    device.FinishRendering();
    device.BeginFrameStats();
    // Sends the begin on its way, so that the render thread's measurement is already open while
    // this thread sleeps.
    device.FlushCommands();
    // The render thread has nothing to do meanwhile: it sleeps.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    device.EndFrameStats();
    device.FinishRendering();
    const GfxDeviceStats& real = setup.real->GetFrameStats();
    EXPECT_EQ(0.0f, real.measuredTime) << "the main thread's time is not the render thread's";
    EXPECT_FALSE(real.measuring);
    EXPECT_GE(real.renderThreadTime, 0.0f);
    // The pause is 80 ms and the limit 60 ms, so a render thread that counted its sleep would come
    // out at 0.08 s or more and fail.
    EXPECT_LT(real.renderThreadTime, 0.06f) << "the time asleep is left out";
}

TEST(GfxDeviceClientFrameTest, AProgramWaitReportsAStalledRenderThread)
{
    const int interval = GfxDeviceWorker::GetStallReportInterval();
    GfxDeviceWorker::SetStallReportInterval(10);
    PacedClient setup(2);
    GfxDeviceClient& device = *setup.client;
    LogCapture capture;
    // CreateGpuProgram has to wait for the render thread to make the program. Held for 60 ms with
    // reports due every 10 ms, that wait is long enough to be reported before the helper lets go.
    setup.HoldRenderThread();
    std::thread unblock(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            setup.LetGo();
        });
    dynamic_array<uint8_t> source(kMemTempAlloc);
    source.push_back(1);
    CreateGpuProgramOutput output;
    GpuProgram* program = device.CreateGpuProgram(5, source, output);
    unblock.join();
    GfxDeviceWorker::SetStallReportInterval(interval);
    EXPECT_TRUE(capture.Contains("waiting for a GPU program")) << capture.Text();
    device.DestroyGpuProgram(program);
    device.FinishRendering();
}

} // namespace
