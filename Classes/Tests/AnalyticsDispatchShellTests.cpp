/*
 * Sends archived analytics events through the dispatcher to a server in the same process and
 * checks what arrives. A test writes a block into the archive folder, starts the dispatcher and
 * polls, because the sending goes on in the background. The block's file is the evidence: it
 * disappears once the block is delivered and stays when a stop cuts the request short. The
 * transport's resolvers are process-wide, so the fixture installs them before each test and clears
 * them after the transport's tasks have been joined.
 */
#include <gtest/gtest.h>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include "Classes/WebRequestTransportShell.h"
#include "Modules/TevraAnalytics/CloudJobScheduler.h"
#include "Modules/TevraAnalytics/DataDispatcher.h"
#include "Modules/TevraAnalytics/EventContainer.h"
#include "Modules/TevraAnalytics/Tests/ArchivedEventsTestContainer.h"
#include "Modules/TevraWebRequest/Public/TevraWebRequest.h"
#include "Platform/Foundation/RapidJson.h"
#include "Platform/Security/SecTrust.h"
#include "Runtime/Testing/LocalHTTPServer.h"
#include "Runtime/Testing/TemporaryFolderTest.h"
#include "Runtime/Testing/TestCertificates.h"

using namespace TevraEngine::Analytics;

namespace
{
// Takes the location as it stands, so a relative one would stay relative. The servers in these
// tests answer 200 or nothing, so no redirect depends on it.
bool AnalyticsShellRedirect(const core::string&, const core::string& location, core::string& target)
{
    target = location;
    return true;
}

// The analytics dispatcher over the shell's real HTTP and HTTPS transport, against the local
// test server.
class AnalyticsDispatchShellTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        InstallWebRequestTransportShell();
        // Names under .test are reserved for testing and public DNS does not resolve them; this
        // resolver is what leads known.test to the local server.
        SetWebRequestShellResolver(&LocalHTTPServer::ResolveKnownTestHost);
        SetWebRequestRedirectResolver(&AnalyticsShellRedirect);
        GetTevraWebRequestManager().Initialize();
        MakeFolder("archive");
        m_Archive = PathOf("archive").c_str();
        m_Config.maxEventsInGroup = 30;
        m_Config.maxKBytesInGroup = 300;
        m_Scheduler.Start();
        ASSERT_TRUE(m_Dispatcher.Initialize(m_Archive, m_Buffer, sizeof(m_Buffer), &m_Scheduler));
    }
    void TearDown() override
    {
        // Some tests stop the dispatcher themselves, so it is stopped here only if that has not
        // happened. The scheduler it was given goes after it.
        if (m_Dispatcher.GetState() != DataDispatcher::kStateStopping)
            m_Dispatcher.Stop();
        m_Scheduler.Stop();
        // Joined before the resolvers are cleared, so no transport task is still running when they
        // go.
        JoinWebRequestTransportShellTasks();
        SetWebRequestRedirectResolver(nullptr);
        SetWebRequestShellResolver(nullptr);
        TemporaryFolderTest::TearDown();
    }
    std::string Archive(const std::vector<std::string>& events)
    {
        return ArchiveTestEvents(m_Archive, events, "{\"userid\":\"u\"}");
    }
    template <typename TCondition>
    static bool WaitFor(TCondition condition)
    {
        // 8000 rounds with a sleep of 1 ms each give the background work at least 8 seconds before
        // the wait counts as failed.
        for (int i = 0; i < 8000; ++i)
        {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Sends one archived block to the server and checks what it received.
    void SendsOneBlockTo(LocalHTTPServer& server, const char* scheme)
    {
        const std::string url = std::string(scheme) + "://known.test:" + std::to_string(server.GetPort()) + "/events";
        m_Config.urlFormatOne = url.c_str();
        const std::string name = Archive({"{\"a\":1}", "{\"b\":2}"});
        ASSERT_TRUE(m_Dispatcher.Start(&m_Config, {}));
        // Waiting for the file to go, not just for the request to arrive, lets the answer be
        // handled before the results are read.
        ASSERT_TRUE(WaitFor([&] { return !PathExists("archive/" + name); }));
        const std::vector<LocalHTTPServer::Request> requests = server.GetRequests();
        ASSERT_EQ(1u, requests.size());
        EXPECT_EQ("POST", requests[0].method);
        EXPECT_EQ("/events", requests[0].target);
        ASSERT_NE(nullptr, requests[0].Find("event_count"));
        EXPECT_EQ("2", *requests[0].Find("event_count"));
        ASSERT_NE(nullptr, requests[0].Find("data_block_id"));
        EXPECT_EQ(32u, requests[0].Find("data_block_id")->size());
        rapidjson::Document body;
        body.Parse(requests[0].body.c_str(), requests[0].body.size());
        EXPECT_FALSE(body.HasParseError()) << requests[0].body;
        EXPECT_EQ(200u, m_Dispatcher.GetStatistics().lastResponse.load());
    }

    // Members are destroyed in reverse order, so the dispatcher, declared last, goes before the
    // scheduler and the buffer whose addresses it was given.
    core::string m_Archive;
    char m_Buffer[2048];
    DispatchConfig m_Config;
    CloudJobScheduler m_Scheduler;
    DataDispatcher m_Dispatcher;
};
} // namespace

