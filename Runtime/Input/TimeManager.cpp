/*
 * Turns readings of a replaceable clock into scaled game time, real time and a fixed-step time
 * that catches up with game time. UpdateTime runs once a frame and sets game time; StepFixedTime
 * is then called until it returns false. m_ActiveTime holds a copy of the fixed times during a
 * fixed step and of the frame's times otherwise, so both methods must refresh it. ResetTime and
 * OnLevelLoaded arm flags that make the next two ordinary updates ignore the clock for game time,
 * and FramePacing brackets a frame to give its spare time to a collector.
 */
#include "Runtime/Input/TimeManager.h"
#include <cmath>
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

namespace
{
constexpr float kFirstFrameDelta = 0.02f;
constexpr float kShortestElapsed = 1e-5f;
TimeManager::RealClock g_RealClock = &GetTimeSinceStartup;
TimeManager::IncrementalCollector s_IncrementalCollector = nullptr;

float InverseOf(float delta)
{
    return delta > 1e-5f ? 1.0f / delta : 1.0f;
}
} // namespace

TimeManager::TimeManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode),
      m_FirstFrame(true),
      m_ResetStep(true),
      m_ForceFixedStep(true),
      m_FrameCount(0),
      m_RenderFrameCount(0),
      m_CaptureStep(0.0f),
      m_ZeroTime(0.0),
      m_StartTime(0.0),
      m_LevelLoadOffset(0.0),
      m_Frozen(false),
      m_InFixedStep(false),
      m_TimeScale(1.0f),
      m_MaximumTimestep(kDefaultMaximumTimestep),
      m_MaximumParticleTimestep(kDefaultMaximumParticleTimestep),
      m_FrameStartTime(0.0),
      m_FrameStartHistory{},
      m_NewestFrameStart(0)
{
    // Set ahead of ResetTime, which divides by it. That call also reads the clock and runs the
    // reset callbacks, so making a manager triggers them.
    m_FixedTime.deltaTime = kDefaultFixedTimestep;
    // The player always plays: time starts as started.
    ResetTime(true);
}

TimeManager::~TimeManager() = default;

void TimeManager::SetRealClock(RealClock clock)
{
    g_RealClock = clock != nullptr ? clock : &GetTimeSinceStartup;
}

TimeManager::RealClock TimeManager::GetRealClock()
{
    return g_RealClock;
}

double TimeManager::Now() const
{
    return g_RealClock();
}

void TimeManager::Reset()
{
    Super::Reset();
    m_FixedTime.deltaTime = kDefaultFixedTimestep;
    m_TimeScale = 1.0f;
    m_MaximumTimestep = kDefaultMaximumTimestep;
    m_MaximumParticleTimestep = kDefaultMaximumParticleTimestep;
}

void TimeManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // These two are not stored, so they are rebuilt from the step. CheckConsistency has to run
    // first, as it rules out a zero step.
    m_FixedTime.inverseDeltaTime = 1.0f / m_FixedTime.deltaTime;
    m_FixedTime.smoothDeltaTime = m_FixedTime.deltaTime;
}

void TimeManager::CheckConsistency()
{
    Super::CheckConsistency();
    float& step = m_FixedTime.deltaTime;
    // A stored step that is not a number would keep the fixed loop from ever ending.
    if (!std::isfinite(step))
    {
        TEVRA_LOG_ERROR("Fixed Timestep is not a finite number; using %g", kDefaultFixedTimestep);
        step = kDefaultFixedTimestep;
    }
    // The step is settled first because both maxima are measured against it: a step of 10 lifts a
    // maximum of a third to 10.
    if (step < kMinimumFixedTimestep)
        step = kMinimumFixedTimestep;
    if (step > kMaximumFixedTimestep)
        step = kMaximumFixedTimestep;
    if (!std::isfinite(m_MaximumTimestep) || m_MaximumTimestep < step)
        m_MaximumTimestep = step;
    if (!std::isfinite(m_MaximumParticleTimestep) || m_MaximumParticleTimestep < step)
        m_MaximumParticleTimestep = step;
    if (!std::isfinite(m_TimeScale) || m_TimeScale < 0.0f)
    {
        TEVRA_LOG_ERROR("m_TimeScale is out of range; using 1");
        m_TimeScale = 1.0f;
    }
}

