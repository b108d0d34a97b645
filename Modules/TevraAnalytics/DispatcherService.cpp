/*
 * Runs the analytics pipeline of one project and service: it owns the job scheduler, the producer
 * that archives events and the dispatcher that uploads them, and gives them a common folder.
 * Closed containers pass from producer to dispatcher directly, while the dispatcher's reports pass
 * through here to the service's listener. Beside that it downloads, writes and reads small files
 * in the service folder, with one current download at a time guarded by m_DownloadMutex. The
 * service type must be set before Initialize, which builds the folder from it, and Shutdown takes
 * the parts down in a fixed order.
 */
#include "Modules/TevraAnalytics/DispatcherService.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/TevraAnalytics/WebRequestRestClient.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/TimeSinceStartup.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"

namespace
{
constexpr size_t kDispatcherServiceReadBufferSize = 2048;
// Downloads land here first; the named file is replaced only by a complete 2xx body.
constexpr const char* kDispatcherServiceDownloadSuffix = ".download";

// Shared by all services of the process and read only while Initialize builds the folders, so a
// later change does not move a running service. Empty means the platform's folders are used.
core::string s_DispatcherServiceDataFolder;

uint64_t DispatcherServiceNowMs()
{
    return static_cast<uint64_t>(GetTimeSinceStartup() * 1000.0);
}

// A single folder or file name of letters, digits, '-', '_' and '.', not "." or "..": what the
// project id and the service's file names may be, so that none of them reaches outside the
// service folder.
bool DispatcherServiceIsPlainName(const core::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name)
    {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        if (!plain)
            return false;
    }
    return true;
}

bool DispatcherServiceMove(const core::string& from, const core::string& to)
{
    FileEntry source(ToAbsolutePath(from));
    FileEntry target(ToAbsolutePath(to));
    return source.GetHandler() != nullptr && source.GetHandler()->Move(source, target);
}

struct DispatcherServiceReadJob
{
    TevraEngine::Analytics::DispatcherService* service;
    core::string fileName;
};
} // namespace

