/*
 * Runs HTTP and HTTPS requests on reusable threads and reports their progress to a delegate.
 * StartTask creates a Task and gives it to an idle DelegateThread or to a new one; the thread
 * resolves, connects, sends and reads, then offers itself back through TakeIdleThread. The session
 * owns tasks and threads, while the idle list holds bare pointers, so a thread must be off that
 * list before it is destroyed. The session's mutex guards these lists and is released before
 * threads are joined. Finished tasks stay until the next StartTask or CancelAndJoinTasks.
 */
#include "Platform/Foundation/NSURLSession.h"
#include <atomic>
#include <condition_variable>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>
#include "Platform/Foundation/HTTPResponseParser.h"
#include "Platform/Foundation/URLSessionChannel.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

namespace
{
constexpr double kURLSessionDefaultTimeout = 60.0;
constexpr size_t kURLSessionBodyPiece = 1024;
constexpr size_t kURLSessionReadSize = 16384;

bool URLSessionIsTokenChar(unsigned char c)
{
    // The range test comes first: strchr would find the string's own terminator for a zero byte
    // and so match it.
    return c > 0x20 && c < 0x7F && strchr("()<>@,;:\\\"/[]?={}", c) == nullptr;
}

bool URLSessionIsToken(const std::string& text)
{
    if (text.empty())
        return false;
    for (const char c : text)
    {
        if (!URLSessionIsTokenChar(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// Header values may not break the request's lines: no control bytes but tab, and a line
// break only as a fold.
bool URLSessionIsHeaderValue(const std::string& value)
{
    for (size_t i = 0; i < value.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        // In "a\r\n b" the index moves from the CR to the blank, and the loop then goes on with
        // "b". A line break at the very end has no blank after it and is refused below.
        if (c == '\r' && i + 2 < value.size() && value[i + 1] == '\n' && (value[i + 2] == ' ' || value[i + 2] == '\t'))
        {
            i += 2;
            continue;
        }
        if ((c < 0x20 && c != '\t') || c == 0x7F)
            return false;
    }
    return true;
}

bool URLSessionNamesEqual(const std::string& a, const char* b)
{
    // strcasecmp stops at a zero byte, so the length check refuses a name that has more text after
    // one.
    return strcasecmp(a.c_str(), b) == 0 && a.size() == strlen(b);
}

char URLSessionLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

bool ParseSessionURL(const std::string& url, NSURLSessionTarget& target, int& errorCode)
{
    target = NSURLSessionTarget();
    // Set up front so that each plain return below reports a bad URL; only an unsupported scheme
    // or success replaces it.
    errorCode = kNSURLErrorBadURL;
    for (const char c : url)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F)
            return false;
    }
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos)
        return false;
    std::string scheme = url.substr(0, schemeEnd);
    for (char& c : scheme)
        c = URLSessionLower(c);
    if (scheme != "http" && scheme != "https")
    {
        errorCode = kNSURLErrorUnsupportedURL;
        return false;
    }
    target.secure = scheme == "https";
    const size_t authorityStart = schemeEnd + 3;
    size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string::npos)
        authorityEnd = url.size();
    const std::string authority = url.substr(authorityStart, authorityEnd - authorityStart);
    // Credentials in the URL are not sent anywhere.
    if (authority.empty() || authority.find('@') != std::string::npos)
        return false;
    std::string portText;
    // An IPv6 address contains colons itself, so the port is looked for only after the bracket:
    // "[::1]:8080" gives host "::1" and port text "8080". The host is kept without brackets, and
    // SendRequest puts them back.
    if (authority[0] == '[')
    {
        const size_t close = authority.find(']');
        if (close == std::string::npos || close == 1)
            return false;
        target.host = authority.substr(1, close - 1);
        target.hostIsIPv6 = true;
        if (target.host.find_first_not_of("0123456789abcdefABCDEF:.") != std::string::npos)
            return false;
        if (close + 1 < authority.size())
        {
            if (authority[close + 1] != ':')
                return false;
            portText = authority.substr(close + 2);
        }
    }
    else
    {
        const size_t colon = authority.find(':');
        target.host = authority.substr(0, colon);
        if (colon != std::string::npos)
            portText = authority.substr(colon + 1);
        if (target.host.empty() || target.host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                                 "0123456789.-_~") != std::string::npos)
            return false;
    }
    target.port = target.secure ? 443 : 80;
    // An empty port, as in "a.b:", keeps the scheme's default. Five digits at most keep atoi
    // within range; "99999" passes that test and is refused by the limit below.
    if (!portText.empty())
    {
        if (portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const int port = atoi(portText.c_str());
        if (port <= 0 || port > 65535)
            return false;
        target.port = static_cast<uint16_t>(port);
    }
    std::string rest = url.substr(authorityEnd);
    const size_t fragment = rest.find('#');
    if (fragment != std::string::npos)
        rest.resize(fragment);
    if (rest.empty() || rest[0] == '?')
        rest.insert(0, "/");
    target.pathAndQuery = rest;
    errorCode = kNSURLErrorNone;
    return true;
}

// The resolver used when the session is given none. It takes IPv4 and IPv6 addresses alike and
// appends them in the order getaddrinfo lists them.
bool NSURLSession::ResolveWithSystem(const std::string& host, uint16_t port, std::vector<sockaddr_storage>& addresses)
{
    addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    char service[8];
    snprintf(service, sizeof(service), "%u", static_cast<unsigned>(port));
    if (getaddrinfo(host.c_str(), service, &hints, &found) != 0 || found == nullptr)
        return false;
    for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next)
    {
        if (entry->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        sockaddr_storage address;
        memset(&address, 0, sizeof(address));
        memcpy(&address, entry->ai_addr, entry->ai_addrlen);
        addresses.push_back(address);
    }
    freeaddrinfo(found);
    return !addresses.empty();
}

// One request from its checks to its final report. It works on its own copies of the request, the
// resolver and the CA path, so later changes in the session do not reach it. While it runs, other
// threads only signal the cancel and read its identifier or finished flag; the remaining state
// belongs to the delegate thread.
class NSURLSession::Task : HTTPResponseParser::Listener
{
public:
    Task(uint64_t identifier, const NSURLSessionRequest& request, std::shared_ptr<NSURLSessionDelegate> delegate,
         const Resolver& resolver, const std::string& caFile)
        : m_Identifier(identifier), m_Request(request), m_Delegate(std::move(delegate)), m_Resolver(resolver),
          m_CAFile(caFile), m_Channel(m_Cancel)
    {
    }

