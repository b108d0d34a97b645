/*
 * Keeps a camera's projection, target and ordering state, and the lists and managers that have to
 * follow it. Setters bring their input into range, store it, and then, depending on what the value
 * feeds, mark the projection dirty, refresh the aspect and physical lens values, or place the
 * camera again in the render manager. Transfer moves raw stored values, which CheckConsistency
 * brings into range. Two static lists let the surface and texture release callbacks find the
 * cameras concerned. CleanupBeforeDestroy takes the camera out of those lists and the managers,
 * and the destructor then frees what the camera owns.
 */
#include "Runtime/Camera/Camera.h"
#include "Runtime/Threads/Mutex.h"
#include <algorithm>
#include <cmath>
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/CameraAnimationBinding.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Shadows/PersistentShadowMaps.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/StreamingCameras.h"
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Streaming/Textures/TextureStreamingManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int16_t kStoredVersion = 2;
constexpr uint32_t kMetaVectorNode = 0x200000;
constexpr uint32_t kMetaDebugOnly = 0x800000;
constexpr float kMinFov = 0.00001f;
constexpr float kMaxFov = 179.0f;
// This floor applies to perspective cameras only; an orthographic near plane may be zero or
// negative.
constexpr float kMinNear = 0.01f;
constexpr float kMinPlaneGap = 0.01f;

// A layer mask as stored: one unsigned int "m_Bits".
struct StoredBitField
{
    // A reference to the camera's own mask, so reading stored data writes straight into the camera
    // and nothing has to be copied back.
    uint32_t& bits;
    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(bits, "m_Bits", 0x400001u);
    }
};

// Every existing camera in creation order. Cameras are constructed on loading threads too: the
// list is changed and copied under its lock.
dynamic_array<Camera*>& AllCameras()
{
    static dynamic_array<Camera*> cameras(kMemCamera);
    return cameras;
}

Mutex& AllCamerasMutex()
{
    // C++ initialises a function-local static once even when threads race, so two loading threads
    // that construct the first cameras lock the same mutex.
    static Mutex mutex;
    return mutex;
}

// Cameras holding explicit target buffers, enabled or not: those a destroyed surface may leave
// pointing at freed records. Main thread, like the buffers' setter.
dynamic_array<Camera*>& TargetBufferCameras()
{
    static dynamic_array<Camera*> cameras(kMemCamera);
    return cameras;
}

// Removes the first match and shifts the later entries down, so their order holds. A camera that
// is not listed changes nothing.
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

// A far plane for the near plane: at least near + 0.01.
float FarForNear(float farPlane, float nearPlane)
{
    // Near 0.3 with far 1000 keeps 1000; near 0.3 with far 0.1 gives 0.31. A NaN far plane fails
    // the comparison and also becomes near + 0.01.
    return farPlane >= nearPlane + kMinPlaneGap ? farPlane : nearPlane + kMinPlaneGap;
}
} // namespace

// Returns a snapshot taken under the lock, so the caller can walk it unlocked while cameras enter
// or leave the list. The snapshot holds bare pointers and keeps no camera alive.
dynamic_array<Camera*> Camera::GetAllCameras()
{
    Mutex::AutoLock lock(AllCamerasMutex());
    return dynamic_array<Camera*>(AllCameras(), kMemTempAlloc);
}

