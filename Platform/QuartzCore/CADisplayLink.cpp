/*
 * Turns a repeating run-loop timer into frame callbacks. Adding the link to a loop, pausing or
 * resuming it and changing its rate all go through Schedule, which drops the old timer and, unless
 * paused or invalidated, starts a new period from the present. Fire then stamps each tick with the
 * loop's time and calls the target. A timer id of 0 means no timer is registered.
 */
#include "Platform/QuartzCore/CADisplayLink.h"
#include "Platform/Foundation/NSRunLoop.h"

CADisplayLink::CADisplayLink(Target target, void* userData, int maximumFramesPerSecond)
    : m_Target(target), m_UserData(userData), m_Maximum(maximumFramesPerSecond > 0 ? maximumFramesPerSecond : 60)
{
}

CADisplayLink::~CADisplayLink()
{
    invalidate();
}

double CADisplayLink::duration() const
{
    // With a maximum of 60, a preferred 30 gives 1/30 s, while 0 or 120 gives 1/60 s.
    const int rate = m_Preferred > 0 && m_Preferred < m_Maximum ? m_Preferred : m_Maximum;
    return 1.0 / static_cast<double>(rate);
}

void CADisplayLink::Schedule()
{
    if (m_RunLoop == nullptr)
        return;
    if (m_Timer != 0)
    {
        m_RunLoop->removeTimer(m_Timer);
        m_Timer = 0;
    }
    if (m_Paused || m_Invalidated)
        return;
    const double now = m_RunLoop->currentTime();
    m_Timestamp = now;
    m_Timer = m_RunLoop->addTimer(now + duration(), duration(), &CADisplayLink::Fire, this);
}

void CADisplayLink::addToRunLoop(NSRunLoop* runLoop)
{
    if (m_Invalidated || runLoop == nullptr)
        return;
    if (m_RunLoop != nullptr && m_Timer != 0)
        m_RunLoop->removeTimer(m_Timer);
    m_Timer = 0;
    m_RunLoop = runLoop;
    Schedule();
}

void CADisplayLink::invalidate()
{
    if (m_RunLoop != nullptr && m_Timer != 0)
        m_RunLoop->removeTimer(m_Timer);
    m_Timer = 0;
    m_RunLoop = nullptr;
    m_Invalidated = true;
}

void CADisplayLink::setPaused(bool paused)
{
    if (paused == m_Paused)
        return;
    m_Paused = paused;
    Schedule();
}

void CADisplayLink::setPreferredFramesPerSecond(int framesPerSecond)
{
    const int preferred = framesPerSecond > 0 ? framesPerSecond : 0;
    if (preferred == m_Preferred)
        return;
    m_Preferred = preferred;
    Schedule();
}

void CADisplayLink::Fire(void* userData)
{
    CADisplayLink* link = static_cast<CADisplayLink*>(userData);
    // The target may invalidate the link, which clears m_RunLoop, so the time is read before the
    // call and the link is not touched after it.
    link->m_Timestamp = link->m_RunLoop->currentTime();
    if (link->m_Target != nullptr)
        link->m_Target(link, link->m_UserData);
}

double CACurrentMediaTime()
{
    return NSRunLoop::mainRunLoop()->currentTime();
}
