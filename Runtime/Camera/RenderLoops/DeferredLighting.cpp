/*
 * Adds the lights of the deferred path to the lighting target one by one, each drawn as its volume
 * or as a full-screen quad. RenderDeferredLights binds the target and shared state, then calls
 * RenderDeferredLight for the listed lights and last for the main light. That function sets
 * keywords, light values and shadows, asks ChooseDeferredLightDraw for the states, marks the
 * volume in the stencil buffer where that is chosen, and draws. The lights share the device state,
 * the global shader pass context and the shading material, so what one light sets stays in force
 * until it is restored or overwritten. Values and keywords must be in place before SetPass, and
 * the stencil, raster and depth states follow it.
 */
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Lights/ForwardLightSetup.h"
#include "Runtime/Camera/Lights/LightUtil.h"
#include "Runtime/Camera/Shadows/PersistentShadowMaps.h"
#include "Runtime/Camera/RenderLoops/ForwardShadows.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/PerObjectPropertyCaches.h"
#include "Runtime/Camera/RenderLoops/RenderLoopMarkers.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Shadows/ShadowKeywords.h"
#include "Runtime/Camera/Shadows/ShadowMapRendering.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
ProfilerMarker s_DeferredLightingMarker(kProfilerCategoryRender, "RenderDeferred.Lighting");
ProfilerMarker s_DeferredLightMarker(kProfilerCategoryRender, "RenderDeferred.Light");
constexpr int kDeferredEventBeforeLighting = 6;
constexpr int kDeferredEventAfterLighting = 7;
// Switched off in the shared keyword set while a light is drawn and put back afterwards if it was
// on.
constexpr int kDeferredLightStereoCubemapKeyword = 31;

// Compare functions and stencil operations of the device's state descriptions.
constexpr uint8_t kDeferredCompareEqual = 3;
constexpr uint8_t kDeferredCompareLessEqual = 4;
constexpr uint8_t kDeferredCompareGreater = 5;
constexpr uint8_t kDeferredCompareNotEqual = 6;
constexpr uint8_t kDeferredCompareAlways = 8;
constexpr uint8_t kDeferredStencilZero = 1;
constexpr uint8_t kDeferredStencilInvert = 5;

// Taking the array by reference makes the compiler reject a field that does not have exactly two
// entries, one per face.
void SetBothFaces(uint8_t (&field)[2], uint8_t value)
{
    field[0] = field[1] = value;
}

// The material that marks light volumes in the stencil buffer, made on first use (again when
// the object went away with its shader).
PPtr<Material> s_DeferredStencilWrite;

Material* DeferredStencilWriteMaterial()
{
    Material* material = s_DeferredStencilWrite;
    if (material != nullptr && material->GetShader() != nullptr)
        return material;
    // A failed lookup is not remembered, so the next call searches again.
    Shader* shader = FindShaderByName("Hidden/Internal-StencilWrite");
    if (shader == nullptr)
        return nullptr;
    // A surviving material that lost its shader is given the new one, which keeps its instance ID
    // and the stored reference valid.
    if (material == nullptr)
    {
        material = Material::CreateMaterial(shader, Material::kEngineMaterialHideFlags);
        // A failed creation stores ID 0, so the reference stays null and the next call tries
        // again.
        s_DeferredStencilWrite = PPtr<Material>::FromInstanceID(material != nullptr ? material->GetInstanceID() : 0);
    }
    else
        material->SetShader(shader);
    return material;
}

