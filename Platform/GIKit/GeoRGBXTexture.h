#pragma once
// The kit's 4-byte-per-texel texture (albedo of a system), stored as a chunked container: a
// "FORM" chunk of type "RTEX" holding a "VERS" chunk and a "BODY" chunk (width, height, two
// fields of the kit, texels). Chunks are a 4-character tag, a 32-bit content length and the
// content, padded to an even file position.
#include <cstdint>
#include "Platform/GIKit/GeoStream.h"

namespace Geo
{
class GeoRGBXTexture : public IGeoReleasable
{
public:
    static GeoRGBXTexture* Create();
    // Kit memory of width x height texels, zeroed; false (texture unchanged) when a size is
    // negative or the allocation fails.
    bool Resize(int32_t width, int32_t height);
    // Replaces the texture with the one stored in the stream; false on a damaged or foreign stream.
    bool Load(IGeoInputStream& stream);
    bool Save(IGeoStream& stream) const;
    void Release() override;

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    uint8_t* GetTexels() { return m_Texels; }
    const uint8_t* GetTexels() const { return m_Texels; }
    uint32_t m_KitFields[2] = {};

private:
    GeoRGBXTexture() = default;
    ~GeoRGBXTexture() override;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    uint8_t* m_Texels = nullptr;
};
} // namespace Geo
