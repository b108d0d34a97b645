/*
 * Defines the filter and addressing choices that MTLSamplerValues stores, each as a 32-bit
 * enumeration whose zero value is the default there: nearest filtering, no mipmaps, clamp to edge.
 */
#pragma once
// Sampler filtering and addressing values of Metal, with Metal's own values.
#include <cstdint>

enum MTLSamplerMinMagFilter : uint32_t
{
    MTLSamplerMinMagFilterNearest = 0,
    MTLSamplerMinMagFilterLinear = 1,
};

enum MTLSamplerMipFilter : uint32_t
{
    MTLSamplerMipFilterNotMipmapped = 0,
    MTLSamplerMipFilterNearest = 1,
    MTLSamplerMipFilterLinear = 2,
};

enum MTLSamplerAddressMode : uint32_t
{
    MTLSamplerAddressModeClampToEdge = 0,
    MTLSamplerAddressModeMirrorClampToEdge = 1,
    MTLSamplerAddressModeRepeat = 2,
    MTLSamplerAddressModeMirrorRepeat = 3,
    MTLSamplerAddressModeClampToZero = 4,
    MTLSamplerAddressModeClampToBorderColor = 5,
};