// Writes the matrix that takes a world position into the light's space, or for directional and
// spot lights into cookie texture coordinates. Point lights keep the plain inverse world matrix.
void SetDeferredLightMatrix(GfxDevice& device, const SharedLightData& light)
{
    static int32_t s_WorldToLight = -1;
    // The slot is looked up once and cached; while it is still negative, each call retries and
    // leaves the matrix alone.
    if (s_WorldToLight < 0 && !FindBuiltinMatrixProperty("tevra_WorldToLight", &s_WorldToLight))
        return;
    // Guards the array write below against an index outside the built-in matrices.
    if (s_WorldToLight >= kBuiltinMatrixCount)
        return;
    Matrix4x4f matrix = light.GetInverseWorldMatrix();
    Matrix4x4f t, s;
    if (light.m_Type == kLightDirectional)
    {
        // With a cookie size of 10 the scale is 0.1, so light-space x from -5 to 5 maps to 0 to 1
        // after the 0.5 offset. Size 0 would divide by zero and falls back to a scale of 1.
        const float size = light.m_CookieSize != 0.0f ? 1.0f / light.m_CookieSize : 1.0f;
        t.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        s.SetScale(Vector3f(size, size, 0.0f));
        matrix = t * s * matrix;
    }
    else if (light.m_Type == kLightSpot)
    {
        Matrix4x4f perspective;
        perspective.SetPerspectiveCotan(light.GetSpotCotangent(), 0.0f, light.m_Range);
        // This translation is applied after the projection, so it is multiplied by w, and the
        // divide by w leaves a plain offset of 0.5 that centres the cookie on the light's axis.
        t.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        s.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
        matrix = t * perspective * s * matrix;
    }
    device.GetBuiltinParamValues().matrices[s_WorldToLight] = matrix;
    // The matrix was written straight into the value block, so the change has to be flagged by
    // hand.
    device.GetBuiltinParamValues().dirty = true;
}

BuiltinVectorSlot s_DeferredLightShadowFade("_LightShadowData");
BuiltinVectorSlot s_DeferredLightLightmapFade("tevra_LightmapFade");

// The light's shadows from the camera's store or its job's map drawn now, bound for the light's
// draw: keywords, "_ShadowMapTexture" on the material and the sampling values. Returns the texture
// to give back to the pool after the light (none when unshadowed or stored).
RenderTexture* SetupDeferredLightShadow(RenderLoopContext& context, Material& material, PreparedLight& prepared,
                                        const DeferredLightingState& state, ShaderPassContext& pass)
{
    // Done before the early return, so an unshadowed light does not inherit the shadow variant of
    // the light drawn before it.
    ClearShadowKeywords(pass.keywords);
    if (state.qualityShadows == 0 || (prepared.shadowJob == nullptr && prepared.cachedShadow == nullptr))
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    const ActiveLight& active = *prepared.light;
    Camera& camera = *context.camera;
    ForwardShadowedLight record;
    record.light = &active;
    // The collected mask fades as the light's own draw does.
    record.shadowFade = state.fade;
    {
        // Drawing the map and the mask moves the matrices; the light's draw needs the camera's.
        DeviceMatrixScope matrices(device);
        device.SetViewMatrix(context.worldToCamera);
        // The previous light's stencil test may still be bound and would cut holes into the shadow
        // map or mask.
        GfxStencilState disabled;
        device.SetStencilState(device.CreateStencilState(disabled), 0);
        // A stored map wins over a job, which saves drawing the map again.
        if (prepared.cachedShadow != nullptr)
            UseStoredShadowMap(record, *prepared.cachedShadow);
        else
        {
            record.job = prepared.shadowJob;
            if (!RenderShadowedLightMap(record, pass))
                prepared.shadowJob = nullptr;
            // The prepared list keeps the job's reference.
            record.job = nullptr;
            if (active.type == kLightDirectional)
                CollectShadowedLightMask(record, camera);
        }
    }
    device.SetUserBackfaceMode(false);
    if (!record.HasShadowMap())
        return nullptr;
    // The lit pass's variant and values: the mask, the directional or spot map, or the point cube.
    ShaderPropertySheet unused(kMemTempAlloc);
    SetupForwardShadowReceiver(&record, true, pass.keywords, unused, device.GetBuiltinParamValues());
    // A collected screen mask already holds the resolved shadow, so it is bound in place of the
    // raw map.
    RenderTexture* texture = record.screenMask != nullptr ? record.screenMask : record.shadowMap;
    static const FastPropertyName s_ShadowMapTexture = FastPropertyName::FromName("_ShadowMapTexture");
    material.SetTexture(s_ShadowMapTexture, texture);
    // A stored map belongs to the camera's store, so the caller gets nothing to release.
    if (prepared.cachedShadow != nullptr)
        return nullptr;
    // Kept for the forward loop when one of its objects receives shadows: a directional light's
    // map only as the mask a cascaded tier's forward loop would collect itself.
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    const bool cascadedTier =
        graphics != nullptr && graphics->GetTierSettings(GetGraphicsCaps().activeTier).useCascadedShadowMaps;
    PersistentShadowMaps* store = camera.GetPersistentShadowMaps();
    // Spot and point maps qualify as soon as there are receivers, a store and light data; a
    // directional light also needs the cascaded tier and a collected mask.
    const bool keep = state.forwardReceivers && store != nullptr && active.data != nullptr &&
                      (active.type != kLightDirectional || (cascadedTier && record.screenMask != nullptr));
    // A refused store (the light has a map there already) leaves this one to be given back.
    if (keep && StorePersistentShadowMap(*store, GetStorableShadowMap(record), active.data->m_LightInstanceID))
        return nullptr;
    // The light's draw still has to sample the texture, so releasing it is left to the caller.
    return texture;
}
} // namespace

