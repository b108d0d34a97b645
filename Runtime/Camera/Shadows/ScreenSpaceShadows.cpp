/*
 * Renders a light's shadows into a temporary screen-space mask by drawing one full-screen quad
 * with the collector material over the camera's depth texture. The device's targets, matrices and
 * viewport are saved first and put back at the end, and the light's command buffers run before and
 * after the quad while the mask is bound. When receiver bounds are given, they are projected to a
 * pixel rectangle that scissors the quad. A null result means no mask was made; otherwise the
 * caller receives the pool's temporary buffer.
 */
#include "Runtime/Camera/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Camera/BuiltinShaderMaterial.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Shadows/ShadowKeywords.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include "Runtime/Graphics/CommandBuffer/RenderEvents.h"
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/RenderTextures/RenderTextureDesc.h"
#include "Runtime/Graphics/Textures/TextureSettings.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/ShaderUtilities.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Camera/Culling/Intersection.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
// The collector's material, made once from the settings' shader and kept for the process.
PPtr<Material> s_ScreenSpaceShadowsMaterial;
} // namespace

// Projects the receivers' bounds to a pixel rectangle within the viewport. True means the quad can
// be cut to that rectangle, which may be empty; false means there is nothing to gain, because the
// viewport has no area or the receivers span all of it, and pixels then stays the whole viewport.
bool ScreenSpaceShadowReceiverPixels(const Matrix4x4f& worldToClip, const MinMaxAABB& receivers, const Rectf& viewport,
                                     Rectf& pixels)
{
    pixels = viewport;
    if (!(viewport.width > 0.0f && viewport.height > 0.0f))
        return false;
    // Inverted bounds mean there are no receivers; they are passed on as empty instead of being
    // projected.
    const MinMaxAABB ndc =
        receivers.min.x <= receivers.max.x && receivers.min.y <= receivers.max.y && receivers.min.z <= receivers.max.z
            ? CalculateProjectedBoxBounds(receivers.min, receivers.max, worldToClip)
            : MinMaxAABB::Empty();
    // Nothing projects into view, so the answer is a zero-sized rectangle and true: the caller
    // then skips the quad altogether.
    if (!(ndc.min.x <= ndc.max.x && ndc.min.y <= ndc.max.y))
    {
        pixels = Rectf(viewport.x, viewport.y, 0.0f, 0.0f);
        return true;
    }
    // Whole pixels, one more on each side: every pixel the bounds touch is shaded as before.
    const float right = viewport.x + viewport.width, top = viewport.y + viewport.height;
    // Clip coordinates from -1 to 1 map onto the viewport. With x 0 and width 100, bounds from
    // -0.5 to 0.5 land on 25 to 75 and widen to 24 to 76. The max and min keep the result from
    // growing past the viewport's edges.
    const float x0 = std::max(viewport.x, std::floor(viewport.x + (ndc.min.x + 1.0f) * 0.5f * viewport.width) - 1.0f);
    const float y0 = std::max(viewport.y, std::floor(viewport.y + (ndc.min.y + 1.0f) * 0.5f * viewport.height) - 1.0f);
    const float x1 = std::min(right, std::ceil(viewport.x + (ndc.max.x + 1.0f) * 0.5f * viewport.width) + 1.0f);
    const float y1 = std::min(top, std::ceil(viewport.y + (ndc.max.y + 1.0f) * 0.5f * viewport.height) + 1.0f);
    if (x0 <= viewport.x && y0 <= viewport.y && x1 >= right && y1 >= top)
        return false;
    // Bounds beyond an edge can leave the clamped end before the start. A left bound of 2 in the
    // example above gives x0 149 against x1 100, so the width becomes 0, not -49.
    pixels = Rectf(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
    return true;
}

// The passed context and the device's targets, matrices and viewport serve as the caller's state,
// so each exit after the quad goes through the restoring code. The returned mask is still taken
// from the pool, and the caller must release it.
RenderTexture* CollectScreenSpaceShadows(Camera& camera, Texture& shadowMap, const SharedLightData& light,
                                         const ShaderKeywordSet& collectorKeywords, const ShaderPassContext& passContext,
                                         const MinMaxAABB* receivers)
{
    const int32_t shadowType = light.m_Shadows.m_Type;
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    if (graphics == nullptr || !IsGfxDevice())
        return nullptr;
    const BuiltinShaderSettings& setting = graphics->GetBuiltinShaderSettings(BuiltinShaderType::ScreenSpaceShadows);
    if (setting.m_Mode != 0)
        PrepareBuiltinShaderMaterial(setting, s_ScreenSpaceShadowsMaterial, 1);
    // With mode 0 the material stays null even if an earlier call made one, so the check below
    // reports the feature as disabled.
    Material* material = setting.m_Mode != 0 ? static_cast<Material*>(s_ScreenSpaceShadowsMaterial) : nullptr;
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
    {
        ReportScreenSpaceShadowsDisabled();
        return nullptr;
    }
    // The mask is rebuilt from the scene's depths; without them the light samples its map directly.
    Texture* depth = camera.GetCameraTexture(3);
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (depth == nullptr || pool == nullptr)
        return nullptr;

    GfxDevice& device = GetGfxDevice();
    // Saved before the mask is bound, because binding it and loading the full-screen matrices
    // replace this state. The exits above have changed none of it and need no restore.
    RenderSurfaceBase* colors[8] = {};
    RenderSurfaceBase* depthSurface = nullptr;
    const int colorCount = std::max(device.GetActiveRenderTargets(colors, &depthSurface), 1);
    RenderTexture* previous = RenderTexture::GetActive(0);
    const Rectf viewport = device.GetViewport();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();

    uint32_t flags = 0;
    if (camera.GetAllowDynamicResolution() && GetGraphicsCaps().hasDynamicResolution)
        flags |= kTempFlagDynamicallyScalable;
    RenderTexture* mask = pool->GetTempBuffer(-1, -1, kDepthFormatNone, kFormatRGBA8_UNorm, flags, 1, 0);
    if (mask == nullptr)
        return nullptr;
    mask->SetName("Screenspace ShadowMap");
    // Receivers read their own pixel's texel: point sampling gives them the same value for a
    // quarter of a filtered read's fetches.
    mask->SetFilterMode(kTexFilterPoint);
    // A mask that cannot be bound goes straight back to the pool, as no one else holds it.
    if (!RenderTexture::SetActive(mask, 0, -1, 0))
    {
        pool->ReleaseTempBuffer(mask);
        return nullptr;
    }
    const ColorRGBAf clear(1.0f, 0.0f, 1.0f, 0.0f);
    device.Clear(kGfxClearColor, &clear, 1.0f, 0);

    // The pixel's camera-space position comes from its depth along the corner rays; cameras with
    // an explicit perspective projection rebuild it with the inverse projection instead.
    BuiltinShaderValues& builtins = device.GetBuiltinParamValues();
    WriteBuiltinMatrix(builtins, "tevra_CameraToWorld", camera.GetCameraToWorldMatrix());
    Matrix4x4f inverseProjection;
    // A projection that cannot be inverted falls back to the identity, so the shader is never
    // given an unset matrix.
    if (!camera.GetProjectionMatrix().Invert_Full(inverseProjection))
        inverseProjection.SetIdentity();
    WriteBuiltinMatrix(builtins, "tevra_CameraInvProjection", inverseProjection);
    builtins.dirty = true;

    static const FastPropertyName s_CollectorShadowMapName = FastPropertyName::FromName("_ShadowMapTexture");
    // The map has to be on the material before SetPass below applies the material's properties.
    material->SetTexture(s_CollectorShadowMapName, &shadowMap);
    // Keyword changes go to a copy, so the caller's context keeps its own set.
    ShaderPassContext context(passContext);
    // Clears the whole range of shadow keywords, both ends included, so that none from the
    // caller's pass leaks into the collector's variant. Depth is then switched on in every case,
    // while split spheres and single cascade follow the collector's keywords.
    for (int bit = kShadowKeywordDepth; bit <= kShadowKeywordSingleCascade; ++bit)
        context.keywords.Disable(bit);
    context.keywords.Enable(kShadowKeywordDepth);
    if (collectorKeywords.IsEnabled(kShadowKeywordSplitSpheres))
        context.keywords.Enable(kShadowKeywordSplitSpheres);
    if (collectorKeywords.IsEnabled(kShadowKeywordSingleCascade))
        context.keywords.Enable(kShadowKeywordSingleCascade);
    // Runs after the clear and before the quad, so whatever these commands draw into the mask is
    // not wiped, though the quad may cover it. They also still see the camera's matrices, which
    // are replaced further down.
    light.GetLightEvents().ExecuteCommandBuffers(kLightEventBeforeScreenspaceMask, ~0u, context,
                                                 GetLightEventMarkers());

    const Matrix4x4f& cameraProjection = camera.GetProjectionMatrix();
    // A bottom row of 0, 0, 0, 1 leaves w at 1, which makes the projection orthographic; any other
    // row counts as perspective.
    const bool perspective = !(cameraProjection.Get(3, 0) == 0.0f && cameraProjection.Get(3, 1) == 0.0f &&
                               cameraProjection.Get(3, 2) == 0.0f && cameraProjection.Get(3, 3) == 1.0f);
    const bool forceInverse = camera.GetProjectionMatrixMode() == 0 && perspective;
    const bool soft = UsesSoftScreenSpaceShadows(GetShadowSupport(), shadowType);
    const ShaderImpl& runtime = *shader->GetRuntimeShader();
    const int pass = SelectScreenSpaceShadowPass(runtime.GetSubShader(runtime.GetActiveSubShaderIndex()), soft,
                                                 forceInverse);

    // The camera-space corners of the viewport at the far distance, in the quad's corner order.
    Vector3f frustum[4];
    camera.CalculateFrustumCorners(Rectf(0.0f, 0.0f, 1.0f, 1.0f), camera.GetFar(), 0, frustum);
    // Each ray must belong to the quad corner with the same index, because the two are sent
    // together below and interpolated across the quad. The frustum's corners run the other way
    // round, so entries 1 and 3 trade places.
    const Vector3f rays[4] = {frustum[0], frustum[3], frustum[2], frustum[1]};
    const float corners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};

    LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
    device.SetWorldMatrix(Matrix4x4f::identity);
    // Only the receivers read the mask: the quad is cut to the pixels their bounds cover, and the
    // rest keep the clear's red of 1, unshadowed, as the collector would give an empty pixel.
    const bool scissored = device.IsScissorEnabled();
    // Read along with the enabled flag before the cut, since both are needed afterwards to put the
    // scissor back.
    const Rectf scissor = device.GetScissorRect();
    // The quad covers the mask's viewport, as the camera's covers its own.
    const Rectf maskViewport = device.GetViewport();
    Rectf receiverPixels;
    // The cut needs receiver bounds and a single view: the bounds are projected with just one
    // world-to-clip matrix, so single-pass stereo draws the whole quad.
    const bool cut = receivers != nullptr && device.GetSinglePassStereo() == 0 &&
                     ScreenSpaceShadowReceiverPixels(camera.GetWorldToClipMatrix(), *receivers, maskViewport,
                                                     receiverPixels);
    if (cut && scissored)
    {
        // A scissor already on still bounds the quad, as it did before the cut.
        const float x0 = std::max(receiverPixels.x, scissor.x), y0 = std::max(receiverPixels.y, scissor.y);
        const float x1 = std::min(receiverPixels.x + receiverPixels.width, scissor.x + scissor.width);
        const float y1 = std::min(receiverPixels.y + receiverPixels.height, scissor.y + scissor.height);
        // The overlap of both rectangles: receivers from 20 to 80 and a scissor from 50 to 200
        // leave x 50 and width 30. Rectangles that do not meet give a size of 0, which counts as
        // nothing to shade.
        receiverPixels = Rectf(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
    }
    if (cut)
        device.SetScissorRect(receiverPixels);
    // With no receiver in view the cleared mask is the answer.
    const bool nothingToShade = cut && (receiverPixels.width <= 0.0f || receiverPixels.height <= 0.0f);
    // An empty cut counts as drawn, so the cleared mask is returned and not released as a failure.
    bool drawn = nothingToShade;
    // A negative result from SetPass means the pass could not be set; drawn then stays false and
    // the mask is given up below.
    if (!nothingToShade && material->SetPass(pass, context) >= 0)
    {
        device.ImmediateBegin(kPrimitiveQuads, (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0) |
                                                   (1u << (kShaderChannelTexCoord0 + 1)));
        for (int k = 0; k < 4; ++k)
        {
            // Both texture coordinates are set before the position, since the vertex call
            // completes the vertex with the values current at that point.
            device.ImmediateTexCoord(0, corners[k][0], corners[k][1], 0.0f);
            device.ImmediateTexCoord(1, rays[k].x, rays[k].y, rays[k].z);
            device.ImmediateVertex(corners[k][0], corners[k][1], 0.1f);
        }
        device.ImmediateEnd();
        drawn = true;
    }
    // The scissor goes back to its earlier rectangle or to off before the light's next command
    // buffers run, so the receiver cut does not clip them.
    if (cut)
    {
        if (scissored)
            device.SetScissorRect(scissor);
        else
            device.DisableScissor();
    }
    // These commands run while the mask is still the target, and also when the quad was skipped or
    // its pass failed.
    light.GetLightEvents().ExecuteCommandBuffers(kLightEventAfterScreenspaceMask, ~0u, context,
                                                 GetLightEventMarkers());

    // Targets come back before the viewport, because binding a target changes the viewport; the
    // other way round, the saved one would be overwritten.
    RenderTexture::SetActive(colorCount, colors, depthSurface, previous, 0, -1, 0, 0);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    device.SetViewport(viewport);
    // Without a drawn quad the mask holds no shadows from this light, so it returns to the pool
    // and the caller gets null.
    if (!drawn)
    {
        pool->ReleaseTempBuffer(mask);
        return nullptr;
    }
    return mask;
}
