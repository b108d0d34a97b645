#pragma once
// The forward loop's shadowed lights: while the opaque list is prepared, which shadow-casting
// lights fall on the receiving objects and the bounds of those receivers, per light. One record
// for the main shadowed directional light and one per additional shadowed light.
//
//   AddForwardShadowReceivers(loop, node.transformInfo.worldAABB, *setup.block, subShader);
//   StartForwardShadowJobs(loop);     // after preparation, before drawing
//
// Main thread (the loop's preparation).
#include "Runtime/Camera/Lights/LightTextureRef.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class Camera;
class CullResults;
class RenderTexture;
struct ActiveLight;
struct ForwardLightsBlock;
struct ShadowMapJobHeader;
struct BuiltinShaderValues;
struct ShaderKeywordSet;
class ShaderPropertySheet;
struct ForwardShaderRenderLoop;
struct PersistentShadowMapData;
struct ShaderPassContext;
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
    // Whether the camera's store or a shadow-map job provides the light's map.
    bool hasCachedData = false;
    bool hasJob = false;
    // The light's shadow-map job and the map it drew (a pool texture), until the loop ends.
    ShadowMapJobHeader* job = nullptr;
    RenderTexture* shadowMap = nullptr;
    // The main light's cascades resolved for the camera (a pool texture), when they were collected.
    RenderTexture* screenMask = nullptr;
    // The shadow darkness (1 - strength) and, for directional lights, the cascade values.
    float shadowStrength = 1.0f;
    // The camera's shadow fade: y, z and w of the light's shadow data (z and w its scale and
    // bias over the fade distance; 0 and 0 do not fade).
    Vector4f shadowFade{0, 0, 0, 0};
    int32_t cascadeCount = 1;
    float splitDistances[5] = {};
    Vector4f splitSpheres[4];
    // A point light's cube of distances: its position and inverse range, and its projection values.
    bool cube = false;
    Vector4f lightPositionRange{0, 0, 0, 1};
    Vector4f lightProjectionParams{0, 0, 0, 0};

    void Grow(const AABB& bounds);
    bool HasShadowMap() const { return shadowTexture.id != 0 || screenMask != nullptr; }
};

// Grows the light's record by the receiver's bounds, or appends one. A local light whose volume
// lies wholly beyond the shadow distance from the camera gets no record.
void AddShadowReceiver(const AABB& bounds, const ActiveLight& light, const Matrix4x4f& worldToCamera,
                       dynamic_array<ForwardShadowedLight>& records, float shadowDistance);
// One receiving object of the opaque list, lit by its light block.
void AddForwardShadowReceivers(ForwardShaderRenderLoop& loop, const AABB& bounds, const ForwardLightsBlock& block,
                               const SubShader& subShader);
// After preparation: each record's map comes from the camera's cache or a new shadow-map job
// (directional, spot and point lights); a light with neither is dropped and draws unshadowed.
void StartForwardShadowJobs(ForwardShaderRenderLoop& loop, CullResults& results);
// Before the camera's target is cleared: draws the maps of the records that have jobs; a record
// whose map cannot be drawn loses its job and draws unshadowed.
void RenderForwardShadowMaps(ForwardShaderRenderLoop& loop);
// After the maps are drawn: a cascaded main directional light's map is resolved into the camera's
// screen-space mask, which its receivers then sample; without a collector shader or camera depth
// texture the map stays and is sampled directly.
void CollectForwardScreenSpaceShadows(ForwardShaderRenderLoop& loop);
// The record's map drawn from its job, with the job's sampling values; false (the job released)
// when no map could be drawn.
bool RenderShadowedLightMap(ForwardShadowedLight& record, const ShaderPassContext& passContext);
// A directional light's drawn map resolved into the camera's mask, which replaces it (the map goes
// back to the pool); false, the map kept, without a collector or a camera depth texture. With
// onlyReceivers the record's receiver bounds hold everything that reads the mask, and the
// collector shades only the pixels they cover.
bool CollectShadowedLightMask(ForwardShadowedLight& record, Camera& camera, bool onlyReceivers = false);
// The record takes a map of the camera's store and its values (a directional light's stored map is
// its collected mask); the store keeps the texture, which the record never gives back.
void UseStoredShadowMap(ForwardShadowedLight& record, const PersistentShadowMapData& stored);
// What the camera's store keeps of a record's drawn map: the mask when one was collected.
PersistentShadowMapData GetStorableShadowMap(const ForwardShadowedLight& record);
// After the loop's draws: the maps go back to the pool and the jobs are released.
void ReleaseForwardShadowMaps(ForwardShaderRenderLoop& loop);
// The shadow state of one draw lit by a light: a receiver of a light with a collected mask samples
// it ("SHADOWS_SCREEN"); a receiver of a light with a map samples the map
// directly ("SHADOWS_DEPTH", with the map, its world-to-shadow matrices and cascade values in the
// device's built-in values); a receiver of a point light samples its cube ("SHADOWS_CUBE", with the
// light's position and range); any other draw gets no shadow keyword.
void SetupForwardShadowReceiver(const ForwardShadowedLight* record, bool receives, ShaderKeywordSet& keywords,
                                ShaderPropertySheet& properties, BuiltinShaderValues& builtins);
// The record of a shadowed light that has a shadow map, or null.
const ForwardShadowedLight* FindForwardShadow(const ForwardShaderRenderLoop& loop, const ActiveLight* light);
