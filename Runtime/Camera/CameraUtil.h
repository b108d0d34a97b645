#pragma once
// Small tools of the camera and render code: scopes that put the graphics device's transform
// matrices back on exit, pixel-space and full-screen orthographic matrices, the rounding of
// viewport rectangles to whole pixels, the six frustum planes of a matrix, the camera clip-plane
// built-ins, and the point conversions between world and screen space.
//
//   {
//       DeviceMatrixScope keep(device);       // view, world and projection come back on exit
//       LoadPixelMatrix(Rectf(0, 0, 320, 240), device, true);
//       ...
//   }
//   RectInt pixels = RoundRectToPixels(camera.GetScreenViewportRect(true));
//
// Matrices are column-major; row i of m is (m[i], m[4 + i], m[8 + i], m[12 + i]).
#include <cstdint>
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

class GfxDevice;

// A rectangle in whole pixels.
struct RectInt
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Frustum planes in this order.
enum FrustumPlaneIndex
{
    kPlaneFrustumLeft,
    kPlaneFrustumRight,
    kPlaneFrustumBottom,
    kPlaneFrustumTop,
    kPlaneFrustumNear,
    kPlaneFrustumFar,
    kPlaneFrustumCount,
};

// Saves the device's view, world and projection matrices; puts them back (projection, view,
// world) and refreshes the clip-plane built-ins on exit.
class DeviceMatrixScope
{
public:
    explicit DeviceMatrixScope(GfxDevice& device);
    ~DeviceMatrixScope();
    DeviceMatrixScope(const DeviceMatrixScope&) = delete;
    DeviceMatrixScope& operator=(const DeviceMatrixScope&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// The same for the view and projection matrices only.
class DeviceViewProjectionScope
{
public:
    explicit DeviceViewProjectionScope(GfxDevice& device);
    ~DeviceViewProjectionScope();
    DeviceViewProjectionScope(const DeviceViewProjectionScope&) = delete;
    DeviceViewProjectionScope& operator=(const DeviceViewProjectionScope&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// The orthographic projection over the rectangle (depth -1 to 100); with setIdentityView also
// an identity view matrix.
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setIdentityView);
// The orthographic projection over [0, 1] x [0, 1] between the planes, and an identity view.
void LoadFullScreenOrthoMatrix(GfxDevice& device, float nearPlane = -1.0f, float farPlane = 100.0f);
// The display's rectangle as the device viewport (rounded to pixels) and as a pixel matrix.
void SetupDisplayPixelMatrices(int displayIndex);

// Position to the nearest pixel, size as the rounded far edge minus the rounded position (a far
// edge below zero counts as zero).
RectInt RoundRectToPixels(const Rectf& rect);
inline Rectf ToRectf(const RectInt& r)
{
    return Rectf(float(r.x), float(r.y), float(r.width), float(r.height));
}

// The frustum planes of a world-to-clip matrix, normals of unit length, facing inwards.
void ExtractProjectionPlanes(const Matrix4x4f& worldToClip, Plane planes[kPlaneFrustumCount]);
// The same with the far plane's normal normalised robustly (a degenerate far plane of an
// infinite projection gives a usable normal instead of NaN).
void ExtractProjectionPlanesRobust(const Matrix4x4f& worldToClip, Plane planes[kPlaneFrustumCount]);
// The planes of the device's projection times view into "tevra_CameraWorldClipPlanes0".."5".
void UpdateCameraClipPlanes(GfxDevice& device);

// World point to screen: x and y in pixels of the viewport, z the distance in front of the
// camera (from the camera-to-world matrix). False and (0, 0, 0) for a point on the camera
// plane (|clip w| <= 1e-7).
bool ProjectPointToScreen(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                          const RectInt& viewport, Vector3f& out);
// Screen point (x, y in pixels, z a distance from the camera) to world, on the pixel's view ray.
// False and (0, 0, 0) when the matrices cannot take it back.
bool UnprojectScreenPoint(const Vector3f& screenPoint, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                          const RectInt& viewport, Vector3f& out);
