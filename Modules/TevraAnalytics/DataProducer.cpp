/*
 * Carries analytics events from the main thread into archived containers. QueueEvent wraps an
 * accepted record in a job, and on the worker AddEvent puts it into the current one of two
 * containers until a rule closes it. Closing goes through FlushCurrentContainer and HandOver,
 * which save the container before the listener sees it. The two sides share atomics for state and
 * timer, and a mutex for the session header, its pending flag and the name counts. Initialize must
 * precede Start, and the scheduler must outlast Stop or Shutdown until their check job has closed
 * the last container.
 */
#include "Modules/TevraAnalytics/DataProducer.h"
#include "Modules/TevraAnalytics/AnalyticsCoreStats.h"
#include "Modules/TevraAnalytics/CloudJobScheduler.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/TimeSinceStartup.h"
#include "Runtime/Utilities/Word.h"

namespace
{
using TevraEngine::Analytics::DataProducer;
using TevraEngine::Analytics::DispatchEventData;

// Holds the reference on the event that QueueEvent took. The run function frees the job after
// adding the event; QueueEvent frees it when the scheduler refuses it.
struct DataProducerAddJob
{
    DataProducer* producer;
    DispatchEventData* event;
};

void DataProducerRunAddJob(void* userData)
{
    DataProducerAddJob* job = static_cast<DataProducerAddJob*>(userData);
    job->producer->AddEvent(*job->event);
    DispatchEventData::Release(job->event);
    TEVRA_DELETE(job, kMemCloudService);
}

void DataProducerRunFlushJob(void* userData)
{
    static_cast<DataProducer*>(userData)->FlushCurrentContainer();
}

void DataProducerRunCheckJob(void* userData)
{
    static_cast<DataProducer*>(userData)->RunCheckJob();
}

constexpr int32_t kDataProducerFormatTwo = 2;
constexpr int32_t kDataProducerFormatThree = 3;
// One past the last index of m_Containers, so m_Current has to be compared with it before it is
// used as an index.
constexpr int32_t kDataProducerNoContainer = 2;
} // namespace

