/*
 * Builds an updater in the kit's aligned memory and, on each update, hands out the texel pointer
 * and row pitch it was created with, without a copy in between.
 */
#include "Runtime/GI/Enlighten/TevraGPUTextureUpdater.h"
#include <new>
#include "Platform/GIKit/GeoMemory.h"

TevraGPUTextureUpdater* TevraGPUTextureUpdater::Create(int32_t format, int32_t pitch, const void* core, void* texels,
                                                       int32_t colourSpace, int32_t kind)
{
    void* memory = GEO_ALIGNED_MALLOC(sizeof(TevraGPUTextureUpdater), alignof(TevraGPUTextureUpdater),
                                      "TevraGPUTextureUpdater");
    if (memory == nullptr)
        return nullptr;
    TevraGPUTextureUpdater* updater = new (memory) TevraGPUTextureUpdater();
    updater->m_Format = format;
    updater->m_Pitch = pitch;
    updater->m_Core = core;
    updater->m_Texels = texels;
    updater->m_ColourSpace = colourSpace;
    updater->m_Kind = kind;
    return updater;
}

// The texels belong to someone else and must outlive the updater's use; Release frees only the
// updater itself.
void* TevraGPUTextureUpdater::BeginUpdate(int32_t& pitch)
{
    pitch = m_Pitch;
    return m_Texels;
}

void TevraGPUTextureUpdater::Release()
{
    this->~TevraGPUTextureUpdater();
    GEO_ALIGNED_FREE(this);
}
