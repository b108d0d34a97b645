/*
 * Works out which lights affect a camera and lays them out as one array of records: directional
 * lights first, then on-screen spot, point and area lights, then the off-screen ones in the same
 * type order. CullLights gathers the relevant lights with their bounding spheres, writes the
 * directional records at once and schedules the rest. Range jobs test the spheres against the
 * culling planes, a combine job packs their index lists, and a last job appends the local records
 * and frees the shared job data. The records are complete once lightsReadyFence is done. Each
 * filled record holds a reference to its light's shared data.
 */
#include "Runtime/Camera/Lights/LightCulling.h"
#include "Runtime/Camera/BatchRendererGroup.h"
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Lights/LightFalloff.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/BaseClasses/IEnlighten.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Camera/Lights/LightManager.h"
#include "Runtime/Camera/Lights/LightUtil.h"
#include "Runtime/Camera/Shadows/ShadowCasterCulling.h"
#include "Runtime/Camera/Shadows/ShadowCullData.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The weights add up to 1, so white gives 1.0; alpha has no part in it.
float Luminance(const ColorRGBAf& c)
{
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

// An intensity of 2 with pure green gives 2 * 0.59 = 1.18.
float GetImportance(const SharedLightData& light)
{
    return light.m_Intensity * Luminance(light.m_Color);
}

int GetBakedLightingClass(const SharedLightData& light)
{
    // Nothing in this system allows real-time rectangle lights: they count as baked.
    return LightUtil::GetLightBakeState(light, false);
}

// All three conditions must hold, so a light set to mixed that has not been baked does not count.
bool IsShadowmaskLight(const SharedLightData& light)
{
    const LightBakingOutput& baking = light.m_BakingOutput;
    return baking.isBaked && baking.lightmapBakeType == kLightBakeMixed && baking.mixedLightingMode == 2;
}

// Everything of a light the active record copies, whichever group it lands in.
void CopyLightValues(SharedLightData& light, ActiveLight& record)
{
    // The record keeps this reference until its holder releases it or hands the record on.
    // CullLights releases those of the previous array before refilling it.
    light.AddRef();
    record.data = &light;
    const LightBakingOutput& baking = light.m_BakingOutput;
    record.probeOcclusionLightIndex = baking.probeOcclusionLightIndex;
    record.occlusionMaskChannel = baking.occlusionMaskChannel;
    record.lightmapBakeType = baking.lightmapBakeType;
    record.mixedLightingMode = baking.mixedLightingMode;
    record.isBaked = baking.isBaked;
    // -1 stands for no entry in the shadowed lights; AddShadowedLight replaces it.
    record.shadowedLightIndex = -1;
    record.bakedLightingClass = GetBakedLightingClass(light);
    record.cullingMask = light.m_CullingMask;
    record.hasCookie = light.m_HasCookie;
    record.cookieTextureID = light.m_CookieTextureID;
    record.renderMode = light.m_RenderMode;
    record.type = light.m_Type;
    record.position = light.GetWorldMatrix().GetPosition();
    record.range = light.GetReach();
    record.importance = GetImportance(light);
}

// A directional light has no sphere to test, so its record covers the full screen for both eyes,
// has infinite bounds and does not fade.
void FillDirectionalLight(SharedLightData& light, ActiveLight& record)
{
    record = ActiveLight();
    CopyLightValues(light, record);
    record.screenRects[0] = Rectf(0, 0, 1, 1);
    record.screenRects[1] = Rectf(0, 0, 1, 1);
    record.visible = true;
    record.needsShadows = true;
    record.bounds = AABB(Vector3f(0, 0, 0), Vector3f(kInfinity, kInfinity, kInfinity));
    record.fade = 1.0f;
    record.offScreen = false;
}

// Working state shared by the jobs. CullLights allocates and fills it, and BuildActiveLightsJob
// frees it at its end. Parallel range jobs write to separate slices of the arrays, so they need no
// lock.
struct LightCullingJobData
{
    CullResults* results;
    LightCullingCameraData camera;
    const ShadowCullData* shadowData;
    Plane planes[kMaxCullingPlanes];
    int planeCount;
    int renderingPath;
    bool directionalShadowSetup;
    uint32_t eyeCount;
    // Just the first gatheredCount entries of the per-light arrays are filled, and each of those
    // lights is held by a reference.
    uint32_t gatheredCount;
    // The listeners' visible lights, spot then point, each holding a reference until the
    // finishing job moves it into the active lights.
    dynamic_array<ActiveLight> listenerLights{kMemTempJobAlloc};
    // Entry 0 counts the spot lights and entry 1 the point lights, which is enough to find each
    // type's stretch in listenerLights.
    uint64_t listenerCounts[2] = {0, 0};
    // Per gathered light, in gathering order.
    SharedLightData** lights;
    Sphere* spheres;
    float* fades;
    Rectf* rectangles; // eyeCount per light
    // Bit e is set when the light has a screen rectangle for eye e; zero means it has none.
    uint32_t* eyeMasks;
    // Both lists hold indices into the per-light arrays, not lights.
    IndexList onScreen;
    IndexList offScreen;
    BlockRange ranges[kMaxJobRanges];
    uint32_t onScreenCounts[kMaxJobRanges];
    uint32_t offScreenCounts[kMaxJobRanges];
    int rangeCount;
};

void FreeLightCullingJobData(LightCullingJobData* data)
{
    // Drops the references taken while gathering. Records built from these lights hold their own,
    // so the shared data outlives this.
    for (uint32_t i = 0; i < data->gatheredCount; ++i)
        data->lights[i]->Release();
    ReleaseActiveLightReferences(data->listenerLights.data(), data->listenerLights.size());
    FreeIndexList(data->onScreen);
    FreeIndexList(data->offScreen);
    // The pointer array is the start of the one block that also holds the spheres, fades,
    // rectangles and eye masks, so this frees them all.
    if (data->lights != nullptr)
        TEVRA_FREE(kMemTempJobAlloc, data->lights);
    // The object was built by placement new, so its destructor has to be called by hand before the
    // memory goes; it also ends the life of listenerLights.
    data->~LightCullingJobData();
    TEVRA_FREE(kMemTempJobAlloc, data);
}

// Puts each light of one range in the on-screen list, the off-screen list or neither, by comparing
// its plane distance d with its radius r. For r = 10, a d of 4 is on screen, 15 is off screen with
// fade 0.5, and 20 or more is dropped.
void LightCullingRangeJob(void* userData, unsigned int rangeIndex)
{
    LightCullingJobData& data = *static_cast<LightCullingJobData*>(userData);
    const BlockRange& range = data.ranges[rangeIndex];
    const uint32_t start = uint32_t(range.startIndex);
    const uint32_t end = uint32_t(range.startIndex + range.rangeSize);
    // Writing from the range's own start keeps parallel jobs apart, and leaves gaps that
    // PackRanges closes later.
    int32_t* onScreen = data.onScreen.indices + start;
    int32_t* offScreen = data.offScreen.indices + start;
    uint32_t onCount = 0, offCount = 0;
    for (uint32_t j = start; j < end; ++j)
    {
        // The block is not cleared when allocated, and CalculateLightScreenRect merely adds bits
        // to the mask, so the mask has to start at zero.
        data.eyeMasks[j] = 0;
        Rectf* rects = data.rectangles + size_t(j) * data.eyeCount;
        for (uint32_t e = 0; e < data.eyeCount; ++e)
            rects[e] = Rectf(0, 0, 0, 0);
        const Sphere& sphere = data.spheres[j];
        const float d = SmallestPlaneViolation(sphere.center, data.planes, data.planeCount);
        const float r = sphere.radius;
        if (d < r)
        {
            onScreen[onCount++] = int32_t(j);
            const int32_t type = data.lights[j]->m_Type;
            if (type == kLightSpot || type == kLightPoint || type == kLightRectangle)
            {
                // Projection is skipped: every eye gets the whole unit rectangle, and the mask
                // becomes 1 for one eye or 3 for two.
                if (data.shadowData->fullScreenLightRects)
                {
                    for (uint32_t e = 0; e < data.eyeCount; ++e)
                    {
                        rects[e] = Rectf(0, 0, 1, 1);
                        data.eyeMasks[j] |= 1u << e;
                    }
                }
                else
                    CalculateLightScreenRect(*data.shadowData, sphere, *data.lights[j], rects, data.eyeMasks[j]);
            }
            data.fades[j] = 1.0f;
        }
        else if (d < 2.0f * r)
        {
            offScreen[offCount++] = int32_t(j);
            // Falls in a straight line from 1 at d = r towards 0 at d = 2r. The radius is positive
            // here, because with zero or less the two tests cannot fail and pass in this order, so
            // the division is sound.
            data.fades[j] = 1.0f - (d - r) / r;
        }
    }
    data.onScreenCounts[rangeIndex] = onCount;
    data.offScreenCounts[rangeIndex] = offCount;
}

// Moves the ranges' results together so that the list has no gaps and keeps gathering order. With
// ranges starting at 0 and 64 and counts of 10 and 5, the second five indices move from 64 to 10
// and the size becomes 15. The ranges must be in ascending order, or a move could overwrite
// indices not yet read.
void PackRanges(IndexList& list, const BlockRange* ranges, const uint32_t* counts, int rangeCount)
{
    uint32_t total = 0;
    for (int r = 0; r < rangeCount; ++r)
    {
        const uint32_t start = uint32_t(ranges[r].startIndex);
        // The source and target can overlap when the gap is smaller than the count, hence memmove.
        if (counts[r] != 0 && start != total)
            std::memmove(list.indices + total, list.indices + start, counts[r] * sizeof(int32_t));
        total += counts[r];
    }
    list.size = total;
}

void LightCullingCombineJob(void* userData)
{
    LightCullingJobData& data = *static_cast<LightCullingJobData*>(userData);
    PackRanges(data.onScreen, data.ranges, data.onScreenCounts, data.rangeCount);
    PackRanges(data.offScreen, data.ranges, data.offScreenCounts, data.rangeCount);
}

// The numbering matches localTypes in BuildActiveLightsJob and the order of the group counts;
// types other than spot and point fall in group 2.
int GroupOfType(int32_t type)
{
    return type == kLightSpot ? 0 : type == kLightPoint ? 1 : 2;
}

// Links both ways by index: the record stores its entry's place and the entry stores the record's.
void AddShadowedLight(CullResults& results, ActiveLight& record, int32_t activeIndex)
{
    ShadowedLight shadowed;
    shadowed.activeLightIndex = activeIndex;
    // Read before the push, so it is the index the new entry is about to get: 3 when three exist.
    record.shadowedLightIndex = int32_t(results.shadowedLights.size());
    results.shadowedLights.push_back(shadowed);
}

// Appends the local lights behind the directional records already in the array. It goes through
// the lists once per type, so each group is contiguous and can be found by adding up the counts
// before it.
void BuildActiveLightsJob(void* userData)
{
    LightCullingJobData* data = static_cast<LightCullingJobData*>(userData);
    CullResults& results = *data->results;
    dynamic_array<ActiveLight>& array = results.activeLightArray;
    ActiveLights& active = results.activeLights;
    const bool twoEyes = data->eyeCount == 2;
    const int32_t localTypes[3] = {kLightSpot, kLightPoint, kLightRectangle};
    // Everything below this index is a directional record.
    const size_t firstLocal = array.size();

    for (int g = 0; g < 3; ++g)
    {
        uint64_t count = 0;
        const uint32_t onScreenSize = data->onScreen.size;
        for (uint32_t k = 0; k < onScreenSize; ++k)
        {
            const int32_t j = data->onScreen.indices[k];
            SharedLightData& light = *data->lights[j];
            if (light.m_Type != localTypes[g])
                continue;
            if (data->eyeMasks[j] == 0)
            {
                // In view but projecting to nothing: it can only light from outside.
                data->offScreen.indices[data->offScreen.size++] = j;
                // The off-screen list has room for every gathered light, and an on-screen light is
                // not in it yet, so the append fits. The fade is full because the sphere itself
                // does reach into the view.
                data->fades[j] = 1.0f;
                continue;
            }
            ActiveLight record;
            FillActiveLight(data->camera, *data->shadowData, data->spheres[j], data->rectangles + size_t(j) * data->eyeCount,
                            twoEyes, true, light, record, 1.0f);
            if (IsShadowmaskLight(light))
                active.localShadowmaskLights = true;
            array.push_back(record);
            ++count;
        }
        // The listeners' lights of the type join the on-screen ones, their references moving
        // with them.
        if (g < 2)
        {
            // The listeners' spot records come first, so the point records start at the spot
            // count: with two spots and three points, they are entries 2 to 4.
            const size_t first = g == 0 ? 0 : size_t(data->listenerCounts[0]);
            for (size_t k = first; k < first + size_t(data->listenerCounts[g]); ++k)
            {
                array.push_back(data->listenerLights[k]);
                // The reference now belongs to the active array. If the pointer stayed,
                // FreeLightCullingJobData would be handed a reference that is no longer its own to
                // release.
                data->listenerLights[k].data = nullptr;
                ++count;
            }
        }
        // Relies on the spot, point and area count slots being consecutive and in the order of
        // localTypes.
        active.counts[kActiveSpot + g] = count;
    }
    // Has to follow all the on-screen passes, since those can still add lights to the off-screen
    // list.
    for (int g = 0; g < 3; ++g)
    {
        uint64_t count = 0;
        for (uint32_t k = 0; k < data->offScreen.size; ++k)
        {
            const int32_t j = data->offScreen.indices[k];
            SharedLightData& light = *data->lights[j];
            if (GroupOfType(light.m_Type) != g)
                continue;
            // Off-screen records get empty rectangles and are passed as not visible, which also
            // leaves their needsShadows false.
            const Rectf zero[2] = {Rectf(0, 0, 0, 0), Rectf(0, 0, 0, 0)};
            ActiveLight record;
            FillActiveLight(data->camera, *data->shadowData, data->spheres[j], zero, twoEyes, false, light, record,
                            data->fades[j]);
            record.offScreen = true;
            array.push_back(record);
            ++count;
        }
        active.counts[kActiveOffScreenSpot + g] = count;
    }

    // Directional lights got their shadowed entries in CullLights, so just the on-screen local
    // records are looked at here.
    if (data->directionalShadowSetup && data->renderingPath != 0)
    {
        // With two directional records and counts of 3, 1 and 0, the loop covers indices 2 to 5.
        const size_t onScreenEnd = firstLocal + size_t(active.counts[kActiveSpot] + active.counts[kActivePoint] +
                                                       active.counts[kActiveArea]);
        for (size_t i = firstLocal; i < onScreenEnd; ++i)
        {
            ActiveLight& record = array[i];
            // Visibility is tested again because FillActiveLight can turn it off for a spot light
            // that begins beyond the far plane.
            if (record.visible && record.needsShadows && record.data->m_Shadows.m_Type != 0)
                AddShadowedLight(results, record, int32_t(i));
            else
                record.shadowedLightIndex = -1;
        }
        // Shadow maps are not rendered in this system: no shadow-caster culling is scheduled for the
        // records, so shadowed lights draw unshadowed.
    }
    active.lights = array.data();
    active.count = array.size();
    // Must stay last, as nothing in data may be used after it.
    FreeLightCullingJobData(data);
}
} // namespace

