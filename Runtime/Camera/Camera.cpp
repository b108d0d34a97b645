#include "Runtime/Camera/Camera.h"
#include <algorithm>
#include <cmath>
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int16_t kStoredVersion = 2;
constexpr uint32_t kMetaVectorNode = 0x200000;
constexpr uint32_t kMetaDebugOnly = 0x800000;
constexpr float kMinFov = 0.00001f;
constexpr float kMaxFov = 179.0f;
constexpr float kUnprojectDepth = 0.95f;

// A layer mask as stored: one unsigned int "m_Bits".
struct StoredBitField
{
    uint32_t& bits;
    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(bits, "m_Bits", 0x400001u);
    }
};

Rectf RoundToPixels(const Rectf& rect)
{
    const float x = std::round(rect.x);
    const float y = std::round(rect.y);
    return Rectf(x, y, std::round(rect.x + rect.width) - x, std::round(rect.y + rect.height) - y);
}

Vector3f Normalized(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 1e-5f ? Vector3f(v.x / length, v.y / length, v.z / length) : Vector3f(0.0f, 0.0f, 0.0f);
}

// The clip-space point (x, y, z, 1) through the matrix with the projective divide; false when w
// is too small to divide by.
bool Unproject(const Matrix4x4f& m, float x, float y, float z, Vector3f& out)
{
    const float w = m[3] * x + m[7] * y + m[11] * z + m[15];
    if (std::fabs(w) <= 1e-7f)
        return false;
    out = Vector3f((m[0] * x + m[4] * y + m[8] * z + m[12]) / w, (m[1] * x + m[5] * y + m[9] * z + m[13]) / w,
                   (m[2] * x + m[6] * y + m[10] * z + m[14]) / w);
    return true;
}
dynamic_array<Camera*>& AllCameras()
{
    static dynamic_array<Camera*> cameras(kMemCamera);
    return cameras;
}

// Cameras holding explicit target buffers, enabled or not: those a destroyed surface may leave
// pointing at freed records. Main thread, like the buffers' setter.
dynamic_array<Camera*>& TargetBufferCameras()
{
    static dynamic_array<Camera*> cameras(kMemCamera);
    return cameras;
}

void EraseCamera(dynamic_array<Camera*>& cameras, const Camera* camera)
{
    for (size_t i = 0; i < cameras.size(); ++i)
    {
        if (cameras[i] == camera)
        {
            cameras.erase(cameras.begin() + static_cast<ptrdiff_t>(i));
            return;
        }
    }
}
} // namespace

const dynamic_array<Camera*>& Camera::GetAllCameras()
{
    return AllCameras();
}

Camera::Camera(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_ClearFlags(0), m_BackGroundColor(0.0f, 0.0f, 0.0f, 0.0f), m_ProjectionMatrixMode(1),
      m_GateFitMode(2), m_SensorSize(36.0f, 24.0f), m_LensShift(0.0f, 0.0f), m_FocalLength(50.0f),
      m_NormalizedViewPortRect(0.0f, 0.0f, 0.0f, 0.0f), m_NearClip(0.0f), m_FarClip(0.0f), m_FieldOfView(0.0f),
      m_Orthographic(false), m_OrthographicSize(0.0f), m_Depth(0.0f), m_CullingMask(~0u), m_EventMask(~0u),
      m_RenderingPath(0), m_TargetDisplay(0), m_TargetEye(3), m_HDR(true), m_AllowMSAA(true),
      m_AllowDynamicResolution(false), m_ForceIntoRT(false), m_OcclusionCulling(true), m_StereoConvergence(10.0f),
      m_StereoSeparation(0.022f), m_Aspect(1.0f), m_ImplicitAspect(true)
{
}

// The list is the main thread's: a camera joins it when it is added to the managers and leaves
// it when it is removed or cleaned up for destruction, never from its constructor or destructor,
// which run on the loading and batch-deletion threads.
Camera::~Camera() = default;

void Camera::LeaveCameraList()
{
    EraseCamera(AllCameras(), this);
}

void Camera::LeaveTargetBufferList()
{
    EraseCamera(TargetBufferCameras(), this);
}

void Camera::CleanupBeforeDestroy()
{
    LeaveCameraList();
    ResetTargetBuffers();
    Super::CleanupBeforeDestroy();
}

void Camera::Reset()
{
    Super::Reset();
    m_SensorSize = Vector2f(36.0f, 24.0f);
    m_LensShift = Vector2f(0.0f, 0.0f);
    m_FocalLength = 50.0f;
    m_GateFitMode = 2;
    m_FieldOfView = 60.0f;
    m_TargetTexture = PPtr<Texture>();
    m_TargetDisplay = 0;
    m_TargetEye = 3;
    m_ClearFlags = kSkybox;
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f);
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_CullingMask = ~0u;
    m_Depth = 0.0f;
    m_OrthographicSize = 5.0f;
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_RenderingPath = -1;
    m_Aspect = 1.0f;
    m_ProjectionMatrixMode = 1;
    m_Orthographic = false;
    m_HDR = true;
    m_AllowMSAA = true;
    m_AllowDynamicResolution = false;
    m_ForceIntoRT = false;
}

