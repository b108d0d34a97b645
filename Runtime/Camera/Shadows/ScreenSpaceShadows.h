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
class Matrix4x4f;
class RenderTexture;
struct MinMaxAABB;
struct Rectf;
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
// receivers, when given, bounds (in world space) every object that reads the mask: only the
// pixels their bounds cover are shaded, the others keep the clear, which reads as unshadowed.
RenderTexture* CollectScreenSpaceShadows(Camera& camera, Texture& shadowMap, const SharedLightData& light,
                                         const ShaderKeywordSet& collectorKeywords, const ShaderPassContext& passContext,
                                         const MinMaxAABB* receivers = nullptr);
// The pixels of the viewport that the box covers under the camera's world-to-clip matrix, whole
// pixels with one more on each side, within the viewport; empty when the box is empty or out of
// view. False (pixels the whole viewport) when they are all of it.
bool ScreenSpaceShadowReceiverPixels(const Matrix4x4f& worldToClip, const MinMaxAABB& receivers, const Rectf& viewport,
                                     Rectf& pixels);