// A light has to pass every test: its baked class is not 2, it shares a layer bit with the mask,
// its intensity is at least 0.001 and its range is valid. Negative intensities fail along with
// tiny ones.
bool IsLightRelevant(const SharedLightData& light, uint32_t cullingMask)
{
    if (GetBakedLightingClass(light) == 2)
        return false;
    if ((light.m_CullingMask & cullingMask) == 0)
        return false;
    if (light.m_Intensity < 0.001f)
        return false;
    return IsLightRangeValid(light);
}

// A score for ranking lights. The factor of 16 favours lights with shadows: one of brightness 1
// scores 16 and beats an unshadowed one of 10, but loses to one of 20.
float GetDirectionalLightBrightness(const SharedLightData& light)
{
    const float b = GetImportance(light);
    return light.m_Shadows.m_Type != 0 ? b * 16.0f : b;
}

// Returns an index into the given array, or -1 when it is empty or all its lights are marked not
// important.
int FindMainLight(const SharedLightData* const* directionalLights, size_t count)
{
    int best = -1;
    float bestBrightness = 0.0f;
    for (size_t i = 0; i < count; ++i)
    {
        const SharedLightData& light = *directionalLights[i];
        if (light.m_RenderMode == kLightRenderNotImportant)
            continue;
        const float b = GetDirectionalLightBrightness(light);
        // The first candidate is taken whatever its score, even zero. The strict comparison then
        // keeps the earlier light on a tie.
        if (best < 0 || b > bestBrightness)
        {
            best = int(i);
            bestBrightness = b;
        }
    }
    return best;
}

