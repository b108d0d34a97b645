/*
 * Creates and frees the fixed-size update records; a new record takes the given handle, has no
 * list slot yet, and comes back as null when the allocation fails.
 */
#include "Runtime/Graphics/Renderers/RendererUpdateUtility.h"
#include "Runtime/Allocator/MemoryMacros.h"

RendererUpdateRecord* RendererUpdateUtility::CreateRecord(uint64_t rendererHandle, MemLabelId label)
{
    void* memory = TEVRA_MALLOC_ALIGNED(label, sizeof(RendererUpdateRecord), alignof(uint64_t));
    if (memory == nullptr)
        return nullptr;
    RendererUpdateRecord* record = static_cast<RendererUpdateRecord*>(memory);
    record->handle = rendererHandle;
    record->index = -1;
    record->value = 0;
    return record;
}

void RendererUpdateUtility::DestroyRecord(RendererUpdateRecord* record, MemLabelId label)
{
    if (record != nullptr)
        TEVRA_FREE(label, record);
}
