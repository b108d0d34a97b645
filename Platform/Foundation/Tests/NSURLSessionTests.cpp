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

std::shared_ptr<URLSessionRecorder> URLSessionRun(NSURLSession& session, const NSURLSessionRequest& request)
{
    auto recorder = std::make_shared<URLSessionRecorder>();
    session.StartTask(request, recorder);
    EXPECT_TRUE(recorder->Wait()) << request.url;
    return recorder;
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
    LocalHTTPServer silent([](const LocalHTTPServer::Request&) {
        LocalHTTPServer::Answer answer;
        answer.silent = true;
        return answer;
    });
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
    LocalHTTPServer silent([](const LocalHTTPServer::Request&) {
        LocalHTTPServer::Answer answer;
        answer.silent = true;
        return answer;
    });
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
    ASSERT_FALSE(authority.GetRoot().certificatePEM.empty());
    char caPath[] = "/tmp/tevra-test-ca-XXXXXX";
    const int caFile = mkstemp(caPath);
    ASSERT_GE(caFile, 0);
    const std::string& root = authority.GetRoot().certificatePEM;
    ASSERT_EQ(write(caFile, root.data(), root.size()), static_cast<ssize_t>(root.size()));
    close(caFile);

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
        LocalHTTPServer server([](const LocalHTTPServer::Request&) { return LocalHTTPServer::Respond(200, {}, "secret"); },
                               c.certificate.certificatePEM, c.certificate.keyPEM);
        NSURLSession session(&LocalHTTPServer::ResolveKnownTestHost);
        session.SetCAFile(c.caFile);
        NSURLSessionRequest request;
        request.url = URLSessionLocalURL(server.GetPort(), "/", "known.test", "https");
        request.timeoutInterval = 5.0;
        auto recorder = std::make_shared<URLSessionRecorder>();
        recorder->acceptAnyCertificate = c.acceptAny;
        session.StartTask(request, recorder);
        ASSERT_TRUE(recorder->Wait());
        EXPECT_EQ(recorder->error, c.error);
        EXPECT_GT(recorder->leafSize, 0u);
        EXPECT_EQ(recorder->body, c.error == 0 ? "secret" : "");
        if (c.error != 0)
        {
            EXPECT_TRUE(log.Contains("is not trusted")) << log.Text();
        }
    }
    unlink(caPath);
}

// A URL whose host is an address trusts only a certificate that lists that address as an
// iPAddress entry: a DNS name spelling the address is not enough.
TEST(NSURLSession, SecureConnectionsToAnAddressTrustOnlyItsAddressEntries)
{
    TestCertificateAuthority authority(20261230);
    ASSERT_FALSE(authority.GetRoot().certificatePEM.empty());
    char caPath[] = "/tmp/tevra-test-ca-XXXXXX";
    const int caFile = mkstemp(caPath);
    ASSERT_GE(caFile, 0);
    const std::string& root = authority.GetRoot().certificatePEM;
    ASSERT_EQ(write(caFile, root.data(), root.size()), static_cast<ssize_t>(root.size()));
    close(caFile);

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
        LocalHTTPServer server([](const LocalHTTPServer::Request&)
                               { return LocalHTTPServer::Respond(200, {}, "secret"); },
                               c.certificate.certificatePEM, c.certificate.keyPEM);
        NSURLSession session(&LocalHTTPServer::ResolveKnownTestHost);
        session.SetCAFile(caPath);
        NSURLSessionRequest request;
        request.url = URLSessionLocalURL(server.GetPort(), "/", "127.0.0.1", "https");
        request.timeoutInterval = 5.0;
        auto recorder = URLSessionRun(session, request);
        EXPECT_EQ(recorder->error, c.error);
        EXPECT_EQ(recorder->body, c.error == 0 ? "secret" : "");
        if (c.error != 0)
        {
            EXPECT_TRUE(log.Contains("is not trusted")) << log.Text();
        }
    }
    unlink(caPath);
}
