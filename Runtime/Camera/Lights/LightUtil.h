#pragma once
// Lights turned into what the forward render loop consumes: each light's render record, and per
// drawn object the block that says which culled light is the main light, which are per-pixel,
// which per-vertex, which go into spherical harmonics, how the last of each fade and how much each
// is occluded.
//
//   dynamic_array<uint8_t> frame(kMemTempAlloc);
//   size_t offset = LightUtil::SetupForwardLights(frame, list, count, lights, object, flags, context, 0.0f);
//   const ForwardLightsBlock& block = *reinterpret_cast<const ForwardLightsBlock*>(frame.data() + offset);
//
// Main thread or a render job; the records only read the lights' shared data.
#include <cstddef>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class SharedLightData;
struct LightRenderParams;

// One light the camera kept after culling. The camera's light culling fills these; `data` holds a
// reference for as long as the record lives (ReleaseActiveLightReferences drops it).
struct ActiveLight
{
    SharedLightData* data = nullptr;
    // The light's baking output.
    int32_t probeOcclusionLightIndex = -1;
    int32_t occlusionMaskChannel = -1;
    int32_t lightmapBakeType = 4;
    int32_t mixedLightingMode = 2;
    bool isBaked = false;
    // Index of the light's shadowed-light record in the cull results; -1 for none.
    int32_t shadowedLightIndex = -1;
    bool needsShadows = false;
    // The light's volume touches the view.
    bool visible = true;
    // 2 baked (or a disc light), 1 mixed with mixed lighting mode 1, else 0.
    int32_t bakedLightingClass = 0;
    uint32_t cullingMask = 0xFFFFFFFFu;
    bool reachesNearPlane = false;
    bool reachesFarPlane = false;
    // World box of the light's volume; infinite for directional lights.
    AABB bounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    // Viewport-relative rectangle per eye; zero when the eye does not see the light.
    Rectf screenRects[2] = {Rectf(0, 0, 0, 0), Rectf(0, 0, 0, 0)};
    bool twoEyes = false;
    // The light's flag byte: set while it has a cookie (a cookie light is never the main light).
    bool hasCookie = false;
    int32_t cookieTextureID = 0;
    int32_t renderMode = 0;
    int32_t type = 0;
    Vector3f sphereCenter{0, 0, 0};
    float sphereRadius = 0.0f;
    Vector3f position{0, 0, 0};
    // m_Range, or the derived range of area lights.
    float range = 0.0f;
    // Intensity times the luminance of the colour.
    float importance = 0.0f;
    // Kept only because it may light objects on screen from outside the view.
    bool offScreen = false;
    float fade = 1.0f;
};

// The groups of ActiveLights, in array order.
enum ActiveLightGroup
{
    kActiveDirectional = 0,
    kActiveSpot = 1,
    kActivePoint = 2,
    kActiveArea = 3,
    kActiveOffScreenSpot = 4,
    kActiveOffScreenPoint = 5,
    kActiveOffScreenArea = 6,
    kActiveLightGroupCount = 7,
};

// A view of the camera's visible lights: directional lights (the main light first when there is
// one), the on-screen spot, point and area lights, then the off-screen ones, one group after the
// other in the order of `counts`.
struct ActiveLights
{
    const ActiveLight* lights = nullptr;
    size_t count = 0;
    // Element 0 is the main directional light.
    bool hasMainLight = false;
    uint64_t counts[kActiveLightGroupCount] = {};
    // Some directional light casts shadows.
    bool directionalShadows = false;
    // Some directional light is mixed (bake type 1) in mixed lighting mode 2.
    bool shadowmaskLights = false;
    // The same for the visible local lights.
    bool localShadowmaskLights = false;

    // The array position of group g's first light.
    size_t GroupStart(int group) const
    {
        size_t start = 0;
        for (int i = 0; i < group; ++i)
            start += size_t(counts[i]);
        return start;
    }
};

// Drops the reference each record holds and clears its pointer.
void ReleaseActiveLightReferences(ActiveLight* lights, size_t count);

// An entry of an object's light list, sorted by decreasing score by the camera.
struct PerObjectLightEntry
{
    uint32_t lightIndex;
    float score;
};

// What the camera knows about light probes for one object.
struct LightProbeContext
{
    SphericalHarmonicsL2 ambientProbe;
    // Bit 0: light probes present; bit 1: present and usable (probe occlusion available too).
    uint32_t availability = 0;
    // The probes interpolated at the object's anchor; null adds nothing.
    const SphericalHarmonicsL2* interpolatedProbes = nullptr;
    // Probe occlusion at the anchor for a probe occlusion light index (-1 without a light); null
    // answers 1.
    float (*probeOcclusion)(const void* userData, int32_t probeOcclusionLightIndex) = nullptr;
    const void* probeOcclusionUserData = nullptr;
    // The ambient probe's shader constants, when the owner worked them out once: objects lit by
    // the ambient probe alone take them instead of converting the probe each.
    bool hasAmbientConstants = false;
    Vector4f ambientConstants[7];
};

// The object a block is built for.
struct ForwardLightsObject
{
    uint32_t layer = 0;
    Vector3f boundsCenter{0, 0, 0};
    Vector3f boundsExtent{0, 0, 0};
};

enum ForwardLightsFlags : uint32_t
{
    kForwardLightsLightmapped = 1u << 0,
    kForwardLightsVertexLit = 1u << 1,
    kForwardLightsProbeModeShift = 2,
    kForwardLightsProbeModeMask = 7u << 2,
    kForwardLightsNoPixelLights = 1u << 5,
    kForwardLightsNoLights = 1u << 6,
};