void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, -1, 3);
    if (!m_Orthographic && !(m_NearClip >= 0.01f))
        m_NearClip = 0.01f;
    if (!(m_FarClip >= m_NearClip + 0.01f))
        m_FarClip = m_NearClip + 0.01f;
    if (m_Orthographic)
        m_ProjectionMatrixMode = 1;
    m_FieldOfView = std::isnan(m_FieldOfView) ? 60.0f : std::clamp(m_FieldOfView, kMinFov, kMaxFov);
}

void Camera::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_ImplicitAspect)
        ResetAspect();
}

// The render manager's camera lists come with the render loops; until then nothing draws, and a
// camera only settles its aspect when it starts taking part.
void Camera::AddToManager()
{
    AllCameras().push_back(this);
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::RemoveFromManager()
{
    LeaveCameraList();
}

void Camera::SetNear(float value)
{
    m_NearClip = value;
}

void Camera::SetFar(float value)
{
    m_FarClip = value;
}

void Camera::SetFov(float value)
{
    if (std::isnan(value))
        return;
    m_FieldOfView = std::clamp(value, kMinFov, kMaxFov);
}

void Camera::SetOrthographicSize(float value)
{
    m_OrthographicSize = value;
}

void Camera::SetOrthographic(bool value)
{
    if (value == m_Orthographic)
        return;
    m_ProjectionMatrixMode = 1;
    m_Orthographic = value;
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    if (m_ImplicitAspect)
        ResetAspect();
}

Texture* Camera::GetTargetTexture() const
{
    return m_TargetTexture;
}

void Camera::SetTargetTexture(Texture* texture)
{
    m_TargetTexture = texture;
}

void Camera::SetTargetBuffers(int colorCount, RenderSurfaceBase* const* colorSurfaces, RenderSurfaceBase* depthSurface)
{
    FAIL_IF(colorCount < 1 || colorCount > 8, "Camera.SetTargetBuffers: %d colour buffers (1 to 8 are possible)",
            colorCount);
    FAIL_IF(colorSurfaces == nullptr, "Camera.SetTargetBuffers: no colour buffers given");
    for (int i = 0; i < 8; ++i)
        m_TargetColorBuffers[i] = i < colorCount ? colorSurfaces[i] : nullptr;
    m_TargetColorBufferCount = colorCount;
    m_TargetDepthBuffer = depthSurface;
    if (!m_ExplicitTargetBuffers)
        TargetBufferCameras().push_back(this);
    m_ExplicitTargetBuffers = true;
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::ResetTargetBuffers()
{
    for (RenderSurfaceBase*& surface : m_TargetColorBuffers)
        surface = nullptr;
    m_TargetDepthBuffer = nullptr;
    m_TargetColorBufferCount = 1;
    if (m_ExplicitTargetBuffers)
        LeaveTargetBufferList();
    m_ExplicitTargetBuffers = false;
}

RenderSurfaceBase* Camera::GetTargetColorBuffer(int index) const
{
    return index >= 0 && index < 8 ? m_TargetColorBuffers[index] : nullptr;
}

bool Camera::UsesTargetBuffer(const RenderSurfaceBase* surface) const
{
    if (surface == nullptr)
        return false;
    if (surface == m_TargetDepthBuffer)
        return true;
    for (int i = 0; i < m_TargetColorBufferCount; ++i)
        if (m_TargetColorBuffers[i] == surface)
            return true;
    return false;
}

void Camera::OnRenderSurfacesDestroyed(RenderSurfaceBase* const* surfaces, int surfaceCount, int32_t textureInstanceID)
{
    // A copy: dropping the buffers takes the camera out of the list being walked.
    dynamic_array<Camera*> cameras(TargetBufferCameras(), kMemTempAlloc);
    for (Camera* camera : cameras)
    {
        bool usesSurface = false;
        for (int i = 0; i < surfaceCount; ++i)
            usesSurface = usesSurface || camera->UsesTargetBuffer(surfaces[i]);
        const bool ownTexture = textureInstanceID != 0 && camera->GetTargetTextureInstanceID() == textureInstanceID;
        if (!usesSurface && !ownTexture)
            continue;
        camera->ResetTargetBuffers();
        if (usesSurface && camera->IsAddedToManager() && camera->GetTargetTextureInstanceID() == 0)
            DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, camera->GetInstanceID(),
                                    "Releasing a render texture which is being used as a camera target (via "
                                    "Camera.SetTargetBuffers) for camera with name '%s'.",
                                    camera->GetName());
    }
}

void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    m_ImplicitAspect = false;
}

