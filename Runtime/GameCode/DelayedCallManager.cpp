/*
 * Runs functions on objects at a later time. CallDelayed turns a delay into an absolute due time
 * and stores a record in a set sorted by that time; Update walks the due records and calls those
 * that fit its mode mask. Records hold instance IDs, not pointers, so an object destroyed
 * meanwhile is noticed at the lookup. Callbacks may queue or cancel calls during a pass, because
 * removals go through CallSet::Erase and new records carry the current pass counter.
 */
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include <cmath>
#include <cfloat>
#include <iterator>
#include <set>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/Marshalling/ManagedTempMemScope.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

namespace
{
// Nodes of the call set live under the manager label.
template <class T>
struct ManagerAllocator
{
    using value_type = T;
    ManagerAllocator() = default;
    // The set allocates its own node type rather than Callback, so it needs to convert the
    // allocator.
    template <class U>
    ManagerAllocator(const ManagerAllocator<U>&)
    {
    }
    T* allocate(size_t count)
    {
        return static_cast<T*>(AllocateAligned(count * sizeof(T), alignof(T) > 16 ? alignof(T) : 16, kMemManager,
                                               kAllocateOptionNone, __FILE__, __LINE__));
    }
    void deallocate(T* pointer, size_t) { FreeWithLabel(pointer, kMemManager); }
    template <class U>
    bool operator==(const ManagerAllocator<U>&) const
    {
        // There is no state, so memory obtained through one copy may be freed through another.
        return true;
    }
    template <class U>
    bool operator!=(const ManagerAllocator<U>&) const
    {
        return false;
    }
};

// Compares due times alone. A NaN time would break the ordering, which is why CallDelayed turns
// NaN delays away.
struct EarlierDue
{
    bool operator()(const DelayedCallManager::Callback& a, const DelayedCallManager::Callback& b) const
    {
        return a.time < b.time;
    }
};

// The game's clocks when a time manager runs: the fixed-step time, the (scaled) frame time, the
// time of the running phase and the frame count.
DelayedCallTime DefaultTimeSource()
{
    if (const TimeManager* time = GetTimeManagerPtr())
        return DelayedCallTime{time->GetFixedTime(), time->GetGameTime(), time->GetCurTime(), time->GetFrameCount()};
    const double now = GetTimeSinceStartup();
    return DelayedCallTime{now, now, now, 0};
}

DelayedCallTimeSource s_TimeSource = nullptr;

struct PendingCleanup
{
    DelayedCallManager::CleanupFunction cleanup;
    void* userData;
};

int DestroyObjectDelayedCallback(Object* object, void*)
{
    DestroyObjectChecked(object, false);
    return 0;
}
} // namespace

// Ordered by due time; a new record goes after those with an equal time. Removals move `next`
// (the record the running pass visits next) forward.
struct DelayedCallManager::CallSet
{
    typedef std::multiset<Callback, EarlierDue, ManagerAllocator<Callback>> Container;
    Container calls;
    Container::iterator next;

    // Reads calls.end(), so calls must stay declared before next: members are built in declaration
    // order.
    CallSet() : next(calls.end()) {}

    // Erasing from a multiset invalidates only iterators to the erased element. Stepping next off
    // it first lets a callback cancel the very record Update would visit next.
    void Erase(Container::iterator it)
    {
        if (next == it)
            ++next;
        calls.erase(it);
    }
};

DelayedCallManager::DelayedCallManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Calls(TEVRA_NEW(CallSet, kMemManager)()), m_UpdateCounter(0)
{
}

DelayedCallManager::~DelayedCallManager()
{
    // Whatever is left is freed without calling anything.
    TEVRA_DELETE(m_Calls, kMemManager);
}

void DelayedCallManager::CleanupBeforeDestroy()
{
    while (!m_Calls->calls.empty())
    {
        // Copied and erased before the call, since the callback may change the set; calls it
        // queues are drained by the same loop.
        const Callback record = *m_Calls->calls.begin();
        m_Calls->Erase(m_Calls->calls.begin());
        // Records with this flag run now, whatever their due time; the others only get their
        // clean-up.
        if ((record.mode & kRunOnClearAll) != 0)
        {
            if (Object* object = Object::IDToPointer(record.objectInstanceID))
                record.call(object, record.userData);
        }
        if (record.cleanup != nullptr)
            record.cleanup(record.userData);
    }
    m_Calls->next = m_Calls->calls.end();
    Super::CleanupBeforeDestroy();
}

