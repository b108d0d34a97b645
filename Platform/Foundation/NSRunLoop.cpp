/*
 * Runs timers and posted input on a clock that is either monotonic or virtual. One pass, runOnce,
 * delivers waiting input if there is any, and otherwise fires the earliest timer due by the date;
 * runUntilDate repeats passes until one does nothing. Timers sit unsorted in one vector and are
 * found by token, because callbacks may add or remove entries and so invalidate pointers into it.
 */
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSAutoreleasePool.h"
#include <cerrno>
#include <cmath>
#include <ctime>

namespace
{
double MonotonicSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void SleepSeconds(double seconds)
{
    // Written as a negated test so that NaN returns here too, as well as zero and negative waits.
    if (!(seconds > 0.0))
        return;
    timespec wait;
    wait.tv_sec = static_cast<time_t>(seconds);
    wait.tv_nsec = static_cast<long>((seconds - static_cast<double>(wait.tv_sec)) * 1e9);
    // When a signal interrupts the sleep, nanosleep stores the time left in wait, so the retry
    // sleeps only the remainder.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR)
    {
    }
}
} // namespace

NSRunLoop* NSRunLoop::mainRunLoop()
{
    static NSRunLoop s_MainRunLoop;
    return &s_MainRunLoop;
}

double NSRunLoop::currentTime() const
{
    return m_Virtual ? m_VirtualTime : MonotonicSeconds();
}

void NSRunLoop::setVirtualClock(bool useVirtual, double startTime)
{
    // Timers keep their absolute dates across a switch; they are not converted to the new clock.
    m_Virtual = useVirtual;
    m_VirtualTime = startTime;
}

uint64_t NSRunLoop::addTimer(double fireTime, double interval, TimerCallback callback, void* userData)
{
    if (callback == nullptr)
        return 0;
    // Tokens start at 1, so the 0 returned for a null callback never names a timer.
    const uint64_t token = m_NextToken++;
    m_Timers.push_back(Timer{token, fireTime, interval > 0.0 ? interval : 0.0, 0, fireTime, callback, userData});
    return token;
}

void NSRunLoop::removeTimer(uint64_t token)
{
    for (auto it = m_Timers.begin(); it != m_Timers.end(); ++it)
    {
        if (it->token == token)
        {
            m_Timers.erase(it);
            return;
        }
    }
}

void NSRunLoop::rescheduleTimer(uint64_t token, double fireTime, double interval)
{
    if (Timer* timer = Find(token))
    {
        // The grid restarts at the new date. A one-shot timer is already removed when its callback
        // runs, so rescheduling it from there does nothing.
        timer->origin = fireTime;
        timer->interval = interval > 0.0 ? interval : 0.0;
        timer->index = 0;
        timer->fireTime = fireTime;
    }
}

bool NSRunLoop::hasTimer(uint64_t token) const
{
    return Find(token) != nullptr;
}

NSRunLoop::Timer* NSRunLoop::Find(uint64_t token)
{
    for (Timer& timer : m_Timers)
    {
        if (timer.token == token)
            return &timer;
    }
    return nullptr;
}

const NSRunLoop::Timer* NSRunLoop::Find(uint64_t token) const
{
    for (const Timer& timer : m_Timers)
    {
        if (timer.token == token)
            return &timer;
    }
    return nullptr;
}

void NSRunLoop::postInput(TimerCallback callback, void* userData)
{
    if (callback != nullptr)
        m_Input.push_back(Input{callback, userData});
}

int NSRunLoop::acceptInputBeforeDate(double)
{
    // Only what waits now: a handler may post more, which the next pass takes.
    std::vector<Input> waiting;
    // The swap also keeps the loop below valid when a handler's postInput grows m_Input.
    waiting.swap(m_Input);
    for (const Input& input : waiting)
        input.callback(input.userData);
    return static_cast<int>(waiting.size());
}

bool NSRunLoop::runOnce(double date)
{
    // Each pass drains what its handlers autoreleased, as the system's run loop does.
    NSAutoreleasePool pool;
    if (acceptInputBeforeDate(currentTime()) > 0)
        return true;
    const Timer* next = nullptr;
    for (const Timer& timer : m_Timers)
    {
        // The strict comparison lets the timer added first win when two share a date.
        if (next == nullptr || timer.fireTime < next->fireTime)
            next = &timer;
    }
    const double now = currentTime();
    if (next == nullptr || next->fireTime > date)
    {
        // Nothing due before the date: the clock goes to it.
        if (m_Virtual)
            m_VirtualTime = date > m_VirtualTime ? date : m_VirtualTime;
        else
            SleepSeconds(date - now);
        return false;
    }
    const double fireTime = next->fireTime;
    // A timer that is already late fires without moving the virtual clock back.
    if (m_Virtual)
        m_VirtualTime = fireTime > m_VirtualTime ? fireTime : m_VirtualTime;
    else
        SleepSeconds(fireTime - now);

    // The timer may remove itself or others while it runs: take what is needed first.
    const uint64_t token = next->token;
    const TimerCallback callback = next->callback;
    void* const userData = next->userData;
    const double interval = next->interval;
    if (interval > 0.0)
    {
        // Next date on the grid (computed from its origin, so that no rounding error builds up),
        // after the present.
        Timer* timer = Find(token);
        const double present = currentTime();
        int64_t index = timer->index + 1;
        // With origin 10, interval 0.5, index 0 and present 11.2, the next date 10.5 has passed,
        // so index becomes floor(2.4) + 1 = 3 and the timer is next due at 11.5.
        if (timer->origin + static_cast<double>(index) * interval <= present)
            index = static_cast<int64_t>(std::floor((present - timer->origin) / interval)) + 1;
        timer->index = index;
        timer->fireTime = timer->origin + static_cast<double>(index) * interval;
    }
    else
        removeTimer(token);
    // The timer is already moved on or removed here, so changes the callback makes to it are not
    // overwritten.
    callback(userData);
    return true;
}

int NSRunLoop::runUntilDate(double date)
{
    int fired = 0;
    while (runOnce(date))
        ++fired;
    return fired;
}
