/*
 * Keeps one process-wide manager behind a file-local pointer, with two entry pools that stay
 * empty, so collecting only advances two frame counters. Initialisation fails while a manager
 * exists, and the clean-up clears the pointer, so the two can alternate. Without a manager,
 * collecting returns 0 and the clean-up does nothing.
 */
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
RenderBufferManager* s_Manager = nullptr;

// An entry's size as the pools serve it: list links, the release stamp and the pooled object.
constexpr int kTextureEntrySize = 24;
constexpr int kBufferEntrySize = 32;
} // namespace

RenderBufferManager::RenderBufferManager()
    : m_TextureEntries(TEVRA_NEW(MemoryPool, kMemTexture)(
          kMemTexture, false, "RenderBufferManager::Textures::TextureEntry", kTextureEntrySize)),
      m_BufferEntries(TEVRA_NEW(MemoryPool, kMemGfxDevice)(
          kMemGfxDevice, false, "RenderBufferManager::Buffers::BufferEntry", kBufferEntrySize))
{
}

RenderBufferManager::~RenderBufferManager()
{
    Cleanup();
    // Each pool is freed under the label it was created with, and only after Cleanup has given its
    // entries back.
    TEVRA_DELETE(m_TextureEntries, kMemTexture);
    TEVRA_DELETE(m_BufferEntries, kMemGfxDevice);
}

int RenderBufferManager::GarbageCollect(int frames)
{
    (void)frames;
    ++m_TextureFrame;
    // Both counters step together on each call, whatever the age limit.
    ++m_BufferFrame;
    // Nothing in this build takes a temporary texture or buffer: no entry is ever free to go.
    return 0;
}

void RenderBufferManager::Cleanup()
{
    m_TextureEntries->DeallocateAll();
    m_BufferEntries->DeallocateAll();
}

int RenderBufferManager::GetTextureEntryCount() const
{
    return m_TextureEntries->GetAllocatedCount();
}

int RenderBufferManager::GetBufferEntryCount() const
{
    return m_BufferEntries->GetAllocatedCount();
}

bool InitializeRenderBufferManager()
{
    FAIL_IF_V(s_Manager != nullptr, false, "The render buffer manager exists already");
    s_Manager = TEVRA_NEW(RenderBufferManager, kMemRenderTexture)();
    return true;
}

void CleanupRenderBufferManager()
{
    if (s_Manager == nullptr)
        return;
    s_Manager->Cleanup();
    TEVRA_DELETE(s_Manager, kMemRenderTexture);
    // Cleared so that a later initialisation passes its check and the getter returns null instead
    // of a deleted object.
    s_Manager = nullptr;
}

RenderBufferManager* GetRenderBufferManagerPtr()
{
    return s_Manager;
}

int ReleaseUnusedRenderBuffers(int frames)
{
    return s_Manager != nullptr ? s_Manager->GarbageCollect(frames) : 0;
}