// Without quality settings qualityShadows keeps its default of 0, which makes
// SetupDeferredLightShadow treat every light as unshadowed.
DeferredLightingState MakeDeferredLightingState(bool forwardReceivers, const Vector4f& fade)
{
    DeferredLightingState state;
    if (const QualitySettings* quality = GetQualitySettingsPtr())
        state.qualityShadows = quality->GetCurrent().shadows;
    state.forwardReceivers = forwardReceivers;
    state.fade = fade;
    return state;
}

int32_t SetupLightVolumeStencilMark(GfxDevice& device, ShaderPassContext& pass, const GfxStencilState& stencil,
                                    int stencilRef)
{
    Material* stencilWrite = DeferredStencilWriteMaterial();
    // A missing material and a pass that cannot be applied both end as -1, before any device state
    // is touched.
    const int32_t channels = stencilWrite != nullptr ? stencilWrite->SetPass(0, pass) : -1;
    if (channels < 0)
        return -1;
    // Depth tested, written nowhere, both faces: each face behind the scene flips the mark.
    GfxBlendState noColor;
    noColor.SetWriteMask(0);
    GfxRasterState both;
    both.cullMode = 0;
    GfxDepthState test;
    test.depthWrite = 0;
    test.depthFunc = kDeferredCompareLessEqual;
    // Set after SetPass, so these states hold for the marking draw whatever the pass itself
    // applies.
    device.SetBlendState(device.CreateBlendState(noColor));
    device.SetRasterState(device.CreateRasterState(both));
    device.SetDepthState(device.CreateDepthState(test));
    device.SetStencilState(device.CreateStencilState(stencil), stencilRef);
    return channels;
}

// Inverting on depth failure leaves the mark only on surfaces inside the volume. Inside, just the
// back face is hidden by the scene: one flip, marked. In front of the volume both faces are
// hidden: two flips, unmarked again. Beyond it neither face is hidden: no flip. The count holds
// only if neither face is clipped, hence the near and far plane conditions in
// ChooseDeferredLightDraw.
GfxStencilState MakeVolumeMarkStencil(uint32_t excludedStencilBits)
{
    GfxStencilState mark;
    mark.enabled = 1;
    mark.readMask = 0xFF;
    // Only the mark bit can change, so the inversion leaves the layer and object bits intact.
    mark.writeMask = kDeferredStencilVolumeMark;
    SetBothFaces(mark.func, excludedStencilBits != 0 ? kDeferredCompareNotEqual : kDeferredCompareAlways);
    SetBothFaces(mark.depthFail, kDeferredStencilInvert);
    return mark;
}

