/*
 * Gathers the lights whose shadows fall on the drawn objects, gets shadow maps for them and binds
 * those maps per draw. Receivers first grow one record per light; StartForwardShadowJobs then
 * gives a record a stored map or a job, RenderForwardShadowMaps draws the jobs, and
 * CollectForwardScreenSpaceShadows may swap the main map for a screen mask. Draws look up their
 * record with FindForwardShadow and pass it to SetupForwardShadowReceiver, and
 * ReleaseForwardShadowMaps ends the cycle. The records point to lights they do not own, so those
 * lights must outlive them.
 */
#include "Runtime/Camera/RenderLoops/ForwardShadows.h"
#include <algorithm>
#include "Runtime/Camera/Lights/LightUtil.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Shadows/PersistentShadowMaps.h"
#include "Runtime/Camera/Shadows/ShadowMapRendering.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Camera/Shadows/ShadowFade.h"
#include "Runtime/Camera/Shadows/ShadowKeywords.h"
#include "Runtime/Camera/Shadows/ShadowMapCameras.h"
#include "Runtime/Camera/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"

namespace
{
// Shadow type 0 stands for no shadows, and a light without shared data counts as casting none.
bool CastsShadows(const ActiveLight& light)
{
    return light.data != nullptr && light.data->m_Shadows.m_Type != 0;
}

// Records are matched by the light's address, not its contents, so each receiver must pass the
// same ActiveLight object. The result points into the array and holds only until a record is
// appended.
ForwardShadowedLight* FindRecord(dynamic_array<ForwardShadowedLight>& records, const ActiveLight& light)
{
    for (ForwardShadowedLight& record : records)
    {
        if (record.light == &light)
            return &record;
    }
    return nullptr;
}

// The sampling values of a map between the job that drew it, a record and the camera's store,
// which name them alike: four world-to-shadow matrices, four split spheres, five split distances
// and the cascade count.
template <class To, class From>
void CopyShadowCascadeValues(To& to, const From& from)
{
    for (int k = 0; k < 4; ++k)
    {
        to.worldToShadow[k] = from.worldToShadow[k];
        to.splitSpheres[k] = from.splitSpheres[k];
    }
    for (int i = 0; i < 5; ++i)
        to.splitDistances[i] = from.splitDistances[i];
    // Entries past the cascade count were copied too, so a record never mixes the values of two
    // maps.
    to.cascadeCount = from.cascadeCount;
}

// Gives flat receivers a volume: a ground plane with y from 0 to 0 becomes -0.01 to 0.01.
// StartForwardShadowJobs calls it once all receivers have been added.
void PadRecord(ForwardShadowedLight& record)
{
    const Vector3f pad(0.01f, 0.01f, 0.01f);
    record.receiverMin = record.receiverMin - pad;
    record.receiverMax = record.receiverMax + pad;
}
} // namespace

// The inverted start values (min 1e30, max -1e30) let the first receiver replace them outright, so
// an empty record needs no special case. For example, x bounds of 1 to 3 grown by a box with
// center 5 and extent 1 (4 to 6) become 1 to 6.
void ForwardShadowedLight::Grow(const AABB& bounds)
{
    const Vector3f lo = bounds.m_Center - bounds.m_Extent;
    const Vector3f hi = bounds.m_Center + bounds.m_Extent;
    receiverMin = Vector3f(std::min(receiverMin.x, lo.x), std::min(receiverMin.y, lo.y), std::min(receiverMin.z, lo.z));
    receiverMax = Vector3f(std::max(receiverMax.x, hi.x), std::max(receiverMax.y, hi.y), std::max(receiverMax.z, hi.z));
}