    // Only once finished: the delegate thread running it is done with it.
    ~Task() override = default;

    void Cancel() { m_Cancel.Signal(); }
    // The release store pairs with the acquire load in IsFinished: a thread that sees the flag
    // also sees all the delegate thread wrote before it, and may then destroy the task.
    void MarkFinished() { m_Finished.store(true, std::memory_order_release); }
    uint64_t GetIdentifier() const { return m_Identifier; }
    bool IsFinished() const { return m_Finished.load(std::memory_order_acquire); }

    // On its delegate thread: the whole exchange and its reports. The task is not touched after
    // it is marked finished.
    void Execute()
    {
        const int error = Run();
        m_Channel.Close();
        // A cancel signalled by now wins over any other result, even over an exchange that ended
        // well.
        m_Delegate->DidComplete(m_Cancel.IsSignaled() ? kNSURLErrorCancelled : error);
        MarkFinished();
    }

private:

    // Checks the whole request before the host is looked up, so an invalid one never opens a
    // connection. The first step that fails ends the exchange, and its code becomes the task's
    // result.
    int Run()
    {
        NSURLSessionTarget target;
        int error = kNSURLErrorNone;
        if (!ParseSessionURL(m_Request.url, target, error))
        {
            TEVRA_LOG_ERROR("URL session: the URL '%s' cannot be requested", m_Request.url.c_str());
            return error;
        }
        if (!URLSessionIsToken(m_Request.method))
        {
            TEVRA_LOG_ERROR("URL session: the method '%s' is not a valid method name", m_Request.method.c_str());
            return kNSURLErrorBadURL;
        }
        for (const auto& header : m_Request.headers)
        {
            if (!URLSessionIsToken(header.first) || !URLSessionIsHeaderValue(header.second))
            {
                TEVRA_LOG_ERROR("URL session: the request header '%s' is not valid; the request is not sent",
                                header.first.c_str());
                return kNSURLErrorBadURL;
            }
        }
        // Zero or a negative interval selects the default. The full value is passed to each
        // channel call; no running total is kept across them.
        m_Timeout = m_Request.timeoutInterval > 0.0 ? m_Request.timeoutInterval : kURLSessionDefaultTimeout;
        // A response to HEAD may state a length yet has no body, so the parser must be told about
        // the method.
        m_Head = URLSessionNamesEqual(m_Request.method, "HEAD");

        std::vector<sockaddr_storage> addresses;
        if (!m_Resolver(target.host, target.port, addresses) || addresses.empty())
            return kNSURLErrorCannotFindHost;
        // The resolver is not given the cancel signal, so a cancel made during the lookup is
        // noticed here, before connecting.
        if (m_Cancel.IsSignaled())
            return kNSURLErrorCancelled;
        error = m_Channel.Connect(addresses, m_Timeout);
        if (error != kNSURLErrorNone)
            return error;
        if (target.secure)
        {
            URLSessionChannel::TrustQuestion question = [this](const std::vector<uint8_t>& leaf, bool trusted) {
                return m_Delegate->ShouldAcceptServerTrust(leaf, trusted);
            };
            error = m_Channel.StartTLS(target.host, m_CAFile, m_Timeout, question);
            if (error != kNSURLErrorNone)
                return error;
        }
        error = SendRequest(target);
        if (error != kNSURLErrorNone)
            return error;
        return ReadResponse();
    }

