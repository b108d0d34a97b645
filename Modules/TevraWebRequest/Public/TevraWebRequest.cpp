/*
 * Carries a request from Begin to a final state on background jobs. Begin stacks the steps and
 * schedules Runner, which pops and runs them under m_StepMutex until the stack is empty or a null
 * entry makes it leave. TransportCompleted, ResolveRedirect or MainThreadCompletion then schedules
 * another Runner, which goes on from there. Steps report through m_Result, where the first code of
 * 2 or above stays, and FinalizeStep turns that code into the state the owner polls. The manager
 * keeps plain pointers to the live requests so that Shutdown can abort the running ones.
 */
#include "Modules/TevraWebRequest/Public/TevraWebRequest.h"
#include <algorithm>
#include <cstring>
#include "Modules/TevraWebRequest/Public/CertificateHandler.h"
#include "Modules/TevraWebRequest/Public/DownloadHandler.h"
#include "Modules/TevraWebRequest/Public/TransportVFS.h"
#include "Modules/TevraWebRequest/Public/UploadHandler.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/BuildInfo.h"

namespace
{
std::atomic<WebRequestRedirectResolver> s_WebRequestRedirectResolver{nullptr};

bool WebRequestStartsWithIgnoringCase(const core::string& text, const char* prefix)
{
    const size_t length = strlen(prefix);
    return text.size() >= length && strncasecmp(text.c_str(), prefix, length) == 0;
}
} // namespace

namespace
{
std::atomic<URLSessionTransportFactory> s_URLSessionTransportFactory{nullptr};
} // namespace

void SetURLSessionTransportFactory(URLSessionTransportFactory factory)
{
    s_URLSessionTransportFactory.store(factory, std::memory_order_release);
}

TevraWebRequestTransport* CreateURLSessionTransport()
{
    // Read once into a local, so the pointer tested is the one called even if another thread
    // replaces it. A null transport makes PrepareStep end the request with
    // kWebRequestErrorUnknown.
    URLSessionTransportFactory factory = s_URLSessionTransportFactory.load(std::memory_order_acquire);
    FAIL_IF_V(factory == nullptr, nullptr, "Web requests over the network need the URL session, which is not installed");
    return factory();
}

void SetWebRequestRedirectResolver(WebRequestRedirectResolver resolver)
{
    s_WebRequestRedirectResolver.store(resolver, std::memory_order_release);
}

TevraWebRequest::TevraWebRequest() = default;

TevraWebRequest::~TevraWebRequest()
{
    // Unregistering comes first: Shutdown reads requests through the manager's list under the
    // list's mutex, so no member may go before this request has left it.
    GetTevraWebRequestManager().UnregisterRequest(this);
    if (m_UploadHandler != nullptr)
        m_UploadHandler->Release();
    if (m_DownloadHandler != nullptr)
        m_DownloadHandler->Release();
    if (m_CertificateHandler != nullptr)
        m_CertificateHandler->Release();
    TevraWebRequestTransport* transport = m_Transport.exchange(nullptr, std::memory_order_acq_rel);
    if (transport != nullptr)
        TEVRA_DELETE(transport, kMemWebRequest);
}

void TevraWebRequest::Release()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The count is zero by now, so TryAddReference refuses. The abort also reaches the download
    // handler of a request that was never sent.
    Abort();
    TEVRA_DELETE(this, kMemWebRequest);
}

WebRequestResult TevraWebRequest::SetDownloadHandler(DownloadHandler* handler)
{
    if (GetState() != kWebRequestStateCreated)
        return kWebRequestErrorCannotModifyRequest;
    // The new reference is taken before the old one is dropped: setting the same handler again
    // could otherwise let its count fall to zero in between. Null just clears the slot. The other
    // two setters keep this order.
    if (handler != nullptr)
        handler->AddReference();
    if (m_DownloadHandler != nullptr)
        m_DownloadHandler->Release();
    m_DownloadHandler = handler;
    return kWebRequestOK;
}