// Asking may create the material, since it goes through the same lazy path as the draw.
bool HasDeferredStencilWriteMaterial()
{
    return DeferredStencilWriteMaterial() != nullptr;
}

// Derives all states of one light's draw from its type, its reach and the layers it excludes. It
// touches no device state, so the result can be inspected before anything is drawn.
DeferredLightDraw ChooseDeferredLightDraw(const ActiveLight& light, uint32_t excludedStencilBits, bool hdr,
                                          bool volumeMarking)
{
    DeferredLightDraw draw;
    const bool local = light.type == kLightSpot || light.type == kLightPoint;
    // A volume cut by both the near and the far plane has no face that can be relied on to cover
    // its pixels, so it is drawn as a quad, as a directional light is.
    draw.quad = (light.reachesNearPlane && light.reachesFarPlane) || light.type == kLightDirectional;
    draw.marked = volumeMarking && light.bakedLightingClass == 0 && local && !light.reachesNearPlane && !light.reachesFarPlane;
    const bool subtractive = light.bakedLightingClass == 1;
    if (draw.marked)
    {
        draw.markStencil = MakeVolumeMarkStencil(excludedStencilBits);
        draw.markRef = int(excludedStencilBits | 0xC0u);
    }
    GfxStencilState& stencil = draw.stencil;
    stencil.enabled = 1;
    // The excluded layer bits are compared but not added to the reference, so a pixel carrying one
    // of them fails the equal test and stays unlit. A light of class 1 also compares the probe-lit
    // bit, with 0xC0 as its reference instead of 0x80.
    stencil.readMask = uint8_t(excludedStencilBits | kDeferredStencilDeferredObject | (subtractive ? kDeferredStencilProbeLit : 0u));
    stencil.writeMask = 0xFF;
    SetBothFaces(stencil.func, kDeferredCompareEqual);
    draw.stencilRef = subtractive ? 0xC0 : 0x80;
    // The draw now also requires the mark and clears it whatever the outcome of the tests, so the
    // next light starts without leftovers. The narrowed write mask keeps the zeroing away from the
    // other bits.
    if (draw.marked)
    {
        stencil.readMask |= kDeferredStencilVolumeMark;
        stencil.writeMask = kDeferredStencilVolumeMark;
        SetBothFaces(stencil.pass, kDeferredStencilZero);
        SetBothFaces(stencil.fail, kDeferredStencilZero);
        SetBothFaces(stencil.depthFail, kDeferredStencilZero);
        draw.stencilRef |= int(kDeferredStencilVolumeMark);
    }
    draw.cullMode = 2;
    draw.depthFunc = kDeferredCompareLessEqual;
    // With the near plane inside the volume its front faces may be clipped away. The draw
    // therefore switches to the opposite faces and lights the pixels where these lie behind the
    // scene surface.
    if (local && light.reachesNearPlane && !light.reachesFarPlane)
    {
        draw.cullMode = 1;
        draw.depthFunc = kDeferredCompareGreater;
    }
    // These reach the shader only when the caller asks for it through setBlendFactors; otherwise
    // the material's own factors stay.
    draw.srcBlend = hdr ? 1.0f : 2.0f;
    draw.dstBlend = hdr ? 1.0f : 0.0f;
    return draw;
}

