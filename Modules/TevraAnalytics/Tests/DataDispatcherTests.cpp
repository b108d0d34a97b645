#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/TevraAnalytics/Tests/ArchivedEventsTestContainer.h"
#include "Modules/TevraAnalytics/CloudJobScheduler.h"
#include "Modules/TevraAnalytics/DataDispatcher.h"
#include "Modules/TevraAnalytics/AnalyticsSessionService.h"
#include "Modules/TevraAnalytics/DispatcherService.h"
#include "Modules/TevraAnalytics/TevraAnalytics.h"
#include "Modules/TevraAnalytics/TevraConnectSettings.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPathUtilities.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Modules/TevraAnalytics/EventContainer.h"
#include "Modules/TevraAnalytics/RestDownloader.h"
#include "Modules/TevraAnalytics/WebRequestRestClient.h"
#include "Modules/TevraWebRequest/Public/DownloadHandler.h"
#include "Modules/TevraWebRequest/Public/HeaderHelper.h"
#include "Modules/TevraWebRequest/Public/StatusHelper.h"
#include "Modules/TevraWebRequest/Public/TevraWebRequest.h"
#include "Modules/TevraWebRequest/Public/UploadHandler.h"
#include "Platform/Foundation/RapidJson.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TemporaryFolderTest.h"
#include "Runtime/Utilities/CommandLine.h"

using namespace TevraEngine::Analytics;

namespace
{
// One request as the server saw it.
struct DispatchTestSend
{
    std::string url;
    std::map<std::string, std::string> headers;
    std::string body;
    bool withUpload = false;
    std::string uploadType;
};

// Scripted answers for every request made through the URL session (the last one repeats); a
// status of 0 leaves the request hanging until it is aborted.
struct DispatchTestServer
{
    std::mutex mutex;
    std::vector<int64_t> statuses = {200};
    std::vector<DispatchTestSend> sends;
    size_t answered = 0;
    // The body of every answer to a configuration request.
    std::string configBody = "{}";

    std::vector<DispatchTestSend> Sends()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return sends;
    }
} s_DispatchTestServer;

class DispatchTestTransport : public TevraWebRequestTransport
{
public:
    ~DispatchTestTransport() override
    {
        // The completion's thread may drop the request's last reference itself, and so destroy
        // the transport from inside that thread: it cannot join itself, and is ending anyway.
        if (m_Thread.joinable() && m_Thread.get_id() == std::this_thread::get_id())
            m_Thread.detach();
        else if (m_Thread.joinable())
            m_Thread.join();
    }
    void Abort() override
    {
        m_Aborted = true;
        Complete(kWebRequestErrorAborted);
    }
    WebRequestResult GetResult() const override { return m_Aborted ? kWebRequestErrorAborted : kWebRequestOK; }
    WebRequestResult Send(const TransportRecord& record) override
    {
        DispatchTestSend send;
        send.url = record.url.c_str();
        for (const HeaderHelper::Header& header : *record.requestHeaders)
            send.headers[header.name.c_str()] = header.value.c_str();
        if (record.uploadHandler != nullptr)
        {
            send.withUpload = true;
            send.uploadType = record.uploadHandler->GetContentType().c_str();
            record.uploadHandler->Rewind();
            size_t size = 1 << 20;
            while (const uint8_t* bytes = record.uploadHandler->GetData(size))
            {
                send.body.append(reinterpret_cast<const char*>(bytes), size);
                record.uploadHandler->Advance(size);
                size = 1 << 20;
            }
        }
        int64_t status;
        {
            std::lock_guard<std::mutex> lock(s_DispatchTestServer.mutex);
            s_DispatchTestServer.sends.push_back(send);
            const std::vector<int64_t>& statuses = s_DispatchTestServer.statuses;
            status = statuses[std::min(s_DispatchTestServer.answered++, statuses.size() - 1)];
            if (send.url.find("/config") != std::string::npos)
                m_Body = s_DispatchTestServer.configBody;
        }
        m_Request = record.request;
        m_Response = record.response;
        m_Pending = true;
        if (status == 0)
            return kWebRequestOK;
        DownloadHandler* download = record.downloadHandler;
        m_Thread = std::thread([this, status, download] {
            m_Status = status;
            m_Response->GetHeaders().Set("ETAG", "\"v1\"", true);
            if (download != nullptr && status != 204)
                download->ReceiveData(reinterpret_cast<const uint8_t*>(m_Body.data()), m_Body.size());
            Complete(kWebRequestOK);
        });
        return kWebRequestOK;
    }
    WebRequestResult GetFinalResult() const override
    {
        return m_Status >= 400 ? kWebRequestErrorHTTPError : GetResult();
    }
    int64_t GetResponseStatus() const override { return m_Status; }
    bool IsSynchronous() const override { return false; }

private:
    void Complete(WebRequestResult result)
    {
        if (m_Pending.exchange(false))
            m_Request->TransportCompleted(result);
    }
    std::atomic<bool> m_Aborted{false};
    std::atomic<bool> m_Pending{false};
    std::atomic<int64_t> m_Status{0};
    std::string m_Body = "{}";
    TevraWebRequest* m_Request = nullptr;
    StatusHelper* m_Response = nullptr;
    std::thread m_Thread;
};

TevraWebRequestTransport* DispatchTestTransportFactory()
{
    return TEVRA_NEW(DispatchTestTransport, kMemWebRequest)();
}

constexpr uint64_t kDispatchTestEpochMs = 1700000000000ull;
std::atomic<uint64_t> s_DispatchTestStartupMs{0};
uint64_t DispatchTestStartupClock()
{
    return s_DispatchTestStartupMs.load();
}
uint64_t DispatchTestEpochClock()
{
    return kDispatchTestEpochMs;
}

class DispatchTestListener : public IDataDispatcherListener
{
public:
    bool OnIdle() override
    {
        ++idle;
        return false;
    }
    void OnRequestSent(const core::string&, const core::string&, uint32_t) override {}
    void OnResponse(const core::string&, const core::string&, uint32_t, uint32_t) override { ++responses; }
    void OnContainerQueued(const core::string&, const std::vector<core::string>&, const std::vector<uint32_t>&) override
    {
    }
    std::atomic<int> idle{0};
    std::atomic<int> responses{0};
};

bool DispatchTestIsJson(const std::string& text)
{
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    return !document.HasParseError();
}

class DataDispatcherTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        MakeFolder("archive");
        m_Archive = PathOf("archive").c_str();
        {
            std::lock_guard<std::mutex> lock(s_DispatchTestServer.mutex);
            s_DispatchTestServer.statuses = {200};
            s_DispatchTestServer.sends.clear();
            s_DispatchTestServer.answered = 0;
            s_DispatchTestServer.configBody = "{}";
        }
        GetTevraWebRequestManager().Initialize();
        SetURLSessionTransportFactory(&DispatchTestTransportFactory);
        EventContainer::SetIdClockForTests(&DispatchTestEpochClock);
        // Container names from the same counter in every test, whatever ran before it: a test
        // that names a folder of its own must not meet one the archive makes.
        EventContainer::SetIdCounterForTests(0);
        s_DispatchTestStartupMs = 5000;
        m_Config.maxEventsInGroup = 30;
        m_Config.maxKBytesInGroup = 300;
        m_Config.urlFormatOne = "https://collect.example.test/events";
        m_Config.urlOtherFormats = "https://collect.example.test/new";
        m_Scheduler.Start();
        m_Dispatcher.SetStartupClock(&DispatchTestStartupClock);
        m_Dispatcher.SetListener(&m_Listener);
        ASSERT_TRUE(m_Dispatcher.Initialize(m_Archive, m_Buffer, sizeof(m_Buffer), &m_Scheduler));
    }
    void TearDown() override
    {
        if (m_Dispatcher.GetState() != DataDispatcher::kStateStopping)
            m_Dispatcher.Stop();
        m_Scheduler.Stop();
        SetURLSessionTransportFactory(nullptr);
        EventContainer::SetIdClockForTests(nullptr);
        TemporaryFolderTest::TearDown();
    }
    // An archived container of the given events under one session header.
    std::string Archive(const std::vector<std::string>& events, const char* header = "{\"u\":1}",
                        const char* group = "")
    {
        return ArchiveTestEvents(m_Archive, events, header, group);
    }
    template <typename TCondition>
    static bool WaitFor(TCondition condition)
    {
        for (int i = 0; i < 5000; ++i)
        {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    bool WaitForSends(size_t count)
    {
        return WaitFor([count] { return s_DispatchTestServer.Sends().size() >= count; });
    }
    bool WaitForStep(uint32_t step)
    {
        return WaitFor([this, step] { return m_Dispatcher.GetStep() == step; });
    }
    // A new wait: the step of a resend still reads "waiting" for a moment after the request went out.
    bool WaitForAWait()
    {
        return WaitFor([this] {
            return m_Dispatcher.GetStep() == DataDispatcher::kStepWaiting && m_Dispatcher.GetWait() != 0;
        });
    }

    core::string m_Archive;
    char m_Buffer[2048];
    DispatchConfig m_Config;
    CloudJobScheduler m_Scheduler;
    DispatchTestListener m_Listener;
    DataDispatcher m_Dispatcher;
};
} // namespace

TEST_F(DataDispatcherTest, PastContainersGoOutAsOneJsonBodyAndAreDeleted)
{
    const std::string first = Archive({"{\"a\":1}", "{\"b\":2}"});
    const std::string second = Archive({"{\"c\":3}", "not json"});
    ASSERT_TRUE(m_Dispatcher.Start(&m_Config, {{"debug_device", "true"}}));
    ASSERT_TRUE(WaitForSends(1));
    ASSERT_TRUE(WaitFor([&] { return !PathExists("archive/" + first) && !PathExists("archive/" + second); }));
    DispatchTestSend send = s_DispatchTestServer.Sends()[0];
    EXPECT_EQ("https://collect.example.test/events", send.url);
    EXPECT_EQ("{\"header\":{\"u\":1},\"events\":[{\"a\":1},{\"b\":2},{\"c\":3}]}", send.body);
    EXPECT_TRUE(DispatchTestIsJson(send.body));
    EXPECT_EQ("3", send.headers["event_count"]);
    EXPECT_EQ("1", send.headers["data_retry_count"]);
    EXPECT_EQ("1", send.headers["continuous_request"]);
    EXPECT_EQ("application/json", send.headers["Content-Type"]);
    EXPECT_EQ("true", send.headers["debug_device"]);
    EXPECT_EQ(32u, send.headers["data_block_id"].size());
    EXPECT_FALSE(PathExists("archive/" + first));
    EXPECT_FALSE(PathExists("archive/" + second));
    EXPECT_EQ(1u, m_Dispatcher.GetStatistics().droppedBadEvents.load());
    EXPECT_EQ(2u, m_Dispatcher.GetStatistics().foundPastContainers.load());
    ASSERT_TRUE(m_Dispatcher.Stop());
    EXPECT_EQ(1, m_Listener.idle.load());
}

TEST_F(DataDispatcherTest, StatusDecidesBetweenDeletingAndRetrying)
{
    struct StatusCase
    {
        int64_t status;
        bool deleted;
    } cases[] = {{200, true}, {404, true}, {400, true}, {408, false}, {429, false}, {503, false}};
    for (const StatusCase& c : cases)
    {
        SCOPED_TRACE(c.status);
        TearDown();
        SetUp();
        s_DispatchTestServer.statuses = {c.status};
        const std::string name = Archive({"{\"a\":1}"});
        ASSERT_TRUE(m_Dispatcher.Start(&m_Config, {}));
        if (c.deleted)
            ASSERT_TRUE(WaitFor([&] { return !PathExists("archive/" + name); }));
        else
            ASSERT_TRUE(WaitForAWait());
        EXPECT_EQ(c.deleted, !PathExists("archive/" + name));
    }
}

TEST_F(DataDispatcherTest, RetriesWaitOutTheDelaysWithTheSameBlockId)
{
    s_DispatchTestServer.statuses = {503};
    Archive({"{\"a\":1}"});
    ASSERT_TRUE(m_Dispatcher.Start(&m_Config, {}));
    const uint32_t expected[] = {1, 2, 30, 60, 120, 300, 300};
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        ASSERT_TRUE(WaitForAWait()) << i;
        EXPECT_EQ(expected[i], m_Dispatcher.GetWait()) << i;
        s_DispatchTestStartupMs += (expected[i] - 1) * 1000ull;
        m_Dispatcher.CheckWait(); // a second early: still waiting
        EXPECT_EQ(expected[i], m_Dispatcher.GetWait());
        s_DispatchTestStartupMs += 1000;
        m_Dispatcher.CheckWait();
        ASSERT_TRUE(WaitForSends(i + 2)) << i;
    }
    const std::vector<DispatchTestSend> sends = s_DispatchTestServer.Sends();
    for (size_t i = 0; i < sends.size(); ++i)
    {
        EXPECT_EQ(sends[0].headers.at("data_block_id"), sends[i].headers.at("data_block_id"));
        EXPECT_EQ(std::to_string(i + 1), sends[i].headers.at("data_retry_count"));
        EXPECT_EQ(sends[0].body, sends[i].body);
    }
}

