/*
 * Plain value types for describing textures and the parts of them that a copy touches, with small
 * inline builders that fill them in without checking anything.
 */
#pragma once
// Texture kinds, usages and swizzles of Metal, with Metal's own values.
#include <cstdint>

// The numbers do not group related kinds: the multisample array is 8, away from multisample at 4,
// so a range test cannot stand for a family.
enum MTLTextureType : uint32_t
{
    MTLTextureType1D = 0,
    MTLTextureType1DArray = 1,
    MTLTextureType2D = 2,
    MTLTextureType2DArray = 3,
    MTLTextureType2DMultisample = 4,
    MTLTextureTypeCube = 5,
    MTLTextureTypeCubeArray = 6,
    MTLTextureType3D = 7,
    MTLTextureType2DMultisampleArray = 8,
    MTLTextureTypeTextureBuffer = 9,
};

// A bit set.
enum MTLTextureUsage : uint32_t
{
    MTLTextureUsageUnknown = 0x0000,
    MTLTextureUsageShaderRead = 0x0001,
    MTLTextureUsageShaderWrite = 0x0002,
    MTLTextureUsageRenderTarget = 0x0004,
    // The bits are not contiguous: 0x0008 has no name here.
    MTLTextureUsagePixelFormatView = 0x0010,
};

struct MTLOrigin
{
    uint64_t x = 0;
    uint64_t y = 0;
    uint64_t z = 0;
};

// A run of consecutive indices (buffer slots of a ranged binding).
struct MTLRange
{
    uint64_t location = 0;
    uint64_t length = 0;
};

// Empty by default, depth included, so a 2D size must set depth to 1.
struct MTLSize
{
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t depth = 0;
};

struct MTLRegion
{
    MTLOrigin origin;
    MTLSize size;
};

inline MTLOrigin MTLOriginMake(uint64_t x, uint64_t y, uint64_t z) { return MTLOrigin{x, y, z}; }
inline MTLSize MTLSizeMake(uint64_t width, uint64_t height, uint64_t depth) { return MTLSize{width, height, depth}; }
inline MTLRegion MTLRegionMake2D(uint64_t x, uint64_t y, uint64_t width, uint64_t height)
{
    // One slice deep at z = 0; a depth of 0 would describe no texels.
    return MTLRegion{MTLOrigin{x, y, 0}, MTLSize{width, height, 1}};
}
inline MTLRegion MTLRegionMake3D(uint64_t x, uint64_t y, uint64_t z, uint64_t width, uint64_t height, uint64_t depth)
{
    return MTLRegion{MTLOrigin{x, y, z}, MTLSize{width, height, depth}};
}
