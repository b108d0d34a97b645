#include "Modules/DSPGraph/AudioOutputHookManager.h"
#include "Runtime/Logging/LogAssert.h"

AudioOutputHookManager::AudioOutputHookManager() = default;

AudioOutputHookManager::~AudioOutputHookManager() = default;

DSPHandle AudioOutputHookManager::AddJob(void* jobData, const AudioOutputJobFunctions* functions)
{
    // The handle is made at once; the record is filled when the command runs.
    const DSPHandle handle = m_Handles.Allocate(0);
    std::lock_guard<std::mutex> hold(m_Lock);
    Command command;
    command.type = kAudioOutputHookAddJob;
    command.job = handle;
    command.jobData = jobData;
    command.functions = functions;
    m_Commands.push_back(command);
    return handle;
}

void AudioOutputHookManager::RemoveJob(const DSPHandle& job)
{
    QueueCommand(kAudioOutputHookRemoveJob, job);
}

void AudioOutputHookManager::QueueCommand(int32_t type, const DSPHandle& job)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    Command command;
    command.type = type;
    command.job = job;
    m_Commands.push_back(command);
}

void AudioOutputHookManager::AddJobInternal(const Command& command)
{
    FAIL_IF(!m_Handles.Valid(command.job), "Invalid handle passed to AudioOutputHookManager::AddJobInternal");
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
    command.job.node->index.store(static_cast<int32_t>(index), std::memory_order_relaxed);
    if (record.functions != nullptr && record.functions->initialize != nullptr)
        record.functions->initialize(record.jobData);
}

void AudioOutputHookManager::RemoveJobInternal(const DSPHandle& named)
{
    const DSPHandle job = named; // the record that names it is cleared below
    const int32_t index = m_Handles.IndexOf(job);
    FAIL_IF(index < 0 || static_cast<size_t>(index) >= m_Jobs.size() || !m_Jobs[index].inUse ||
                m_Jobs[index].handle.node != job.node,
            "Invalid handle passed to AudioOutputHookManager::RemoveJobInternal");
    m_Completed.push_back(m_Jobs[index]);
    m_Jobs[index] = Record();
    m_Handles.Free(job);
}

void AudioOutputHookManager::RunCommands()
{
    dynamic_array<Command> commands(kMemAudio);
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        commands.swap(m_Commands);
    }
    for (const Command& command : commands)
    {
        switch (command.type)
        {
        case kAudioOutputHookAddJob: AddJobInternal(command); break;
        case kAudioOutputHookRemoveJob: RemoveJobInternal(command.job); break;
        case kAudioOutputHookRemoveAllJobs:
            for (Record& record : m_Jobs)
                if (record.inUse)
                    RemoveJobInternal(record.handle);
            break;
        default: TEVRA_LOG_ERROR("Unknown job command %d", command.type); break;
        }
    }
}

void AudioOutputHookManager::FreeCompleted()
{
    for (Record& record : m_Completed)
    {
        const uint32_t left = record.functions != nullptr && record.functions->dispose != nullptr
                                  ? record.functions->dispose(record.jobData)
                                  : 0;
        if (left > 0)
            TEVRA_LOG_WARNING("%u leaked output job allocations", left);
    }
    m_Completed.clear();
}

void AudioOutputHookManager::Flush()
{
    for (int pass = 0; pass < 2; ++pass)
    {
        QueueCommand(kAudioOutputHookRemoveAllJobs, DSPHandle());
        RunCommands();
        FreeCompleted();
    }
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
    static AudioOutputHookManager manager;
    return manager;
}