TEST_F(DataDispatcherTest, TheTwentyFirstRequestInARowIsHeld)
{
    m_Config.maxEventsInGroup = 1;
    std::vector<std::string> events;
    for (int i = 0; i < 22; ++i)
        events.push_back("{\"n\":" + std::to_string(i) + "}");
    Archive(events);
    ASSERT_TRUE(m_Dispatcher.Start(&m_Config, {}));
    ASSERT_TRUE(WaitForSends(20));
    ASSERT_TRUE(WaitForAWait());
    EXPECT_EQ(60u, m_Dispatcher.GetWait());
    EXPECT_EQ(20u, s_DispatchTestServer.Sends().size());
    EXPECT_EQ(1u, m_Dispatcher.GetStatistics().continuousLimitReached.load());
    s_DispatchTestStartupMs += 60000;
    m_Dispatcher.CheckWait();
    ASSERT_TRUE(WaitForSends(22));
    const std::vector<DispatchTestSend> sends = s_DispatchTestServer.Sends();
    EXPECT_EQ("{\"header\":{\"u\":1},\"events\":[{\"n\":20}]}", sends[20].body);
    EXPECT_EQ("1", sends[20].headers.at("continuous_request"));
    EXPECT_EQ("2", sends[21].headers.at("continuous_request"));
    EXPECT_EQ("20", sends[19].headers.at("continuous_request"));
}

TEST_F(DataDispatcherTest, ByteBudgetAndCommonLineFormat)
{
    m_Config.format = 2;
    m_Config.maxKBytesInGroup = 1;
    const std::string big500 = "{\"p\":\"" + std::string(492, 'x') + "\"}";
    const std::string big600 = "{\"p\":\"" + std::string(592, 'y') + "\"}";
    const std::string huge = "{\"p\":\"" + std::string(3000, 'z') + "\"}";
    ASSERT_EQ(500u, big500.size());
    Archive({big500, big600, huge});
    ASSERT_TRUE(m_Dispatcher.Start(&m_Config, {}));
    ASSERT_TRUE(WaitForSends(3));
    const std::vector<DispatchTestSend> sends = s_DispatchTestServer.Sends();
    EXPECT_EQ("https://collect.example.test/new", sends[0].url);
    EXPECT_EQ("{\"common\":{\"u\":1}}\n" + big500 + "\n", sends[0].body);
    EXPECT_EQ("{\"common\":{\"u\":1}}\n" + big600 + "\n", sends[1].body);
    EXPECT_EQ("{\"common\":{\"u\":1}}\n" + huge + "\n", sends[2].body); // a first event always goes
}

TEST_F(DataDispatcherTest, OwnEndpointsOnlyOnTheConfiguredOrigins)
{
    Archive({"{\"a\":1}", "{\"b\":1}"}, "{\"u\":1}", "3|https://collect.example.test/raw");
    Archive({"{\"c\":1}"}, "{\"u\":1}", "3|https://elsewhere.example/steal");
    LogCapture log;
    ASSERT_TRUE(m_Dispatcher.Start(&m_Config, {}));
    ASSERT_TRUE(WaitForSends(3));
    const std::vector<DispatchTestSend> sends = s_DispatchTestServer.Sends();
    EXPECT_EQ("https://collect.example.test/raw", sends[0].url);
    EXPECT_EQ("{\"a\":1}", sends[0].body);
    EXPECT_EQ("{\"b\":1}", sends[1].body);
    EXPECT_EQ("https://collect.example.test/new", sends[2].url);
    EXPECT_EQ("{\"c\":1}", sends[2].body);
    EXPECT_TRUE(WaitFor([&] { return log.Contains("outside the configured ones"); }));
}

TEST_F(DataDispatcherTest, ExpiredMarkedAndBrokenContainersAreDroppedUnsent)
{
    // Ids from a month and a day ago; "d" marks; a folder without files.
    EventContainer::SetIdClockForTests(+[]() -> uint64_t { return kDispatchTestEpochMs - 2678400000ull; });
    const std::string old = Archive({"{\"old\":1}"});
    EventContainer::SetIdClockForTests(&DispatchTestEpochClock);
    const std::string marked = Archive({"{\"marked\":1}"});
    WriteFile("archive/" + marked + "/d", "");
    MakeFolder("archive/170000000000009.0");
    const std::string good = Archive({"{\"good\":1}"});
    ASSERT_TRUE(m_Dispatcher.Start(&m_Config, {}));
    ASSERT_TRUE(WaitFor([&] { return !PathExists("archive/" + good); }));
    const std::vector<DispatchTestSend> sends = s_DispatchTestServer.Sends();
    ASSERT_EQ(1u, sends.size());
    EXPECT_EQ("{\"header\":{\"u\":1},\"events\":[{\"good\":1}]}", sends[0].body);
    EXPECT_EQ("1", sends[0].headers.at("expired_session_dropped"));
    const DataDispatcher::Statistics& stats = m_Dispatcher.GetStatistics();
    EXPECT_EQ(1u, stats.expiredContainers.load());
    EXPECT_EQ(1u, stats.droppedContainers.load());
    EXPECT_EQ(1u, stats.badContainers.load());
    for (const std::string& name : {old, marked, std::string("170000000000009.0")})
        EXPECT_FALSE(PathExists("archive/" + name)) << name;
}

