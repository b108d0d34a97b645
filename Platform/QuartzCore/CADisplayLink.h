#pragma once
// The display link: calls its target once per frame of the main screen. On this platform it is a
// repeating timer of the run loop it is added to, with the period 1 / min(preferred frames per
// second, the screen's maximum); a preferred rate of 0 means the maximum. On the virtual clock of
// the run loop each tick advances the time by one period without sleeping.
#include <cstdint>

class NSRunLoop;

class CADisplayLink
{
public:
    typedef void (*Target)(CADisplayLink* link, void* userData);

    // maximumFramesPerSecond: the screen's maximum rate (at least 1).
    CADisplayLink(Target target, void* userData, int maximumFramesPerSecond);
    ~CADisplayLink();
    CADisplayLink(const CADisplayLink&) = delete;
    CADisplayLink& operator=(const CADisplayLink&) = delete;

    // Starts ticking on the loop, one period from now. Nothing after invalidate.
    void addToRunLoop(NSRunLoop* runLoop);
    // Removes the link from its loop for good.
    void invalidate();
    bool isValid() const { return !m_Invalidated; }

    // A paused link stays on its loop but does not tick; unpausing starts a new period.
    void setPaused(bool paused);
    bool isPaused() const { return m_Paused; }

    // 0 (the default) asks for the screen's maximum; values above it get the maximum.
    void setPreferredFramesPerSecond(int framesPerSecond);
    int preferredFramesPerSecond() const { return m_Preferred; }
    // The seconds between ticks: 1 / min(preferred, maximum).
    double duration() const;
    // The time of the current tick and of the next one, on the loop's clock.
    double timestamp() const { return m_Timestamp; }
    double targetTimestamp() const { return m_Timestamp + duration(); }

private:
    static void Fire(void* userData);
    void Schedule();

    Target m_Target;
    void* m_UserData;
    int m_Maximum;
    int m_Preferred = 0;
    bool m_Paused = false;
    bool m_Invalidated = false;
    NSRunLoop* m_RunLoop = nullptr;
    uint64_t m_Timer = 0;
    double m_Timestamp = 0.0;
};

// The current time on the main run loop's clock (real or virtual), in seconds.
double CACurrentMediaTime();
