#pragma once
// The URL session: HTTP/1.1 exchanges over sockets (https through the TLS channel), one
// connection per task, each task on a delegate thread that makes every report for it and runs
// no other task meanwhile (idle delegate threads wait for the next task instead of ending).
// Redirects are reported like any response and never followed; the caller decides. A task
// that hears nothing from its server for its timeout (60 seconds when the request sets none)
// ends with kNSURLErrorTimedOut. Host names go through the session's resolver, which tests
// replace.
//
//   NSURLSession session;
//   session.StartTask(request, delegate);   // reports arrive on the task's thread
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>
#include <sys/socket.h>

// The platform error codes a task completes with (0: none).
enum NSURLErrorCode : int
{
    kNSURLErrorNone = 0,
    kNSURLErrorCancelled = -999,
    kNSURLErrorBadURL = -1000,
    kNSURLErrorTimedOut = -1001,
    kNSURLErrorUnsupportedURL = -1002,
    kNSURLErrorCannotFindHost = -1003,
    kNSURLErrorCannotConnectToHost = -1004,
    kNSURLErrorNetworkConnectionLost = -1005,
    kNSURLErrorBadServerResponse = -1011,
    kNSURLErrorSecureConnectionFailed = -1200,
    kNSURLErrorServerCertificateUntrusted = -1202,
    kCFErrorHTTPParseFailure = 303,
};

using NSURLHeaderList = std::vector<std::pair<std::string, std::string>>;

struct NSURLSessionRequest
{
    std::string method = "GET";
    std::string url;
    NSURLHeaderList headers;
    // Seconds of silence after which the task fails; 0 or less: the default of 60 seconds.
    double timeoutInterval = 0.0;
    // The body, pulled in pieces (up to the size asked, 0 at its end); none when empty. With a
    // "Transfer-Encoding: chunked" header the pieces are sent as chunks, otherwise as they are
    // (the caller's "Content-Length" gives their total).
    std::function<size_t(uint8_t* buffer, size_t size)> bodySource;
};

// Reports of one task, all on its delegate thread, in this order: response, data (any number),
// complete (exactly once). A task that fails before its response reports only complete.
class NSURLSessionDelegate
{
public:
    virtual ~NSURLSessionDelegate() = default;
    // expectedLength: the body's announced length, -1 when unknown.
    virtual void DidReceiveResponse(int status, const NSURLHeaderList& headers, int64_t expectedLength) = 0;
    virtual void DidReceiveData(const uint8_t* data, size_t size) = 0;
    // The body bytes sent so far (after each piece).
    virtual void DidSendBodyData(size_t) {}
    virtual void DidComplete(int errorCode) = 0;
    // https only: the server's leaf certificate (DER) after the chain was checked; chainTrusted
    // tells whether the trust evaluation accepted it. Answer whether to go on; by default, what
    // the evaluation said.
    virtual bool ShouldAcceptServerTrust(const std::vector<uint8_t>& leafCertificate, bool chainTrusted)
    {
        (void)leafCertificate;
        return chainTrusted;
    }
};

class NSURLSession
{
public:
    // The addresses of host for port; false when the host is unknown.
    using Resolver = std::function<bool(const std::string& host, uint16_t port, std::vector<sockaddr_storage>& addresses)>;

    NSURLSession();
    explicit NSURLSession(Resolver resolver);
    // Cancels the running tasks and waits for their threads.
    ~NSURLSession();
    NSURLSession(const NSURLSession&) = delete;
    NSURLSession& operator=(const NSURLSession&) = delete;

    // Starts a task; its identifier (never 0). Every task reports completion, also when its
    // request is refused at once.
    uint64_t StartTask(const NSURLSessionRequest& request, std::shared_ptr<NSURLSessionDelegate> delegate);
    // The task ends with kNSURLErrorCancelled unless it has already completed.
    void CancelTask(uint64_t identifier);
    // Cancels the running tasks and waits for every task's thread, finished ones included (a
    // finished task's thread is otherwise joined when the next task starts). Not from a task's
    // own delegate calls.
    void CancelAndJoinTasks();
    // The CA file the https trust evaluation uses instead of the system bundle (empty: system).
    void SetCAFile(const std::string& path);
    // How many delegate threads wait, idle, for the next task. A thread is idle only once its
    // task's last delegate call has returned.
    size_t GetIdleThreadCount();

    // The resolver of the system (getaddrinfo).
    static bool ResolveWithSystem(const std::string& host, uint16_t port, std::vector<sockaddr_storage>& addresses);

    class Task;
    class DelegateThread;

private:
    // Idle delegate threads kept for the next tasks; more than these end once their task is done.
    static constexpr size_t kMaxIdleThreads = 4;

    void ReapFinishedTasks();
    // A delegate thread done with its task: true when it stays, idle, for another.
    bool TakeIdleThread(DelegateThread& thread);

    Resolver m_Resolver;
    std::mutex m_Mutex;
    std::vector<std::unique_ptr<Task>> m_Tasks;
    std::vector<std::unique_ptr<DelegateThread>> m_Threads;
    std::vector<DelegateThread*> m_IdleThreads;
    uint64_t m_NextIdentifier = 1;
    std::string m_CAFile;
};

// The parts of an http or https URL the session uses; false for anything else.
struct NSURLSessionTarget
{
    bool secure = false;
    std::string host; // without brackets for IPv6
    uint16_t port = 0;
    std::string pathAndQuery;
    bool hostIsIPv6 = false;
};
bool ParseSessionURL(const std::string& url, NSURLSessionTarget& target, int& errorCode);
