#pragma once
// The camera cull's shadow caster culling: once the cull's scripts have run (no renderer can be
// destroyed under the jobs any more) and the shadowed-light records are complete, one caster
// culling job per shadowed light over the scene's node lists. The cull results own the jobs;
// their fences are waited for with the results' other fences.
//
//   ScheduleShadowCasterCulling(results);       // end of the cull, main thread
//   ... results.shadowedLights[i].casterCulling->Complete(); read GetCasters(list) ...
#include "Runtime/Camera/ShadowCasterCulling.h"

class CullResults;
struct ActiveLight;
struct ShadowCullData;
struct SceneCullingParameters;

// The culling input of one shadowed light: its planes (the camera volume up to the shadow
// distance, widened towards the light), masks, layer distances and the scene's node lists.
// False (and nothing to cull) without a usable camera volume.
bool FillShadowCasterCullInput(const ShadowCullData& camera, const SceneCullingParameters& scene,
                               const ActiveLight& light, bool excludeLightmapped, ShadowCasterCullInput& input);

// Waits for the active lights, then schedules caster culling for every shadowed light.
void ScheduleShadowCasterCulling(CullResults& results);
