/*
 * Lets a test steer an operation and read back what both threads did with it. The loading thread
 * enters Perform, which can be held between two semaphores, while the main thread enters the
 * integration and completion overrides. Both write to a log held by reference, which is why the
 * log is locked and has to outlive the operations. Plain answer fields are meant to be set before
 * the loading thread runs; the atomic ones can be changed while it does.
 */
#pragma once
// Test helper: a preload-manager operation that records what the manager does with it in a
// shared log ("perform A", "integrate A", "complete A", "destroyed A") and the budgets it is
// given, and whose answers (priority, activation, must-complete, loading during integration)
// the test sets.
#include <atomic>
#include <mutex>
#include <pthread.h>
#include <string>
#include <vector>
#include "Runtime/PreloadManager/PreloadManagerOperation.h"
#include "Runtime/Threads/Semaphore.h"

// Readers get a copy of the events made under the lock, so searching does not block writers.
// Matching and Contains must not take the lock themselves: they call Events, and the mutex is not
// recursive.
class OperationLog
{
public:
    void Add(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Events.push_back(event);
    }
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Events;
    }
    // The events that start with the prefix, in order.
    std::vector<std::string> Matching(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& event : Events())
            if (event.compare(0, prefix.size(), prefix) == 0)
                out.push_back(event);
        return out;
    }
    // Compares whole events, unlike Matching, so "perform" alone does not find "perform A".
    bool Contains(const std::string& event)
    {
        for (const std::string& e : Events())
            if (e == event)
                return true;
        return false;
    }

private:
    std::mutex m_Mutex;
    std::vector<std::string> m_Events;
};

class RecordingOperation : public PreloadManagerOperation
{
public:
    RecordingOperation(OperationLog& log, const char* name)
        : PreloadManagerOperation(kMemDefault), m_Log(log), m_Name(name)
    {
        m_ReachedPerform.Create();
        m_ReleasePerform.Create();
    }
    // Writes to the log from the destructor, so whoever drops the last reference must do so while
    // the log exists.
    ~RecordingOperation() override { m_Log.Add("destroyed " + m_Name); }

    // Perform waits for ReleasePerform after it has signalled WaitForPerform.
    void HoldPerform() { m_HoldPerform = true; }
    // Gives up after a time limit and returns false, so a thread that never arrives fails the test
    // instead of hanging it.
    bool WaitForPerform() { return m_ReachedPerform.WaitForSignal(10000); }
    void ReleasePerform() { m_ReleasePerform.Signal(); }

    void Perform() override
    {
        // Logged before the hold, so the entry is there by the time WaitForPerform returns.
        m_Log.Add("perform " + m_Name);
        pthread_attr_t attributes;
        // Reads the attributes of the running thread itself. If that fails, the recorded stack
        // size stays 0.
        if (pthread_getattr_np(pthread_self(), &attributes) == 0)
        {
            size_t stackSize = 0;
            pthread_attr_getstacksize(&attributes, &stackSize);
            performStackSize = stackSize;
            pthread_attr_destroy(&attributes);
        }
        if (m_HoldPerform)
        {
            m_ReachedPerform.Signal();
            // Waits without a limit, so a test that holds Perform has to call ReleasePerform
            // before the manager can stop.
            m_ReleasePerform.WaitForSignal(-1);
        }
        SetProgress(0.9f);
    }
    bool IntegrateTimeSliced(int budgetMs) override
    {
        budgets.push_back(budgetMs);
        if (recordThreadPriority != nullptr)
            threadPriorities.push_back(recordThreadPriority());
        // A count of 0 or less is done at once and is not lowered further. With 2, the first call
        // gets 2 back from fetch_sub and answers false, the second gets 1 and answers true.
        return slicesUntilDone.load() <= 0 || slicesUntilDone.fetch_sub(1) <= 1;
    }
    void IntegrateMainThread() override
    {
        m_Log.Add("integrate " + m_Name);
        SetProgress(1.0f);
    }
    void InvokeCompletion() override
    {
        m_Log.Add("complete " + m_Name);
        // The base call is needed because the coroutine callbacks run there; the log entry
        // precedes them.
        PreloadManagerOperation::InvokeCompletion();
    }
    void ReportTimings(float loadingMs, float integrationMs, float timeSlicedMs, float totalMs) override
    {
        // One entry per call, so the number of entries is the number of reports.
        timings.push_back({loadingMs, integrationMs, timeSlicedMs, totalMs});
    }
    bool MustCompleteNextFrame() const override { return mustCompleteNextFrame; }
    bool AllowsLoadingDuringIntegration() const override { return allowsLoadingDuringIntegration; }
    bool GetAllowSceneActivation() const override { return allowActivation.load(); }
    void SetAllowSceneActivation(bool allow) override { allowActivation.store(allow); }

    // Main-thread records.
    std::vector<int> budgets;
    std::vector<int> threadPriorities;
    std::vector<std::vector<float>> timings;
    // Null means that no priority is sampled.
    int (*recordThreadPriority)() = nullptr;

    // The stack size of the thread that ran Perform.
    std::atomic<size_t> performStackSize{0};

    // Answers.
    std::atomic<int> slicesUntilDone{0};
    // Atomic, so a test can allow activation while the loading thread is running.
    std::atomic<bool> allowActivation{true};
    bool mustCompleteNextFrame = false;
    bool allowsLoadingDuringIntegration = true;

private:
    OperationLog& m_Log;
    std::string m_Name;
    bool m_HoldPerform = false;
    PlatformSemaphore m_ReachedPerform;
    PlatformSemaphore m_ReleasePerform;
};
