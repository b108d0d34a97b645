#include <gtest/gtest.h>
#include <vector>
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/TevraAnalytics/AnalyticsConfigRecords.h"
#include "Modules/TevraAnalytics/ContinuousEventData.h"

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
