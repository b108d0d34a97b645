#pragma once
// Uploads archived analytics events: walks the archive's containers oldest first, then those the
// producer closes while the application runs; packs their events into blocks bounded by an event
// count and a byte size; POSTs one JSON body per block; deletes the containers a block emptied
// once the server took it; retries failures after the configured delays, holds long runs of
// requests back and deletes expired containers unsent. Counts everything for "dispatcherStats".
//
//   DataDispatcher dispatcher;
//   dispatcher.Initialize(archiveFolder, buffer, 2048, &scheduler);
//   dispatcher.Start(&config, {{"debug_device", "true"}});
//   dispatcher.CheckWait(); // every frame
//   dispatcher.Stop();      // sends what remains live, reports idle, then returns
//
// Stop waits a bounded time (kStopWaitLimitMs of the wall clock): a worker that has not finished
// by then is left to end on its own without sending or deleting anything more, so that whatever
// was not sent stays archived for the next launch.
//
// Steps run as jobs on the analytics worker; Start, Suspend, Stop, CheckWait, ResetRetryBackoff
// and WriteStatistics run on the main thread; the response arrives on the transport's thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>
#include "Modules/TevraAnalytics/DataProducer.h"
#include "Modules/TevraAnalytics/EventContainer.h"
#include "Modules/TevraAnalytics/RestDownloader.h"
#include "Modules/TevraAnalytics/WebRequestRestClient.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Threads/Mutex.h"

class JSONWrite;

namespace TevraEngine::Analytics
{
class CloudJobScheduler;

// What the dispatcher reads of the remote configuration (filled by the analytics service).
struct DispatchConfig
{
    int32_t format = 1;
    uint32_t maxKBytesInGroup = 1;
    uint32_t maxEventsInGroup = 1;
    uint32_t expiry = 2592000;
    uint32_t maxContinuousRequests = 20;
    uint32_t continuousTimeout = 60;
    core::string headerKey = "header";
    core::string commonKey = "common";
    core::string eventsKey = "events";
    core::string urlFormatOne;
    core::string urlOtherFormats;
    std::vector<int32_t> retryDelays = {1, 2, 30, 60, 120, 300};

    bool operator==(const DispatchConfig&) const = default;
};

class IDataDispatcherListener
{
public:
    // The dispatcher has nothing left while stopping; true when the listener queued a last event
    // (its container still arrives through OnContainerReady).
    virtual bool OnIdle() = 0;
    virtual void OnRequestSent(const core::string& body, const core::string& url, uint32_t attempt) = 0;
    virtual void OnResponse(const core::string& body, const core::string& url, uint32_t attempt, uint32_t code) = 0;
    virtual void OnContainerQueued(const core::string& sessionHeader, const std::vector<core::string>& texts,
                                   const std::vector<uint32_t>& flags) = 0;

protected:
    virtual ~IDataDispatcherListener() = default;
};

class DataDispatcher : public IDataProducerListener, public IRestDownloaderListener
{
public:
    enum State : uint32_t
    {
        kStateStopping = 0,
        kStateRunning = 1,
        kStateSuspended = 3,
    };
    enum Step : uint32_t
    {
        kStepIdle = 0,
        kStepRequestOutstanding = 1,
        kStepWaiting = 2,
        kStepNothingLeft = 3,
        kStepStopped = 4,
    };

    DataDispatcher();
    ~DataDispatcher() override;

    void SetListener(IDataDispatcherListener* listener) { m_Listener = listener; }
    bool Initialize(const core::string& archiveFolder, char* readBuffer, size_t readBufferSize,
                    CloudJobScheduler* scheduler);
    bool Start(const DispatchConfig* config, const std::vector<std::pair<core::string, core::string>>& headers);
    bool Suspend();
    // False when not running, or when the worker did not finish within the stop limit.
    bool Stop();
    void CheckWait();
    void ResetRetryBackoff();
    void WriteStatistics(JSONWrite& params);

    void OnContainerSaved(EventContainer& container) override;
    void OnContainerReady(EventContainer& container) override;
    void OnDownloadFinished(RestDownloader& downloader) override;

    // Worker side: the one job the dispatcher schedules for itself.
    void RunStep();

    uint32_t GetState() const { return m_State.load(std::memory_order_acquire); }
    uint32_t GetStep() const { return m_Step.load(std::memory_order_acquire); }
    uint32_t GetWait() const { return m_Wait.load(std::memory_order_acquire); }
    // The start-up clock in milliseconds that waits and response times count in (tests move it);
    // null restores it.
    void SetStartupClock(uint64_t (*clock)()) { m_Clock.store(clock, std::memory_order_release); }
    // Longer than a hanging request's abort (two seconds) followed by a last event's wait (two more).
    static constexpr uint64_t kStopWaitLimitMs = 5000;
    // The most Stop waits for the worker, in wall-clock milliseconds (tests shorten it).
    void SetStopWaitLimitMs(uint64_t limit) { m_StopWaitLimitMs = limit; }
    // The client, for tests that look at the last request's headers.
    WebRequestRestClient& GetClient() { return m_Client; }

