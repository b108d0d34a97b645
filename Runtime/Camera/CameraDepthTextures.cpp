// A camera's depth, depth-normals and omni-directional stereo world textures: which of them a
// render needs, each rendered into a pool temporary before the camera draws and published as a
// global texture for soft particles, screen-space shadows and image effects, and all given back
// at the end of the render.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraEvents.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/DeferredUtilities.h"
#include "Runtime/Camera/RenderLoops/DepthReplacementPasses.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/TextureBindingInfo.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
constexpr int kCameraDepthSoftParticlesKeyword = 22;
// Bits of m_DepthTextureMode; UpdateDepthTextures drops any others before it decides what to
// render.
constexpr int kCameraDepthBit = 1;
constexpr int kCameraDepthNormalsBit = 2;
// The deferred paths' depth is readable where their loops copy it into a depth texture; elsewhere
// a deferred camera renders a depth texture of its own first.
bool CameraDepthReadableDeferredDepth()
{
    return IsGfxDevice() && GetGraphicsCaps().hasNativeDepthTexture && CanResolveDeferredDepth(GetGfxDevice());
}

// Binds the texture under a global name, so shaders drawn later through this pass context can
// sample it.
void PublishCameraDepthTexture(ShaderPassContext& context, const char* name, const RenderTexture* texture)
{
    ShaderTextureBindingSnapshot binding;
    FillTextureBindingInfo(binding, texture, false);
    context.properties.SetTextureFromBinding(TexturePropertyKey(FastPropertyName::FromName(name).index), &binding);
}

// The quality level's shadows are on, reach some distance, and the device can sample them.
bool CameraDepthShadowsEnabled(const QualitySettings* quality)
{
    return quality != nullptr && quality->GetCurrent().shadows != 0 && quality->GetCurrent().shadowDistance > 0.0f &&
           GetGraphicsCaps().hasShadowSamplers;
}

// Takes the pointer by reference and nulls it, so a second release does nothing. Without a pool
// the pointer is merely dropped.
void CameraDepthReturnToPool(RenderTexture*& texture)
{
    if (texture == nullptr)
        return;
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->ReleaseTempBuffer(texture);
    texture = nullptr;
}
} // namespace

// Decides which textures this render needs, then renders depth before depth-normals. The work is
// done on a local copy of the mode, so what is added for shadows or a deferred path does not stick
// to the camera.
void Camera::UpdateDepthTextures(CullResults& results, SharedRenderData& shared, uint32_t renderFlags)
{
    ShaderPassContext* passContext = GetGlobalShaderPassContextPtr();
    if (passContext == nullptr)
        return;
    // The keyword is global state and may still be on from an earlier camera, so it goes off
    // before any of the early returns below.
    passContext->keywords.Disable(kCameraDepthSoftParticlesKeyword);
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Soft particles are off for orthographic cameras, whatever the quality level says.
    const bool softParticlesOff = m_Orthographic || quality == nullptr || !quality->GetCurrent().softParticles;
    const int path = GetActualRenderingPath();
    const bool deferred = path == 2 || path == 3;
    // A deferred camera has its depth either from its own loop or from the texture forced on
    // below, so the keyword does not wait for the mode bits here.
    if (!softParticlesOff && deferred)
        passContext->keywords.Enable(kCameraDepthSoftParticlesKeyword);

    int modes = m_DepthTextureMode;
    const bool readableDeferredDepth = deferred && CameraDepthReadableDeferredDepth();
    // With no readable deferred depth the depth bit is forced: a mode of 0 becomes 1 and passes
    // through the else branch below unchanged.
    if (deferred && !readableDeferredDepth)
        modes |= kCameraDepthBit;
    if (!deferred)
    {
        const Shader* replacement = results.replacementShader;
        // A replacement shader without any lit pass receives no shadows, so it does not cause a
        // depth texture for them. No replacement shader counts as lit.
        const bool litReplacement = replacement == nullptr ||
                                    (replacement->GetRuntimeShader() != nullptr && replacement->GetRuntimeShader()->IsAnyLit());
        const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
        const bool cascades =
            graphics != nullptr && graphics->GetTierSettings(GetGraphicsCaps().activeTier).useCascadedShadowMaps;
        const bool screenSpaceShadows =
            graphics != nullptr && graphics->GetBuiltinShaderSettings(BuiltinShaderType::ScreenSpaceShadows).m_Mode != 0;
        // Either a directional light with shadows or any other shadowed light is enough.
        const bool shadowCastingLight = results.activeLights.directionalShadows || !results.shadowedLights.empty();
        // Screen-space shadows are collected from the depth texture.
        if (litReplacement && cascades && screenSpaceShadows && shadowCastingLight && CameraDepthShadowsEnabled(quality))
            modes |= kCameraDepthBit;
    }
    else
    {
        // The deferred loop supplies this depth itself, so a separate pass would be wasted. Mode 3
        // with readable depth loses bit 1 here and bit 2 on the next step, ending at 0, and the
        // function returns below.
        if ((modes & kCameraDepthBit) != 0 && readableDeferredDepth)
            modes &= ~kCameraDepthBit;
        modes &= ~kCameraDepthNormalsBit;
    }
    modes &= kCameraDepthBit | kCameraDepthNormalsBit;
    if (modes == 0 || !GetGraphicsCaps().hasNativeDepthTexture || !IsValidToRender() || !IsGfxDevice())
        return;
    // On a forward path the keyword may go on only once it is certain that a depth texture will be
    // attempted, hence after the early return.
    if (!softParticlesOff && (modes & kCameraDepthBit) != 0)
        passContext->keywords.Enable(kCameraDepthSoftParticlesKeyword);
    if ((modes & kCameraDepthBit) != 0)
        RenderDepthTexture(results, shared, *passContext, renderFlags);
    if ((modes & kCameraDepthNormalsBit) != 0)
        RenderDepthNormalsTexture(results, shared, *passContext, renderFlags);
    // The camera's own target is bound again: the textures' passes left theirs bound (every device,
    // not only the OpenGL ones: a render without the viewport flag binds nothing of its own).
    RenderTexture::SetActive(PPtr<RenderTexture>::FromInstanceID(m_CurrentTargetTexture), 0, -1, 0);
}

