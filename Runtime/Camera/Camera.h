#pragma once
// A camera: one view of the scene from its game object's transform, with its projection
// (perspective, orthographic, a physical lens or an explicit matrix), the part of its target it
// draws into, what it clears, which layers it sees and its order among the cameras. Enabled
// cameras on active game objects take part in the render manager's frames, which cull and render
// each of them (Cull, then Render); StandaloneRender renders one camera on request.
//
//   Camera* camera = static_cast<Camera*>(FindMainCamera());
//   Vector3f origin, direction;
//   camera->ScreenPointToRay(Vector2f(160.0f, 240.0f), origin, direction);
//
// Matrices are computed lazily: the setters that change the projection mark it dirty. Main
// thread only.
#include <cstdint>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CameraCullFlags.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/CommandBuffer/RenderEvents.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class RenderSurfaceBase;
class RenderTexture;
class Shader;
class Texture;
class CullResults;
class Material;
class ImageFilters;
class PersistentShadowMaps;
class RenderEventsContext;
class RenderingCommandBuffer;
struct CameraCullingInputs;
struct AABB;
struct IndexList;
struct RendererSceneEntry;
// A culling filter of the scene's nodes (CullingParameters.h).
typedef void SceneNodeFilterFunc(const AABB* bounds, const RendererSceneEntry* nodes, IndexList& slice, void* userData);
struct RenderLoop;
struct ShaderPassContext;
struct SharedRenderData;

// The view matrix of cube face i (+x, -x, +y, -y, +z, -z) seen from the position.
Matrix4x4f GetCubemapFaceViewMatrix(int face, const Vector3f& position);

