#include <gtest/gtest.h>
#include <future>
#include <mutex>
#include <vector>
#include "Modules/TevraAnalytics/AnalyticsCoreStats.h"
#include "Modules/TevraAnalytics/CloudJobScheduler.h"
#include "Modules/TevraAnalytics/DataProducer.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

using TevraEngine::Analytics::CloudJobScheduler;
using TevraEngine::Analytics::DataProducer;
using TevraEngine::Analytics::DispatchEventData;
using TevraEngine::Analytics::EventContainer;

namespace
{
// What the listener saw of a container when it was handed over.
struct ProducerSeenContainer
{
    std::string name;
    std::string sessionHeader;
    std::string groupHeader;
    std::vector<std::string> texts;
    std::vector<uint32_t> flags;
};

class ProducerRecordingListener : public TevraEngine::Analytics::IDataProducerListener
{
public:
    void OnContainerSaved(EventContainer& container) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        saved.push_back(container.GetName().c_str());
    }
    void OnContainerReady(EventContainer& container) override
    {
        ProducerSeenContainer seen;
        seen.name = container.GetName().c_str();
        seen.sessionHeader = container.GetSessionHeader().c_str();
        seen.groupHeader = container.GetGroupHeader().c_str();
        for (size_t i = 0; i < container.GetEventCount(); ++i)
        {
            seen.texts.push_back(container.GetEvents().texts[i].c_str());
            seen.flags.push_back(container.GetEvents().flags[i]);
        }
        std::lock_guard<std::mutex> lock(mutex);
        ready.push_back(seen);
    }
    std::mutex mutex;
    std::vector<std::string> saved;
    std::vector<ProducerSeenContainer> ready;
};

std::atomic<uint32_t> s_ProducerTestSeconds{1000};
uint32_t ProducerTestClock()
{
    return s_ProducerTestSeconds.load();
}

void ProducerTestSignal(void* userData)
{
    static_cast<std::promise<void>*>(userData)->set_value();
}

class DataProducerTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        m_Scheduler.Start();
        s_ProducerTestSeconds = 1000;
        m_Producer.SetStartupSecondsClock(&ProducerTestClock);
        ASSERT_TRUE(m_Producer.Initialize(m_Root.c_str(), &m_Scheduler, &m_Listener));
    }
    void TearDown() override
    {
        m_Scheduler.Stop();
        TemporaryFolderTest::TearDown();
    }
    // Waits until every job scheduled so far has run.
    void Drain()
    {
        std::promise<void> done;
        std::future<void> finished = done.get_future();
        ASSERT_TRUE(m_Scheduler.ScheduleJob(&ProducerTestSignal, &done));
        finished.wait();
    }
    bool Queue(const char* json, uint32_t flags = 0, int32_t format = 0, const char* url = "")
    {
        DispatchEventData* event = DispatchEventData::Create();
        event->typeName = "analytics.test.v1";
        event->eventJson = json;
        event->flags = flags;
        event->formatMarker = format;
        event->dispatcherText = url;
        const bool accepted = m_Producer.QueueEvent(event);
        DispatchEventData::Release(event);
        return accepted;
    }

    CloudJobScheduler m_Scheduler;
    ProducerRecordingListener m_Listener;
    DataProducer m_Producer;
};
} // namespace

TEST(CloudJobSchedulerOrder, JobsRunOneAfterAnotherInOrder)
{
    CloudJobScheduler scheduler;
    EXPECT_FALSE(scheduler.ScheduleJob(&ProducerTestSignal, nullptr));
    scheduler.Start();
    struct OrderRecord
    {
        std::vector<int> seen;
        int next = 0;
    } record;
    static auto append = [](void* userData)
    {
        OrderRecord* order = static_cast<OrderRecord*>(userData);
        order->seen.push_back(order->next++);
    };
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE(scheduler.ScheduleJob(+[](void* data) { append(data); }, &record));
    scheduler.Stop();
    ASSERT_EQ(500u, record.seen.size());
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(i, record.seen[i]);
}

TEST_F(DataProducerTest, EventLimitClosesTheContainerAndTheNextOpensTheOther)
{
    ASSERT_TRUE(m_Producer.Start("{\"h\":1}", 300, 300));
    for (int i = 0; i < 301; ++i)
        ASSERT_TRUE(Queue("{\"e\":1}"));
    Drain();
    {
        std::lock_guard<std::mutex> lock(m_Listener.mutex);
        ASSERT_EQ(1u, m_Listener.ready.size());
        EXPECT_EQ(300u, m_Listener.ready[0].texts.size());
        EXPECT_EQ("{\"h\":1}", m_Listener.ready[0].sessionHeader);
    }
    ASSERT_TRUE(m_Producer.RequestFlush());
    Drain();
    std::lock_guard<std::mutex> lock(m_Listener.mutex);
    ASSERT_EQ(2u, m_Listener.ready.size());
    EXPECT_EQ(1u, m_Listener.ready[1].texts.size());
    EXPECT_NE(m_Listener.ready[0].name, m_Listener.ready[1].name);
    EXPECT_EQ(301u, m_Producer.GetQueuedEventCount());
    EXPECT_EQ(2u, m_Producer.GetArchivedContainerCount());
    EXPECT_EQ(301u, m_Producer.GetQueuedEventNames()["analytics.test.v1"]);
}

