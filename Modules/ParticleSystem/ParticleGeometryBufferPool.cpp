#include "Modules/ParticleSystem/ParticleGeometryBufferPool.h"
#include <algorithm>
#include <cmath>
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Threads/Thread.h"

namespace
{
struct GeometryPoolEntry
{
    GfxBuffer* buffer = nullptr;
    void* mapped = nullptr;
    uint64_t size = 0;      // the buffer's size, or the size it is made with at the next frame
    uint8_t used[2] = {0, 0}; // handed out in a frame of parity 0 / 1
};

struct GeometryKindPool
{
    explicit GeometryKindPool(uint32_t initialSize) : entries(kMemDynamicArray), wantedSize(initialSize) {}
    dynamic_array<GeometryPoolEntry> entries;
    uint32_t wantedSize;
    uint32_t wantedCount = 1;
};

struct GeometryPoolState
{
    GeometryKindPool pools[2] = {GeometryKindPool(ParticleGeometryBufferPool::kInitialVertexBytes),
                         GeometryKindPool(ParticleGeometryBufferPool::kInitialIndexBytes)};
    dynamic_array<GfxBuffer*> retired{kMemParticles};
    uint32_t parity = 0;
    ReadWriteLock lock;
    // The device the pool was made for (the threaded client) and the callback's registration.
    GfxDevice* device = nullptr;
};

GeometryPoolState* s_GeometryPool = nullptr;

int GeometryPoolIndex(int kind)
{
    return kind == kDynamicVBOVertices ? 0 : kind == kDynamicVBOIndices ? 1 : -1;
}

// Buffers are made, mapped and deleted only through the real device, on the thread that owns it
// (the frame callback's phase 1 and the shutdown's device-thread step).
GfxBuffer* CreateGeometryPoolBuffer(GfxDevice& device, int index, uint64_t size)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = index == 0 ? kGfxBufferTargetVertex : kGfxBufferTargetIndex;
    desc.usage = kGfxBufferUsagePersistent;
    return device.CreateBuffer(desc);
}

void ReleaseGeometryPoolBuffers(GeometryPoolState& pool, GfxDevice& device)
{
    for (GfxBuffer* buffer : pool.retired)
        device.DeleteBuffer(buffer);
    pool.retired.clear();
    for (GeometryKindPool& kindPool : pool.pools)
    {
        for (GeometryPoolEntry& entry : kindPool.entries)
        {
            if (entry.buffer != nullptr)
                device.DeleteBuffer(entry.buffer);
            entry = GeometryPoolEntry();
        }
        kindPool.entries.clear();
    }
}

void ReleaseGeometryPoolOnDeviceThread(GfxDevice* device, bool onDeviceThread)
{
    if (onDeviceThread && s_GeometryPool != nullptr && device != nullptr)
        ReleaseGeometryPoolBuffers(*s_GeometryPool, *device);
}
} // namespace

