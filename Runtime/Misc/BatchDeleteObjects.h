#pragma once
// Deletion of many objects at once: a batch collects up to 256 objects, and committing it
// unregisters all of them under one hold of the object-table lock (the will-destroy event, both
// tables, CleanupBeforeDestroy, the script wrapper) and then runs their destructors and frees
// their memory outside the lock.
//
//   BatchDelete batch = CreateBatchDelete(count);
//   batch.objects[batch.objectCount++] = object;   // up to reservedObjectCount
//   CommitBatchDelete(batch);
//
// The destructors run on the committing thread once the lock is released.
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
// Unregisters and deletes the batch's objects (null slots are skipped) and releases the batch.
void CommitBatchDelete(BatchDelete& batch);

// Observes every commit with its object count (tests and statistics); null removes it.
typedef void (*BatchDeleteCommitObserver)(uint32_t objectCount);
void SetBatchDeleteCommitObserver(BatchDeleteCommitObserver observer);