// Takes a pool texture, names it and leaves it bound as the active target. The callers depend on
// that binding, as their next step is a clear without naming a target. Returns null when there is
// no pool or it gives no texture, and then the active target is unchanged.
RenderTexture* Camera::GetCameraTemporary(uint32_t depthFormat, int colorFormat, const char* name)
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return nullptr;
    uint32_t flags = 0;
    // Needs both the camera's permission and device support.
    if (m_AllowDynamicResolution && GetGraphicsCaps().hasDynamicResolution)
        flags |= kTempFlagDynamicallyScalable;
    // (-1, -1): the pool takes the current camera's pixel size.
    RenderTexture* texture = pool->GetTempBuffer(-1, -1, 1, depthFormat, GraphicsFormat(colorFormat), flags, 1, 0);
    if (texture == nullptr)
        return nullptr;
    texture->SetName(name);
    texture->SetFilterMode(0);
    RenderTexture::SetActive(texture, 0, -1, 0);
    return texture;
}

void Camera::RenderDepthTexture(CullResults& results, SharedRenderData& shared, ShaderPassContext& passContext,
                                uint32_t)
{
    // Hands back a texture left from an earlier render first, since overwriting the pointer would
    // lose it to the pool.
    CameraDepthReturnToPool(m_DepthTexture);
    m_DepthTexture = GetCameraTemporary(kDepthFormatMin24bits, kFormatDepthAuto, "Camera DepthTexture");
    if (m_DepthTexture == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    device.Clear(kGfxClearAll, &white, 1.0f, 0);
    MatricesSnapshot snapshot;
    GetMatricesSnapshot(snapshot);
    // The same snapshot feeds the device setup and the pass, so both work with one view.
    SetupRender(snapshot, 0);
    ExecuteCameraEvent(kCameraEventBeforeDepthTexture);
    RenderDepthPassForAllNodes(shared, results.replacementShader, results.replacementTag, false, snapshot.view,
                               passContext);
    // Switched off before the after-event, so whatever runs there does not inherit an inverted
    // projection.
    device.SetInvertProjectionMatrix(false);
    // Both names get the same texture, and before the after-event is raised, so work attached to
    // that event can already sample it.
    PublishCameraDepthTexture(passContext, "_CameraDepthTexture", m_DepthTexture);
    PublishCameraDepthTexture(passContext, "_LastCameraDepthTexture", m_DepthTexture);
    ExecuteCameraEvent(kCameraEventAfterDepthTexture);
}

void Camera::RenderDepthNormalsTexture(CullResults&, SharedRenderData& shared, ShaderPassContext& passContext,
                                       uint32_t)
{
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    if (graphics == nullptr)
        return;
    const BuiltinShaderSettings& entry = graphics->GetBuiltinShaderSettings(BuiltinShaderType::DepthNormals);
    Shader* shader = entry.m_Shader;
    // The depth-normals shader can be switched off or left unset in the graphics settings; the
    // camera then renders no such texture, even with the mode bit set.
    if (entry.m_Mode == 0 || shader == nullptr)
        return;
    CameraDepthReturnToPool(m_DepthNormalsTexture);
    m_DepthNormalsTexture = GetCameraTemporary(kDepthFormatMin24bits, GetGraphicsFormat(kRTFormatARGB32, false),
                                               "Camera DepthNormalsTexture");
    if (m_DepthNormalsTexture == nullptr)
        return;
    RenderReplacementTexture(*m_DepthNormalsTexture, *shader, "_CameraDepthNormalsTexture",
                             "_LastCameraDepthNormalsTexture", ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f),
                             kCameraEventBeforeDepthNormalsTexture, kCameraEventAfterDepthNormalsTexture, shared,
                             passContext);
}