// Walks the light manager's list directly, so it needs no culling results. A light without a game
// object is skipped here, whereas CullLights keeps such a light.
Light* FindBrightestDirectionalLight(bool onlyRelevant, uint64_t sceneMask)
{
    LightManager* manager = GetLightManager();
    if (manager == nullptr)
        return nullptr;
    Light* best = nullptr;
    float bestBrightness = 0.0f;
    for (Light* light = manager->GetFirstLight(); light != nullptr; light = light->GetNextLight())
    {
        const SharedLightData& data = light->GetLightData();
        if (data.m_Type != kLightDirectional || data.m_RenderMode == kLightRenderNotImportant)
            continue;
        GameObject* gameObject = light->GetGameObjectPtr();
        if (gameObject == nullptr || (gameObject->GetSceneCullingMask() & sceneMask) == 0)
            continue;
        // The full mask means a light is not tied to one camera's layers; it passes with at least
        // one layer bit set.
        if (onlyRelevant && !IsLightRelevant(data, 0xFFFFFFFFu))
            continue;
        const float b = GetDirectionalLightBrightness(data);
        if (best == nullptr || b > bestBrightness)
        {
            best = light;
            bestBrightness = b;
        }
    }
    return best;
}

// Wraps the light's volume in flat polygons, projects them for each eye and turns the bounds into
// a rectangle. Other types than spot, point and rectangle without a sphere override yield no
// polygons, so their rectangles are empty and no bit is set. Bits are added to eyeMask but not
// cleared, so the caller must start it at zero.
void CalculateLightScreenRect(const ShadowCullData& shadowData, const Sphere& sphere, const SharedLightData& light,
                              Rectf rectangles[2], uint32_t& eyeMask)
{
    // Sized for the box, six faces of four corners. The spot pyramid needs 16: four for its base
    // and three for each of four sides.
    Vector3f vertices[24];
    uint8_t vertexCounts[6];
    int polygonCount = 0;
    if (light.m_UseBoundingSphereOverride || light.m_Type == kLightPoint || light.m_Type == kLightRectangle)
    {
        const Vector3f extent(sphere.radius, sphere.radius, sphere.radius);
        CalculateBoxFacePolygons(sphere.center - extent, sphere.center + extent, vertices, vertexCounts);
        polygonCount = 6;
    }
    else if (light.m_Type == kLightSpot)
    {
        Vector3f p[5];
        // The polygons below take p[0] as the tip and p[1] to p[4] as the corners of the base, in
        // order around it.
        CalculateSpotLightPyramid(light.GetWorldMatrix(), p, light.m_Range, light.GetSpotCotangent());
        int n = 0;
        for (int k = 1; k <= 4; ++k)
            vertices[n++] = p[k];
        vertexCounts[polygonCount++] = 4;
        for (int k = 0; k < 4; ++k)
        {
            vertices[n++] = p[0];
            vertices[n++] = p[1 + k];
            // The remainder closes the ring: for k = 3 the side joins p[4] to p[1].
            vertices[n++] = p[1 + (k + 1) % 4];
            vertexCounts[polygonCount++] = 3;
        }
    }
    const int eyeCount = shadowData.stereo ? 2 : 1;
    for (int e = 0; e < eyeCount; ++e)
    {
        rectangles[e] = Rectf(0, 0, 0, 0);
        if (polygonCount == 0)
            continue;
        const Matrix4x4f& matrix = shadowData.stereo ? shadowData.eyeWorldToClip[e] : shadowData.worldToClip;
        const MinMaxAABB b = CalculateProjectedPolygonBounds(vertexCounts, polygonCount, vertices, matrix);
        // Bounds with a minimum above the maximum are empty. Writing the test as a negation also
        // rejects NaN; in both cases the rectangle stays zero and the eye's bit unset.
        if (!(b.min.x <= b.max.x && b.min.y <= b.max.y))
            continue;
        // Maps -1..1 to 0..1: bounds from -0.5 to 0.5 give a start of 0.25 and a size of 0.5.
        rectangles[e] = Rectf((b.min.x + 1.0f) * 0.5f, (b.min.y + 1.0f) * 0.5f, (b.max.x - b.min.x) * 0.5f,
                              (b.max.y - b.min.y) * 0.5f);
        eyeMask |= 1u << e;
    }
}

