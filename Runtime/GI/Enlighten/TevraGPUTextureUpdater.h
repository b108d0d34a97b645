#pragma once
// Where the kit writes one output of one system: straight into the atlas texture's CPU image at
// the system's block, row by row with the texture's row pitch. The engine uploads the texture
// after the kit's update step. Made and freed through the kit's allocator.
#include <cstdint>
#include "Platform/GIKit/GpuTexture.h"

class TevraGPUTextureUpdater final : public Enlighten::IGpuTextureUpdater
{
public:
    // Output kinds.
    enum : int32_t
    {
        kIrradiance = 0,
        kDirectionality = 1,
    };

    static TevraGPUTextureUpdater* Create(int32_t format, int32_t pitch, const void* core, void* texels,
                                          int32_t colourSpace, int32_t kind);
    void* BeginUpdate(int32_t& pitch) override;
    void EndUpdate() override {}
    void Release() override;

    bool IsFormat(int32_t format) const { return m_Format == format; }
    int32_t GetKind() const { return m_Kind; }
    int32_t GetColourSpace() const { return m_ColourSpace; }

private:
    TevraGPUTextureUpdater() = default;
    ~TevraGPUTextureUpdater() override = default;

    int32_t m_Format = 0;
    int32_t m_Pitch = 0;
    const void* m_Core = nullptr;
    void* m_Texels = nullptr;
    int32_t m_ColourSpace = 0;
    int32_t m_Kind = 0;
};
