#pragma once
// The GI kit's texture object over the engine's texture updater of one GI output: it owns the
// updater and releases it with itself. Made and freed through the kit's allocator.
#include "Platform/GIKit/GpuTexture.h"

class TevraGPUTexture : public Enlighten::IGpuTexture
{
public:
    // Releases the updater (when there is one), then the wrapper.
    void Release() override;
    Enlighten::IGpuTextureUpdater* GetTextureUpdater() override { return m_Updater; }

private:
    friend TevraGPUTexture* CreateTevraGPUTexture(Enlighten::IGpuTextureUpdater* updater);
    explicit TevraGPUTexture(Enlighten::IGpuTextureUpdater* updater) : m_Updater(updater) {}
    ~TevraGPUTexture() override {}

    Enlighten::IGpuTextureUpdater* m_Updater;
};

// A wrapper owning the updater; null for a null updater (or when the kit's allocator fails, in
// which case the updater is released).
TevraGPUTexture* CreateTevraGPUTexture(Enlighten::IGpuTextureUpdater* updater);
