#pragma once
// GPU fences: records that stand for a point in the GPU's work, so that later GPU work can wait
// for it and the CPU can learn when the GPU has passed it.
//
// The manager hands out records from two free pools. A new fence carries one reference, held by
// the manager's pending queue; polling at the frame sync drops it once the device reports the
// fence as passed, and bumps the fence's version. A holder that keeps a fence across frames adds
// its own reference and compares the version it remembered (the threaded client takes one for
// the render thread per command that names the fence). The last release gives the handle back
// to the device and returns the record to its pool.
//
//   GPUFence* fence = GPUFenceManager::Get()->CreateFence(0);
//   device.InsertGPUFence(fence, stage, 0);
//   const int32_t seen = fence->GetVersion();  // passed once GetVersion() != seen
#include <cstdint>
#include <mutex>
#include <vector>
#include "Runtime/Threads/AtomicNode.h"

class AtomicQueue;
class AtomicStack;
class GfxDevice;
class GPUFenceManager;

struct alignas(16) GPUFence
{
    // The record has never been handed out: it takes the pool index of its first request.
    static constexpr int32_t kUnassignedPool = 2;

    // The back end writes the handle when it inserts the fence (possibly on the render thread);
    // polling reads it on the main thread. 0 when the device holds nothing for the fence.
    uint64_t GetHandle() const { return __atomic_load_n(&m_Handle, __ATOMIC_ACQUIRE); }
    void SetHandle(uint64_t handle) { __atomic_store_n(&m_Handle, handle, __ATOMIC_RELEASE); }

    int32_t GetPoolIndex() const { return m_PoolIndex; }
    int32_t GetVersion() const { return __atomic_load_n(&m_Version, __ATOMIC_ACQUIRE); }
    int32_t GetRefCount() const { return __atomic_load_n(&m_RefCount, __ATOMIC_ACQUIRE); }

    void AddRef() { __atomic_add_fetch(&m_RefCount, 1, __ATOMIC_RELAXED); }
    // Drops one reference; the last one releases the handle on `device` (the device of the
    // calling thread) and returns the record to its pool.
    void Release(GfxDevice& device);

private:
    friend class GPUFenceManager;
    // Links the record in its free pool; first, so that a popped node is the record.
    AtomicNode m_Link{};
    GPUFenceManager* m_Manager = nullptr;
    uint64_t m_Handle = 0;
    int32_t m_PoolIndex = kUnassignedPool;
    int32_t m_RefCount = 0;
    int32_t m_Version = 1;
};

class GPUFenceManager
{
public:
    static constexpr int kPoolCount = 2;
    static constexpr int kPrefilledRecords = 32;

    GPUFenceManager();
    // Frees the pools and the queues. Records that holders still reference are detached: their
    // last release frees them without reaching a device, which is gone by then.
    ~GPUFenceManager();
    GPUFenceManager(const GPUFenceManager&) = delete;
    GPUFenceManager& operator=(const GPUFenceManager&) = delete;

    // The process's manager, made at device start-up when the caps report GPU fences and freed
    // at device shutdown; null otherwise.
    static void Initialize();
    static void Cleanup();
    static GPUFenceManager* Get();

    // A record from pool 0 or 1 with one reference, the pending queue's; null (with an error)
    // for another pool index. Main thread.
    GPUFence* CreateFence(int poolIndex);
    // Retires the pending fences the device reports as passed; the others are tested again at the
    // next poll, in their order. Main thread.
    void Poll(GfxDevice& device);

    size_t GetPendingCount() const { return m_PendingCount; }
    // Records waiting in a pool. A hint while other threads release fences.
    size_t GetFreeCount(int poolIndex) const;

private:
    friend struct GPUFence;
    GPUFence* NewRecord();
    void ReturnToPool(GPUFence* fence);
    AtomicNode* TakeQueueNode();

    AtomicStack* m_Pools[kPoolCount] = {};
    AtomicQueue* m_Queues[2] = {};
    int m_CurrentQueue = 0;
    size_t m_PendingCount = 0;
    // Queue nodes not in a queue, reused by the next creation (main thread only).
    std::vector<AtomicNode*> m_SpareNodes;
    // Every record made, so that shutdown frees the ones still out.
    mutable std::mutex m_RecordsMutex;
    std::vector<GPUFence*> m_Records;
};