namespace ParticleGeometryBufferPool
{
uint32_t WantedSizeFor(uint64_t size)
{
    const float exponent = std::ceil(std::log(float(std::max<uint64_t>(size, 1))) / 0.4054651f);
    const float wanted = std::pow(1.5f, exponent);
    // Past what a 32-bit size holds the request cannot be pooled; the largest size stands for it.
    if (!(wanted < 4294967040.0f))
        return UINT32_MAX;
    return uint32_t(wanted);
}

bool AppliesTo(GfxDevice& device)
{
    if (!device.IsThreadedClient())
        return false;
    const GfxDevice* real = static_cast<GfxDeviceClient&>(device).GetRealDevice();
    if (real == nullptr)
        return false;
    switch (real->GetRenderer())
    {
    case kGfxRendererPS4:
    case kGfxRendererMetal:
    case kGfxRendererD3D12:
    case kGfxRendererVulkan:
    case kGfxRendererSwitch:
    case kGfxRendererXboxOneD3D12: return false;
    default: break;
    }
    // Jobs write pooled buffers while they stay mapped, so the device must draw from them so.
    return real->DrawsFromMappedBuffers();
}

void Create(GfxDevice& device)
{
    if (s_GeometryPool != nullptr)
        return;
    s_GeometryPool = TEVRA_NEW(GeometryPoolState, kMemParticles)();
    s_GeometryPool->device = &device;
    // One entry of each kind, made at the initial size by the first frame callback (on the
    // device's thread, which alone may make buffers); until then requests miss.
    for (int index = 0; index < 2; ++index)
    {
        GeometryPoolEntry entry;
        entry.size = s_GeometryPool->pools[index].wantedSize;
        s_GeometryPool->pools[index].entries.push_back(entry);
    }
    device.RegisterDeviceCallback(&OnFrame);
    AddGfxDeviceCleanupCallback(&Shutdown);
}

GeometryChunk Acquire(GfxDevice& device, int kind, uint64_t size)
{
    const int index = GeometryPoolIndex(kind);
    // Entries are marked under the shared side of the lock, which is sound for one thread only.
    if (index < 0 || !Thread::IsMainThread() || !AppliesTo(device))
        return GeometryChunk();
    if (s_GeometryPool == nullptr)
        Create(device);
    // A pool made for another device serves nothing here.
    if (s_GeometryPool->device != &device)
        return GeometryChunk();
    ReadWriteLock::AutoReadLock lock(s_GeometryPool->lock);
    GeometryKindPool& pool = s_GeometryPool->pools[index];
    const uint32_t parity = s_GeometryPool->parity;
    // Requests come from the main thread only, so the shared side is enough to mark an entry.
    for (GeometryPoolEntry& entry : pool.entries)
    {
        if (entry.mapped != nullptr && !entry.used[0] && !entry.used[1] && entry.size >= size)
        {
            entry.used[parity] = 1;
            GeometryChunk chunk;
            chunk.buffer = entry.buffer;
            chunk.ownsBuffer = 1;
            chunk.kind = kind;
            chunk.mapped = entry.mapped;
            return chunk;
        }
    }
    // A miss: more buffers when all are taken, larger ones when the first is too small.
    bool allTaken = true;
    for (const GeometryPoolEntry& entry : pool.entries)
        allTaken = allTaken && (entry.used[0] || entry.used[1]);
    if (allTaken)
        ++pool.wantedCount;
    if (pool.entries.empty() || pool.entries[0].size < size)
        pool.wantedSize = std::max(pool.wantedSize, WantedSizeFor(size));
    return GeometryChunk();
}

void OnFrame(GfxDevice* device, int phase)
{
    // Phase 0 runs on the engine's thread before phase 1 of the same frame; the frame's work and
    // its one parity flip are phase 1's, on the thread that owns the real device.
    if (phase == 0 || s_GeometryPool == nullptr || device == nullptr)
        return;
    GeometryPoolState& pool = *s_GeometryPool;
    // The frame's geometry jobs were ended before its callbacks; nothing writes a retired buffer.
    device->SyncPendingJobFences();
    for (GfxBuffer* buffer : pool.retired)
        device->DeleteBuffer(buffer);
    pool.retired.clear();

    ReadWriteLock::AutoWriteLock lock(pool.lock);
    for (int index = 0; index < 2; ++index)
    {
        GeometryKindPool& kindPool = pool.pools[index];
        // Too small: every buffer goes (after the draws of the frames that took them) and new
        // ones of the wanted size take their places.
        if (!kindPool.entries.empty() && kindPool.entries[0].size < kindPool.wantedSize)
        {
            for (GeometryPoolEntry& entry : kindPool.entries)
            {
                if (entry.buffer != nullptr)
                {
                    if (entry.mapped != nullptr && !entry.used[0] && !entry.used[1])
                        device->EndBufferWrite(entry.buffer, 0);
                    pool.retired.push_back(entry.buffer);
                }
                entry = GeometryPoolEntry();
                entry.size = kindPool.wantedSize;
            }
        }
        // Too few: empty entries up to the wanted count.
        while (kindPool.entries.size() < kindPool.wantedCount)
        {
            GeometryPoolEntry entry;
            entry.size = kindPool.entries.empty() ? kindPool.wantedSize : kindPool.entries[0].size;
            kindPool.entries.push_back(entry);
        }
        for (GeometryPoolEntry& entry : kindPool.entries)
        {
            if (entry.buffer == nullptr)
            {
                entry.buffer = CreateGeometryPoolBuffer(*device, index, entry.size);
                entry.mapped = nullptr;
                entry.used[0] = entry.used[1] = 0;
            }
        }
    }
    // The entries taken in the previous frame (the other parity) have had their draws issued a
    // whole frame ago: they come free for the next frame. Those taken this frame stay taken
    // until the end of the next. New buffers are mapped for the first time.
    const uint32_t next = pool.parity ^ 1u;
    for (GeometryKindPool& kindPool : pool.pools)
    {
        for (GeometryPoolEntry& entry : kindPool.entries)
        {
            if (entry.buffer == nullptr)
                continue;
            if (entry.used[next] || entry.mapped == nullptr)
            {
                entry.mapped = device->BeginBufferWrite(entry.buffer, 0, 0);
                if (entry.mapped == nullptr)
                    TEVRA_LOG_ERROR("Particle geometry buffer of %llu bytes could not be mapped; it serves no "
                                    "geometry",
                                    (unsigned long long)entry.size);
            }
            entry.used[next] = 0;
        }
    }
    pool.parity = next;
}

void Shutdown()
{
    if (s_GeometryPool == nullptr)
        return;
    GfxDevice* device = s_GeometryPool->device;
    {
        ReadWriteLock::AutoWriteLock lock(s_GeometryPool->lock);
        if (device != nullptr)
            device->UnregisterDeviceCallback(&OnFrame);
    }
    RemoveGfxDeviceCleanupCallback(&Shutdown);
    // Jobs handed to the device may still write the buffers; the buffers go on the device's
    // thread, after everything sent before.
    ParticleGeometryJob::SyncAll();
    if (device != nullptr)
    {
        device->InvokeOnDeviceThread(&ReleaseGeometryPoolOnDeviceThread);
        device->WaitOnCPUFence(device->InsertCPUFence());
    }
    TEVRA_DELETE(s_GeometryPool, kMemParticles);
    s_GeometryPool = nullptr;
}

Stats GetStats(int kind)
{
    Stats stats;
    const int index = GeometryPoolIndex(kind);
    if (s_GeometryPool == nullptr || index < 0)
        return stats;
    ReadWriteLock::AutoReadLock lock(s_GeometryPool->lock);
    const GeometryKindPool& pool = s_GeometryPool->pools[index];
    stats.wantedSize = pool.wantedSize;
    stats.wantedCount = pool.wantedCount;
    stats.bufferCount = 0;
    for (const GeometryPoolEntry& entry : pool.entries)
        stats.bufferCount += entry.buffer != nullptr ? 1u : 0u;
    stats.firstBufferSize = pool.entries.empty() ? 0 : pool.entries[0].size;
    stats.parity = s_GeometryPool->parity;
    return stats;
}
} // namespace ParticleGeometryBufferPool