void AddShadowReceiver(const AABB& bounds, const ActiveLight& light, const Matrix4x4f& worldToCamera,
                       dynamic_array<ForwardShadowedLight>& records, float shadowDistance)
{
    // A light that has a record skips the distance test below, which depends on the light and the
    // camera alone and would come out the same for each receiver.
    if (ForwardShadowedLight* record = FindRecord(records, light))
    {
        record->Grow(bounds);
        return;
    }
    if (light.type != kLightDirectional)
    {
        // The range already is the area range for area lights.
        const float viewZ = worldToCamera.MultiplyPoint3(light.position).z;
        // View space looks down negative z, so a light 50 units ahead has viewZ -50. With a range
        // of 10 its near side lies at 50 - 10 = 40, and a shadow distance of 30 leaves it out. A
        // light behind the camera makes the right side negative and is kept.
        if (shadowDistance < -viewZ - light.range)
            return;
    }
    ForwardShadowedLight record;
    record.light = &light;
    record.Grow(bounds);
    records.push_back(record);
}

void AddForwardShadowReceivers(ForwardShaderRenderLoop& loop, const AABB& bounds, const ForwardLightsBlock& block,
                               const SubShader& subShader)
{
    const Matrix4x4f& worldToCamera = loop.context->worldToCamera;
    const ActiveLight* main = block.mainLight;
    if (main != nullptr && CastsShadows(*main))
    {
        // The first shadow-casting main light met takes the loop's main slot and keeps it during
        // preparation. An object with a different main light has that one recorded among the
        // additional lights instead.
        if (loop.mainShadowedLight != nullptr && loop.mainShadowedLight != main)
            AddShadowReceiver(bounds, *main, worldToCamera, loop.additionalShadows, loop.shadowDistance);
        else
        {
            loop.mainShadow.light = main;
            loop.mainShadow.Grow(bounds);
            loop.mainShadowedLight = main;
        }
    }
    // Without this flag only the main light is recorded, so the object does not enlarge the bounds
    // of the additional lights.
    if (!subShader.m_ForwardAddShadows)
        return;
    const ActiveLight* const* lights = block.GetLights();
    for (int k = 0; k < block.pixelLightCount; ++k)
    {
        const ActiveLight& light = *lights[k];
        // needsShadows is asked of the additional lights only; the main light above is taken on
        // CastsShadows alone.
        if (!CastsShadows(light) || &light == loop.mainShadowedLight || !light.needsShadows)
            continue;
        if (light.type == kLightSpot || light.type == kLightDirectional || light.type == kLightPoint)
            AddShadowReceiver(bounds, light, worldToCamera, loop.additionalShadows, loop.shadowDistance);
    }
}

// Run this after the last receiver was added: the bounds are padded and handed to the jobs here,
// so a later Grow would not reach a job already prepared.
void StartForwardShadowJobs(ForwardShaderRenderLoop& loop, CullResults& results)
{
    // A light whose map the camera's store holds (drawn earlier in this render) reuses it; the
    // others get their padded receiver bounds and, where the light's casters were culled, a
    // shadow-map job.
    const Rectf& pixels = loop.context->pixelRect;
    const PersistentShadowMaps* store =
        loop.context->camera != nullptr ? loop.context->camera->GetPersistentShadowMaps() : nullptr;
    // Shadows fade out towards the camera's shadow distance (or the stable fit's sphere).
    const Vector4f fade = SetupCameraShadowFade(results);
    auto startJob = [&](ForwardShadowedLight& record) {
        const ActiveLight& light = *record.light;
        record.shadowFade = fade;
        if (store != nullptr && light.data != nullptr)
            if (const PersistentShadowMapData* stored = FindPersistentShadowMap(*store, light.data->m_LightInstanceID))
            {
                UseStoredShadowMap(record, *stored);
                return;
            }
        PadRecord(record);
        // An index outside the culled shadowed lights leaves nothing to draw a map from. The
        // record then keeps both flags false, and FindForwardShadow passes it over.
        if (light.shadowedLightIndex < 0 || size_t(light.shadowedLightIndex) >= results.shadowedLights.size())
            return;
        MinMaxAABB receivers{record.receiverMin, record.receiverMax};
        record.job = PrepareShadowMapJob(results, results.shadowedLights[size_t(light.shadowedLightIndex)], light,
                                         receivers, int32_t(pixels.width), int32_t(pixels.height));
        record.hasJob = record.job != nullptr;
    };
    if (loop.mainShadowedLight != nullptr)
    {
        startJob(loop.mainShadow);
        // Clearing the pointer switches the main record off for drawing, collecting and lookup,
        // which all go by mainShadowedLight before they use mainShadow.
        if (!loop.mainShadow.hasCachedData && !loop.mainShadow.hasJob)
            loop.mainShadowedLight = nullptr;
    }
    for (ForwardShadowedLight& record : loop.additionalShadows)
    {
        // A light can be an additional light of one object and the main light of a later one, and
        // then sits in both places. Skipping it avoids preparing its map twice. If the main record
        // was just dropped, the pointer is null and the additional record gets its own try.
        if (record.light != loop.mainShadowedLight)
            startJob(record);
    }
}

