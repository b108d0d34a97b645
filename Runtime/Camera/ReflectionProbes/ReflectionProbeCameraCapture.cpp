#include "Runtime/Camera/ReflectionProbes/ReflectionProbeCameraCapture.h"
#include <algorithm>
#include <cmath>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ReflectionProbes/CubemapFiltering.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr uint32_t kReflectionProbeCaptureHideFlags = 61;
constexpr int kReflectionProbeCaptureCameraKind = 16;

PPtr<Camera> s_ReflectionProbeCaptureCamera;

// The background as 8 bits a channel would hold it, opaque.
ColorRGBAf ReflectionProbeCaptureBackground(const ColorRGBAf& color)
{
    auto quantise = [](float v) { return std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f; };
    return ColorRGBAf(quantise(color.r), quantise(color.g), quantise(color.b), 1.0f);
}

// Cube textures are dimension 4; a card probe's texture is 2D.
constexpr int kReflectionProbeCaptureCubeDimension = 4;

bool ReflectionProbeCaptureIsCube(const Texture& texture)
{
    return texture.GetDimension() == kReflectionProbeCaptureCubeDimension;
}

// A 2D copy with the blit; outside the engine's graphics lifetime there is no global pass
// context, and a copy needs none of its values.
void ReflectionProbeCaptureBlit(RenderTexture& source, RenderTexture& destination)
{
    ShaderPassContext local;
    ShaderPassContext* context = GetGlobalShaderPassContextPtr();
    ImageFilters::Blit(context != nullptr ? *context : local, &source, &destination);
}

// A card probe: one orthographic render looking along the probe's forward axis, framing the box
// (each side at least 0.01) from its near face to its far face, into the 2D capture texture.
void ReflectionProbeCaptureCard(Camera& camera, Transform& cameraTransform, const Transform& probeTransform,
                                const ReflectionProbe& probe, RenderTexture& target)
{
    const Vector3f box = probe.GetBoxSize();
    const float width = std::max(std::fabs(box.x), 0.01f);
    const float height = std::max(std::fabs(box.y), 0.01f);
    const float depth = std::max(std::fabs(box.z), 0.01f);
    const Quaternionf rotation = probeTransform.GetRotation();
    const Vector3f forward = RotateVectorByQuaternion(rotation, Vector3f(0.0f, 0.0f, 1.0f));
    // The camera stands back by its near plane, so that the view starts at the box's near face.
    constexpr float kNear = 0.01f;
    cameraTransform.SetPositionAndRotation(probeTransform.GetPosition() - forward * (depth * 0.5f + kNear), rotation);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(height * 0.5f);
    camera.SetAspect(width / height);
    camera.SetNear(kNear);
    camera.SetFar(depth + kNear);
    // The capture texture has no depth buffer: the view is drawn into a temporary that has one,
    // then copied.
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* view = pool != nullptr ? pool->GetTempBuffer(target.GetDataWidth(), target.GetDataHeight(),
                                                                kDepthFormatMin24bits, target.GetActualColorFormat(),
                                                                0, 1, 0)
                                          : nullptr;
    if (view == nullptr)
        TEVRA_LOG_ERROR_OBJECT(probe.GetInstanceID(), "Reflection Probe '%s' could not get a temporary render texture for its capture.",
                               probe.GetName());
    else
    {
        camera.SetTargetTexture(view);
        camera.StandaloneRenderDefault(kCameraRenderApplyViewport);
        camera.SetTargetTexture(nullptr);
        ReflectionProbeCaptureBlit(*view, target);
        pool->ReleaseTempBuffer(view);
    }
    camera.SetOrthographic(false);
    camera.ResetAspect();
}
} // namespace

ReflectionProbeCameraCapture& GetReflectionProbeCameraCapture()
{
    static ReflectionProbeCameraCapture s_Capture;
    return s_Capture;
}