    struct Statistics
    {
        std::atomic<uint32_t> foundPastContainers{0};
        std::atomic<uint32_t> receivedRecentContainers{0};
        std::atomic<uint64_t> dispatchedBytes{0};
        std::atomic<uint64_t> minDispatchedBytes{0};
        std::atomic<uint64_t> maxDispatchedBytes{0};
        std::atomic<uint32_t> dispatchedEvents{0};
        std::atomic<uint32_t> minDispatchedEvents{0};
        std::atomic<uint32_t> maxDispatchedEvents{0};
        std::atomic<uint32_t> dispatchedContainers{0};
        std::atomic<uint32_t> dispatchedSessions{0};
        std::atomic<uint32_t> maxRetries{0};
        std::atomic<uint32_t> sessions{0};
        std::atomic<uint32_t> containers{0};
        std::atomic<uint32_t> events{0};
        std::atomic<uint32_t> badContainers{0};
        std::atomic<uint32_t> expiredContainers{0};
        std::atomic<uint32_t> badEvents{0};
        std::atomic<uint32_t> droppedBadEvents{0};
        std::atomic<uint32_t> droppedContainers{0};
        std::atomic<uint32_t> maxContinuousRequest{0};
        std::atomic<uint32_t> continuousLimitReached{0};
        std::atomic<uint32_t> lastResponse{0};
        void Clear();
    };
    const Statistics& GetStatistics() const { return m_Stats; }

private:
    enum BlockResult : uint32_t
    {
        kBlockNone = 0,
        kBlockDone = 1,
        kBlockRetry = 2,
    };
    struct Block
    {
        uint32_t format = 0;
        core::string url;
        core::string body;
        core::string lastContainerName;
        uint32_t attempt = 0;
        uint32_t events = 0;
        uint32_t badEvents = 0;
        uint32_t sessionKey = 0;
        std::vector<core::string> containersToDelete;
    };

    uint32_t PrepareAndSend(uint32_t expired);
    void GatherBlock(uint32_t maxEvents, uint32_t budget, core::string& text, core::string& sessionHeader);
    uint32_t ChooseFormat(const core::string& groupHeader);
    void SetBlockHeaders();
    void SendRequest();
    void OnBlockDispatched();
    void ScheduleRetry();
    uint32_t ResendOrDrop();
    bool NextContainerName(core::string& name);
    EventContainer* OpenNextContainer();
    void AdvanceContainer();
    void DeleteContainer(const core::string& name);
    void ScheduleStep();
    bool UsableBlockUrl(const core::string& url) const;
    uint64_t StartupMs() const;
    uint32_t StartupSeconds() const { return static_cast<uint32_t>(StartupMs() / 1000); }

    const DispatchConfig* m_Config = nullptr;
    IDataDispatcherListener* m_Listener = nullptr;
    CloudJobScheduler* m_Scheduler = nullptr;
    core::string m_ArchiveFolder;
    core::string m_LiveContainerName;
    char* m_ReadBuffer = nullptr;
    size_t m_ReadBufferSize = 0;

    std::atomic<uint32_t> m_State{kStateStopping};
    bool m_Initialized = false;
    uint32_t m_Phase = 0;
    std::atomic<uint32_t> m_Step{kStepIdle};
    bool m_IdleReported = false;
    std::atomic<bool> m_GiveUpIdle{false};
    // Set when Stop stopped waiting: the worker's later steps only mark the dispatcher stopped.
    std::atomic<bool> m_StopAbandoned{false};
    uint64_t m_StopWaitLimitMs = kStopWaitLimitMs;

    std::atomic<uint32_t> m_Result{kBlockNone};
    Block m_Block;

    EventContainer* m_Reader = nullptr;
    EventContainer m_OwnContainer;
    std::vector<core::string> m_PastNames;
    size_t m_PastCursor = 0;
    std::vector<core::string> m_LiveQueue;
    uint32_t m_LastSessionKey = 0;
    bool m_HasLastSessionKey = false;
    uint32_t m_LastDispatchedKey = 0;
    bool m_HasLastDispatchedKey = false;
    uint32_t m_ExpiredInPass = 0;
    uint32_t m_BadContainersInPass = 0;

    std::atomic<uint32_t> m_Wait{0};
    std::atomic<uint32_t> m_WaitStart{0};
    std::atomic<uint32_t> m_RetryIndex{0};
    uint32_t m_ContinuousCount = 0;
    uint32_t m_ExpiredSinceLastRequest = 0;
    uint32_t m_AbortLimit = 2;
    std::atomic<uint64_t> m_RequestStart{0};

    WebRequestRestClient m_Client;
    RestDownloader m_Downloader;
    Statistics m_Stats;
    Mutex m_ResponseMutex; // the three response maps
    std::map<uint32_t, uint32_t> m_Responses;
    std::map<uint32_t, uint64_t> m_MinResponseMs;
    std::map<uint32_t, uint64_t> m_MaxResponseMs;
    std::atomic<uint64_t (*)()> m_Clock{nullptr};
};
} // namespace TevraEngine::Analytics
