#pragma once
// Gathers analytics events into containers on the analytics worker: fills one of two containers,
// closes it on the event limit, on a closing event, on a change of session or group header, on
// its flush timer, on request or at stop, writes it to the archive and hands it to its listener
// (the dispatcher).
//
//   DataProducer producer;
//   producer.Initialize(archiveFolder, &scheduler, &dispatcher);
//   producer.Start(commonHeaderJson, 300, 300);
//   producer.QueueEvent(record); // main thread; the container work runs as a job
//   producer.CheckFlushTimer();  // every frame
//
// Calls that change the state run on the main thread; containers are touched only by jobs.
#include <atomic>
#include <cstdint>
#include <map>
#include "Modules/TevraAnalytics/EventContainer.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Threads/Mutex.h"

namespace TevraEngine::Analytics
{
class CloudJobScheduler;
struct DispatchEventData;

class IDataProducerListener
{
public:
    // The current container was written for the first time because an event asked for it.
    virtual void OnContainerSaved(EventContainer& container) = 0;
    // The container is closed and saved; the listener may hold it (SetHeld) to send from memory.
    virtual void OnContainerReady(EventContainer& container) = 0;
    virtual ~IDataProducerListener() = default;
};

class DataProducer
{
public:
    enum State : uint32_t
    {
        kStateNotInitialized = 0,
        kStateRunning = 1,
        kStatePaused = 2,
        kStateStopped = 3,
    };
    enum EventFlags : uint32_t
    {
        kEventFlagClose = 1,
        kEventFlagSave = 2,
        kEventFlagWhileStopped = 4,
    };

    DataProducer();
    DataProducer(const DataProducer&) = delete;
    DataProducer& operator=(const DataProducer&) = delete;

    bool Initialize(const core::string& archiveFolder, CloudJobScheduler* scheduler, IDataProducerListener* listener);
    bool Start(const core::string& sessionHeader, int32_t maxEventsPerContainer, uint32_t flushIntervalSeconds);
    bool Pause();
    bool Stop();
    // Back to not initialised (from any state); the current container is closed by a job.
    void Shutdown();
    // Takes a reference on the record when accepted; a refused record stays the caller's.
    bool QueueEvent(DispatchEventData* event);
    bool RequestFlush();
    void CheckFlushTimer();
    // From any thread: the next event starts a container with this header.
    void SetSessionHeader(const core::string& header);

    uint32_t GetState() const { return m_State.load(std::memory_order_acquire); }
    uint64_t GetQueuedEventCount() const { return m_QueuedEvents.load(std::memory_order_relaxed); }
    uint64_t GetArchivedContainerCount() const { return m_ArchivedContainers.load(std::memory_order_relaxed); }
    std::map<core::string, uint64_t> GetQueuedEventNames() const;
    // The start-up clock in seconds the flush timer counts in (tests move it); null restores it.
    void SetStartupSecondsClock(uint32_t (*clock)());

    // Worker side, also reached by the jobs.
    bool AddEvent(DispatchEventData& event);
    void FlushCurrentContainer();
    void RunCheckJob();

private:
    bool ClaimContainer();
    void HandOver(EventContainer& container);
    uint32_t StartupSeconds() const;
    void SetFlushTimer(uint32_t seconds);

    std::atomic<uint32_t> m_State{kStateNotInitialized};
    std::atomic<int32_t> m_MaxEventsPerContainer{300};
    std::atomic<uint32_t> m_FlushInterval{300};
    mutable Mutex m_Mutex; // the session header, the pending flag and the name counts
    bool m_HeaderPending = false;
    core::string m_SessionHeader;
    CloudJobScheduler* m_Scheduler = nullptr;
    IDataProducerListener* m_Listener = nullptr;
    EventContainer m_Containers[2];
    int32_t m_Current = 2;
    std::atomic<uint32_t> m_FlushTimer{0};
    std::atomic<uint8_t> m_FlushRequested{0};
    std::atomic<uint32_t> m_TimerStart{0};
    std::atomic<uint64_t> m_QueuedEvents{0};
    std::atomic<uint64_t> m_ArchivedContainers{0};
    std::map<core::string, uint64_t> m_QueuedEventNames;
    std::atomic<uint32_t (*)()> m_Clock{nullptr};
};
} // namespace TevraEngine::Analytics
