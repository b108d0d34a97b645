#pragma once
// One web request: URL, method, headers, handlers, redirects, a result code and a state, driven
// by a stack of steps run on the background job queue (prepare, send, finish; a redirect pushes
// another send). Reference counted: the owner holds one reference, the runner another while it
// has steps to run. Created through the TevraWebRequestManager.
//
//   TevraWebRequest* request = GetTevraWebRequestManager().CreateRequest();
//   request->SetURL("https://example.org/config"); request->SetDownloadHandler(handler);
//   request->Begin();   ... poll request->GetState() until IsDoneState ...   request->Release();
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>
#include "Modules/TevraWebRequest/Public/HeaderHelper.h"
#include "Modules/TevraWebRequest/Public/RedirectHelper.h"
#include "Modules/TevraWebRequest/Public/StatusHelper.h"
#include "Modules/TevraWebRequest/Public/TevraWebRequestTransport.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Threads/Mutex.h"

class CertificateHandler;
class DownloadHandler;
class UploadHandler;

enum WebRequestState : uint32_t
{
    kWebRequestStateCreated = 1,
    kWebRequestStateRunning = 2,
    kWebRequestStateDone = 3,
    kWebRequestStateError = 4,
    kWebRequestStateHTTPError = 5,
};

inline bool IsDoneState(uint32_t state)
{
    return state >= kWebRequestStateDone;
}

// Resolves a redirect's "Location" against the request's URL into the next URL; false when it
// fails (the next send then goes to the empty URL). The script side installs one.
typedef bool (*WebRequestRedirectResolver)(const core::string& url, const core::string& location, core::string& target);
void SetWebRequestRedirectResolver(WebRequestRedirectResolver resolver);

class TevraWebRequest
{
public:
    TevraWebRequest();
    virtual ~TevraWebRequest();
    TevraWebRequest(const TevraWebRequest&) = delete;
    TevraWebRequest& operator=(const TevraWebRequest&) = delete;

    void AddReference() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    // A reference unless the request is already being destroyed.
    bool TryAddReference()
    {
        uint32_t count = m_ReferenceCount.load(std::memory_order_acquire);
        while (count != 0)
        {
            if (m_ReferenceCount.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel))
                return true;
        }
        return false;
    }
    // At zero the request is aborted and destroyed.
    void Release();

    // Set by the owner while the state is 1 (the handler setters answer 31 otherwise).
    void SetURL(const core::string& url) { m_URL = url; }
    const core::string& GetURL() const { return m_URL; }
    void SetMethod(WebRequestMethod method) { m_Method = method; }
    WebRequestMethod GetMethod() const { return m_Method; }
    void SetCustomMethod(const core::string& verb) { m_CustomMethod = verb; }
    void SetTimeout(uint64_t milliseconds) { m_TimeoutMilliseconds = milliseconds; }
    void SetChunkedTransfer(bool chunked) { m_ChunkedTransfer = chunked; }
    WebRequestResult SetRequestHeader(const core::string& name, const core::string& value)
    {
        return m_RequestHeaders.SetRequestHeader(name, value, true);
    }
    const HeaderHelper& GetRequestHeaders() const { return m_RequestHeaders; }
    WebRequestResult SetRedirectLimit(int32_t limit) { return m_Redirects.SetRedirectLimit(limit); }
    WebRequestResult SetDownloadHandler(DownloadHandler* handler);
    WebRequestResult SetUploadHandler(UploadHandler* handler);
    // The handler asked about server certificates; the request holds a reference.
    WebRequestResult SetCertificateHandler(CertificateHandler* handler);

    WebRequestResult Begin();
    void Abort();

    uint32_t GetState() const { return m_State.load(std::memory_order_acquire); }
    WebRequestResult GetResult() const { return static_cast<WebRequestResult>(m_Result.load(std::memory_order_acquire)); }
    float GetDownloadProgress() const;
    float GetUploadProgress() const;
    uint64_t GetDownloadedBytes() const;
    uint64_t GetUploadedBytes() const;
    // The responses, one per send (the last is the final one); read them once the request is done.
    size_t GetResponseCount() const { return m_Responses.size(); }
    const StatusHelper& GetResponse(size_t index) const { return *m_Responses[index]; }
    const RedirectHelper& GetRedirects() const { return m_Redirects; }

    // An asynchronous transport hands its result back through this, from its own thread.
    void TransportCompleted(WebRequestResult result);

protected:
    // The transport for the URL: local files, or the URL session.
    virtual TevraWebRequestTransport* CreateTransport();

private:
    typedef void (*Step)(TevraWebRequest& request);

    // The result rule: a code is kept only while no error is stored.
    void StoreResult(int32_t code);
    bool HasError() const { return GetResult() >= 2; }
    void ScheduleRunner();
    static void Runner(void* self);
    static void PrepareStep(TevraWebRequest& request);
    static void SendStep(TevraWebRequest& request);
    static void FinishStep(TevraWebRequest& request);
    static void FinalizeStep(TevraWebRequest& request);
    static void RedirectMethodStep(TevraWebRequest& request);
    static void MainThreadCompletion(void* self);
    static void ResolveRedirect(void* self);
    WebRequestResult ProcessResponse();
    void CopyTransportStatus();

    std::atomic<uint32_t> m_ReferenceCount{1};
    std::atomic<TevraWebRequestTransport*> m_Transport{nullptr};
    RedirectHelper m_Redirects;
    HeaderHelper m_RequestHeaders;
    std::vector<std::unique_ptr<StatusHelper>> m_Responses;
    DownloadHandler* m_DownloadHandler = nullptr;
    UploadHandler* m_UploadHandler = nullptr;
    CertificateHandler* m_CertificateHandler = nullptr;
    core::string m_URL;
    WebRequestMethod m_Method = kWebRequestMethodGet;
    core::string m_CustomMethod;
    std::atomic<int64_t> m_Result{0};
    std::atomic<uint32_t> m_State{kWebRequestStateCreated};
    std::vector<Step> m_Steps;
    Mutex m_StepMutex;
    JobFence m_RunnerFence;
    uint64_t m_TimeoutMilliseconds = 0;
    bool m_ChunkedTransfer = false;
};

// An object the manager polls once per frame until it reports that it is done.
class TevraWebRequestPendingObject
{
public:
    virtual ~TevraWebRequestPendingObject() = default;
    virtual bool IsDone() const = 0;
};

class TevraWebRequestManager
{
public:
    // The frame's poll: drops every pending object that is done. The caller keeps ownership.
    void Update();
    void AddPendingObject(TevraWebRequestPendingObject* object);
    size_t GetPendingObjectCount();

    // Null until the manager is initialised.
    TevraWebRequest* CreateRequest();
    void RegisterRequest(TevraWebRequest* request);
    void UnregisterRequest(TevraWebRequest* request);
    void Initialize() { m_Initialized.store(true, std::memory_order_release); }
    bool IsInitialized() const { return m_Initialized.load(std::memory_order_acquire); }
    // Aborts every running request, then stops creating new ones.
    void Shutdown();
    size_t GetLiveRequestCount();

private:
    std::vector<TevraWebRequestPendingObject*> m_Pending;
    Mutex m_PendingMutex;
    std::atomic<bool> m_Initialized{false};
    Mutex m_LiveMutex;
    std::vector<TevraWebRequest*> m_Live;
};

TevraWebRequestManager& GetTevraWebRequestManager();
