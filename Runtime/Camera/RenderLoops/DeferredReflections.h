#pragma once
// Deferred reflections: after the G-buffer and before the lights, a reflections buffer is filled
// with the default (sky) reflection on the pixels of deferred objects and the reflection probes
// blended over it, each drawn as a box around its volume (or a full-screen quad when the box
// holds the camera and crosses both clip planes); the second pass of the material then adds the
// buffer into the lighting target. Main thread.
#include <cstdint>
#include "Runtime/Math/Vector3.h"

class Material;
class RenderSurfaceBase;
class RenderTexture;
struct RenderLoopContext;

// What a probe's draw order reads.
struct ReflectionProbeOrderKey
{
    int32_t importance;
    Vector3f extents;
};
// Lower importance first; with equal importance the larger box first (smaller ones blend over it).
bool CompareReflectionProbes(const ReflectionProbeOrderKey& a, const ReflectionProbeOrderKey& b);

// How a probe's box is drawn from the camera: its bounding sphere (radius |extents|) reaches past
// the far plane (farHit) or in front of the near plane (nearHit); both make a full-screen quad,
// the near one alone draws the box's back faces with depth compare greater, neither marks the
// volume in the stencil first.
struct ReflectionProbeShape
{
    bool nearHit;
    bool farHit;
    bool quad;
    bool marked;
};
ReflectionProbeShape ChooseReflectionProbeShape(const Vector3f& centre, const Vector3f& extents,
                                                const Vector3f& cameraPosition, const Vector3f& cameraForward,
                                                float nearPlane, float farPlane);

// Fills the reflections buffer; null when it cannot be made.
RenderTexture* RenderDeferredReflections(RenderLoopContext& context, Material& reflections, bool hdr,
                                         RenderSurfaceBase* depthSurface, int width, int height);
// Adds the buffer into the bound lighting target with pass 1; false (nothing drawn) when the
// material's shader has a single pass.
bool AddReflectionsToLighting(RenderLoopContext& context, Material& reflections, RenderTexture* buffer,
                              RenderTexture* lightingTarget, RenderSurfaceBase* depthSurface, bool hdr);