TEST_F(DataProducerTest, ClosingAndSavingFlags)
{
    ASSERT_TRUE(m_Producer.Start("{}", 300, 300));
    // Flags 3 close at once: saved at hand-over, never reported as the live container.
    ASSERT_TRUE(Queue("{\"a\":1}", 3));
    Drain();
    std::string first;
    {
        std::lock_guard<std::mutex> lock(m_Listener.mutex);
        ASSERT_EQ(1u, m_Listener.ready.size());
        EXPECT_TRUE(m_Listener.saved.empty());
        first = m_Listener.ready[0].name;
    }
    EXPECT_EQ("(s)|{}\n(3){\"a\":1}\n", ReadFile(first + "/e"));

    // Flag 2 on a container's first event writes the folder at once and reports it once.
    ASSERT_TRUE(Queue("{\"b\":1}", 2));
    ASSERT_TRUE(Queue("{\"c\":1}", 2));
    Drain();
    std::string live;
    {
        std::lock_guard<std::mutex> lock(m_Listener.mutex);
        ASSERT_EQ(1u, m_Listener.saved.size());
        EXPECT_EQ(1u, m_Listener.ready.size());
        live = m_Listener.saved[0];
    }
    EXPECT_EQ("(s)|{}\n(2){\"b\":1}\n(2){\"c\":1}\n", ReadFile(live + "/e"));
}

TEST_F(DataProducerTest, GroupAndSessionHeadersSeparateContainers)
{
    ASSERT_TRUE(m_Producer.Start("{\"s\":1}", 300, 300));
    ASSERT_TRUE(Queue("{\"a\":1}", 0, 3, "https://example.invalid/e"));
    ASSERT_TRUE(Queue("{\"b\":1}", 0, 3, "https://example.invalid/e"));
    ASSERT_TRUE(Queue("{\"c\":1}", 0, 2));
    ASSERT_TRUE(Queue("{\"d\":1}", 0, 2));
    ASSERT_TRUE(Queue("{\"e\":1}"));
    Drain(); // the header takes effect at once, for whatever job claims a container next
    m_Producer.SetSessionHeader("{\"s\":2}");
    ASSERT_TRUE(Queue("{\"f\":1}"));
    ASSERT_TRUE(m_Producer.Stop());
    Drain();
    std::lock_guard<std::mutex> lock(m_Listener.mutex);
    struct ExpectedContainer
    {
        const char* group;
        const char* session;
        size_t events;
    } expected[] = {
        {"3|https://example.invalid/e", "{\"s\":1}", 1},
        {"3|https://example.invalid/e", "{\"s\":1}", 1},
        {"2", "{\"s\":1}", 2},
        {"", "{\"s\":1}", 1},
        {"", "{\"s\":2}", 1},
    };
    ASSERT_EQ(std::size(expected), m_Listener.ready.size());
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_EQ(expected[i].group, m_Listener.ready[i].groupHeader) << i;
        EXPECT_EQ(expected[i].session, m_Listener.ready[i].sessionHeader) << i;
        EXPECT_EQ(expected[i].events, m_Listener.ready[i].texts.size()) << i;
    }
}

TEST_F(DataProducerTest, FlushTimerRunsOnlyWhileRunning)
{
    ASSERT_TRUE(m_Producer.Start("{}", 300, 10));
    ASSERT_TRUE(Queue("{\"a\":1}"));
    Drain();
    s_ProducerTestSeconds = 1009;
    m_Producer.CheckFlushTimer();
    ASSERT_TRUE(m_Producer.Pause());
    s_ProducerTestSeconds = 1100;
    m_Producer.CheckFlushTimer();
    ASSERT_TRUE(Queue("{\"b\":1}")); // paused producers still take events
    Drain();
    {
        std::lock_guard<std::mutex> lock(m_Listener.mutex);
        EXPECT_TRUE(m_Listener.ready.empty());
    }
    // Starting again from paused: the next event closes the container under the new header and
    // arms the timer of its own, which then expires.
    ASSERT_TRUE(m_Producer.Start("{}", 300, 10));
    ASSERT_TRUE(Queue("{\"c\":1}"));
    Drain();
    s_ProducerTestSeconds = 1110;
    m_Producer.CheckFlushTimer();
    Drain();
    std::lock_guard<std::mutex> lock(m_Listener.mutex);
    ASSERT_EQ(2u, m_Listener.ready.size());
    EXPECT_EQ(2u, m_Listener.ready[0].texts.size());
    EXPECT_EQ(1u, m_Listener.ready[1].texts.size());
}

TEST_F(DataProducerTest, StatesRefuseWhatTheyCannotTake)
{
    DataProducer fresh;
    EXPECT_FALSE(fresh.Start("{}", 300, 300));
    EXPECT_FALSE(fresh.RequestFlush());
    EXPECT_FALSE(m_Producer.Initialize(m_Root.c_str(), &m_Scheduler, &m_Listener));
    EXPECT_FALSE(m_Producer.Pause());
    EXPECT_FALSE(m_Producer.Stop());
    // Stopped: only events that ask for it get in.
    EXPECT_FALSE(Queue("{\"a\":1}"));
    EXPECT_TRUE(Queue("{\"b\":1}", 4));
    ASSERT_TRUE(m_Producer.Start("{}", 300, 300));
    EXPECT_TRUE(m_Producer.Start("{}", 300, 300));
    ASSERT_TRUE(m_Producer.Stop());
    Drain();
    std::lock_guard<std::mutex> lock(m_Listener.mutex);
    ASSERT_EQ(1u, m_Listener.ready.size());
    EXPECT_EQ("{\"b\":1}", m_Listener.ready[0].texts[0]);
}
