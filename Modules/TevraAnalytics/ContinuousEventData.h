#pragma once
// One continuous analytics event: a value sampled every `interval` seconds whose statistics
// (minimum, maximum, mean, sample variance, count, the period's length, the average cost of a
// sample and an optional histogram) are sent every `period` seconds.
//
//   EventDataT<float>* data = new EventDataT<float>(collector); // takes a collector reference
//   data->Configure("fps", true, config);
//   data->Update(dispatcher, deltaSeconds); // once per analytics tick
//   data->Release();
//
// Everything runs on the main thread; only the reference counts are atomic.
#include <atomic>
#include <cstdint>
#include <vector>
#include "Runtime/Core/CoreString.h"

class JSONWrite;
struct EventDataConfig;

namespace TevraEngine::Analytics::ContinuousEvent
{
class RefCount
{
public:
    RefCount() = default;
    RefCount(const RefCount&) = delete;
    RefCount& operator=(const RefCount&) = delete;
    void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
    // Destroys the object when the last reference goes.
    void Release();

protected:
    virtual ~RefCount() = default;

private:
    std::atomic<int32_t> m_References{1};
};

template <typename T>
class CollectorT : public RefCount
{
public:
    virtual T Collect() = 0;
};

class EventData;

class IEventDataDispatcher
{
public:
    // Builds and sends the event, calling WriteParameters for its parameters.
    virtual void DispatchEventData(EventData& data) = 0;

protected:
    virtual ~IEventDataDispatcher() = default;
};

class EventData : public RefCount
{
public:
    virtual void Update(IEventDataDispatcher& dispatcher, float deltaSeconds) = 0;
    virtual void Reset(bool withTimers) = 0;
    virtual void Emit(IEventDataDispatcher& dispatcher) = 0;
    virtual void WriteParameters(JSONWrite& writer) = 0;
    virtual void Configure(const core::string& name, bool enabled, const EventDataConfig& config) = 0;

    const core::string& GetEventName() const { return m_EventName; }
    bool IsEnabled() const { return m_Enabled; }
    bool IsCustom() const { return m_Custom; }
    int32_t GetCount() const { return m_Count; }
    float GetInterval() const { return m_Interval; }
    float GetPeriod() const { return m_Period; }
    float GetSinceSample() const { return m_SinceSample; }
    float GetSinceEmit() const { return m_SinceEmit; }

protected:
    core::string m_EventName;
    float m_SinceSample = 0.0f;
    float m_SinceEmit = 0.0f;
    float m_Interval = 0.0f;
    float m_Period = 0.0f;
    bool m_Enabled = true;
    bool m_Custom = false;
    int32_t m_Count = 0;
};

// T is float, double, int or unsigned long long (pushed durations in nanoseconds, no collector).
template <typename T>
class EventDataT : public EventData
{
public:
    typedef std::conditional_t<std::is_same_v<T, float>, float, double> Statistic;

    // Takes one reference on the collector (which may be null).
    explicit EventDataT(CollectorT<T>* collector);

    void Update(IEventDataDispatcher& dispatcher, float deltaSeconds) override;
    void Reset(bool withTimers) override;
    void Emit(IEventDataDispatcher& dispatcher) override;
    void WriteParameters(JSONWrite& writer) override;
    void Configure(const core::string& name, bool enabled, const EventDataConfig& config) override;

    void Accumulate(T value);
    void SetHistogramThresholds(const T* values, int32_t count);

    Statistic GetMin() const { return m_Min; }
    Statistic GetMax() const { return m_Max; }
    Statistic GetMean() const { return m_Mean; }
    // The sum of squared deviations; the sample variance after Emit.
    Statistic GetM2() const { return m_M2; }
    uint64_t GetCollectorPerfNs() const { return m_CollectorPerfNs; }
    const std::vector<T>& GetThresholds() const { return m_Thresholds; }
    const std::vector<int32_t>& GetBucketCounts() const { return m_BucketCounts; }

protected:
    ~EventDataT() override;

private:
    void AddToHistogram(T value);
    void WriteHistogram(JSONWrite& writer);

    Statistic m_Min = 0;
    Statistic m_Max = 0;
    Statistic m_Mean = 0;
    Statistic m_M2 = 0;
    uint64_t m_CollectorPerfNs = 0;
    CollectorT<T>* m_Collector;
    std::vector<T> m_Thresholds;
    std::vector<int32_t> m_BucketCounts;
};

extern template class EventDataT<float>;
extern template class EventDataT<double>;
extern template class EventDataT<int>;
extern template class EventDataT<unsigned long long>;
} // namespace TevraEngine::Analytics::ContinuousEvent