// The zero clip planes, field of view and viewport are placeholders. Reset gives the working
// defaults (0.3, 1000, 60 degrees, the full rectangle), and stored data replaces them through
// Transfer.
Camera::Camera(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode),
      m_ClearFlags(0),
      m_BackGroundColor(0.0f, 0.0f, 0.0f, 0.0f),
      m_ProjectionMatrixMode(1),
      m_GateFitMode(2),
      m_SensorSize(36.0f, 24.0f),
      m_LensShift(0.0f, 0.0f),
      m_FocalLength(50.0f),
      m_NormalizedViewPortRect(0.0f, 0.0f, 0.0f, 0.0f),
      m_NearClip(0.0f),
      m_FarClip(0.0f),
      m_FieldOfView(0.0f),
      m_Orthographic(false),
      m_OrthographicSize(0.0f),
      m_Depth(0.0f),
      m_CullingMask(~0u),
      m_EventMask(~0u),
      m_RenderingPath(0),
      m_TargetDisplay(0),
      m_TargetEye(3),
      m_HDR(true),
      m_AllowMSAA(true),
      m_AllowDynamicResolution(false),
      m_ForceIntoRT(false),
      m_OcclusionCulling(true),
      m_StereoConvergence(10.0f),
      m_StereoSeparation(0.022f),
      m_Aspect(1.0f),
      m_ImplicitAspect(true)
{
    m_WorldToCameraMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_SkyboxProjectionMatrix.SetIdentity();
    m_CullingMatrix.SetIdentity();
    m_PreviousViewProjection.SetIdentity();
    m_NonJitteredViewProjection.SetIdentity();
    m_PersistentShadowMaps = CreatePersistentShadowMaps();
    m_RenderEvents = TEVRA_NEW(RenderEventsContext, kMemCamera)(kMemCamera, kCameraEventCount);
    TakeDefaultTransparencySort();
    // Listing comes last: once the pointer is in the list another thread can copy it, and by then
    // the matrices, shadow maps and event context are set up.
    Mutex::AutoLock lock(AllCamerasMutex());
    AllCameras().push_back(this);
}

void Camera::TakeDefaultTransparencySort()
{
    // Without graphics settings the sort mode and axis stay as they were.
    if (const GraphicsSettings* settings = GetGraphicsSettingsPtr())
    {
        m_TransparencySortMode = settings->GetTransparencySortMode();
        m_TransparencySortAxis = settings->GetTransparencySortAxis();
    }
}

// A camera leaves the list in its clean-up before destruction, on the main thread, before the
// batch deleter runs the destructor on its own thread.
Camera::~Camera()
{
    // Still listed only when it was never cleaned up (a load that failed).
    LeaveCameraList();
    DestroyRenderLoop(m_RenderLoop);
    DestroyPersistentShadowMaps(m_PersistentShadowMaps);
    m_PersistentShadowMaps = nullptr;
    // Image filters exist only if GetImageFilters was called, hence the test; the constructor
    // creates the render events for every camera.
    if (m_ImageFilters != nullptr)
        TEVRA_DELETE(m_ImageFilters, kMemCamera);
    TEVRA_DELETE(m_RenderEvents, kMemCamera);
}

bool Camera::AddCommandBuffer(int event, RenderingCommandBuffer* buffer)
{
    return m_RenderEvents->AddCommandBuffer(event, buffer, ~0u);
}

void Camera::RemoveCommandBuffer(int event, RenderingCommandBuffer* buffer)
{
    m_RenderEvents->RemoveCommandBuffer(event, buffer);
}

void Camera::RemoveAllCommandBuffers()
{
    m_RenderEvents->RemoveAllCommandBuffers();
}

bool Camera::HasAnyCommandBuffers() const
{
    return m_RenderEvents->GetCommandBufferCount() != 0;
}

// The first call allocates the filters. HasImageFilters and ImageFiltersUseCommandBuffers answer
// false for a null pointer instead, so merely asking allocates nothing.
ImageFilters& Camera::GetImageFilters()
{
    if (m_ImageFilters == nullptr)
        m_ImageFilters = TEVRA_NEW(ImageFilters, kMemCamera)();
    return *m_ImageFilters;
}

bool Camera::HasImageFilters() const
{
    return m_ImageFilters != nullptr && m_ImageFilters->HasImageFilters();
}

bool Camera::ImageFiltersUseCommandBuffers() const
{
    return m_ImageFilters != nullptr && m_ImageFilters->UsesCommandBuffers();
}

