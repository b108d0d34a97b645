#include "Modules/TevraAnalytics/ContinuousEventData.h"
#include <algorithm>
#include <cfloat>
#include <limits>
#include <map>
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/TevraAnalytics/AnalyticsConfigRecords.h"
#include "Runtime/Threads/PlatformTime.h"
#include "Runtime/Utilities/Word.h"

namespace
{
using TevraEngine::Analytics::ContinuousEvent::EventDataT;

// What each member of the family starts its minimum and maximum from, the first threshold it
// puts before the configured ones, and how it reads and names thresholds.
template <typename T>
struct ContinuousEventTraits;

template <>
struct ContinuousEventTraits<float>
{
    static float ResetMin() { return FLT_MAX; }
    static float ResetMax() { return -FLT_MAX; }
    static float Sentinel() { return -FLT_MAX; }
    static float Parse(core::string_ref text) { return StringToFloat(text); }
    static core::string Key(float value) { return FormatString("%6.6f", static_cast<double>(value)); }
};

template <>
struct ContinuousEventTraits<double>
{
    static double ResetMin() { return DBL_MAX; }
    static double ResetMax() { return -DBL_MAX; }
    static double Sentinel() { return -DBL_MAX; }
    static double Parse(core::string_ref text) { return static_cast<double>(StringToFloat(text)); }
    static core::string Key(double value) { return FormatString("%6.6f", value); }
};

template <>
struct ContinuousEventTraits<int>
{
    static double ResetMin() { return 2147483647.0; }
    static double ResetMax() { return -2147483647.0; }
    static int Sentinel() { return -2147483647; }
    static int Parse(core::string_ref text) { return StringToInt(text); }
    static core::string Key(int value) { return FormatString("%d", value); }
};

template <>
struct ContinuousEventTraits<unsigned long long>
{
    static double ResetMin() { return 18446744073709551616.0; }
    static double ResetMax() { return 0.0; }
    static unsigned long long Sentinel() { return 0; }
    static unsigned long long Parse(core::string_ref text) { return StringToUInt64(text); }
    static core::string Key(unsigned long long value) { return FormatString("%llu", value); }
};

// The statistics as the member writes them: floating values as they are, integer members
// truncated toward zero (saturated at the ends of their range).
template <typename T, typename S>
void ContinuousEventWriteStatistic(JSONWrite& writer, S value, const char* name)
{
    if constexpr (std::is_floating_point_v<T>)
    {
        T written = static_cast<T>(value);
        writer.Transfer(written, name);
    }
    else if constexpr (std::is_same_v<T, int>)
    {
        const double clamped = std::clamp<double>(static_cast<double>(value), -2147483648.0, 2147483647.0);
        int32_t written = static_cast<int32_t>(clamped);
        writer.Transfer(written, name);
    }
    else
    {
        const double number = static_cast<double>(value);
        uint64_t written = number <= 0.0 ? 0 : number >= 18446744073709551615.0 ? UINT64_MAX : static_cast<uint64_t>(number);
        writer.Transfer(written, name);
    }
}
} // namespace

