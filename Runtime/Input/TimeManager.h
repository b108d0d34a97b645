#pragma once
// The time manager: the project-wide manager (context slot 7) that owns engine time. Game time
// advances once per frame (scaled, clamped to the maximum allowed timestep, smoothed); fixed
// time advances in fixed steps while the player loop's FixedUpdate phase asks for them; real
// time counts from the last reset; two frame counters; a ring of frame start times.
//
//   TimeManager& time = GetTimeManager();
//   time.UpdateTime();                              // once per frame (Initialization phase)
//   while (time.StepFixedTime()) RunFixedSystems(); // the FixedUpdate phase's condition
//   float dt = time.GetDeltaTime();                 // of the fixed step while one runs
//
// Stored form, after the global manager part: "Fixed Timestep", "Maximum Allowed Timestep",
// "m_TimeScale", "Maximum Particle Timestep", each a float. A fixed step or time scale that is
// not a finite number is refused (a NaN step would keep the fixed loop from ever ending).
#include <cstdint>
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/CallbackArray.h"

class TimeManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(TimeManager, GlobalGameManager)

    struct TimeState
    {
        double currentTime = 0.0;
        double previousTime = 0.0;
        double realTime = 0.0;
        float deltaTime = 0.0f;
        float realDeltaTime = 0.0f;
        float smoothDeltaTime = 0.0f;
        float smoothingWeight = 0.0f;
        float inverseDeltaTime = 0.0f;
    };

    // The clock the manager reads, in seconds; GetTimeSinceStartup unless replaced (a virtual
    // clock for tests and for runs that must not depend on the machine's speed).
    typedef double (*RealClock)();

    static constexpr int kFrameHistorySize = 100;
    static constexpr float kDefaultFixedTimestep = 0.02f;
    static constexpr float kDefaultMaximumTimestep = 1.0f / 3.0f;
    static constexpr float kDefaultMaximumParticleTimestep = 0.03f;
    static constexpr float kMinimumFixedTimestep = 0.0001f;
    static constexpr float kMaximumFixedTimestep = 10.0f;

    TimeManager(MemLabelId label, ObjectCreationMode mode);
    ~TimeManager() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Clamps the fixed step to 0.0001..10 and raises both maximum timesteps to it.
    void CheckConsistency() override;
    void Reset() override;

    // Times back to zero and the clocks restarted; `started` gives a first delta of 0.02.
    void ResetTime(bool started);
    // The per-frame update (the first frame after a reset does not advance time).
    void UpdateTime();
    // The FixedUpdate condition: advances fixed time by one step when it is due (or once when a
    // step is forced after a reset) and answers true; otherwise restores the frame's times.
    bool StepFixedTime();
    // Whether a fixed step is due, without side effects.
    bool IsFixedStepDue() const;
    void OnLevelLoaded();
    void RestartFrameTiming() { m_ResetStep = true; }
    // 0: a frame starts (its start is recorded); 1: a frame ends: the time left before the
    // shortest recent frame would end goes to the incremental collector, when one is installed.
    void FramePacing(int mode);
    // The scripting runtime's incremental collection: runs for at most the given nanoseconds.
    // Installed only while the runtime collects incrementally; null otherwise.
    typedef bool (*IncrementalCollector)(uint64_t nanoseconds);
    static void SetIncrementalCollector(IncrementalCollector collector);
    static IncrementalCollector GetIncrementalCollector();
    // Run at the end of every ResetTime.
    static CallbackArray& GetTimeResetCallbacks();

    // Refused (error logged, value unchanged) when negative or not a finite number.
    bool SetTimeScale(float scale);
    float GetTimeScale() const { return m_TimeScale; }
    // Refused when not a finite number; otherwise clamped like a stored value.
    bool SetFixedDeltaTime(float step);
    float GetFixedDeltaTime() const { return m_FixedTime.deltaTime; }
    float GetMaximumDeltaTime() const { return m_MaximumTimestep; }
    void SetMaximumDeltaTime(float value);
    float GetMaximumParticleDeltaTime() const { return m_MaximumParticleTimestep; }
    void SetCaptureStep(float seconds) { m_CaptureStep = seconds; }
    void SetFrozen(bool frozen) { m_Frozen = frozen; }

    // What scripts read as time: of the fixed step while one runs, else of the frame.
    double GetCurTime() const { return m_ActiveTime.currentTime; }
    float GetDeltaTime() const { return m_ActiveTime.deltaTime; }
    // The frame's real-clock step, whatever the time scale.
    float GetUnscaledDeltaTime() const { return m_ActiveTime.realDeltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.smoothDeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.inverseDeltaTime; }
    double GetRealtime() const { return m_ActiveTime.realTime; }
    double GetFixedTime() const { return m_FixedTime.currentTime; }
    double GetGameTime() const { return m_GameTime.currentTime; }
    double GetTimeSinceLevelLoad() const { return m_GameTime.currentTime + m_LevelLoadOffset; }
    // Set to the negated current time when a scene load completes.
    double GetLevelLoadOffset() const { return m_LevelLoadOffset; }
    double GetRealtimeSinceStartup() const;
    int GetFrameCount() const { return m_FrameCount; }
    int GetRenderFrameCount() const { return m_RenderFrameCount; }
    bool IsInFixedStep() const { return m_InFixedStep; }

    static void SetRealClock(RealClock clock);
    static RealClock GetRealClock();

private:
    double Now() const;

    TimeState m_FixedTime;
    TimeState m_GameTime;
    TimeState m_ActiveTime;
    bool m_FirstFrame;
    bool m_ResetStep;
    bool m_ForceFixedStep;
    int32_t m_FrameCount;
    int32_t m_RenderFrameCount;
    float m_CaptureStep;
    double m_ZeroTime;
    double m_StartTime;
    double m_LevelLoadOffset;
    bool m_Frozen;
    bool m_InFixedStep;
    float m_TimeScale;
    float m_MaximumTimestep;
    float m_MaximumParticleTimestep;
    double m_FrameStartTime;
    double m_FrameStartHistory[kFrameHistorySize];
    uint32_t m_NewestFrameStart;
};

// The manager in context slot 7, or null before the global managers load.
TimeManager* GetTimeManagerPtr();
TimeManager& GetTimeManager();
