#pragma once
// The accelerometer samples of the current frame, as the shell reports them, with the time
// since the previous sample. The shell may add samples while the engine clears them: one
// recursive lock guards the list.
//
//   AddAccelerationEvent(x, y, z, timestamp);   // from the shell's sensor poll
#include <cstddef>
#include <cstdint>

struct AccelerationEvent
{
    float x, y, z;
    float deltaTime; // seconds since the previous sample; 0 for the first
};

constexpr size_t kMaxAccelerationEventsPerFrame = 120;

class AccelerationEventList
{
public:
    // A sample of the frame numbered frame: a new frame number starts a new list. Samples past
    // kMaxAccelerationEventsPerFrame are dropped but still time the next one.
    void Add(float x, float y, float z, double timestamp, uint32_t frame);
    // Empties the list and zeroes the last sample; the last timestamp stays.
    void Clear();

    size_t GetCount() const;
    bool Get(size_t index, AccelerationEvent& out) const;
    void GetLastSample(float& x, float& y, float& z) const;

private:
    struct Lock;
    AccelerationEvent m_Events[kMaxAccelerationEventsPerFrame] = {};
    size_t m_Count = 0;
    float m_Last[3] = {0.0f, 0.0f, 0.0f};
    double m_LastTimestamp = 0.0;
    uint32_t m_Frame = 0;
};

// The process's list, whose frames are those of the touch input.
AccelerationEventList& GetAccelerationEvents();
void AddAccelerationEvent(float x, float y, float z, double timestamp);
void ClearAccelerationEvents();
