/*
 * Carries the engine's web requests over one process-wide NSURLSession. WebRequestCreate wraps a
 * request in a handle, WebRequestStart enters it in a shared table and starts its task, and the
 * session's callbacks then travel through Report to the transport. WebRequestDestroy cuts the
 * transport off, cancels the task and gives up the table's and the handle's references. A request
 * that has completed stays in the table until then, so a created handle needs its
 * WebRequestDestroy.
 */
#include "Classes/WebRequestTransportShell.h"
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <thread>
#include <memory>
#include <mutex>
#include <vector>
#include "Modules/TevraWebRequest/Public/StatusHelper.h"
#include "Modules/TevraWebRequest/Public/TransportiPhone.h"
#include "Platform/Foundation/NSURLSession.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// One native request: what the transport asked for, and the task running it. A report reaches
// the transport only while the request is attached; detaching waits for a report in flight on
// another thread, so that none arrives after destroy. Reports are not made under the lock: a
// report may run the request's steps, which may destroy this native request.
class TevraURLRequest : public NSURLSessionDelegate
{
public:
    TevraURLRequest(TransportiPhone* transport, const char* method, const NativeWebRequestHeaders& headers,
                    const char* url)
        : m_Transport(transport)
    {
        m_Request.method = method;
        m_Request.url = url;
        for (const auto& header : headers)
            m_Request.headers.emplace_back(header.first.c_str(), header.second.c_str());
    }

    NSURLSessionRequest& GetRequest() { return m_Request; }
    // Zero means that no task has been started; the value is not reset when a task completes.
    void SetTaskIdentifier(uint64_t identifier) { m_TaskIdentifier.store(identifier, std::memory_order_release); }
    uint64_t GetTaskIdentifier() const { return m_TaskIdentifier.load(std::memory_order_acquire); }
    void SetWantsCertificateCallback(bool wants) { m_WantsCertificate = wants; }

    // Clears the transport under the lock, so that reports starting later return at once, then
    // waits for those already past that check. Once it has returned on a thread that is not itself
    // reporting, the transport may be freed.
    void Detach()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Transport = nullptr;
        // The reporting thread itself may be the one destroying the request.
        if (m_InFlight != 0 && m_ReportingThread == std::this_thread::get_id())
            return;
        m_Idle.wait(lock, [this] { return m_InFlight == 0; });
    }

    void DidReceiveResponse(int status, const NSURLHeaderList& headers, int64_t expectedLength) override
    {
        bool hasLocation = false;
        for (const auto& header : headers)
            hasLocation = hasLocation || HeaderNamesEqual(header.first.c_str(), "Location");
        // Starts at 0 and never shrinks: an expected length of -1 is passed on as 0.
        m_EstimatedLength = std::max(m_EstimatedLength, expectedLength);
        // A redirect the platform would follow: reported, not followed; the task's data and its
        // completion are not reported.
        const bool followed = status != 300 && StatusHelper::IsRedirectStatus(status) && hasLocation;
        const int64_t estimate = m_EstimatedLength;
        // The transport gets the status, then the headers, then the response. The redirect flag
        // goes up before ReceiveResponse, which may run further steps of the request. A 302 with a
        // Location header raises it; a 302 without one, or any 300, is delivered as an ordinary
        // response with its body.
        Report([&](TransportiPhone& transport) {
            transport.ReceiveStatusCode(status);
            for (const auto& header : headers)
                transport.ReceiveHeader(header.first.c_str(), header.second.c_str());
            if (followed)
                m_Redirecting.store(true, std::memory_order_release);
            transport.ReceiveResponse(estimate);
        });
    }

    void DidReceiveData(const uint8_t* data, size_t size) override
    {
        if (m_Redirecting.load(std::memory_order_acquire))
            return;
        const int64_t estimate = m_EstimatedLength;
        Report([&](TransportiPhone& transport) { transport.ReceiveData(data, size, estimate); });
    }

    bool ShouldAcceptServerTrust(const std::vector<uint8_t>& leaf, bool chainTrusted) override
    {
        // Without a certificate handler the platform's evaluation decides.
        if (!m_WantsCertificate)
            return chainTrusted;
        // With a handler its answer replaces chainTrusted altogether. If the request is already
        // detached, the handler is not asked and the answer stays false.
        bool accepted = false;
        Report([&](TransportiPhone& transport) { accepted = transport.ValidateCertificate(leaf); });
        return accepted;
    }

    void DidComplete(int errorCode) override
    {
        if (m_Redirecting.load(std::memory_order_acquire))
            return;
        // Complete follows ReceiveError as well, so the transport sees the same final call for
        // failure and success.
        Report([&](TransportiPhone& transport) {
            if (errorCode != 0)
                transport.ReceiveError(errorCode);
            transport.Complete();
        });
    }

    // The body, pulled from the transport in pieces of up to 1024 bytes.
    size_t PullBody(uint8_t* buffer, size_t size)
    {
        // Stays 0 when the transport has no bytes to give or is detached. A 4096-byte buffer asks
        // for 1024 bytes, a 300-byte one for 300.
        size_t count = 0;
        Report([&](TransportiPhone& transport) {
            count = transport.GetUploadData(buffer, std::min<size_t>(size, 1024));
            if (count != 0)
                transport.UploadDataSent(count);
        });
        return count;
    }