WebRequestResult TevraWebRequest::SetUploadHandler(UploadHandler* handler)
{
    if (GetState() != kWebRequestStateCreated)
        return kWebRequestErrorCannotModifyRequest;
    if (handler != nullptr)
        handler->AddReference();
    if (m_UploadHandler != nullptr)
        m_UploadHandler->Release();
    m_UploadHandler = handler;
    return kWebRequestOK;
}

WebRequestResult TevraWebRequest::SetCertificateHandler(CertificateHandler* handler)
{
    if (GetState() != kWebRequestStateCreated)
        return kWebRequestErrorCannotModifyRequest;
    if (handler != nullptr)
        handler->Retain();
    if (m_CertificateHandler != nullptr)
        m_CertificateHandler->Release();
    m_CertificateHandler = handler;
    return kWebRequestOK;
}

// With 17 stored by Abort, a transport's later 0 changes nothing. A failed exchange reloads stored
// and the loop tests it again, because Abort may write from another thread at the same time.
void TevraWebRequest::StoreResult(int32_t code)
{
    int64_t stored = m_Result.load(std::memory_order_acquire);
    while (stored == 0 || stored == 1)
    {
        if (m_Result.compare_exchange_weak(stored, code, std::memory_order_acq_rel))
            return;
    }
}

TevraWebRequestTransport* TevraWebRequest::CreateTransport()
{
    if (TransportVFS::IsLocalFileURL(m_URL.c_str()))
        return TEVRA_NEW(TransportVFS, kMemWebRequest)();
    return CreateURLSessionTransport();
}

WebRequestResult TevraWebRequest::Begin()
{
    if (GetState() != kWebRequestStateCreated)
        return kWebRequestErrorAlreadySent;
    // A request aborted before Begin ends here: the state goes to kWebRequestStateError, no step
    // runs and no reference is taken.
    if (HasError())
    {
        m_State.store(GetResult() == kWebRequestErrorHTTPError ? kWebRequestStateHTTPError : kWebRequestStateError,
                      std::memory_order_release);
        return GetResult();
    }
    // The runner fence is written under the step mutex, as every later scheduling does: the
    // runner scheduled here may reach an asynchronous transport whose completion schedules the
    // next runner before this call has stored the first one's fence.
    Mutex::AutoLock lock(m_StepMutex);
    // The stack is popped from the back, so PrepareStep runs first, then SendStep. FinishStep
    // stays at the bottom while redirects push more sends above it.
    m_Steps.push_back(&FinishStep);
    m_Steps.push_back(&SendStep);
    m_Steps.push_back(&PrepareStep);
    m_State.store(kWebRequestStateRunning, std::memory_order_release);
    // This reference belongs to the chain of runners, not to a single one; the Runner that empties
    // the stack releases it.
    AddReference();
    ScheduleRunner();
    return kWebRequestOK;
}

// Call with m_StepMutex held. Without a queue, Runner takes the same mutex again on this thread,
// so this path relies on Mutex being re-entrant.
void TevraWebRequest::ScheduleRunner()
{
    BackgroundJobQueue* queue = GetBackgroundJobQueue();
    if (queue == nullptr)
    {
        // Without the job system the steps run on the calling thread.
        Runner(this);
        return;
    }
    m_RunnerFence = queue->ScheduleJob(&Runner, this);
}

// The mutex is held across the steps, so a completion on another thread cannot schedule the next
// runner until this one has popped its null entry and left. A null entry uses up one runner, and
// another must be scheduled to go past it.
void TevraWebRequest::Runner(void* self)
{
    TevraWebRequest& request = *static_cast<TevraWebRequest*>(self);
    bool finished = false;
    {
        Mutex::AutoLock lock(request.m_StepMutex);
        while (!request.m_Steps.empty())
        {
            Step step = request.m_Steps.back();
            request.m_Steps.pop_back();
            // A null entry: the runner waits for a transport or a main-thread job.
            if (step == nullptr)
                return;
            step(request);
        }
        finished = true;
    }
    // Released after the lock's scope has ended, as this may be the last reference and the mutex
    // is a member of the request.
    if (finished)
        request.Release();
}

