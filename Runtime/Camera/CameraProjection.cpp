// The camera's projection, viewport and conversions between screen, viewport and world space.
#include <algorithm>
#include <cmath>
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/RenderTextures/RenderTextureMap.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/ShaderUtilities.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// 180 divided by pi; dividing by it turns degrees into radians.
constexpr float kRadiansToDegrees = 57.29578f;

// A vector of length 1e-5 or less gives the zero vector instead of a division by almost nothing,
// so callers cannot count on a unit result. (3, 0, 4) gives (0.6, 0, 0.8).
Vector3f Normalized(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 1e-5f ? Vector3f(v.x / length, v.y / length, v.z / length) : Vector3f(0.0f, 0.0f, 0.0f);
}

// (x, y, z, 1) through the matrix with the projective divide; false when w is too small.
bool TransformPoint(const Matrix4x4f& m, const Vector3f& p, Vector3f& out)
{
    // Elements are stored column by column, so the bottom row is at 3, 7, 11 and 15. When w is
    // rejected, out keeps its old value.
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    if (std::fabs(w) <= 1e-7f)
        return false;
    out =
        Vector3f((m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) / w, (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) / w,
                 (m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]) / w);
    return true;
}

// A matrix that cannot be inverted gives identity, so callers get usable numbers but no sign of
// the failure.
Matrix4x4f Inverse(const Matrix4x4f& m)
{
    Matrix4x4f result;
    if (!m.Invert_Full(result))
        result.SetIdentity();
    return result;
}

// Non-zero x or y terms in the third row mean that the near plane is tilted, as for clipping
// against a mirror or water surface.
bool HasObliqueTerms(const Matrix4x4f& m)
{
    return m.Get(2, 0) != 0.0f || m.Get(2, 1) != 0.0f;
}

// Writes the value and marks the device's built-in values as changed in one step.
void BuiltinVector(GfxDevice& device, const char* name, float x, float y, float z, float w)
{
    WriteBuiltinVector(device.GetBuiltinParamValues(), name, x, y, z, w);
    device.GetBuiltinParamValues().dirty = true;
}
} // namespace

// Returns the matrix set by hand, or else builds one from the transform's position and rotation;
// the transform's scale is left out. Without a transform the camera stands at the origin,
// unrotated.
Matrix4x4f Camera::GetWorldToCameraMatrix() const
{
    if (!m_ImplicitWorldToCamera)
        return m_WorldToCameraMatrix;
    Vector3f position(0.0f, 0.0f, 0.0f);
    Quaternionf rotation = Quaternionf::identity();
    if (const Transform* transform = QueryComponent<Transform>())
        transform->GetPositionAndRotation(position, rotation);
    Matrix4x4f view;
    // View space looks down -Z while the transform looks down +Z. For an unrotated camera at the
    // origin, the world point (0, 0, 5) becomes (0, 0, -5).
    view.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f inverse;
    inverse.SetTRInverse(position, rotation);
    return view * inverse;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    return Inverse(GetWorldToCameraMatrix());
}

// From here on the camera's transform no longer affects the view, until ResetWorldToCameraMatrix
// or a restore of saved matrices.
void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    m_ImplicitWorldToCamera = false;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCamera = true;
}

