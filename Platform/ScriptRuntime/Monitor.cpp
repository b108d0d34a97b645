/*
 * Gives each script object a recursive lock, built on a record that RecordOf creates on demand and
 * publishes in the object's monitor word. Ownership is data in the record: its mutex is held only
 * while that data is read or changed, and threads that must wait sleep on one of two conditions,
 * for the owner leaving or for a pulse. MonitorWait uses both in turn. The records are also listed
 * centrally, so that FreeMonitors can delete them.
 */
#include "Platform/ScriptRuntime/Monitor.h"
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/ScriptException.h"

namespace osk
{
namespace
{
struct MonitorRecord
{
    std::mutex mutex;
    std::condition_variable changed; // the owner left
    std::condition_variable pulsed;
    uint64_t owner = 0;
    uint32_t recursion = 0;
    // Counts pulses so that a waiter can tell a real pulse from a spurious wake-up.
    uint64_t pulses = 0;
};

std::mutex s_RecordsMutex;

// Every record made, until FreeMonitors. Never destroyed: records live as long as their objects,
// up to the process's end, and must stay reachable after static destructors have run.
std::vector<MonitorRecord*>& Records()
{
    static std::vector<MonitorRecord*>* records = new std::vector<MonitorRecord*>();
    return *records;
}

uint64_t Self()
{
    return static_cast<uint64_t>(syscall(SYS_gettid));
}

MonitorRecord* RecordOf(Object* object)
{
    if (object == nullptr)
        RaiseArgumentNullException("obj");
    // Acquire pairs with the release in the exchange below, so a record found here is seen fully
    // constructed.
    uintptr_t word = __atomic_load_n(&object->monitor, __ATOMIC_ACQUIRE);
    if (word != 0)
        return reinterpret_cast<MonitorRecord*>(word);
    MonitorRecord* record = new MonitorRecord();
    uintptr_t expected = 0;
    // Two threads may both get here. The loser deletes its record and takes the winner's, which
    // the failed exchange left in expected.
    if (!__atomic_compare_exchange_n(&object->monitor, &expected, reinterpret_cast<uintptr_t>(record), false,
                                     __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
    {
        delete record;
        return reinterpret_cast<MonitorRecord*>(expected);
    }
    std::lock_guard<std::mutex> lock(s_RecordsMutex);
    Records().push_back(record);
    return record;
}

template <class Wait>
bool Acquire(MonitorRecord& record, Wait wait)
{
    const uint64_t self = Self();
    std::unique_lock<std::mutex> lock(record.mutex);
    // Tested before waiting; otherwise a nested enter would wait for its own thread to leave.
    if (record.owner == self)
    {
        ++record.recursion;
        return true;
    }
    if (!wait(lock, [&] { return record.owner == 0; }))
        return false;
    record.owner = self;
    record.recursion = 1;
    return true;
}
} // namespace

void MonitorEnter(Object* object)
{
    MonitorRecord* record = RecordOf(object);
    Acquire(*record,
            [&](std::unique_lock<std::mutex>& lock, auto ready)
            {
                record->changed.wait(lock, ready);
                return true;
            });
}

bool MonitorTryEnter(Object* object, uint32_t timeoutMs)
{
    MonitorRecord* record = RecordOf(object);
    return Acquire(*record, [&](std::unique_lock<std::mutex>& lock, auto ready)
                   { return record->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready); });
}

void MonitorExit(Object* object)
{
    MonitorRecord* record = RecordOf(object);
    std::unique_lock<std::mutex> lock(record->mutex);
    if (record->owner != Self())
    {
        lock.unlock();
        RaiseSystemException("SynchronizationLockException", "Object synchronization method was called from an "
                                                             "unsynchronized block of code.");
    }
    // After three enters the count goes 3, 2, 1, 0, and only the third exit frees the lock.
    if (--record->recursion == 0)
    {
        record->owner = 0;
        record->changed.notify_one();
    }
}

bool MonitorWait(Object* object, int32_t timeoutMs)
{
    MonitorRecord* record = RecordOf(object);
    std::unique_lock<std::mutex> lock(record->mutex);
    const uint64_t self = Self();
    if (record->owner != self)
    {
        lock.unlock();
        RaiseSystemException("SynchronizationLockException", "Object synchronization method was called from an "
                                                             "unsynchronized block of code.");
    }
    // Saved so that a thread that entered three times holds the lock three deep again after the
    // wait.
    const uint32_t recursion = record->recursion;
    // Read under the mutex, which the wait gives up only as it goes to sleep, so a pulse in
    // between is not lost; pulses from before this call do not count.
    const uint64_t seen = record->pulses;
    record->owner = 0;
    record->recursion = 0;
    record->changed.notify_one();
    bool signalled = true;
    auto pulsed = [&] { return record->pulses != seen; };
    if (timeoutMs < 0)
        record->pulsed.wait(lock, pulsed);
    else
        signalled = record->pulsed.wait_for(lock, std::chrono::milliseconds(timeoutMs), pulsed);
    // Runs after a timeout too and has no limit of its own, so the call can last longer than
    // timeoutMs.
    record->changed.wait(lock, [&] { return record->owner == 0; });
    record->owner = self;
    record->recursion = recursion;
    return signalled;
}

void MonitorPulse(Object* object)
{
    MonitorRecord* record = RecordOf(object);
    std::lock_guard<std::mutex> lock(record->mutex);
    ++record->pulses;
    record->pulsed.notify_one();
}

void MonitorPulseAll(Object* object)
{
    MonitorRecord* record = RecordOf(object);
    std::lock_guard<std::mutex> lock(record->mutex);
    ++record->pulses;
    record->pulsed.notify_all();
}

bool MonitorIsEnteredByCurrentThread(Object* object)
{
    MonitorRecord* record = RecordOf(object);
    std::lock_guard<std::mutex> lock(record->mutex);
    return record->owner == Self();
}

void FreeMonitors()
{
    // Monitor words are left as they are, so objects locked before must not be used with these
    // functions afterwards.
    std::lock_guard<std::mutex> lock(s_RecordsMutex);
    for (MonitorRecord* record : Records())
        delete record;
    Records().clear();
}

Object* CompareExchangeReference(Object** location, Object* value, Object* comparand)
{
    Object* expected = comparand;
    // Only a successful swap stores, so only it needs the barrier. A failed one puts the field's
    // content in expected: with C in the field and A as comparand, C stays and is returned.
    if (__atomic_compare_exchange_n(location, &expected, value, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
        WriteBarrier(location, value);
    return expected;
}
} // namespace osk
