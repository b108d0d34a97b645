#pragma once
// GPU fences: pooled records that stand for a point in the GPU's work. The back end writes the
// fence's value when the fence is inserted; every holder keeps one reference (the threaded client
// takes one for the render thread before it sends a fence). The last release gives the value back
// to the device (ReleaseGPUFence) and returns the record to its pool. A holder that no longer
// needs a fence but whose GPU work may still be running hands its reference to the pool, which
// releases it at a frame sync point once the device reports the value as passed.
//
//   GPUFence* fence = GetGPUFencePool()->Acquire();
//   device.InsertGPUFence(fence, stage, 0);
//   GetGPUFencePool()->ReleaseWhenPassed(fence);   // polled by the frame sync
#include <cstdint>
#include <mutex>
#include <vector>

class GfxDevice;
class GPUFencePool;

struct GPUFence
{
    // The back end writes the value when it inserts the fence (on the render thread); the frame
    // sync reads it on the main thread.
    uint32_t GetValue() const { return __atomic_load_n(&m_Value, __ATOMIC_ACQUIRE); }
    void SetValue(uint32_t value) { __atomic_store_n(&m_Value, value, __ATOMIC_RELEASE); }

    void AddRef() { __atomic_add_fetch(&m_RefCount, 1, __ATOMIC_RELAXED); }
    // Drops one reference; the last one releases the value on the device and recycles the record.
    void Release(GfxDevice& device);
    int32_t GetRefCount() const { return __atomic_load_n(&m_RefCount, __ATOMIC_ACQUIRE); }

private:
    friend class GPUFencePool;
    uint32_t m_Value = 0;
    int32_t m_RefCount = 0;
    // Set while the fence is handed out (guarded by the pool's mutex).
    bool m_InUse = false;
    GPUFencePool* m_Pool = nullptr;
};

class GPUFencePool
{
public:
    GPUFencePool() = default;
    ~GPUFencePool();
    GPUFencePool(const GPUFencePool&) = delete;
    GPUFencePool& operator=(const GPUFencePool&) = delete;

    // A cleared fence with one reference, the caller's.
    GPUFence* Acquire();
    // Takes over the caller's reference, released once the device reports the value as passed.
    void ReleaseWhenPassed(GPUFence* fence);
    // Releases every fence handed over whose value the device reports as passed.
    void Poll(GfxDevice& device);
    size_t GetPendingCount() const;
    size_t GetFreeCount() const;

private:
    friend struct GPUFence;
    void Recycle(GPUFence* fence);

    mutable std::mutex m_Mutex;
    std::vector<GPUFence*> m_Free;
    std::vector<GPUFence*> m_Pending;
    // Every record the pool made, freed with the pool.
    std::vector<GPUFence*> m_All;
};

// The process's pool: made when the device starts and its capabilities include GPU fences, freed
// with the device. Null otherwise.
GPUFencePool* GetGPUFencePool();
void CreateGPUFencePool();
void ReleaseGPUFencePool();