// Builds the whole record of a local light for one camera, including depth flags, bounds and the
// need for shadows. It takes a reference through CopyLightValues, so a caller must keep, hand on
// or release every record it fills.
void FillActiveLight(const LightCullingCameraData& camera, const ShadowCullData& shadowData, const Sphere& sphere,
                     const Rectf* rectangles, bool twoEyes, bool visible, SharedLightData& light, ActiveLight& record,
                     float fade)
{
    record = ActiveLight();
    CopyLightValues(light, record);
    record.screenRects[0] = rectangles[0];
    // The second rectangle is read for two eyes alone. With one eye the caller's array holds one
    // entry per light, and the next one belongs to another light or lies past the end.
    record.screenRects[1] = twoEyes ? rectangles[1] : Rectf(0, 0, 0, 0);
    record.twoEyes = twoEyes;
    record.sphereCenter = sphere.center;
    record.sphereRadius = sphere.radius;
    record.visible = visible;
    record.offScreen = !visible;
    record.fade = fade;

    const Vector3f& v = camera.viewDirection;
    const float w = camera.viewPlaneDistance;
    const float n = shadowData.nearClip;
    const float f = camera.farClip;
    const Vector3f c = sphere.center;
    const float r = sphere.radius;
    // Depth of the centre along the view direction. As w is minus the camera's own depth, a camera
    // at 5 and a centre at 25 on that axis give 20.
    const float z = Dot(v, c) + w;
    float t;
    if (light.m_Type == kLightSpot)
    {
        Vector3f p[5];
        CalculateSpotLightPyramid(light.GetWorldMatrix(), p, light.m_Range, light.GetSpotCotangent());
        float minDepth = Dot(v, p[0]) + w, maxDepth = minDepth;
        MinMaxAABB box = MinMaxAABB::Empty();
        for (const Vector3f& point : p)
        {
            const float depth = Dot(v, point) + w;
            minDepth = std::min(minDepth, depth);
            maxDepth = std::max(maxDepth, depth);
            box.Encapsulate(point);
        }
        // The margin of 0.1 percent makes a near miss count as touching: with a near plane at 0.3,
        // depths up to 0.3003 reach it.
        record.reachesNearPlane = minDepth <= n * 1.001f;
        record.reachesFarPlane = f * 0.999f <= maxDepth;
        // The light begins no nearer than either the sphere or the pyramid does, so the later
        // start is the tighter one: a sphere from 8 and a pyramid from 10 give 10.
        t = std::max(z - r, minDepth);
        // A spot light that begins beyond the far plane loses its visibility and rectangles, but
        // keeps its place in its group.
        if (t > f)
        {
            record.visible = false;
            record.screenRects[0] = Rectf(0, 0, 0, 0);
            record.screenRects[1] = Rectf(0, 0, 0, 0);
        }
        record.bounds = AABB((box.min + box.max) * 0.5f, (box.max - box.min) * 0.5f);
    }
    else
    {
        // The plane flags use a sphere widened by 27 percent: depth 20 and radius 10 span 7.3 to
        // 32.7. The depth used for shadows below keeps the true radius.
        record.reachesNearPlane = n * 1.001f >= z - 1.27f * r;
        record.reachesFarPlane = f * 0.999f <= z + 1.27f * r;
        t = z - r;
        record.bounds = AABB(c, Vector3f(r, r, r));
    }
    record.needsShadows = false;
    // Shadows matter when the light's nearest depth is short of the shadow distance; at exactly
    // that distance they are already off.
    if (t < shadowData.shadowDistance && camera.shadowsEnabled)
    {
        bool needs = record.visible;
        if (needs && shadowData.useReceiverSphere)
        {
            // The two spheres must touch before the costlier region test runs. Radii of 5 and 20
            // allow centres up to 25 apart, compared as squares to avoid a square root.
            const float reach = r + shadowData.receiverSphereRadius;
            needs = SqrMagnitude(c - shadowData.receiverSphereCenter) <= reach * reach &&
                    IntersectsShadowCullingRegion(shadowData, record.bounds);
        }
        record.needsShadows = needs;
    }
}

