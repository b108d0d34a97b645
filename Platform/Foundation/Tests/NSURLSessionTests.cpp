#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <strings.h>
#include <thread>
#include <unistd.h>
#include <string>
#include "Platform/Foundation/NSURLSession.h"
#include "Runtime/Testing/ThreadTestHelpers.h"
#include "Runtime/Testing/LocalHTTPServer.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestCertificates.h"

namespace
{
// Records a task's reports; Wait blocks until its completion.
class URLSessionRecorder : public NSURLSessionDelegate
{
public:
    void DidReceiveResponse(int status, const NSURLHeaderList& headers, int64_t expectedLength) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++responses;
        this->status = status;
        this->headers = headers;
        this->expectedLength = expectedLength;
    }
    void DidReceiveData(const uint8_t* data, size_t size) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        body.append(reinterpret_cast<const char*>(data), size);
    }
    void DidComplete(int errorCode) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++completions;
        error = errorCode;
        m_Done.notify_all();
    }
    bool ShouldAcceptServerTrust(const std::vector<uint8_t>& leaf, bool chainTrusted) override
    {
        leafSize = leaf.size();
        return acceptAnyCertificate || chainTrusted;
    }

    // True when the task completed in time.
    bool Wait(double seconds = 20.0)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Done.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return completions != 0; });
    }
    std::string Header(const char* name) const
    {
        for (const auto& header : headers)
        {
            if (strcasecmp(header.first.c_str(), name) == 0)
                return header.second;
        }
        return "(none)";
    }

    int responses = 0;
    int completions = 0;
    int status = 0;
    int error = 1;
    int64_t expectedLength = -2;
    NSURLHeaderList headers;
    std::string body;
    bool acceptAnyCertificate = false;
    size_t leafSize = 0;

private:
    std::mutex m_Mutex;
    std::condition_variable m_Done;
};

std::string URLSessionLocalURL(uint16_t port, const char* path, const char* host = "127.0.0.1",
                               const char* scheme = "http")
{
    return std::string(scheme) + "://" + host + ":" + std::to_string(port) + path;
}

// A certificate authority's root in a temporary file of its own, for a session to anchor on;
// the file goes with this.
class URLSessionRootFile
{
public:
    URLSessionRootFile() = default;
    URLSessionRootFile(const URLSessionRootFile&) = delete;
    URLSessionRootFile& operator=(const URLSessionRootFile&) = delete;
    ~URLSessionRootFile()
    {
        if (m_Created)
            unlink(m_Path);
    }
    void Write(const TestCertificateAuthority& authority)
    {
        ASSERT_FALSE(authority.GetRoot().certificatePEM.empty());
        const int file = mkstemp(m_Path);
        ASSERT_GE(file, 0);
        m_Created = true;
        const std::string& root = authority.GetRoot().certificatePEM;
        const ssize_t written = write(file, root.data(), root.size());
        close(file);
        ASSERT_EQ(written, static_cast<ssize_t>(root.size()));
    }
    const char* Path() const { return m_Path; }

private:
    char m_Path[32] = "/tmp/tevra-test-ca-XXXXXX";
    bool m_Created = false;
};

std::shared_ptr<URLSessionRecorder> URLSessionRun(NSURLSession& session, const NSURLSessionRequest& request)
{
    auto recorder = std::make_shared<URLSessionRecorder>();
    session.StartTask(request, recorder);
    EXPECT_TRUE(recorder->Wait()) << request.url;
    return recorder;
}

// A server's answer that never comes: the request is read and the connection left open.
LocalHTTPServer::Answer URLSessionSilentAnswer(const LocalHTTPServer::Request&)
{
    LocalHTTPServer::Answer answer;
    answer.silent = true;
    return answer;
}

// One GET of "/" over HTTPS to `host`, from a server of `certificate` that answers "secret", in a
// session that anchors on `caFile`, run to its completion (a fatal failure when it does not come
// in time); the recorder holds its reports.
void URLSessionRunSecure(const TestCertificate& certificate, const std::string& caFile, const char* host,
                         bool acceptAnyCertificate, std::shared_ptr<URLSessionRecorder>& recorder)
{
    LocalHTTPServer server([](const LocalHTTPServer::Request&) { return LocalHTTPServer::Respond(200, {}, "secret"); },
                           certificate.certificatePEM, certificate.keyPEM);
    NSURLSession session(&LocalHTTPServer::ResolveKnownTestHost);
    session.SetCAFile(caFile);
    NSURLSessionRequest request;
    request.url = URLSessionLocalURL(server.GetPort(), "/", host, "https");
    request.timeoutInterval = 5.0;
    recorder = std::make_shared<URLSessionRecorder>();
    recorder->acceptAnyCertificate = acceptAnyCertificate;
    session.StartTask(request, recorder);
    ASSERT_TRUE(recorder->Wait()) << request.url;
}
} // namespace

