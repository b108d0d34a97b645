/*
 * Groups cameras that draw to the same place into stacks and decides for each stack whether it
 * renders to the back buffer, to a texture or through an intermediate. Building a stack merges its
 * cameras' wishes into flags and then trims those flags to what the settings allow. The rendering
 * state takes a finished stack, picks the target type once, and its getters answer from that type
 * and from the current camera. The state also holds the intermediate and the pooled temporaries
 * until they are released. A scope object wraps all this for rendering one camera on its own, and
 * reinstates the previous stack afterwards.
 */
#include "Runtime/Camera/CameraStack.h"
#include <algorithm>
#include <cstring>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/RenderTextures/RenderTextureMap.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// The render-texture flags of a stack's intermediate (auto mips, sRGB, flip on top origin).
constexpr uint32_t kCameraStackIntermediateFlags = 134;

// Gives null when there are no graphics settings, which the callers treat as HDR being off.
const TierGraphicsSettings* CameraStackActiveTier()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    return settings != nullptr ? &settings->GetTierSettings(GetGraphicsCaps().activeTier) : nullptr;
}

bool CameraStackIsFloatFormat(GraphicsFormat format)
{
    return IsIEEE754Format(format) || IsFloat32Format(format) || IsHalfFormat(format);
}

bool CameraStackDeviceSupportsDynamicResolution()
{
    return GetGraphicsCaps().hasDynamicResolution;
}

// The result can be null: BuildCameraStacks drops such cameras, while BeginStack stores the null
// as its first or last camera.
Camera* CameraStackResolve(int32_t instanceID)
{
    PPtr<Camera> camera;
    camera.SetInstanceID(instanceID);
    return camera;
}

// The flags a camera brings into its stack.
void CameraStackAccumulate(const Camera& camera, CameraStack& stack)
{
    // The flags are only ever switched on here, so one camera that wants a feature brings it to
    // the whole stack. CameraStackFixUp does the narrowing later.
    stack.imageEffects |= camera.HasImageFilters() || camera.GetForceIntoRT();
    stack.commandBufferEffects |= camera.ImageFiltersUseCommandBuffers();
    stack.hdr |= camera.GetHDR();
    stack.msaa |= camera.GetAllowMSAA();
    stack.dynamicResolution |= camera.GetAllowDynamicResolution() && CameraStackDeviceSupportsDynamicResolution();
    stack.cameraCommandBuffers |= camera.HasAnyCommandBuffers();
    // Paths 2 and 3 both count as deferred, which later rules out MSAA for the stack.
    const int path = camera.GetActualRenderingPath();
    stack.deferred |= path == 2 || path == 3;
}

// Has to run after the last camera is accumulated, since any camera may still set deferred. A
// stack with one MSAA camera and one deferred camera ends with MSAA off. HDR survives only if the
// active tier uses it.
void CameraStackFixUp(CameraStack& stack)
{
    if (stack.deferred || GetQualityMSAASamples() <= 1)
        stack.msaa = false;
    const TierGraphicsSettings* tier = CameraStackActiveTier();
    stack.hdr = stack.hdr && tier != nullptr && tier->useHDR;
}
} // namespace

// Decides whether neighbouring cameras share a stack. Viewports are compared exactly, so even a
// tiny difference splits them. The custom buffer count is left out because it is derived from the
// colour buffers.
bool CameraTargetDescriptor::operator==(const CameraTargetDescriptor& other) const
{
    return reserved == other.reserved && stereo == other.stereo && viewport.x == other.viewport.x &&
           viewport.y == other.viewport.y && viewport.width == other.viewport.width &&
           viewport.height == other.viewport.height && targetTexture == other.targetTexture &&
           std::equal(colorBuffers, colorBuffers + 8, other.colorBuffers) && depthBuffer == other.depthBuffer;
}