// Created on the first request and kept until the destructor, so the returned reference stays the
// same for the camera's life.
RenderLoop& Camera::GetRenderLoop()
{
    if (m_RenderLoop == nullptr)
        m_RenderLoop = CreateRenderLoop();
    return *m_RenderLoop;
}

// Runs from both the clean-up and the destructor; the second run finds no entry and changes
// nothing.
void Camera::LeaveCameraList()
{
    // The last camera takes the leaving one's place.
    Mutex::AutoLock lock(AllCamerasMutex());
    dynamic_array<Camera*>& cameras = AllCameras();
    for (size_t i = 0; i < cameras.size(); ++i)
    {
        if (cameras[i] == this)
        {
            cameras[i] = cameras.back();
            cameras.pop_back();
            return;
        }
    }
}

void Camera::LeaveTargetBufferList()
{
    EraseCamera(TargetBufferCameras(), this);
}

void Camera::CleanupBeforeDestroy()
{
    m_RenderEvents->RemoveAllCommandBuffers();
    // Leaving both lists comes before the textures are released: a release that calls back into
    // the static functions below then no longer finds this half-dismantled camera.
    LeaveCameraList();
    ResetTargetBuffers();
    ReleaseCameraTextures();
    ReleaseODSWorldTexture();
    if (m_PersistentShadowMaps != nullptr)
        ClearPersistentShadowMaps(*m_PersistentShadowMaps);
    // A camera destroyed without leaving the managers first still leaves the render manager.
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCamera(this);
    // The LOD manager knows the camera by instance ID, not by pointer. Like the render manager it
    // is skipped when it does not exist.
    if (LODGroupManager* lod = GetLODGroupManagerPtr())
        lod->RemoveCamera(GetInstanceID());
    Super::CleanupBeforeDestroy();
}

void Camera::Reset()
{
    // The fields below are written directly, not through the setters, so a new depth or target
    // does not place the camera again in the render manager here, and the projection is marked
    // dirty once at the end.
    Super::Reset();
    m_SensorSize = Vector2f(36.0f, 24.0f);
    m_LensShift = Vector2f(0.0f, 0.0f);
    m_FocalLength = 50.0f;
    m_GateFitMode = 2;
    m_FieldOfView = 60.0f;
    m_TargetTexture = PPtr<RenderTexture>();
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
    m_ProjectionMatrixMode = kProjectionMatrixModeImplicit;
    m_Orthographic = false;
    m_HDR = true;
    m_AllowMSAA = true;
    m_AllowDynamicResolution = false;
    m_ForceIntoRT = false;
    m_OpaqueSortMode = 0;
    TakeDefaultTransparencySort();
    m_UseDefaultTransparencySort = true;
    MarkProjectionDirty();
}

// The order matters: the near plane is settled before the far plane that depends on it, and the
// sensor and focal length before the field of view is calculated from them. A perspective camera
// loaded with near 0.001 and far 0.005 ends with near 0.01 and far 0.02.
void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, -1, 3);
    if (!std::isfinite(m_NearClip))
        m_NearClip = 0.3f;
    // A perspective projection divides by values that shrink with the near plane, so it needs a
    // positive one; an orthographic projection does not.
    if (!m_Orthographic && !(m_NearClip >= kMinNear))
        m_NearClip = kMinNear;
    if (!std::isfinite(m_FarClip))
        m_FarClip = 1000.0f;
    m_FarClip = FarForNear(m_FarClip, m_NearClip);
    if (m_Orthographic)
    {
        // An orthographic camera cannot keep an explicit or physical projection mode; stored data
        // that combines them falls back to the implicit one.
        m_ProjectionMatrixMode = kProjectionMatrixModeImplicit;
        m_ImplicitSkyboxProjection = true;
    }
    else
    {
        if (m_ProjectionMatrixMode == kProjectionMatrixModePhysicalPropertiesBased)
        {
            m_SensorSize.x = std::isfinite(m_SensorSize.x) ? std::max(m_SensorSize.x, 0.1f) : 36.0f;
            m_SensorSize.y = std::isfinite(m_SensorSize.y) ? std::max(m_SensorSize.y, 0.1f) : 24.0f;
            // Clamping passes NaN through, and the projection would follow it.
            if (!std::isfinite(m_FocalLength))
                m_FocalLength = 50.0f;
            if (m_ImplicitAspect)
                ResetAspect();
            CalculateFieldOfViewFromFocalLength();
        }
        if (m_ProjectionMatrixMode != kProjectionMatrixModeExplicit)
            m_ImplicitSkyboxProjection = true;
    }
    // NaN is replaced first because std::clamp would return it unchanged, while an infinity clamps
    // to a limit. The step follows the physical branch so that whatever that leaves in the field
    // is bounded too.
    m_FieldOfView = std::isnan(m_FieldOfView) ? 60.0f : std::clamp(m_FieldOfView, kMinFov, kMaxFov);
    MarkProjectionDirty();
}