// Renders the world texture with a shader that is looked up by name once per camera. It raises the
// depth-normals events rather than events of its own, so anything attached to those also runs
// here.
void Camera::RenderODSWorldTexture(CullResults&, SharedRenderData& shared, ShaderPassContext& passContext, uint32_t)
{
    if (!m_ODSWorldShaderSearched)
    {
        // Set before the search, so a failed lookup is neither repeated nor logged again on each
        // render.
        m_ODSWorldShaderSearched = true;
        Shader* found = FindShaderByName("Hidden/Internal-ODSWorldTexture");
        if (found == nullptr)
        {
            DebugStringToFileFormat(__FILE__, __LINE__, kLogModeError, GetInstanceID(), "%s",
                                    "Unable to find ODSWorldTexture shader");
            // With the fallback found, the pass still runs; only when this lookup fails too is the
            // texture skipped.
            found = FindShaderByName("Diffuse");
        }
        m_ODSWorldShader = found;
    }
    Shader* shader = m_ODSWorldShader;
    if (shader == nullptr)
        return;
    CameraDepthReturnToPool(m_ODSWorldTexture);
    m_ODSWorldTexture = GetCameraTemporary(kDepthFormatMin24bits, GetGraphicsFormat(kRTFormatARGBFloat, false),
                                           "Camera ODSWorldTexture");
    if (m_ODSWorldTexture == nullptr)
        return;
    // The null name means that no "last camera" global is published for this texture.
    RenderReplacementTexture(*m_ODSWorldTexture, *shader, "_CameraODSWorldTexture", nullptr,
                             ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), kCameraEventBeforeDepthNormalsTexture,
                             kCameraEventAfterDepthNormalsTexture, shared, passContext);
}

// Shared body of the depth-normals and world textures. The target must already be the active one,
// as GetCameraTemporary leaves it: the clear goes to whatever is bound, and target itself is used
// only for publishing.
void Camera::RenderReplacementTexture(RenderTexture& target, Shader& shader, const char* property,
                                      const char* lastProperty, const ColorRGBAf& clearColor, int beforeEvent,
                                      int afterEvent, SharedRenderData& shared, ShaderPassContext& passContext)
{
    GfxDevice& device = GetGfxDevice();
    device.Clear(kGfxClearAll, &clearColor, 1.0f, 0);
    MatricesSnapshot snapshot;
    GetMatricesSnapshot(snapshot);
    SetupRender(snapshot, 0);
    ExecuteCameraEvent(beforeEvent);
    RenderReplacementPassForAllNodes(shared, shader, "RenderType", snapshot.view, passContext);
    device.SetInvertProjectionMatrix(false);
    PublishCameraDepthTexture(passContext, property, &target);
    if (lastProperty != nullptr)
        PublishCameraDepthTexture(passContext, lastProperty, &target);
    ExecuteCameraEvent(afterEvent);
}

// Gives back the depth and depth-normals textures. The world texture is not included and needs
// ReleaseODSWorldTexture.
void Camera::ReleaseCameraTextures()
{
    CameraDepthReturnToPool(m_DepthTexture);
    CameraDepthReturnToPool(m_DepthNormalsTexture);
}

void Camera::ReleaseODSWorldTexture()
{
    CameraDepthReturnToPool(m_ODSWorldTexture);
}

// Kinds 2, 3 and 4 are answered from the camera itself and never reach the stack. Other values
// index the current stack's temporaries, and give null without a stack or outside its range, so
// kind -1 is harmless.
Texture* Camera::GetCameraTexture(int kind) const
{
    if (kind == 4)
        return m_DepthNormalsTexture;
    if (kind == 3)
        return m_DepthTexture;
    if (kind == 2)
        return PPtr<RenderTexture>::FromInstanceID(m_CurrentTargetTexture);
    const CameraStackRenderingState* stack = GetRenderManager().GetCurrentCameraStack();
    return stack != nullptr && kind >= 0 && kind < kCameraStackBuiltinCount ? stack->GetTemporaryBuiltin(kind) : nullptr;
}