TEST(NSURLSession, AnswersArriveWithStatusHeadersAndBody)
{
    LocalHTTPServer server([](const LocalHTTPServer::Request& request) {
        return LocalHTTPServer::Respond(404, {{"X-Seen", request.method + " " + request.target}, {"Set-Cookie", "v1"},
                                              {"Set-Cookie", "v2"}},
                                        "missing");
    });
    NSURLSession session(&LocalHTTPServer::ResolveKnownTestHost);
    NSURLSessionRequest request;
    request.url = URLSessionLocalURL(server.GetPort(), "/a/b?c=d#fragment", "known.test");
    request.headers = {{"Content-Length", "0"}, {"X-Custom", "value"}};
    auto recorder = URLSessionRun(session, request);
    EXPECT_EQ(recorder->error, 0);
    EXPECT_EQ(recorder->responses, 1);
    EXPECT_EQ(recorder->completions, 1);
    EXPECT_EQ(recorder->status, 404);
    EXPECT_EQ(recorder->expectedLength, 7);
    EXPECT_EQ(recorder->body, "missing");
    EXPECT_EQ(recorder->Header("X-Seen"), "GET /a/b?c=d");
    // Repeated headers are reported one by one, in order.
    int cookies = 0;
    for (const auto& header : recorder->headers)
        cookies += header.first == "Set-Cookie" ? 1 : 0;
    EXPECT_EQ(cookies, 2);
    const std::vector<LocalHTTPServer::Request> requests = server.GetRequests();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_NE(requests[0].Find("Host"), nullptr);
    EXPECT_EQ(*requests[0].Find("Host"), "known.test:" + std::to_string(server.GetPort()));
    ASSERT_NE(requests[0].Find("Content-Length"), nullptr);
    EXPECT_EQ(*requests[0].Find("Content-Length"), "0");
    EXPECT_EQ(*requests[0].Find("X-Custom"), "value");
}

TEST(NSURLSession, BodiesAreStreamedAsTheyAreOrInChunks)
{
    LocalHTTPServer server(
        [](const LocalHTTPServer::Request& request) { return LocalHTTPServer::Respond(200, {}, "got " + request.body); });
    NSURLSession session(&LocalHTTPServer::ResolveKnownTestHost);
    const std::string payload(3000, 'p');
    for (const bool chunked : {false, true})
    {
        SCOPED_TRACE(chunked ? "chunked" : "by length");
        size_t offset = 0;
        NSURLSessionRequest request;
        request.method = "POST";
        request.url = URLSessionLocalURL(server.GetPort(), "/upload");
        request.headers = {chunked ? std::make_pair(std::string("Transfer-Encoding"), std::string("chunked"))
                                   : std::make_pair(std::string("Content-Length"), std::to_string(payload.size()))};
        request.bodySource = [&](uint8_t* buffer, size_t size) {
            const size_t count = std::min(size, payload.size() - offset);
            memcpy(buffer, payload.data() + offset, count);
            offset += count;
            return count;
        };
        auto recorder = URLSessionRun(session, request);
        EXPECT_EQ(recorder->error, 0);
        EXPECT_EQ(recorder->body, "got " + payload);
    }
}

TEST(NSURLSession, RedirectsAreReportedAndNotFollowed)
{
    LocalHTTPServer server([](const LocalHTTPServer::Request&) {
        return LocalHTTPServer::Respond(302, {{"Location", "/elsewhere"}});
    });
    NSURLSession session(&LocalHTTPServer::ResolveKnownTestHost);
    NSURLSessionRequest request;
    request.url = URLSessionLocalURL(server.GetPort(), "/first");
    auto recorder = URLSessionRun(session, request);
    EXPECT_EQ(recorder->error, 0);
    EXPECT_EQ(recorder->status, 302);
    EXPECT_EQ(recorder->Header("Location"), "/elsewhere");
    EXPECT_EQ(server.GetRequests().size(), 1u);
}

