/*
 * Checks display link timing and the run loop timers beneath it. RecordTick logs each tick's
 * timestamp into a Ticks record, which can also make the link pause or invalidate itself from
 * inside the callback. The link tests run on a virtual clock, so tick counts and times can be
 * compared without waiting; one run loop test uses the real clock.
 */
#include <gtest/gtest.h>
#include <vector>
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/QuartzCore/CADisplayLink.h"

namespace
{
struct Ticks
{
    std::vector<double> times;
    // The default -1 never equals the number of recorded ticks, so the link keeps running.
    int pauseAfter = -1;
    bool invalidateAfterFirst = false;
};

void RecordTick(CADisplayLink* link, void* userData)
{
    Ticks* ticks = static_cast<Ticks*>(userData);
    ticks->times.push_back(link->timestamp());
    if (ticks->invalidateAfterFirst)
        link->invalidate();
    if (static_cast<int>(ticks->times.size()) == ticks->pauseAfter)
        link->setPaused(true);
}

class CADisplayLinkTest : public testing::Test
{
protected:
    // Starting at 100 rather than 0 means ticks must be measured from the loop's current time.
    void SetUp() override { m_Loop.setVirtualClock(true, 100.0); }
    NSRunLoop m_Loop;
};
} // namespace

TEST_F(CADisplayLinkTest, TicksAtThePreferredRateOnTheVirtualClock)
{
    struct Case
    {
        int preferred;
        int maximum;
        int ticksPerSecond;
    };
    // Covers a preferred rate below, equal to and above the maximum, and 0 for the maximum itself.
    // {120, 60, 60} is capped at 60 ticks, and {0, 30, 30} follows a slower screen.
    const Case cases[] = {{30, 60, 30}, {60, 60, 60}, {0, 60, 60}, {120, 60, 60}, {30, 120, 30}, {0, 30, 30}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "preferred " << test.preferred << ", maximum " << test.maximum);
        Ticks ticks;
        CADisplayLink link(RecordTick, &ticks, test.maximum);
        link.setPreferredFramesPerSecond(test.preferred);
        EXPECT_DOUBLE_EQ(1.0 / test.ticksPerSecond, link.duration());
        const double start = m_Loop.currentTime();
        link.addToRunLoop(&m_Loop);
        // The last tick falls exactly on the end date and is counted: at 30 per second, tick 30 is
        // due at start + 1.0.
        EXPECT_EQ(test.ticksPerSecond, m_Loop.runUntilDate(start + 1.0));
        ASSERT_EQ(static_cast<size_t>(test.ticksPerSecond), ticks.times.size());
        // One period per tick, without drift.
        for (size_t i = 0; i < ticks.times.size(); ++i)
            EXPECT_DOUBLE_EQ(start + static_cast<double>(i + 1) / test.ticksPerSecond, ticks.times[i]);
        EXPECT_DOUBLE_EQ(start + 1.0, m_Loop.currentTime());
        link.invalidate();
    }
}

TEST_F(CADisplayLinkTest, PausedLinksDoNotTickAndInvalidatedLinksNeverAgain)
{
    Ticks ticks;
    ticks.pauseAfter = 3;
    CADisplayLink link(RecordTick, &ticks, 60);
    link.setPreferredFramesPerSecond(30);
    link.addToRunLoop(&m_Loop);
    const double start = m_Loop.currentTime();
    m_Loop.runUntilDate(start + 1.0);
    EXPECT_EQ(3u, ticks.times.size());
    EXPECT_TRUE(link.isPaused());

    // Resuming starts a new period from the present.
    link.setPaused(false);
    // The period restarts at start + 1.0, so 0.1 s at 30 per second adds three ticks, the last one
    // due at the end date: 3 + 3 = 6.
    m_Loop.runUntilDate(start + 1.1);
    ASSERT_EQ(6u, ticks.times.size());
    EXPECT_DOUBLE_EQ(start + 1.0 + 1.0 / 30.0, ticks.times[3]);

    link.invalidate();
    EXPECT_FALSE(link.isValid());
    // Neither call may revive the link: it is already unpaused, so setPaused returns early, and
    // addToRunLoop refuses an invalidated link.
    link.setPaused(false);
    link.addToRunLoop(&m_Loop);
    EXPECT_EQ(0, m_Loop.runUntilDate(start + 2.0));
    EXPECT_EQ(6u, ticks.times.size());
}

TEST_F(CADisplayLinkTest, ALinkMayInvalidateItselfWhileItTicks)
{
    Ticks ticks;
    ticks.invalidateAfterFirst = true;
    CADisplayLink link(RecordTick, &ticks, 60);
    link.addToRunLoop(&m_Loop);
    // The callback removes its own timer while the loop is firing it, and the loop must carry on
    // to the end date with no second tick.
    EXPECT_EQ(1, m_Loop.runUntilDate(m_Loop.currentTime() + 1.0));
    EXPECT_EQ(1u, ticks.times.size());
}

TEST(NSRunLoop, TimersFireInDateOrderAndOneShotsOnce)
{
    NSRunLoop loop;
    loop.setVirtualClock(true);
    std::vector<int> order;
    struct Entry
    {
        std::vector<int>* order;
        int id;
    };
    Entry a{&order, 1};
    Entry b{&order, 2};
    auto record = [](void* userData)
    {
        Entry* entry = static_cast<Entry*>(userData);
        entry->order->push_back(entry->id);
    };
    // An interval of 0.0 makes a one-shot timer, while 0.25 below repeats after the first firing
    // at 0.2.
    loop.addTimer(0.5, 0.0, record, &a);
    const uint64_t repeating = loop.addTimer(0.2, 0.25, record, &b);
    EXPECT_EQ(4, loop.runUntilDate(0.8)); // b at 0.2, 0.45, 0.7; a at 0.5
    EXPECT_EQ((std::vector<int>{2, 2, 1, 2}), order);
    EXPECT_TRUE(loop.hasTimer(repeating));
    loop.removeTimer(repeating);
    // With the repeating timer removed and the one-shot spent, nothing fires, yet the virtual
    // clock still advances to the requested date.
    EXPECT_EQ(0, loop.runUntilDate(5.0));
    EXPECT_DOUBLE_EQ(5.0, loop.currentTime());
}

TEST(NSRunLoop, TheRealClockSleepsUntilTheDate)
{
    NSRunLoop loop;
    const double start = loop.currentTime();
    loop.runUntilDate(start + 0.02);
    // Only a lower bound is checked, since a real sleep may overrun.
    EXPECT_GE(loop.currentTime(), start + 0.02);
}