// Puts a light offered by a listener through the plane and rectangle tests at once instead of in a
// job. On false the list and the light's references are unchanged; on true the new record holds
// one reference, which travels with it.
bool AppendListenerLight(const LightCullingListenerState& state, SharedLightData& light,
                         dynamic_array<ActiveLight>& lights)
{
    const int32_t type = light.m_Type;
    if ((type != kLightSpot && type != kLightPoint) || state.shadowData == nullptr || state.camera == nullptr)
        return false;
    Sphere sphere;
    if (light.m_UseBoundingSphereOverride)
    {
        const Vector4f& o = light.m_BoundingSphereOverride;
        // The override's centre is in the light's local space and is taken to world space here,
        // while its radius w is used as it stands.
        sphere.center = light.GetWorldMatrix().MultiplyPoint3(Vector3f(o.x, o.y, o.z));
        sphere.radius = o.w;
    }
    else
    {
        sphere.center = light.GetWorldMatrix().GetPosition();
        // The rim of a spot's cone is farther from the tip than the range along its axis, so the
        // secant enlarges the sphere: range 10 and secant 1.25 give 12.5.
        sphere.radius = type == kLightSpot ? light.m_Range * light.GetSpotSecant() : light.m_Range;
    }
    const float d = SmallestPlaneViolation(sphere.center, state.planes, state.planeCount);
    // There is no fading group for listeners' lights: one whose sphere misses the view is refused
    // outright. The negated test refuses NaN as well.
    if (!(d < sphere.radius))
        return false;
    Rectf rectangles[2] = {Rectf(0, 0, 0, 0), Rectf(0, 0, 0, 0)};
    uint32_t eyeMask = 0;
    if (state.shadowData->fullScreenLightRects)
    {
        for (uint32_t e = 0; e < state.eyeCount; ++e)
        {
            rectangles[e] = Rectf(0, 0, 1, 1);
            eyeMask |= 1u << e;
        }
    }
    else
        CalculateLightScreenRect(*state.shadowData, sphere, light, rectangles, eyeMask);
    // A gathered light in this state would move to the off-screen group; a listener's light is
    // dropped.
    if (eyeMask == 0)
        return false;
    ActiveLight record;
    FillActiveLight(*state.camera, *state.shadowData, sphere, rectangles, state.eyeCount == 2, true, light, record,
                    1.0f);
    lights.push_back(record);
    return true;
}

