#pragma once
// The kit's view of a GPU texture it writes output into: the host's updater takes the texels the
// kit produced; the texture object owns its updater and is released, not deleted.
#include <cstdint>
#include "Platform/GIKit/GeoStream.h"

namespace Enlighten
{
// Texel formats of the output the kit hands to an updater.
enum GpuTextureFormat : int32_t
{
    kGpuTextureFormatRGBA8 = 3,
    kGpuTextureFormatRGB9E5 = 11,
};

class IGpuTextureUpdater
{
public:
    // Where the kit writes the next output (row pitch in bytes), and the commit once written.
    virtual void* BeginUpdate(int32_t& pitch) = 0;
    virtual void EndUpdate() = 0;
    virtual void Release() = 0;

protected:
    virtual ~IGpuTextureUpdater() {}
};

class IGpuTexture : public Geo::IGeoReleasable
{
public:
    virtual IGpuTextureUpdater* GetTextureUpdater() = 0;
};
} // namespace Enlighten
