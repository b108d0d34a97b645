#pragma once
// Where a buffer's or texture's memory lives and how the CPU may reach it, with Metal's values.
// Resource options pack the CPU cache mode in bits 0-3, the storage mode in bits 4-7 and the
// hazard tracking mode in bits 8-9.
#include <cstdint>

enum MTLCPUCacheMode : uint32_t
{
    MTLCPUCacheModeDefaultCache = 0,
    MTLCPUCacheModeWriteCombined = 1,
};

enum MTLStorageMode : uint32_t
{
    // CPU and GPU share the memory: contents are readable and writable.
    MTLStorageModeShared = 0,
    MTLStorageModeManaged = 1,
    // GPU only: no contents on the CPU.
    MTLStorageModePrivate = 2,
    // Tile memory only: no memory at all outside a render pass.
    MTLStorageModeMemoryless = 3,
};

enum MTLHazardTrackingMode : uint32_t
{
    MTLHazardTrackingModeDefault = 0,
    MTLHazardTrackingModeUntracked = 1,
    MTLHazardTrackingModeTracked = 2,
};

enum MTLPurgeableState : uint32_t
{
    MTLPurgeableStateKeepCurrent = 1,
    MTLPurgeableStateNonVolatile = 2,
    MTLPurgeableStateVolatile = 3,
    MTLPurgeableStateEmpty = 4,
};

constexpr uint32_t MTLResourceCPUCacheModeShift = 0;
constexpr uint32_t MTLResourceCPUCacheModeMask = 0xFu << MTLResourceCPUCacheModeShift;
constexpr uint32_t MTLResourceStorageModeShift = 4;
constexpr uint32_t MTLResourceStorageModeMask = 0xFu << MTLResourceStorageModeShift;
constexpr uint32_t MTLResourceHazardTrackingModeShift = 8;
constexpr uint32_t MTLResourceHazardTrackingModeMask = 0x3u << MTLResourceHazardTrackingModeShift;

enum MTLResourceOptions : uint32_t
{
    MTLResourceCPUCacheModeDefaultCache = MTLCPUCacheModeDefaultCache << MTLResourceCPUCacheModeShift,
    MTLResourceCPUCacheModeWriteCombined = MTLCPUCacheModeWriteCombined << MTLResourceCPUCacheModeShift,
    MTLResourceStorageModeShared = MTLStorageModeShared << MTLResourceStorageModeShift,
    MTLResourceStorageModeManaged = MTLStorageModeManaged << MTLResourceStorageModeShift,
    MTLResourceStorageModePrivate = MTLStorageModePrivate << MTLResourceStorageModeShift,
    MTLResourceStorageModeMemoryless = MTLStorageModeMemoryless << MTLResourceStorageModeShift,
    MTLResourceHazardTrackingModeUntracked = MTLHazardTrackingModeUntracked << MTLResourceHazardTrackingModeShift,
    MTLResourceHazardTrackingModeTracked = MTLHazardTrackingModeTracked << MTLResourceHazardTrackingModeShift,
};

inline MTLStorageMode MTLStorageModeFromOptions(uint32_t options)
{
    return static_cast<MTLStorageMode>((options & MTLResourceStorageModeMask) >> MTLResourceStorageModeShift);
}

inline MTLCPUCacheMode MTLCPUCacheModeFromOptions(uint32_t options)
{
    return static_cast<MTLCPUCacheMode>((options & MTLResourceCPUCacheModeMask) >> MTLResourceCPUCacheModeShift);
}