TEST_F(DataDispatcherTest, StopAbortsAHangingRequest)
{
    s_DispatchTestServer.statuses = {0};
    const std::string name = Archive({"{\"a\":1}"});
    ASSERT_TRUE(m_Dispatcher.Start(&m_Config, {}));
    ASSERT_TRUE(WaitForSends(1));
    ASSERT_TRUE(WaitForStep(DataDispatcher::kStepRequestOutstanding));
    std::atomic<bool> stopped{false};
    std::thread clock([&] {
        // The start-up clock passes the two-second limit while the stop waits.
        for (int i = 0; i < 4000 && !stopped; ++i)
        {
            s_DispatchTestStartupMs += 100;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    EXPECT_TRUE(m_Dispatcher.Stop());
    stopped = true;
    clock.join();
    EXPECT_EQ(DataDispatcher::kStepStopped, m_Dispatcher.GetStep());
    EXPECT_TRUE(PathExists("archive/" + name)); // kept for the next launch
    EXPECT_EQ(1, m_Listener.idle.load());
}

namespace
{
// Holds the analytics worker until the flag is set: the jobs scheduled after it wait.
void DispatchTestHoldWorker(void* userData)
{
    const std::atomic<bool>& release = *static_cast<std::atomic<bool>*>(userData);
    while (!release.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
} // namespace

TEST_F(DataDispatcherTest, AStopWhoseWorkerDoesNotComeBackGivesUpAndKeepsTheEvents)
{
    const std::string name = Archive({"{\"a\":1}"});
    std::atomic<bool> release{false};
    ASSERT_TRUE(m_Scheduler.ScheduleJob(&DispatchTestHoldWorker, &release));
    ASSERT_TRUE(m_Dispatcher.Start(&m_Config, {}));
    m_Dispatcher.SetStopWaitLimitMs(50);
    LogCapture log;
    std::atomic<bool> returned{false};
    bool result = true;
    std::thread stopper(
        [&]
        {
            result = m_Dispatcher.Stop();
            returned = true;
        });
    // Without a bound the stop would wait as long as the worker is held.
    const bool gaveUp = WaitFor([&] { return returned.load(); });
    release = true;
    stopper.join();
    EXPECT_TRUE(gaveUp);
    EXPECT_FALSE(result);
    EXPECT_TRUE(log.Contains("stay archived for the next launch")) << log.Text();
    // The steps queued behind the held job run once it lets go: nothing more is sent or deleted.
    m_Scheduler.Stop();
    EXPECT_EQ(DataDispatcher::kStepStopped, m_Dispatcher.GetStep());
    EXPECT_TRUE(s_DispatchTestServer.Sends().empty());
    EXPECT_TRUE(PathExists("archive/" + name));
    EXPECT_NE(std::string::npos, ReadFile("archive/" + name + "/e").find("{\"a\":1}"));
    EXPECT_EQ(0, m_Listener.idle.load());
    // The next launch sends them.
    m_Scheduler.Start();
    ASSERT_TRUE(m_Dispatcher.Initialize(m_Archive, m_Buffer, sizeof(m_Buffer), &m_Scheduler));
    ASSERT_TRUE(m_Dispatcher.Start(&m_Config, {}));
    ASSERT_TRUE(WaitFor([&] { return !PathExists("archive/" + name); }));
    ASSERT_EQ(1u, s_DispatchTestServer.Sends().size());
    EXPECT_EQ("{\"header\":{\"u\":1},\"events\":[{\"a\":1}]}", s_DispatchTestServer.Sends()[0].body);
}

// A pipe among a container's files neither holds the worker nor the exit: the container's events
// still go out.
TEST_F(DataDispatcherTest, APipeInAContainerDoesNotHoldTheWorker)
{
    const std::string name = Archive({"{\"a\":1}"});
    const std::string pipe = PathOf("archive/" + name + "/p");
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    ASSERT_TRUE(m_Dispatcher.Start(&m_Config, {}));
    const bool sent = WaitForSends(1);
    // A worker stuck opening the pipe is released by its other end, so that the test ends.
    if (!sent)
        close(open(pipe.c_str(), O_RDWR | O_NONBLOCK));
    EXPECT_TRUE(sent);
    ASSERT_TRUE(WaitFor([&] { return !PathExists("archive/" + name); }));
    EXPECT_TRUE(m_Dispatcher.Stop());
    ASSERT_EQ(1u, s_DispatchTestServer.Sends().size());
    EXPECT_EQ("{\"header\":{\"u\":1},\"events\":[{\"a\":1}]}", s_DispatchTestServer.Sends()[0].body);
}

TEST_F(DataDispatcherTest, StatisticsGoIntoTheParameters)
{
    Archive({"{\"a\":1}"});
    ASSERT_TRUE(m_Dispatcher.Start(&m_Config, {}));
    ASSERT_TRUE(WaitFor([this] { return m_Dispatcher.GetStatistics().dispatchedEvents.load() == 1; }));
    ASSERT_TRUE(m_Dispatcher.Stop()); // the worker is done with the statistics
    JSONWrite params;
    m_Dispatcher.WriteStatistics(params);
    core::string text;
    params.OutputToString(text);
    EXPECT_TRUE(DispatchTestIsJson(text.c_str())) << text.c_str();
    EXPECT_NE(core::string::npos, text.find("\"response\":{\"200\":1}")) << text.c_str();
    EXPECT_NE(core::string::npos, text.find("\"dispatched_events\":1")) << text.c_str();
    EXPECT_NE(core::string::npos, text.find("\"last_response\":200")) << text.c_str();
}

TEST_F(DataDispatcherTest, RestClientHeadersBodiesAndResponseHeaders)
{
    struct RestClientDone : IRestDownloaderListener
    {
        std::atomic<int> finished{0};
        void OnDownloadFinished(RestDownloader&) override { ++finished; }
    } done;
    RestDownloader downloader;
    downloader.SetListener(&done);
    WebRequestRestClient client;
    client.SetUrl("https://collect.example.test/a");
    client.SetDownloader(&downloader);
    client.SetHeader("Content-Type", "text/plain");
    client.SetHeader("Content-Type", "application/json");
    EXPECT_EQ(1u, client.GetRequestHeaders().size());
    const char body[] = "{\"x\":1}";
    client.SetPostData(body, sizeof(body) - 1);
    ASSERT_EQ(WebRequestRestClient::kRestSendOK, client.Post());
    ASSERT_TRUE(WaitFor([&] { return done.finished.load() == 1 && client.IsDone(); }));
    EXPECT_EQ(200u, client.GetResponseCode());
    const core::string* etag = client.GetResponseHeader("ETag");
    ASSERT_NE(nullptr, etag);
    EXPECT_EQ("\"v1\"", *etag);
    EXPECT_FALSE(downloader.IsFailed());

    client.SetPostData(body, 0);
    ASSERT_EQ(WebRequestRestClient::kRestSendOK, client.Post());
    ASSERT_TRUE(WaitFor([&] { return done.finished.load() == 2; }));
    const std::vector<DispatchTestSend> sends = s_DispatchTestServer.Sends();
    ASSERT_EQ(2u, sends.size());
    EXPECT_TRUE(sends[0].withUpload);
    EXPECT_EQ("application/json", sends[0].uploadType);
    EXPECT_EQ("{\"x\":1}", sends[0].body);
    EXPECT_FALSE(sends[1].withUpload);
    EXPECT_EQ(1u, sends[0].headers.count("Content-Type"));
}

TEST_F(DataDispatcherTest, FileDownloadsKeepTheFileWithoutABody)
{
    struct FileDone : IRestDownloaderListener
    {
        std::atomic<int> finished{0};
        void OnDownloadFinished(RestDownloader&) override { ++finished; }
    } done;
    WriteFile("config", "cached");
    RestFileDownloader file;
    file.SetListener(&done);
    ASSERT_TRUE(file.Open(PathOf("config").c_str()));
    WebRequestRestClient client;
    client.SetUrl("https://collect.example.test/config");
    client.SetDownloader(&file);
    s_DispatchTestServer.statuses = {204, 200};
    ASSERT_EQ(WebRequestRestClient::kRestSendOK, client.Get());
    ASSERT_TRUE(WaitFor([&] { return done.finished.load() == 1; }));
    EXPECT_EQ("cached", ReadFile("config"));
    ASSERT_TRUE(file.Open(PathOf("config").c_str()));
    ASSERT_EQ(WebRequestRestClient::kRestSendOK, client.Get());
    ASSERT_TRUE(WaitFor([&] { return done.finished.load() == 2; }));
    EXPECT_EQ("{}", ReadFile("config"));
    EXPECT_FALSE(file.Open(PathOf("archive").c_str())); // a folder is no file
}

namespace
{
class DispatchServiceTestListener : public IDispatcherServiceListener
{
public:
    void OnConfigDownloaded(const core::string& fileName, const core::string& tag, bool changedFlag,
                            uint32_t status) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        downloaded.push_back(fileName.c_str());
        etag = tag.c_str();
        changed = changedFlag;
        code = status;
    }
    void OnConfigLoaded(const core::string&, const core::string& content, bool success) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        loaded.push_back(success ? content.c_str() : "<failed>");
    }
    bool OnDispatcherIdle() override { return false; }
    void OnDispatcherRequestSent(const core::string&, const core::string&, uint32_t) override {}
    void OnDispatcherResponse(const core::string&, const core::string&, uint32_t, uint32_t) override {}
    void OnDispatcherContainerQueued(const core::string&, const std::vector<core::string>& texts,
                                     const std::vector<uint32_t>&) override
    {
        queuedEvents += static_cast<int>(texts.size());
    }
    std::mutex mutex;
    std::vector<std::string> downloaded;
    std::vector<std::string> loaded;
    std::string etag;
    bool changed = false;
    uint32_t code = 0;
    std::atomic<int> queuedEvents{0};
};

class DispatcherServiceTest : public DataDispatcherTest
{
protected:
    void SetUp() override
    {
        DataDispatcherTest::SetUp();
        MakeFolder("data");
        DispatcherService::SetDataFolderForTests(PathOf("data").c_str());
        m_Service.SetServiceType(kCloudServiceAnalytics);
        m_Service.SetListener(&m_ServiceListener);
    }
    void TearDown() override
    {
        m_Service.Shutdown();
        DispatcherService::SetDataFolderForTests(core::string());
        DataDispatcherTest::TearDown();
    }
    size_t Downloads()
    {
        std::lock_guard<std::mutex> lock(m_ServiceListener.mutex);
        return m_ServiceListener.downloaded.size();
    }
    DispatchServiceTestListener m_ServiceListener;
    DispatcherService m_Service;
};
} // namespace

TEST_F(DispatcherServiceTest, FoldersAndWhatClearsThem)
{
    EXPECT_FALSE(m_Service.WriteFile("values", "x")); // nothing before initialisation
    LogCapture log;
    for (const char* bad : {"", "..", "a/b", "../../etc"})
        EXPECT_FALSE(m_Service.Initialize(bad, 0)) << bad;
    EXPECT_TRUE(log.Contains("not a plain folder name"));
    ASSERT_TRUE(m_Service.Initialize("proj-1", 0));
    EXPECT_FALSE(m_Service.Initialize("proj-1", 0));
    EXPECT_EQ(PathOf("data/Tevra/proj-1/Analytics/ArchivedEvents"), m_Service.GetArchiveFolder().c_str());
    ASSERT_TRUE(m_Service.WriteFile("values", "{\"a\":1}"));
    core::string read;
    ASSERT_TRUE(m_Service.ReadFile("values", read));
    EXPECT_EQ("{\"a\":1}", read);
    ASSERT_TRUE(m_Service.ReadFileAsync("values"));
    ASSERT_TRUE(m_Service.ReadFileAsync("missing"));
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> lock(m_ServiceListener.mutex);
        return m_ServiceListener.loaded.size() == 2;
    }));
    EXPECT_EQ("{\"a\":1}", m_ServiceListener.loaded[0]);
    EXPECT_EQ("<failed>", m_ServiceListener.loaded[1]);
    MakeFolder("data/Tevra/proj-1/Analytics/ArchivedEvents/1.0");

    ASSERT_TRUE(m_Service.Shutdown());
    ASSERT_TRUE(m_Service.Initialize("proj-1", DispatcherService::kFolderClearArchive));
    EXPECT_FALSE(PathExists("data/Tevra/proj-1/Analytics/ArchivedEvents/1.0"));
    EXPECT_TRUE(PathExists("data/Tevra/proj-1/Analytics/values"));
    ASSERT_TRUE(m_Service.Shutdown());
    ASSERT_TRUE(m_Service.Initialize("proj-1", DispatcherService::kFolderClearService));
    EXPECT_FALSE(PathExists("data/Tevra/proj-1/Analytics/values"));
    EXPECT_TRUE(PathExists("data/Tevra/proj-1/Analytics/ArchivedEvents"));
}