void Camera::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Its depth or target may have changed: the render manager places it again.
    if ((mode & 1) == 0 && IsAddedToManager())
        ReAddToRenderManager();
    MarkProjectionDirty();
    // The aspect is not part of the stored data. An implicit one is worked out again from the
    // viewport and target now in place; one given through SetAspect is kept.
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::AddToManager()
{
    GetRenderManager().AddCamera(this);
    if (m_ImplicitAspect)
        ResetAspect();
    // Velocity is measured from the last position, so it starts at the current one; otherwise the
    // first UpdateVelocity would count the distance moved while the camera was out of the manager.
    m_LastPosition = GetCameraPosition();
    m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    // The first frame's motion is zero.
    m_NonJitteredViewProjection = GetWorldToClipMatrix();
    m_PreviousViewProjection = m_NonJitteredViewProjection;
}

void Camera::RemoveFromManager()
{
    GetRenderManager().RemoveCamera(this);
}

// The manager places a camera when it is added, so a changed depth or target takes effect by
// removing and adding. Removing first keeps the camera from being listed twice.
void Camera::ReAddToRenderManager()
{
    RenderManager& manager = GetRenderManager();
    manager.RemoveCamera(this);
    manager.AddCamera(this);
}

bool Camera::IsActiveAndEnabled() const
{
    return GetEnabled() && IsActive();
}

void Camera::SetNear(float value)
{
    if (!std::isfinite(value))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Camera '%s': the near clip plane %f is refused", GetName(), value);
        return;
    }
    if (!m_Orthographic && value < kMinNear)
        value = kMinNear;
    // The comparison follows the clamp, so asking a perspective camera already at 0.01 for 0.001
    // counts as no change and leaves the projection alone.
    if (value == m_NearClip)
        return;
    m_NearClip = value;
    // The far plane gives way to the near plane: near 5 with far 3 moves far to 5.01.
    m_FarClip = FarForNear(m_FarClip, m_NearClip);
    MarkProjectionDirty();
}

void Camera::SetFar(float value)
{
    if (!std::isfinite(value))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Camera '%s': the far clip plane %f is refused", GetName(), value);
        return;
    }
    // Here the near plane stays and the requested far plane is raised: 0.1 with near at 0.3
    // becomes 0.31.
    value = FarForNear(value, m_NearClip);
    if (value == m_FarClip)
        return;
    m_FarClip = value;
    MarkProjectionDirty();
}

void Camera::SetFov(float value)
{
    // Only NaN is ignored; infinities pass on to the clamp and end at a limit.
    if (std::isnan(value))
        return;
    value = std::clamp(value, kMinFov, kMaxFov);
    if (value == m_FieldOfView)
        return;
    m_FieldOfView = value;
    MarkProjectionDirty();
    if (m_ProjectionMatrixMode == kProjectionMatrixModePhysicalPropertiesBased)
    {
        // Focal length is half the sensor height over the tangent of half the angle; degrees times
        // pi / 360 gives that half angle in radians. A height of 24 and 60 degrees give 12 /
        // 0.577, about 20.8. This keeps the focal length in step with a field of view set
        // directly.
        m_FocalLength = m_SensorSize.y * 0.5f / std::tan(m_FieldOfView * float(M_PI) / 360.0f);
        UpdatePhysicalDerivedValues();
    }
}