// Builds the projection from sensor, focal length and lens shift. The gate fit decides which side
// of the sensor is matched to the viewport; the other side is cropped or extended. Sensor size,
// aspect and focal length are divisors and must not be zero.
void Camera::CalculatePhysicalProjection(Matrix4x4f& out) const
{
    const float aspect = GetAspect();
    const float sx = m_SensorSize.x;
    const float sy = m_SensorSize.y;
    // Viewport aspect over sensor aspect. A 36 x 24 sensor in a 16:9 viewport gives 24 * 1.778 /
    // 36, about 1.185: the viewport is wider than the sensor.
    const float g = sy * aspect / sx;
    int mode = m_GateFitMode;
    bool horizontal = false;
    // With equal aspects every fit gives the same picture, so the plain case is used.
    if (g == 1.0f)
        mode = 0;
    else if (mode == 3)
        horizontal = g > 1.0f;
    else if (mode == 4)
        horizontal = g < 1.0f;
    else if (mode == 2)
        horizontal = true;
    float lx = m_LensShift.x;
    float ly = m_LensShift.y;
    if (horizontal)
    {
        // The sensor's width is kept and its height follows from the viewport. In the 36 x 24
        // example the height becomes 36 / 1.778 = 20.25, and focal length 50 gives about 22.9
        // degrees.
        const float fov = 2.0f * std::atan(sx / aspect * 0.5f / m_FocalLength) * kRadiansToDegrees;
        // The shift is a fraction of the sensor's height, which the fit has changed: a shift of
        // 0.1 becomes 0.1185 of the smaller height.
        ly *= g;
        out.SetPerspective(fov, aspect, m_NearClip, m_FarClip);
    }
    else
    {
        const float fov = 2.0f * std::atan(sy * 0.5f / m_FocalLength) * kRadiansToDegrees;
        // Without a fit the sensor's own aspect is used, so the picture is stretched to the
        // viewport.
        const bool vertical = mode != 0;
        if (vertical)
            lx /= g;
        out.SetPerspective(fov, vertical ? aspect : sx / sy, m_NearClip, m_FarClip);
    }
    // Clip space is 2 wide, hence the factor: a shift of 0.5 moves the picture by half its width.
    // Written after SetPerspective so that the shift is not overwritten.
    out.Get(0, 2) = 2.0f * lx;
    out.Get(1, 2) = 2.0f * ly;
}

// Stores the field of view and lens shift that result from the gate fit; GetFrustumWidthAtFar
// reads this field of view. The horizontal test repeats the choice made in
// CalculatePhysicalProjection, so a change to one has to be made in the other.
void Camera::UpdatePhysicalDerivedValues()
{
    const float aspect = GetAspect();
    const float sx = m_SensorSize.x;
    const float sy = m_SensorSize.y;
    const float g = aspect * sy / sx;
    m_EffectiveLensShift = m_LensShift;
    if ((m_GateFitMode == 3 && g > 1.0f) || m_GateFitMode == 2 || (g < 1.0f && m_GateFitMode == 4))
    {
        m_EffectiveFieldOfView = 2.0f * std::atan(sx / aspect * 0.5f / m_FocalLength) * kRadiansToDegrees;
        m_EffectiveLensShift.y = m_LensShift.y * g;
    }
    else
    {
        m_EffectiveLensShift.x = m_LensShift.x / g;
        m_EffectiveFieldOfView = 2.0f * std::atan(sy * 0.5f / m_FocalLength) * kRadiansToDegrees;
    }
    m_SkyboxProjectionDirty = true;
}

// Derives the field of view from the lens, then refreshes what depends on it. The sensor height
// must not be negative, or the lower bound of the first clamp would exceed its upper bound.
void Camera::CalculateFieldOfViewFromFocalLength()
{
    const float halfHeight = m_SensorSize.y * 0.5f;
    // The bounds match the angle limits on the next step: half height over focal length of
    // 114.58831 gives 179 degrees, and 8.726646e-8 gives 0.00001. For a height of 24 the shortest
    // focal length is 12 / 114.58831, about 0.105.
    m_FocalLength = std::clamp(m_FocalLength, halfHeight / 114.58831f, halfHeight / 8.726646e-8f);
    m_FieldOfView = std::clamp(2.0f * std::atan(halfHeight / m_FocalLength) * kRadiansToDegrees, 0.00001f, 179.0f);
    MarkProjectionDirty();
    UpdatePhysicalDerivedValues();
}

