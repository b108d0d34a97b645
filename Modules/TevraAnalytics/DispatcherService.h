#pragma once
// The one object through which the analytics service reaches its dispatching machinery: the
// worker thread, the event producer, the dispatcher and their read buffer; the service's folders
// (<data folder>/Tevra/<project id>/<service name>, with "ArchivedEvents" inside); the download of
// the remote configuration; small files of the service folder; the "dispatcherStats" numbers.
//
//   DispatcherService service;
//   service.SetServiceType(kCloudServiceAnalytics);
//   service.SetListener(&analytics);
//   service.Initialize(projectId, 0);
//   service.StartProducer(header, 300, 300);
//   service.StartDispatcher(config, headers);
//   service.Update(); // every frame
//   service.Shutdown();
#include <cstdint>
#include <utility>
#include <vector>
#include "Modules/TevraAnalytics/CloudJobScheduler.h"
#include "Modules/TevraAnalytics/DataDispatcher.h"
#include "Modules/TevraAnalytics/DataProducer.h"
#include "Modules/TevraAnalytics/RestDownloader.h"
#include "Runtime/Core/CoreString.h"

class JSONWrite;

namespace TevraEngine::Analytics
{
enum CloudServiceType : uint32_t
{
    kCloudServiceUnknown = 0,
    kCloudServiceAnalytics = 1,
    kCloudServiceEditor = 2,
};

class IDispatcherServiceListener
{
public:
    virtual void OnConfigDownloaded(const core::string& fileName, const core::string& etag, bool changed,
                                    uint32_t code) = 0;
    virtual void OnConfigLoaded(const core::string& fileName, const core::string& content, bool success) = 0;
    virtual bool OnDispatcherIdle() = 0;
    virtual void OnDispatcherRequestSent(const core::string& body, const core::string& url, uint32_t attempt) = 0;
    virtual void OnDispatcherResponse(const core::string& body, const core::string& url, uint32_t attempt,
                                      uint32_t code) = 0;
    virtual void OnDispatcherContainerQueued(const core::string& sessionHeader, const std::vector<core::string>& texts,
                                             const std::vector<uint32_t>& flags) = 0;

protected:
    virtual ~IDispatcherServiceListener() = default;
};

class WebFileDownloader;

class DispatcherService : public IRestDownloaderListener, public IDataDispatcherListener
{
public:
    enum FolderFlags : uint32_t
    {
        kFolderClearArchive = 1,
        kFolderClearService = 2,
    };

    DispatcherService();
    ~DispatcherService() override;
    DispatcherService(const DispatcherService&) = delete;
    DispatcherService& operator=(const DispatcherService&) = delete;

    void SetServiceType(CloudServiceType kind);
    void SetListener(IDispatcherServiceListener* listener) { m_Listener = listener; }
    // False when initialised already, when the project id is not a plain folder name, or when
    // neither a data nor a caches folder exists.
    bool Initialize(const core::string& projectId, uint32_t folderFlags);
    bool Shutdown();
    bool IsInitialized() const { return m_Initialized.load(std::memory_order_acquire); }

    bool StartProducer(const core::string& sessionHeader, int32_t maxEventsPerContainer, uint32_t flushInterval);
    bool PauseProducer() { return m_Producer.Pause(); }
    bool StopProducer() { return m_Producer.Stop(); }
    bool QueueEvent(DispatchEventData* event) { return m_Producer.QueueEvent(event); }
    bool FlushEvents();
    bool StartDispatcher(const DispatchConfig& config, const std::vector<std::pair<core::string, core::string>>& headers);
    bool SuspendDispatcher() { return m_Dispatcher.Suspend(); }
    void ResetRetryBackoff() { m_Dispatcher.ResetRetryBackoff(); }
    void Update();
    void WriteStatistics(JSONWrite& params);

    // Downloads into the service folder's file: POSTs the body when it is not empty, else GETs.
    // The file is replaced only by the body of a complete 2xx response.
    bool FetchFile(const core::string& fileName, const core::string& url,
                   const std::vector<std::pair<core::string, core::string>>& headers, const core::string& body);
    bool WriteFile(const core::string& fileName, const core::string& bytes);
    bool ReadFile(const core::string& fileName, core::string& content);
    bool ReadFileAsync(const core::string& fileName);

    DataProducer& GetProducer() { return m_Producer; }
    DataDispatcher& GetDispatcher() { return m_Dispatcher; }
    CloudJobScheduler& GetScheduler() { return m_Scheduler; }
    const core::string& GetServiceFolder() const { return m_ServiceFolder; }
    const core::string& GetArchiveFolder() const { return m_ArchiveFolder; }

    // The folder that takes the data folder's place (tests); empty restores the platform's.
    static void SetDataFolderForTests(const core::string& folder);

    void OnDownloadFinished(RestDownloader& downloader) override;
    bool OnIdle() override;
    void OnRequestSent(const core::string& body, const core::string& url, uint32_t attempt) override;
    void OnResponse(const core::string& body, const core::string& url, uint32_t attempt, uint32_t code) override;
    void OnContainerQueued(const core::string& sessionHeader, const std::vector<core::string>& texts,
                           const std::vector<uint32_t>& flags) override;

private:
    bool BuildFolders(uint32_t folderFlags);
    void DestroyDownload();
    static void ReadFileJob(void* userData);

    CloudServiceType m_Kind = kCloudServiceUnknown;
    core::string m_ProjectId;
    core::string m_ServiceName = "UnknownType";
    core::string m_ServiceFolder;
    core::string m_ArchiveFolder;
    DispatchConfig m_DispatchConfig;
    CloudJobScheduler m_Scheduler;
    DataProducer m_Producer;
    DataDispatcher m_Dispatcher;
    char* m_ReadBuffer = nullptr;
    std::atomic<uint32_t> m_ConfigResponse{0};
    std::atomic<bool> m_Initialized{false};
    std::atomic<uint64_t> m_DownloadStart{0};
    std::atomic<uint64_t> m_ConfigTime{0};
    Mutex m_DownloadMutex;
    WebFileDownloader* m_Download = nullptr;
    // Replaced downloads, kept until shutdown: a late callback of their request may still reach them.
    std::vector<WebFileDownloader*> m_RetiredDownloads;
    IDispatcherServiceListener* m_Listener = nullptr;
};
} // namespace TevraEngine::Analytics
