#pragma once
// The main thread's run loop: timers that fire at their dates, driven by a clock that is either
// the real monotonic clock (the loop sleeps until the next timer) or a virtual clock, which jumps
// to the next timer's date without sleeping, so that headless runs and tests go as fast as the
// work allows and see the same times every run.
//
// Used from the main thread only.
#include <cstdint>
#include <vector>

class NSRunLoop
{
public:
    typedef void (*TimerCallback)(void* userData);

    static NSRunLoop* mainRunLoop();

    // Seconds on the loop's clock: the monotonic clock, or the virtual clock (starting at 0).
    double currentTime() const;
    bool usesVirtualClock() const { return m_Virtual; }
    // Switches the clock; the virtual clock starts at the given time.
    void setVirtualClock(bool useVirtual, double startTime = 0.0);

    // A timer first due at fireTime; interval > 0 repeats it every interval seconds, with later
    // dates kept on the grid fireTime + k * interval (dates missed while the loop was busy are
    // skipped, not fired in a burst). Returns a token (never 0).
    uint64_t addTimer(double fireTime, double interval, TimerCallback callback, void* userData);
    void removeTimer(uint64_t token);
    // Changes a timer's interval and next date.
    void rescheduleTimer(uint64_t token, double fireTime, double interval);
    bool hasTimer(uint64_t token) const;

    // Fires due timers in date order until the clock reaches date (limitDate): the real clock
    // sleeps between them, the virtual clock jumps. Returns the number of passes that fired a
    // timer or delivered waiting input.
    int runUntilDate(double date);
    // Delivers the input events waiting for the loop, then fires at most the next due timer,
    // waiting for it no longer than until date; false when nothing was delivered or fired.
    bool runOnce(double date);
    bool hasTimers() const { return !m_Timers.empty(); }

    // Input events (touches and the like) that reached the application and wait for the loop to
    // take them: they are delivered, in the order posted, by the loop's next pass, or at once by
    // acceptInputBeforeDate.
    void postInput(TimerCallback callback, void* userData);
    // Delivers the input waiting now, without waiting for more: a date in the past only takes
    // what is there (the frame pump's way of handing touches to the next frame). Returns the
    // number delivered; input posted while delivering waits for the next call.
    int acceptInputBeforeDate(double date);
    bool hasPendingInput() const { return !m_Input.empty(); }

private:
    struct Timer
    {
        uint64_t token;
        double origin; // the grid of a repeating timer: origin + index * interval
        double interval;
        int64_t index;
        double fireTime;
        TimerCallback callback;
        void* userData;
    };
    Timer* Find(uint64_t token);
    const Timer* Find(uint64_t token) const;

    struct Input
    {
        TimerCallback callback;
        void* userData;
    };

    std::vector<Timer> m_Timers;
    std::vector<Input> m_Input;
    uint64_t m_NextToken = 1;
    bool m_Virtual = false;
    double m_VirtualTime = 0.0;
};
