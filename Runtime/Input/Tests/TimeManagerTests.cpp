/*
 * Runs a TimeManager against a clock the tests move by hand, so expected times can be worked out
 * in advance. Frame advances the shared g_Clock and then updates the manager, and FixedPasses runs
 * the fixed loop until it has caught up. After a reset the first update holds time and the second
 * adds 0.02 times the scale, so many tests open with two Frame(0.0) calls to get past both. The
 * clock, the collector and the reset callbacks are static in TimeManager and must be put back
 * after use.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/Tests/PlayerSettingsTestHelpers.h"
#include "Runtime/Testing/LogCapture.h"

using namespace settings_tests;

namespace
{
double g_Clock = 0.0;
double VirtualClock()
{
    return g_Clock;
}

class TimeManagerTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        g_Clock = 100.0;
        m_SavedClock = TimeManager::GetRealClock();
        // Installed before the manager is made, because the constructor already resets time and
        // reads the clock.
        TimeManager::SetRealClock(&VirtualClock);
        m_Time = CreateReset<TimeManager>();
        m_Time->AwakeFromLoad(kAwakeFromLoadFromFile);
        m_Time->ResetTime(true);
    }
    void TearDown() override
    {
        TimeManager::SetRealClock(m_SavedClock);
        SettingsTest::TearDown();
    }

    // Advances the clock and runs one frame's update.
    void Frame(double seconds)
    {
        g_Clock += seconds;
        m_Time->UpdateTime();
    }

    int FixedPasses()
    {
        int passes = 0;
        // The cap turns a fixed loop without end into a failed count. The closing call, which
        // returns false, also puts the frame's times back in force.
        while (m_Time->StepFixedTime() && passes < 1000)
            ++passes;
        return passes;
    }

    TimeManager::RealClock m_SavedClock = nullptr;
    TimeManager* m_Time = nullptr;
};

TEST_F(TimeManagerTest, FirstUpdateHoldsTimeSecondStepsByTwoHundredthsThenTheClockLeads)
{
    m_Time->SetTimeScale(2.0f);
    Frame(0.5);
    EXPECT_EQ(0.0, m_Time->GetGameTime()) << "the first frame after a reset does not advance time";
    Frame(0.5);
    EXPECT_NEAR(0.04, m_Time->GetGameTime(), 1e-6) << "time scale x 0.02";
    EXPECT_NEAR(0.04f, m_Time->GetDeltaTime(), 1e-6f);
    // The second frame left game time at 0.04 with the clock at 101.0. At 101.1 the elapsed time
    // is 0.1, which the scale of 2 doubles: 0.04 + 0.2 = 0.24.
    Frame(0.1);
    EXPECT_NEAR(0.04 + 2.0 * 0.1, m_Time->GetGameTime(), 1e-6) << "from now on the scaled clock";
    EXPECT_EQ(3, m_Time->GetFrameCount());
    EXPECT_EQ(3, m_Time->GetRenderFrameCount());
}

TEST_F(TimeManagerTest, UnscaledGameTimeFollowsTheClockExactly)
{
    Frame(0.0);
    Frame(0.0);
    const double start = m_Time->GetGameTime();
    for (int i = 0; i < 10; ++i)
        Frame(0.016);
    EXPECT_NEAR(start + 0.16, m_Time->GetGameTime(), 1e-9);
    EXPECT_NEAR(1.0f / 0.016f, m_Time->GetInvDeltaTime(), 0.01f);
}

TEST_F(TimeManagerTest, StallAdvancesByTheMaximumAllowedTimestepTimesTheScale)
{
    struct Case
    {
        float scale;
        double stall;
        double expected;
    };
    // A stall of 2 s is cut to a third of a second before the scale is applied, so scale 0.5 gives
    // a sixth. A stall of 0 is lifted to 1e-5, so time still moves.
    for (const Case& c : {Case{1.0f, 2.0, 1.0 / 3.0}, Case{0.5f, 2.0, 0.5 / 3.0}, Case{1.0f, 0.0, 1e-5}})
    {
        m_Time->ResetTime(true);
        ASSERT_TRUE(m_Time->SetTimeScale(c.scale));
        Frame(0.0);
        Frame(0.0);
        const double before = m_Time->GetGameTime();
        Frame(c.stall);
        EXPECT_NEAR(c.expected, m_Time->GetGameTime() - before, 1e-6) << "scale " << c.scale << " stall " << c.stall;
    }
}

TEST_F(TimeManagerTest, FirstFixedPassAfterAResetIsForcedAndDoesNotAdvance)
{
    // Fixed time 0 plus 0.02 is past game time 0, so no step is due by time and only the forced
    // flag lets this one run.
    ASSERT_TRUE(m_Time->IsFixedStepDue());
    ASSERT_TRUE(m_Time->StepFixedTime());
    EXPECT_EQ(0.0, m_Time->GetFixedTime());
    EXPECT_FALSE(m_Time->StepFixedTime()) << "game time has not moved: only the forced pass runs";
    EXPECT_FALSE(m_Time->IsFixedStepDue());
}

TEST_F(TimeManagerTest, CatchUpTableFromZero)
{
    // The step as stored (a float) and a game time that starts where fixed time does.
    ASSERT_TRUE(m_Time->StepFixedTime());
    // The forced pass is spent above. These frames bring game time to 0.02, exactly one stored
    // step, so the single pass makes fixed time equal to it.
    Frame(0.0);
    Frame(0.0);
    ASSERT_EQ(1, FixedPasses());
    const double origin = m_Time->GetGameTime();
    ASSERT_NEAR(origin, m_Time->GetFixedTime(), 1e-9);
    struct Case
    {
        double gameTime;
        int passes;
    };
    // Counted from the origin, steps fall at 0.02, 0.04, 0.06 and so on. Reaching 0.05 takes two,
    // 0.10 takes those at 0.06, 0.08 and 0.10, and 0.115 takes none since the next is due at 0.12.
    // A row goes on from the one before, so their order matters.
    for (const Case& c : {Case{0.05, 2}, Case{0.10, 3}, Case{0.10, 0}, Case{0.115, 0}, Case{0.121, 1}})
    {
        const double now = origin + c.gameTime;
        g_Clock += now - m_Time->GetGameTime();
        m_Time->UpdateTime();
        ASSERT_NEAR(now, m_Time->GetGameTime(), 2e-5) << "an unchanged clock still moves time by 1e-5";
        EXPECT_EQ(c.passes, FixedPasses()) << "at game time " << c.gameTime;
    }
}

TEST_F(TimeManagerTest, FixedStepShowsItsTimesThenRestoresTheFrames)
{
    Frame(0.0);
    Frame(0.0);
    Frame(0.05);
    // Game time is 0.07. This first pass is the forced one and stays at fixed time 0; the loop
    // further down then runs 0.02, 0.04 and 0.06 and stops because 0.08 is still ahead.
    ASSERT_TRUE(m_Time->StepFixedTime());
    EXPECT_TRUE(m_Time->IsInFixedStep());
    EXPECT_FLOAT_EQ(0.02f, m_Time->GetDeltaTime()) << "scripts read the fixed step during it";
    EXPECT_EQ(m_Time->GetFixedTime(), m_Time->GetCurTime());
    while (m_Time->StepFixedTime())
    {
    }
    EXPECT_FALSE(m_Time->IsInFixedStep());
    EXPECT_EQ(m_Time->GetGameTime(), m_Time->GetCurTime());
    EXPECT_FALSE(m_Time->IsFixedStepDue());
}

TEST_F(TimeManagerTest, TimeScaleZeroStandsStillAndStopsFixedSteps)
{
    ASSERT_TRUE(m_Time->SetTimeScale(0.0f));
    for (int i = 0; i < 5; ++i)
        Frame(0.1);
    EXPECT_EQ(0.0, m_Time->GetGameTime());
    EXPECT_NEAR(0.5, m_Time->GetRealtime(), 1e-9) << "real time goes on";
    ASSERT_TRUE(m_Time->StepFixedTime()) << "the forced step still runs";
    // GetRealtime now reads the fixed times, whose real time was left at 0, while the frame's real
    // time stands at 0.5.
    EXPECT_EQ(0.0, m_Time->GetRealtime()) << "fixed real time is not recomputed through a zero scale";
    EXPECT_FALSE(m_Time->StepFixedTime());
    EXPECT_EQ(0.0, m_Time->GetFixedTime());
}

TEST_F(TimeManagerTest, NegativeOrNonFiniteScaleIsRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {-1.0f, -0.001f, nan, inf, -inf})
    {
        ASSERT_TRUE(m_Time->SetTimeScale(0.5f));
        LogCapture capture;
        EXPECT_FALSE(m_Time->SetTimeScale(bad));
        EXPECT_EQ(0.5f, m_Time->GetTimeScale()) << bad;
        EXPECT_FALSE(capture.Text().empty());
    }
    LogCapture capture;
    m_Time->SetTimeScale(-2.0f);
    EXPECT_TRUE(capture.Contains("Time.timeScale is out of range. The value cannot be less than 0.0"));
}

TEST_F(TimeManagerTest, NonFiniteFixedStepIsRefusedAndTheFixedLoopEnds)
{
    LogCapture capture;
    EXPECT_FALSE(m_Time->SetFixedDeltaTime(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(m_Time->SetFixedDeltaTime(std::numeric_limits<float>::infinity()));
    EXPECT_FLOAT_EQ(0.02f, m_Time->GetFixedDeltaTime());
    EXPECT_TRUE(m_Time->SetFixedDeltaTime(0.0f));
    EXPECT_FLOAT_EQ(0.0001f, m_Time->GetFixedDeltaTime()) << "clamped to the shortest step";
    EXPECT_TRUE(m_Time->SetFixedDeltaTime(100.0f));
    EXPECT_FLOAT_EQ(10.0f, m_Time->GetFixedDeltaTime());
    // No call sets the maxima here: the step of 10 is larger than both, and the consistency check
    // lifts them to it.
    EXPECT_FLOAT_EQ(10.0f, m_Time->GetMaximumDeltaTime()) << "raised to the fixed step";
    EXPECT_FLOAT_EQ(10.0f, m_Time->GetMaximumParticleDeltaTime());
}

TEST_F(TimeManagerTest, StoredFormIsFourFloatsInOrderAndANaNStepIsMended)
{
    ASSERT_TRUE(m_Time->SetFixedDeltaTime(0.025f));
    m_Time->SetMaximumDeltaTime(0.5f);
    ASSERT_TRUE(m_Time->SetTimeScale(1.5f));
    std::vector<uint8_t> bytes = WritePlain(*m_Time);
    ASSERT_GE(bytes.size(), 16u);
    // Counted from the end, since the base class is transferred first and its bytes come ahead of
    // these.
    const size_t at = bytes.size() - 16;
    float values[4];
    std::memcpy(values, bytes.data() + at, sizeof(values));
    EXPECT_EQ(0.025f, values[0]);
    EXPECT_EQ(0.5f, values[1]);
    EXPECT_EQ(1.5f, values[2]);
    EXPECT_EQ(0.03f, values[3]);

    TimeManager* read = Construct<TimeManager>();
    ASSERT_TRUE(ReadPlain(*read, bytes));
    read->CheckConsistency();
    read->AwakeFromLoad(kAwakeFromLoadFromFile);
    EXPECT_EQ(0.025f, read->GetFixedDeltaTime()) << "the step is kept as the float it was stored as";
    EXPECT_EQ(1.5f, read->GetTimeScale());

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Overwrites the fixed step, the first of the four. Reading succeeds with it; CheckConsistency
    // is what replaces it.
    std::memcpy(bytes.data() + at, &nan, sizeof(nan));
    TimeManager* corrupt = Construct<TimeManager>();
    ASSERT_TRUE(ReadPlain(*corrupt, bytes));
    LogCapture capture;
    corrupt->CheckConsistency();
    EXPECT_FLOAT_EQ(0.02f, corrupt->GetFixedDeltaTime());
    EXPECT_FALSE(capture.Text().empty());
}

TEST_F(TimeManagerTest, FrozenOnlyCountsAndCaptureStepIgnoresTheClock)
{
    Frame(0.0);
    Frame(0.0);
    const double before = m_Time->GetGameTime();
    m_Time->SetFrozen(true);
    Frame(1.0);
    EXPECT_EQ(before, m_Time->GetGameTime());
    EXPECT_EQ(3, m_Time->GetFrameCount());
    m_Time->SetFrozen(false);
    // A frozen update returns before it reads the clock. With a capture step the frame adds 0.1
    // times the scale, whatever the clock says.
    m_Time->SetCaptureStep(0.1f);
    Frame(5.0);
    EXPECT_NEAR(before + 0.1, m_Time->GetGameTime(), 1e-6);
}

TEST_F(TimeManagerTest, LevelLoadAndRestartTiming)
{
    Frame(0.0);
    Frame(0.0);
    Frame(0.3);
    const double loadedAt = m_Time->GetGameTime();
    m_Time->OnLevelLoaded();
    EXPECT_EQ(0.0, m_Time->GetTimeSinceLevelLoad());
    Frame(0.1);
    EXPECT_EQ(loadedAt, m_Time->GetGameTime()) << "the frame after a load does not advance";
    Frame(1.0);
    EXPECT_NEAR(0.02, m_Time->GetTimeSinceLevelLoad(), 1e-6) << "then one reset step";
    // Unlike a level load, this brings no held frame: the next update takes the 0.02 reset step at
    // once, in place of the 3 s.
    m_Time->RestartFrameTiming();
    Frame(3.0);
    EXPECT_NEAR(0.04, m_Time->GetTimeSinceLevelLoad(), 1e-6) << "a resume does not count the pause";
    EXPECT_NEAR(104.4 - 100.0, m_Time->GetRealtimeSinceStartup(), 1e-9);
}
} // namespace

namespace
{
std::vector<uint64_t> s_CollectorCalls;
bool RecordCollection(uint64_t nanoseconds)
{
    s_CollectorCalls.push_back(nanoseconds);
    return true;
}
int s_TimeResets = 0;
void CountTimeReset()
{
    ++s_TimeResets;
}
} // namespace

TEST_F(TimeManagerTest, TheEndOfAFrameGivesTheShortestRecentFramesSpareTimeToTheCollector)
{
    struct Case
    {
        const char* what;
        int frames;            // at 0.02 s each, the last but ten taking 0.015 s
        double work;           // of the last frame, before its end
        bool collector;        // installed
        int64_t expectedNanos; // -1: no collection
    };
    // The single 0.015 s frame is the shortest: 0.015 - 0.005 - 0.001 = 0.009 s, or 9000000 ns.
    // With 0.02 s of work nothing is left, so the floor of 1 ms applies.
    const Case cases[] = {
        {"a full ring: the shortest frame less the work, less a millisecond", 120, 0.005, true, 9000000},
        {"work longer than the shortest frame: one millisecond", 120, 0.02, true, 1000000},
        {"a ring not yet full has no shortest frame", 60, 0.005, true, -1},
        {"no incremental collector", 120, 0.005, false, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A manager of its own: its ring of frame starts is empty.
        TimeManager* time = CreateReset<TimeManager>();
        time->ResetTime(true);
        TimeManager::SetIncrementalCollector(c.collector ? &RecordCollection : nullptr);
        s_CollectorCalls.clear();
        for (int frame = 0; frame < c.frames; ++frame)
        {
            // The last frame is still running when the collector is called, so its length is not
            // added and the work done so far takes its place.
            const bool last = frame == c.frames - 1;
            const double length = frame == c.frames - 11 ? 0.015 : 0.02;
            time->FramePacing(0);
            time->UpdateTime();
            if (!last)
                g_Clock += length;
        }
        s_CollectorCalls.clear();
        g_Clock += c.work;
        time->FramePacing(1);
        if (c.expectedNanos < 0)
        {
            EXPECT_TRUE(s_CollectorCalls.empty());
        }
        else
        {
            ASSERT_EQ(s_CollectorCalls.size(), 1u);
            EXPECT_NEAR(static_cast<double>(s_CollectorCalls[0]), static_cast<double>(c.expectedNanos), 1000.0);
        }
    }
    TimeManager::SetIncrementalCollector(nullptr);
}

TEST_F(TimeManagerTest, EveryResetRunsTheTimeResetCallbacks)
{
    s_TimeResets = 0;
    // Registered after the fixture has made its manager, whose constructor resets time too. The
    // reset after Unregister must not count, which leaves 2.
    TimeManager::GetTimeResetCallbacks().Register(&CountTimeReset);
    m_Time->ResetTime(true);
    m_Time->ResetTime(false);
    TimeManager::GetTimeResetCallbacks().Unregister(&CountTimeReset);
    m_Time->ResetTime(true);
    EXPECT_EQ(s_TimeResets, 2);
}
