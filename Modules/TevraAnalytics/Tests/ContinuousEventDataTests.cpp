#include <gtest/gtest.h>
#include <vector>
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/TevraAnalytics/AnalyticsConfigRecords.h"
#include "Modules/TevraAnalytics/AnalyticsCoreStats.h"
#include "Modules/TevraAnalytics/ContinuousEventData.h"
#include "Modules/TevraAnalytics/ContinuousEventManager.h"
#include "Runtime/PluginInterface/PluginProfilerCallbacks.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerMarker.h"

using namespace TevraEngine::Analytics::ContinuousEvent;

namespace
{
// Hands out the queued values one per Collect, then repeats the last.
template <typename T>
class ContinuousTestCollector : public CollectorT<T>
{
public:
    explicit ContinuousTestCollector(std::vector<T> values) : m_Values(std::move(values)) {}
    T Collect() override
    {
        const T value = m_Values[std::min(m_Next, m_Values.size() - 1)];
        ++m_Next;
        return value;
    }

private:
    std::vector<T> m_Values;
    size_t m_Next = 0;
};

// Keeps the parameter JSON of every dispatched event.
class ContinuousTestDispatcher : public IEventDataDispatcher
{
public:
    void DispatchEventData(EventData& data) override
    {
        JSONWrite writer;
        data.WriteParameters(writer);
        core::string text;
        writer.OutputToString(text);
        sent.push_back(text.c_str());
    }
    std::vector<std::string> sent;
};

EventDataConfig ContinuousTestConfig(float interval, float period, const char* thresholds = "")
{
    EventDataConfig config;
    config.interval = interval;
    config.period = period;
    config.histogramThresholds = thresholds;
    return config;
}
} // namespace

TEST(ContinuousEventData, SamplesEveryIntervalAndSendsEveryPeriod)
{
    ContinuousTestCollector<int>* collector = new ContinuousTestCollector<int>({4, 5, 9});
    EventDataT<int>* data = new EventDataT<int>(collector);
    collector->Release(); // the event data holds the other reference
    data->Configure("frames", true, ContinuousTestConfig(1.0f, 3.0f));
    ContinuousTestDispatcher dispatcher;
    for (int tick = 0; tick < 3; ++tick)
        data->Update(dispatcher, 1.0f);
    ASSERT_EQ(1u, dispatcher.sent.size());
    EXPECT_NE(std::string::npos,
              dispatcher.sent[0].find("{\"min\":4,\"max\":9,\"mean\":6,\"variance\":7,\"count\":3,\"elapsed_time_ms\":3000,"
                                      "\"collector_perf_ns\":"))
        << dispatcher.sent[0];
    EXPECT_EQ(0, data->GetCount());
    EXPECT_FLOAT_EQ(0.0f, data->GetSinceEmit());

    // One long tick takes one sample and carries the rest over to the following ticks.
    data->Reset(true);
    data->Configure("frames", true, ContinuousTestConfig(1.0f, 100.0f));
    data->Update(dispatcher, 10.0f);
    EXPECT_EQ(1, data->GetCount());
    EXPECT_FLOAT_EQ(9.0f, data->GetSinceSample());
    for (int tick = 0; tick < 9; ++tick)
        data->Update(dispatcher, 0.001f);
    EXPECT_EQ(10, data->GetCount());
    data->Release();
}

TEST(ContinuousEventData, WelfordStatistics)
{
    struct StatisticsCase
    {
        std::vector<double> samples;
        double mean;
        double variance;
    } cases[] = {
        {{2, 4, 4, 4, 5, 5, 7, 9}, 5.0, 32.0 / 7.0},
        {{3}, 3.0, 0.0},
        {{1, 3}, 2.0, 2.0},
    };
    for (const StatisticsCase& c : cases)
    {
        EventDataT<double>* data = new EventDataT<double>(nullptr);
        data->Configure("v", true, ContinuousTestConfig(1.0f, 1.0f));
        for (double sample : c.samples)
            data->Accumulate(sample);
        EXPECT_DOUBLE_EQ(c.mean, data->GetMean());
        ContinuousTestDispatcher dispatcher;
        // Emit divides, then resets: the written variance is what the dispatcher saw.
        struct Capture : IEventDataDispatcher
        {
            double variance = -1;
            void DispatchEventData(EventData& event) override
            {
                variance = static_cast<EventDataT<double>&>(event).GetM2();
            }
        } capture;
        data->Emit(capture);
        EXPECT_DOUBLE_EQ(c.variance, capture.variance) << c.samples.size();
        data->Release();
    }
}