bool RenderShadowedLightMap(ForwardShadowedLight& record, const ShaderPassContext& passContext)
{
    // A record with a stored map has no job and leaves here with that map intact, so false alone
    // does not mean the light is unshadowed.
    if (record.job == nullptr)
        return false;
    record.shadowMap = RenderShadowMap(*record.job, passContext);
    if (record.shadowMap == nullptr)
    {
        // The pointer is cleared along with the release, or ReleaseForwardShadowMap would release
        // the same job again. After a success the job stays attached until then.
        ReleaseShadowMapJob(record.job);
        record.job = nullptr;
        record.hasJob = false;
        return false;
    }
    const ShadowMapJobHeader& job = *record.job;
    // From here on HasShadowMap is true for a nonzero id, which is what makes draws pick this
    // record up.
    record.shadowTexture.id = record.shadowMap->GetTextureID();
    record.shadowTexture.dimension = job.cube ? kTexDimCube : kTexDim2D;
    record.cube = job.cube;
    if (job.cube)
    {
        // The w component carries the inverse range, so a range of 20 is stored as 0.05.
        record.lightPositionRange =
            Vector4f(job.lightPosition.x, job.lightPosition.y, job.lightPosition.z, 1.0f / job.range);
        record.lightProjectionParams = CalculatePointLightProjectionParams(job.point, job.bias);
    }
    CopyShadowCascadeValues(record, job);
    record.shadowStrength = record.light->data != nullptr ? record.light->data->m_Shadows.m_Strength : 1.0f;
    return true;
}

void UseStoredShadowMap(ForwardShadowedLight& record, const PersistentShadowMapData& stored)
{
    // Set even when the stored entry has no texture: a main light then keeps its slot, but
    // HasShadowMap stays false and its draws are unshadowed.
    record.hasCachedData = true;
    record.job = nullptr;
    record.hasJob = false;
    const ActiveLight& light = *record.light;
    const SharedLightData* data = light.data;
    record.shadowStrength = data != nullptr ? data->m_Shadows.m_Strength : 1.0f;
    CopyShadowCascadeValues(record, stored);
    record.cube = light.type == kLightPoint;
    if (stored.shadowMap == nullptr)
        return;
    // A directional light's stored map is the mask its cascades were resolved into.
    if (light.type == kLightDirectional)
    {
        // shadowMap and shadowTexture stay unset, and HasShadowMap answers through the mask.
        // CollectShadowedLightMask finds no map on such a record and returns false, so the mask is
        // not resolved a second time.
        record.screenMask = stored.shadowMap;
        return;
    }
    record.shadowMap = stored.shadowMap;
    record.shadowTexture.id = stored.shadowMap->GetTextureID();
    record.shadowTexture.dimension = record.cube ? kTexDimCube : kTexDim2D;
    if (record.cube && data != nullptr)
    {
        // GetStorableShadowMap keeps just the texture and the cascade values, so the cube's
        // position, range and projection are worked out again from the light's data. A range of 0
        // gives w = 0 instead of a division by zero.
        const Vector3f position = data->GetWorldMatrix().GetPosition();
        const float range = data->m_Range;
        record.lightPositionRange = Vector4f(position.x, position.y, position.z, range > 0.0f ? 1.0f / range : 0.0f);
        record.lightProjectionParams = CalculatePointLightProjectionParams(
            CalculatePointLightShadowCameras(position, range, data->m_Shadows.m_NearPlane), data->m_Shadows.m_Bias);
    }
}