// Runs once per request: a redirect goes back to SendStep, so the headers and the transport set up
// here serve the later sends too.
void TevraWebRequest::PrepareStep(TevraWebRequest& request)
{
    if (request.HasError())
        return;
    if (request.m_UploadHandler != nullptr)
    {
        request.m_UploadHandler->Rewind();
        if (request.m_RequestHeaders.Find("Content-Type") == nullptr)
        {
            const core::string& type = request.m_UploadHandler->GetContentType();
            request.m_RequestHeaders.Set(core::string("Content-Type"),
                                         type.empty() ? core::string("application/octet-stream") : type, true);
        }
    }
    request.m_RequestHeaders.Set("X-Tevra-Version", kEngineVersionText, true);
    if (request.HasError())
        return;
    if (request.m_DownloadHandler != nullptr)
    {
        // A failed start does not end the step. The code is stored, the transport is still created
        // and then aborted, SendStep returns early and FinishStep calls OnAbort.
        const int32_t started = request.m_DownloadHandler->Start();
        if (started != 0)
            request.StoreResult(started);
    }
    TevraWebRequestTransport* transport = request.m_Transport.load(std::memory_order_acquire);
    if (transport == nullptr)
    {
        transport = request.CreateTransport();
        request.m_Transport.store(transport, std::memory_order_release);
    }
    if (transport == nullptr)
    {
        request.StoreResult(kWebRequestErrorUnknown);
        return;
    }
    // An Abort from another thread that came before the transport was stored found none to stop,
    // so its code is looked for here and passed on.
    if (request.HasError())
        transport->Abort();
    request.StoreResult(transport->GetResult());
}

void TevraWebRequest::CopyTransportStatus()
{
    TevraWebRequestTransport* transport = m_Transport.load(std::memory_order_acquire);
    if (!m_Responses.empty() && transport != nullptr)
        m_Responses.back()->SetStatus(transport->GetResponseStatus());
}

void TevraWebRequest::SendStep(TevraWebRequest& request)
{
    TevraWebRequestTransport* transport = request.m_Transport.load(std::memory_order_acquire);
    if (transport == nullptr || request.GetResult() != kWebRequestOK)
        return;
    const StatusHelper* last = request.m_Responses.empty() ? nullptr : request.m_Responses.back().get();
    if (last != nullptr && last->IsFinal())
        return;
    // The body goes again only to the first send and after a 307; after 301, 302, 303 and 308 it
    // is not sent again.
    const bool sendBody = last == nullptr || !last->IsRedirectToFollow() || last->GetStatus() == 307;
    if (request.m_UploadHandler != nullptr)
        request.m_UploadHandler->Rewind();
    // Added before the send, as the record points to it. The vector holds pointers, so growing it
    // on a later redirect does not move a response already handed out.
    request.m_Responses.push_back(std::make_unique<StatusHelper>());
    TransportRecord record;
    record.url = request.m_URL;
    record.timeoutMilliseconds = request.m_TimeoutMilliseconds;
    record.method = request.m_Method;
    record.customMethod = request.m_CustomMethod;
    record.chunkedTransfer = request.m_ChunkedTransfer;
    record.requestHeaders = &request.m_RequestHeaders;
    record.uploadHandler = sendBody ? request.m_UploadHandler : nullptr;
    record.downloadHandler = request.m_DownloadHandler;
    record.certificateHandler = request.m_CertificateHandler;
    record.response = request.m_Responses.back().get();
    record.request = &request;
    const WebRequestResult sent = transport->Send(record);
    const bool synchronous = transport->IsSynchronous();
    request.StoreResult(sent);
    // A synchronous transport has finished, so an error stored meanwhile by Abort counts as well.
    // An asynchronous one that accepted the send is still to report through TransportCompleted, so
    // the runner must wait for it even when an error is stored.
    const int32_t effective = synchronous ? request.GetResult() : sent;
    if (effective >= 2)
    {
        request.CopyTransportStatus();
        return;
    }
    if (!synchronous)
    {
        request.m_Steps.push_back(nullptr);
        return;
    }
    request.StoreResult(request.ProcessResponse());
}