CameraTargetDescriptor DescribeCameraTarget(const Camera& camera)
{
    CameraTargetDescriptor descriptor;
    descriptor.viewport = camera.GetNormalizedViewportRect();
    descriptor.targetTexture = dynamic_cast<RenderTexture*>(camera.GetTargetTexture());
    RenderSurfaceBase* backBuffer = IsGfxDevice() ? GetGfxDevice().GetBackBufferColorSurface() : nullptr;
    if (camera.HasExplicitTargetBuffers())
    {
        // Walks all eight slots, not just the camera's own count, so that unused ones hold null
        // and the comparison covers defined values.
        for (int i = 0; i < 8; ++i)
        {
            descriptor.colorBuffers[i] = i < camera.GetTargetColorBufferCount() ? camera.GetTargetColorBuffer(i) : nullptr;
            // Only real off-screen buffers count: the back buffer, another buffer and a null give
            // a count of 1. ChooseTargetType relies on this to tell custom buffers from the
            // screen.
            if (descriptor.colorBuffers[i] != nullptr && descriptor.colorBuffers[i] != backBuffer)
                ++descriptor.customColorBufferCount;
        }
        descriptor.depthBuffer = camera.GetTargetDepthBuffer();
    }
    // No VR device: cameras never render in stereo.
    descriptor.stereo = false;
    descriptor.stereoMode = 0;
    return descriptor;
}

// Only neighbours are merged and the caller's order is kept: targets A, A, B, A give indices 0, 0,
// 1, 2 and so three stacks. Missing and disabled cameras are dropped first, so they cannot split a
// run. With no cameras left the result is empty.
void BuildCameraStacks(const dynamic_array<int32_t>& cameraIDs, dynamic_array<CameraStack>& stacks)
{
    dynamic_array<Camera*> cameras(kMemTempAlloc);
    for (int32_t id : cameraIDs)
    {
        Camera* camera = CameraStackResolve(id);
        if (camera != nullptr && camera->GetEnabled())
            cameras.push_back(camera);
    }
    dynamic_array<CameraTargetDescriptor> descriptors(kMemTempAlloc);
    dynamic_array<int> indices(kMemTempAlloc);
    int count = 0;
    for (size_t i = 0; i < cameras.size(); ++i)
    {
        descriptors.push_back(DescribeCameraTarget(*cameras[i]));
        // The test for the first camera comes first because there is no earlier descriptor to
        // compare with.
        if (i == 0 || descriptors[i] != descriptors[i - 1])
            ++count;
        indices.push_back(count - 1);
    }
    stacks.resize_initialized(size_t(count));
    // The array comes from the caller and may hold old stacks, whose cameras and flags would
    // otherwise mix with the new ones.
    for (CameraStack& stack : stacks)
        stack = CameraStack();
    for (size_t i = 0; i < cameras.size(); ++i)
    {
        CameraStack& stack = stacks[size_t(indices[i])];
        stack.cameras.push_back(cameras[i]->GetInstanceID());
        CameraStackAccumulate(*cameras[i], stack);
        stack.descriptor = descriptors[i];
    }
    for (CameraStack& stack : stacks)
        CameraStackFixUp(stack);
}

CameraStackRenderingState::~CameraStackRenderingState()
{
    ReleaseTemporaries();
}

void CameraStackRenderingState::Reset()
{
    ReleaseTemporaries();
    m_TargetType = kCameraStackTargetIntermediate;
    m_CurrentCamera = m_FirstCamera = m_LastCamera = nullptr;
    m_Descriptor = CameraTargetDescriptor();
    m_CurrentEye = 0;
    m_ImageEffects = m_CommandBufferEffects = m_HDR = m_Deferred = m_MSAA = m_DynamicResolution = false;
    m_FirstStack = m_CameraCommandBuffers = false;
}

// Copies the stack's flags and picks the target type, but does not set the current camera, on
// which several getters depend. Temporaries from an earlier stack are not released here, so
// release them first or the old intermediate will be reused.
void CameraStackRenderingState::BeginStack(const CameraStack& stack, bool firstStack)
{
    m_ImageEffects = stack.imageEffects;
    m_CommandBufferEffects = stack.commandBufferEffects;
    m_HDR = stack.hdr;
    m_Deferred = stack.deferred;
    m_MSAA = stack.msaa;
    m_DynamicResolution = stack.dynamicResolution;
    m_CameraCommandBuffers = stack.cameraCommandBuffers;
    m_Descriptor = stack.descriptor;
    m_FirstStack = firstStack;
    m_FirstCamera = stack.cameras.empty() ? nullptr : CameraStackResolve(stack.cameras.front());
    m_LastCamera = stack.cameras.empty() ? nullptr : CameraStackResolve(stack.cameras.back());
    // Comes last because the choice reads the flags and the descriptor copied above.
    ChooseTargetType();
}