TEST(ContinuousEventData, HistogramBucketsAndKeyOrder)
{
    EventDataT<float>* data = new EventDataT<float>(nullptr);
    data->Configure("f", true, ContinuousTestConfig(1.0f, 1.0f, " 10, 20 ,,30"));
    ASSERT_EQ(4u, data->GetThresholds().size());
    EXPECT_EQ(-FLT_MAX, data->GetThresholds()[0]);
    for (float sample : {5.0f, 10.0f, 15.0f, 25.0f, 1000.0f})
        data->Accumulate(sample);
    ContinuousTestDispatcher dispatcher;
    data->Emit(dispatcher);
    ASSERT_EQ(1u, dispatcher.sent.size());
    EXPECT_NE(std::string::npos,
              dispatcher.sent[0].find("\"histogram\":{\"10.000000\":2,\"20.000000\":1,\"30.000000\":2}"))
        << dispatcher.sent[0];
    // An empty text keeps the histogram, a text of commas removes it.
    data->Configure("f", true, ContinuousTestConfig(1.0f, 1.0f, ""));
    EXPECT_EQ(4u, data->GetThresholds().size());
    data->Configure("f", true, ContinuousTestConfig(1.0f, 1.0f, ",,"));
    EXPECT_TRUE(data->GetThresholds().empty());
    data->Release();

    // Keys sort as text; equal keys keep the first bucket's count.
    EventDataT<int>* ints = new EventDataT<int>(nullptr);
    ints->Configure("i", true, ContinuousTestConfig(1.0f, 1.0f, "2,10"));
    for (int sample : {1, 5, 5})
        ints->Accumulate(sample);
    ContinuousTestDispatcher intDispatcher;
    ints->Emit(intDispatcher);
    EXPECT_NE(std::string::npos, intDispatcher.sent[0].find("\"histogram\":{\"10\":2,\"2\":1}")) << intDispatcher.sent[0];
    ints->Release();

    EventDataT<float>* close = new EventDataT<float>(nullptr);
    close->Configure("c", true, ContinuousTestConfig(1.0f, 1.0f, "0.1000001,0.1000002,5"));
    for (float sample : {0.1000001f, 0.1000002f, 0.1000002f})
        close->Accumulate(sample);
    ContinuousTestDispatcher closeDispatcher;
    close->Emit(closeDispatcher);
    EXPECT_NE(std::string::npos, closeDispatcher.sent[0].find("\"histogram\":{\"0.100000\":1}")) << closeDispatcher.sent[0];
    close->Release();
}

TEST(ContinuousEventData, EmptyPeriodsSendNothingAndDisabledDataIsIdle)
{
    ContinuousTestCollector<float>* collector = new ContinuousTestCollector<float>({1.0f});
    EventDataT<float>* data = new EventDataT<float>(collector);
    collector->Release();
    data->Configure("slow", true, ContinuousTestConfig(5.0f, 2.0f));
    ContinuousTestDispatcher dispatcher;
    for (int tick = 0; tick < 6; ++tick)
        data->Update(dispatcher, 1.0f);
    // Samples fall at 5 s; of the periods ending at 2, 4 and 6 s only the last holds one.
    ASSERT_EQ(1u, dispatcher.sent.size());
    EXPECT_NE(std::string::npos, dispatcher.sent[0].find("\"count\":1")) << dispatcher.sent[0];

    data->Configure("slow", false, ContinuousTestConfig(1.0f, 1.0f));
    data->Update(dispatcher, 10.0f);
    EXPECT_EQ(0, data->GetCount());
    EXPECT_EQ(1u, dispatcher.sent.size());
    data->Release();
}