// Rebuilds the cached matrix only when something has changed. Although const, it writes the cache,
// so it is not a pure read for callers on several threads. The returned reference shows later
// rebuilds too; copy it to keep a value.
const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    // An aspect that follows the viewport may have changed with the screen.
    const float aspect = GetAspect();
    if (aspect != m_ProjectionAspect)
        MarkProjectionDirty();
    if (!m_ProjectionDirty)
        return m_ProjectionMatrix;
    m_ProjectionAspect = aspect;
    // An explicit matrix matches neither branch: it stays as set, and only the dirty flag is
    // cleared.
    if (m_ProjectionMatrixMode == kProjectionMatrixModeImplicit)
    {
        // The orthographic size is half the height: size 5 with aspect 2 covers -10 to 10 across
        // and -5 to 5 upwards.
        if (m_Orthographic)
            m_ProjectionMatrix.SetOrtho(-m_OrthographicSize * aspect, m_OrthographicSize * aspect, -m_OrthographicSize,
                                        m_OrthographicSize, m_NearClip, m_FarClip);
        else
            m_ProjectionMatrix.SetPerspective(m_FieldOfView, aspect, m_NearClip, m_FarClip);
    }
    else if (m_ProjectionMatrixMode == kProjectionMatrixModePhysicalPropertiesBased)
    {
        CalculatePhysicalProjection(m_ProjectionMatrix);
    }
    m_ProjectionDirty = false;
    return m_ProjectionMatrix;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ProjectionMatrixMode = kProjectionMatrixModeExplicit;
    m_ProjectionDirty = false;
    // Remembered so that the next GetProjectionMatrix does not take the current aspect for a
    // change.
    m_ProjectionAspect = GetAspect();
    // A tilted near plane would distort the sky, so an oblique matrix is not taken over and the
    // sky keeps the projection it had.
    if (!HasObliqueTerms(matrix))
    {
        m_SkyboxProjectionMatrix = matrix;
        m_ImplicitSkyboxProjection = false;
        m_SkyboxProjectionDirty = false;
    }
}

// Goes back to the implicit mode even if the camera was physical before the explicit matrix was
// set.
void Camera::ResetProjectionMatrix()
{
    m_ProjectionMatrixMode = kProjectionMatrixModeImplicit;
    m_ImplicitSkyboxProjection = true;
    MarkProjectionDirty();
}

Matrix4x4f Camera::GetWorldToClipMatrix() const
{
    // Points are column vectors, so the right-hand matrix, the view, applies first.
    return GetProjectionMatrix() * GetWorldToCameraMatrix();
}

// Follows the camera unless a culling matrix was set by hand; culling can thus cover another
// volume than the one drawn.
Matrix4x4f Camera::GetCullingMatrix() const
{
    return m_ImplicitCullingMatrix ? GetWorldToClipMatrix() : m_CullingMatrix;
}

void Camera::SetCullingMatrix(const Matrix4x4f& matrix)
{
    m_CullingMatrix = matrix;
    m_ImplicitCullingMatrix = false;
}

void Camera::ResetCullingMatrix()
{
    m_ImplicitCullingMatrix = true;
}

Matrix4x4f Camera::GetSkyboxProjectionMatrix(float nearPlane) const
{
    // A sky projection taken from an explicit matrix is left alone. Otherwise it is copied again
    // when either projection is out of date, and GetProjectionMatrix does any rebuild.
    if (m_ImplicitSkyboxProjection && (m_SkyboxProjectionDirty || m_ProjectionDirty))
    {
        m_SkyboxProjectionMatrix = GetProjectionMatrix();
        m_SkyboxProjectionDirty = false;
    }
    Matrix4x4f result = m_SkyboxProjectionMatrix;
    // Applied to a copy, so the cached matrix does not pick up the near plane of one call.
    result.AdjustDepthRange(nearPlane, m_FarClip);
    return result;
}

// Leaves the cached projection untouched. For an orthographic camera fov and aspect are ignored,
// and its own size and aspect are used with the given planes.
Matrix4x4f Camera::GetProjectionMatrixFor(float nearPlane, float farPlane, float fov, float aspect) const
{
    Matrix4x4f result;
    if (m_Orthographic)
        result.SetOrtho(-m_OrthographicSize * GetAspect(), m_OrthographicSize * GetAspect(), -m_OrthographicSize,
                        m_OrthographicSize, nearPlane, farPlane);
    else
        result.SetPerspective(fov, aspect, nearPlane, farPlane);
    return result;
}