struct ForwardLightsSetup
{
    uint32_t flags = 0;
    int32_t pixelLightLimit = 0;
    // The list may hold off-screen lights.
    bool listMayHoldOffScreen = false;
};

// Head of one object's block; the tail follows at once: (pixel + vertex) light pointers, pixel
// lights first, then as many occlusion floats in the same order.
struct ForwardLightsBlock
{
    Vector4f shConstants[7];
    const ActiveLight* mainLight;
    int32_t probeMode;
    float mainLightOcclusion;
    int32_t pixelLightCount;
    int32_t vertexLightCount;
    float lastPixelLightFade;
    float lastVertexLightFade;

    int32_t GetLightCount() const { return pixelLightCount + vertexLightCount; }
    const ActiveLight* const* GetLights() const { return reinterpret_cast<const ActiveLight* const*>(this + 1); }
    const float* GetOcclusions() const { return reinterpret_cast<const float*>(GetLights() + GetLightCount()); }
};
// No padding: blocks compare by their bytes.
static_assert(sizeof(ForwardLightsBlock) == 7 * sizeof(Vector4f) + sizeof(void*) + 6 * 4, "no padding");

// The built-in vertex-light constants of one draw, in view space: 8 entries each; entries past
// `count` are black and point down the view axis.
struct VertexLightConstants
{
    static constexpr int kMaxLights = 8;
    Vector4f color[kMaxLights];
    Vector4f position[kMaxLights];
    Vector4f spotDirection[kMaxLights];
    Vector4f attenuation[kMaxLights];
    int32_t count = 0;
    // 1 when any light is a spot light, else 8 when any is not directional, else 0: the low five
    // bits of the draw state's flag word.
    uint32_t lightKindFlags = 0;
};

// The renderer's inputs to its probe mode.
struct ObjectProbeInputs
{
    // 1 blend probes, 2 proxy volume, 3 a third source, 4 custom-provided; 0 off.
    uint32_t probeUsage = 0;
    uint32_t realtimeLightmapIndex = 0xFFFF;
    uint32_t staticLightmapIndex = 0xFFFF;
    // Bit i for each level of its LOD group that holds the renderer.
    uint32_t lodMask = 0;
};

namespace LightUtil
{
// Rebuilds a light's render record from its shared data; a type above 4 is logged and leaves the
// geometry as it was.
void SetupRenderParams(const SharedLightData& light, LightRenderParams& params);

// Appends one block to the frame buffer and answers its offset there (blocks start at multiples
// of 8 bytes). When the block equals the one the buffer holds at `sharedOffset` (a block an
// earlier call wrote, typically the previous object's), nothing is appended and that offset is
// answered: objects lit alike share one block.
constexpr size_t kNoSharedForwardLightsBlock = ~size_t(0);
size_t SetupForwardLights(dynamic_array<uint8_t>& buffer, const PerObjectLightEntry* list, size_t count,
                          const ActiveLights& lights, const ForwardLightsObject& object,
                          const ForwardLightsSetup& setup, const LightProbeContext& context, float shadowFade,
                          size_t sharedOffset = kNoSharedForwardLightsBlock);

// Whether an object's block follows from its setup flags and layer alone, given the lights and
// the light-probe context: no lights are listed for it and its probe mode (0 or 1) reads nothing
// of its own. Two such objects of equal flags and layers get equal blocks.
inline bool IsForwardLightsBlockPlain(size_t count, const ForwardLightsSetup& setup)
{
    const uint32_t probeMode = (setup.flags & kForwardLightsProbeModeMask) >> kForwardLightsProbeModeShift;
    return count == 0 && probeMode <= 1;
}

// Adds one light to a spherical-harmonics accumulator as a directional light, attenuated by the
// distance to the object's bounds.
void AddLightToSH(const Vector3f& boundsCenter, const Vector3f& boundsExtent, const SharedLightData& light,
                  SphericalHarmonicsL2& sh, float weight);

// 2 fully baked, 1 mixed with shadow mask, 0 otherwise.
int GetLightBakeState(const SharedLightData& light, bool realtimeAreaLightsAllowed);

// Builds the vertex-light constants of `count` (at most 8) render records, each already coloured
// for the draw, under the view matrix.
void SetupVertexLights(int count, const LightRenderParams* records, const Matrix4x4f& view,
                       VertexLightConstants& out);

// 0 to 5: where an object's spherical harmonics come from (0, 1 the ambient probe; 2, 3, 4 the
// light probes; 5 the renderer's own values). `contextAvailability` is LightProbeContext's.
// Inline: the forward loop asks once per item.
inline int GetObjectProbeMode(uint32_t contextAvailability, const ObjectProbeInputs& renderer,
                              bool allowLightmapAndProbes)
{
    const uint32_t usage = renderer.probeUsage & 7u;
    const bool probesOk = (usage == 1 || usage == 2)   ? (contextAvailability & 2u) != 0
                          : usage == 3                 ? (contextAvailability & 1u) != 0
                                                       : false;
    if (renderer.realtimeLightmapIndex < 0xFFFE)
        return 0;
    if (usage == 4)
        return 5;
    const bool hasStaticLightmap = renderer.staticLightmapIndex < 0xFFFE;
    if (probesOk && allowLightmapAndProbes && renderer.lodMask >= 2)
        return hasStaticLightmap ? 3 : 4;
    if (hasStaticLightmap)
        return 0;
    return probesOk ? 4 : 1;
}
} // namespace LightUtil