void Camera::SetOrthographicSize(float value)
{
    if (!std::isfinite(value) || value == m_OrthographicSize)
        return;
    m_OrthographicSize = value;
    MarkProjectionDirty();
}

void Camera::SetOrthographic(bool value)
{
    if (value == m_Orthographic)
        return;
    // Switching either way drops an explicit or physical projection. Setting the value the camera
    // already has returns above and keeps the mode.
    m_ProjectionMatrixMode = kProjectionMatrixModeImplicit;
    m_Orthographic = value;
    // A perspective camera keeps a near plane it can divide by.
    if (!m_Orthographic && m_NearClip < kMinNear)
    {
        m_NearClip = kMinNear;
        m_FarClip = FarForNear(m_FarClip, m_NearClip);
    }
    MarkProjectionDirty();
}

void Camera::SetFocalLength(float value)
{
    if (!std::isfinite(value) || value == m_FocalLength)
        return;
    m_FocalLength = value;
    // In the other modes the focal length is only stored; it takes effect once
    // SetProjectionMatrixMode selects the physical mode, which runs the same calculation.
    if (m_ProjectionMatrixMode == kProjectionMatrixModePhysicalPropertiesBased)
        CalculateFieldOfViewFromFocalLength();
}

void Camera::SetSensorSize(const Vector2f& size)
{
    if (!std::isfinite(size.x) || !std::isfinite(size.y))
        return;
    // The 0.1 floor, the same as in CheckConsistency, keeps the sensor from having no extent: with
    // a height of 0, SetFov would derive a focal length of 0.
    m_SensorSize = Vector2f(std::max(size.x, 0.1f), std::max(size.y, 0.1f));
    if (m_ProjectionMatrixMode == kProjectionMatrixModePhysicalPropertiesBased)
        CalculateFieldOfViewFromFocalLength();
}

void Camera::SetLensShift(const Vector2f& shift)
{
    if (!std::isfinite(shift.x) || !std::isfinite(shift.y))
        return;
    m_LensShift = shift;
    UpdatePhysicalDerivedValues();
    MarkProjectionDirty();
}

void Camera::SetGateFitMode(int mode)
{
    // A mode out of range is moved to the nearest limit, not refused: 7 becomes 4 and -1 becomes
    // 0.
    m_GateFitMode = std::clamp(mode, 0, 4);
    UpdatePhysicalDerivedValues();
    MarkProjectionDirty();
}

void Camera::SetProjectionMatrixMode(int mode)
{
    m_ProjectionMatrixMode = std::clamp(mode, 0, 2);
    if (m_ProjectionMatrixMode == kProjectionMatrixModePhysicalPropertiesBased)
        CalculateFieldOfViewFromFocalLength();
    MarkProjectionDirty();
}

void Camera::SetDepth(float depth)
{
    if (depth == m_Depth)
        return;
    m_Depth = depth;
    // A camera outside the manager only stores the depth; AddToManager hands it over with the new
    // value later.
    if (IsAddedToManager())
        ReAddToRenderManager();
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    const Rectf& r = m_NormalizedViewPortRect;
    if (r.x == rect.x && r.y == rect.y && r.width == rect.width && r.height == rect.height)
        return;
    m_NormalizedViewPortRect = rect;
    // An implicit aspect follows the viewport's shape, so it is refreshed before the physical
    // values are calculated.
    if (m_ImplicitAspect)
        ResetAspect();
    if (m_ProjectionMatrixMode == kProjectionMatrixModePhysicalPropertiesBased)
        CalculateFieldOfViewFromFocalLength();
}

Texture* Camera::GetTargetTexture() const
{
    RenderTexture* texture = m_TargetTexture;
    return texture;
}