TEST_F(AnalyticsDispatchShellTest, BlocksReachTheServerOverHTTP)
{
    LocalHTTPServer server([](const LocalHTTPServer::Request&) { return LocalHTTPServer::Respond(200, {}, "{}"); });
    SendsOneBlockTo(server, "http");
}

TEST_F(AnalyticsDispatchShellTest, BlocksReachTheServerOverHTTPS)
{
    TestCertificateAuthority authority(136);
    // A writable array, because mkstemp replaces the six X characters in place with the name it
    // chose.
    char caPath[] = "/tmp/tevra-analytics-ca-XXXXXX";
    const int caFile = mkstemp(caPath);
    const std::string& root = authority.GetRoot().certificatePEM;
    ASSERT_EQ(write(caFile, root.data(), root.size()), static_cast<ssize_t>(root.size()));
    close(caFile);
    SecTrustSetAnchorFile(caPath);
    // Issued for the host name in the URL, which is what an HTTPS client compares the certificate
    // with.
    const TestCertificate certificate = authority.IssueServer("known.test");
    {
        LocalHTTPServer server([](const LocalHTTPServer::Request&) { return LocalHTTPServer::Respond(200, {}, "{}"); },
                               certificate.certificatePEM, certificate.keyPEM);
        SendsOneBlockTo(server, "https");
        // Stopped inside the block, while the server is still up and the anchor file still exists.
        m_Dispatcher.Stop();
    }
    SecTrustSetAnchorFile(std::string());
    unlink(caPath);
}

TEST_F(AnalyticsDispatchShellTest, AStopAbortsARequestTheServerNeverAnswers)
{
    LocalHTTPServer server([](const LocalHTTPServer::Request&) {
        LocalHTTPServer::Answer answer;
        answer.silent = true;
        return answer;
    });
    m_Config.urlFormatOne = ("http://known.test:" + std::to_string(server.GetPort()) + "/events").c_str();
    const std::string name = Archive({"{\"a\":1}"});
    ASSERT_TRUE(m_Dispatcher.Start(&m_Config, {}));
    // The stop must meet a request already under way, so the test first waits until the server has
    // recorded it.
    ASSERT_TRUE(WaitFor([&] { return server.GetRequests().size() == 1; }));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(m_Dispatcher.Stop());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A lower bound alone: the stop gives the silent server at least two seconds, and a slow
    // machine may take longer without failing the test.
    EXPECT_GE(seconds, 2.0);
    EXPECT_EQ(DataDispatcher::kStepStopped, m_Dispatcher.GetStep());
    EXPECT_TRUE(PathExists("archive/" + name)); // kept for the next launch
}