// The mask comes first because collecting it has already sent the map back to the pool. The record
// still holds the same texture afterwards, and ReleaseForwardShadowMap gives it back unless
// hasCachedData is set.
PersistentShadowMapData GetStorableShadowMap(const ForwardShadowedLight& record)
{
    PersistentShadowMapData data;
    data.shadowMap = record.screenMask != nullptr ? record.screenMask : record.shadowMap;
    CopyShadowCascadeValues(data, record);
    return data;
}

namespace
{

void ReleaseForwardShadowMap(ForwardShadowedLight& record)
{
    // A stored map stays with the camera's store, which gives it back when the render ends.
    if (record.hasCachedData)
    {
        // With both pointers dropped first, the release steps below have no texture of the store
        // to hand to the pool.
        record.screenMask = nullptr;
        record.shadowMap = nullptr;
    }
    if (record.screenMask != nullptr)
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->ReleaseTempBuffer(record.screenMask);
    record.screenMask = nullptr;
    ReleaseShadowMap(record.shadowMap);
    record.shadowMap = nullptr;
    // The reset id makes HasShadowMap false. As the pointers are cleared too, a second call finds
    // nothing left to give back.
    record.shadowTexture = LightTextureRef();
    ReleaseShadowMapJob(record.job);
    record.job = nullptr;
}
} // namespace

void RenderForwardShadowMaps(ForwardShaderRenderLoop& loop)
{
    ShaderPassContext empty;
    const ShaderPassContext* global = GetGlobalShaderPassContextPtr();
    // The empty context stands in when no global one exists; it is declared outside the expression
    // so that the reference stays valid for all the draws below.
    const ShaderPassContext& passContext = global != nullptr ? *global : empty;
    if (loop.mainShadowedLight != nullptr)
        RenderShadowedLightMap(loop.mainShadow, passContext);
    // The results can be ignored: a record whose map failed has lost its job and has no texture,
    // so the later lookup skips it.
    for (ForwardShadowedLight& record : loop.additionalShadows)
        RenderShadowedLightMap(record, passContext);
}

// Only the main light is collected here. When a condition fails its record stays as it was, and
// its draws sample the map directly.
void CollectForwardScreenSpaceShadows(ForwardShaderRenderLoop& loop)
{
    const ActiveLight* light = loop.mainShadowedLight;
    Camera* camera = loop.context->camera;
    if (!loop.collectShadows || light == nullptr || camera == nullptr || light->type != kLightDirectional)
        return;
    // Only a tier with cascaded shadow maps resolves them on screen.
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    if (graphics == nullptr || !graphics->GetTierSettings(GetGraphicsCaps().activeTier).useCascadedShadowMaps)
        return;
    // The opaque list's receivers are all that read the mask.
    CollectShadowedLightMask(loop.mainShadow, *camera, true);
}

