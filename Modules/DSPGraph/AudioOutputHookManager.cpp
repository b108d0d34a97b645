/*
 * Queues additions and removals of output jobs and carries them out when RunCommands pops them. A
 * handle is given out before its record exists; the record then sits in a reusable slot of m_Jobs,
 * and on removal it moves through m_Completed to FreeCompleted, which calls its dispose. Flush
 * drives the whole path: it queues a remove-all, runs it or waits for it, then frees what was
 * removed. Two counters and a semaphore tell it when that remove-all has run.
 */
#include "Modules/DSPGraph/AudioOutputHookManager.h"
#include "Modules/DSPGraph/DSPGraphFactory.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<AudioOutputHookManager, true> s_AudioOutputHookManager(kMemAudio, alignof(AudioOutputHookManager),
                                                                    "Audio", "AudioOutputHookManager");

// The events that end what output jobs were made for: the objects and script code that own them.
CallbackArray* const* FlushEvents()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    // The addresses are taken on the first call and kept, so the constructor and the destructor
    // walk the same callback arrays.
    static CallbackArray* const s_Events[] = {&callbacks.beforeDestroyAllObjects,
                                              &callbacks.objectsDestroyedBeforeManagers,
                                              &callbacks.afterDestroyAllObjects, &callbacks.beforeDomainUnload};
    return s_Events;
}
// Must equal the number of entries in s_Events, since both loops over the events run up to it.
constexpr int kFlushEventCount = 4;

// Lives on the stack of AddJobInternal, which waits on the fence before it returns, so the job can
// read it through a plain pointer.
struct OutputJobSetUp
{
    const AudioOutputJobFunctions* functions;
    void* jobData;
};

void InitializeOutputJob(void* userData)
{
    const OutputJobSetUp* setUp = static_cast<const OutputJobSetUp*>(userData);
    setUp->functions->initialize(setUp->jobData);
}
} // namespace

AudioOutputHookManager::AudioOutputHookManager()
{
    m_RemovedAll.Create();
    CallbackArray* const* events = FlushEvents();
    for (int i = 0; i < kFlushEventCount; ++i)
        events[i]->Register(&AudioOutputHookManager::FlushOnEvent, this);
}

AudioOutputHookManager::~AudioOutputHookManager()
{
    CallbackArray* const* events = FlushEvents();
    for (int i = 0; i < kFlushEventCount; ++i)
        events[i]->Unregister(&AudioOutputHookManager::FlushOnEvent, this);
    m_RemovedAll.Destroy();
}

void AudioOutputHookManager::FlushOnEvent(void* self)
{
    static_cast<AudioOutputHookManager*>(self)->Flush();
}

DSPHandle AudioOutputHookManager::AddJob(void* jobData, const AudioOutputJobFunctions* functions)
{
    // The handle is made at once; the record is filled when the command runs.
    Command command;
    command.type = kAudioOutputHookAddJob;
    // Index -1 marks a handle that has no record yet; AddJobInternal binds it to a slot.
    command.job = m_Handles.Allocate(-1);
    command.jobData = jobData;
    command.functions = functions;
    m_Commands.Push(command);
    return command.job;
}

void AudioOutputHookManager::RemoveJob(const DSPHandle& job)
{
    QueueCommand(kAudioOutputHookRemoveJob, job);
}

void AudioOutputHookManager::QueueCommand(int32_t type, const DSPHandle& job)
{
    // Counted before the push, so the queued count never lags behind a remove-all that has already
    // run.
    if (type == kAudioOutputHookRemoveAllJobs)
        m_RemoveAllsQueued.fetch_add(1, std::memory_order_relaxed);
    Command command;
    command.type = type;
    command.job = job;
    m_Commands.Push(command);
}