TEST(ContinuousEventData, UnsignedDurationsAndTheirStatistics)
{
    EventDataT<unsigned long long>* data = new EventDataT<unsigned long long>(nullptr);
    data->Configure("marker", true, ContinuousTestConfig(1.0f, 1.0f, "-5,1000"));
    EXPECT_EQ((std::vector<unsigned long long>{0, 0, 1000}), data->GetThresholds());
    data->Accumulate(1500);
    data->Accumulate(500);
    ContinuousTestDispatcher dispatcher;
    data->Emit(dispatcher);
    ASSERT_EQ(1u, dispatcher.sent.size());
    EXPECT_EQ("{\"min\":500,\"max\":1500,\"mean\":1000,\"variance\":500000,\"count\":2,\"elapsed_time_ms\":0,"
              "\"histogram\":{\"1000\":2}}",
              dispatcher.sent[0]);
    data->Release();
}

namespace
{
ProfilerMarker s_ContinuousTestMarker(0, "ContinuousTestMarker");

EventDataConfig ContinuousManagerTestConfig(const char* collector)
{
    EventDataConfig config;
    config.collectorName = collector;
    config.interval = 1.0f;
    config.period = 100.0f;
    return config;
}
} // namespace

TEST(ContinuousEventManager, EventNamesGiveNamePrefixAndVersion)
{
    if (GetProfilerManager() == nullptr)
        GTEST_SKIP() << "no profiler manager in this run";
    TevraEngine::Analytics::AnalyticsCoreStats service;
    service.SetServiceEnabled("deviceStats", true);
    Manager manager(service);
    EXPECT_EQ(nullptr, manager.ConfigureEvent("x", true, ContinuousManagerTestConfig("NoSuchMarker")));
    struct NameCase
    {
        const char* eventName;
        const char* type;
    } cases[] = {{"a.b.v3", "\"type\":\"a.b.v3\""}, {"b", "\"type\":\"analytics.b.v1\""}, {"a.b", "\"type\":\"a.b.v1\""}};
    for (const NameCase& c : cases)
    {
        EventData* data = manager.ConfigureEvent(c.eventName, true, ContinuousManagerTestConfig("ContinuousTestMarker"));
        ASSERT_NE(nullptr, data) << c.eventName;
        // Configuring again reconfigures the same event.
        EXPECT_EQ(data, manager.ConfigureEvent(c.eventName, true, ContinuousManagerTestConfig("ContinuousTestMarker")));
        static_cast<EventDataT<unsigned long long>*>(data)->Accumulate(5);
        data->Emit(manager);
        const std::vector<core::string> sent = service.GetPendingEventJson();
        ASSERT_FALSE(sent.empty()) << c.eventName;
        EXPECT_NE(core::string::npos, sent.back().find(c.type)) << sent.back().c_str();
        EXPECT_NE(core::string::npos, sent.back().find("\"count\":1")) << sent.back().c_str();
    }
}

TEST(ContinuousEventManager, MarkerDurationsArriveAtTheNextTick)
{
    if (GetProfilerManager() == nullptr || FindPluginInterface(kProfilerCallbacksPluginInterfaceGUID) == nullptr)
        GTEST_SKIP() << "no profiler callbacks in this run";
    TevraEngine::Analytics::AnalyticsCoreStats service;
    service.SetServiceEnabled("deviceStats", true);
    Manager manager(service);
    EventData* timed = manager.ConfigureEvent("ContinuousTestMarker", true, ContinuousManagerTestConfig("ContinuousTestMarker"));
    EventData* other = manager.ConfigureEvent("other", true, ContinuousManagerTestConfig("ContinuousTestMarker"));
    ASSERT_NE(nullptr, timed);
    ASSERT_NE(nullptr, other);
    for (int i = 0; i < 3; ++i)
    {
        s_ContinuousTestMarker.Begin();
        s_ContinuousTestMarker.End();
    }
    manager.Update(0.01f);
    EXPECT_EQ(3, timed->GetCount()); // the total, then 0, then 0
    EXPECT_EQ(0u, static_cast<EventDataT<unsigned long long>*>(timed)->GetMin());
    EXPECT_EQ(0, other->GetCount());
    manager.MarkStarted();
    manager.Clear(); // emits what has samples
    const std::vector<core::string> sent = service.GetPendingEventJson();
    ASSERT_EQ(1u, sent.size());
    EXPECT_NE(core::string::npos, sent[0].find("\"count\":3")) << sent[0].c_str();
}