// Builds a stack of one through the same accumulate and fix-up steps as BuildCameraStacks, so a
// lone camera follows the same rules. It is the first, last and current camera at once.
void CameraStackRenderingState::BeginSingleCamera(Camera& camera)
{
    CameraStack stack;
    stack.cameras.push_back(camera.GetInstanceID());
    CameraStackAccumulate(camera, stack);
    stack.descriptor = DescribeCameraTarget(camera);
    CameraStackFixUp(stack);
    BeginStack(stack, false);
    m_CurrentCamera = &camera;
}

void CameraStackRenderingState::EndStack()
{
    // A VR device would hear of the finished stack; there is none.
}

// Can be called repeatedly, since the slots are nulled and the intermediate is released only while
// allocated. The scope's destructor relies on this: it calls here, and the state's own destructor
// then does so again.
void CameraStackRenderingState::ReleaseTemporaries()
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    for (RenderTexture*& texture : m_Builtins)
    {
        if (texture != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(texture);
        texture = nullptr;
    }
    if (m_Intermediate.IsAllocated())
        m_Intermediate.Release();
}

void CameraStackRenderingState::ChooseTargetType()
{
    if (RenderTexture* target = m_Descriptor.targetTexture)
    {
        const GraphicsFormat format = target->GetActualColorFormat();
        // An HDR stack needs an intermediate if its target is neither a float nor a depth format,
        // as the target could not hold the range. Deferred rendering needs one if the target is
        // multisampled. Otherwise the cameras draw straight into the texture.
        if (m_CommandBufferEffects || (m_HDR && !CameraStackIsFloatFormat(format) && !IsDepthFormat(format)) ||
            (m_Deferred && target->GetRenderTextureDesc().antiAliasing > 1))
            m_TargetType = kCameraStackTargetIntermediate;
        else
            m_TargetType = kCameraStackTargetTexture;
        return;
    }
    if (!m_Deferred && m_Descriptor.customColorBufferCount > 0)
    {
        m_TargetType = kCameraStackTargetTexture;
        return;
    }
    // With quality at 4 samples and no camera allowing MSAA, the last branch picks the
    // intermediate, which GetOrCreateTarget then makes with a single sample. If quality gives 1
    // sample and no feature needs an intermediate, the back buffer is used directly.
    if (m_ImageEffects || m_HDR || m_Deferred || m_DynamicResolution)
        m_TargetType = kCameraStackTargetIntermediate;
    else if (m_MSAA || GetQualityMSAASamples() == 1)
        m_TargetType = kCameraStackTargetBackBuffer;
    else
        m_TargetType = kCameraStackTargetIntermediate;
}

// True only for the first camera on an intermediate, and only if it clears depth alone or nothing,
// which would leave the old colour in place. Later cameras must keep what the earlier ones drew.
bool CameraStackRenderingState::NeedsIntermediateClear() const
{
    if (m_TargetType == kCameraStackTargetTexture || m_TargetType == kCameraStackTargetBackBuffer)
        return false;
    if (m_CurrentCamera == nullptr || m_CurrentCamera != m_FirstCamera)
        return false;
    const uint32_t clear = m_CurrentCamera->GetClearFlags();
    return clear == Camera::kDepthOnly || clear == Camera::kDontClear;
}

// The first of target texture, colour buffer 0 and depth buffer that exists settles the answer,
// even when it says no. The stack's own flag counts only when there is none of them.
bool CameraStackRenderingState::UsesDynamicScale() const
{
    if (m_Descriptor.targetTexture != nullptr)
        return m_Descriptor.targetTexture->IsDynamicallyScalable();
    if (m_Descriptor.colorBuffers[0] != nullptr)
        return (m_Descriptor.colorBuffers[0]->flags & kSurfaceCreateDynamicScale) != 0;
    if (m_Descriptor.depthBuffer != nullptr)
        return (m_Descriptor.depthBuffer->flags & kSurfaceCreateDynamicScale) != 0;
    return m_DynamicResolution;
}

