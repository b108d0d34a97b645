/*
 * Runs web requests through the shell transport against HTTP servers inside the test process and
 * checks the result, state, body, progress and headers they end with. A test scripts a server with
 * a handler, hands its port to the fixture's Run, and compares the copied outcome with what the
 * server was told to answer. Run polls from the test thread until the request reports a finished
 * state. The fixture installs the transport and both resolvers before a test and joins the
 * transport's tasks before it clears the resolvers again.
 */
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <thread>
#include <unistd.h>
#include "Classes/WebRequestTransportShell.h"
#include "Modules/TevraWebRequest/Public/DownloadHandler.h"
#include "Modules/TevraWebRequest/Public/TevraWebRequest.h"
#include "Modules/TevraWebRequest/Public/Tests/StringWebRequestHandlers.h"
#include "Modules/TevraWebRequest/Public/UploadHandler.h"
#include "Platform/Security/SecTrust.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Testing/LocalHTTPServer.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestCertificates.h"

namespace
{
// An absolute location replaces the whole URL. Any other one is joined straight to the scheme and
// host of the old URL, so it has to begin with a slash.
bool ShellWebRequestRedirect(const core::string& url, const core::string& location, core::string& target)
{
    if (location.find("://") != core::string::npos)
    {
        target = location;
        return true;
    }
    target = url.substr(0, url.find('/', url.find("://") + 3)) + location;
    return true;
}

// Holds copies, not pointers, because Run releases the request and its download handler before it
// returns.
struct ShellWebRequestRun
{
    WebRequestResult result;
    uint32_t state;
    float progress;
    std::string body;
    std::string header; // of the final response, when asked for
};

class WebRequestTransportShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallWebRequestTransportShell();
        SetWebRequestShellResolver(&LocalHTTPServer::ResolveKnownTestHost);
        SetWebRequestRedirectResolver(&ShellWebRequestRedirect);
        GetTevraWebRequestManager().Initialize();
    }
    void TearDown() override
    {
        // The tasks are joined while both resolvers are still set, so a task that is still
        // finishing does not lose them halfway.
        JoinWebRequestTransportShellTasks();
        SetWebRequestRedirectResolver(nullptr);
        SetWebRequestShellResolver(nullptr);
    }

    // Runs one request to its end; abortAfter > 0 aborts it once that many bytes arrived.
    ShellWebRequestRun Run(const std::string& url, WebRequestMethod method = kWebRequestMethodGet,
                           const std::string& body = std::string(), uint64_t timeout = 0, const char* header = nullptr,
                           size_t abortAfter = 0)
    {
        TevraWebRequest* request = GetTevraWebRequestManager().CreateRequest();
        EXPECT_NE(request, nullptr);
        request->SetURL(core::string(url.c_str()));
        request->SetMethod(method);
        request->SetTimeout(timeout);
        // This reference is kept until the end of Run, which reads the received byte count and the
        // body from the handler directly.
        StringWebRequestDownload* download = TEVRA_NEW(StringWebRequestDownload, kMemWebRequest)();
        request->SetDownloadHandler(download);
        if (!body.empty())
        {
            StringWebRequestUpload* upload = TEVRA_NEW(StringWebRequestUpload, kMemWebRequest)(body);
            request->SetUploadHandler(upload);
            // The creation reference is dropped before the request begins, so from here on the
            // request's own hold must keep the upload alive.
            upload->Release();
        }
        EXPECT_EQ(request->Begin(), kWebRequestOK);
        bool aborted = false;
        // Bounds the wait to 10000 sleeps of at least 1 ms, ten seconds or a little more. A
        // request that hangs then fails the test's expectations instead of blocking the run.
        for (int i = 0; i < 10000 && !IsDoneState(request->GetState()); ++i)
        {
            // The flag limits this to one Abort call. The loop goes on afterwards, since the
            // request counts as ended only when its state says so.
            if (abortAfter != 0 && !aborted && download->GetReceivedBytes() >= abortAfter)
            {
                request->Abort();
                aborted = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ShellWebRequestRun run{request->GetResult(), request->GetState(), request->GetDownloadProgress(), std::string(),
                               std::string()};
        {
            // The handler's mutex guards the body against a writer on another thread while it is
            // copied.
            std::lock_guard<std::mutex> lock(download->mutex);
            run.body = download->body;
        }
        if (header != nullptr && request->GetResponseCount() != 0)
        {
            // A followed redirect leaves its own response behind, so the final one is at the last
            // index. An absent header gives "(none)", while a request that got no response leaves
            // the field empty.
            const core::string* value = request->GetResponse(request->GetResponseCount() - 1).GetHeaders().Find(header);
            run.header = value != nullptr ? value->c_str() : "(none)";
        }
        download->Release();
        request->Release();
        return run;
    }

    static std::string URL(uint16_t port, const char* path, const char* scheme = "http")
    {
        return std::string(scheme) + "://known.test:" + std::to_string(port) + path;
    }
};
} // namespace