TEST_F(DispatcherServiceTest, TheConfigurationIsReplacedOnlyByACompleteAnswer)
{
    ASSERT_TRUE(m_Service.Initialize("proj", 0));
    ASSERT_TRUE(m_Service.WriteFile("config", "cached"));
    const std::vector<std::pair<core::string, core::string>> headers = {{"Accept", "*/*"}};
    s_DispatchTestServer.statuses = {503};
    ASSERT_TRUE(m_Service.FetchFile("config", "https://collect.example.test/config", headers, "{\"q\":1}"));
    ASSERT_TRUE(WaitFor([&] { return Downloads() == 1; }));
    EXPECT_EQ(503u, m_ServiceListener.code);
    EXPECT_EQ("cached", ReadFile("data/Tevra/proj/Analytics/config"));
    EXPECT_FALSE(PathExists("data/Tevra/proj/Analytics/config.download"));

    s_DispatchTestServer.statuses = {200};
    ASSERT_TRUE(m_Service.FetchFile("config", "https://collect.example.test/config", headers, ""));
    ASSERT_TRUE(WaitFor([&] { return Downloads() == 2; }));
    EXPECT_EQ("{}", ReadFile("data/Tevra/proj/Analytics/config"));
    EXPECT_EQ("\"v1\"", m_ServiceListener.etag);
    EXPECT_TRUE(m_ServiceListener.changed);

    ASSERT_TRUE(m_Service.FetchFile("config", "https://collect.example.test/config",
                                    {{"If-None-Match", "\"v1\""}}, ""));
    ASSERT_TRUE(WaitFor([&] { return Downloads() == 3; }));
    EXPECT_FALSE(m_ServiceListener.changed);
    const std::vector<DispatchTestSend> sends = s_DispatchTestServer.Sends();
    ASSERT_EQ(3u, sends.size());
    EXPECT_EQ("{\"q\":1}", sends[0].body);
    EXPECT_FALSE(sends[1].withUpload);
}