// Render flags of the render entries.
enum CameraRenderFlags : uint32_t
{
    kCameraRenderExplicit = 1u << 0, // renders even when not active and enabled
    kCameraRenderSinglePassStereo = 1u << 1,
    kCameraRenderApplyViewport = 1u << 2,   // the render set-up applies the camera's viewport
    kCameraRenderKeepDeviceState = 1u << 4, // an explicit render does not save and restore state
    kCameraRenderReplacement = 1u << 6,     // no messages, no script hooks, no GUI layer
    kCameraRenderStereoInstancing = 1u << 8,
    kCameraRenderStereoMultiView = 1u << 9,
};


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
    // Projection matrix modes.
    enum ProjectionMatrixMode
    {
        kProjectionMatrixModeExplicit = 0,
        kProjectionMatrixModeImplicit = 1,
        kProjectionMatrixModePhysicalPropertiesBased = 2,
    };
    // The eye of a conversion: one of the two stereo eyes or the camera's own view.
    enum MonoOrStereoscopicEye
    {
        kStereoscopicEyeLeft = 0,
        kStereoscopicEyeRight = 1,
        kMonoOrStereoscopicEyeMono = 2,
    };

    // What a render takes from the camera when it starts.
    struct MatricesSnapshot
    {
        Matrix4x4f view;
        Matrix4x4f projection;
        Vector3f position;
        float stereoSeparation = 0.0f;
    };
    // SaveMatrices / RestoreMatrices.
    struct SavedMatrices
    {
        Matrix4x4f view;
        Matrix4x4f projection;
        Matrix4x4f skyboxProjection;
        bool implicitView = true;
        int32_t projectionMatrixMode = kProjectionMatrixModeImplicit;
        bool implicitSkyboxProjection = true;
    };

    // Runs the render loop of one camera; the default runs the render loop dispatch.
    class PerformRenderFunction
    {
    public:
        virtual void operator()(Camera& camera, int renderingPath, CullResults& cullResults) const = 0;
        virtual ~PerformRenderFunction() = default;
    };
    class DefaultPerformRenderFunction : public PerformRenderFunction
    {
    public:
        void operator()(Camera& camera, int renderingPath, CullResults& cullResults) const override;
        static const DefaultPerformRenderFunction& Instance();
    };
    // Called before and after a camera's image effects.
    typedef void (*ImageEffectCallback)(Camera& camera);

    Camera(MemLabelId label, ObjectCreationMode mode);
    ~Camera() override;

    // A copy of the list of every existing camera, enabled or not, in creation order (the last
    // one takes the place of one that is destroyed); the render-texture release walks it.
    static dynamic_array<Camera*> GetAllCameras();

    void Reset() override;
    void CleanupBeforeDestroy() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    float GetNear() const { return m_NearClip; }
    float GetFar() const { return m_FarClip; }
    // The clip-plane setters keep the limits of a loaded camera (near at least 0.01 unless
    // orthographic, far at least near + 0.01) and refuse values that are not finite, so no
    // setting gives an infinite or NaN projection.
    void SetNear(float value);
    void SetFar(float value);
    float GetFov() const { return m_FieldOfView; }
    // Clamped to 0.00001..179 degrees; NaN is refused.
    void SetFov(float value);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value);
    bool GetOrthographic() const { return m_Orthographic; }
    // A change makes the projection follow the settings again.
    void SetOrthographic(bool value);
    float GetFocalLength() const { return m_FocalLength; }
    void SetFocalLength(float value);
    const Vector2f& GetSensorSize() const { return m_SensorSize; }
    void SetSensorSize(const Vector2f& size);
    const Vector2f& GetLensShift() const { return m_LensShift; }
    void SetLensShift(const Vector2f& shift);
    int GetGateFitMode() const { return m_GateFitMode; }
    void SetGateFitMode(int mode);
    int GetProjectionMatrixMode() const { return m_ProjectionMatrixMode; }
    // Mode 2 projects through the physical properties; mode 0 keeps an explicit matrix.
    void SetProjectionMatrixMode(int mode);
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    float GetDepth() const { return m_Depth; }
    // The render manager re-sorts the camera when it takes part.
    void SetDepth(float depth);
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    int GetRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }
    int GetTargetDisplay() const { return m_TargetDisplay; }
    void SetTargetDisplay(int display) { m_TargetDisplay = display; }
    int GetTargetEye() const { return m_TargetEye; }
    void SetTargetEye(int eye) { m_TargetEye = eye; }
    bool GetHDR() const { return m_HDR; }
    // Whether the current render draws into a floating-point target (set up per render).
    bool IsHDRInUse() const { return m_HDRInUse; }
    void SetHDR(bool value) { m_HDR = value; }
    bool GetAllowMSAA() const { return m_AllowMSAA; }
    void SetAllowMSAA(bool value) { m_AllowMSAA = value; }
    bool GetAllowDynamicResolution() const { return m_AllowDynamicResolution; }
    void SetAllowDynamicResolution(bool value) { m_AllowDynamicResolution = value; }
    bool GetForceIntoRT() const { return m_ForceIntoRT; }
    void SetForceIntoRT(bool value) { m_ForceIntoRT = value; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    void SetOcclusionCulling(bool value) { m_OcclusionCulling = value; }
    float GetStereoSeparation() const { return m_StereoSeparation; }
    void SetStereoSeparation(float value) { m_StereoSeparation = value; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    void SetStereoConvergence(float value) { m_StereoConvergence = value; }
    int GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(int mode) { m_DepthTextureMode = mode; }
    int GetCameraKind() const { return m_CameraKind; }
    void SetCameraKind(int kind) { m_CameraKind = kind; }
    // Sorting: the opaque sort mode the render loops get (0 default, 1 front to back, 2 off), and
    // the transparency sort mode and axis, which renders take only while the use-default flag is
    // clear (set, the default: they take the graphics settings'). The mode and axis start as the
    // graphics settings' at construction and reset.
    int GetOpaqueSortMode() const { return m_OpaqueSortMode; }
    void SetOpaqueSortMode(int mode) { m_OpaqueSortMode = mode; }
    int GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int mode) { m_TransparencySortMode = mode; }
    const Vector3f& GetTransparencySortAxis() const { return m_TransparencySortAxis; }
    void SetTransparencySortAxis(const Vector3f& axis) { m_TransparencySortAxis = axis; }
    bool GetUseDefaultTransparencySort() const { return m_UseDefaultTransparencySort; }
    void SetUseDefaultTransparencySort(bool value) { m_UseDefaultTransparencySort = value; }
    // Whether the camera's game object is active and carries an enabled flare layer, which lets its
    // renders draw lens flares.
    bool HasFlareLayer() const;
    // Whether the camera's renders end with the GI debug view (when the GI runtime has one).
    bool GetDrawsGIDebugView() const { return m_DrawsGIDebugView; }
    void SetDrawsGIDebugView(bool on) { m_DrawsGIDebugView = on; }
    const Vector3f& GetVelocity() const { return m_Velocity; }

    Texture* GetTargetTexture() const;
    // Also while the texture is being destroyed (and no longer found by its ID).
    int32_t GetTargetTextureInstanceID() const { return m_TargetTexture.GetInstanceID(); }
    // Null renders to the display again; a texture that is not a render texture is refused,
    // logged. A camera taking part moves between the render manager's on-screen and off-screen
    // lists.
    void SetTargetTexture(Texture* texture);
    // The render texture the current render draws into (0 outside a render: the display).
    int32_t GetCurrentTargetTextureInstanceID() const { return m_CurrentTargetTexture; }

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
    // A render texture object is released: every camera rendering into it goes back to the
    // display; an active, enabled one logs the error.
    static void OnRenderTextureReleased(int32_t textureInstanceID);
    // A display's buffers go away: every camera with the colour surface among its explicit colour
    // targets, or the depth surface as its depth target, drops its explicit targets and its target
    // texture and renders to the back buffer again. Null surfaces match nothing.
    static void DetachFromDisplayBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth);

    // Width over height: while the aspect follows the viewport, that of the viewport in pixels
    // now (1 for a viewport without height).
    float GetAspect() const;
    // Refuses values that are not finite or not positive (logged).
    void SetAspect(float aspect);
    void ResetAspect();
    bool IsImplicitAspect() const { return m_ImplicitAspect; }

    // The view looks down -z: scale(1, 1, -1) times the inverse of the transform's world
    // rotation and position (its scale is ignored), unless set explicitly.
    Matrix4x4f GetWorldToCameraMatrix() const;
    Matrix4x4f GetCameraToWorldMatrix() const;
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    // Recomputed when dirty: explicit, implicit (field of view or orthographic size) or physical.
    const Matrix4x4f& GetProjectionMatrix() const;
    // An explicit projection (mode 0); one without oblique terms also becomes the skybox's.
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    Matrix4x4f GetWorldToClipMatrix() const;
    // The frustum-culling matrix: the world-to-clip matrix unless set.
    Matrix4x4f GetCullingMatrix() const;
    void SetCullingMatrix(const Matrix4x4f& matrix);
    void ResetCullingMatrix();
    // The skybox projection with its depth planes (near, the camera's far).
    Matrix4x4f GetSkyboxProjectionMatrix(float nearPlane) const;
    // The projection for other planes and field of view (orthographic cameras keep their box).
    Matrix4x4f GetProjectionMatrixFor(float nearPlane, float farPlane, float fov, float aspect) const;
    // The planes the projection really has (taken from an explicit matrix when it has no skew).
    float GetProjectionNear() const;
    float GetProjectionFar() const;
    // The physical camera's field of view and lens shift after the gate fit.
    float GetEffectiveFieldOfView() const { return m_EffectiveFieldOfView; }
    const Vector2f& GetEffectiveLensShift() const { return m_EffectiveLensShift; }
    void SaveMatrices(SavedMatrices& saved) const;
    void RestoreMatrices(const SavedMatrices& saved);
    void GetMatricesSnapshot(MatricesSnapshot& snapshot) const;
    // The previous and current frames' view-projection (motion vectors).
    const Matrix4x4f& GetPreviousViewProjectionMatrix() const { return m_PreviousViewProjection; }
    const Matrix4x4f& GetNonJitteredViewProjectionMatrix() const { return m_NonJitteredViewProjection; }
    void UpdatePreviousViewProjectionMatrix();
    // The view-projection a motion-vector pass drew this frame: the next frame's previous one.
    void StoreNonJitteredViewProjection(const Matrix4x4f& viewProjection) { m_NonJitteredViewProjection = viewProjection; }
    float GetFrustumWidthAtFar() const;

    // The camera's rectangle in pixels of its render target, clipped to the target.
    Rectf GetScreenViewportRect(bool applyDynamicScale = true) const;
    // The same, rounded to whole pixels.
    Rectf GetPixelRect(bool applyDynamicScale = true) const;
    // The rectangle clears and full-target draws use.
    Rectf GetRenderRectangle() const;
    // Binds the camera's target and sets the device viewport.
    void ApplyViewport() const;
    // The camera's built-in shader values for a render.
    void SetupShaderGlobals(const MatricesSnapshot& snapshot) const;

    // Screen (x, y in pixels, z the distance in front of the camera) to world. On a point the
    // projection cannot take back the answer is (0, 0, 0), logged.
    Vector3f ScreenToWorldPoint(const Vector3f& screen, int eye = kMonoOrStereoscopicEyeMono) const;
    // World to screen: x and y in pixels, z the distance in front of the camera; (0, 0, 0) for
    // a point in the camera's own plane.
    Vector3f WorldToScreenPoint(const Vector3f& world, int eye = kMonoOrStereoscopicEyeMono) const;
    // The ray from the near plane through the pixel: a unit direction. On failure (logged when
    // the camera has a viewport) the ray starts at the camera along +z.
    void ScreenPointToRay(const Vector2f& screen, Vector3f& origin, Vector3f& direction,
                          int eye = kMonoOrStereoscopicEyeMono) const;
    Vector3f ViewportToWorldPoint(const Vector3f& viewport, int eye = kMonoOrStereoscopicEyeMono) const;
    Vector3f ScreenToViewportPoint(const Vector3f& screen) const;
    Vector3f ViewportToCameraPoint(const Vector3f& viewport, int eye = kMonoOrStereoscopicEyeMono) const;
    // The four corners (bottom-left, top-left, top-right, bottom-right) in camera space at the
    // distance, of the viewport rectangle in 0..1 units.
    void CalculateFrustumCorners(const Rectf& viewport, float distance, int eye, Vector3f corners[4]) const;

    // Rendering. False when the viewport is empty or outside the target, the planes are equal
    // or crossed, a perspective near plane is not positive, or the size is zero.
    bool IsValidToRender() const;
    // The rendering path a cull uses: the tier's for -1; the deferred paths fall back to forward
    // without the device's support, orthographic or with an oblique projection.
    int GetActualRenderingPath() const;
    void Cull(CullResults& results, uint32_t extraFlags = 0);
    void CullWithReplacement(Shader* replacementShader, const char* replacementTag, CullResults& results);
    void CustomCull(uint32_t requestFlags, CullResults& results, bool sendPreCull);
    // What the cull needs from this camera and from the graphics and quality settings.
    void GetCullingInputs(CameraCullingInputs& inputs) const;
    void Render(CullResults& results, const MatricesSnapshot* snapshot, uint32_t renderFlags,
                const PerformRenderFunction& perform, ImageEffectCallback pre = nullptr,
                ImageEffectCallback post = nullptr);
    // One camera rendered outside the render manager's frame.
    void StandaloneRender(uint32_t renderFlags, Shader* replacementShader, const char* replacementTag,
                          const PerformRenderFunction& perform);
    void StandaloneRenderDefault(uint32_t renderFlags = 0);
    // The faces of the mask (bit i for face i: +x, -x, +y, -y, +z, -z) rendered from the camera's
    // position into a cube render texture or a readable cube map; kind 0 and 1 are the eyes of
    // an omni-directional stereo cube, 2 a plain cube. False (logged) for an unusable target.
    bool RenderToCubemap(Texture* target, int faceMask, SceneNodeFilterFunc* nodeFilter = nullptr,
                         void* filterData = nullptr, float sizeMultiplier = 1.0f, int kind = 2);
    void SetupRender(const MatricesSnapshot& snapshot, uint32_t renderFlags);
    // After the scene: the GUI layer beside the camera, when active and enabled, draws its elements
    // with the event mask in the camera's pixel rectangle.
    void RenderGUILayer();

    // Before the camera draws: which of the depth and depth-normals textures its render needs
    // (its depth texture mode, soft particles, screen-space shadows), each rendered into a pool
    // temporary and published as a global texture ("_CameraDepthTexture" and
    // "_CameraDepthNormalsTexture", with their "_Last" companions that outlive the render).
    void UpdateDepthTextures(CullResults& results, SharedRenderData& shared, uint32_t renderFlags);
    void RenderDepthTexture(CullResults& results, SharedRenderData& shared, ShaderPassContext& passContext,
                            uint32_t renderFlags);
    void RenderDepthNormalsTexture(CullResults& results, SharedRenderData& shared, ShaderPassContext& passContext,
                                   uint32_t renderFlags);
    // World positions for an omni-directional stereo cube's faces ("_CameraODSWorldTexture").
    void RenderODSWorldTexture(CullResults& results, SharedRenderData& shared, ShaderPassContext& passContext,
                               uint32_t renderFlags);
    // The depth and depth-normals textures go back to the pool (the end of every render).
    void ReleaseCameraTextures();
    void ReleaseODSWorldTexture();
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    // The shadow maps drawn during the current render that a later pass of it reuses, by light.
    PersistentShadowMaps* GetPersistentShadowMaps() const { return m_PersistentShadowMaps; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }
    RenderTexture* GetODSWorldTexture() const { return m_ODSWorldTexture; }
    // 4 the depth-normals texture, 3 the depth texture, 2 the current target; other kinds are
    // the current camera stack's built-in temporaries.
    Texture* GetCameraTexture(int kind) const;

    // The scene's skybox material (the render settings'); null when there is none.
    Material* GetSkyboxMaterial() const;
    // Clears the camera's render rectangle as its clear flags say: the skybox kind clears colour
    // to transparent black only when the device asks for it; solid colour (and any unknown
    // flag) clears to the background colour, converted to linear where the target expects it;
    // depth only never touches colour; nothing makes no clear call. colorOnly keeps depth and
    // stencil.
    void Clear(bool colorOnly = false) const;
    // The clear of a kind (the clear flags' values) in the rectangle, in pixels of the target.
    static void ClearWithFlags(uint32_t kind, const ColorRGBAf& color, bool skyboxPresent, bool colorOnly,
                               const Rectf& rect);
    // The clear colour of the solid-colour kind: r, g and b go to linear space when the target
    // is linear (Metal and OpenGL ES 3 in a linear project; other devices while writing sRGB).
    ColorRGBAf GetClearColor() const;
    // With clear flags 1 and a skybox material: the skybox between the skybox camera events.
    void RenderSkybox();
    void UpdateVelocity();
    bool IsRendering() const { return m_IsRendering; }
    // The opaque-only image filters between its events (the render loop, after the halos).
    void RenderOpaqueImageEffects();
    // The command buffers attached to the event run, then the event observer (if any).
    void ExecuteCameraEvent(int event);
    // The camera's render loop, made at first use and kept until the camera goes.
    RenderLoop& GetRenderLoop();
    // The image filters of the camera's game object, made at first use.
    ImageFilters& GetImageFilters();
    bool HasImageFilters() const;
    bool ImageFiltersUseCommandBuffers() const;
    // The command buffers attached to the camera's events (CameraEvent): each event runs its
    // list where the frame reaches it. Adding takes a reference; false (logged) for an event
    // outside 0-24 or a null buffer.
    bool AddCommandBuffer(int event, RenderingCommandBuffer* buffer);
    void RemoveCommandBuffer(int event, RenderingCommandBuffer* buffer);
    void RemoveAllCommandBuffers();
    const RenderEventsContext& GetRenderEvents() const { return *m_RenderEvents; }
    // Whether command buffers are attached to any of the camera's events.
    bool HasAnyCommandBuffers() const;
    bool IsCulling() const { return m_IsCulling; }
    bool IsRenderingExplicitly() const { return m_IsRenderingExplicitly; }