// Reads the near distance out of a physical or explicit matrix, where m_NearClip need not match.
// The far version below works the same way with the rows subtracted.
float Camera::GetProjectionNear() const
{
    if (m_ProjectionMatrixMode == kProjectionMatrixModeImplicit)
        return m_NearClip;
    const Matrix4x4f& m = GetProjectionMatrix();
    // The formula is used only for a matrix without skew, shift or tilt. A lens shift, for
    // example, fills (0, 2) and leads back to the stored near clip.
    if (m.Get(0, 1) != 0.0f || m.Get(0, 2) != 0.0f || m.Get(1, 0) != 0.0f || m.Get(1, 2) != 0.0f ||
        m.Get(2, 0) != 0.0f || m.Get(2, 1) != 0.0f)
        return m_NearClip;
    // The near plane is the fourth row plus the third. With near 1 and far 3 the z terms are -1
    // and -2, the offsets 0 and -3: the length is 3 and the result -(-3) / 3 = 1.
    const Vector3f sum(m.Get(3, 0) + m.Get(2, 0), m.Get(3, 1) + m.Get(2, 1), m.Get(3, 2) + m.Get(2, 2));
    const float length = Magnitude(sum);
    return length > 0.0f ? -(m.Get(3, 3) + m.Get(2, 3)) / length : m_NearClip;
}

float Camera::GetProjectionFar() const
{
    if (m_ProjectionMatrixMode == kProjectionMatrixModeImplicit)
        return m_FarClip;
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m.Get(0, 1) != 0.0f || m.Get(0, 2) != 0.0f || m.Get(1, 0) != 0.0f || m.Get(1, 2) != 0.0f ||
        m.Get(2, 0) != 0.0f || m.Get(2, 1) != 0.0f)
        return m_FarClip;
    // For the same near 1 and far 3 the difference is -1 + 2 = 1, and (0 + 3) / 1 gives the far
    // distance 3.
    const Vector3f difference(m.Get(3, 0) - m.Get(2, 0), m.Get(3, 1) - m.Get(2, 1), m.Get(3, 2) - m.Get(2, 2));
    const float length = Magnitude(difference);
    return length > 0.0f ? (m.Get(3, 3) - m.Get(2, 3)) / length : m_FarClip;
}

// Goes through the getters, so the saved view and projection are up to date even when they are
// derived. The modes are saved as well, since the matrices alone do not tell whether they were set
// by hand.
void Camera::SaveMatrices(SavedMatrices& saved) const
{
    saved.view = GetWorldToCameraMatrix();
    saved.projection = GetProjectionMatrix();
    saved.skyboxProjection = m_SkyboxProjectionMatrix;
    saved.implicitView = m_ImplicitWorldToCamera;
    saved.projectionMatrixMode = m_ProjectionMatrixMode;
    saved.implicitSkyboxProjection = m_ImplicitSkyboxProjection;
}

void Camera::RestoreMatrices(const SavedMatrices& saved)
{
    m_WorldToCameraMatrix = saved.view;
    m_ProjectionMatrix = saved.projection;
    m_SkyboxProjectionMatrix = saved.skyboxProjection;
    m_ImplicitWorldToCamera = saved.implicitView;
    m_ProjectionMatrixMode = saved.projectionMatrixMode;
    m_ImplicitSkyboxProjection = saved.implicitSkyboxProjection;
    // A derived projection is built again from the current settings, which may have changed since
    // the save. An explicit one is kept exactly as saved.
    if (m_ProjectionMatrixMode != kProjectionMatrixModeExplicit)
        MarkProjectionDirty();
}

// Copies the values once, so all steps of a render that use the snapshot agree, even if the camera
// is changed meanwhile.
void Camera::GetMatricesSnapshot(MatricesSnapshot& snapshot) const
{
    snapshot.view = GetWorldToCameraMatrix();
    snapshot.projection = GetProjectionMatrix();
    snapshot.position = GetCameraPosition();
    snapshot.stereoSeparation = m_StereoSeparation;
}

void Camera::UpdatePreviousViewProjectionMatrix()
{
    // The old value has to be moved before the new one is computed. A second call without camera
    // movement makes both equal, which erases the difference between frames.
    m_PreviousViewProjection = m_NonJitteredViewProjection;
    m_NonJitteredViewProjection = GetWorldToClipMatrix();
}