TEST(NSURLSession, FailuresEndWithThePlatformCodes)
{
    LocalHTTPServer silent(&URLSessionSilentAnswer);
    LocalHTTPServer malformed([](const LocalHTTPServer::Request&) {
        LocalHTTPServer::Answer answer;
        answer.bytes = "HTTP/1.1 200 OK\r\nBroken header\r\n\r\n";
        return answer;
    });
    LocalHTTPServer cutShort([](const LocalHTTPServer::Request&) {
        LocalHTTPServer::Answer answer;
        answer.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly a little";
        return answer;
    });
    struct Case
    {
        const char* name;
        std::string url;
        NSURLHeaderList headers;
        std::string method;
        int error;
    };
    const Case cases[] = {
        {"silent server", URLSessionLocalURL(silent.GetPort(), "/"), {}, "GET", kNSURLErrorTimedOut},
        {"refused port", URLSessionLocalURL(LocalHTTPServer::RefusingPort(), "/"), {}, "GET",
         kNSURLErrorCannotConnectToHost},
        {"unknown host", "http://unknown.test/", {}, "GET", kNSURLErrorCannotFindHost},
        {"malformed answer", URLSessionLocalURL(malformed.GetPort(), "/"), {}, "GET", kCFErrorHTTPParseFailure},
        {"answer cut short", URLSessionLocalURL(cutShort.GetPort(), "/"), {}, "GET", kNSURLErrorNetworkConnectionLost},
        {"other scheme", "ftp://127.0.0.1/file", {}, "GET", kNSURLErrorUnsupportedURL},
        {"no host", "http:///path", {}, "GET", kNSURLErrorBadURL},
        {"blank in the URL", "http://127.0.0.1/a b", {}, "GET", kNSURLErrorBadURL},
        {"credentials in the URL", "http://user:secret@127.0.0.1/", {}, "GET", kNSURLErrorBadURL},
        {"port out of range", "http://127.0.0.1:70000/", {}, "GET", kNSURLErrorBadURL},
        {"header injection", URLSessionLocalURL(malformed.GetPort(), "/"), {{"X-A", "a\r\nInjected: yes"}}, "GET",
         kNSURLErrorBadURL},
        {"method injection", URLSessionLocalURL(malformed.GetPort(), "/"), {}, "GET / HTTP/1.1\r\nX:", kNSURLErrorBadURL},
    };
    NSURLSession session(&LocalHTTPServer::ResolveKnownTestHost);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        NSURLSessionRequest request;
        request.url = c.url;
        request.headers = c.headers;
        request.method = c.method;
        request.timeoutInterval = 0.3;
        auto recorder = URLSessionRun(session, request);
        EXPECT_EQ(recorder->error, c.error);
        EXPECT_EQ(recorder->completions, 1);
    }
}