void CullLights(CullResults& results)
{
    ActiveLights& active = results.activeLights;
    LightManager* manager = GetLightManager();
    const size_t lightCount = manager != nullptr ? manager->GetLightCount() : 0;
    // An empty light manager is no reason to stop while listeners exist, as they can supply lights
    // of their own.
    if ((lightCount == 0 && GlobalCallbacks::Get().lightCullingListeners.GetCount() == 0) ||
        results.shadowCullData == nullptr)
    {
        active.hasMainLight = false;
        active.directionalShadows = false;
        return;
    }
    // Lights that moved since their last refresh bring their shared data up to date first.
    if (manager != nullptr)
        manager->HandleTransformChanges();
    const SceneCullingParameters& parameters = results.sceneCullingParameters;
    const ShadowCullData& shadowData = *results.shadowCullData;
    const uint32_t eyeCount = shadowData.stereo ? 2u : 1u;

    // Allocated apart from the stack because the jobs use it after this function returns.
    void* memory = TEVRA_MALLOC(kMemTempJobAlloc, sizeof(LightCullingJobData));
    LightCullingJobData* data = new (memory) LightCullingJobData();
    data->results = &results;
    data->shadowData = &shadowData;
    // Planes beyond the fixed array's size are ignored.
    data->planeCount = std::min(parameters.cullingPlaneCount, kMaxCullingPlanes);
    std::copy(parameters.cullingPlanes, parameters.cullingPlanes + data->planeCount, data->planes);
    data->camera.viewDirection = shadowData.viewDirection;
    data->camera.viewPlaneDistance = -Dot(shadowData.viewDirection, shadowData.cameraPosition);
    data->camera.farClip = shadowData.farClip;
    // A shadow distance at or before the near plane leaves nothing in view to shadow, so shadows
    // are off for the local lights.
    data->camera.shadowsEnabled = shadowData.shadowDistance > shadowData.nearClip;
    data->camera.cullingMask = shadowData.cullingMask;

    // The listeners offer their spot lights, then their point lights; they may read which
    // renderers the camera sees, so the collection of the visible renderers ends first.
    if (GlobalCallbacks::Get().lightCullingListeners.GetCount() != 0)
        SyncFence(results.collectionFence);
    {
        LightCullingListenerState state;
        state.results = &results;
        state.camera = &data->camera;
        state.shadowData = &shadowData;
        state.planes = data->planes;
        state.planeCount = data->planeCount;
        state.eyeCount = eyeCount;
        state.cullingMask = shadowData.cullingMask;
        // This order must match listenerCounts and the first two groups of BuildActiveLightsJob.
        const int32_t types[2] = {kLightSpot, kLightPoint};
        for (int k = 0; k < 2; ++k)
        {
            const size_t before = data->listenerLights.size();
            uint64_t counted = 0;
            GlobalCallbacks::Get().lightCullingListeners.Invoke(state, data->listenerLights, counted, types[k]);
            // The list is the count's truth: a listener that miscounts cannot unbalance the groups.
            data->listenerCounts[k] = data->listenerLights.size() - before;
        }
    }
    const size_t listenerCount = data->listenerLights.size();
    data->renderingPath = parameters.renderingPath;
    data->directionalShadowSetup = parameters.directionalShadowSetup != 0;
    data->eyeCount = eyeCount;
    // One block carved into the per-light arrays.
    const size_t bytes = std::max<size_t>(lightCount, 1) * (sizeof(SharedLightData*) + sizeof(Sphere) + sizeof(float) +
                                       sizeof(Rectf) * eyeCount + sizeof(uint32_t));
    // Pointers come first because they have the strictest alignment; the float and 32-bit arrays
    // follow. With ten lights and 8-byte pointers, the spheres start at byte 80. Room for at least
    // one light is asked for, so the size is not zero.
    uint8_t* block = static_cast<uint8_t*>(TEVRA_MALLOC(kMemTempJobAlloc, bytes));
    data->lights = reinterpret_cast<SharedLightData**>(block);
    data->spheres = reinterpret_cast<Sphere*>(block + lightCount * sizeof(SharedLightData*));
    data->fades = reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(data->spheres) + lightCount * sizeof(Sphere));
    data->rectangles = reinterpret_cast<Rectf*>(reinterpret_cast<uint8_t*>(data->fades) + lightCount * sizeof(float));
    data->eyeMasks =
        reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(data->rectangles) + lightCount * eyeCount * sizeof(Rectf));

    // Gathering, in the light manager's order.
    dynamic_array<SharedLightData*> directional(kMemTempAlloc);
    results.lightShadowBytes.clear();
    uint32_t gathered = 0;
    for (Light* light = manager != nullptr ? manager->GetFirstLight() : nullptr; light != nullptr;
         light = light->GetNextLight())
    {
        SharedLightData* shared = light->GetSharedLightData();
        if (shared == nullptr || !IsLightRelevant(*shared, shadowData.cullingMask))
            continue;
        GameObject* gameObject = light->GetGameObjectPtr();
        // The scene mask applies just to lights that have a game object.
        if (gameObject != nullptr && (gameObject->GetSceneCullingMask() & parameters.sceneCullingMask) == 0)
            continue;
        const int32_t type = shared->m_Type;
        Sphere sphere;
        uint8_t shadowByte = 0;
        if (type == kLightDirectional)
        {
            // Directional lights skip the sphere arrays and the jobs; their records are written
            // further down in this function.
            directional.push_back(shared);
            continue;
        }
        if (type == kLightSpot || type == kLightPoint)
        {
            if (shared->m_UseBoundingSphereOverride)
            {
                const Vector4f& o = shared->m_BoundingSphereOverride;
                sphere.center = shared->GetWorldMatrix().MultiplyPoint3(Vector3f(o.x, o.y, o.z));
                sphere.radius = o.w;
            }
            else
            {
                sphere.center = shared->GetWorldMatrix().GetPosition();
                sphere.radius = type == kLightSpot ? shared->m_Range * shared->GetSpotSecant() : shared->m_Range;
            }
            // Set for shadows at full strength, so a strength of 0.9 gives 0. Rectangle lights
            // keep 0 too.
            shadowByte = shared->m_Shadows.m_Type != 0 && shared->m_Shadows.m_Strength >= 1.0f ? 1 : 0;
        }
        else if (type == kLightRectangle)
        {
            sphere.center = shared->GetWorldMatrix().GetPosition();
            sphere.radius = shared->GetAreaRange();
        }
        else
        {
            TEVRA_LOG_ERROR_OBJECT(shared->m_LightInstanceID, "Unsupported light type");
            continue;
        }
        // The jobs read this light after the function returns, so it must be kept alive until
        // FreeLightCullingJobData releases it.
        shared->AddRef();
        data->lights[gathered] = shared;
        data->spheres[gathered] = sphere;
        data->fades[gathered] = 1.0f;
        // Pushed together with the other per-light values, so byte i belongs to gathered light i;
        // directional lights have none.
        results.lightShadowBytes.push_back(shadowByte);
        ++gathered;
    }
    data->gatheredCount = gathered;
    // The real-time GI runtime lights its systems with the lights this camera gathered.
    if (IEnlighten* gi = GetIEnlighten())
    {
        dynamic_array<const SharedLightData*> seen(kMemTempAlloc);
        // Directional lights come first, then the gathered ones. The list borrows its pointers and
        // takes no references.
        seen.reserve(directional.size() + gathered);
        for (const SharedLightData* light : directional)
            seen.push_back(light);
        for (uint32_t i = 0; i < gathered; ++i)
            seen.push_back(data->lights[i]);
        gi->SetLights(seen.data(), seen.size());
    }

    // The active lights' room: nothing reallocates once the finishing job appends.
    const size_t total = directional.size() + gathered + listenerCount;
    // The records of the previous cull still hold references, and clearing the array would not
    // give them back.
    for (ActiveLight& stale : results.activeLightArray)
        if (stale.data != nullptr)
            stale.data->Release();
    results.activeLightArray.clear();
    // An upper bound, as each light yields one record at most: 2 directional, 30 gathered and 3
    // from listeners reserve 35. active.lights points straight into this storage, so it must not
    // move.
    results.activeLightArray.reserve(total, true);
    for (ShadowedLight& stale : results.shadowedLights)
    {
        if (stale.casterCulling != nullptr)
            TEVRA_DELETE(stale.casterCulling, kMemTempJobAlloc);
        // The batch jobs are waited for before their culling data is released.
        SyncBatchRendererGroupJobs(stale.batchRendererGroupCulling);
        ReleaseBatchRendererGroupCulling(stale.batchRendererGroupCulling);
    }
    results.shadowedLights.clear();
    results.shadowedLights.reserve(total, true);
    results.lightIndexList.resize_uninitialized(total);
    // Starts in plain order, 0, 1, 2 and so on. It can be longer than the final active count,
    // since gathered lights far outside the view get no record.
    for (size_t i = 0; i < total; ++i)
        results.lightIndexList[i] = int32_t(i);

    // Directional lights, the main light first.
    active = ActiveLights();
    // -1 when no directional light qualifies; all of them are then appended in gathering order and
    // hasMainLight stays false.
    const int main = FindMainLight(directional.data(), directional.size());
    if (main >= 0)
    {
        ActiveLight record;
        FillDirectionalLight(*directional[size_t(main)], record);
        results.activeLightArray.push_back(record);
        active.hasMainLight = true;
    }
    for (size_t i = 0; i < directional.size(); ++i)
    {
        // The main light is already at the front, so it is passed over to avoid a second record.
        if (int(i) == main)
            continue;
        ActiveLight record;
        FillDirectionalLight(*directional[i], record);
        results.activeLightArray.push_back(record);
    }
    active.counts[kActiveDirectional] = directional.size();
    for (const SharedLightData* light : directional)
    {
        if (light->m_Shadows.m_Type != 0)
            active.directionalShadows = true;
        if (IsShadowmaskLight(*light))
            active.shadowmaskLights = true;
    }
    // The array holds nothing but directional records at this point. Unlike the local lights
    // later, they get their entries whatever the rendering path.
    if (parameters.directionalShadowSetup != 0)
    {
        for (size_t i = 0; i < results.activeLightArray.size(); ++i)
        {
            ActiveLight& record = results.activeLightArray[i];
            if (record.data->m_Shadows.m_Type != 0)
                AddShadowedLight(results, record, int32_t(i));
        }
    }
    // Covers the directional records for now; BuildActiveLightsJob sets both again once the local
    // ones are in.
    active.lights = results.activeLightArray.data();
    active.count = results.activeLightArray.size();

    // Each list gets room for all gathered lights, because every one of them might land in it.
    AllocateIndexList(data->onScreen, gathered);
    AllocateIndexList(data->offScreen, gathered);

    // With nothing gathered there is nothing to test, but the last job below still runs: it adds
    // the listeners' lights and frees the job data.
    if (gathered != 0)
    {
        data->rangeCount = CalculateJobBlockRanges(data->ranges, gathered, kLightCullingMinimumLightsPerJob);
        // The ranges wait for the occlusion fence, and the combine job follows when all of them
        // are done, since it reads their counts.
        ScheduleJobForEachDepends(results.lightCullingFence, LightCullingRangeJob, data, unsigned(data->rangeCount),
                                  LightCullingCombineJob, results.occlusionFence);
    }
    // From here on the job owns data and may already have freed it, so this function must not
    // touch it again.
    ScheduleJobDepends(results.lightsReadyFence, BuildActiveLightsJob, data, results.lightCullingFence);
}