// Call once per asynchronous send that was accepted: it schedules the runner that goes on after
// SendStep's null entry. After an Abort the stored error stays and no redirect is followed.
void TevraWebRequest::TransportCompleted(WebRequestResult result)
{
    // Without a job queue the runner runs here and may end the request; its owner may then drop
    // the last reference as soon as it sees the final state. This call keeps a reference of its
    // own until the step mutex is unlocked.
    AddReference();
    {
        Mutex::AutoLock lock(m_StepMutex);
        StoreResult(result);
        if (HasError())
            CopyTransportStatus();
        else
            StoreResult(ProcessResponse());
        ScheduleRunner();
    }
    Release();
}

// Needs m_StepMutex held, as it pushes steps. The caller stores the returned code; for a redirect
// that is kWebRequestOK once the next send is on the stack.
WebRequestResult TevraWebRequest::ProcessResponse()
{
    TevraWebRequestTransport* transport = m_Transport.load(std::memory_order_acquire);
    if (transport == nullptr || m_Responses.empty())
        return kWebRequestErrorUnknown;
    StatusHelper& response = *m_Responses.back();
    response.SetStatus(transport->GetResponseStatus());
    if (!response.IsRedirectToFollow())
        return transport->GetFinalResult();
    const WebRequestResult counted = m_Redirects.CountRedirect(response.GetStatus());
    if (counted != kWebRequestOK)
        return counted;
    // Checked here because ResolveRedirect uses the header without testing it for null.
    if (response.GetHeaders().Find("Location") == nullptr)
        return kWebRequestErrorNoRedirectLocation;
    // These pop in reverse: null, RedirectMethodStep, SendStep. Two runners meet them: the one
    // running now or scheduled by TransportCompleted, and the one from ResolveRedirect. Whichever
    // comes first leaves at the null entry, and the other goes on.
    m_Steps.push_back(&SendStep);
    m_Steps.push_back(&RedirectMethodStep);
    m_Steps.push_back(nullptr);
    // The target is resolved off the step mutex, while the runner waits at the null entry.
    AddReference();
    BackgroundJobQueue* queue = GetBackgroundJobQueue();
    if (queue != nullptr)
        queue->ScheduleJob(&ResolveRedirect, this);
    else
        ResolveRedirect(this);
    return kWebRequestOK;
}

// Works on copies of the location and the URL so that this function need not hold the mutex during
// the resolver's call. The last line releases the reference taken in ProcessResponse.
void TevraWebRequest::ResolveRedirect(void* self)
{
    TevraWebRequest& request = *static_cast<TevraWebRequest*>(self);
    core::string location;
    core::string url;
    {
        Mutex::AutoLock lock(request.m_StepMutex);
        location = *request.m_Responses.back()->GetHeaders().Find("Location");
        url = request.m_URL;
    }
    core::string target;
    WebRequestRedirectResolver resolver = s_WebRequestRedirectResolver.load(std::memory_order_acquire);
    if (resolver == nullptr || !resolver(url, location, target))
    {
        TEVRA_LOG_ERROR("TevraWebRequest redirect failed: the location '%s' could not be resolved against '%s'",
                        location.c_str(), url.c_str());
        target.clear();
    }
    {
        Mutex::AutoLock lock(request.m_StepMutex);
        // A secure request never continues in the clear.
        if (WebRequestStartsWithIgnoringCase(url, "https:") && WebRequestStartsWithIgnoringCase(target, "http:"))
        {
            TEVRA_LOG_ERROR("TevraWebRequest redirect refused: '%s' would leave a secure connection for '%s'",
                            url.c_str(), target.c_str());
            request.StoreResult(kWebRequestErrorSSLCannotConnect);
        }
        // After a refusal the stored error makes SendStep return before it uses this URL. The
        // runner is scheduled all the same, because FinishStep still has to run.
        request.m_URL = target;
        request.ScheduleRunner();
    }
    request.Release();
}

