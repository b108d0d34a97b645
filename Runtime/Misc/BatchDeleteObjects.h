#pragma once
// Deletion of many objects at once, in two halves: the main thread unregisters the objects of a
// batch under one hold of the object-table lock (the will-destroy event, both tables,
// CleanupBeforeDestroy, the script wrapper), and the thread "BatchDeleteObjects" runs their
// destructors and frees their memory, so that large unloads do not stall the frame.
//
//   BatchDelete batch = CreateBatchDelete(count);
//   batch.objects[batch.objectCount++] = object;   // up to reservedObjectCount
//   CommitBatchDelete(batch);
//
//   DestroyObjectsBatched(instanceIDs, count);     // batches of at most 256 objects
//
// The thread lives from CreateBatchDeleteThread (engine start-up) to StopBatchDeleteThread
// (shutdown). Without it (before start-up, after shutdown, in programs that never start it) a
// committed batch is deleted on the committing thread once the lock is released.
//
// Batches travel to the thread through a stream: a 32-bit count (at most 256; 0 stops the
// thread), padding to 8 bytes, then count object pointers, null ones skipped.
#include <cstddef>
#include <cstdint>

class Object;

struct BatchDelete
{
    static constexpr uint32_t kMaxObjectCount = 256;

    Object** objects;
    uint32_t reservedObjectCount;
    uint32_t objectCount;
};

// A batch with room for min(count, 256) objects.
BatchDelete CreateBatchDelete(uint32_t count);
// Unregisters the batch's objects (null slots are skipped), hands them to the delete thread (or
// deletes them here without it) and releases the batch.
void CommitBatchDelete(BatchDelete& batch);

// Destroys the objects of the instance IDs in batches of at most 256; IDs without an object in
// the instance-ID table are skipped. Main thread.
void DestroyObjectsBatched(const int32_t* instanceIDs, size_t count);

// Start-up and shutdown of the thread. Creating twice keeps the first; stopping waits until
// every batch sent before has been deleted.
void CreateBatchDeleteThread();
void StopBatchDeleteThread();
bool IsBatchDeleteThreadRunning();
// Returns once every batch committed before the call has been deleted (at once without the
// thread). The caller must hold no lock that a destructor may take (the object table's).
void WaitForBatchDeletion();
// The stream's size: 256 KB below 2048 MB of physical memory, 1 MB from there on.
size_t GetBatchDeleteStreamSize(int physicalMemoryMB);

// Observes every commit with its object count (tests and statistics); null removes it.
typedef void (*BatchDeleteCommitObserver)(uint32_t objectCount);
void SetBatchDeleteCommitObserver(BatchDeleteCommitObserver observer);