private:
    // Runs the function on the transport, or skips it when detached, leaving the caller's captured
    // results at their initial values. The count is raised in the same locked section that reads
    // the pointer, so Detach either prevents the report or sees it and waits.
    template <class Function>
    void Report(const Function& function)
    {
        TransportiPhone* transport = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            transport = m_Transport;
            if (transport == nullptr)
                return;
            ++m_InFlight;
            m_ReportingThread = std::this_thread::get_id();
        }
        function(*transport);
        // The function may have destroyed the handle, yet the mutex and the count are used again
        // here: whoever delivers a report must hold the request until it returns.
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (--m_InFlight == 0)
            m_Idle.notify_all();
    }

    std::mutex m_Mutex;
    std::condition_variable m_Idle;
    TransportiPhone* m_Transport;
    int m_InFlight = 0;
    // The thread that entered Report last; Detach consults it only while m_InFlight is not 0.
    std::thread::id m_ReportingThread;
    NSURLSessionRequest m_Request;
    std::atomic<uint64_t> m_TaskIdentifier{0};
    int64_t m_EstimatedLength = 0;
    // Not atomic: written before the task starts and only read afterwards.
    bool m_WantsCertificate = false;
    std::atomic<bool> m_Redirecting{false};
};

std::atomic<WebRequestShellResolver> s_WebRequestShellResolver{nullptr};

bool WebRequestShellResolve(const std::string& host, uint16_t port, std::vector<sockaddr_storage>& addresses)
{
    // Loaded once, so that the test and the call use the same pointer; a resolver set later serves
    // the next lookup.
    WebRequestShellResolver resolver = s_WebRequestShellResolver.load(std::memory_order_acquire);
    return resolver != nullptr ? resolver(host, port, addresses) : NSURLSession::ResolveWithSystem(host, port, addresses);
}

struct WebRequestShellState
{
    NSURLSession session{&WebRequestShellResolve};
    std::mutex tableMutex;
    std::vector<std::shared_ptr<TevraURLRequest>> table;
};

WebRequestShellState& GetWebRequestShellState()
{
    // Never deleted, so task threads still running during static destruction do not find the
    // session or the table destroyed.
    static WebRequestShellState* state = new WebRequestShellState();
    return *state;
}

// Handles held by the transport: the request stays alive while the transport or the table has it.
struct WebRequestShellHandle
{
    std::shared_ptr<TevraURLRequest> request;
};

TevraWebRequestTransport* CreateTransportiPhone()
{
    return TEVRA_NEW(TransportiPhone, kMemWebRequest)();
}