    // Writes the head, then the body in pieces pulled from bodySource, if there is one. No length
    // header is added here: unless the caller asks for chunked transfer, the body goes out raw and
    // its length must be declared by the caller's own headers.
    int SendRequest(const NSURLSessionTarget& target)
    {
        std::string head = m_Request.method + " " + target.pathAndQuery + " HTTP/1.1\r\n";
        const bool defaultPort = target.port == (target.secure ? 443 : 80);
        std::string host = target.hostIsIPv6 ? "[" + target.host + "]" : target.host;
        // Port 8080 on host "::1" gives "[::1]:8080"; port 443 with https, or 80 with http, is
        // left out.
        if (!defaultPort)
            host += ":" + std::to_string(target.port);
        head += "Host: " + host + "\r\n";
        bool chunked = false;
        for (const auto& header : m_Request.headers)
        {
            // The session owns the connection's own headers.
            if (URLSessionNamesEqual(header.first, "Host") || URLSessionNamesEqual(header.first, "Connection"))
                continue;
            if (URLSessionNamesEqual(header.first, "Transfer-Encoding") && header.second.find("chunked") != std::string::npos)
                chunked = true;
            head += header.first + ": " + header.second + "\r\n";
        }
        head += "Connection: close\r\n\r\n";
        int error = m_Channel.WriteAll(reinterpret_cast<const uint8_t*>(head.data()), head.size(), m_Timeout);
        if (error != kNSURLErrorNone || !m_Request.bodySource)
            return error;
        uint8_t piece[kURLSessionBodyPiece];
        size_t sent = 0;
        for (;;)
        {
            const size_t count = m_Request.bodySource(piece, sizeof(piece));
            // A count larger than the buffer cannot be real data, and using it would read past the
            // end of piece.
            if (count > sizeof(piece))
                return kNSURLErrorBadURL;
            if (chunked)
            {
                // The size line is hexadecimal: 1024 bytes go out as "400", the data, then a line
                // break. A count of 0 writes "0" and an empty line, which ends a chunked body.
                char size[24];
                snprintf(size, sizeof(size), "%zx\r\n", count);
                error = m_Channel.WriteAll(reinterpret_cast<const uint8_t*>(size), strlen(size), m_Timeout);
                if (error == kNSURLErrorNone && count != 0)
                    error = m_Channel.WriteAll(piece, count, m_Timeout);
                if (error == kNSURLErrorNone)
                    error = m_Channel.WriteAll(reinterpret_cast<const uint8_t*>("\r\n"), 2, m_Timeout);
            }
            else if (count != 0)
                error = m_Channel.WriteAll(piece, count, m_Timeout);
            if (error != kNSURLErrorNone)
                return error;
            // Tested only after the writes, because the closing zero chunk has to be sent first.
            if (count == 0)
                return kNSURLErrorNone;
            // Counts body bytes alone, without the chunk framing, and is reported as a running
            // total.
            sent += count;
            m_Delegate->DidSendBodyData(sent);
        }
    }

    int ReadResponse()
    {
        // The task is the parser's listener, so the parser's reports pass through the On methods
        // below to the delegate.
        HTTPResponseParser parser(*this, m_Head);
        uint8_t buffer[kURLSessionReadSize];
        while (!parser.IsDone())
        {
            size_t received = 0;
            const int error = m_Channel.Read(buffer, sizeof(buffer), m_Timeout, received);
            if (error != kNSURLErrorNone)
                return error;
            if (received == 0)
            {
                // A closed connection can be the proper end of a body sent without a stated
                // length; the parser decides whether that holds here.
                if (parser.FinishAtClose())
                    break;
                // The server dropped the connection before the response was complete.
                return kNSURLErrorNetworkConnectionLost;
            }
            if (!parser.Feed(buffer, received))
            {
                TEVRA_LOG_ERROR("URL session: the response from '%s' is malformed: %s", m_Request.url.c_str(),
                                parser.GetError().c_str());
                return kCFErrorHTTPParseFailure;
            }
        }
        return kNSURLErrorNone;
    }