// Must run before the next SendStep, while the transport still holds the redirect's status. A POST
// answered by 302 goes on as a GET, and SendStep leaves its body out because the status is not
// 307.
void TevraWebRequest::RedirectMethodStep(TevraWebRequest& request)
{
    TevraWebRequestTransport* transport = request.m_Transport.load(std::memory_order_acquire);
    if (transport == nullptr)
        return;
    const int64_t status = transport->GetResponseStatus();
    if (status == 302 || status == 303)
    {
        request.m_Method = kWebRequestMethodGet;
        if (request.m_DownloadHandler == nullptr)
            TEVRA_LOG_WARNING("Redirect to %s expects a GET, but DownloadHandler is not set", request.m_URL.c_str());
    }
    request.StoreResult(transport->GetFinalResult());
}

void TevraWebRequest::FinishStep(TevraWebRequest& request)
{
    TevraWebRequestTransport* transport = request.m_Transport.load(std::memory_order_acquire);
    if (transport != nullptr)
    {
        if (!request.HasError())
            transport->CancelNativeTransfer();
        transport->ReleaseNativeRequest();
    }
    DownloadHandler* handler = request.m_DownloadHandler;
    if (handler != nullptr)
    {
        // The handler may still be at work, so it is polled until idle before it is completed or
        // aborted. The step mutex stays held meanwhile.
        while (handler->IsBusy())
            Thread::Sleep(0.01);
        if (request.HasError())
            handler->OnAbort();
        else
        {
            handler->PrepareCompletion();
            BackgroundJobQueue* queue = GetBackgroundJobQueue();
            if (handler->NeedsMainThreadCompletion() && queue != nullptr)
            {
                // The runner leaves at the null entry without giving up its reference, which keeps
                // the request alive until the main thread has completed the content and scheduled
                // the runner for FinalizeStep.
                request.m_Steps.push_back(&FinalizeStep);
                request.m_Steps.push_back(nullptr);
                queue->QueueMainThreadCallback(&MainThreadCompletion, &request);
                return;
            }
            handler->CompleteContent();
        }
    }
    FinalizeStep(request);
}

void TevraWebRequest::MainThreadCompletion(void* self)
{
    TevraWebRequest& request = *static_cast<TevraWebRequest*>(self);
    request.m_DownloadHandler->CompleteContent();
    // As for a transport's completion: the request outlives the unlock.
    request.AddReference();
    {
        Mutex::AutoLock lock(request.m_StepMutex);
        request.ScheduleRunner();
    }
    request.Release();
}

// The handler's final result can still turn a good request into a failed one, so it is stored
// before the state is chosen. The state is written last, with release order, so an owner that sees
// a done state through GetState also sees the responses and the result.
void TevraWebRequest::FinalizeStep(TevraWebRequest& request)
{
    if (request.m_DownloadHandler != nullptr)
        request.StoreResult(request.m_DownloadHandler->GetFinalResult());
    const WebRequestResult result = request.GetResult();
    request.m_State.store(result == kWebRequestOK || result == 1 ? kWebRequestStateDone
                          : result == kWebRequestErrorHTTPError ? kWebRequestStateHTTPError
                                                                : kWebRequestStateError,
                          std::memory_order_release);
}

// Takes no step mutex, so it does not wait for a step in progress. A running request is not
// finished by this call; it reaches its final state once FinalizeStep has run.
void TevraWebRequest::Abort()
{
    const uint32_t state = GetState();
    int64_t old = m_Result.load(std::memory_order_acquire);
    if (old == 0 || old == 1)
    {
        int64_t expected = old;
        m_Result.compare_exchange_strong(expected, kWebRequestErrorAborted, std::memory_order_acq_rel);
    }
    if (state == kWebRequestStateRunning)
    {
        if (TevraWebRequestTransport* transport = m_Transport.load(std::memory_order_acquire))
            transport->Abort();
    }
    else if (state != kWebRequestStateCreated)
        return;
    // old is the code from before this call, so a second Abort does not call OnAbort again.
    if (old != kWebRequestErrorAborted && m_DownloadHandler != nullptr)
        m_DownloadHandler->OnAbort();
}