RenderTexture* CameraStackRenderingState::GetTarget(bool forSource) const
{
    switch (m_TargetType)
    {
        case kCameraStackTargetBackBuffer:
            return nullptr;
        case kCameraStackTargetTexture:
            if (m_Descriptor.targetTexture != nullptr)
                return m_Descriptor.targetTexture;
            if (IsLastCamera() || m_CurrentCamera == nullptr || !m_CurrentCamera->HasExplicitTargetBuffers())
                return nullptr;
            return RenderTextureMap::Query(m_CurrentCamera->GetTargetColorBuffer(0));
        case kCameraStackTargetIntermediate:
            // The last camera writes to its own target but still reads the intermediate. In a
            // stack of A then B, A gets the intermediate both ways, while B gets it only as a
            // source.
            if (!forSource && IsLastCamera())
                return dynamic_cast<RenderTexture*>(m_LastCamera->GetTargetTexture());
            return GetIntermediate();
        default:
            TEVRA_LOG_ERROR("Unknown camera stack stereo target type: %d.", m_TargetType);
            return nullptr;
    }
}

// Does not allocate, so it gives null until GetOrCreateTarget has run for this stack.
RenderTexture* CameraStackRenderingState::GetIntermediate() const
{
    return m_Intermediate.IsAllocated() ? m_Intermediate.GetEyeTexture(m_CurrentEye) : nullptr;
}

// Creates the intermediate on first use and hands the same one to later calls until it is
// released. A null result is normal for the back buffer and for cameras with custom buffers and no
// target texture.
RenderTexture* CameraStackRenderingState::GetOrCreateTarget()
{
    switch (m_TargetType)
    {
        case kCameraStackTargetTexture:
            return m_Descriptor.targetTexture;
        case kCameraStackTargetBackBuffer:
            return nullptr;
        case kCameraStackTargetIntermediate:
            break;
        default:
            TEVRA_LOG_ERROR("Unknown camera stack stereo target type: %d.", m_TargetType);
            return nullptr;
    }
    if (!m_Intermediate.IsAllocated())
    {
        RenderTextureDesc desc;
        desc.width = -1;
        desc.height = -1;
        desc.antiAliasing = m_MSAA ? GetQualityMSAASamples() : 1;
        desc.volumeDepth = 1;
        desc.mipCount = 1;
        // The last argument skips the 10-bit formats, so a stack without HDR gets the default LDR
        // format.
        desc.colorFormat = GetCameraTargetColorFormat(m_HDR, m_Deferred, true);
        desc.depthFormat = kDepthFormatMin24bits;
        desc.dimension = 2;
        desc.flags = kCameraStackIntermediateFlags | (UsesDynamicScale() ? kRTFlagDynamicallyScalable : 0u);
        m_Intermediate.Allocate(desc, kStereoUsageNone);
    }
    return m_Intermediate.GetEyeTexture(m_CurrentEye);
}

// Looks past the intermediate to the current camera's own target texture, whichever place the
// camera has in the stack.
RenderTexture* CameraStackRenderingState::GetFinalTarget() const
{
    if (m_TargetType == kCameraStackTargetBackBuffer)
        return nullptr;
    if (m_TargetType == kCameraStackTargetIntermediate || m_TargetType == kCameraStackTargetTexture)
        return m_CurrentCamera != nullptr ? dynamic_cast<RenderTexture*>(m_CurrentCamera->GetTargetTexture()) : nullptr;
    TEVRA_LOG_ERROR("Unknown camera stack stereo target type: %d.", m_TargetType);
    return nullptr;
}

