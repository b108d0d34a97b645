/*
 * Saves and restores the device's matrices, loads orthographic ones, rounds rectangles to pixels
 * and converts points between world and screen space. Clip coordinates come from matrix rows: a
 * frustum plane is the w row plus or minus an axis row, and the point conversions take one row dot
 * per coordinate and divide by w. The clip-plane built-ins follow from the device's projection and
 * view, so both scopes refresh them after restoring; the functions that load a matrix leave that
 * to their caller.
 */
#include "Runtime/Camera/CameraUtil.h"
#include <cmath>
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"

DeviceMatrixScope::DeviceMatrixScope(GfxDevice& device)
    : m_Device(device),
      m_World(device.GetWorldMatrix()),
      m_View(device.GetViewMatrix()),
      m_Projection(device.GetProjectionMatrix())
{
}

DeviceMatrixScope::~DeviceMatrixScope()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    m_Device.SetWorldMatrix(m_World);
    // Reads the projection and view back from the device, so it has to follow the setters above;
    // earlier it would store planes of the matrices being replaced.
    UpdateCameraClipPlanes(m_Device);
}

DeviceViewProjectionScope::DeviceViewProjectionScope(GfxDevice& device)
    : m_Device(device), m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix())
{
}

DeviceViewProjectionScope::~DeviceViewProjectionScope()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    UpdateCameraClipPlanes(m_Device);
}

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setIdentityView)
{
    Matrix4x4f projection;
    projection.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
    device.SetProjectionMatrix(projection);
    if (setIdentityView)
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetViewMatrix(identity);
    }
}

void LoadFullScreenOrthoMatrix(GfxDevice& device, float nearPlane, float farPlane)
{
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, nearPlane, farPlane);
    device.SetProjectionMatrix(projection);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
}

void SetupDisplayPixelMatrices(int displayIndex)
{
    if (!IsGfxDevice())
        return;
    // Only the main display exists: every index shows the screen's size.
    (void)displayIndex;
    Rectf rect(0.0f, 0.0f, 0.0f, 0.0f);
    if (const ScreenManager* screen = GetScreenManagerPtr())
        rect = Rectf(0.0f, 0.0f, float(screen->GetWidth()), float(screen->GetHeight()));
    GfxDevice& device = GetGfxDevice();
    device.SetViewport(ToRectf(RoundRectToPixels(rect)));
    LoadPixelMatrix(rect, device, true);
}

namespace
{
// Rounded to the nearest pixel; NaN is taken as 0 and values past the int range are held at its
// ends, so a damaged rectangle never converts out of range.
int32_t RoundPosition(float value)
{
    const float v = value + 0.5f;
    if (v != v)
        return 0;
    // As a float this constant is 2^31, one more than int32_t holds, so a value equal to it must
    // stop here before the cast.
    if (v >= 2147483647.0f)
        return 2147483647;
    if (v <= -2147483648.0f)
        return -2147483647 - 1;
    // The cast truncates towards zero, so a negative v is first lowered by just under one: -1.2
    // gives v = -0.7, then about -1.7 and the result -1, where the bare cast would give 0.
    return v >= 0.0f ? int32_t(v) : int32_t(v - 0.99999994f);
}

// The far edge rounded, negative values (and NaN) taken as 0.
int32_t RoundFarEdge(float value)
{
    const float v = value + 0.5f;
    if (!(v > 0.0f))
        return 0;
    if (v >= 2147483647.0f)
        return 2147483647;
    return int32_t(uint32_t(v));
}

// far - near, held within the int range.
int32_t ClampedDifference(int32_t far, int32_t near)
{
    // Taken in 64 bits because a far edge of 2147483647 and a position of -10 are 2147483657
    // apart, past int32_t.
    const int64_t d = int64_t(far) - int64_t(near);
    return d > 2147483647 ? 2147483647 : d < -2147483647 - 1 ? -2147483647 - 1 : int32_t(d);
}

// A point is inside when -w <= c <= w for each clip coordinate c. Sign +1 gives w + c >= 0 and
// sign -1 gives w - c >= 0, so the plane's value is positive inside. An identity matrix with row 0
// and sign +1 gives normal (1, 0, 0) and distance 1, which is zero at x = -1.
Plane MakePlane(const Matrix4x4f& m, int row, float sign)
{
    Plane plane;
    plane.normal = Vector3f(m.Get(3, 0) + sign * m.Get(row, 0), m.Get(3, 1) + sign * m.Get(row, 1),
                            m.Get(3, 2) + sign * m.Get(row, 2));
    plane.distance = m.Get(3, 3) + sign * m.Get(row, 3);
    return plane;
}

void ExtractPlanes(const Matrix4x4f& m, Plane planes[kPlaneFrustumCount])
{
    planes[kPlaneFrustumLeft] = MakePlane(m, 0, 1.0f);
    planes[kPlaneFrustumRight] = MakePlane(m, 0, -1.0f);
    planes[kPlaneFrustumBottom] = MakePlane(m, 1, 1.0f);
    planes[kPlaneFrustumTop] = MakePlane(m, 1, -1.0f);
    planes[kPlaneFrustumNear] = MakePlane(m, 2, 1.0f);
    planes[kPlaneFrustumFar] = MakePlane(m, 2, -1.0f);
}

float RowDot(const Matrix4x4f& m, int row, const Vector3f& p, float w)
{
    return m.Get(row, 0) * p.x + m.Get(row, 1) * p.y + m.Get(row, 2) * p.z + m.Get(row, 3) * w;
}
} // namespace