TEST_F(WebRequestTransportShellTest, AnswersStatusesAndHeaders)
{
    LocalHTTPServer server([](const LocalHTTPServer::Request& request) {
        if (request.target == "/missing")
            return LocalHTTPServer::Respond(404, {}, "not here");
        return LocalHTTPServer::Respond(200, {{"X-Repeated", "v1"}, {"X-Repeated", "v2"}}, "hello");
    });
    const ShellWebRequestRun missing = Run(URL(server.GetPort(), "/missing"));
    EXPECT_EQ(missing.result, kWebRequestErrorHTTPError);
    EXPECT_EQ(missing.state, kWebRequestStateHTTPError);
    // An HTTP error still has a complete answer, so the download counts as fully progressed
    // although the result is an error.
    EXPECT_EQ(missing.progress, 1.0f);
    const ShellWebRequestRun found = Run(URL(server.GetPort(), "/found"), kWebRequestMethodGet, "", 0, "X-Repeated");
    EXPECT_EQ(found.result, kWebRequestOK);
    EXPECT_EQ(found.state, kWebRequestStateDone);
    EXPECT_EQ(found.body, "hello");
    // Fields repeated under one name are joined with a comma in the order the server sent them.
    EXPECT_EQ(found.header, "v1,v2");
    const std::vector<LocalHTTPServer::Request> requests = server.GetRequests();
    ASSERT_EQ(requests.size(), 2u);
    ASSERT_NE(requests[0].Find("Content-Length"), nullptr);
    EXPECT_EQ(*requests[0].Find("Content-Length"), "0");
    EXPECT_NE(requests[0].Find("X-Tevra-Version"), nullptr);
}

TEST_F(WebRequestTransportShellTest, RedirectsAreFollowedByTheEngine)
{
    LocalHTTPServer server([](const LocalHTTPServer::Request& request) {
        if (request.target == "/found")
            return LocalHTTPServer::Respond(302, {{"Location", "/target"}});
        if (request.target == "/temporary")
            return LocalHTTPServer::Respond(307, {{"Location", "/target"}});
        if (request.target == "/loop")
            return LocalHTTPServer::Respond(302, {{"Location", "/loop"}});
        return LocalHTTPServer::Respond(200, {}, request.method + " " + request.body);
    });
    const ShellWebRequestRun changed = Run(URL(server.GetPort(), "/found"), kWebRequestMethodPost, "payload");
    EXPECT_EQ(changed.result, kWebRequestOK);
    // The server echoes the method, a space and the body. A 302 turns the POST into a GET without
    // its payload, so nothing follows the space.
    EXPECT_EQ(changed.body, "GET ");
    const ShellWebRequestRun kept = Run(URL(server.GetPort(), "/temporary"), kWebRequestMethodPost, "payload");
    EXPECT_EQ(kept.result, kWebRequestOK);
    // A 307 must repeat the request unchanged, so the upload has to be sent a second time.
    EXPECT_EQ(kept.body, "POST payload");
    // The server also counts the requests of the two runs above, two each, so the loop is measured
    // as a difference.
    const size_t before = server.GetRequests().size();
    const ShellWebRequestRun endless = Run(URL(server.GetPort(), "/loop"));
    EXPECT_EQ(endless.result, kWebRequestErrorTooManyRedirects);
    // The first request and 32 followed redirects make 33. The redirect answered to the last of
    // them is refused without another request.
    EXPECT_EQ(server.GetRequests().size() - before, 33u);
}