void TimeManager::ResetTime(bool started)
{
    m_GameTime.currentTime = 0.0;
    m_GameTime.previousTime = 0.0;
    m_GameTime.realTime = 0.0;
    if (started)
    {
        m_GameTime.deltaTime = kFirstFrameDelta;
        m_GameTime.realDeltaTime = kFirstFrameDelta;
        m_GameTime.inverseDeltaTime = 1.0f / kFirstFrameDelta;
    }
    else
    {
        m_GameTime.deltaTime = 0.0f;
        m_GameTime.realDeltaTime = 0.0f;
        m_GameTime.inverseDeltaTime = 0.0f;
    }
    m_GameTime.smoothDeltaTime = 0.0f;
    m_GameTime.smoothingWeight = 0.0f;

    m_FixedTime.currentTime = 0.0;
    m_FixedTime.previousTime = 0.0;
    m_FixedTime.realTime = 0.0;
    m_FixedTime.realDeltaTime = m_FixedTime.deltaTime;
    m_FixedTime.inverseDeltaTime = 1.0f / m_FixedTime.deltaTime;

    m_ActiveTime = m_GameTime;
    m_FirstFrame = true;
    m_ResetStep = true;
    m_ForceFixedStep = true;
    m_FrameCount = 0;
    m_RenderFrameCount = 0;
    m_ZeroTime = Now();
    m_StartTime = m_ZeroTime;
    m_LevelLoadOffset = 0.0;
    m_CaptureStep = 0.0f;
    // Runs last, so the callbacks find the times already reset.
    GetTimeResetCallbacks().Invoke();
}

void TimeManager::UpdateTime()
{
    ++m_FrameCount;
    ++m_RenderFrameCount;
    if (m_Frozen)
        return;

    const double clock = Now();
    const double real = clock - m_StartTime;
    m_GameTime.realDeltaTime = static_cast<float>(real - m_GameTime.realTime);
    m_GameTime.realTime = real;

    double newTime = 0.0;
    bool normal = true;
    if (m_CaptureStep > 0.0f)
    {
        newTime = m_GameTime.currentTime + static_cast<double>(m_CaptureStep) * m_TimeScale;
        normal = !m_ResetStep;
    }
    else if (m_FirstFrame)
    {
        // Leaves m_ZeroTime as it was, which does not affect the next frame: m_ResetStep is armed
        // along with this flag, and that branch ignores the clock.
        m_FirstFrame = false;
        return;
    }
    else if (m_ResetStep)
    {
        newTime = m_GameTime.currentTime + static_cast<double>(m_TimeScale) * kFirstFrameDelta;
        normal = false;
    }
    else
    {
        // m_ZeroTime was rebased on the last frame, so this is unscaled time since then: clock
        // 101.1, m_ZeroTime 100.96 and game time 0.04 give 0.1. It is capped or lifted to the
        // limits before the scale applies. At scale 1 the clock difference is used directly, so
        // rounding does not add up from frame to frame.
        const double elapsed = (clock - m_ZeroTime) - m_GameTime.currentTime;
        if (elapsed > m_MaximumTimestep)
            newTime = m_GameTime.currentTime + static_cast<double>(m_MaximumTimestep) * m_TimeScale;
        else if (elapsed < kShortestElapsed)
            newTime = m_GameTime.currentTime + static_cast<double>(m_TimeScale) * kShortestElapsed;
        else if (std::fabs(m_TimeScale - 1.0f) <= 1e-6f)
            newTime = clock - m_ZeroTime;
        else
            newTime = m_GameTime.currentTime + m_TimeScale * elapsed;
    }

    m_GameTime.previousTime = m_GameTime.currentTime;
    m_GameTime.currentTime = newTime;
    m_GameTime.deltaTime = static_cast<float>(m_GameTime.currentTime - m_GameTime.previousTime);
    m_GameTime.inverseDeltaTime = InverseOf(m_GameTime.deltaTime);

    // The weight goes 0.2, 0.36 and on towards 1, so k goes 1, 0.56 and on towards 0.2. The first
    // frame is thus taken whole, not averaged with the 0 that came before.
    m_GameTime.smoothingWeight = m_GameTime.smoothingWeight * 0.8f + 0.2f;
    const float k = 0.2f / m_GameTime.smoothingWeight;
    m_GameTime.smoothDeltaTime = k * m_GameTime.deltaTime + (1.0f - k) * m_GameTime.smoothDeltaTime;

    m_ActiveTime = m_GameTime;
    // Rebased so that clock minus m_ZeroTime equals the game time just set; without it, time lost
    // to a cap or a scale would be made up for on the next frame.
    m_ZeroTime = clock - m_GameTime.currentTime;
    if (!normal)
    {
        m_ResetStep = false;
        // Starts the smoothing over, so the made-up reset step has no part in later averages.
        m_GameTime.smoothingWeight = 0.0f;
    }
}

bool TimeManager::IsFixedStepDue() const
{
    return m_FixedTime.currentTime + m_FixedTime.deltaTime <= m_GameTime.currentTime || m_ForceFixedStep;
}

bool TimeManager::StepFixedTime()
{
    const double next = m_FixedTime.currentTime + m_FixedTime.deltaTime;
    if (next > m_GameTime.currentTime && !m_ForceFixedStep)
    {
        m_ActiveTime = m_GameTime;
        m_InFixedStep = false;
        return false;
    }
    m_FixedTime.previousTime = m_FixedTime.currentTime;
    // A forced pass runs at the present fixed time, so after a reset the first step is at 0.
    if (!m_ForceFixedStep)
        m_FixedTime.currentTime = next;
    // Maps fixed time to real time: with game time 0.24, real time 1.1 and scale 2, a step at 0.20
    // gets 1.1 - 0.04 / 2 = 1.08. Scale 0 would divide by zero, so the old value stays.
    if (m_TimeScale != 0.0f)
    {
        const double oldReal = m_FixedTime.realTime;
        m_FixedTime.realTime = m_GameTime.realTime + (m_FixedTime.currentTime - m_GameTime.currentTime) / m_TimeScale;
        m_FixedTime.realDeltaTime = static_cast<float>(m_FixedTime.realTime - oldReal);
    }
    m_ActiveTime = m_FixedTime;
    m_InFixedStep = true;
    m_ForceFixedStep = false;
    return true;
}