void Camera::SetTargetTexture(Texture* texture)
{
    // The cast gives null for a null texture as well as for one of another type; the test below
    // tells the two apart, so that null can clear the target.
    RenderTexture* target = dynamic_cast<RenderTexture*>(texture);
    if (texture != nullptr && target == nullptr)
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Camera '%s': only a render texture can be a camera's target",
                               GetName());
        return;
    }
    const int32_t id = target != nullptr ? target->GetInstanceID() : 0;
    // Instance IDs are compared, not pointers: a target whose texture no longer resolves still has
    // a nonzero ID, so passing null still clears it.
    if (id == m_TargetTexture.GetInstanceID())
        return;
    m_TargetTexture = target;
    if (m_ImplicitAspect)
        ResetAspect();
    // The render manager keeps off-screen cameras apart from on-screen ones.
    if (IsAddedToManager())
        ReAddToRenderManager();
}

void Camera::SetTargetBuffers(int colorCount, RenderSurfaceBase* const* colorSurfaces, RenderSurfaceBase* depthSurface)
{
    FAIL_IF(colorCount < 1 || colorCount > 8, "Camera.SetTargetBuffers: %d colour buffers (1 to 8 are possible)",
            colorCount);
    FAIL_IF(colorSurfaces == nullptr, "Camera.SetTargetBuffers: no colour buffers given");
    // Slots past colorCount are cleared, so going from four buffers to two leaves no old pointer
    // in slots 2 and 3.
    for (int i = 0; i < 8; ++i)
        m_TargetColorBuffers[i] = i < colorCount ? colorSurfaces[i] : nullptr;
    m_TargetColorBufferCount = colorCount;
    m_TargetDepthBuffer = depthSurface;
    // The flag doubles as the mark of being listed. Testing it keeps a second call from adding a
    // duplicate, of which LeaveTargetBufferList would remove only one.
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
    // The neutral state is one colour slot holding null. Repeated calls end in the same state, and
    // the flag below spares them the list search.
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
    // Unused slots hold null, so without this test a null surface would match a camera that has no
    // depth buffer.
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
        // ID 0 is excluded because a camera without a target texture holds it too and would match.
        const bool ownTexture = textureInstanceID != 0 && camera->GetTargetTextureInstanceID() == textureInstanceID;
        if (!usesSurface && !ownTexture)
            continue;
        // usesSurface was worked out before this call because the buffers are gone after it; the
        // warning below relies on the remembered answer.
        camera->ResetTargetBuffers();
        if (ownTexture && camera->m_CurrentTargetTexture == textureInstanceID)
            camera->m_CurrentTargetTexture = 0;
        if (usesSurface && camera->IsAddedToManager() && camera->GetTargetTextureInstanceID() == 0)
            DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, camera->GetInstanceID(),
                                    "Releasing a render texture which is being used as a camera target (via "
                                    "Camera.SetTargetBuffers) for camera with name '%s'.",
                                    camera->GetName());
    }
}

// One match on either surface is enough for a camera to lose all its explicit buffers and its
// target texture. A null argument matches no camera.
void Camera::DetachFromDisplayBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // A copy: dropping the buffers takes the camera out of the list being walked.
    dynamic_array<Camera*> cameras(TargetBufferCameras(), kMemTempAlloc);
    for (Camera* camera : cameras)
    {
        if (!camera->UsesTargetBuffer(color) && !camera->UsesTargetBuffer(depth))
            continue;
        camera->ResetTargetBuffers();
        camera->SetTargetTexture(nullptr);
    }
}

void Camera::OnRenderTextureReleased(int32_t textureInstanceID)
{
    // Cameras that draw to the display hold ID 0, so without this test they would be taken for
    // users of the released texture.
    if (textureInstanceID == 0)
        return;
    // A copy: going back to the display re-sorts the render manager's lists, not this one, but a
    // camera's release may still reach back here.
    dynamic_array<Camera*> cameras = GetAllCameras();
    for (Camera* camera : cameras)
    {
        if (camera->GetTargetTextureInstanceID() != textureInstanceID)
            continue;
        // A disabled or inactive camera loses its target without an error being logged.
        if (camera->IsActiveAndEnabled())
            DebugStringToFileFormat(__FILE__, __LINE__, kLogModeError, camera->GetInstanceID(),
                                    "Releasing render texture that is set as Camera.targetTexture!");
        camera->SetTargetTexture(nullptr);
        camera->ResetTargetBuffers();
    }
}

