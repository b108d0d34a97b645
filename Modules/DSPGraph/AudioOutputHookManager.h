#pragma once
// The output jobs of the DSP graph module: jobs that run on the audio output, added and removed
// through a command queue that the mixing side (or the caller, when commands run synchronously)
// works off. A flush removes every job, frees what they left and reports leaks.
//
//   AudioOutputHookManager& hooks = GetAudioOutputHookManager();
//   DSPHandle job = hooks.AddJob(data, &functions);
//   hooks.Flush();
#include <cstdint>
#include <mutex>
#include "Modules/DSPGraph/DSPHandle.h"
#include "Runtime/Containers/DynamicArray.h"

// What the manager calls on a job: its set-up when added, its clean-up when removed (answering
// how many allocations it still owns).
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
    AudioOutputHookManager();
    ~AudioOutputHookManager();

    // Queues the job's addition; its handle names it from now on.
    DSPHandle AddJob(void* jobData, const AudioOutputJobFunctions* functions);
    void RemoveJob(const DSPHandle& job);
    // Queues any command (what the mixing side receives).
    void QueueCommand(int32_t type, const DSPHandle& job);
    // Runs the queued commands (the mixing side's half).
    void RunCommands();
    // Removes every job and frees what they left, twice over.
    void Flush();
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

    mutable std::mutex m_Lock;
    DSPHandleAllocator m_Handles;
    dynamic_array<Record> m_Jobs{kMemAudio};
    dynamic_array<Command> m_Commands{kMemAudio};
    dynamic_array<Record> m_Completed{kMemAudio};
};

AudioOutputHookManager& GetAudioOutputHookManager();