void TimeManager::OnLevelLoaded()
{
    // Negated so that adding game time gives the time since the load; game time itself runs on.
    m_LevelLoadOffset = -m_GameTime.currentTime;
    m_FirstFrame = true;
    m_ResetStep = true;
}

double TimeManager::GetRealtimeSinceStartup() const
{
    return Now() - m_StartTime;
}

void TimeManager::SetIncrementalCollector(IncrementalCollector collector)
{
    s_IncrementalCollector = collector;
}

TimeManager::IncrementalCollector TimeManager::GetIncrementalCollector()
{
    return s_IncrementalCollector;
}

CallbackArray& TimeManager::GetTimeResetCallbacks()
{
    static CallbackArray s_TimeResetCallbacks;
    return s_TimeResetCallbacks;
}

void TimeManager::FramePacing(int mode)
{
    if (mode == 0)
    {
        m_FrameStartTime = Now();
        m_NewestFrameStart = static_cast<uint32_t>(m_FrameCount) % kFrameHistorySize;
        m_FrameStartHistory[m_NewestFrameStart] = m_FrameStartTime;
        return;
    }
    if (mode != 1 || s_IncrementalCollector == nullptr)
        return;
    // The shortest recent frame, from the ring of frame starts; the pair from the newest entry
    // back to the oldest spans the ring's wrap, not a frame.
    const uint32_t newest = m_NewestFrameStart;
    double shortest = 0.0;
    bool found = false;
    for (uint32_t i = 0; i < static_cast<uint32_t>(kFrameHistorySize); ++i)
    {
        if (i == newest)
            continue;
        const double difference = m_FrameStartHistory[(i + 1) % kFrameHistorySize] - m_FrameStartHistory[i];
        if (!found || difference < shortest)
        {
            shortest = difference;
            found = true;
        }
    }
    // Unfilled slots hold 0, so two side by side give a difference of 0 and no collection runs
    // while the ring still has such a pair.
    if (!(shortest > 0.0))
        return;
    // With a shortest frame of 0.016 s and 0.010 s used, 0.006 s remain; less the millisecond kept
    // back, that is 0.005 s, or 5000000 ns. The floor of 0.001 s also keeps a negative value from
    // reaching the unsigned cast.
    const double remaining = shortest - (Now() - m_FrameStartTime);
    const double seconds = remaining - 0.001 > 0.001 ? remaining - 0.001 : 0.001;
    s_IncrementalCollector(static_cast<uint64_t>(seconds * 1e9));
}

bool TimeManager::SetTimeScale(float scale)
{
    // Tested first because NaN would get through the check for values below 0.
    if (!std::isfinite(scale))
    {
        TEVRA_LOG_ERROR("Time.timeScale is not a finite number.");
        return false;
    }
    if (scale < 0.0f)
    {
        TEVRA_LOG_ERROR("Time.timeScale is out of range. The value cannot be less than %.1f", 0.0);
        return false;
    }
    m_TimeScale = scale;
    return true;
}

bool TimeManager::SetFixedDeltaTime(float step)
{
    if (!std::isfinite(step))
    {
        TEVRA_LOG_ERROR("Time.fixedDeltaTime is not a finite number.");
        return false;
    }
    m_FixedTime.deltaTime = step;
    // Clamps the step and may raise both maxima. It has to come before the division, which needs a
    // step above 0.
    CheckConsistency();
    m_FixedTime.inverseDeltaTime = 1.0f / m_FixedTime.deltaTime;
    m_FixedTime.smoothDeltaTime = m_FixedTime.deltaTime;
    return true;
}

void TimeManager::SetMaximumDeltaTime(float value)
{
    if (!std::isfinite(value))
        return;
    m_MaximumTimestep = value;
    CheckConsistency();
}

template <class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    // The order is part of the plain stored form: adding or swapping lines shifts the values in
    // data already written.
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep");
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep");
    transfer.Transfer(m_TimeScale, "m_TimeScale");
    transfer.Transfer(m_MaximumParticleTimestep, "Maximum Particle Timestep");
}

IMPLEMENT_OBJECT_CLASS(TimeManager, kClassIDTimeManager, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(TimeManager)

TimeManager* GetTimeManagerPtr()
{
    return DynamicObjectCast<TimeManager>(GetManagerFromContext(ManagerContext::kTimeManager));
}

TimeManager& GetTimeManager()
{
    return *GetTimeManagerPtr();
}