float Camera::GetFrustumWidthAtFar() const
{
    const float f = m_FarClip;
    switch (m_ProjectionMatrixMode)
    {
        case kProjectionMatrixModeExplicit:
        {
            // An explicit matrix has no field of view to go by, so the two bottom corners of the
            // viewport are projected back to far distance and measured.
            const Rectf pixels = GetPixelRect();
            const Vector3f left = ScreenToWorldPoint(Vector3f(pixels.x, pixels.y, f));
            const Vector3f right = ScreenToWorldPoint(Vector3f(pixels.x + pixels.width, pixels.y, f));
            return Magnitude(right - left);
        }
        case kProjectionMatrixModePhysicalPropertiesBased:
        {
            // Without a gate fit the picture has the sensor's aspect, not the viewport's.
            const float aspect = m_GateFitMode != 0 ? GetAspect() : m_SensorSize.x / m_SensorSize.y;
            return 2.0f * f * std::tan(m_EffectiveFieldOfView / kRadiansToDegrees * 0.5f) * aspect;
        }
        default: break;
    }
    // The width of an orthographic view is the same at any distance, so far plays no part.
    if (m_Orthographic)
        return 2.0f * m_OrthographicSize * GetAspect();
    // With 60 degrees, far 100 and aspect 2: 2 * 100 * tan(30) is about 115.5 high, so about 231
    // wide.
    return 2.0f * f * std::tan(m_FieldOfView / kRadiansToDegrees * 0.5f) * GetAspect();
}

// Scales the normalized rectangle to the target texture or, without one, to the screen. With
// neither, the size is zero, which the conversion functions below have to allow for.
Rectf Camera::GetScreenViewportRect(bool applyDynamicScale) const
{
    float width = 0.0f;
    float height = 0.0f;
    if (const Texture* target = GetTargetTexture())
    {
        width = static_cast<float>(target->GetDataWidth());
        height = static_cast<float>(target->GetDataHeight());
    }
    else if (const ScreenManager* screen = GetScreenManagerPtr())
    {
        width = static_cast<float>(screen->GetWidth());
        height = static_cast<float>(screen->GetHeight());
    }
    // Dynamic resolution scales no target on this platform.
    (void)applyDynamicScale;
    const Rectf& n = m_NormalizedViewPortRect;
    Rectf viewport(width * n.x, height * n.y, width * n.width, height * n.height);
    // Keeps the rectangle inside the target: x 0.5 and width 0.75 on a target 1920 wide give 960
    // and 1440, cut to 960.
    ClipRect(viewport, Rectf(0.0f, 0.0f, width, height));
    return viewport;
}

Rectf Camera::GetPixelRect(bool applyDynamicScale) const
{
    return ToRectf(RoundRectToPixels(GetScreenViewportRect(applyDynamicScale)));
}

Rectf Camera::GetRenderRectangle() const
{
    // While rendering into its stack's intermediate, the camera fills the whole intermediate.
    if (m_IsRendering && m_CurrentTargetTexture != 0 && m_CurrentTargetTexture != m_TargetTexture.GetInstanceID())
    {
        const RenderTexture* current = PPtr<RenderTexture>::FromInstanceID(m_CurrentTargetTexture);
        const RenderTexture* explicitTarget =
            m_ExplicitTargetBuffers ? RenderTextureMap::Query(m_TargetColorBuffers[0]) : nullptr;
        // The texture behind the explicit colour buffer is a real target, not an intermediate, so
        // there the normalized viewport still applies.
        if (current != nullptr && current != explicitTarget)
            return Rectf(0.0f, 0.0f, float(current->GetScaledWidth()), float(current->GetScaledHeight()));
    }
    return GetScreenViewportRect(true);
}