TEST_F(DispatcherServiceTest, EventsTravelFromTheProducerToTheServer)
{
    ASSERT_TRUE(m_Service.Initialize("proj", 0));
    ASSERT_TRUE(m_Service.StartProducer("{\"u\":9}", 300, 300));
    ASSERT_TRUE(m_Service.StartDispatcher(m_Config, {}));
    for (const char* json : {"{\"e\":1}", "{\"e\":2}"})
    {
        DispatchEventData* event = DispatchEventData::Create();
        event->typeName = "analytics.test.v1";
        event->eventJson = json;
        ASSERT_TRUE(m_Service.QueueEvent(event));
        DispatchEventData::Release(event);
    }
    ASSERT_TRUE(m_Service.FlushEvents());
    ASSERT_TRUE(WaitFor([] { return s_DispatchTestServer.Sends().size() == 1; }));
    EXPECT_EQ("{\"header\":{\"u\":9},\"events\":[{\"e\":1},{\"e\":2}]}", s_DispatchTestServer.Sends()[0].body);
    EXPECT_EQ(2, m_ServiceListener.queuedEvents.load());
    ASSERT_TRUE(m_Service.Shutdown());
    JSONWrite params;
    m_Service.WriteStatistics(params);
    core::string text;
    params.OutputToString(text);
    EXPECT_NE(core::string::npos, text.find("\"queued_event_names\":{\"analytics.test.v1\":2}")) << text.c_str();
}

namespace
{
// The analytics service over the scripted server: connect settings aimed at it in test mode, a
// home folder of the test's own for the preferences and a temporary data folder.
class AnalyticsServiceTest : public DataDispatcherTest
{
protected:
    void SetUp() override
    {
        DataDispatcherTest::SetUp();
        MakeFolder("home");
        MakeFolder("Game.app");
        WriteFile("Game.app/Info.plist", "{\"CFBundleIdentifier\": \"com.example.service\"}");
        ASSERT_TRUE(foundation::SetHomeDirectory(PathOf("home").c_str()));
        ASSERT_TRUE(NSBundle::SetMainBundlePath(PathOf("Game.app").c_str()));
        MakeFolder("data");
        DispatcherService::SetDataFolderForTests(PathOf("data").c_str());
        StartObjectModelForTests(); // the connect settings are a manager of the context
        m_Connect = CreateObjectFromCode<TevraConnectSettings>();
        m_Connect->m_Enabled = true;
        m_Connect->m_TestMode = true;
        m_Connect->m_Analytics.m_Enabled = true;
        m_Connect->m_ConfigUrl = "https://collect.example.test/config";
        m_Connect->m_EventUrl = "https://collect.example.test/events";
        SetManagerInContext(ManagerContext::kTevraConnectSettings, m_Connect);
        CreateSessionService();
    }
    void TearDown() override
    {
        // The remote settings' notices wait for the main thread.
        if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
            queue->ExecuteMainThreadJobs();
        DestroySessionService();
        SetManagerInContext(ManagerContext::kTevraConnectSettings, nullptr);
        DestroySingleObject(m_Connect);
        DispatcherService::SetDataFolderForTests(core::string());
        foundation::SetHomeDirectory(nullptr);
        NSBundle::SetMainBundlePath(nullptr);
        DataDispatcherTest::TearDown();
    }
    // Runs frame updates until the service reaches the state.
    bool FramesUntil(TevraAnalytics& service, AnalyticsState state)
    {
        return WaitFor([&] {
            service.FrameUpdate();
            return service.GetState() == state;
        });
    }
    // The "type" of every event the server received, in order.
    static std::vector<std::string> SentEventTypes()
    {
        std::vector<std::string> types;
        for (const DispatchTestSend& send : s_DispatchTestServer.Sends())
        {
            if (send.url.find("/events") == std::string::npos)
                continue;
            // One JSON object per line: the common header, then the events.
            size_t start = 0;
            while (start < send.body.size())
            {
                size_t end = send.body.find('\n', start);
                if (end == std::string::npos)
                    end = send.body.size();
                rapidjson::Document document;
                document.Parse(send.body.c_str() + start, end - start);
                EXPECT_FALSE(document.HasParseError()) << send.body;
                if (!document.HasParseError() && document.IsObject() && document.HasMember("type") &&
                    document["type"].IsString())
                    types.push_back(document["type"].GetString());
                start = end + 1;
            }
        }
        return types;
    }
    TevraConnectSettings* m_Connect = nullptr;
};
} // namespace

