/*
 * Finishes loaded objects in small portions, so that a large load does not hold the main thread
 * for long. The loading side sorts each object into the upload queue, the awake queue or neither,
 * and stores only its instance ID, with an upload handle where needed. The main thread then works
 * through uploads first and awakes second until its budget is used. An entry leaves its queue only
 * after it has been integrated, so an interrupted call resumes at the same object.
 */
#include "Runtime/Serialize/TimeSliceAwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/PlatformTime.h"

namespace
{
// The classes whose objects are woken a time slice at a time as soon as they are read.
const char* const kTimeSlicedClasses[] = {"AnimationClip", "Texture", "AudioClip", "Mesh"};

// Subclasses count as well. A listed name that the type manager does not know is skipped, and
// without a type manager the answer is false.
bool IsTimeSlicedClass(const TypeRecord* type)
{
    if (type == nullptr || !TypeManager::IsCreated())
        return false;
    for (const char* name : kTimeSlicedClasses)
    {
        const TypeRecord* base = TypeManager::Get().FindTypeByName(name, false);
        if (base != nullptr && type->IsDerivedFrom(base))
            return true;
    }
    return false;
}

double ElapsedMilliseconds(uint64_t startTicks)
{
    return TicksToNanoseconds(GetHighPrecisionTicks() - startTicks) / 1000000.0;
}
} // namespace

TimeSliceAwakeFromLoadQueue::TimeSliceAwakeFromLoadQueue()
    : m_AwakeQueue(MemLabelId{kMemSerializationId}), m_UploadQueue(MemLabelId{kMemSerializationId})
{
}

void TimeSliceAwakeFromLoadQueue::RouteLoadedObject(Object& object)
{
    const AsyncUploadHandle handle = GetAsyncUploadHandle(&object);
    // The upload test comes first, so a texture still uploading goes only to the upload queue and
    // is not queued twice.
    if (!AsyncUploadManager::IsDone(handle))
        PushUpload(handle, object.GetInstanceID());
    else if (IsTimeSlicedClass(object.GetType()))
        PushAwake(object.GetInstanceID());
}

void TimeSliceAwakeFromLoadQueue::RouteLoadedObjectCallback(Object* object, void* queue)
{
    // The user data must point to a queue of this class, since the cast from void* cannot check
    // it.
    if (object != nullptr && queue != nullptr)
        static_cast<TimeSliceAwakeFromLoadQueue*>(queue)->RouteLoadedObject(*object);
}

void TimeSliceAwakeFromLoadQueue::PushAwake(int32_t instanceID)
{
    m_AwakeQueue.push_back(instanceID);
}

void TimeSliceAwakeFromLoadQueue::PushAwake(const int32_t* instanceIDs, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        m_AwakeQueue.push_back(instanceIDs[i]);
}

void TimeSliceAwakeFromLoadQueue::PushUpload(const AsyncUploadHandle& handle, int32_t instanceID)
{
    m_UploadQueue.push_back(UploadRecord{handle, instanceID});
}

bool TimeSliceAwakeFromLoadQueue::IntegrateObject(int32_t instanceID)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    // Without a persistent manager nothing is pending: the entry has nothing to wake.
    if (manager == nullptr)
        return true;
    if (!manager->TryLockIntegration())
        return false;
    manager->IntegrateReadyObject(instanceID);
    return true;
}

// The clock is read before each object and not during one, so a slow object can overrun the
// budget. A budget of zero or less integrates nothing and just reports whether the queues are
// empty.
bool TimeSliceAwakeFromLoadQueue::IntegrateTimeSliced(int budgetMs)
{
    const uint64_t start = GetHighPrecisionTicks();
    while (ElapsedMilliseconds(start) < budgetMs)
    {
        const UploadRecord* record = m_UploadQueue.front();
        if (record == nullptr)
            break;
        // One pending upload at the front also holds back later uploads and the whole awake queue.
        if (!AsyncUploadManager::IsDone(record->handle))
            return false;
        if (!IntegrateObject(record->instanceID))
            return false;
        // Comes after the last use of record, which points at the front entry.
        m_UploadQueue.pop_front();
    }
    while (ElapsedMilliseconds(start) < budgetMs)
    {
        const int32_t* instanceID = m_AwakeQueue.front();
        if (instanceID == nullptr)
            break;
        if (!IntegrateObject(*instanceID))
            return false;
        m_AwakeQueue.pop_front();
    }
    // Describes this moment only: the loading thread may add more entries afterwards.
    return IsEmpty();
}

bool TimeSliceAwakeFromLoadQueue::IsEmpty()
{
    return m_UploadQueue.empty() && m_AwakeQueue.empty();
}
