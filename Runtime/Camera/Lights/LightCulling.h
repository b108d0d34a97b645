#pragma once
// A camera's light culling: the lights of the light manager that can reach what the camera sees,
// gathered on the main thread (directional lights apart, the brightest first as the main light),
// tested against the view in a parallel job (visible, or just outside and fading in), and
// assembled into the cull results' ActiveLights by a finishing job.
//
//   CullLights(results);              // from ScheduleCullingJobs, when lights are culled
//   SyncFence(results.lightsReadyFence);
//   const ActiveLights& lights = results.activeLights;
//
// Main thread schedules; the jobs write only the cull results' light fields until the lights-ready
// fence completes.
#include <cstddef>
#include <cstdint>
#include "Runtime/Camera/Culling/Intersection.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Rect.h"

class CullResults;
class Light;
class SharedLightData;
struct ActiveLight;
struct ShadowCullData;

// What the finishing step needs of the camera.
struct LightCullingCameraData
{
    Vector3f viewDirection{0, 0, -1};
    // -(viewDirection · camera position): view-space depth of p is viewDirection · p + this.
    float viewPlaneDistance = 0.0f;
    float farClip = 1000.0f;
    // The shadow distance exceeds the near clip.
    bool shadowsEnabled = false;
    uint32_t cullingMask = 0xFFFFFFFFu;
};

// What light culling hands its listeners (GlobalCallbacks::lightCullingListeners), which offer
// lights of their own to the camera: particle lights, for instance. The visible renderers of the
// results (`visibleRenderersByType`) are complete when the listeners run.
struct LightCullingListenerState
{
    const CullResults* results = nullptr;
    const LightCullingCameraData* camera = nullptr;
    const ShadowCullData* shadowData = nullptr;
    const Plane* planes = nullptr;
    int planeCount = 0;
    uint32_t eyeCount = 1;
    uint32_t cullingMask = 0xFFFFFFFFu;
};

// A listener's spot or point light, tested against the camera's view like a gathered light: when
// its volume meets the view and projects to some eye, appends its visible record (holding a
// reference) to lights and answers true. The light's render data must be current.
bool AppendListenerLight(const LightCullingListenerState& state, SharedLightData& light,
                         dynamic_array<ActiveLight>& lights);

// Fewer lights than this are not split over jobs.
constexpr uint64_t kLightCullingMinimumLightsPerJob = 16;

// False for baked lights, lights outside the mask, lights too dim, and spot and point lights
// without range (or spot angle).
bool IsLightRelevant(const SharedLightData& light, uint32_t cullingMask);
// Intensity × luminance of the colour, × 16 for a light casting shadows: how directional lights
// compete for the main light.
float GetDirectionalLightBrightness(const SharedLightData& light);
// The first light of the strictly greatest brightness among those that are not "not important";
// -1 when there is none.
int FindMainLight(const SharedLightData* const* directionalLights, size_t count);
// The brightest directional light of the light manager in a scene of the mask, or null.
Light* FindBrightestDirectionalLight(bool onlyRelevant, uint64_t sceneMask);
// The light's screen rectangle per eye (viewport-relative), with eye bit e set for each eye that
// sees it; an eye that does not keeps a zero rectangle.
void CalculateLightScreenRect(const ShadowCullData& shadowData, const Sphere& sphere, const SharedLightData& light,
                              Rectf rectangles[2], uint32_t& eyeMask);
// A local light's active record: copies of the light's values, its depth range flags, bounds, and
// whether its shadows are needed.
void FillActiveLight(const LightCullingCameraData& camera, const ShadowCullData& shadowData, const Sphere& sphere,
                     const Rectf* rectangles, bool twoEyes, bool visible, SharedLightData& light, ActiveLight& record,
                     float fade);

// Gathers and schedules; with no lights at all the active lights stay empty and nothing is
// scheduled.
void CullLights(CullResults& results);