private:
    void LeaveCameraList();
    void LeaveTargetBufferList();
    bool UsesTargetBuffer(const RenderSurfaceBase* surface) const;
    Vector3f GetCameraPosition() const;
    void MarkProjectionDirty() const
    {
        m_ProjectionDirty = true;
        m_SkyboxProjectionDirty = true;
    }
    void CalculatePhysicalProjection(Matrix4x4f& out) const;
    void UpdatePhysicalDerivedValues();
    void CalculateFieldOfViewFromFocalLength();
    bool GetEyeMatrices(int eye, Matrix4x4f& cameraToWorld, Matrix4x4f& worldToClip) const;
    void ReAddToRenderManager();
    void TakeDefaultTransparencySort();
    void SendCameraMessage(int message);
    void CopyTargetIntoIntermediate();
    // Clears the texture, renders the camera's nodes with the replacement shader's "RenderType"
    // sub-shaders into it between the event pair and publishes it.
    void RenderReplacementTexture(RenderTexture& target, Shader& shader, const char* property,
                                  const char* lastProperty, const ColorRGBAf& clearColor, int beforeEvent,
                                  int afterEvent, SharedRenderData& shared, ShaderPassContext& passContext);
    RenderTexture* GetCameraTemporary(uint32_t depthFormat, int colorFormat, const char* name);
    bool IsActiveAndEnabled() const;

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
    PPtr<RenderTexture> m_TargetTexture;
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

    // The matrices, with what they are computed from.
    Matrix4x4f m_WorldToCameraMatrix;
    mutable Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_SkyboxProjectionMatrix;
    Matrix4x4f m_CullingMatrix;
    Matrix4x4f m_PreviousViewProjection;
    Matrix4x4f m_NonJitteredViewProjection;
    mutable float m_ProjectionAspect = 0.0f;
    mutable bool m_ProjectionDirty = true;
    mutable bool m_SkyboxProjectionDirty = true;
    bool m_ImplicitWorldToCamera = true;
    bool m_ImplicitSkyboxProjection = true;
    bool m_ImplicitCullingMatrix = true;
    float m_EffectiveFieldOfView = 60.0f;
    Vector2f m_EffectiveLensShift = Vector2f(0.0f, 0.0f);

    int32_t m_DepthTextureMode = 0;
    int32_t m_CameraKind = 1;
    int32_t m_OpaqueSortMode = 0;
    int32_t m_TransparencySortMode = 0;
    Vector3f m_TransparencySortAxis = Vector3f(0.0f, 0.0f, 1.0f);
    bool m_UseDefaultTransparencySort = true;
    bool m_DrawsGIDebugView = false;
    RenderLoop* m_RenderLoop = nullptr;
    ImageFilters* m_ImageFilters = nullptr;
    PersistentShadowMaps* m_PersistentShadowMaps = nullptr;
    RenderEventsContext* m_RenderEvents = nullptr;
    Vector3f m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_LastPosition = Vector3f(0.0f, 0.0f, 0.0f);
    int32_t m_CurrentTargetTexture = 0;
    bool m_IsRendering = false;
    bool m_IsRenderingExplicitly = false;
    bool m_IsCulling = false;
    bool m_HDRInUse = false;

    // Pool temporaries of the current render.
    RenderTexture* m_DepthTexture = nullptr;
    RenderTexture* m_DepthNormalsTexture = nullptr;
    RenderTexture* m_ODSWorldTexture = nullptr;
    // Looked up at the first omni-directional stereo render (a missing one is reported once).
    PPtr<Shader> m_ODSWorldShader;
    bool m_ODSWorldShaderSearched = false;

    RenderSurfaceBase* m_TargetColorBuffers[8] = {};
    RenderSurfaceBase* m_TargetDepthBuffer = nullptr;
    int m_TargetColorBufferCount = 1;
    bool m_ExplicitTargetBuffers = false;
};