void Camera::ResetAspect()
{
    const Rectf viewport = GetScreenViewportRect();
    m_Aspect = viewport.height != 0.0f ? viewport.width / viewport.height : 1.0f;
    m_ImplicitAspect = true;
}

float Camera::GetAspect() const
{
    if (!m_ImplicitAspect)
        return m_Aspect;
    // The screen may have changed size since the aspect was settled.
    const Rectf viewport = GetScreenViewportRect();
    return viewport.height != 0.0f ? viewport.width / viewport.height : 1.0f;
}

Rectf Camera::GetScreenViewportRect() const
{
    float width = 0.0f;
    float height = 0.0f;
    if (const Texture* target = m_TargetTexture)
    {
        width = static_cast<float>(target->GetDataWidth());
        height = static_cast<float>(target->GetDataHeight());
    }
    else if (const ScreenManager* screen = GetScreenManagerPtr())
    {
        width = static_cast<float>(screen->GetWidth());
        height = static_cast<float>(screen->GetHeight());
    }
    const Rectf& n = m_NormalizedViewPortRect;
    const float xMin = std::clamp(width * n.x, 0.0f, width);
    const float yMin = std::clamp(height * n.y, 0.0f, height);
    const float xMax = std::clamp(width * (n.x + n.width), 0.0f, width);
    const float yMax = std::clamp(height * (n.y + n.height), 0.0f, height);
    return Rectf(xMin, yMin, std::max(0.0f, xMax - xMin), std::max(0.0f, yMax - yMin));
}

Rectf Camera::GetPixelRect() const
{
    return RoundToPixels(GetScreenViewportRect());
}

Matrix4x4f Camera::GetWorldToCameraMatrix() const
{
    Vector3f position(0.0f, 0.0f, 0.0f);
    Quaternionf rotation = Quaternionf::identity();
    if (const Transform* transform = QueryComponent<Transform>())
        transform->GetPositionAndRotation(position, rotation);
    Matrix4x4f view;
    view.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f inverse;
    inverse.SetTRInverse(position, rotation);
    return view * inverse;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    Matrix4x4f result;
    GetWorldToCameraMatrix().Invert_Full(result);
    return result;
}

