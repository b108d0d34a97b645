#pragma once
// The render-thread side of threaded rendering: reads the commands that the threaded client
// (GfxDeviceClient) writes into the command ring and carries each out on the real device, on a
// thread of its own ("TevraGfxDeviceWorker") that owns the real device while it runs. It also
// owns the real device itself and destroys it when it is destroyed.
//
// The client waits for the worker at synchronous commands (WaitForAcknowledgement), at the next
// frame after a present and at CPU fences. None of these waits gives up, but each reports a
// stall in the log when the render thread has not answered for a long time, naming the command
// it is on, so that a stuck render thread never hangs the engine silently.
#include <atomic>
#include <cstdint>
#include <mutex>
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/Threads/Semaphore.h"

class AtomicQueue;
class GfxBuffer;
class GfxDevice;
struct GpuProgramCreateRequest;
class GfxCommandReader;
class Thread;
class ThreadedDisplayList;
class ThreadedStreamBuffer;

class GfxDeviceWorker
{
public:
    // mainStream: the ring the client writes (null when the client has no render thread).
    explicit GfxDeviceWorker(ThreadedStreamBuffer* mainStream);
    // Stops the thread if it still runs, then destroys the real device.
    ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    void SetRealDevice(GfxDevice* device) { m_RealDevice = device; }
    GfxDevice* GetRealDevice() const { return m_RealDevice; }

    // Hands the real device to a new thread that runs the main ring until the quit command.
    bool StartThread();
    // Starts a thread that creates the real device for renderer itself (so that the device's
    // context is that thread's from the start) and then runs the main ring until the quit
    // command. Answers the device once it is made; null (logged by the creation, the thread
    // ended) when it could not be made.
    GfxDevice* StartThreadCreatingDevice(int renderer);
    // Joins the thread (the client has sent the quit command) and makes the calling thread the
    // graphics thread again.
    void StopThread();
    bool IsThreadRunning() const { return m_Thread != nullptr; }

    // Carries out commands from the stream until one ends the loop (quit, end of a list).
    void RunCommands(ThreadedStreamBuffer& stream);
    // Plays a display list's recorded commands on the real device, on the calling thread.
    void RunDisplayList(ThreadedDisplayList& list);

    // Program creation for threads that do not hold the real device. A request of the thread
    // that writes the ring (inOrder) is served at the program-queue command that follows it,
    // after everything written before; any other thread's is served at that command, whenever
    // the render thread runs out of commands and every so many commands in between. Waking the
    // render thread is the requester's business.
    void QueueProgramRequest(GpuProgramCreateRequest* request, bool inOrder);
    void ServeProgramRequests(bool inOrderToo);
    // While the render thread waits for an upload it still serves other threads' programs.
    static void OnAsyncUploadWait(void* worker);

    // The client's waits for the render thread.
    void WaitForAcknowledgement();
    void WaitForPresentDone();
    void WaitOnCPUFence(uint32_t fence);
    // A requester's wait for its program (the request's own semaphore).
    void WaitForProgram(PlatformSemaphore& done);
    // A fence has passed when (fence - passed) as a signed number is at most 0, so the count
    // may wrap.
    bool HasCPUFencePassed(uint32_t fence) const;
    // Counts the fences passed from `last` on (only while none is outstanding).
    void RestartCPUFencesAfter(uint32_t last);
    // The render thread's statistics as of its last statistics copy command.
    void GetFrameStats(GfxDeviceStats& out);

    // Logs that a wait for the render thread has lasted waitedMs so far.
    void ReportStall(const char* what, uint32_t waitedMs) const;
    // Installs ReportStall on a ring's writer, for waits for room in it.
    void ReportRingStalls(ThreadedStreamBuffer& ring);

    // The last command carried out (for reports).
    uint32_t GetLastCommand() const { return m_LastCommand.load(std::memory_order_relaxed); }
    // How long a wait for the render thread lasts before it is reported as a stall, in
    // milliseconds (and again after each further such period).
    static void SetStallReportInterval(int milliseconds);
    static int GetStallReportInterval();

private:
    static void* ThreadEntry(void* userData);
    static void* CreatingThreadEntry(void* userData);
    // The render thread's life once it holds the device: the ring until the quit command.
    void RunHeldDevice();
    // Returns true when the command ends the loop.
    bool RunCommand(GfxCommandReader& in);
    bool RunStateCommand(uint32_t id, GfxCommandReader& in);
    bool RunShaderCommand(uint32_t id, GfxCommandReader& in);
    bool RunBufferCommand(uint32_t id, GfxCommandReader& in);
    // The ranges of a gathered sub-range update: n {offset, size} pairs, then their bytes.
    void UpdateGatheredRanges(GfxCommandReader& in, GfxBuffer* buffer, uint32_t count, uint64_t begin, uint64_t end,
                              uint32_t flags);
    bool RunSurfaceCommand(uint32_t id, GfxCommandReader& in);
    bool RunTextureCommand(uint32_t id, GfxCommandReader& in);
    bool RunFrameCommand(uint32_t id, GfxCommandReader& in, bool& endsLoop);
    // Drawing with explicit buffers, geometry jobs and the dynamic buffer's chunks.
    bool RunGeometryCommand(uint32_t id, GfxCommandReader& in);
    bool RunComputeCommand(uint32_t id, GfxCommandReader& in);
    // A display list's call: its patch values are copied in, the list replayed and released.
    void CallDisplayList(GfxCommandReader& in);
    [[noreturn]] void CommandNotHandled(uint32_t id);
    void WaitReportingStalls(PlatformSemaphore& semaphore, const char* what);

    GfxDevice* m_RealDevice = nullptr;
    ThreadedStreamBuffer* m_MainStream;
    AtomicQueue* m_ProgramRequests;
    AtomicQueue* m_OrderedProgramRequests;
    Thread* m_Thread = nullptr;
    // The renderer a thread started by StartThreadCreatingDevice makes its device for.
    int m_CreateRenderer = 0;
    std::atomic<uint32_t> m_LastCommand{0};
    std::atomic<uint32_t> m_CPUFencesPassed{0};
    PlatformSemaphore m_AcknowledgeSemaphore;
    PlatformSemaphore m_PresentDoneSemaphore;
    PlatformSemaphore m_CPUFenceSemaphore;
    // High-precision ticks the render thread slept for want of commands since the frame
    // statistics began, and when its current sleep began (render thread only).
    uint64_t m_IdleTicks = 0;
    uint64_t m_IdleStart = 0;
    std::mutex m_StatsMutex;
    GfxDeviceStats m_StatsCopy;
};