    // The parser's reports.
    void OnStatus(int status) override { m_Status = status; }
    // Repeated names stay separate entries in arrival order; the list is handed over once, when
    // the headers are complete.
    void OnHeader(const std::string& name, const std::string& value) override { m_Headers.emplace_back(name, value); }
    void OnHeadersComplete(int64_t expectedLength) override
    {
        m_Delegate->DidReceiveResponse(m_Status, m_Headers, expectedLength);
    }
    void OnBody(const uint8_t* data, size_t size) override
    {
        // The delegate is never called with an empty piece.
        if (size != 0)
            m_Delegate->DidReceiveData(data, size);
    }

    uint64_t m_Identifier;
    NSURLSessionRequest m_Request;
    std::shared_ptr<NSURLSessionDelegate> m_Delegate;
    Resolver m_Resolver;
    std::string m_CAFile;
    // Must stay declared before m_Channel, which is constructed from it: members are initialized
    // in declaration order and destroyed in reverse.
    URLSessionCancelSignal m_Cancel;
    URLSessionChannel m_Channel;
    std::atomic<bool> m_Finished{false};
    double m_Timeout = kURLSessionDefaultTimeout;
    bool m_Head = false;
    int m_Status = 0;
    NSURLHeaderList m_Headers;
};

// A delegate thread: it runs the tasks handed to it one after another, and waits for the next
// while it is idle. A thread made for a task would cost its creation, its start-up handshake and
// its join on every request.
class NSURLSession::DelegateThread
{
public:
    explicit DelegateThread(NSURLSession& session) : m_Session(session) { m_Thread.SetName("URLSessionTask"); }
    ~DelegateThread() { Quit(); }

    bool Start(Task* first)
    {
        // Set before the thread exists, so Loop finds its first task without having to be woken.
        m_Task = first;
        m_Started = m_Thread.Run(&DelegateThread::Entry, this);
        return m_Started;
    }
    // Under the session's mutex, to an idle thread.
    void Hand(Task* task)
    {
        // Taken while the session's mutex is held. Loop releases m_Mutex before it calls
        // TakeIdleThread, so the two are never locked in the opposite order.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Task = task;
        m_Wake.notify_one();
    }
    // Runs the task in hand to its end, then joins the thread.
    void Quit()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // A repeated call returns here, so the thread is joined only once. The lock ends
            // before the join because Loop needs it to wake up.
            if (m_Quit)
                return;
            m_Quit = true;
            m_Wake.notify_one();
        }
        if (m_Started)
            m_Thread.WaitForExit();
    }
    bool HasExited() const { return !m_Started || m_Exited.load(std::memory_order_acquire); }

    // Set under the session's mutex when the session lets go of the thread: it never goes back to
    // the idle list.
    bool retired = false;

private:
    static void* Entry(void* self)
    {
        static_cast<DelegateThread*>(self)->Loop();
        return nullptr;
    }

    void Loop()
    {
        for (;;)
        {
            Task* task = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                // The condition looks at m_Task itself, so a task handed over between
                // TakeIdleThread and this wait is not missed.
                m_Wake.wait(lock, [this] { return m_Task != nullptr || m_Quit; });
                task = m_Task;
                m_Task = nullptr;
            }
            // A task in hand is run even when m_Quit is set, so its delegate still gets a
            // completion; null means there is only the quit to obey.
            if (task == nullptr)
                break;
            task->Execute();
            // The task is marked finished by now and another thread may free it, so its pointer is
            // not used again.
            if (!m_Session.TakeIdleThread(*this))
                break;
        }
        // The last step of the loop, so a thread that reports its exit has no more work and
        // joining it is brief.
        m_Exited.store(true, std::memory_order_release);
    }

    NSURLSession& m_Session;
    Thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    Task* m_Task = nullptr;
    bool m_Quit = false;
    bool m_Started = false;
    std::atomic<bool> m_Exited{false};
};

NSURLSession::NSURLSession() : NSURLSession(&NSURLSession::ResolveWithSystem) {}

NSURLSession::NSURLSession(Resolver resolver) : m_Resolver(std::move(resolver)) {}

NSURLSession::~NSURLSession()
{
    CancelAndJoinTasks();
}