namespace TevraEngine::Analytics::ContinuousEvent
{
void RefCount::Release()
{
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

template <typename T>
EventDataT<T>::EventDataT(CollectorT<T>* collector) : m_Collector(collector)
{
    if (m_Collector != nullptr)
        m_Collector->Retain();
    Reset(false);
}

template <typename T>
EventDataT<T>::~EventDataT()
{
    if (m_Collector != nullptr)
        m_Collector->Release();
}

template <typename T>
void EventDataT<T>::Update(IEventDataDispatcher& dispatcher, float deltaSeconds)
{
    if (!m_Enabled)
        return;
    m_SinceSample += deltaSeconds;
    m_SinceEmit += deltaSeconds;
    if (m_SinceSample >= m_Interval)
    {
        if (m_Collector != nullptr)
        {
            const uint64_t before = GetHighPrecisionTicks();
            const T value = m_Collector->Collect();
            const uint64_t after = GetHighPrecisionTicks();
            m_CollectorPerfNs += static_cast<uint64_t>(TicksToNanoseconds(after - before) + 0.5);
            Accumulate(value);
        }
        m_SinceSample -= m_Interval;
    }
    if (m_SinceEmit >= m_Period)
    {
        Emit(dispatcher);
        m_SinceEmit -= m_Period;
    }
}

template <typename T>
void EventDataT<T>::Reset(bool withTimers)
{
    m_Min = static_cast<Statistic>(ContinuousEventTraits<T>::ResetMin());
    m_Max = static_cast<Statistic>(ContinuousEventTraits<T>::ResetMax());
    m_Mean = 0;
    m_M2 = 0;
    m_Count = 0;
    std::fill(m_BucketCounts.begin(), m_BucketCounts.end(), 0);
    if (withTimers)
    {
        m_SinceSample = 0.0f;
        m_SinceEmit = 0.0f;
    }
}

template <typename T>
void EventDataT<T>::Accumulate(T value)
{
    const Statistic v = static_cast<Statistic>(value);
    if (v < m_Min)
        m_Min = v;
    if (v > m_Max)
        m_Max = v;
    ++m_Count;
    const Statistic oldMean = m_Mean;
    if (v > m_Mean)
        m_Mean += (v - m_Mean) / static_cast<Statistic>(m_Count);
    else
        m_Mean -= (m_Mean - v) / static_cast<Statistic>(m_Count);
    m_M2 += (v - oldMean) * (v - m_Mean);
    if (!m_Thresholds.empty())
        AddToHistogram(value);
}

template <typename T>
void EventDataT<T>::AddToHistogram(T value)
{
    const size_t entries = m_Thresholds.size();
    size_t bucket = entries - 1;
    for (size_t i = 0; i + 1 < entries; ++i)
    {
        if (value <= m_Thresholds[i])
        {
            bucket = i;
            break;
        }
    }
    ++m_BucketCounts[bucket];
}

template <typename T>
void EventDataT<T>::Emit(IEventDataDispatcher& dispatcher)
{
    if (m_Count != 0)
    {
        m_CollectorPerfNs /= static_cast<uint64_t>(m_Count);
        if (m_Count >= 3)
            m_M2 /= static_cast<Statistic>(m_Count - 1);
        dispatcher.DispatchEventData(*this);
    }
    Reset(false);
}

template <typename T>
void EventDataT<T>::Configure(const core::string& name, bool enabled, const EventDataConfig& config)
{
    m_EventName = name;
    m_Enabled = enabled;
    m_Interval = config.interval;
    m_Period = config.period;
    m_Custom = config.custom;
    if (config.histogramThresholds.empty())
        return;
    std::vector<core::string> pieces;
    SplitString(config.histogramThresholds, ',', pieces);
    std::vector<T> values;
    values.reserve(pieces.size());
    for (const core::string& piece : pieces)
        values.push_back(ContinuousEventTraits<T>::Parse(Trim(core::string_ref(piece), " \t")));
    SetHistogramThresholds(values.data(), static_cast<int32_t>(values.size()));
}

template <typename T>
void EventDataT<T>::SetHistogramThresholds(const T* values, int32_t count)
{
    m_Thresholds.clear();
    m_Thresholds.shrink_to_fit();
    m_BucketCounts.clear();
    m_BucketCounts.shrink_to_fit();
    if (count <= 0 || values == nullptr)
        return;
    m_Thresholds.reserve(static_cast<size_t>(count) + 1);
    m_Thresholds.push_back(ContinuousEventTraits<T>::Sentinel());
    m_Thresholds.insert(m_Thresholds.end(), values, values + count);
    std::sort(m_Thresholds.begin(), m_Thresholds.end());
    m_BucketCounts.assign(m_Thresholds.size(), 0);
}

template <typename T>
void EventDataT<T>::WriteParameters(JSONWrite& writer)
{
    ContinuousEventWriteStatistic<T>(writer, m_Min, "min");
    ContinuousEventWriteStatistic<T>(writer, m_Max, "max");
    ContinuousEventWriteStatistic<T>(writer, m_Mean, "mean");
    ContinuousEventWriteStatistic<T>(writer, m_M2, "variance");
    int32_t count = m_Count;
    writer.Transfer(count, "count");
    const float elapsedMs = m_SinceEmit * 1000.0f;
    uint64_t elapsed = elapsedMs <= 0.0f ? 0 : static_cast<uint64_t>(elapsedMs);
    writer.Transfer(elapsed, "elapsed_time_ms");
    if (m_Collector != nullptr)
    {
        uint64_t perf = m_CollectorPerfNs;
        writer.Transfer(perf, "collector_perf_ns");
    }
    if (!m_Thresholds.empty())
        WriteHistogram(writer);
}

template <typename T>
void EventDataT<T>::WriteHistogram(JSONWrite& writer)
{
    std::map<core::string, int32_t> buckets;
    for (size_t i = 0; i < m_BucketCounts.size(); ++i)
        if (m_BucketCounts[i] != 0)
            buckets.emplace(ContinuousEventTraits<T>::Key(m_Thresholds[i]), m_BucketCounts[i]);
    writer.BeginObject("histogram");
    for (const std::pair<const core::string, int32_t>& bucket : buckets)
    {
        int32_t value = bucket.second;
        writer.Transfer(value, bucket.first.c_str());
    }
    writer.EndObject();
}

template class EventDataT<float>;
template class EventDataT<double>;
template class EventDataT<int>;
template class EventDataT<unsigned long long>;
} // namespace TevraEngine::Analytics::ContinuousEvent