void Camera::SetAspect(float aspect)
{
    if (!std::isfinite(aspect) || !(aspect > 0.0f))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                               "Camera '%s': the aspect %f is refused (a positive, finite width over height is needed)",
                               GetName(), aspect);
        return;
    }
    m_Aspect = aspect;
    // From here the aspect is fixed: changes of viewport, target or screen size leave it alone
    // until ResetAspect makes it implicit again.
    m_ImplicitAspect = false;
    MarkProjectionDirty();
    if (m_ProjectionMatrixMode == kProjectionMatrixModePhysicalPropertiesBased)
        UpdatePhysicalDerivedValues();
}

void Camera::ResetAspect()
{
    const Rectf viewport = GetScreenViewportRect(false);
    // A viewport of 960 by 540 gives about 1.78; one without height gives 1 in place of a division
    // by zero.
    m_Aspect = viewport.height != 0.0f ? viewport.width / viewport.height : 1.0f;
    m_ImplicitAspect = true;
    MarkProjectionDirty();
    if (m_ProjectionMatrixMode == kProjectionMatrixModePhysicalPropertiesBased)
        UpdatePhysicalDerivedValues();
}

// An explicit aspect is returned as stored. An implicit one is calculated afresh without being
// written back, so reading it does not mark the projection dirty.
float Camera::GetAspect() const
{
    if (!m_ImplicitAspect)
        return m_Aspect;
    // The screen may have changed size since the aspect was settled.
    const Rectf viewport = GetScreenViewportRect(false);
    return viewport.height != 0.0f ? viewport.width / viewport.height : 1.0f;
}

// Meant to run once per frame: the last position moves along with each call, so a second call in
// the same frame measures no movement. Moving 0.5 units in 0.02 seconds gives 0.5 * 50 = 25 units
// per second; without a time manager the velocity is zero.
void Camera::UpdateVelocity()
{
    const Vector3f position = GetCameraPosition();
    const TimeManager* time = GetTimeManagerPtr();
    const float inverse = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    m_Velocity = (position - m_LastPosition) * inverse;
    m_LastPosition = position;
}

Vector3f Camera::GetCameraPosition() const
{
    const Transform* transform = QueryComponent<Transform>();
    // A camera without a transform counts as standing at the origin.
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

// The order of the calls is the order of the stored data, and the strings, spaces included, are
// the stored names. Changing either changes what existing data loads as, unless a renamed field is
// registered as InitializeCameraClass does. Nothing is checked here.
template <class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    settings_transfer::SetStoredVersion(transfer, kStoredVersion);
    // A remapping pass deals with references to other objects, so it visits only the target
    // texture, the one such reference among the fields here.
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
        // The flags above take single bytes; aligning brings the floats that follow back to their
        // boundary, in reading and writing alike.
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
    // Texture streaming asks for the scene's cameras through this query.
    TextureStreamingManager::SetSceneCameraQuery(&AppendRenderManagerStreamingCameras);
    RegisterCameraAnimationBindings();
}

// Undoes the binding registration and the streaming query in the reverse of the order they were
// set up, so texture streaming is not left with a query into a class that has been cleaned up.
void CleanupCameraClass()
{
    UnregisterCameraAnimationBindings();
    TextureStreamingManager::SetSceneCameraQuery(nullptr);
}
} // namespace

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(Camera, kClassIDCamera, kTypeNoFlags, &InitializeCameraClass, nullptr,
                                      &CleanupCameraClass)
IMPLEMENT_OBJECT_SERIALIZE(Camera)
