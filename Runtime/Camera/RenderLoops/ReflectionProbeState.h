#pragma once
// The pair of reflection probes a render loop job last wrote: the cube textures "tevra_SpecCube0"
// and "tevra_SpecCube1" and, per probe, its HDR decode values, box corners and position. The first
// probe's blend weight rides in the w of its box minimum; every other box corner carries w = 1.
// Written again only when the pair changes, breaking the pending batch first.
//
//   ReflectionProbeState probes;
//   probes.Init(device, &batcher);          // an empty pair written
//   probes.Set(loop.reflectionProbeBlends[loop.itemReflectionProbes[i]]);   // written when it differs
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeSelection.h"

class GfxDevice;
class RenderNodeBatcher;

class ReflectionProbeState
{
public:
    // Remembers no probes (no textures, zero boxes and positions) and writes that to the device.
    void Init(GfxDevice& device, RenderNodeBatcher* batcher);
    // Writes the pair when it differs from the last one written; true when it did.
    bool Set(const ReflectionProbeBlendInfo& pair);

private:
    void Write();

    ReflectionProbeBlendInfo m_Last;
    GfxDevice* m_Device = nullptr;
    RenderNodeBatcher* m_Batcher = nullptr;
};