namespace TevraEngine::Analytics
{
DataProducer::DataProducer() = default;

uint32_t DataProducer::StartupSeconds() const
{
    uint32_t (*clock)() = m_Clock.load(std::memory_order_acquire);
    return clock != nullptr ? clock() : static_cast<uint32_t>(GetTimeSinceStartup());
}

void DataProducer::SetStartupSecondsClock(uint32_t (*clock)())
{
    m_Clock.store(clock, std::memory_order_release);
}

// Zero means that no timer is running. A failed exchange reloads expected, so the loop ends once
// the new value has replaced whatever the other thread wrote meanwhile.
void DataProducer::SetFlushTimer(uint32_t seconds)
{
    uint32_t expected = m_FlushTimer.load(std::memory_order_acquire);
    while (!m_FlushTimer.compare_exchange_weak(expected, seconds, std::memory_order_acq_rel))
    {
    }
}

bool DataProducer::Initialize(const core::string& archiveFolder, CloudJobScheduler* scheduler,
                              IDataProducerListener* listener)
{
    if (GetState() != kStateNotInitialized)
        return false;
    m_Scheduler = scheduler;
    m_Listener = listener;
    m_Current = kDataProducerNoContainer;
    for (EventContainer& container : m_Containers)
    {
        container.Reset();
        container.SetOwner(this);
        container.SetFolder(archiveFolder);
    }
    m_QueuedEvents.store(0);
    m_ArchivedContainers.store(0);
    {
        Mutex::AutoLock lock(m_Mutex);
        m_QueuedEventNames.clear();
    }
    m_State.store(kStateStopped, std::memory_order_release);
    return true;
}

// Starting while already running changes nothing, not even the header or the limits. From stopped
// or paused the header becomes pending, so a container still open from before is closed by the
// next event instead of mixing two sessions.
bool DataProducer::Start(const core::string& sessionHeader, int32_t maxEventsPerContainer,
                         uint32_t flushIntervalSeconds)
{
    const uint32_t state = GetState();
    if (state == kStateNotInitialized)
        return false;
    if (state == kStateRunning)
        return true;
    {
        Mutex::AutoLock lock(m_Mutex);
        m_SessionHeader = sessionHeader;
        m_HeaderPending = true;
    }
    m_MaxEventsPerContainer.store(maxEventsPerContainer);
    m_FlushInterval.store(flushIntervalSeconds);
    SetFlushTimer(0);
    m_FlushRequested.store(0);
    m_State.store(kStateRunning, std::memory_order_release);
    if (m_Scheduler != nullptr)
        m_Scheduler->ScheduleJob(&DataProducerRunCheckJob, this);
    return true;
}

bool DataProducer::Pause()
{
    uint32_t running = kStateRunning;
    return m_State.compare_exchange_strong(running, kStatePaused);
}

bool DataProducer::Stop()
{
    const uint32_t state = GetState();
    if (state != kStateRunning && state != kStatePaused)
        return false;
    // The state has to change before the job is queued: RunCheckJob closes the container without a
    // flush request only when it finds the producer neither running nor paused.
    m_State.store(kStateStopped, std::memory_order_release);
    if (m_Scheduler != nullptr)
        m_Scheduler->ScheduleJob(&DataProducerRunCheckJob, this);
    return true;
}

void DataProducer::Shutdown()
{
    if (GetState() == kStateNotInitialized)
        return;
    m_State.store(kStateNotInitialized, std::memory_order_release);
    if (m_Scheduler != nullptr)
        m_Scheduler->ScheduleJob(&DataProducerRunCheckJob, this);
}

bool DataProducer::QueueEvent(DispatchEventData* event)
{
    if (event == nullptr || m_Scheduler == nullptr)
        return false;
    const uint32_t state = GetState();
    const bool accepted = state == kStateRunning || state == kStatePaused ||
                          (state == kStateStopped && (event->flags & kEventFlagWhileStopped) != 0);
    if (!accepted)
        return false;
    event->dispatcherLink = this;
    // The reference is taken before scheduling because the worker may run the job, and release the
    // record, before ScheduleJob returns. The failure path below gives it back.
    DispatchEventData::Retain(event);
    DataProducerAddJob* job = TEVRA_NEW(DataProducerAddJob, kMemCloudService)();
    job->producer = this;
    job->event = event;
    if (!m_Scheduler->ScheduleJob(&DataProducerRunAddJob, job))
    {
        DispatchEventData::Release(event);
        TEVRA_DELETE(job, kMemCloudService);
        return false;
    }
    return true;
}

bool DataProducer::RequestFlush()
{
    if (GetState() == kStateNotInitialized || m_Scheduler == nullptr)
        return false;
    return m_Scheduler->ScheduleJob(&DataProducerRunFlushJob, this);
}

void DataProducer::CheckFlushTimer()
{
    const uint32_t timer = m_FlushTimer.load(std::memory_order_acquire);
    if (timer == 0 || GetState() != kStateRunning)
        return;
    // The signed difference keeps a start time slightly ahead of this reading from looking like a
    // huge wait. With a start of 100 and a timer of 300, a clock of 399 gives 299 and returns,
    // while 400 fires.
    const int32_t elapsed = static_cast<int32_t>(StartupSeconds() - m_TimerStart.load(std::memory_order_acquire));
    if (elapsed < static_cast<int32_t>(timer))
        return;
    // Disarmed first, so that later frames do not queue the same flush again before the worker
    // gets to it.
    SetFlushTimer(0);
    m_FlushRequested.store(1);
    if (m_Scheduler != nullptr)
        m_Scheduler->ScheduleJob(&DataProducerRunCheckJob, this);
}

void DataProducer::SetSessionHeader(const core::string& header)
{
    Mutex::AutoLock lock(m_Mutex);
    m_SessionHeader = header;
    m_HeaderPending = true;
}

std::map<core::string, uint64_t> DataProducer::GetQueuedEventNames() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_QueuedEventNames;
}

// Judges the state at the time the job runs, not when it was queued. A paused producer keeps its
// container open unless a flush was requested.
void DataProducer::RunCheckJob()
{
    const uint32_t state = GetState();
    if ((state != kStateRunning && state != kStatePaused) || m_FlushRequested.load() != 0)
        FlushCurrentContainer();
}

