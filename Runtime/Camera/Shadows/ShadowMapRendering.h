#pragma once
// A shadowed light's shadow map for one camera render: PrepareShadowMapJob decides the map's
// size, format and cascades and turns the light's culled casters into render nodes and caster
// draws; a setup job fits the shadow cameras (directional cascades, the spot view) and sorts the
// casters into splits; RenderShadowMap draws each split's casters with their caster passes into
// a depth texture "Shadowmap" from the render-buffer pool (a cube for point lights), and the lit
// passes then sample it with the matrices and split values the header keeps.
//
//   ShadowMapJobHeader* job = PrepareShadowMapJob(results, shadowed, light, receivers, pixelSize);
//   RenderTexture* map = job != nullptr ? RenderShadowMap(*job, passContext) : nullptr;
//   ... lit passes sample map with job->worldToShadow ...
//   GetRenderBufferManagerPtr()->ReleaseTempBuffer(map);
//   ReleaseShadowMapJob(job);
//
// Main thread (the render loop), but for the setup job, which reads only the header.
#include <atomic>
#include <cstdint>
#include "Runtime/Camera/Shadows/ShadowCascadeFit.h"
#include "Runtime/Camera/Shadows/ShadowCasterCulling.h"
#include "Runtime/Camera/Shadows/ShadowCasterDrawCollection.h"
#include "Runtime/Camera/Shadows/ShadowCasterDrawing.h"
#include "Runtime/Camera/Shadows/ShadowCullData.h"
#include "Runtime/Camera/Shadows/ShadowMapCameras.h"
#include "Runtime/Camera/Shadows/ShadowMapLayout.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/MinMaxAABB.h"

class CullResults;
class RenderTexture;
class SharedLightData;
struct ActiveLight;
struct ShadowedLight;
struct ShaderPassContext;

struct ShadowMapJobHeader
{
    explicit ShadowMapJobHeader(SharedLightData& light);
    // Drops the light's reference; the queue lets go of its nodes.
    ~ShadowMapJobHeader();
    ShadowMapJobHeader(const ShadowMapJobHeader&) = delete;
    ShadowMapJobHeader& operator=(const ShadowMapJobHeader&) = delete;

    std::atomic<int> referenceCount{1};
    SharedLightData* light;
    // The light's values, copied when the job is prepared.
    int32_t lightType = 1;
    int32_t shadowType = 1;
    float bias = 0.05f;
    float normalBias = 0.4f;
    float shadowNearPlane = 0.2f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    Vector3f lightPosition{0, 0, 0};
    Vector3f lightDirection{0, 0, 1};
    Matrix4x4f lightToWorld = Matrix4x4f::identity;
    Matrix4x4f worldToLight = Matrix4x4f::identity;

    int32_t projectionMode = 1;
    int32_t cascadeCount = 1;
    // Point lights draw a cube map, one face per split.
    bool cube = false;
    ShadowMapDimensions dimensions{};
    GraphicsFormat format = kFormatNone;
    // 1: 16-bit depth, 2: the higher precision.
    uint32_t depthCode = 1;
    float nearPlaneOffset = 3.0f;
    float splitFractions[5] = {0, 1, 1.01f, 1.0201f, 1.030301f};
    bool reversedDepth = false;
    // The soft screen-space filter will read the map (the normal bias grows with it).
    bool softScreenSpaceFilter = false;
    bool capsDoubleBias = false;
    ShadowCullData cullData;
    // The receivers' bounds: a close fit only covers the part of the view they lie in.
    MinMaxAABB receiverBounds = MinMaxAABB::Empty();
    // The light's caster-culling planes: how far a caster's shadow reaches along the light.
    Plane lightPlanes[kMaxShadowCasterPlanes];
    int32_t lightPlaneCount = 0;

    // The casters as render nodes, their caster draws and node ranges, one split mask per range,
    // and what the sort keys read of each node.
    RenderNodeQueue queue;
    ShadowCasterDrawList drawList;
    dynamic_array<uint8_t> splitMasks;
    dynamic_array<ShadowCasterNodeInfo> nodeInfos;
    MinMaxAABB casterBounds = MinMaxAABB::Empty();

    // What the setup job fits.
    int32_t splitCount = 1;
    ShadowCascade cascades[4];
    Matrix4x4f worldToShadow[4];
    float splitDistances[5] = {};
    Vector4f splitSpheres[4];
    SpotLightShadowCamera spot{};
    PointLightShadowCameras point{};
    JobFence setupFence;
};

// Null when the light has no casters, its caster bounds are empty, or no shadow-map format is
// available (a point light needs a cube shadow-map format or a renderable float format, whose
// faces then hold each texel's distance from the light over its range); the light is then lit
// without shadows. `receivers` are the bounds of the objects
// that receive the light's shadows, `pixelWidth` and `pixelHeight` the camera's size in pixels.
ShadowMapJobHeader* PrepareShadowMapJob(CullResults& results, const ShadowedLight& shadowed, const ActiveLight& light,
                                        const MinMaxAABB& receivers, int32_t pixelWidth, int32_t pixelHeight);
// The work of the setup job: the shadow cameras and the casters' split masks.
void ShadowMapSetupJob(ShadowMapJobHeader& header);
// Draws the map; null when the texture cannot be made (the light then draws unshadowed). The
// light's command buffers of "CommandBuffer.BeforeShadowMap" and "CommandBuffer.AfterShadowMap"
// run around the map, those of "CommandBuffer.BeforeShadowMapPass" and
// "CommandBuffer.AfterShadowMapPass" around each split, each where its flags name the split's
// pass (point faces bits 0 to 5, directional cascades 6 to 9, the spot view 10). The device's
// target, viewport, matrices, depth bias and cull override are as before on return.
RenderTexture* RenderShadowMap(ShadowMapJobHeader& header, const ShaderPassContext& passContext);
// Gives a map of RenderShadowMap back to the temporary pool. The map samples raw depths while in
// use; the pool files a released texture under its description at that moment, so the map first
// takes back the sampling mode a request asks for, and the next frame's request of the same size
// finds it instead of making a new map each frame.
void ReleaseShadowMap(RenderTexture* map);
// Draws one split's casters: the split's sorted caster draws with their caster passes, batch
// breaks by sort key, two-sided casters without face culling. Returns the number of draws.
size_t RenderShadowCasterSplit(ShadowMapJobHeader& header, int split, ShaderPassContext& passContext);
// Drops a reference; the header goes with the last one (waiting for its setup job first). Main
// thread.
void ReleaseShadowMapJob(ShadowMapJobHeader* header);