const NativeWebRequestEntries kWebRequestShellEntries = {&WebRequestCreate, &WebRequestStart, &WebRequestDestroy,
                                                         &WebRequestCancel};
} // namespace

void SetWebRequestShellResolver(WebRequestShellResolver resolver)
{
    s_WebRequestShellResolver.store(resolver, std::memory_order_release);
}

void InstallWebRequestTransportShell()
{
    SetNativeWebRequestEntries(&kWebRequestShellEntries);
    SetURLSessionTransportFactory(&CreateTransportiPhone);
}

void JoinWebRequestTransportShellTasks()
{
    GetWebRequestShellState().session.CancelAndJoinTasks();
}

void* WebRequestCreate(TransportiPhone* transport, const char* method, const NativeWebRequestHeaders& headers,
                       const char* url)
{
    if (transport == nullptr || method == nullptr || url == nullptr)
        return nullptr;
    WebRequestShellHandle* handle = TEVRA_NEW(WebRequestShellHandle, kMemWebRequest)();
    handle->request = std::make_shared<TevraURLRequest>(transport, method, headers, url);
    return handle;
}

// Call once per handle: a second call would add another table entry and overwrite the identifier,
// putting the first task out of reach of WebRequestCancel.
void WebRequestStart(void* native, bool hasBody, uint64_t timeoutSeconds, bool wantCertificateCallback)
{
    WebRequestShellHandle* handle = static_cast<WebRequestShellHandle*>(native);
    if (handle == nullptr)
        return;
    std::shared_ptr<TevraURLRequest> request = handle->request;
    request->SetWantsCertificateCallback(wantCertificateCallback);
    NSURLSessionRequest& description = request->GetRequest();
    // UINT64_MAX becomes 1e12 seconds, over 31,000 years, so in effect no timeout; 30 stays 30.0.
    description.timeoutInterval = timeoutSeconds == UINT64_MAX ? 1e12 : static_cast<double>(timeoutSeconds);
    if (hasBody)
    {
        // The closure is stored in the request's own description, so a shared pointer here would
        // make the request keep itself alive.
        TevraURLRequest* raw = request.get();
        description.bodySource = [raw](uint8_t* buffer, size_t size) { return raw->PullBody(buffer, size); };
    }
    WebRequestShellState& state = GetWebRequestShellState();
    std::lock_guard<std::mutex> lock(state.tableMutex);
    // Entered before the task starts, so the table already holds the request when the first report
    // can come.
    state.table.push_back(request);
    request->SetTaskIdentifier(state.session.StartTask(description, request));
}

void WebRequestDestroy(void* native)
{
    WebRequestShellHandle* handle = static_cast<WebRequestShellHandle*>(native);
    if (handle == nullptr)
        return;
    // Detaching comes before the cancel, so a completion caused by cancelling cannot reach the
    // transport.
    handle->request->Detach();
    // A redirected task is stopped here, silently.
    WebRequestShellState& state = GetWebRequestShellState();
    if (handle->request->GetTaskIdentifier() != 0)
        state.session.CancelTask(handle->request->GetTaskIdentifier());
    {
        std::lock_guard<std::mutex> lock(state.tableMutex);
        state.table.erase(std::remove(state.table.begin(), state.table.end(), handle->request), state.table.end());
    }
    TEVRA_DELETE(handle, kMemWebRequest);
}

// Leaves the transport attached, unlike WebRequestDestroy, so what the session reports about the
// cancelled task still gets through. Before WebRequestStart the identifier is 0 and nothing
// happens.
void WebRequestCancel(void* native)
{
    WebRequestShellHandle* handle = static_cast<WebRequestShellHandle*>(native);
    if (handle == nullptr || handle->request->GetTaskIdentifier() == 0)
        return;
    GetWebRequestShellState().session.CancelTask(handle->request->GetTaskIdentifier());
}