// Binds the target and then sets the viewport to match it. The current target texture comes first,
// then explicit buffers, then the back buffer.
void Camera::ApplyViewport() const
{
    if (!IsGfxDevice())
        return;
    bool backBuffer = false;
    if (RenderTexture* current = PPtr<RenderTexture>::FromInstanceID(m_CurrentTargetTexture))
        RenderTexture::SetActive(current, 0, -1, 0);
    else if (m_ExplicitTargetBuffers)
    {
        RenderTexture::SetActive(m_TargetColorBufferCount, m_TargetColorBuffers, m_TargetDepthBuffer, nullptr, 0, -1, 0,
                                 0);
        // An explicit buffer can itself be the back buffer, which takes the screen viewport and
        // not an intermediate's full size.
        backBuffer = m_TargetColorBuffers[0] == nullptr || m_TargetColorBuffers[0]->backBuffer != 0;
    }
    else
    {
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        backBuffer = true;
    }
    const Rectf rect = backBuffer ? GetScreenViewportRect(true) : GetRenderRectangle();
    GetGfxDevice().SetViewport(ToRectf(RoundRectToPixels(rect)));
}

// Publishes the camera's matrices and parameters as built-in shader values. The matrices come from
// the snapshot, while planes, viewport and orthographic size are read from the camera, so the two
// should belong to the same state.
void Camera::SetupShaderGlobals(const MatricesSnapshot& snapshot) const
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    SetBuiltinTimeParameters(-1.0);
    const Vector3f& p = snapshot.position;
    BuiltinVector(device, "_WorldSpaceCameraPos", p.x, p.y, p.z, 0.0f);
    // The camera's own space looks down +Z: the view matrix with its Z turned back.
    Matrix4x4f flipZ;
    flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    const Matrix4x4f worldToCamera = flipZ * snapshot.view;
    Matrix4x4f cameraToWorld;
    // The determinant is squared to drop its sign, as a mirrored view is still valid. A nearly
    // singular matrix gives zeros for the inverse.
    const float determinant = worldToCamera.GetDeterminant();
    if (determinant * determinant < 1e-25f || !worldToCamera.Invert_Full(cameraToWorld))
        cameraToWorld = Matrix4x4f(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    BuiltinShaderValues& builtins = device.GetBuiltinParamValues();
    WriteBuiltinMatrix(builtins, "tevra_WorldToCamera", worldToCamera);
    WriteBuiltinMatrix(builtins, "tevra_CameraToWorld", cameraToWorld);
    if (ShaderPassContext* passContext = GetGlobalShaderPassContextPtr())
    {
        static const FastPropertyName s_Reflection = FastPropertyName::FromName("_Reflection");
        Matrix4x4f flipY;
        flipY.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
        passContext->properties.SetMatrix(s_Reflection.index, worldToCamera * flipY, 0);
    }
    // Taken from the projection itself where possible, so shaders get the planes of an explicit
    // matrix and not the stored clip values.
    const float n = GetProjectionNear();
    const float f = GetProjectionFar();
    // x is the sign of the vertical flip as the device has it now, so the inversion must be set
    // before this function runs.
    BuiltinVector(device, "_ProjectionParams", device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, n, f,
                  f != 0.0f ? 1.0f / f : 1.0f);
    const Rectf viewport = GetScreenViewportRect(true);
    const float w = viewport.width;
    const float h = viewport.height;
    // z and w hold one plus the size of a pixel: width 1920 gives 1 + 1/1920. A zero size gives 1
    // instead of a division by zero.
    BuiltinVector(device, "_ScreenParams", w, h, w != 0.0f ? 1.0f + 1.0f / w : 1.0f,
                  h != 0.0f ? 1.0f + 1.0f / h : 1.0f);
    // Far over near, the basis of depth linearisation: near 0.5 and far 1000 give 2000.
    const float x = (n != 0.0f ? 1.0f / n : 1.0f) * f;
    const float inverseFar = f != 0.0f ? 1.0f / f : 0.0f;
    // Linear depth is 1 / (x * depth + y). With the ratio 2000, normal depth uses -1999 and 2000,
    // so depth 0 gives 1/2000 and depth 1 gives 1. Reversed depth uses 1999 and 1, which swaps the
    // two ends.
    if (GetGraphicsCaps().reversedDepth)
        BuiltinVector(device, "_ZBufferParams", -(1.0f - x), 1.0f, -(1.0f - x) * inverseFar,
                      x * inverseFar + (1.0f - x) * inverseFar);
    else
        BuiltinVector(device, "_ZBufferParams", 1.0f - x, x, (1.0f - x) * inverseFar, x * inverseFar);
    const Matrix4x4f& projection = snapshot.projection;
    // Judged by the bottom row (0, 0, 0, 1) and not by m_Orthographic, so an explicit orthographic
    // matrix is recognised too.
    const bool orthographic = projection.Get(3, 0) == 0.0f && projection.Get(3, 1) == 0.0f &&
                              projection.Get(3, 2) == 0.0f && projection.Get(3, 3) == 1.0f;
    BuiltinVector(device, "tevra_OrthoParams", m_OrthographicSize * GetAspect(), m_OrthographicSize, 0.0f,
                  orthographic ? 1.0f : 0.0f);
    Matrix4x4f inverseProjection;
    if (!projection.Invert_Full(inverseProjection))
        inverseProjection = Matrix4x4f(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    WriteBuiltinMatrix(builtins, "tevra_CameraProjection", projection);
    WriteBuiltinMatrix(builtins, "tevra_CameraInvProjection", inverseProjection);
    // The matrices above were written without marking the values as changed, so it is done once
    // here.
    builtins.dirty = true;
}

bool Camera::GetEyeMatrices(int, Matrix4x4f& cameraToWorld, Matrix4x4f& worldToClip) const
{
    // No stereo device: both eyes see the camera's own view.
    cameraToWorld = GetCameraToWorldMatrix();
    worldToClip = GetWorldToClipMatrix();
    return true;
}

// Uses the same rounded pixel rectangle as ScreenToWorldPoint, so a point converted there and back
// refers to the same pixels.
Vector3f Camera::WorldToScreenPoint(const Vector3f& world, int eye) const
{
    Matrix4x4f cameraToWorld;
    Matrix4x4f worldToClip;
    GetEyeMatrices(eye, cameraToWorld, worldToClip);
    Vector3f out;
    ProjectPointToScreen(world, cameraToWorld, worldToClip, RoundRectToPixels(GetScreenViewportRect(true)), out);
    return out;
}

// The z of the screen point is its depth from the camera in world units. On failure an error is
// logged and the world origin returned, which a caller cannot tell from a real result.
Vector3f Camera::ScreenToWorldPoint(const Vector3f& screen, int eye) const
{
    const RectInt pixels = RoundRectToPixels(GetScreenViewportRect(true));
    Matrix4x4f cameraToWorld;
    Matrix4x4f worldToClip;
    GetEyeMatrices(eye, cameraToWorld, worldToClip);
    Matrix4x4f clipToWorld;
    Vector3f world;
    if (worldToClip.Invert_Full(clipToWorld) && UnprojectScreenPoint(screen, cameraToWorld, clipToWorld, pixels, world))
        return world;
    TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                           "Screen position out of view frustum (screen pos %f, %f, %f) (Camera rect %d %d %d %d)",
                           screen.x, screen.y, screen.z, pixels.x, pixels.y, pixels.width, pixels.height);
    return Vector3f(0.0f, 0.0f, 0.0f);
}