// Works on a record whose map is drawn but not yet resolved. On failure the record is unchanged,
// though the device's built-in values may already have been overwritten with this light's.
bool CollectShadowedLightMask(ForwardShadowedLight& record, Camera& camera, bool onlyReceivers)
{
    const ActiveLight* light = record.light;
    if (light == nullptr || record.shadowMap == nullptr || light->type != kLightDirectional || light->data == nullptr ||
        !IsGfxDevice())
        return false;
    // The collector reads the map and its cascade values from the device's built-in values.
    BuiltinShaderValues& builtins = GetGfxDevice().GetBuiltinParamValues();
    ShaderKeywordSet cascadeKeywords;
    ShaderPropertySheet unused(kMemTempAlloc);
    // Without a mask the record takes the direct-map path, which fills in the values the collector
    // needs. The texture set on the sheet is not used, as the map is passed to the collector
    // itself. The setup starts by clearing the shadow keywords, so the sphere keyword can only be
    // enabled after it.
    SetupForwardShadowReceiver(&record, true, cascadeKeywords, unused, builtins);
    // A stable fit's cascades are chosen by their spheres, as the lit passes choose them: the
    // split distances reach past the spheres at the view's edges.
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality != nullptr && quality->GetCurrent().shadowProjection == 1 && light->data->m_Shadows.m_Type != 0)
        cascadeKeywords.Enable(kShadowKeywordSplitSpheres);
    ShaderPassContext empty;
    const ShaderPassContext* global = GetGlobalShaderPassContextPtr();
    const MinMaxAABB receivers{record.receiverMin, record.receiverMax};
    // Without onlyReceivers the bounds are withheld, since objects outside this record may then
    // read the mask.
    RenderTexture* mask = CollectScreenSpaceShadows(camera, *record.shadowMap, *light->data, cascadeKeywords,
                                                    global != nullptr ? *global : empty,
                                                    onlyReceivers ? &receivers : nullptr);
    if (mask == nullptr)
        return false;
    // The map has been resolved: it goes back to the pool, and receivers read the mask.
    record.screenMask = mask;
    // The map may go back only after the collector has read it. The texture reference is reset
    // with it, so no draw binds a texture the pool may have handed out again.
    ReleaseShadowMap(record.shadowMap);
    record.shadowMap = nullptr;
    record.shadowTexture = LightTextureRef();
    return true;
}

// Call this after the last draw that samples the maps. The main record is visited even when
// mainShadowedLight is null; its pointers are then null as well.
void ReleaseForwardShadowMaps(ForwardShaderRenderLoop& loop)
{
    ReleaseForwardShadowMap(loop.mainShadow);
    for (ForwardShadowedLight& record : loop.additionalShadows)
        ReleaseForwardShadowMap(record);
}

namespace
{
// A name without a built-in vector, or with an index outside the array, is skipped silently. The
// dirty flag is left to the caller, which sets it once after a group of writes.
void SetForwardShadowVector(BuiltinShaderValues& builtins, const char* name, const Vector4f& value)
{
    int32_t index = -1;
    if (!FindBuiltinVectorParam(name, &index) || index < 0 || index >= BuiltinShaderValues::kVectorCount)
        return;
    builtins.vectors[index][0] = value.x;
    builtins.vectors[index][1] = value.y;
    builtins.vectors[index][2] = value.z;
    builtins.vectors[index][3] = value.w;
}

// The shadow darkness and the camera's fade.
Vector4f ForwardShadowData(const ForwardShadowedLight& record)
{
    // A strength of 0.75 gives a darkness value of 0.25, and full strength gives 0.
    return Vector4f(1.0f - record.shadowStrength, record.shadowFade.y, record.shadowFade.z, record.shadowFade.w);
}
} // namespace

