#include "Runtime/GfxDevice/TextureIdAllocator.h"
#include "Runtime/Allocator/HandleManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/SimpleLock.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
SimpleLock s_Lock;
// Created on first use; its storage goes with the engine's cleanup, while the memory manager
// still exists.
HandleManager* s_Handles = nullptr;

void CleanupTextureIds(void*)
{
    TextureIdAllocator::Cleanup();
}
StaticCallbackNode s_TextureIdCleanup(nullptr, CleanupTextureIds, kStaticCallbackOrderDefault);
} // namespace

TextureID TextureIdAllocator::Alloc()
{
    int handle;
    {
        SimpleLock::AutoLock lock(s_Lock);
        if (s_Handles == nullptr)
            s_Handles = TEVRA_NEW(HandleManager, kMemGfxDevice)(kReuseDelay);
        handle = s_Handles->Allocate();
    }
    if (handle == HandleManager::kInvalidHandle)
    {
        TEVRA_LOG_ERROR("Out of texture IDs");
        return 0;
    }
    return kIdBase + static_cast<TextureID>(handle);
}

void TextureIdAllocator::Free(TextureID id)
{
    if (id == 0)
        return;
    SimpleLock::AutoLock lock(s_Lock);
    if (id < kIdBase || s_Handles == nullptr || !s_Handles->IsLive(static_cast<int>(id - kIdBase)))
    {
        TEVRA_LOG_ERROR("Texture ID %u is not in use and cannot be freed", id);
        return;
    }
    s_Handles->Free(static_cast<int>(id - kIdBase));
}

void TextureIdAllocator::Cleanup()
{
    SimpleLock::AutoLock lock(s_Lock);
    if (s_Handles != nullptr)
        TEVRA_DELETE(s_Handles, kMemGfxDevice);
    s_Handles = nullptr;
}