void Camera::ScreenPointToRay(const Vector2f& screen, Vector3f& origin, Vector3f& direction, int eye) const
{
    const RectInt pixels = RoundRectToPixels(GetScreenViewportRect(true));
    Matrix4x4f cameraToWorld;
    Matrix4x4f worldToClip;
    GetEyeMatrices(eye, cameraToWorld, worldToClip);
    Matrix4x4f clipToWorld;
    const bool inverted = worldToClip.Invert_Full(clipToWorld);
    Vector3f start;
    Vector3f far;
    // A perspective ray needs a second point, 1000 units beyond the first, to get its direction.
    // An orthographic camera has one direction for all pixels, so that step is skipped and far
    // stays unused.
    const bool found =
        inverted &&
        UnprojectScreenPoint(Vector3f(screen.x, screen.y, m_NearClip), cameraToWorld, clipToWorld, pixels, start) &&
        (m_Orthographic || UnprojectScreenPoint(Vector3f(screen.x, screen.y, m_NearClip + 1000.0f), cameraToWorld,
                                                clipToWorld, pixels, far));
    if (!found)
    {
        // An empty viewport, such as that of a minimised screen, fails without a message; only a
        // real rectangle is worth an error.
        if (pixels.x > 0 || pixels.y > 0 || pixels.width > 0 || pixels.height > 0)
            TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                                   "Screen position out of view frustum (screen pos %f, %f) (Camera rect %d %d %d %d)",
                                   screen.x, screen.y, pixels.x, pixels.y, pixels.width, pixels.height);
        // The fallback ray starts at the camera and points along world +Z, whatever way the camera
        // faces.
        origin = GetCameraPosition();
        direction = Vector3f(0.0f, 0.0f, 1.0f);
        return;
    }
    origin = start;
    if (m_Orthographic)
        direction = Normalized(-cameraToWorld.GetAxisZ());
    else
        direction = Normalized(far - start);
}