TEST(NSURLSession, ACancelledTaskCompletesOnceWithTheCancelCode)
{
    LocalHTTPServer silent(&URLSessionSilentAnswer);
    NSURLSession session(&LocalHTTPServer::ResolveKnownTestHost);
    NSURLSessionRequest request;
    request.url = URLSessionLocalURL(silent.GetPort(), "/");
    auto recorder = std::make_shared<URLSessionRecorder>();
    const uint64_t task = session.StartTask(request, recorder);
    // Once the server has the request, the task waits for an answer that never comes.
    for (int i = 0; i < 2000 && silent.GetRequests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    session.CancelTask(task);
    ASSERT_TRUE(recorder->Wait());
    EXPECT_EQ(recorder->error, kNSURLErrorCancelled);
    session.CancelTask(task);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(recorder->completions, 1);
    EXPECT_EQ(recorder->responses, 0);
}

TEST(NSURLSession, SecureConnectionsTrustOnlyCheckedChainsForTheirHost)
{
    TestCertificateAuthority authority(20261229);
    URLSessionRootFile caFile;
    ASSERT_NO_FATAL_FAILURE(caFile.Write(authority));
    const char* caPath = caFile.Path();

    struct Case
    {
        const char* name;
        TestCertificate certificate;
        std::string caFile;
        bool acceptAny;
        int error;
    };
    const Case cases[] = {
        {"issued by the test root", authority.IssueServer("known.test"), caPath, false, 0},
        {"expired", authority.IssueServer("known.test", "20100101000000", "20110101000000"), caPath, false,
         kNSURLErrorServerCertificateUntrusted},
        {"another host", authority.IssueServer("other.test"), caPath, false, kNSURLErrorServerCertificateUntrusted},
        {"self-signed", authority.IssueServer("known.test", "20200101000000", "20991231235959", true), caPath, false,
         kNSURLErrorServerCertificateUntrusted},
        {"unknown to the system bundle", authority.IssueServer("known.test"), "", false,
         kNSURLErrorServerCertificateUntrusted},
        {"no readable anchors", authority.IssueServer("known.test"), "/nonexistent/ca.pem", false,
         kNSURLErrorServerCertificateUntrusted},
        // The delegate may accept what the evaluation refused.
        {"self-signed, accepted by the delegate", authority.IssueServer("known.test", "20200101000000", "20991231235959", true),
         caPath, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        std::shared_ptr<URLSessionRecorder> recorder;
        ASSERT_NO_FATAL_FAILURE(URLSessionRunSecure(c.certificate, c.caFile, "known.test", c.acceptAny, recorder));
        EXPECT_EQ(recorder->error, c.error);
        EXPECT_GT(recorder->leafSize, 0u);
        EXPECT_EQ(recorder->body, c.error == 0 ? "secret" : "");
        if (c.error != 0)
        {
            EXPECT_TRUE(log.Contains("is not trusted")) << log.Text();
        }
    }
}

// A URL whose host is an address trusts only a certificate that lists that address as an
// iPAddress entry: a DNS name spelling the address is not enough.
TEST(NSURLSession, SecureConnectionsToAnAddressTrustOnlyItsAddressEntries)
{
    TestCertificateAuthority authority(20261230);
    URLSessionRootFile caFile;
    ASSERT_NO_FATAL_FAILURE(caFile.Write(authority));
    const char* caPath = caFile.Path();

    struct Case
    {
        const char* name;
        TestCertificate certificate;
        int error;
    };
    const Case cases[] = {
        {"the address listed", authority.IssueServerWithNames("loopback", {"known.test"}, {"127.0.0.1"}), 0},
        {"another address listed", authority.IssueServerWithNames("loopback", {}, {"127.0.0.2"}),
         kNSURLErrorServerCertificateUntrusted},
        {"the address only as a DNS name", authority.IssueServerWithNames("127.0.0.1", {"127.0.0.1"}, {}),
         kNSURLErrorServerCertificateUntrusted},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.certificate.certificatePEM.empty());
        LogCapture log;
        std::shared_ptr<URLSessionRecorder> recorder;
        URLSessionRunSecure(c.certificate, caPath, "127.0.0.1", false, recorder);
        EXPECT_EQ(recorder->error, c.error);
        EXPECT_EQ(recorder->body, c.error == 0 ? "secret" : "");
        if (c.error != 0)
        {
            EXPECT_TRUE(log.Contains("is not trusted")) << log.Text();
        }
    }
}

namespace
{
// Also records the thread that reported the completion, by its system id (a pthread handle is
// reused by the next thread made after one is joined).
class URLSessionThreadRecorder : public URLSessionRecorder
{
public:
    void DidComplete(int errorCode) override
    {
        completedOn = gettid();
        URLSessionRecorder::DidComplete(errorCode);
    }
    pid_t completedOn = 0;
};
} // namespace

TEST(NSURLSession, DelegateThreadsRunOneTaskAtATimeAndServeTheNextOnes)
{
    LocalHTTPServer server([](const LocalHTTPServer::Request&) { return LocalHTTPServer::Respond(200, {}, "ok"); });
    LocalHTTPServer silent(&URLSessionSilentAnswer);
    NSURLSession session(&LocalHTTPServer::ResolveKnownTestHost);
    NSURLSessionRequest request;
    request.url = URLSessionLocalURL(server.GetPort(), "/");
    NSURLSessionRequest hanging;
    hanging.url = URLSessionLocalURL(silent.GetPort(), "/");
    auto Run = [&session](const NSURLSessionRequest& what) {
        auto recorder = std::make_shared<URLSessionThreadRecorder>();
        session.StartTask(what, recorder);
        EXPECT_TRUE(recorder->Wait());
        EXPECT_EQ(recorder->error, 0);
        EXPECT_EQ(recorder->body, "ok");
        return recorder;
    };

    // One task after another: the thread of the first, idle again once its completion call has
    // returned, serves the second.
    const auto first = Run(request);
    ASSERT_TRUE(threadtests::WaitUntil([&session] { return session.GetIdleThreadCount() == 1; }));
    const auto second = Run(request);
    EXPECT_EQ(second->completedOn, first->completedOn);

    // A task that waits on its server holds its thread; the next task gets another and ends.
    auto waiting = std::make_shared<URLSessionThreadRecorder>();
    const uint64_t waitingTask = session.StartTask(hanging, waiting);
    for (int i = 0; i < 2000 && silent.GetRequests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto beside = Run(request);
    EXPECT_EQ(waiting->completions, 0);
    session.CancelTask(waitingTask);
    ASSERT_TRUE(waiting->Wait());
    EXPECT_EQ(waiting->error, kNSURLErrorCancelled);
    EXPECT_NE(waiting->completedOn, beside->completedOn);

    // Joined threads are made again for the tasks after.
    session.CancelAndJoinTasks();
    Run(request);
}