bool DataProducer::ClaimContainer()
{
    for (int32_t index = 0; index < 2; ++index)
    {
        EventContainer& container = m_Containers[index];
        if (container.IsClaimed())
            continue;
        // Copying the header and clearing the flag under one lock means that a header set at the
        // same moment is either taken here or leaves the flag set for AddEvent to notice.
        Mutex::AutoLock lock(m_Mutex);
        container.SetClaimed(true);
        container.SetSessionHeader(m_SessionHeader);
        m_HeaderPending = false;
        m_Current = index;
        return true;
    }
    m_Current = kDataProducerNoContainer;
    return false;
}

bool DataProducer::AddEvent(DispatchEventData& event)
{
    // Each pass either adds the event or closes the current container; a closed container is
    // never taken again in the same call, so this ends after at most three passes.
    for (;;)
    {
        if (m_Current == kDataProducerNoContainer && !ClaimContainer())
            return false;
        EventContainer& container = m_Containers[m_Current];
        const core::string& group = container.GetGroupHeader();
        core::string header;
        if (event.formatMarker == kDataProducerFormatThree)
            header = FormatString("%u|%s", 3u, event.dispatcherText.c_str());
        else if (event.formatMarker == kDataProducerFormatTwo)
            header = "2";
        if (!header.empty() || !group.empty())
        {
            // A format three event never joins a container that already has events, even under an
            // equal header. Other events close it only when the header differs: after "2", an
            // event of neither format has an empty header and starts a new container.
            if (container.GetEventCount() != 0 &&
                (event.formatMarker == kDataProducerFormatThree || header != group))
            {
                FlushCurrentContainer();
                continue;
            }
            if (container.GetEventCount() == 0)
                container.SetGroupHeader(header);
        }
        bool headerPending;
        {
            Mutex::AutoLock lock(m_Mutex);
            headerPending = m_HeaderPending;
        }
        if (headerPending)
        {
            FlushCurrentContainer();
            continue;
        }
        m_QueuedEvents.fetch_add(1, std::memory_order_relaxed);
        {
            Mutex::AutoLock lock(m_Mutex);
            ++m_QueuedEventNames[event.typeName];
        }
        container.AddEvent(event.eventJson, event.flags);
        // A limit of 300 closes the container with its 300th event; zero or less closes it after
        // each event.
        const int64_t limit = m_MaxEventsPerContainer.load();
        if ((limit <= 0 || container.GetEventCount() >= static_cast<uint64_t>(limit)) ||
            (event.flags & kEventFlagClose) != 0)
        {
            FlushCurrentContainer();
            return true;
        }
        if ((event.flags & kEventFlagSave) != 0)
        {
            container.Save();
            if (container.GetEventCount() == 1 && m_Listener != nullptr)
                m_Listener->OnContainerSaved(container);
        }
        // Only an unarmed timer is started, so later events do not extend the wait. The start time
        // is stored before the timer because CheckFlushTimer reads them in the opposite order. An
        // interval of zero leaves the timer unarmed.
        if (m_FlushTimer.load(std::memory_order_acquire) == 0)
        {
            m_TimerStart.store(StartupSeconds(), std::memory_order_release);
            SetFlushTimer(m_FlushInterval.load());
            m_FlushRequested.store(0);
        }
        return true;
    }
}

void DataProducer::FlushCurrentContainer()
{
    SetFlushTimer(0);
    m_FlushRequested.store(0);
    if (m_Current == kDataProducerNoContainer)
        return;
    m_ArchivedContainers.fetch_add(1, std::memory_order_relaxed);
    EventContainer& container = m_Containers[m_Current];
    // Cleared before the listener runs, so a flush from inside the callback finds no current
    // container and cannot hand this one over twice.
    m_Current = kDataProducerNoContainer;
    HandOver(container);
}

void DataProducer::HandOver(EventContainer& container)
{
    // An unmodified container needs no second write, for example when its last event already asked
    // for a save. One that the listener holds is not reset below, because its events are still to
    // be sent from memory.
    if (container.IsModified())
        container.Save();
    if (m_Listener != nullptr)
        m_Listener->OnContainerReady(container);
    if (!container.IsHeld())
        container.Reset();
}
} // namespace TevraEngine::Analytics