// The viewport's 0 to 1 range maps onto the camera's rectangle: (0.5, 0.5) on a 1920 x 1080
// viewport at the origin gives pixel (960, 540). Depth passes through unchanged.
Vector3f Camera::ViewportToWorldPoint(const Vector3f& viewport, int eye) const
{
    const Rectf rect = GetScreenViewportRect(true);
    return ScreenToWorldPoint(Vector3f(rect.x + viewport.x * rect.width, rect.y + viewport.y * rect.height, viewport.z),
                              eye);
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& screen) const
{
    const Rectf rect = GetScreenViewportRect(true);
    // An empty rectangle gives 0 for its axis instead of dividing by zero.
    const float x = rect.width != 0.0f ? (screen.x - rect.x) / rect.width : 0.0f;
    const float y = rect.height != 0.0f ? (screen.y - rect.y) / rect.height : 0.0f;
    return Vector3f(x, y, screen.z);
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& viewport, int) const
{
    const Matrix4x4f inverse = Inverse(GetProjectionMatrix());
    const Vector3f clip(2.0f * viewport.x - 1.0f, 2.0f * viewport.y - 1.0f,
                        2.0f * (viewport.z - m_NearClip) / m_FarClip - 1.0f);
    Vector3f out;
    if (!TransformPoint(inverse, clip, out))
        return Vector3f(0.0f, 0.0f, viewport.z);
    return Vector3f(out.x, out.y, viewport.z);
}

// Gives the corners in camera space with z pointing forward, in the order bottom left, top left,
// top right, bottom right. The viewport is normalized, and its 0 to 1 range is first mapped to
// clip space's -1 to 1.
void Camera::CalculateFrustumCorners(const Rectf& viewport, float distance, int, Vector3f corners[4]) const
{
    const Matrix4x4f inverse = Inverse(GetProjectionMatrix());
    const float x0 = 2.0f * viewport.x - 1.0f;
    const float y0 = 2.0f * viewport.y - 1.0f;
    const float x1 = 2.0f * (viewport.x + viewport.width) - 1.0f;
    const float y1 = 2.0f * (viewport.y + viewport.height) - 1.0f;
    // The depth 0.95 only picks some point in front of the camera; the scaling below moves it to
    // the wanted distance.
    const Vector3f clip[4] = {Vector3f(x0, y0, 0.95f), Vector3f(x0, y1, 0.95f), Vector3f(x1, y1, 0.95f),
                              Vector3f(x1, y0, 0.95f)};
    for (int i = 0; i < 4; ++i)
    {
        Vector3f p;
        if (!TransformPoint(inverse, clip[i], p))
        {
            corners[i] = Vector3f(0.0f, 0.0f, 0.0f);
            continue;
        }
        p.z = -p.z;
        // Scaling the whole vector slides the point along the line through the camera until z
        // equals distance: (1, 0.5, 2) at distance 10 becomes (5, 2.5, 10).
        corners[i] = p.z != 0.0f ? p * (distance / p.z) : Vector3f(0.0f, 0.0f, 0.0f);
    }
}