// Type 1 stands for whatever is active now and is neither stored nor released here. Other types
// are kept one per slot, so a second request returns the first texture even if its size or format
// differs.
RenderTexture* CameraStackRenderingState::CreateTemporaryBuiltin(int type, int width, int height, uint32_t depthKind,
                                                                 GraphicsFormat colorFormat, uint32_t tempFlags,
                                                                 int samples)
{
    if (type == 1)
        return RenderTexture::GetActive(0);
    if (type < 0 || type >= kCameraStackBuiltinCount)
    {
        TEVRA_LOG_ERROR("Temporary builtin render texture type %i is out of range", type);
        return nullptr;
    }
    if (m_Builtins[type] != nullptr)
        return m_Builtins[type];
    if (UsesDynamicScale())
        tempFlags |= kTempFlagDynamicallyScalable;
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* texture =
        pool != nullptr ? pool->GetTempBuffer(width, height, 1, depthKind, colorFormat, tempFlags, samples, 0) : nullptr;
    if (texture == nullptr)
        TEVRA_LOG_WARNING("Failed to create temporary builtin render texture (type %i size %ix%i color format %i depth "
                          "format %i)",
                          type, width, height, int(colorFormat), int(depthKind));
    // A failed request stores null, so the next call for this type tries the pool again.
    m_Builtins[type] = texture;
    return texture;
}

RenderTexture* CameraStackRenderingState::GetTemporaryBuiltin(int type) const
{
    if (type == 1)
        return RenderTexture::GetActive(0);
    return type >= 0 && type < kCameraStackBuiltinCount ? m_Builtins[type] : nullptr;
}

// Saves the manager's stack and camera before installing its own, so scopes nest if they end in
// reverse order. The manager receives a pointer to a member, which is valid only while the scope
// lives. The camera's target has to be set beforehand.
CameraStackScope::CameraStackScope(Camera& camera)
{
    RenderManager& manager = GetRenderManager();
    m_SavedState = manager.GetCurrentCameraStack();
    m_SavedCamera = manager.GetCurrentCameraInstanceID();
    m_State.BeginSingleCamera(camera);
    manager.SetCurrentCameraStack(&m_State);
}

CameraStackScope::~CameraStackScope()
{
    m_State.ReleaseTemporaries();
    // The manager is looked up again and may be gone, in which case there is nothing to reinstate.
    // The temporaries have been released either way.
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        manager->SetCurrentCameraStack(m_SavedState);
        manager->SetCurrentCameraInstanceID(m_SavedCamera);
    }
}

// HDR needs the tier, the caller's flag and a device that is not OpenGL ES 2.0 with deferred. If
// mode 2 is set but RG11B10 cannot be blended to, RGBA16 is tried next, and after that the LDR
// formats.
GraphicsFormat GetCameraTargetColorFormat(bool hdr, bool deferred, bool skipLdrFallbacks)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const auto supported = [&](GraphicsFormat format) {
        return caps.IsFormatSupported(format, kUsageBlend, GraphicsCaps::kFallbackNotAllowed);
    };
    const TierGraphicsSettings* tier = CameraStackActiveTier();
    const bool gles2 = IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererOpenGLES20;
    if (tier != nullptr && tier->useHDR && hdr && !(gles2 && deferred))
    {
        if (tier->hdrMode == 1 && supported(kFormatRGBA16_SFloat))
            return kFormatRGBA16_SFloat;
        if (tier->hdrMode == 2 && supported(kFormatRG11B10_UFloat))
            return kFormatRG11B10_UFloat;
        if (supported(kFormatRGBA16_SFloat))
            return kFormatRGBA16_SFloat;
    }
    if (!skipLdrFallbacks)
    {
        if (supported(kFormatRGB10A2_UNorm))
            return kFormatRGB10A2_UNorm;
        if (supported(kFormatBGR10A2_UNorm))
            return kFormatBGR10A2_UNorm;
    }
    return caps.GetDefaultGraphicsFormat(kDefaultFormatLDR);
}

// Stays within 1 to 8, so callers can compare with 1 to mean no multisampling. A setting of 0,
// missing settings or a device without multisampling all give 1.
int GetQualityMSAASamples()
{
    if (!GetGraphicsCaps().hasMultiSample)
        return 1;
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int samples = quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
    return std::clamp(samples, 1, 8);
}
