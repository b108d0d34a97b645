/*
 * Builds the wrapper in memory from the kit's aligned allocator and gives that memory back in
 * Release, so a wrapper must never be deleted.
 */
#include "Runtime/GI/Enlighten/TevraGPUTexture.h"
#include <new>
#include "Platform/GIKit/GeoMemory.h"

TevraGPUTexture* CreateTevraGPUTexture(Enlighten::IGpuTextureUpdater* updater)
{
    if (updater == nullptr)
        return nullptr;
    void* memory = Geo::GeoMallocAligned(sizeof(TevraGPUTexture), 8, __FILE__, __LINE__, "TevraGPUTexture");
    if (memory == nullptr)
    {
        updater->Release();
        return nullptr;
    }
    return new (memory) TevraGPUTexture(updater);
}

void TevraGPUTexture::Release()
{
    if (m_Updater != nullptr)
        m_Updater->Release();
    m_Updater = nullptr;
    // Placement new needs the destructor run by hand before the memory is freed.
    this->~TevraGPUTexture();
    GEO_ALIGNED_FREE(this);
}
