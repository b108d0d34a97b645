#include "Runtime/Misc/BatchDeleteObjects.h"
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Utilities/SystemInfo.h"

namespace
{
// The thread and its stream, allocated together on their own cache lines.
struct alignas(64) BatchDeleteThread
{
    Thread thread;
    ThreadedStreamBuffer stream;
    // Batches may be committed from more than one thread; the stream takes one writer.
    Mutex writerMutex;
    // Batches sent (under the writer's mutex) and batches deleted, so that a caller can wait until
    // everything sent so far is deleted (WaitForBatchDeletion).
    uint64_t sent = 0;
    uint64_t deleted = 0;
    std::mutex deletedMutex;
    std::condition_variable deletedChanged;

    explicit BatchDeleteThread(size_t streamSize)
        : stream(ThreadedStreamBuffer::kModeThreaded, streamSize, kMemGarbageCollector)
    {
    }
};

std::atomic<BatchDeleteThread*> s_Thread{nullptr};
BatchDeleteCommitObserver s_CommitObserver = nullptr;

void* BatchDeleteLoop(void* userData)
{
    BatchDeleteThread& self = *static_cast<BatchDeleteThread*>(userData);
    for (;;)
    {
        const uint32_t count = self.stream.ReadValueType<uint32_t>();
        if (count == 0)
        {
            self.stream.ReadReleaseData();
            return nullptr;
        }
        Object* const* objects = static_cast<Object* const*>(
            self.stream.GetReadDataPointer(static_cast<uint32_t>(sizeof(Object*) * count), 8));
        if (objects != nullptr)
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                if (objects[i] != nullptr)
                    DeleteObjectWithoutUnregister(objects[i]);
            }
        }
        self.stream.ReadReleaseData();
        {
            std::lock_guard<std::mutex> lock(self.deletedMutex);
            ++self.deleted;
        }
        self.deletedChanged.notify_all();
    }
}

// Sends count objects (null ones included) to the thread: header, padding, pointers.
void SendToThread(BatchDeleteThread& self, Object* const* objects, uint32_t count)
{
    Mutex::AutoLock lock(self.writerMutex);
    self.stream.WriteValueType<uint32_t>(count);
    if (count != 0)
    {
        void* slots = self.stream.GetWriteDataPointer(static_cast<uint32_t>(sizeof(Object*) * count), 8);
        if (slots != nullptr)
            memcpy(slots, objects, sizeof(Object*) * count);
    }
    self.stream.WriteSubmitData();
    if (count != 0)
        ++self.sent;
}

// Unregisters the non-null objects under one hold of the object-table lock, then hands them to
// the thread, or deletes them here once the lock is released: a destructor may wait for jobs
// that look objects up under the lock.
void UnregisterAndDelete(Object** objects, uint32_t count)
{
    {
        ObjectTableLock lock;
        for (uint32_t i = 0; i < count; ++i)
        {
            if (objects[i] != nullptr)
                Object::UnregisterForDestruction(objects[i]);
        }
    }
    if (s_CommitObserver != nullptr)
        s_CommitObserver(count);
    if (BatchDeleteThread* thread = s_Thread.load(std::memory_order_acquire))
    {
        SendToThread(*thread, objects, count);
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        if (objects[i] != nullptr)
            DeleteObjectWithoutUnregister(objects[i]);
    }
}
} // namespace

BatchDelete CreateBatchDelete(uint32_t count)
{
    BatchDelete batch;
    batch.reservedObjectCount = std::min(count, BatchDelete::kMaxObjectCount);
    batch.objectCount = 0;
    batch.objects =
        batch.reservedObjectCount != 0
            ? static_cast<Object**>(TEVRA_MALLOC(kMemTempJob4Frame, sizeof(Object*) * batch.reservedObjectCount))
            : nullptr;
    return batch;
}

void CommitBatchDelete(BatchDelete& batch)
{
    const uint32_t count = std::min(batch.objectCount, batch.reservedObjectCount);
    if (count != 0)
        UnregisterAndDelete(batch.objects, count);
    else if (s_CommitObserver != nullptr)
        s_CommitObserver(0);
    if (batch.objects != nullptr)
        TEVRA_FREE(kMemTempJob4Frame, batch.objects);
    batch.objects = nullptr;
    batch.reservedObjectCount = 0;
    batch.objectCount = 0;
}

void DestroyObjectsBatched(const int32_t* instanceIDs, size_t count)
{
    Object* objects[BatchDelete::kMaxObjectCount];
    size_t done = 0;
    while (done < count)
    {
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(count - done, BatchDelete::kMaxObjectCount));
        for (uint32_t i = 0; i < n; ++i)
            objects[i] = Object::IDToPointer(instanceIDs[done + i]);
        UnregisterAndDelete(objects, n);
        done += n;
    }
}

size_t GetBatchDeleteStreamSize(int physicalMemoryMB)
{
    return physicalMemoryMB < 2048 ? 256 * 1024 : 1024 * 1024;
}

void CreateBatchDeleteThread()
{
    if (s_Thread.load(std::memory_order_acquire) != nullptr)
        return;
    BatchDeleteThread* self =
        TEVRA_NEW_ALIGNED(BatchDeleteThread, kMemGarbageCollector, 64)(GetBatchDeleteStreamSize(GetPhysicalMemoryMB()));
    self->thread.SetName("BatchDeleteObjects");
    self->thread.SetPriority(1);
    if (!self->thread.Run(&BatchDeleteLoop, self, 0, -1))
    {
        TEVRA_LOG_ERROR("The thread BatchDeleteObjects could not be started; objects are deleted on the main thread");
        DeleteWithLabel(self, kMemGarbageCollector);
        return;
    }
    s_Thread.store(self, std::memory_order_release);
}

void StopBatchDeleteThread()
{
    BatchDeleteThread* self = s_Thread.exchange(nullptr, std::memory_order_acq_rel);
    if (self == nullptr)
        return;
    SendToThread(*self, nullptr, 0);
    self->thread.WaitForExit(false);
    DeleteWithLabel(self, kMemGarbageCollector);
}

void WaitForBatchDeletion()
{
    BatchDeleteThread* self = s_Thread.load(std::memory_order_acquire);
    if (self == nullptr)
        return;
    uint64_t sent;
    {
        Mutex::AutoLock lock(self->writerMutex);
        sent = self->sent;
    }
    std::unique_lock<std::mutex> lock(self->deletedMutex);
    self->deletedChanged.wait(lock, [&] { return self->deleted >= sent; });
}

bool IsBatchDeleteThreadRunning()
{
    return s_Thread.load(std::memory_order_acquire) != nullptr;
}

void SetBatchDeleteCommitObserver(BatchDeleteCommitObserver observer)
{
    s_CommitObserver = observer;
}
