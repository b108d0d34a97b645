#pragma once
// The flags of a camera cull request: what the cull must cover beyond the visible renderers.
#include <cstdint>

enum CameraCullFlags : uint32_t
{
    kCullFlagForceEvenIfCameraIsNotActive = 1u << 0,
    kCullFlagOcclusionCull = 1u << 1,
    kCullFlagNeedsLighting = 1u << 2,
    kCullFlagNeedsReflectionProbes = 1u << 3,
    kCullFlagStereoEye = 1u << 4,
};