Matrix4x4f Camera::GetProjectionMatrix() const
{
    Matrix4x4f projection;
    const float aspect = GetAspect();
    if (m_Orthographic)
        projection.SetOrtho(-m_OrthographicSize * aspect, m_OrthographicSize * aspect, -m_OrthographicSize,
                            m_OrthographicSize, m_NearClip, m_FarClip);
    else
        projection.SetPerspective(m_FieldOfView, aspect, m_NearClip, m_FarClip);
    return projection;
}

Matrix4x4f Camera::GetWorldToClipMatrix() const
{
    return GetProjectionMatrix() * GetWorldToCameraMatrix();
}

Vector3f Camera::GetCameraPosition() const
{
    const Transform* transform = QueryComponent<Transform>();
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

bool Camera::UnprojectScreenPoint(const Vector3f& screen, const Rectf& pixels, Vector3f& world) const
{
    Matrix4x4f clipToWorld;
    if (pixels.width == 0.0f || pixels.height == 0.0f || !GetWorldToClipMatrix().Invert_Full(clipToWorld))
        return false;
    const float clipX = 2.0f * (screen.x - pixels.x) / pixels.width - 1.0f;
    const float clipY = 2.0f * (screen.y - pixels.y) / pixels.height - 1.0f;
    Vector3f onRay;
    if (!Unproject(clipToWorld, clipX, clipY, kUnprojectDepth, onRay))
        return false;
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Vector3f eye = cameraToWorld.GetPosition();
    const Vector3f forward = Normalized(Vector3f(-cameraToWorld[8], -cameraToWorld[9], -cameraToWorld[10]));
    const Vector3f toPoint(onRay.x - eye.x, onRay.y - eye.y, onRay.z - eye.z);
    const float distance = Dot(toPoint, forward);
    if (std::fabs(distance) < 1e-6f)
        return false;
    const bool orthographic =
        clipToWorld[3] == 0.0f && clipToWorld[7] == 0.0f && clipToWorld[11] == 0.0f && clipToWorld[15] == 1.0f;
    if (orthographic)
    {
        const float along = screen.z - distance;
        world = Vector3f(onRay.x + forward.x * along, onRay.y + forward.y * along, onRay.z + forward.z * along);
    }
    else
    {
        const float scale = screen.z / distance;
        world = Vector3f(eye.x + toPoint.x * scale, eye.y + toPoint.y * scale, eye.z + toPoint.z * scale);
    }
    return true;
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& screen) const
{
    const Rectf pixels = GetPixelRect();
    Vector3f world;
    if (UnprojectScreenPoint(screen, pixels, world))
        return world;
    TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                           "Screen position out of view frustum (screen pos %f, %f, %f) (Camera rect %d %d %d %d)",
                           screen.x, screen.y, screen.z, static_cast<int>(pixels.x), static_cast<int>(pixels.y),
                           static_cast<int>(pixels.width), static_cast<int>(pixels.height));
    return Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& world) const
{
    const Rectf pixels = GetPixelRect();
    const Matrix4x4f clip = GetWorldToClipMatrix();
    const float x = clip[0] * world.x + clip[4] * world.y + clip[8] * world.z + clip[12];
    const float y = clip[1] * world.x + clip[5] * world.y + clip[9] * world.z + clip[13];
    const float w = clip[3] * world.x + clip[7] * world.y + clip[11] * world.z + clip[15];
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Vector3f eye = cameraToWorld.GetPosition();
    const Vector3f forward = Normalized(Vector3f(-cameraToWorld[8], -cameraToWorld[9], -cameraToWorld[10]));
    const float depth = Dot(Vector3f(world.x - eye.x, world.y - eye.y, world.z - eye.z), forward);
    return Vector3f(pixels.x + (x / w + 1.0f) * 0.5f * pixels.width,
                    pixels.y + (y / w + 1.0f) * 0.5f * pixels.height, depth);
}