Camera* GetReflectionProbeCaptureCamera()
{
    if (Camera* camera = s_ReflectionProbeCaptureCamera)
        return camera;
    GameObject* go = CreateGameObject("Reflection Probes Camera", "Transform", "Camera", nullptr);
    if (go == nullptr)
        return nullptr;
    go->SetHideFlags(kReflectionProbeCaptureHideFlags);
    Camera* camera = go->QueryComponent<Camera>();
    if (camera == nullptr)
    {
        DestroyObjectHighLevel(go);
        return nullptr;
    }
    // It renders only when a capture asks.
    camera->SetEnabled(false);
    camera->SetCameraKind(kReflectionProbeCaptureCameraKind);
    s_ReflectionProbeCaptureCamera = camera;
    return camera;
}

void ReleaseReflectionProbeCaptureCamera()
{
    Camera* camera = s_ReflectionProbeCaptureCamera;
    s_ReflectionProbeCaptureCamera = PPtr<Camera>();
    if (camera != nullptr && camera->GetGameObjectPtr() != nullptr)
        DestroyObjectHighLevel(camera->GetGameObjectPtr());
}

void ReflectionProbeCameraCapture::RenderFaces(ReflectionProbe& probe, ReflectionProbeCaptureRecord& record,
                                               int32_t faceMask)
{
    if (record.captureTexture == nullptr)
        return;
    const int32_t type = probe.GetProbeType();
    if (type != kReflectionProbeCube && type != kReflectionProbeCard)
        return;
    Camera* camera = GetReflectionProbeCaptureCamera();
    const Transform* probeTransform = probe.QueryTransform();
    if (camera == nullptr || probeTransform == nullptr)
        return;
    Transform* cameraTransform = camera->QueryTransform();
    if (cameraTransform == nullptr)
        return;
    camera->SetClearFlags(probe.GetClearFlags());
    camera->SetBackgroundColor(ReflectionProbeCaptureBackground(probe.GetBackgroundColor()));
    camera->SetCullingMask(probe.GetCullingMask());
    camera->SetOcclusionCulling(probe.GetUseOcclusionCulling());
    const GraphicsFormat format = record.captureTexture->GetActualColorFormat();
    camera->SetHDR(IsHalfFormat(format) || IsFloat32Format(format));

    // The probe's shadow distance for the capture; the quality level's afterwards.
    QualitySettings* quality = GetQualitySettingsPtr();
    const float savedShadowDistance = quality != nullptr ? quality->GetShadowDistance() : 0.0f;
    if (quality != nullptr)
        quality->SetShadowDistance(probe.GetShadowDistance());
    if (type == kReflectionProbeCard)
        ReflectionProbeCaptureCard(*camera, *cameraTransform, *probeTransform, probe, *record.captureTexture);
    else
    {
        cameraTransform->SetPositionAndRotation(probeTransform->GetPosition(), Quaternionf::identity());
        camera->SetNear(probe.GetNearClip());
        camera->SetFar(probe.GetFarClip());
        camera->RenderToCubemap(record.captureTexture, faceMask);
    }
    if (quality != nullptr)
        quality->SetShadowDistance(savedShadowDistance);
}

void ReflectionProbeCameraCapture::ConvolveMips(ReflectionProbeCaptureRecord& record, int32_t firstLevel,
                                                int32_t lastLevel, bool finalPass)
{
    // The blur runs over cube faces; a card's 2D capture keeps its mips as the device builds them.
    if (record.captureTexture == nullptr || record.scratchTexture == nullptr ||
        record.captureTexture->GetMipmapCount() <= 1 || !ReflectionProbeCaptureIsCube(*record.captureTexture))
        return;
    ConvolveCubemap(record.captureTexture, record.scratchTexture, 0, 63, firstLevel, lastLevel, finalPass);
}

void ReflectionProbeCameraCapture::CopyCapture(RenderTexture& source, RenderTexture& destination)
{
    if (ReflectionProbeCaptureIsCube(source))
    {
        // A blend all the way to the source is a plain copy.
        BlendCubemaps(&source, &source, &destination, 1.0f);
        return;
    }
    ReflectionProbeCaptureBlit(source, destination);
}