void DelayedCallManager::CallDelayed(DelayedCallFunction function, int32_t objectInstanceID, float delay,
                                     void* userData, float repeatRate, CleanupFunction cleanup, int32_t mode)
{
    if (function == nullptr || std::isnan(delay) || std::isnan(repeatRate))
    {
        TEVRA_LOG_ERROR_OBJECT(
            objectInstanceID,
            "A delayed call needs a function, a delay and a repeat rate that are numbers; the call is dropped");
        // A refused call still gives up its user data, just as a cancelled one does.
        if (cleanup != nullptr)
            cleanup(userData);
        return;
    }
    const DelayedCallTime now = GetDelayedCallTime();
    // DBL_MAX is only the start value for taking the smaller clock. With both frame-rate flags, a
    // fixed time of 4.98, a frame time of 5.00 and a delay of 2, the base is 4.98 and the call is
    // due at 6.98.
    double base = DBL_MAX;
    if ((mode & kRunFixedFrameRate) != 0)
        base = now.fixedTime;
    if ((mode & kRunDynamicFrameRate) != 0 && now.frameTime < base)
        base = now.frameTime;
    if ((mode & (kRunFixedFrameRate | kRunDynamicFrameRate)) == 0)
        base = now.currentTime;

    Callback record;
    record.time = base + static_cast<double>(delay);
    // With -1 the frame test in Update passes for frame counts from zero up; otherwise even a
    // delay of 0 waits for a later frame.
    record.frame = (mode & kWaitForNextFrame) != 0 ? now.frameCount + 1 : -1;
    record.repeatRate = repeatRate;
    record.repeat = repeatRate != 0.0f;
    record.userData = userData;
    record.call = function;
    record.cleanup = cleanup;
    record.objectInstanceID = objectInstanceID;
    record.mode = mode;
    // Update raises the counter on entry and skips records stamped with the new value. If a pass
    // raises it from 7 to 8, a call queued by a callback is stamped 8 and waits, while one queued
    // earlier with 7 may run.
    record.timeStamp = m_UpdateCounter;
    m_Calls->calls.insert(record);
}

void DelayedCallManager::CancelCallDelayed(int32_t objectInstanceID, DelayedCallFunction function,
                                           ShouldCancelFunction shouldCancel, void* cancelData)
{
    // Clean-ups run once the walk is over: one of them may cancel further calls.
    dynamic_array<PendingCleanup> cleanups(kMemTempAlloc);
    for (CallSet::Container::iterator it = m_Calls->calls.begin(); it != m_Calls->calls.end();)
    {
        // Advanced before the erase, which would invalidate an iterator still standing on the
        // record.
        CallSet::Container::iterator current = it++;
        if (current->objectInstanceID != objectInstanceID || current->call != function)
            continue;
        // The predicate runs in the middle of the walk, where nothing protects `it`, so it must
        // not change the call set.
        if (shouldCancel != nullptr && !shouldCancel(current->userData, cancelData))
            continue;
        if (current->cleanup != nullptr)
            cleanups.push_back(PendingCleanup{current->cleanup, current->userData});
        m_Calls->Erase(current);
    }
    for (const PendingCleanup& pending : cleanups)
        pending.cleanup(pending.userData);
}

void DelayedCallManager::CancelCallDelayed(int32_t objectInstanceID, DelayedCallFunction functionA,
                                           DelayedCallFunction functionB)
{
    dynamic_array<PendingCleanup> cleanups(kMemTempAlloc);
    for (CallSet::Container::iterator it = m_Calls->calls.begin(); it != m_Calls->calls.end();)
    {
        CallSet::Container::iterator current = it++;
        if (current->objectInstanceID != objectInstanceID || (current->call != functionA && current->call != functionB))
            continue;
        if (current->cleanup != nullptr)
            cleanups.push_back(PendingCleanup{current->cleanup, current->userData});
        m_Calls->Erase(current);
    }
    for (const PendingCleanup& pending : cleanups)
        pending.cleanup(pending.userData);
}

