#pragma once
// The output jobs of the DSP graph module: jobs that run on the audio output, added and removed
// through a lock-free command queue that the mixing side (or the caller, when commands run
// synchronously, as they do in this system) works off. A flush removes every job, frees what
// they left, reports leaks and lets every DSP graph handle its events; the process's manager is
// made at start-up and flushes on four engine events: before every object is destroyed, once
// all objects but the managers are gone, once every object is gone, and before the scripting
// domain unloads.
//
//   AudioOutputHookManager& hooks = GetAudioOutputHookManager();
//   DSPHandle job = hooks.AddJob(data, &functions);
//   hooks.Flush();
#include <atomic>
#include <cstdint>
#include "Modules/DSPGraph/DSPHandle.h"
#include "Modules/DSPGraph/DSPMessageQueue.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Threads/Semaphore.h"

// What the manager calls on a job: its set-up when added (through the job system), its clean-up
// when removed (answering how many allocations it still owns).
struct AudioOutputJobFunctions
{
    void (*initialize)(void* jobData) = nullptr;
    uint32_t (*dispose)(void* jobData) = nullptr;
};

enum AudioOutputHookCommandType : int32_t
{
    kAudioOutputHookAddJob = 0,
    kAudioOutputHookRemoveJob = 1,
    kAudioOutputHookRemoveAllJobs = 2,
};

class AudioOutputHookManager
{
public:
    // Registers the flush on the four engine events.
    AudioOutputHookManager();
    // Unregisters it; commands and completed jobs still queued are dropped.
    ~AudioOutputHookManager();
    AudioOutputHookManager(const AudioOutputHookManager&) = delete;
    AudioOutputHookManager& operator=(const AudioOutputHookManager&) = delete;

    // Queues the job's addition; its handle names it from now on. Any thread.
    DSPHandle AddJob(void* jobData, const AudioOutputJobFunctions* functions);
    void RemoveJob(const DSPHandle& job);
    // Queues any command (what the mixing side receives).
    void QueueCommand(int32_t type, const DSPHandle& job);
    // Runs the queued commands (the mixing side's half).
    void RunCommands();
    // Removes every job and frees what they left, twice over, then lets every DSP graph handle
    // its events. Main thread.
    void Flush();
    // Whether a flush runs the commands itself (true) or waits for the mixing side to run its
    // remove-all.
    void SetRunCommandsOnCaller(bool onCaller) { m_RunCommandsOnCaller = onCaller; }
    // Read where the mixing side does not run commands meanwhile.
    size_t GetJobCount() const;
    bool IsValidJob(const DSPHandle& job) const { return m_Handles.Valid(job); }

private:
    struct Record
    {
        void* jobData = nullptr;
        const AudioOutputJobFunctions* functions = nullptr;
        DSPHandle handle;
        bool inUse = false;
    };
    struct Command
    {
        int32_t type = 0;
        DSPHandle job;
        void* jobData = nullptr;
        const AudioOutputJobFunctions* functions = nullptr;
    };
    void AddJobInternal(const Command& command);
    void RemoveJobInternal(const DSPHandle& job);
    void FreeCompleted();
    static void FlushOnEvent(void* self);

    DSPHandleAllocator m_Handles;
    DSPQueue<Command> m_Commands;
    DSPQueue<Record> m_Completed;
    PlatformSemaphore m_RemovedAll; // signalled by every remove-all run
    std::atomic<uint32_t> m_RemoveAllsQueued{0};
    std::atomic<uint32_t> m_RemoveAllsRun{0};
    bool m_RunCommandsOnCaller = true;
    dynamic_array<Record> m_Jobs{kMemAudio};
};

// The process's manager, made at start-up.
AudioOutputHookManager& GetAudioOutputHookManager();
