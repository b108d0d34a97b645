#pragma once
// The statistics table offered to XR plug-ins, filed under kXRStatsInterfaceGUID: a plug-in adds
// itself as a source (an opaque handle), defines named stats and sets their values from any
// thread; each value is applied to the frame in which it was set.
//
//   auto* stats = static_cast<XRStatsInterface*>(registry->FindInterfaceByHalves(
//       kXRStatsInterfaceGUIDHigh, kXRStatsInterfaceGUIDLow));
//   stats->AddStatSource(this);
//   uint32_t gpuTime = stats->RegisterStatDefinition(this, "GPUTimeLastFrame", kXRStatFlagClearOnUpdate);
//   stats->SetStatFloat(gpuTime, 11.1f);   // any thread
//   stats->AdvanceStatFrame();             // once per frame on a thread of the plug-in's own
#include <cstdint>

inline constexpr uint64_t kXRStatsInterfaceGUIDHigh = 0xAB695A1C94114266ull;
inline constexpr uint64_t kXRStatsInterfaceGUIDLow = 0x0BDB5A1B3F7A54B8ull;

enum : uint32_t
{
    kXRStatFlagClearOnUpdate = 1, // reads 0 in a frame in which nobody set it
    kXRInvalidStatId = 0xFFFFFFFFu,
};

struct XRStatsInterface
{
    // 0.
    uint32_t (*AddStatSource)(void* handle);
    // The stat's id, or kXRInvalidStatId.
    uint32_t (*RegisterStatDefinition)(void* handle, const char* name, uint32_t flags);
    // 0 queued, 1 queue full, 2 invalid id.
    uint32_t (*SetStatFloat)(uint32_t statId, float value);
    // The calling thread moves on to its next frame.
    void (*AdvanceStatFrame)();
    // 0 removed, 2 unknown handle.
    uint32_t (*RemoveStatSource)(void* handle);
};

// Files the table (once); a start-up step.
void RegisterXRStatsInterface();