namespace TevraEngine::Analytics
{
// A file download that carries its own client and remembers what the response said about it.
class WebFileDownloader : public RestFileDownloader
{
public:
    WebRequestRestClient client;
    core::string etag;
    bool changed = true;
    core::string fileName;
    // The POST data is taken from this copy, because the caller's string may be gone once
    // FetchFile returns while the request is still running.
    core::string body;
};

DispatcherService::DispatcherService() = default;

DispatcherService::~DispatcherService()
{
    Shutdown();
}

void DispatcherService::SetDataFolderForTests(const core::string& folder)
{
    s_DispatcherServiceDataFolder = folder;
}

void DispatcherService::SetServiceType(CloudServiceType kind)
{
    static const char* const kNames[] = {"UnknownType", "Analytics", "Editor"};
    m_Kind = kind;
    // A kind beyond the last known one takes the first name instead of reading past the table.
    m_ServiceName = kNames[kind <= kCloudServiceEditor ? static_cast<uint32_t>(kind) : 0u];
}

bool DispatcherService::BuildFolders(uint32_t folderFlags)
{
    core::string base = s_DispatcherServiceDataFolder;
    if (base.empty())
        base = GetLocalFileSystemHandler().GetPersistentDataPath();
    if (base.empty())
        base = GetLocalFileSystemHandler().GetTemporaryCachePath();
    // Never a folder under the file system's root.
    FAIL_IF_V(base.empty(), false, "Analytics has neither a data folder nor a caches folder; it stays off");
    // With a base of "/data", project "p1" and the Analytics type this gives
    // "/data/Tevra/p1/Analytics", and the archive becomes its subfolder "ArchivedEvents".
    m_ServiceFolder = FormatString("%s%c%s%c%s%c%s", base.c_str(), '/', "Tevra", '/', m_ProjectId.c_str(), '/',
                                   m_ServiceName.c_str());
    // Clearing the service folder also removes the archive and the stored files;
    // kFolderClearArchive alone drops the unsent events and keeps those files. Both have to happen
    // before the folder is created below.
    if ((folderFlags & kFolderClearService) != 0)
        DeleteFileOrDirectory(m_ServiceFolder.c_str(), true);
    m_ArchiveFolder = AppendPathName(m_ServiceFolder, "ArchivedEvents");
    if ((folderFlags & kFolderClearArchive) != 0)
        DeleteFileOrDirectory(m_ArchiveFolder.c_str(), true);
    // The recursive creation makes the service folder as well, which the downloads and WriteFile
    // rely on.
    if (!IsDirectoryCreated(m_ArchiveFolder))
        FAIL_IF_V(!CreateDirectoryRecursive(m_ArchiveFolder), false, "Analytics cannot create its folder '%s'",
                  m_ArchiveFolder.c_str());
    return true;
}

bool DispatcherService::Initialize(const core::string& projectId, uint32_t folderFlags)
{
    if (m_Initialized)
        return false;
    FAIL_IF_V(!DispatcherServiceIsPlainName(projectId), false,
              "The cloud project id '%s' is not a plain folder name; analytics stays off", projectId.c_str());
    m_ProjectId = projectId;
    if (!BuildFolders(folderFlags))
        return false;
    // Up to here nothing has been started or allocated, so the failures above can simply return
    // and Initialize may be tried again.
    m_Scheduler.Start();
    m_ReadBuffer = static_cast<char*>(TEVRA_MALLOC_ALIGNED(kMemCloudService, kDispatcherServiceReadBufferSize, 16));
    m_Producer.Initialize(m_ArchiveFolder, &m_Scheduler, &m_Dispatcher);
    m_Dispatcher.SetListener(this);
    m_Dispatcher.Initialize(m_ArchiveFolder, m_ReadBuffer, kDispatcherServiceReadBufferSize, &m_Scheduler);
    m_Initialized = true;
    return true;
}

// The order matters. Clearing m_Initialized first makes late download callbacks return early. The
// producer then queues the job that closes its last container, so the dispatcher can still send it
// while stopping, and the scheduler stops only after that. The read buffer was lent to the
// dispatcher for its jobs, so it is freed once the worker has ended. A second call returns false,
// which lets the destructor follow an explicit Shutdown.
bool DispatcherService::Shutdown()
{
    if (!m_Initialized)
        return false;
    m_Initialized = false;
    m_Producer.Shutdown();
    m_Dispatcher.Stop();
    m_Scheduler.Stop();
    TEVRA_FREE(kMemCloudService, m_ReadBuffer);
    m_ReadBuffer = nullptr;
    DestroyDownload();
    // The worker has stopped and every download was aborted; what remains of their requests
    // reaches nobody once the clients are gone.
    for (WebFileDownloader* retired : m_RetiredDownloads)
        TEVRA_DELETE(retired, kMemCloudService);
    m_RetiredDownloads.clear();
    return true;
}

// Detaches the download under the lock before aborting it, so a callback arriving from now on no
// longer matches m_Download and is ignored. The object is retired rather than deleted, since its
// aborted request may still refer to it. Keeping it also means that no newer download can get the
// same address and be mistaken for it in OnDownloadFinished.
void DispatcherService::DestroyDownload()
{
    WebFileDownloader* download;
    {
        Mutex::AutoLock lock(m_DownloadMutex);
        download = m_Download;
        m_Download = nullptr;
    }
    if (download == nullptr)
        return;
    download->client.Abort();
    DeleteFileOrDirectory(download->GetPath().c_str(), false);
    m_RetiredDownloads.push_back(download);
}

// Needs no check of m_Initialized: the producer refuses to start by itself before Initialize and
// after Shutdown.
bool DispatcherService::StartProducer(const core::string& sessionHeader, int32_t maxEventsPerContainer,
                                      uint32_t flushInterval)
{
    return m_Producer.Start(sessionHeader, maxEventsPerContainer, flushInterval);
}

// True only means that the flush job was queued; the container is closed later on the worker.
bool DispatcherService::FlushEvents()
{
    return m_Initialized && m_Producer.RequestFlush();
}

bool DispatcherService::StartDispatcher(const DispatchConfig& config,
                                        const std::vector<std::pair<core::string, core::string>>& headers)
{
    // The dispatcher's worker reads this config through its pointer whenever a container is ready,
    // started or suspended: the same config again (a session resumed) is not written over under it.
    if (!(m_DispatchConfig == config))
        m_DispatchConfig = config;
    return m_Dispatcher.Start(&m_DispatchConfig, headers);
}

void DispatcherService::Update()
{
    if (!m_Initialized)
        return;
    m_Producer.CheckFlushTimer();
    m_Dispatcher.CheckWait();
}

void DispatcherService::WriteStatistics(JSONWrite& params)
{
    uint32_t response = m_ConfigResponse.load();
    params.Transfer(response, "config_response");
    uint64_t time = m_ConfigTime.load();
    params.Transfer(time, "config_time_in_ms");
    uint64_t archived = m_Producer.GetArchivedContainerCount();
    params.Transfer(archived, "archived_recent_containers");
    uint64_t queued = m_Producer.GetQueuedEventCount();
    params.Transfer(queued, "queued_events");
    params.BeginObject("queued_event_names");
    // The names arrive as a copy, so the producer's mutex is not held while the JSON is written.
    // They get an object of their own, where an event name cannot collide with the keys around it.
    for (const std::pair<const core::string, uint64_t>& entry : m_Producer.GetQueuedEventNames())
    {
        uint64_t count = entry.second;
        params.Transfer(count, entry.first.c_str());
    }
    params.EndObject();
    m_Dispatcher.WriteStatistics(params);
}

// Replaces any earlier download, even an unfinished one, whose listener call then never comes. An
// empty body sends a GET, any other body a POST. The result only tells whether the download was
// set up; how it ended is reported to the listener.
bool DispatcherService::FetchFile(const core::string& fileName, const core::string& url,
                                  const std::vector<std::pair<core::string, core::string>>& headers,
                                  const core::string& body)
{
    if (!m_Initialized)
        return false;
    FAIL_IF_V(!DispatcherServiceIsPlainName(fileName), false, "Refusing the analytics download file '%s'",
              fileName.c_str());
    DestroyDownload();
    WebFileDownloader* download = TEVRA_NEW(WebFileDownloader, kMemCloudService)();
    download->SetListener(this);
    download->client.SetUrl(url);
    download->client.SetDownloader(download);
    download->fileName = fileName;
    const core::string temporary = AppendPathName(m_ServiceFolder, fileName + kDispatcherServiceDownloadSuffix);
    // A stale partial download never becomes the file.
    DeleteFileOrDirectory(temporary.c_str(), false);
    // Not yet published in m_Download and without a request, so this download can be deleted at
    // once instead of being retired.
    if (!download->Open(temporary))
    {
        TEVRA_DELETE(download, kMemCloudService);
        return false;
    }
    for (const std::pair<core::string, core::string>& header : headers)
        download->client.SetHeader(header.first, header.second);
    download->body = body;
    m_DownloadStart.store(DispatcherServiceNowMs());
    {
        // Published before the request begins, because the response may arrive on another thread
        // right away and would be ignored if it did not match m_Download. The lock is released
        // before sending, since OnDownloadFinished takes it too.
        Mutex::AutoLock lock(m_DownloadMutex);
        m_Download = download;
    }
    if (!body.empty())
        download->client.SetPostData(download->body.data(), download->body.size());
    const WebRequestRestClient::SendResult sent = body.empty() ? download->client.Get() : download->client.Post();
    // A request that cannot begin is a failed download, reported as such.
    if (sent != WebRequestRestClient::kRestSendOK && !download->IsDone())
        download->OnFailed();
    // Also reached when the request could not begin. The IsDone check above keeps a download that
    // has already ended from being failed a second time.
    return true;
}

// Holds the lock while it works on the download, so that DestroyDownload cannot retire it halfway.
// Anything but the current download of an initialised service is ignored.
void DispatcherService::OnDownloadFinished(RestDownloader& downloader)
{
    core::string fileName;
    core::string etag;
    bool changed;
    uint32_t code;
    {
        Mutex::AutoLock lock(m_DownloadMutex);
        if (m_Download == nullptr || &downloader != m_Download || !m_Initialized)
            return;
        WebFileDownloader& download = *m_Download;
        m_ConfigTime.store(DispatcherServiceNowMs() - m_DownloadStart.load());
        code = download.client.GetResponseCode();
        m_ConfigResponse.store(code);
        // A file counts as changed unless the server returns the very tag the request sent.
        // Sending "a1" and receiving "a1" gives false; receiving "b2", or no ETag at all, gives
        // true.
        download.changed = true;
        if (const core::string* responseTag = download.client.GetResponseHeader("ETag"))
        {
            download.etag = *responseTag;
            core::string sent;
            if (download.client.GetRequestHeader("If-None-Match", sent))
                download.changed = sent != download.etag;
        }
        const core::string target = AppendPathName(m_ServiceFolder, download.fileName);
        // An expected length of zero skips the length comparison. Otherwise 500 expected and 500
        // written replaces the target, while 480 written deletes the partial file. A 304 answer is
        // not complete either, so the file stored earlier stays in place.
        const bool complete = !download.IsFailed() && code >= 200 && code <= 299 && download.GetWritten() != 0 &&
                              (download.GetExpectedLength() == 0 ||
                               download.GetExpectedLength() == download.GetWritten());
        if (complete && !DispatcherServiceMove(download.GetPath(), target))
            TEVRA_LOG_WARNING("Analytics could not store the downloaded '%s'", download.fileName.c_str());
        else if (!complete)
            DeleteFileOrDirectory(download.GetPath().c_str(), false);
        // Copied out so that the listener is called without the lock. It may then start the next
        // FetchFile from the callback, which needs the same mutex.
        fileName = download.fileName;
        etag = download.etag;
        changed = download.changed;
    }
    if (m_Listener != nullptr)
        m_Listener->OnConfigDownloaded(fileName, etag, changed, code);
}

// Uses the file downloader as a plain writer, straight into the named file without the temporary
// one that downloads go through. Fewer bytes written than given counts as failure.
bool DispatcherService::WriteFile(const core::string& fileName, const core::string& bytes)
{
    if (!m_Initialized)
        return false;
    FAIL_IF_V(!DispatcherServiceIsPlainName(fileName), false, "Refusing the analytics file '%s'", fileName.c_str());
    RestFileDownloader file;
    if (!file.Open(AppendPathName(m_ServiceFolder, fileName)))
        return false;
    return file.Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) == bytes.size();
}

