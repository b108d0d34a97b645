/*
 * Gathers accelerometer samples per touch-input frame behind one process-wide recursive lock.
 * Adding a sample passes the current touch frame number along, and a changed number empties the
 * list first. Readers copy values out under the same lock.
 */
#include "PlatformDependent/iPhonePlayer/AccelerationEvents.h"
#include <mutex>
#include "PlatformDependent/iPhonePlayer/TouchInput.h"

namespace
{
// One lock for the process's list; recursive because the clear also runs with it held.
std::recursive_mutex& AccelerationMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}
} // namespace

struct AccelerationEventList::Lock
{
    std::lock_guard<std::recursive_mutex> guard{AccelerationMutex()};
};

void AccelerationEventList::Add(float x, float y, float z, double timestamp, uint32_t frame)
{
    Lock lock;
    if (frame != m_Frame)
        Clear();
    // Samples at 2.0 and 2.5 give 0.5, even across a frame change, because Clear leaves the last
    // timestamp alone.
    const double delta = m_LastTimestamp > 0.0 ? timestamp - m_LastTimestamp : 0.0;
    if (m_Count < kMaxAccelerationEventsPerFrame)
        m_Events[m_Count++] = AccelerationEvent{x, y, z, static_cast<float>(delta)};
    m_Last[0] = x;
    m_Last[1] = y;
    m_Last[2] = z;
    m_LastTimestamp = timestamp;
    m_Frame = frame;
}

void AccelerationEventList::Clear()
{
    Lock lock;
    // m_Frame stays as it is, so later samples of the same frame append to the emptied list.
    m_Count = 0;
    m_Last[0] = m_Last[1] = m_Last[2] = 0.0f;
}

size_t AccelerationEventList::GetCount() const
{
    Lock lock;
    return m_Count;
}

bool AccelerationEventList::Get(size_t index, AccelerationEvent& out) const
{
    Lock lock;
    // The list may have been cleared since the caller's GetCount, so the index is checked again
    // under the lock; on false, out is untouched.
    if (index >= m_Count)
        return false;
    out = m_Events[index];
    return true;
}

void AccelerationEventList::GetLastSample(float& x, float& y, float& z) const
{
    Lock lock;
    x = m_Last[0];
    y = m_Last[1];
    z = m_Last[2];
}

AccelerationEventList& GetAccelerationEvents()
{
    static AccelerationEventList list;
    return list;
}

void AddAccelerationEvent(float x, float y, float z, double timestamp)
{
    GetAccelerationEvents().Add(x, y, z, timestamp, GetTouchFrameCounter());
}

void ClearAccelerationEvents()
{
    GetAccelerationEvents().Clear();
}