void RenderDeferredLight(RenderLoopContext& context, Material& shading, PreparedLight& prepared,
                         const LightLayerTable& layerTable, bool hdr, int passIndex, bool setBlendFactors,
                         const ProfilerMarker* marker, const DeferredLightingState& state)
{
    RenderLoopMarkerScope markerScope(marker != nullptr ? *marker : s_DeferredLightMarker);
    // An empty slot is skipped before any shared state changes.
    if (prepared.light == nullptr || prepared.light->data == nullptr)
        return;
    const ActiveLight& active = *prepared.light;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& pass = *GetGlobalShaderPassContextPtr();
    Camera& camera = *context.camera;
    const SharedLightData& light = *active.data;
    SetLightKeywords(light, pass.keywords);
    SetDeferredLightMatrix(device, light);
    SetLightCookie(active, shading);
    // May render a whole shadow map, so it comes before this light's own states are set. The
    // result must outlive the draw below.
    RenderTexture* releaseAfter = SetupDeferredLightShadow(context, shading, prepared, state, pass);
    // The fade values: a baked-class light's shadow fades not, a real-time light's lightmap not.
    const bool realtime = active.bakedLightingClass == 0;
    // A strength of 0.75 gives 0.25. With the default fade (0, 0, 1, 1) a real-time light sends
    // (0.25, 0, 1, 1) here and zeros as the lightmap fade; a baked-class light sends (0.25, 0, 0,
    // 0) and (0, 0, 1, 1).
    const float darkness = 1.0f - light.m_Shadows.m_Strength;
    s_DeferredLightShadowFade.Set(device, Vector4f(darkness, state.fade.y, realtime ? state.fade.z : 0.0f,
                                                   realtime ? state.fade.w : 0.0f));
    s_DeferredLightLightmapFade.Set(device, Vector4f(state.fade.x, state.fade.y, realtime ? 0.0f : state.fade.z,
                                                realtime ? 0.0f : state.fade.w));

    // Without the stencil-write shader no volume can be marked: the light relies on its shape alone.
    Material* stencilWrite = DeferredStencilWriteMaterial();
    const DeferredLightDraw draw = ChooseDeferredLightDraw(active, LightLayerStencilMask(active.cullingMask, layerTable),
                                                           hdr, stencilWrite != nullptr);
    static const int32_t s_LightAsQuad = FastPropertyName::FromName("_LightAsQuad").index;
    static const int32_t s_LightPos = FastPropertyName::FromName("_LightPos").index;
    static const int32_t s_LightDir = FastPropertyName::FromName("_LightDir").index;
    static const int32_t s_LightColor = FastPropertyName::FromName("_LightColor").index;
    pass.properties.SetFloat(s_LightAsQuad, 0, draw.quad ? 1.0f : 0.0f);
    const Vector3f position = light.GetWorldMatrix().GetPosition();
    const Vector3f direction = light.GetWorldMatrix().GetAxisZ();
    const float range = light.GetReach();
    // The last component is the inverse squared range: 10 gives 0.01. A range of 0 sends 0 instead
    // of dividing by zero.
    const float lightPos[4] = {position.x, position.y, position.z, range > 0.0f ? 1.0f / (range * range) : 0.0f};
    const float lightDir[4] = {direction.x, direction.y, direction.z, 0.0f};
    const Vector4f& color = light.GetRenderParams().color;
    const float lightColor[4] = {color.x, color.y, color.z, color.w};
    pass.properties.SetVector(s_LightPos, lightPos, 0);
    pass.properties.SetVector(s_LightDir, lightDir, 0);
    pass.properties.SetVector(s_LightColor, lightColor, 0);
    shading.SetTexture(FastPropertyName::FromName("_LightTextureB0"), GetAttenuationTexture());

    // Flipped winding would let the quad be culled, so culling is forced off for it and handed
    // back after the draw.
    const bool forcedCull = draw.quad && device.GetUserBackfaceMode();
    if (forcedCull)
        device.SetForceCullMode(0);
    // Lives until the function returns, so the quad's orthographic matrices do not reach the next
    // light.
    DeviceMatrixScope matrices(device);
    if (draw.quad)
        LoadFullScreenOrthoMatrix(device, 0.0f, camera.GetFar());
    const bool stereoCubemap = pass.keywords.IsEnabled(kDeferredLightStereoCubemapKeyword);
    pass.keywords.Disable(kDeferredLightStereoCubemapKeyword);

    // Only described here; they are applied after SetPass, since the marking pass below sets
    // states of its own.
    GfxRasterState raster;
    raster.cullMode = draw.cullMode;
    GfxDepthState depth;
    depth.depthWrite = 0;
    depth.depthFunc = draw.depthFunc;
    // A marked light is never a quad, because marking needs a volume that reaches neither plane.
    // The mark is thus drawn with the camera's matrices.
    if (draw.marked)
    {
        const int32_t channels = SetupLightVolumeStencilMark(device, pass, draw.markStencil, draw.markRef);
        if (channels >= 0)
            DrawLightShape(device, camera, active, false, uint32_t(channels));
    }
    if (setBlendFactors)
    {
        // The factors are stored in the material and so must precede the SetPass that reads them.
        shading.SetFloat(FastPropertyName::FromName("_SrcBlend"), draw.srcBlend);
        shading.SetFloat(FastPropertyName::FromName("_DstBlend"), draw.dstBlend);
    }
    // A negative result skips the draw but not the clean-up below, so the cull mode, the keyword
    // and the shadow texture are restored or released either way.
    const int32_t channels = shading.SetPass(passIndex, pass);
    if (channels >= 0)
    {
        device.SetStencilState(device.CreateStencilState(draw.stencil), draw.stencilRef);
        device.SetRasterState(device.CreateRasterState(raster));
        device.SetDepthState(device.CreateDepthState(depth));
        DrawLightShape(device, camera, active, draw.quad, uint32_t(channels));
    }
    if (forcedCull)
        device.SetForceCullMode(-1);
    if (stereoCubemap)
        pass.keywords.Enable(kDeferredLightStereoCubemapKeyword);
    // The light's mask or map (a mask keeps its sampling mode, a map takes the pool's back).
    ReleaseShadowMap(releaseAfter);
}

