#pragma once
// An operation of the preload manager: a loading-thread step (Perform) and a main-thread
// integration, spread over frames (IntegrateTimeSliced) and finished in one step
// (IntegrateMainThread). The manager drives the status: 0 queued, 1 loading step finished,
// 2 complete.
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/PreloadManager/AsyncOperation.h"

class PreloadManagerOperation : public AsyncOperation
{
public:
    enum Status : int32_t
    {
        kStatusQueued = 0,
        kStatusLoaded = 1,
        kStatusComplete = 2,
    };

    explicit PreloadManagerOperation(MemLabelId label);

    bool IsDone() const override;
    float GetProgress() const override;
    int GetPriority() const override;
    void SetPriority(int priority) override;

    // Called once, at completion, with the loading-step, final-integration, summed time-sliced
    // and total times in milliseconds.
    virtual void ReportTimings(float loadingMs, float integrationMs, float timeSlicedMs, float totalMs);
    // Loading thread.
    virtual void Perform() = 0;
    // Main thread: work spread over calls within the budget; true when none of it is left.
    virtual bool IntegrateTimeSliced(int budgetMs) = 0;
    // Main thread: the final step, run once.
    virtual void IntegrateMainThread() = 0;
    // True makes the next pump finish every queued operation at once.
    virtual bool MustCompleteNextFrame() const;
    // False makes the loading thread wait after this Perform until IntegrateMainThread has run.
    virtual bool AllowsLoadingDuringIntegration() const = 0;
    virtual core::string GetDebugName() const;

    int32_t GetStatus() const { return __atomic_load_n(&m_Status, __ATOMIC_ACQUIRE); }
    // Written after a full barrier, so that whoever reads the status sees the step's results.
    void SetStatus(int32_t status);
    void SetProgress(float progress);
    float* GetProgressOutput() { return &m_Progress; }

    // Timing records kept by the preload manager (monotonic ticks).
    uint64_t m_LoadingStartTicks = 0;
    uint64_t m_TimeSlicedIntegrationTicks = 0;
    uint64_t m_LoadingDurationTicks = 0;

private:
    int32_t m_Status = kStatusQueued;
    int32_t m_Priority = 0;
    float m_Progress = 0.0f;
};
