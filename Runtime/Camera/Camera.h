#pragma once
// A camera: one view of the scene from its game object's transform, with its projection
// (perspective or orthographic between the clip planes), the part of the screen it draws into,
// what it clears and which layers it sees. The render loops are not built yet: a camera keeps
// its settings, its stored form and the conversions between screen and world space that picking
// needs, computed from its real projection over the screen's size.
//
//   Camera* camera = static_cast<Camera*>(FindMainCamera());
//   Vector3f origin, direction;
//   camera->ScreenPointToRay(Vector2f(160.0f, 240.0f), origin, direction);
//
// Main thread only.
#include <cstdint>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class RenderSurfaceBase;
class Texture;

class Camera : public Behaviour
{
    DECLARE_OBJECT_CLASS(Camera, Behaviour)

    // Clear flags as stored: the skybox, a solid colour, depth only, nothing.
    enum ClearMode
    {
        kSkybox = 1,
        kSolidColor = 2,
        kDepthOnly = 3,
        kDontClear = 4,
    };

    Camera(MemLabelId label, ObjectCreationMode mode);
    ~Camera() override;

    // Every camera that is enabled on an active game object, in the order they became so.
    static const dynamic_array<Camera*>& GetAllCameras();

    void Reset() override;
    void CleanupBeforeDestroy() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    float GetNear() const { return m_NearClip; }
    float GetFar() const { return m_FarClip; }
    void SetNear(float value);
    void SetFar(float value);
    float GetFov() const { return m_FieldOfView; }
    // Clamped to 0.00001..179 degrees.
    void SetFov(float value);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value);
    bool GetOrthographic() const { return m_Orthographic; }
    // A change makes the projection follow the settings again.
    void SetOrthographic(bool value);
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    float GetDepth() const { return m_Depth; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    int GetTargetDisplay() const { return m_TargetDisplay; }
    Texture* GetTargetTexture() const;
    // Also while the texture is being destroyed (and no longer found by its ID).
    int32_t GetTargetTextureInstanceID() const { return m_TargetTexture.GetInstanceID(); }
    // Null renders to the display again.
    void SetTargetTexture(Texture* texture);

    // Explicit target buffers: up to 8 colour surfaces and a depth surface rendered into in place
    // of the target texture (null entries stand for the back buffer's). A count outside 1..8 is
    // refused, logged. The camera keeps the surfaces' addresses only: render textures tell it
    // when they destroy them (OnRenderSurfaceDestroyed).
    void SetTargetBuffers(int colorCount, RenderSurfaceBase* const* colorSurfaces, RenderSurfaceBase* depthSurface);
    // Back to no explicit buffers: one empty colour target and no depth target.
    void ResetTargetBuffers();
    bool HasExplicitTargetBuffers() const { return m_ExplicitTargetBuffers; }
    int GetTargetColorBufferCount() const { return m_TargetColorBufferCount; }
    RenderSurfaceBase* GetTargetColorBuffer(int index) const;
    RenderSurfaceBase* GetTargetDepthBuffer() const { return m_TargetDepthBuffer; }
    // A render texture destroys its surfaces: every camera whose explicit targets include one
    // of them, or whose target texture is that texture, drops its explicit targets; an active,
    // enabled camera without a target texture that loses one is warned about.
    static void OnRenderSurfacesDestroyed(RenderSurfaceBase* const* surfaces, int surfaceCount,
                                          int32_t textureInstanceID);

    // Width over height: while the aspect follows the viewport, that of the viewport in pixels
    // now (1 for a viewport without height).
    float GetAspect() const;
    void SetAspect(float aspect);
    void ResetAspect();

    // The view looks down -z: scale(1, 1, -1) times the inverse of the transform's world
    // rotation and position (its scale is ignored).
    Matrix4x4f GetWorldToCameraMatrix() const;
    Matrix4x4f GetCameraToWorldMatrix() const;
    Matrix4x4f GetProjectionMatrix() const;
    Matrix4x4f GetWorldToClipMatrix() const;

    // The camera's part of the screen in pixels, clipped to the screen.
    Rectf GetScreenViewportRect() const;
    // The same, rounded to whole pixels.
    Rectf GetPixelRect() const;

    // Screen (x, y in pixels, z the distance in front of the camera) to world. On a point the
    // projection cannot take back the answer is (0, 0, 0), logged.
    Vector3f ScreenToWorldPoint(const Vector3f& screen) const;
    // World to screen: x and y in pixels, z the distance in front of the camera; (0, 0, 0) for
    // a point in the camera's own plane.
    Vector3f WorldToScreenPoint(const Vector3f& world) const;
    // The ray from the near plane through the pixel: a unit direction. On failure (logged when
    // the camera has a viewport) the ray starts at the camera along +z.
    void ScreenPointToRay(const Vector2f& screen, Vector3f& origin, Vector3f& direction) const;

private:
    void LeaveCameraList();
    void LeaveTargetBufferList();
    bool UsesTargetBuffer(const RenderSurfaceBase* surface) const;
    bool UnprojectScreenPoint(const Vector3f& screen, const Rectf& pixels, Vector3f& world) const;
    Vector3f GetCameraPosition() const;

    uint32_t m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    int32_t m_ProjectionMatrixMode;
    int32_t m_GateFitMode;
    Vector2f m_SensorSize;
    Vector2f m_LensShift;
    float m_FocalLength;
    Rectf m_NormalizedViewPortRect;
    float m_NearClip;
    float m_FarClip;
    float m_FieldOfView;
    bool m_Orthographic;
    float m_OrthographicSize;
    float m_Depth;
    uint32_t m_CullingMask;
    uint32_t m_EventMask;
    int32_t m_RenderingPath;
    PPtr<Texture> m_TargetTexture;
    int32_t m_TargetDisplay;
    int32_t m_TargetEye;
    bool m_HDR;
    bool m_AllowMSAA;
    bool m_AllowDynamicResolution;
    bool m_ForceIntoRT;
    bool m_OcclusionCulling;
    float m_StereoConvergence;
    float m_StereoSeparation;

    float m_Aspect;
    bool m_ImplicitAspect;

    RenderSurfaceBase* m_TargetColorBuffers[8] = {};
    RenderSurfaceBase* m_TargetDepthBuffer = nullptr;
    int m_TargetColorBufferCount = 1;
    bool m_ExplicitTargetBuffers = false;
};