void Camera::ScreenPointToRay(const Vector2f& screen, Vector3f& origin, Vector3f& direction) const
{
    const Rectf pixels = GetPixelRect();
    Vector3f start;
    Vector3f far;
    const bool found = UnprojectScreenPoint(Vector3f(screen.x, screen.y, m_NearClip), pixels, start) &&
                       (m_Orthographic || UnprojectScreenPoint(Vector3f(screen.x, screen.y, m_NearClip + 1000.0f),
                                                               pixels, far));
    if (!found)
    {
        if (pixels.x > 0.0f || pixels.y > 0.0f || pixels.width > 0.0f || pixels.height > 0.0f)
            TEVRA_LOG_ERROR_OBJECT(
                GetInstanceID(), "Screen position out of view frustum (screen pos %f, %f) (Camera rect %d %d %d %d)",
                screen.x, screen.y, static_cast<int>(pixels.x), static_cast<int>(pixels.y),
                static_cast<int>(pixels.width), static_cast<int>(pixels.height));
        origin = GetCameraPosition();
        direction = Vector3f(0.0f, 0.0f, 1.0f);
        return;
    }
    origin = start;
    if (m_Orthographic)
    {
        const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
        direction = Normalized(Vector3f(-cameraToWorld[8], -cameraToWorld[9], -cameraToWorld[10]));
    }
    else
    {
        direction = Normalized(Vector3f(far.x - start.x, far.y - start.y, far.z - start.z));
    }
}

template <class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    settings_transfer::SetStoredVersion(transfer, kStoredVersion);
    if constexpr (TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    }
    else
    {
        transfer.Transfer(m_ClearFlags, "m_ClearFlags");
        transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", kMetaVectorNode);
        transfer.Transfer(m_ProjectionMatrixMode, "m_projectionMatrixMode");
        transfer.Transfer(m_GateFitMode, "m_GateFitMode");
        transfer.Align();
        transfer.Transfer(m_SensorSize, "m_SensorSize", kMetaVectorNode);
        transfer.Transfer(m_LensShift, "m_LensShift", kMetaVectorNode);
        transfer.Transfer(m_FocalLength, "m_FocalLength", kMetaDebugOnly);
        settings_transfer::StoredRect viewport{m_NormalizedViewPortRect};
        transfer.Transfer(viewport, "m_NormalizedViewPortRect");
        transfer.Transfer(m_NearClip, "near clip plane");
        transfer.Transfer(m_FarClip, "far clip plane");
        transfer.Transfer(m_FieldOfView, "field of view", kMetaDebugOnly);
        transfer.Transfer(m_Orthographic, "orthographic");
        transfer.Align();
        transfer.Transfer(m_OrthographicSize, "orthographic size");
        transfer.Transfer(m_Depth, "m_Depth");
        StoredBitField cullingMask{m_CullingMask};
        transfer.Transfer(cullingMask, "m_CullingMask");
        transfer.Transfer(m_RenderingPath, "m_RenderingPath", kMetaDebugOnly);
        transfer.Transfer(m_TargetTexture, "m_TargetTexture");
        transfer.Transfer(m_TargetDisplay, "m_TargetDisplay", kMetaDebugOnly);
        transfer.Transfer(m_TargetEye, "m_TargetEye");
        transfer.Transfer(m_HDR, "m_HDR");
        transfer.Transfer(m_AllowMSAA, "m_AllowMSAA");
        transfer.Transfer(m_AllowDynamicResolution, "m_AllowDynamicResolution", kMetaDebugOnly);
        transfer.Transfer(m_ForceIntoRT, "m_ForceIntoRT");
        transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
        transfer.Align();
        transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
        transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
    }
}

namespace
{
void InitializeCameraClass()
{
    RegisterRenamedField("Camera", "is ortho graphic", "orthographic");
}
} // namespace

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(Camera, kClassIDCamera, kTypeNoFlags, &InitializeCameraClass, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Camera)
