#pragma once
// The camera cull's shadow caster culling: once the cull's scripts have run and the
// shadowed-light records are complete, one caster culling job per shadowed light over the scene's
// static and dynamic node lists. The jobs run side by side and are complete when the call
// returns, before any later script can destroy a renderer they read. The cull results own them.
//
//   ScheduleShadowCasterCulling(results);       // end of the cull, main thread
//   ... results.shadowedLights[i].casterCulling->GetCasters(list, count) ...
#include "Runtime/Camera/Shadows/ShadowCasterCulling.h"

class CullResults;
struct ActiveLight;
struct ShadowCullData;
struct SceneCullingParameters;

// The culling input of one shadowed light: its planes (the camera volume up to the shadow
// distance, widened towards the light), masks, layer distances and the scene's node lists.
// False (and nothing to cull) without a usable camera volume.
bool FillShadowCasterCullInput(const ShadowCullData& camera, const SceneCullingParameters& scene,
                               const ActiveLight& light, bool excludeLightmapped, ShadowCasterCullInput& input);

// Waits for the active lights, then culls the casters of every shadowed light.
void ScheduleShadowCasterCulling(CullResults& results);
