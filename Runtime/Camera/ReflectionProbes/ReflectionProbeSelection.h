#pragma once
// The one or two reflection probes a drawn object blends, and their weight: from the probes
// culling found near the object, the best two by importance, then by how much of the object
// each box covers, then by distance; the sky fills what no probe covers. Box-projected probes
// grow their box to contain the object.
//
//   ReflectionProbeBlendInfo info;
//   GetRendererReflectionProbes(defaults, culled, list, count, rendererBounds, usage, -1, -1, info);
//
// Pure; any thread.
#include <cstdint>
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/AABB.h"

struct ReflectionProbeBlendInfo
{
    ReflectionProbeDefaultRecord probes[2];
    float blend = 1.0f;
};

// What the camera's probe culling lists per candidate probe.
struct CulledReflectionProbe
{
    ReflectionProbeDataRecord data;
    AABB bounds;
    int32_t probeIndex = -1;
    bool visible = false;
};

enum ReflectionProbeUsage
{
    kReflectionProbeUsageOff = 0,
    kReflectionProbeUsageBlendProbes = 1,
    kReflectionProbeUsageBlendProbesAndSkybox = 2,
    kReflectionProbeUsageSimple = 3,
};

// The sky records as a blend: both slots the defaults, blend 1.
ReflectionProbeBlendInfo MakeDefaultReflectionProbeBlend(const ReflectionProbeDefaultRecord defaults[2]);

struct VisibleReflectionProbe;

// The records of a camera's visible probes (probeIndex = the manager's data index) and the sky
// defaults, read from the manager under its data mutex; the sky alone without a manager.
void GatherVisibleReflectionProbes(const VisibleReflectionProbe* visible, uint32_t count,
                                   dynamic_array<CulledReflectionProbe>& out, ReflectionProbeBlendInfo& defaults);

// probeList indexes culled. forcedProbe is a probe index (as culled[i].probeIndex) of a
// renderer anchored to a probe, -1 when none.
void GetRendererReflectionProbes(const ReflectionProbeBlendInfo& defaults, const CulledReflectionProbe* culled,
                                 uint32_t culledCount, const int32_t* probeList, uint32_t probeListCount,
                                 const AABB& rendererBounds, uint8_t usage, int32_t forcedProbe,
                                 int32_t forcedImportance, ReflectionProbeBlendInfo& out);