void RenderDeferredLights(RenderLoopContext& context, Material& shading, PreparedLightList& lights,
                          RenderTexture* const* gbuffer, const LightLayerTable& layerTable, bool hdr,
                          RenderSurfaceBase* depthSurface, const DeferredLightingState& state)
{
    RenderLoopMarkerScope marker(s_DeferredLightingMarker);
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& pass = *GetGlobalShaderPassContextPtr();
    LoadLightMeshes();
    // The normals are published under both names before the first light samples them.
    if (gbuffer[2] != nullptr)
    {
        SetDeferredGlobalTexture(pass, FastPropertyName::FromName("_CameraNormalsTexture").index, gbuffer[2]);
        SetDeferredGlobalTexture(pass, FastPropertyName::FromName("_LastCameraNormalsTexture").index, gbuffer[2]);
    }
    // Light values are written without sRGB conversion during the pass; the caller's setting is
    // put back at the end.
    const bool srgb = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    device.SetUserBackfaceMode(false);
    GfxStencilState disabledDesc;
    const DeviceStencilState* disabled = device.CreateStencilState(disabledDesc);
    {
        DeviceMatrixScope matrices(device);
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetWorldMatrix(identity);
        // Without a target 3 the surfaces already bound stay in use.
        if (gbuffer[3] != nullptr)
        {
            RenderSurfaceBase* color = gbuffer[3]->GetColorSurface();
            RenderTexture::SetActive(1, &color, depthSurface, gbuffer[3], 0, -1, 0, 0);
        }
        // Both camera events run inside the matrix scope, so matrix changes made by their commands
        // end with it.
        context.camera->ExecuteCameraEvent(kDeferredEventBeforeLighting);
        for (PreparedLight& light : lights.lights)
            RenderDeferredLight(context, shading, light, layerTable, hdr, 0, true, nullptr, state);
        // The main light is kept outside the list and is drawn after all the others.
        if (lights.mainLight.light != nullptr)
            RenderDeferredLight(context, shading, lights.mainLight, layerTable, hdr, 0, true, nullptr, state);
        // Each light clears the shadow keywords only at its own start, so the last one's are still
        // on here; its stencil state is likewise still bound. Both are reset before the event's
        // commands run.
        ClearShadowKeywords(pass.keywords);
        device.SetStencilState(disabled, 0);
        context.camera->ExecuteCameraEvent(kDeferredEventAfterLighting);
    }
    device.SetSRGBWrite(srgb);
}