// A one-shot call has left the set before its function runs and is not found from inside it; a
// repeating call is, its next occurrence being queued already.
bool DelayedCallManager::HasDelayedCall(int32_t objectInstanceID, DelayedCallFunction function,
                                        ShouldCancelFunction predicate, void* data) const
{
    for (const Callback& record : m_Calls->calls)
    {
        if (record.objectInstanceID == objectInstanceID && record.call == function &&
            (predicate == nullptr || predicate(record.userData, data)))
            return true;
    }
    return false;
}

void DelayedCallManager::Update(int32_t modeMask)
{
    // What the calls allocate to move data to and from script code lives until the pass ends.
    ManagedTempMemScope marshalling(true);
    const DelayedCallTime time = GetDelayedCallTime();
    const double now = time.currentTime;
    const int32_t frame = time.frameCount;
    ++m_UpdateCounter;

    CallSet& set = *m_Calls;
    CallSet::Container::iterator it = set.calls.begin();
    while (it != set.calls.end() && it->time <= now)
    {
        set.next = std::next(it);
        const Callback record = *it;
        // A due record that fails one of these tests stays in the set for a later pass.
        if ((record.mode & modeMask) != 0 && record.timeStamp != m_UpdateCounter && frame >= record.frame)
        {
            Object* object = Object::IDToPointer(record.objectInstanceID);
            if (object != nullptr && record.repeat)
            {
                Callback repeated = record;
                // Counted from the due time, not from now, so lateness does not add up: due at 2.0
                // with a rate of 0.5 and run at 2.1, it is next due at 2.5.
                repeated.time = record.time + static_cast<double>(record.repeatRate);
                if ((record.mode & kWaitForNextFrame) != 0)
                    repeated.frame = frame + 1;
                // A rate that does not move the call forward (negative, or too small to change
                // the time) would keep it due in this pass for ever: it waits for the next one.
                if (!(repeated.time > record.time))
                    repeated.timeStamp = m_UpdateCounter;
                // Queued before the call so that the callback can cancel its own repetition. No
                // clean-up runs here, because the queued copy still uses the same user data.
                set.calls.insert(repeated);
                set.Erase(it);
                record.call(object, record.userData);
            }
            else if (object != nullptr)
            {
                set.Erase(it);
                const int finished = record.call(object, record.userData);
                // Only a result of 1 runs the clean-up.
                if (record.cleanup != nullptr && finished == 1)
                    record.cleanup(record.userData);
            }
            else
            {
                // The object is gone, so the function is not called; a repeating call ends here
                // too.
                set.Erase(it);
                if (record.cleanup != nullptr)
                    record.cleanup(record.userData);
            }
        }
        it = set.next;
    }
    // Outside a pass next rests at the end, where no erase can touch it.
    set.next = set.calls.end();
}

size_t DelayedCallManager::GetCallCount() const
{
    return m_Calls->calls.size();
}

// Pending calls are not serialized; only the base state is.
template <class TransferFunction>
void DelayedCallManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(DelayedCallManager, kClassIDDelayedCallManager, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(DelayedCallManager)

DelayedCallManager* GetDelayedCallManagerPtr()
{
    return static_cast<DelayedCallManager*>(GetManagerFromContext(ManagerContext::kDelayedCallManager));
}

DelayedCallManager& GetDelayedCallManager()
{
    return *GetDelayedCallManagerPtr();
}

// With both frame-rate flags the delay counts from the earlier clock and either kind of pass may
// run the call. kRunOnClearAll makes the manager's clean-up carry out pending destructions instead
// of dropping them.
void DestroyObjectDelayed(Object* object, float delay)
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    FAIL_IF(manager == nullptr, "Cannot destroy an object after a delay without a DelayedCallManager");
    manager->CallDelayed(&DestroyObjectDelayedCallback, object != nullptr ? object->GetInstanceID() : 0, delay, nullptr,
                         0.0f, nullptr,
                         DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate |
                             DelayedCallManager::kRunOnClearAll);
}

// Null restores the default clocks. Due times are stored as absolute values, so calls already
// queued are measured against the new source.
void SetDelayedCallTimeSource(DelayedCallTimeSource source)
{
    s_TimeSource = source;
}

DelayedCallTime GetDelayedCallTime()
{
    return s_TimeSource != nullptr ? s_TimeSource() : DefaultTimeSource();
}
