#pragma once
// The forward loop's shadowed lights: while the opaque list is prepared, which shadow-casting
// lights fall on the receiving objects and the bounds of those receivers, per light. One record
// for the main shadowed directional light and one per additional shadowed light.
//
//   AddForwardShadowReceivers(loop, node.transformInfo.worldAABB, *setup.block, subShader);
//   StartForwardShadowJobs(loop);     // after preparation, before drawing
//
// Main thread (the loop's preparation).
#include "Runtime/Camera/LightTextureRef.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

struct ActiveLight;
struct ForwardLightsBlock;
struct ForwardShaderRenderLoop;
class SubShader;

struct ForwardShadowedLight
{
    const ActiveLight* light = nullptr;
    // The light's shadow map (none until one is rendered).
    LightTextureRef shadowTexture;
    Matrix4x4f worldToShadow[4];
    // The receivers' bounds; empty while min > max.
    Vector3f receiverMin{1e30f, 1e30f, 1e30f};
    Vector3f receiverMax{-1e30f, -1e30f, -1e30f};
    // Whether the camera's shadow-map cache or a shadow-map job provides the light's map.
    bool hasCachedData = false;
    bool hasJob = false;

    void Grow(const AABB& bounds);
    bool HasShadowMap() const { return shadowTexture.id != 0; }
};

// Grows the light's record by the receiver's bounds, or appends one. A local light whose volume
// lies wholly beyond the shadow distance from the camera gets no record.
void AddShadowReceiver(const AABB& bounds, const ActiveLight& light, const Matrix4x4f& worldToCamera,
                       dynamic_array<ForwardShadowedLight>& records, float shadowDistance);
// One receiving object of the opaque list, lit by its light block.
void AddForwardShadowReceivers(ForwardShaderRenderLoop& loop, const AABB& bounds, const ForwardLightsBlock& block,
                               const SubShader& subShader);
// After preparation: each record's map comes from the camera's cache or a new shadow-map job;
// no shadow-map renderer exists yet, so a main light with neither is dropped and the lights draw
// unshadowed.
void StartForwardShadowJobs(ForwardShaderRenderLoop& loop);
// The record of a shadowed light that has a shadow map, or null.
const ForwardShadowedLight* FindForwardShadow(const ForwardShaderRenderLoop& loop, const ActiveLight* light);
