#pragma once
// Per-object reflection probe culling: for every visible render node, the visible reflection
// probes its probe bounds touch (or its fixed probe alone, when that one is visible), in probe
// order. Ranking and blending are left to whoever draws the node. A parallel job over blocks of
// nodes with a combine step, like per-object light culling.
//
//   CullPerObjectReflectionProbes(nodes, nodeCount, probes, probeCount, results);
//   SyncFence(results.probeFence);
//   uint32_t count;
//   const int32_t* probes = results.GetNodeProbes(i, count);
//
// The nodes and probes must stay unchanged until the probe fence completes.
#include <cstdint>
#include "Runtime/Math/AABB.h"

struct PerObjectCullingResults;
struct RenderNode;

// One reflection probe the camera sees: its world box and its index in the scene's probe set.
struct VisibleReflectionProbe
{
    AABB bounds;
    int64_t sceneIndex;
};

// One block per this many node-probe pairs.
constexpr uint64_t kPerObjectProbePairsPerJob = 2000;

// The volume of two boxes' overlap, at least 0.00001; -1 when they do not overlap (touching boxes
// overlap).
float GetBoxIntersectionVolume(const AABB& a, const AABB& b);

// Schedules the job group into results.probeFence; nothing without nodes or probes.
void CullPerObjectReflectionProbes(const RenderNode* nodes, uint32_t nodeCount, const VisibleReflectionProbe* probes,
                                   uint32_t probeCount, PerObjectCullingResults& results);