bool DispatcherService::ReadFile(const core::string& fileName, core::string& content)
{
    content.clear();
    // Shutdown clears m_Initialized while the scheduler still runs, so read jobs queued before it
    // can still deliver their file.
    if (!m_Initialized && !m_Scheduler.IsStarted())
        return false;
    FAIL_IF_V(!DispatcherServiceIsPlainName(fileName), false, "Refusing the analytics file '%s'", fileName.c_str());
    FileAccessor file;
    const core::string path = AppendPathName(m_ServiceFolder, fileName);
    if (!IsFileCreated(path) || !file.Open(path.c_str(), kFileOpenRead))
    {
        file.Close();
        return false;
    }
    const uint64_t size = file.Size();
    // Stays false for an empty file, so an empty file and a missing one look the same to the
    // caller. A short read clears the content, so partial bytes are never returned.
    bool read = false;
    if (size != 0)
    {
        content.resize(size);
        uint64_t got = 0;
        read = file.ReadAt(0, size, content.data(), &got) && got == size;
        if (!read)
            content.clear();
    }
    file.Close();
    return read;
}

// Runs on the worker, so the listener gets OnConfigLoaded on that thread, for failed reads too,
// with empty content. The job is deleted last because the callback uses its file name.
void DispatcherService::ReadFileJob(void* userData)
{
    DispatcherServiceReadJob* job = static_cast<DispatcherServiceReadJob*>(userData);
    core::string content;
    const bool success = job->service->ReadFile(job->fileName, content);
    if (job->service->m_Listener != nullptr)
        job->service->m_Listener->OnConfigLoaded(job->fileName, content, success);
    TEVRA_DELETE(job, kMemCloudService);
}