TEST_F(WebRequestTransportShellTest, FailuresEndWithTheirResults)
{
    // Takes the request but never answers it, so only the timeout can end the first run.
    LocalHTTPServer silent([](const LocalHTTPServer::Request&) {
        LocalHTTPServer::Answer answer;
        answer.silent = true;
        return answer;
    });
    LogCapture log;
    // The session's timeout counts whole seconds.
    EXPECT_EQ(Run(URL(silent.GetPort(), "/"), kWebRequestMethodGet, "", 1000).result, kWebRequestErrorTimeout);
    EXPECT_EQ(Run(URL(LocalHTTPServer::RefusingPort(), "/")).result, kWebRequestErrorCannotConnectToHost);
    EXPECT_EQ(Run("http://unknown.test/").result, kWebRequestErrorCannotResolveHost);
}

TEST_F(WebRequestTransportShellTest, AnAbortDuringTheDataCompletesOnce)
{
    // The server announces 4 MB, sends 64 KB and then holds the connection, so the download is
    // still running when the abort comes, however slowly this thread is scheduled.
    const std::string big(4 << 20, 'b');
    LocalHTTPServer server(
        [&big](const LocalHTTPServer::Request&)
        {
            LocalHTTPServer::Answer answer = LocalHTTPServer::Respond(200, {}, big);
            // The bytes hold the head and the 4194304 byte body. Taking the body's size off leaves
            // the head, and adding 65536 keeps the first 64 KB of the body behind it.
            answer.bytes.resize(answer.bytes.size() - big.size() + (64 << 10));
            answer.silent = true;
            return answer;
        });
    // The last argument aborts at the first poll that sees any byte at all.
    const ShellWebRequestRun run = Run(URL(server.GetPort(), "/big"), kWebRequestMethodGet, "", 0, nullptr, 1);
    EXPECT_EQ(run.result, kWebRequestErrorAborted);
    EXPECT_EQ(run.state, kWebRequestStateError);
    EXPECT_LT(run.body.size(), big.size());
}

TEST_F(WebRequestTransportShellTest, CertificatesTheTrustDoesNotAcceptEndWith23)
{
    TestCertificateAuthority authority(134);
    // mkstemp writes the real name over the X characters, so this must be a writable array. The
    // same array then names the file for the trust setting and for unlink.
    char caPath[] = "/tmp/tevra-shell-ca-XXXXXX";
    const int caFile = mkstemp(caPath);
    const std::string& root = authority.GetRoot().certificatePEM;
    ASSERT_EQ(write(caFile, root.data(), root.size()), static_cast<ssize_t>(root.size()));
    close(caFile);
    SecTrustSetAnchorFile(caPath);
    struct Case
    {
        const char* name;
        TestCertificate certificate;
        WebRequestResult result;
    };
    // Only the first case has a known issuer, the right host and valid dates together. Each other
    // case breaks one of them, so a failure points at a single check.
    const Case cases[] = {
        {"trusted", authority.IssueServer("known.test"), kWebRequestOK},
        {"expired", authority.IssueServer("known.test", "20100101000000", "20110101000000"),
         kWebRequestErrorSSLCertificateError},
        {"another host", authority.IssueServer("other.test"), kWebRequestErrorSSLCertificateError},
        {"self-signed", authority.IssueServer("known.test", "20200101000000", "20991231235959", true),
         kWebRequestErrorSSLCertificateError},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        LocalHTTPServer server([](const LocalHTTPServer::Request&) { return LocalHTTPServer::Respond(200, {}, "safe"); },
                               c.certificate.certificatePEM, c.certificate.keyPEM);
        const ShellWebRequestRun run = Run(URL(server.GetPort(), "/", "https"), kWebRequestMethodGet, "", 5000);
        EXPECT_EQ(run.result, c.result);
        // A refused certificate must also keep the answer from the download handler, so the body
        // is checked as well as the result.
        EXPECT_EQ(run.body, c.result == kWebRequestOK ? "safe" : "");
    }
    SecTrustSetAnchorFile(std::string());
    unlink(caPath);
}
