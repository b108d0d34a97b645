#pragma once
// Per-object light culling: for every visible render node, the active lights that can reach it,
// each with a score (importance, attenuated by distance, plus the render-mode bias), sorted highest
// first. Runs as a parallel job over blocks of nodes; a combine step joins the per-job lists into
// one flat list with one offset per node.
//
//   CullPerObjectLights(renderingPath, nodes, nodeCount, activeLights, results);
//   SyncFence(results.lightFence);
//   uint32_t count; bool offScreen;
//   const PerObjectLightEntry* lights = results.GetNodeLights(i, count, offScreen);
//
// Scheduled from the main thread; the nodes and lights must stay unchanged until the light fence
// completes, and readers synchronise it first.
#include <cstdint>
#include "Runtime/Camera/Lights/LightUtil.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/AABB.h"

struct RenderNode;

// Bit 31 of a node's light offset: its list holds off-screen lights.
constexpr uint32_t kPerObjectOffScreenLightsBit = 0x80000000u;
// One block per this many node-light pairs.
constexpr uint64_t kPerObjectLightPairsPerJob = 500;

struct PerObjectCullingResults
{
    JobFence lightFence;
    JobFence probeFence;
    // All nodes' light lists in node order; offsets has node count + 1 elements.
    dynamic_array<PerObjectLightEntry> lightEntries{kMemTempJobAlloc};
    dynamic_array<uint32_t> lightOffsets{kMemTempJobAlloc};
    // Indices into the visible probes, per node; offsets has node count + 1 elements.
    dynamic_array<int32_t> probeIndices{kMemTempJobAlloc};
    dynamic_array<uint32_t> probeOffsets{kMemTempJobAlloc};

    PerObjectCullingResults() = default;
    PerObjectCullingResults(const PerObjectCullingResults&) = delete;
    PerObjectCullingResults& operator=(const PerObjectCullingResults&) = delete;
    // Waits for both fences.
    ~PerObjectCullingResults();

    // Node i's lights (count 0 without lists); the light fence must have completed.
    const PerObjectLightEntry* GetNodeLights(uint32_t node, uint32_t& count, bool& offScreen) const;
    // Node i's probe indices; the probe fence must have completed.
    const int32_t* GetNodeProbes(uint32_t node, uint32_t& count) const;
};

// Schedules the job group into results.lightFence; nothing without nodes or lights.
void CullPerObjectLights(int renderingPath, const RenderNode* nodes, uint32_t nodeCount, const ActiveLights& lights,
                         PerObjectCullingResults& results);

// The score of one light for a node whose world box is centred there, appended to the list.
void AddPerObjectLight(const ActiveLights& lights, const Vector3f& nodeWorldCenter, uint32_t lightIndex,
                       dynamic_array<PerObjectLightEntry>& list);
// True when a spot light cannot reach the node (layer, baking, box overlap, then its cone).
bool IsNodeOutsideSpotLight(const ActiveLight& light, uint32_t nodeLayerBit, bool nodeIsLightmapped,
                            const AABB& nodeWorldBounds, const AABB& nodeLocalBounds, const RenderNode& node);
