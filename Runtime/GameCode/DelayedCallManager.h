#pragma once
// Runs callbacks later on behalf of an object: destruction after a delay, delayed or repeating
// script invocations, coroutine continuations. Each call belongs to an object by instance ID
// and is dropped, with its clean-up, when that object is gone by the time the call is due. The
// player loop runs the manager several times per frame, each pass for the calls whose mode
// matches the pass's mask.
//
//   GetDelayedCallManager().CallDelayed(&Fire, weapon->GetInstanceID(), 0.5f, data, 0.0f, &FreeData,
//                                       DelayedCallManager::kRunDynamicFrameRate);
//   GetDelayedCallManager().Update(DelayedCallManager::kRunDynamicFrameRate);
//
// Callbacks may schedule, cancel and remove calls freely during a pass; a call scheduled during
// a pass waits for a later one. Main thread only.
#include <cstdint>
#include "Runtime/BaseClasses/GameManager.h"

class DelayedCallManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(DelayedCallManager, GlobalGameManager)

    // What a call does: called with its object and user data; a non-repeating call reports 1
    // when it is finished (its clean-up then runs).
    typedef int (*DelayedCallFunction)(Object* object, void* userData);
    // Releases the user data.
    typedef void (*CleanupFunction)(void* userData);
    // Whether a call with this user data matches the cancel data.
    typedef bool (*ShouldCancelFunction)(void* userData, void* cancelData);

    // Mode bits: which passes run the call, and how its due time is counted.
    enum : int32_t
    {
        kRunFixedFrameRate = 1,      // due time counted from the fixed-step time; Update(1)
        kRunDynamicFrameRate = 2,    // due time counted from the frame time; Update(2)
        kRunStartupFrame = 4,        // Update(4)
        kWaitForNextFrame = 8,       // not before the next frame, renewed on every repeat
        kAfterLoadingCompleted = 16, // Update(16) at the end of a scene load
        kEndOfFrame = 32,            // Update(32)
        kRunOnClearAll = 64,         // still run, if its object exists, when the manager is cleaned up
    };

    DelayedCallManager(MemLabelId label, ObjectCreationMode mode);
    ~DelayedCallManager() override;

    // Runs the calls marked kRunOnClearAll whose object exists and drops every call with its
    // clean-up.
    void CleanupBeforeDestroy() override;

    // Schedules a call. A negative delay makes it due at once; a repeat rate other than 0
    // repeats it, each run adding the rate to its previous due time. A delay or rate that is
    // not a number is refused with an error (the clean-up runs).
    void CallDelayed(DelayedCallFunction function, int32_t objectInstanceID, float delay, void* userData,
                     float repeatRate, CleanupFunction cleanup, int32_t mode);
    // Removes the object's calls of that function (those whose user data the predicate accepts,
    // when one is given), running their clean-ups.
    void CancelCallDelayed(int32_t objectInstanceID, DelayedCallFunction function,
                           ShouldCancelFunction shouldCancel = nullptr, void* cancelData = nullptr);
    // Removes the object's calls of either function.
    void CancelCallDelayed(int32_t objectInstanceID, DelayedCallFunction functionA, DelayedCallFunction functionB);
    bool HasDelayedCall(int32_t objectInstanceID, DelayedCallFunction function,
                        ShouldCancelFunction predicate = nullptr, void* data = nullptr) const;

    // One pass over the calls that are due and whose mode has a bit of modeMask.
    virtual void Update(int32_t modeMask);

    size_t GetCallCount() const;

    struct Callback
    {
        double time;   // due time
        int32_t frame; // not before this frame count; -1 for no limit
        float repeatRate;
        bool repeat;
        void* userData;
        DelayedCallFunction call;
        CleanupFunction cleanup;
        int32_t objectInstanceID;
        int32_t mode;
        int32_t timeStamp; // the update counter when the record was made
    };

private:
    struct CallSet;
    CallSet* m_Calls;
    int32_t m_UpdateCounter;
};

// The manager in slot 8 of the manager context; the reference form requires it to exist.
DelayedCallManager* GetDelayedCallManagerPtr();
DelayedCallManager& GetDelayedCallManager();

// Destroys the object (DestroyObjectChecked, not forced) in the first fixed-step or frame-rate
// pass after the delay, or at the latest when the manager is cleaned up.
void DestroyObjectDelayed(Object* object, float delay);

// --- Time ---
// What the calls are timed by: the fixed-step time, the frame time, the current time of the
// running phase, and the frame count. By default they are the time manager's (in the manager
// context); without one the times are the time since start-up and the frame count stays 0.
struct DelayedCallTime
{
    double fixedTime;
    double frameTime;
    double currentTime;
    int32_t frameCount;
};
typedef DelayedCallTime (*DelayedCallTimeSource)();
// Null restores the default source.
void SetDelayedCallTimeSource(DelayedCallTimeSource source);
DelayedCallTime GetDelayedCallTime();
