#pragma once
// Resolves a directional light's cascaded shadow map into a screen-sized mask once per camera, so
// that lit passes read one texel per pixel ("SHADOWS_SCREEN") instead of choosing and comparing
// cascades themselves. The mask is drawn from the camera depth texture with the collector shader
// of the graphics settings' screen-space shadows entry.
//
//   RenderTexture* mask = CollectScreenSpaceShadows(camera, *shadowMap, light, keywords, passContext);
//   if (mask == nullptr) ...            // sample the shadow map directly instead
//
// Main thread, inside the camera's render, after the light's shadow map is drawn and its cascade
// values are in the device's built-in values.
#include <cstdint>

class Camera;
class RenderTexture;
class SharedLightData;
class Texture;
struct ShaderKeywordSet;
struct ShaderPassContext;

// The mask (a pool texture of the camera's size; the caller gives it back), or null when no
// collector shader is set up (logged once), the camera has no depth texture or the draw fails;
// the shadow map is left to the caller either way. collectorKeywords are the cascade keywords
// ("SHADOWS_SPLIT_SPHERES", "SHADOWS_SINGLE_CASCADE") of the light's map. The light's shadow type
// picks the soft or hard pass, and its command buffers of "CommandBuffer.BeforeScreenspaceMask" and
// "CommandBuffer.AfterScreenspaceMask" run before and after the mask is drawn (into it).
RenderTexture* CollectScreenSpaceShadows(Camera& camera, Texture& shadowMap, const SharedLightData& light,
                                         const ShaderKeywordSet& collectorKeywords, const ShaderPassContext& passContext);
