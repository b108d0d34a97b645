#pragma once
// The objects a load has read and the main thread has yet to wake up, in two lock-free queues
// that the loading thread fills and the main thread drains a time slice at a time: uploads still
// on their way to the graphics device, and objects waiting for their awake.
//
//   TimeSliceAwakeFromLoadQueue queue;
//   queue.RouteLoadedObject(*texture);              // loading thread, as objects are read
//   while (!queue.IntegrateTimeSliced(4)) ...       // main thread, one call per frame
#include <cstddef>
#include <cstdint>
#include "Runtime/Containers/dynamic_ringbuffer.h"
#include "Runtime/Graphics/AsyncUploadManager.h"

class Object;

class TimeSliceAwakeFromLoadQueue
{
public:
    struct UploadRecord
    {
        AsyncUploadHandle handle;
        int32_t instanceID;
    };

    TimeSliceAwakeFromLoadQueue();
    TimeSliceAwakeFromLoadQueue(const TimeSliceAwakeFromLoadQueue&) = delete;
    TimeSliceAwakeFromLoadQueue& operator=(const TimeSliceAwakeFromLoadQueue&) = delete;

    // --- Loading thread ---
    // The per-object callback of a load: an object with a pending upload goes to the upload
    // queue; textures, meshes, animation clips and audio clips to the awake queue; others are
    // left for the pending-object pass at the end of the load.
    void RouteLoadedObject(Object& object);
    // LoadProgress callback form of RouteLoadedObject (user data: the queue).
    static void RouteLoadedObjectCallback(Object* object, void* queue);
    void PushAwake(int32_t instanceID);
    void PushAwake(const int32_t* instanceIDs, size_t count);
    void PushUpload(const AsyncUploadHandle& handle, int32_t instanceID);

    // --- Main thread ---
    // Integrates uploads whose upload finished, then awake entries, until the budget is spent;
    // stops early (false) at an upload still pending or when the persistent manager's
    // integration lock is busy. True only when both queues are empty.
    bool IntegrateTimeSliced(int budgetMs);
    bool IsEmpty();

private:
    // False when the integration lock is busy.
    static bool IntegrateObject(int32_t instanceID);

    dynamic_ringbuffer<int32_t> m_AwakeQueue;
    dynamic_ringbuffer<UploadRecord> m_UploadQueue;
};