TEST_F(AnalyticsServiceTest, FirstLaunchSendsStartInstallAndDeviceInfo)
{
    {
        TevraAnalytics service;
        service.RegisterGlobalCallbacks();
        GetSessionService()->SetSessionState(kSessionStarted, kSessionReasonSceneLoaded);
        ASSERT_TRUE(FramesUntil(service, kAnalyticsRunning));
        // "deviceInfo" closes no container: it goes out with the next flush.
        ASSERT_TRUE(service.GetDispatcherService().FlushEvents());
        const bool delivered = WaitFor([] { return SentEventTypes().size() >= 3; });
        for (const DispatchTestSend& send : s_DispatchTestServer.Sends())
            EXPECT_TRUE(delivered) << send.url << " " << send.body;
        const std::vector<std::string> types = SentEventTypes();
        ASSERT_GE(types.size(), 3u);
        EXPECT_EQ("analytics.appStart.v1", types[0]);
        EXPECT_EQ("analytics.appInstall.v1", types[1]);
        EXPECT_EQ("analytics.deviceInfo.v1", types[2]);
        const DispatchTestSend config = s_DispatchTestServer.Sends()[0];
        EXPECT_EQ("https://collect.example.test/config", config.url);
        EXPECT_EQ(0u, config.body.find("{\"common\":{\"appid\":")) << config.body;
        EXPECT_NE(std::string::npos, s_DispatchTestServer.Sends()[1].body.find("\"previous_sessionid\":0"));
        EXPECT_TRUE(service.GetPersistentValues().appInstalled);
        service.UnregisterGlobalCallbacks();
        EXPECT_TRUE(service.StopAnalytics());
    }
    // The second launch finds the install recorded.
    s_DispatchTestServer.sends.clear();
    TevraAnalytics again;
    again.RegisterGlobalCallbacks();
    GetSessionService()->SetSessionState(kSessionPaused, kSessionReasonPaused);
    GetSessionService()->SetSessionState(kSessionStopped, kSessionReasonQuit);
    GetSessionService()->SetSessionState(kSessionStarted, kSessionReasonSceneLoaded);
    ASSERT_TRUE(FramesUntil(again, kAnalyticsRunning));
    ASSERT_TRUE(WaitFor([] { return !SentEventTypes().empty(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (const std::string& type : SentEventTypes())
        EXPECT_NE("analytics.appInstall.v1", type);
    again.UnregisterGlobalCallbacks();
}

TEST_F(AnalyticsServiceTest, APauseBeforeAnyConfigurationSendsNoPauseEvent)
{
    s_DispatchTestServer.statuses = {0}; // the configuration request hangs
    TevraAnalytics service;
    service.RegisterGlobalCallbacks();
    GetSessionService()->SetSessionState(kSessionStarted, kSessionReasonSceneLoaded);
    ASSERT_TRUE(WaitForSends(1));
    EXPECT_EQ(kAnalyticsRequestingConfig, service.GetState());
    GetSessionService()->SetSessionState(kSessionPaused, kSessionReasonPaused);
    EXPECT_EQ(kAnalyticsPaused, service.GetState());
    for (const core::string& json : service.GetPendingEventJson())
        EXPECT_EQ(core::string::npos, json.find("appPause")) << json.c_str();
    EXPECT_EQ(0u, service.GetPendingCount());
    service.UnregisterGlobalCallbacks();
}

TEST_F(AnalyticsServiceTest, NoEndpointsNoConnection)
{
    m_Connect->m_ConfigUrl.clear();
    m_Connect->m_EventUrl.clear();
    TevraAnalytics service;
    service.RegisterGlobalCallbacks();
    GetSessionService()->SetSessionState(kSessionStarted, kSessionReasonSceneLoaded);
    service.FrameUpdate();
    EXPECT_EQ(kAnalyticsNone, service.GetState());
    EXPECT_TRUE(s_DispatchTestServer.Sends().empty());
    service.UnregisterGlobalCallbacks();
}

namespace
{
double s_AnalyticsServiceTestSeconds = 100.0;
double AnalyticsServiceTestSeconds()
{
    return s_AnalyticsServiceTestSeconds;
}

// How many events of the type the service's producer has taken so far.
uint64_t AnalyticsServiceQueuedCount(TevraAnalytics& service, const char* type)
{
    JSONWrite params;
    service.GetDispatcherService().WriteStatistics(params);
    core::string text;
    params.OutputToString(text);
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError() || !document.HasMember("queued_event_names"))
        return 0;
    const rapidjson::Value& names = document["queued_event_names"];
    return names.HasMember(type) ? names[type].GetUint64() : 0;
}

bool AnalyticsAdsTestFetch(AdvertisingIdentifierRequest& request)
{
    request.SetIdentifier("ads-7", true, "");
    return true;
}
} // namespace

TEST_F(AnalyticsServiceTest, TheHeartbeatFollowsTheConfiguredSchedule)
{
    s_DispatchTestServer.configBody = "{\"connect\":{\"app_running_timeout_in_sec\":[10,20]}}";
    s_AnalyticsServiceTestSeconds = 100.0;
    TevraAnalytics service;
    service.SetSecondsClock(&AnalyticsServiceTestSeconds);
    service.RegisterGlobalCallbacks();
    GetSessionService()->SetSessionState(kSessionStarted, kSessionReasonSceneLoaded);
    ASSERT_TRUE(FramesUntil(service, kAnalyticsRunning));
    service.FrameUpdate(); // the first beat is recorded at 100 s
    // The first interval, then the second, which repeats once the schedule ends.
    const struct
    {
        double seconds;
        uint64_t running;
    } steps[] = {{109, 0}, {110, 1}, {125, 1}, {129, 1}, {130, 2}, {149, 2}, {150, 3}, {170, 4}};
    uint64_t marker = 0;
    for (const auto& step : steps)
    {
        s_AnalyticsServiceTestSeconds = step.seconds;
        service.FrameUpdate();
        // The producer takes events in order: once the marker is in, so is every beat before it.
        ASSERT_TRUE(service.SendCustomEvent("heartbeatStep", nullptr));
        ++marker;
        ASSERT_TRUE(
            WaitFor([&] { return AnalyticsServiceQueuedCount(service, "analytics.heartbeatStep.v1") == marker; }));
        EXPECT_EQ(step.running, AnalyticsServiceQueuedCount(service, "analytics.appRunning.v1")) << step.seconds;
    }
    service.SetSecondsClock(nullptr);
    service.UnregisterGlobalCallbacks();
}

TEST_F(AnalyticsServiceTest, AResumeOfTheSameSessionGoesStraightBackToRunning)
{
    TevraAnalytics service;
    service.RegisterGlobalCallbacks();
    GetSessionService()->SetSessionState(kSessionStarted, kSessionReasonSceneLoaded);
    ASSERT_TRUE(FramesUntil(service, kAnalyticsRunning));
    const size_t configRequests = s_DispatchTestServer.Sends().size();
    GetSessionService()->SetSessionState(kSessionPaused, kSessionReasonPaused);
    EXPECT_EQ(kAnalyticsPaused, service.GetState());
    GetSessionService()->SetSessionState(kSessionResumed, kSessionReasonResumed);
    // No new configuration request and no frame needed: the start ran at once.
    EXPECT_EQ(kAnalyticsRunning, service.GetState());
    ASSERT_TRUE(WaitFor([&] { return AnalyticsServiceQueuedCount(service, "analytics.appResume.v1") == 1; }));
    EXPECT_EQ(1u, AnalyticsServiceQueuedCount(service, "analytics.appPause.v1"));
    EXPECT_EQ(1u, AnalyticsServiceQueuedCount(service, "analytics.appStart.v1"));
    size_t configs = 0;
    for (const DispatchTestSend& send : s_DispatchTestServer.Sends())
        configs += send.url.find("/config") != std::string::npos;
    EXPECT_EQ(1u, configs);
    EXPECT_GE(s_DispatchTestServer.Sends().size(), configRequests);
    service.UnregisterGlobalCallbacks();
}

TEST_F(AnalyticsServiceTest, EventsCarryTheConfiguredProtocolVersion)
{
    s_DispatchTestServer.configBody = "{\"connect\":{\"protocol_version\":3}}";
    TevraAnalytics service;
    service.RegisterGlobalCallbacks();
    GetSessionService()->SetSessionState(kSessionStarted, kSessionReasonSceneLoaded);
    ASSERT_TRUE(FramesUntil(service, kAnalyticsRunning));
    EXPECT_EQ(3u, service.GetDefaultEventVersion());
    ASSERT_TRUE(WaitFor([&] {
        return AnalyticsServiceQueuedCount(service, "analytics.appStart.v3") == 1 &&
               AnalyticsServiceQueuedCount(service, "analytics.appInstall.v3") == 1;
    }));
    EXPECT_EQ(0u, AnalyticsServiceQueuedCount(service, "analytics.appStart.v1"));
    service.UnregisterGlobalCallbacks();
}

TEST_F(AnalyticsServiceTest, ANewSessionAsksForTheAdvertisingIdentifier)
{
    const struct
    {
        bool adsEnabled;
        bool batchmode;
        size_t expected;
    } cases[] = {{true, false, 1}, {false, false, 0}, {true, true, 0}};
    int index = 0;
    for (const auto& c : cases)
    {
        // A launch of its own: a fresh data folder, so that "deviceInfo" goes out each time.
        const std::string folder = "data-ads-" + std::to_string(index);
        MakeFolder(folder);
        DispatcherService::SetDataFolderForTests(PathOf(folder).c_str());
        s_DispatchTestServer.sends.clear();
        m_Connect->m_Ads.m_Enabled = c.adsEnabled;
        // A run of its own command line: interactive, or in batch mode (the tests' own is neither).
        static const char* const interactiveArguments[] = {"AnalyticsTests"};
        static const char* const batchArguments[] = {"AnalyticsTests", "-batchmode"};
        const int testArgc = GetArgc();
        const char* const* testArgv = GetArgv();
        if (c.batchmode)
            SetupArgv(2, batchArguments);
        else
            SetupArgv(1, interactiveArguments);
        AdvertisingIdentifierRequest request(&AnalyticsAdsTestFetch, nullptr);
        TevraAnalytics service;
        service.SetAdvertisingIdentifierRequest(&request);
        service.RegisterGlobalCallbacks();
        if (index++ != 0)
        {
            GetSessionService()->SetSessionState(kSessionPaused, kSessionReasonPaused);
            GetSessionService()->SetSessionState(kSessionStopped, kSessionReasonQuit);
        }
        GetSessionService()->SetSessionState(kSessionStarted, kSessionReasonSceneLoaded);
        const bool running = FramesUntil(service, kAnalyticsRunning);
        SetupArgv(testArgc, testArgv);
        ASSERT_TRUE(running);
        // "deviceInfo" closes no container: a flush sends it (and the identifier's after it).
        ASSERT_TRUE(WaitFor([&] { return AnalyticsServiceQueuedCount(service, "analytics.deviceInfo.v1") == 1 + c.expected; }))
            << c.adsEnabled << c.batchmode;
        ASSERT_TRUE(service.GetDispatcherService().FlushEvents());
        ASSERT_TRUE(WaitFor([&] {
            for (const DispatchTestSend& send : s_DispatchTestServer.Sends())
                if (send.body.find("\"device_info_hash\"") != std::string::npos)
                    return true;
            return false;
        }));
        size_t withIdentifier = 0;
        for (const DispatchTestSend& send : s_DispatchTestServer.Sends())
            withIdentifier += send.body.find("\"adsid\":\"ads-7\",\"ads_tracking\":true") != std::string::npos;
        EXPECT_EQ(c.expected, withIdentifier) << c.adsEnabled << c.batchmode;
        EXPECT_EQ(c.expected, AnalyticsServiceQueuedCount(service, "analytics.deviceInfo.v1") - 1);
        service.UnregisterGlobalCallbacks();
        EXPECT_TRUE(service.StopAnalytics());
    }
}

TEST_F(AnalyticsServiceTest, TheServiceSetNamesDeviceStatsAndAnalytics)
{
    // Neither: the project's switches are both off.
    m_Connect->m_Enabled = false;
    m_Connect->m_Analytics.m_Enabled = false;
    {
        TevraAnalytics service;
        service.RegisterGlobalCallbacks();
        EXPECT_FALSE(service.IsServiceEnabled());
        EXPECT_EQ(1, service.GetAnalyticsStatus());
        service.UnregisterGlobalCallbacks();
    }
    // "analytics" alone, while the callbacks are registered.
    m_Connect->m_Analytics.m_Enabled = true;
    {
        TevraAnalytics service;
        EXPECT_FALSE(service.IsServiceEnabled());
        EXPECT_EQ(2, service.GetAnalyticsStatus());
        service.RegisterGlobalCallbacks();
        EXPECT_TRUE(service.IsServiceEnabled());
        EXPECT_EQ(0, service.GetAnalyticsStatus());
        service.UnregisterGlobalCallbacks();
        EXPECT_FALSE(service.IsServiceEnabled());
    }
    // "deviceStats" alone keeps events going without the callbacks.
    m_Connect->m_Enabled = true;
    m_Connect->m_Analytics.m_Enabled = false;
    TevraAnalytics service;
    EXPECT_TRUE(service.IsServiceEnabled());
    service.SetServiceEnabled("deviceStats", true); // a second time changes nothing
    service.SetServiceEnabled("analytics", false);  // nor does removing an absent name
    EXPECT_TRUE(service.IsServiceEnabled());
    service.SetServiceEnabled("deviceStats", false);
    EXPECT_FALSE(service.IsServiceEnabled());
}
