/*
 * Renders reflection probe faces with one hidden camera shared by all captures, and passes the mip
 * filtering and copying on to the cubemap functions. RenderFaces gets the camera, creating it if
 * needed, loads the probe's settings into it and renders the chosen faces into the record's
 * capture texture. ConvolveMips then filters that texture with the record's scratch texture, so it
 * belongs after the faces have been rendered.
 */
#include "Runtime/Camera/ReflectionProbeCameraCapture.h"
#include <algorithm>
#include <cmath>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CubemapFiltering.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr uint32_t kReflectionProbeCaptureHideFlags = 61;
constexpr int kReflectionProbeCaptureCameraKind = 16;

PPtr<Camera> s_ReflectionProbeCaptureCamera;

// The background as 8 bits a channel would hold it, opaque.
ColorRGBAf ReflectionProbeCaptureBackground(const ColorRGBAf& color)
{
    // Values are clamped first, so 3.0 becomes 1. An input of 0.5 scales to 127.5, rounds to 128
    // and comes back as about 0.502.
    auto quantise = [](float v) { return std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f; };
    return ColorRGBAf(quantise(color.r), quantise(color.g), quantise(color.b), 1.0f);
}
} // namespace

ReflectionProbeCameraCapture& GetReflectionProbeCameraCapture()
{
    static ReflectionProbeCameraCapture s_Capture;
    return s_Capture;
}

Camera* GetReflectionProbeCaptureCamera()
{
    // Tested on each call, so a handle that no longer resolves leads to a new camera.
    if (Camera* camera = s_ReflectionProbeCaptureCamera)
        return camera;
    GameObject* go = CreateGameObject("Reflection Probes Camera", "Transform", "Camera", nullptr);
    if (go == nullptr)
        return nullptr;
    go->SetHideFlags(kReflectionProbeCaptureHideFlags);
    Camera* camera = go->QueryComponent<Camera>();
    if (camera == nullptr)
    {
        // The object is destroyed here because the handle has not been stored yet and nothing else
        // would find it again.
        DestroyObjectHighLevel(go);
        return nullptr;
    }
    // It renders only when a capture asks.
    camera->SetEnabled(false);
    camera->SetCameraKind(kReflectionProbeCaptureCameraKind);
    // Stored only once the camera is fully set up, so a failed attempt leaves the handle empty and
    // the next call tries again.
    s_ReflectionProbeCaptureCamera = camera;
    return camera;
}

void ReleaseReflectionProbeCaptureCamera()
{
    Camera* camera = s_ReflectionProbeCaptureCamera;
    // The handle is emptied before the object is destroyed, so a later request creates a new
    // camera.
    s_ReflectionProbeCaptureCamera = PPtr<Camera>();
    if (camera != nullptr && camera->GetGameObjectPtr() != nullptr)
        DestroyObjectHighLevel(camera->GetGameObjectPtr());
}

void ReflectionProbeCameraCapture::RenderFaces(ReflectionProbe& probe, ReflectionProbeCaptureRecord& record,
                                               int32_t faceMask)
{
    if (record.captureTexture == nullptr)
        return;
    // Card probes are not captured (their orthographic render is not built).
    if (probe.GetProbeType() != kReflectionProbeCube)
        return;
    // Fetched after the checks above, so a probe that cannot be captured does not cause the camera
    // to be created.
    Camera* camera = GetReflectionProbeCaptureCamera();
    const Transform* probeTransform = probe.QueryTransform();
    if (camera == nullptr || probeTransform == nullptr)
        return;
    Transform* cameraTransform = camera->QueryTransform();
    if (cameraTransform == nullptr)
        return;
    // Only the probe's position is used. The identity rotation keeps the cube faces aligned with
    // the world axes however the probe is turned. The settings below are written for each capture,
    // because the camera still holds those of the previous probe.
    cameraTransform->SetPositionAndRotation(probeTransform->GetPosition(), Quaternionf::identity());
    camera->SetNear(probe.GetNearClip());
    camera->SetFar(probe.GetFarClip());
    camera->SetClearFlags(probe.GetClearFlags());
    camera->SetBackgroundColor(ReflectionProbeCaptureBackground(probe.GetBackgroundColor()));
    camera->SetCullingMask(probe.GetCullingMask());
    camera->SetOcclusionCulling(probe.GetUseOcclusionCulling());
    // HDR follows the format the texture really has: on for half and 32-bit float formats, off for
    // others.
    const GraphicsFormat format = record.captureTexture->GetActualColorFormat();
    camera->SetHDR(IsHalfFormat(format) || IsFloat32Format(format));

    // The probe's shadow distance for the capture; the quality level's afterwards.
    QualitySettings* quality = GetQualitySettingsPtr();
    // The shadow distance is a global quality setting, so it must be put back after the render or
    // other cameras would use the probe's value.
    const float savedShadowDistance = quality != nullptr ? quality->GetShadowDistance() : 0.0f;
    if (quality != nullptr)
        quality->SetShadowDistance(probe.GetShadowDistance());
    camera->RenderToCubemap(record.captureTexture, faceMask);
    if (quality != nullptr)
        quality->SetShadowDistance(savedShadowDistance);
}

void ReflectionProbeCameraCapture::ConvolveMips(ReflectionProbeCaptureRecord& record, int32_t firstLevel,
                                                int32_t lastLevel, bool finalPass)
{
    if (record.captureTexture == nullptr || record.scratchTexture == nullptr ||
        record.captureTexture->GetMipmapCount() <= 1)
        return;
    // The mask 63 has its six low bits set, so all faces are filtered at once, even when
    // RenderFaces was given fewer.
    ConvolveCubemap(record.captureTexture, record.scratchTexture, 0, 63, firstLevel, lastLevel, finalPass);
}

void ReflectionProbeCameraCapture::CopyCapture(RenderTexture& source, RenderTexture& destination)
{
    // A blend all the way to the source is a plain copy.
    BlendCubemaps(&source, &source, &destination, 1.0f);
}