RectInt RoundRectToPixels(const Rectf& rect)
{
    RectInt r;
    r.x = RoundPosition(rect.x);
    r.y = RoundPosition(rect.y);
    // The size comes from two rounded edges, so rectangles that touch still touch in pixels: x =
    // 0.4 and width 10.4 give position 0 and width 11, and a neighbour starting at 10.8 also
    // starts at pixel 11.
    r.width = ClampedDifference(RoundFarEdge(rect.x + rect.width), r.x);
    r.height = ClampedDifference(RoundFarEdge(rect.y + rect.height), r.y);
    return r;
}

void ExtractProjectionPlanes(const Matrix4x4f& worldToClip, Plane planes[kPlaneFrustumCount])
{
    ExtractPlanes(worldToClip, planes);
    for (int i = 0; i < kPlaneFrustumCount; ++i)
        planes[i].NormalizeRobust();
}

void ExtractProjectionPlanesRobust(const Matrix4x4f& worldToClip, Plane planes[kPlaneFrustumCount])
{
    ExtractPlanes(worldToClip, planes);
    for (int i = 0; i < kPlaneFrustumFar; ++i)
        planes[i].NormalizeRobust();
    Plane& far = planes[kPlaneFrustumFar];
    float inverseLength = 0.0f;
    far.normal = NormalizeRobust(far.normal, 1e-16f, inverseLength);
    // The distance takes the same scale as the normal, or the plane would move.
    far.distance *= inverseLength;
}

void UpdateCameraClipPlanes(GfxDevice& device)
{
    const Matrix4x4f clip = device.GetProjectionMatrix() * device.GetViewMatrix();
    Plane planes[kPlaneFrustumCount];
    ExtractProjectionPlanes(clip, planes);
    int32_t first = 0;
    // Only the first name is looked up; the six planes go to consecutive vectors from its index.
    if (!FindBuiltinVectorParam("tevra_CameraWorldClipPlanes0", &first))
        return;
    BuiltinShaderValues& values = device.GetBuiltinParamValues();
    for (int i = 0; i < kPlaneFrustumCount; ++i)
    {
        float* v = values.vectors[first + i];
        v[0] = planes[i].normal.x;
        v[1] = planes[i].normal.y;
        v[2] = planes[i].normal.z;
        v[3] = planes[i].distance;
    }
    values.dirty = true;
}

bool ProjectPointToScreen(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                          const RectInt& viewport, Vector3f& out)
{
    const float w = RowDot(worldToClip, 3, point, 1.0f);
    // Guards the divisions by w below. A point behind a perspective camera has a negative w, so it
    // passes, returns true and gets a negative z; callers that want only points in front must
    // check z.
    if (std::fabs(w) <= 1e-7f)
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    const float x = (RowDot(worldToClip, 0, point, 1.0f) / w + 1.0f) * float(viewport.width) * 0.5f + float(viewport.x);
    const float y =
        (RowDot(worldToClip, 1, point, 1.0f) / w + 1.0f) * float(viewport.height) * 0.5f + float(viewport.y);
    const Vector3f eye = cameraToWorld.GetPosition();
    const float z = -Dot(point - eye, cameraToWorld.GetAxisZ());
    out = Vector3f(x, y, z);
    return true;
}

bool UnprojectScreenPoint(const Vector3f& screenPoint, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                          const RectInt& viewport, Vector3f& out)
{
    out = Vector3f(0.0f, 0.0f, 0.0f);
    if (viewport.width == 0 || viewport.height == 0)
        return false;
    const float ndcX = 2.0f * (screenPoint.x - float(viewport.x)) / float(viewport.width) - 1.0f;
    const float ndcY = 2.0f * (screenPoint.y - float(viewport.y)) / float(viewport.height) - 1.0f;
    // The depth only has to give some point on the pixel's ray, since the distance that point has
    // is taken out again through d below.
    const Vector3f clip(ndcX, ndcY, 0.95f);
    const float w = RowDot(clipToWorld, 3, clip, 1.0f);
    if (std::fabs(w) <= 1e-7f)
        return false;
    const Vector3f p(RowDot(clipToWorld, 0, clip, 1.0f) / w, RowDot(clipToWorld, 1, clip, 1.0f) / w,
                     RowDot(clipToWorld, 2, clip, 1.0f) / w);
    const Vector3f eye = cameraToWorld.GetPosition();
    const Vector3f forward = -cameraToWorld.GetAxisZ();
    const float d = Dot(p - eye, forward);
    if (std::fabs(d) < 1e-6f)
        return false;
    const bool orthographic = clipToWorld.Get(3, 0) == 0.0f && clipToWorld.Get(3, 1) == 0.0f &&
                              clipToWorld.Get(3, 2) == 0.0f && clipToWorld.Get(3, 3) == 1.0f;
    // d is the depth of p along the view axis, not its length from the eye, and screenPoint.z is
    // measured the same way. With d = 10 and z = 4 the orthographic branch moves p back by 6, and
    // the other scales the ray from the eye by 0.4.
    if (orthographic)
        out = p - forward * (d - screenPoint.z);
    else
        out = eye + (p - eye) * (screenPoint.z / d);
    return true;
}