// Picks one of three paths: a collected mask wins, then a point light's cube, then a plain map
// with its cascades. The built-in values are shared by all draws, so they hold the last light set
// up here.
void SetupForwardShadowReceiver(const ForwardShadowedLight* record, bool receives, ShaderKeywordSet& keywords,
                                ShaderPropertySheet& properties, BuiltinShaderValues& builtins)
{
    // Clearing comes before the early return, so a draw without shadows does not inherit the
    // keywords of the draw before it.
    ClearShadowKeywords(keywords);
    if (record == nullptr || !receives || !record->HasShadowMap())
        return;
    static const int32_t s_ShadowMapTexture = FastPropertyName::FromName("_ShadowMapTexture").index;
    if (record->screenMask != nullptr)
    {
        // The mask already contains the resolved cascades, so this path writes no built-in values
        // and leaves the dirty flag alone.
        keywords.Enable(kShadowKeywordScreen);
        properties.SetTextureByID(s_ShadowMapTexture, record->screenMask->GetTextureID(), kTexDim2D, 0);
        return;
    }
    if (record->cube)
    {
        keywords.Enable(kShadowKeywordCube);
        properties.SetTextureByID(s_ShadowMapTexture, record->shadowTexture.id, kTexDimCube, 0);
        SetForwardShadowVector(builtins, "_LightPositionRange", record->lightPositionRange);
        SetForwardShadowVector(builtins, "_LightProjectionParams", record->lightProjectionParams);
        SetForwardShadowVector(builtins, "_LightShadowData", ForwardShadowData(*record));
        builtins.dirty = true;
        return;
    }
    keywords.Enable(kShadowKeywordDepth);
    properties.SetTextureByID(s_ShadowMapTexture, record->shadowTexture.id, record->shadowTexture.dimension, 0);
    // The lit passes average four comparisons at these offsets: half a texel around the point for
    // a soft light, all at the point for a hard one, so that one shader variant serves both.
    const bool soft = record->light != nullptr && record->light->data != nullptr &&
                      record->light->data->m_Shadows.m_Type == 2 && AreSoftShadowsAllowed(GetShadowSupport());
    const int32_t mapWidth = record->shadowMap != nullptr ? record->shadowMap->GetDataWidth() : 0;
    const int32_t mapHeight = record->shadowMap != nullptr ? record->shadowMap->GetDataHeight() : 0;
    // A map 1024 texels wide gives 0.5 / 1024, about 0.00049. Width and height are handled apart
    // for maps that are not square, and a missing map or zero size gives offset 0 rather than a
    // division by zero.
    const float tx = soft && mapWidth > 0 ? 0.5f / float(mapWidth) : 0.0f;
    const float ty = soft && mapHeight > 0 ? 0.5f / float(mapHeight) : 0.0f;
    SetForwardShadowVector(builtins, "_ShadowOffsets0", Vector4f(-tx, -ty, 0, 0));
    SetForwardShadowVector(builtins, "_ShadowOffsets1", Vector4f(tx, -ty, 0, 0));
    SetForwardShadowVector(builtins, "_ShadowOffsets2", Vector4f(-tx, ty, 0, 0));
    SetForwardShadowVector(builtins, "_ShadowOffsets3", Vector4f(tx, ty, 0, 0));
    int32_t first = -1;
    // The four matrices take consecutive slots, so the last one, first + 3, must still lie inside
    // the array. All four are written whatever the cascade count.
    if (FindBuiltinMatrixProperty("tevra_WorldToShadow0", &first) && first >= 0 && first + 3 < kBuiltinMatrixCount)
        for (int k = 0; k < 4; ++k)
            builtins.matrices[first + k] = record->worldToShadow[k];
    const CascadeShadowValues cascades = CalculateCascadeShadowValues(
        record->worldToShadow, record->cascadeCount, record->splitDistances, record->splitSpheres, keywords);
    // These vectors are written for a single cascade too, so none keeps a value from an earlier
    // light.
    SetForwardShadowVector(builtins, "_LightShadowData", ForwardShadowData(*record));
    SetForwardShadowVector(builtins, "_LightSplitsNear", cascades.splitsNear);
    SetForwardShadowVector(builtins, "_LightSplitsFar", cascades.splitsFar);
    const char* const spheres[4] = {"tevra_ShadowSplitSpheres0", "tevra_ShadowSplitSpheres1",
                                    "tevra_ShadowSplitSpheres2", "tevra_ShadowSplitSpheres3"};
    for (int k = 0; k < 4; ++k)
        SetForwardShadowVector(builtins, spheres[k], cascades.splitSpheres[k]);
    SetForwardShadowVector(builtins, "tevra_ShadowSplitSqRadii", cascades.splitSquaredRadii);
    builtins.dirty = true;
}

const ForwardShadowedLight* FindForwardShadow(const ForwardShaderRenderLoop& loop, const ActiveLight* light)
{
    if (light == nullptr)
        return nullptr;
    // A main light whose own record has no map falls through to the list, where it may have a
    // second record. The returned pointer refers into the loop and holds until its records change.
    if (light == loop.mainShadowedLight && loop.mainShadow.HasShadowMap())
        return &loop.mainShadow;
    for (const ForwardShadowedLight& record : loop.additionalShadows)
    {
        if (record.light == light && record.HasShadowMap())
            return &record;
    }
    return nullptr;
}
