/*
 * Holds the engine's single pool pointer and the open flag around its lifetime: the pool is
 * accepted only between initialisation and clean-up, aged through GarbageCollect, and owned here
 * until the clean-up deletes it.
 */
#include "Runtime/Graphics/RenderTextures/RenderBufferPool.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
bool s_Open = false;
RenderBufferPool* s_Pool = nullptr;
} // namespace

bool InitializeRenderBufferManager()
{
    FAIL_IF_V(s_Open, false, "The render buffer manager exists already");
    s_Open = true;
    return true;
}

void CleanupRenderBufferManager()
{
    s_Open = false;
    if (s_Pool == nullptr)
        return;
    // Closed and unset before Cleanup runs, so code reached from there finds no pool and cannot
    // make another.
    RenderBufferPool* pool = s_Pool;
    s_Pool = nullptr;
    pool->Cleanup();
    TEVRA_DELETE(pool, kMemRenderTexture);
}

bool IsRenderBufferPoolOpen()
{
    return s_Open;
}

RenderBufferPool* GetRenderBufferPool()
{
    return s_Pool;
}

bool SetRenderBufferPool(RenderBufferPool* pool)
{
    FAIL_IF_V(!s_Open, false, "The render buffer pool is set outside the engine's lifetime");
    FAIL_IF_V(s_Pool != nullptr, false, "The render buffer pool is set already");
    s_Pool = pool;
    return true;
}

int ReleaseUnusedRenderBuffers(int frames)
{
    return s_Pool != nullptr ? s_Pool->GarbageCollect(frames) : 0;
}