// The name is checked only when the job runs, so a refused name still returns true here and
// reaches the listener as an unsuccessful load. When the scheduler takes no job, false is returned
// and no callback follows.
bool DispatcherService::ReadFileAsync(const core::string& fileName)
{
    if (!m_Initialized)
        return false;
    DispatcherServiceReadJob* job = TEVRA_NEW(DispatcherServiceReadJob, kMemCloudService)();
    job->service = this;
    job->fileName = fileName;
    if (!m_Scheduler.ScheduleJob(&DispatcherService::ReadFileJob, job))
    {
        TEVRA_DELETE(job, kMemCloudService);
        return false;
    }
    return true;
}

// True tells the stopping dispatcher that one more event was queued and its container is still to
// come. Without a listener the answer is false, so it has nothing further to wait for.
bool DispatcherService::OnIdle()
{
    return m_Listener != nullptr && m_Listener->OnDispatcherIdle();
}

void DispatcherService::OnRequestSent(const core::string& body, const core::string& url, uint32_t attempt)
{
    if (m_Listener != nullptr)
        m_Listener->OnDispatcherRequestSent(body, url, attempt);
}

void DispatcherService::OnResponse(const core::string& body, const core::string& url, uint32_t attempt, uint32_t code)
{
    if (m_Listener != nullptr)
        m_Listener->OnDispatcherResponse(body, url, attempt, code);
}

void DispatcherService::OnContainerQueued(const core::string& sessionHeader, const std::vector<core::string>& texts,
                                          const std::vector<uint32_t>& flags)
{
    if (m_Listener == nullptr)
        return;
    const std::vector<uint32_t> copy = flags;
    m_Listener->OnDispatcherContainerQueued(sessionHeader, texts, copy);
}
} // namespace TevraEngine::Analytics