// A finished request answers 1 even if it failed or has no handler; before that, no handler means
// 0.
float TevraWebRequest::GetDownloadProgress() const
{
    if (IsDoneState(GetState()))
        return 1.0f;
    return m_DownloadHandler != nullptr ? m_DownloadHandler->GetProgress() : 0.0f;
}

float TevraWebRequest::GetUploadProgress() const
{
    if (IsDoneState(GetState()))
        return 1.0f;
    return m_UploadHandler != nullptr ? m_UploadHandler->GetProgress() : 0.0f;
}

uint64_t TevraWebRequest::GetDownloadedBytes() const
{
    return m_DownloadHandler != nullptr ? m_DownloadHandler->GetReceivedBytes() : 0;
}

uint64_t TevraWebRequest::GetUploadedBytes() const
{
    return m_UploadHandler != nullptr ? m_UploadHandler->GetBytesSent() : 0;
}

// The caller owns the single reference the request starts with and gives it up through Release;
// the manager's list holds none.
TevraWebRequest* TevraWebRequestManager::CreateRequest()
{
    if (!IsInitialized())
        return nullptr;
    TevraWebRequest* request = TEVRA_NEW(TevraWebRequest, kMemWebRequest)();
    RegisterRequest(request);
    return request;
}

void TevraWebRequestManager::RegisterRequest(TevraWebRequest* request)
{
    FAIL_IF(!IsInitialized(), "Cannot create web request without initializing the system");
    Mutex::AutoLock lock(m_LiveMutex);
    m_Live.push_back(request);
}

// A request that is not in the list is ignored. The last entry fills the gap, so order is not
// kept: removing A from A, B, C leaves C, B.
void TevraWebRequestManager::UnregisterRequest(TevraWebRequest* request)
{
    Mutex::AutoLock lock(m_LiveMutex);
    std::vector<TevraWebRequest*>::iterator found = std::find(m_Live.begin(), m_Live.end(), request);
    if (found == m_Live.end())
        return;
    *found = m_Live.back();
    m_Live.pop_back();
}

size_t TevraWebRequestManager::GetLiveRequestCount()
{
    Mutex::AutoLock lock(m_LiveMutex);
    return m_Live.size();
}

void TevraWebRequestManager::Shutdown()
{
    if (!IsInitialized())
        return;
    // References to the running requests are taken under the mutex and the requests aborted
    // outside it: an abort can end a request, whose destructor takes the mutex to unregister.
    std::vector<TevraWebRequest*> running;
    {
        Mutex::AutoLock lock(m_LiveMutex);
        for (TevraWebRequest* request : m_Live)
        {
            // TryAddReference refuses a request whose count is already zero and whose destructor
            // may be waiting for this mutex. Requests not yet begun are passed over.
            if (request->GetState() == kWebRequestStateRunning && request->TryAddReference())
                running.push_back(request);
        }
    }
    for (TevraWebRequest* request : running)
    {
        request->Abort();
        request->Release();
    }
    m_Initialized.store(false, std::memory_order_release);
}

// IsDone is called with the pending mutex held. An object is dropped here, not deleted, and must
// stay alive until then.
void TevraWebRequestManager::Update()
{
    Mutex::AutoLock lock(m_PendingMutex);
    m_Pending.erase(std::remove_if(m_Pending.begin(), m_Pending.end(),
                                   [](const TevraWebRequestPendingObject* object) { return object->IsDone(); }),
                    m_Pending.end());
}

void TevraWebRequestManager::AddPendingObject(TevraWebRequestPendingObject* object)
{
    FAIL_IF(object == nullptr, "A pending web request object is null");
    Mutex::AutoLock lock(m_PendingMutex);
    m_Pending.push_back(object);
}

size_t TevraWebRequestManager::GetPendingObjectCount()
{
    Mutex::AutoLock lock(m_PendingMutex);
    return m_Pending.size();
}

TevraWebRequestManager& GetTevraWebRequestManager()
{
    static TevraWebRequestManager manager;
    return manager;
}