void AudioOutputHookManager::AddJobInternal(const Command& command)
{
    FAIL_IF(!m_Handles.Valid(command.job), "Invalid handle passed to AudioOutputHookManager::AddJobInternal");
    // An index equal to the size means that no slot is free. With four slots in use it stays 4,
    // the array grows to 8 and slot 4 is taken.
    size_t index = m_Jobs.size();
    for (size_t i = 0; i < m_Jobs.size() && index == m_Jobs.size(); ++i)
        if (!m_Jobs[i].inUse)
            index = i;
    if (index == m_Jobs.size())
        m_Jobs.resize_initialized(m_Jobs.size() + 4, Record());
    Record& record = m_Jobs[index];
    record.jobData = command.jobData;
    record.functions = command.functions;
    record.handle = command.job;
    record.inUse = true;
    m_Handles.SetIndex(command.job, static_cast<int32_t>(index));
    if (record.functions != nullptr && record.functions->initialize != nullptr)
    {
        // The set-up runs as a job; the caller waits for it, helping run jobs meanwhile.
        OutputJobSetUp setUp{record.functions, record.jobData};
        JobFence fence;
        ScheduleJob(fence, &InitializeOutputJob, &setUp);
        SyncFence(fence);
    }
}

void AudioOutputHookManager::RemoveJobInternal(const DSPHandle& named)
{
    const DSPHandle job = named; // the record that names it is cleared below
    const int32_t index = m_Handles.IndexOf(job);
    // Slots are reused, so the one found must be in use and also hold this very handle, not that
    // of a later job.
    FAIL_IF(index < 0 || static_cast<size_t>(index) >= m_Jobs.size() || !m_Jobs[index].inUse ||
                m_Jobs[index].handle.node != job.node,
            "Invalid handle passed to AudioOutputHookManager::RemoveJobInternal");
    // The record is copied out before its slot is cleared, since dispose needs it later in
    // FreeCompleted.
    m_Completed.Push(m_Jobs[index]);
    m_Jobs[index] = Record();
    m_Handles.Free(job);
}

void AudioOutputHookManager::RunCommands()
{
    Command command;
    while (m_Commands.Pop(command))
    {
        switch (command.type)
        {
        case kAudioOutputHookAddJob: AddJobInternal(command); break;
        case kAudioOutputHookRemoveJob: RemoveJobInternal(command.job); break;
        case kAudioOutputHookRemoveAllJobs:
            for (Record& record : m_Jobs)
                if (record.inUse)
                    RemoveJobInternal(record.handle);
            // The count goes up before the signal, so a flush woken by it finds the new count. The
            // release pairs with the acquire load in Flush.
            m_RemoveAllsRun.fetch_add(1, std::memory_order_release);
            m_RemovedAll.Signal();
            break;
        default: TEVRA_LOG_ERROR("Unknown job command %d", command.type); break;
        }
    }
}

void AudioOutputHookManager::FreeCompleted()
{
    Record record;
    while (m_Completed.Pop(record))
    {
        // Both the function table and its dispose may be null; such a job counts as leaving
        // nothing.
        const uint32_t left = record.functions != nullptr && record.functions->dispose != nullptr
                                  ? record.functions->dispose(record.jobData)
                                  : 0;
        if (left > 0)
            TEVRA_LOG_WARNING("%u leaked output job allocations", left);
    }
}

void AudioOutputHookManager::Flush()
{
    for (int pass = 0; pass < 2; ++pass)
    {
        QueueCommand(kAudioOutputHookRemoveAllJobs, DSPHandle());
        // Every remove-all queued so far, this one last, has run once the count reaches it
        // (other threads may have queued remove-alls of their own, each with its signal).
        const uint32_t ticket = m_RemoveAllsQueued.load(std::memory_order_relaxed);
        if (m_RunCommandsOnCaller)
            RunCommands();
        // The signed difference stays right when the counters wrap: with 0xFFFFFFFF run and a
        // ticket of 1 it is -2, so the flush keeps waiting. The count is checked again after each
        // wake, since the signal may belong to another remove-all.
        while (static_cast<int32_t>(m_RemoveAllsRun.load(std::memory_order_acquire) - ticket) < 0)
            m_RemovedAll.WaitForSignal();
        FreeCompleted();
    }
    if (DSPGraphFactory* factory = DSPGraphFactory::GetIfCreated())
        factory->HandleAllEvents();
}

size_t AudioOutputHookManager::GetJobCount() const
{
    size_t count = 0;
    for (const Record& record : m_Jobs)
        count += record.inUse ? 1 : 0;
    return count;
}

AudioOutputHookManager& GetAudioOutputHookManager()
{
    return *s_AudioOutputHookManager.Get();
}