// Returns only after the running tasks have reported their completion and the threads are joined.
// It must not be called from a delegate callback on one of these threads, since that thread would
// wait for its own end.
void NSURLSession::CancelAndJoinTasks()
{
    std::vector<std::unique_ptr<Task>> tasks;
    std::vector<std::unique_ptr<DelegateThread>> threads;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        tasks.swap(m_Tasks);
        threads.swap(m_Threads);
        m_IdleThreads.clear();
        // A thread finishing its task after this must not enter m_IdleThreads again, where its
        // pointer would outlive it.
        for (std::unique_ptr<DelegateThread>& thread : threads)
            thread->retired = true;
    }
    // All tasks are signalled before the first join, so they wind down together instead of one
    // after another.
    for (std::unique_ptr<Task>& task : tasks)
        task->Cancel();
    // Each thread ends its task (cancelled) and is joined; the tasks are then done with.
    threads.clear();
    tasks.clear();
}

void NSURLSession::SetCAFile(const std::string& path)
{
    // Applies to tasks started from now on, since a task copies the path when it is made.
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_CAFile = path;
}

size_t NSURLSession::GetIdleThreadCount()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_IdleThreads.size();
}

// Called by a delegate thread after each task; false tells it to end. Once it is on the list,
// StartTask may hand it work before it has gone back to waiting.
bool NSURLSession::TakeIdleThread(DelegateThread& thread)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (thread.retired)
        return false;
    if (m_IdleThreads.size() >= kMaxIdleThreads)
    {
        // Past a burst of parallel tasks the extra threads end; the next start joins them.
        thread.retired = true;
        return false;
    }
    m_IdleThreads.push_back(&thread);
    return true;
}

void NSURLSession::ReapFinishedTasks()
{
    std::vector<std::unique_ptr<Task>> finished;
    std::vector<std::unique_ptr<DelegateThread>> exited;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The index moves on only when an entry is kept, because erase shifts the next one into
        // its place.
        for (size_t i = 0; i < m_Tasks.size();)
        {
            if (m_Tasks[i]->IsFinished())
            {
                finished.push_back(std::move(m_Tasks[i]));
                m_Tasks.erase(m_Tasks.begin() + static_cast<std::ptrdiff_t>(i));
            }
            else
                ++i;
        }
        for (size_t i = 0; i < m_Threads.size();)
        {
            // A retired thread may still be on its way out of Loop. It is then left for a later
            // pass, so that StartTask does not have to wait for it.
            if (m_Threads[i]->retired && m_Threads[i]->HasExited())
            {
                exited.push_back(std::move(m_Threads[i]));
                m_Threads.erase(m_Threads.begin() + static_cast<std::ptrdiff_t>(i));
            }
            else
                ++i;
        }
    }
    // Destroyed and joined outside the lock.
    finished.clear();
    exited.clear();
}

// Queues nothing: the task goes to an idle thread or to a new one, so the number of parallel tasks
// is not limited here. The delegate may be called before the identifier has been returned.
uint64_t NSURLSession::StartTask(const NSURLSessionRequest& request, std::shared_ptr<NSURLSessionDelegate> delegate)
{
    ReapFinishedTasks();
    Task* started = nullptr;
    bool running = true;
    {
        // Threads are started under the lock, so that a concurrent CancelAndJoinTasks never
        // joins one that is still being made.
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::unique_ptr<Task> task = std::make_unique<Task>(m_NextIdentifier++, request, delegate, m_Resolver, m_CAFile);
        started = task.get();
        m_Tasks.push_back(std::move(task));
        if (!m_IdleThreads.empty())
        {
            // The thread that became idle last is taken, and it leaves the list under the same
            // lock, so no second task can be given to it.
            m_IdleThreads.back()->Hand(started);
            m_IdleThreads.pop_back();
        }
        else
        {
            m_Threads.push_back(std::make_unique<DelegateThread>(*this));
            DelegateThread& created = *m_Threads.back();
            running = created.Start(started);
            // A thread that never ran has exited as far as reaping goes.
            created.retired = !running;
        }
    }
    if (!running)
    {
        TEVRA_LOG_ERROR("URL session: no thread could be started for the task");
        // Reported on the caller's thread with the mutex released, so the delegate may call the
        // session. Marking the task finished afterwards lets a later pass free it.
        delegate->DidComplete(kNSURLErrorCannotConnectToHost);
        started->MarkFinished();
    }
    return started->GetIdentifier();
}

void NSURLSession::CancelTask(uint64_t identifier)
{
    // Only signals; the cancelled completion comes from the task's own thread. The lock keeps the
    // task from being reaped meanwhile. An unknown identifier, or a task that has already
    // reported, is left without effect.
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (std::unique_ptr<Task>& task : m_Tasks)
    {
        if (task->GetIdentifier() == identifier)
            task->Cancel();
    }
}
