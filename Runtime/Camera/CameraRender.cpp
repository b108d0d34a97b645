// One camera's cull and render: the re-entry guards, the script messages and their script-side
// events, the render set-up, the drawing step with its hooks and the camera events, and the
// explicit render of one camera outside the frame; the GI debug view after a render that asks
// for it.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/GI/Enlighten/GIDebugView.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Shadows/PersistentShadowMaps.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/CameraEvents.h"
#include "Runtime/Camera/CameraProfilerMarkers.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Flares/FlareLayer.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Lights/LightManager.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/CullingCollection.h"
#include "Runtime/Camera/Culling/CullingSetup.h"
#include "Runtime/Camera/Flares/FlareManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderLoop.h"
#include "Runtime/Graphics/Renderers/IntermediateRendererManager.h"
#include "Runtime/Graphics/Renderers/RendererUpdates.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
// Render sets this bit in the camera's own hide flags around the pre-render message and takes it
// off afterwards, unless the bit was already there on entry.
constexpr uint32_t kHideFlagRendering = 0x40;
// Both keyword constants are passed as they are to IsEnabled, Enable and Disable, so they are
// positions in the pass context's keyword set and not bit masks. Nothing here looks the keywords
// up by name, so the numbers have to agree with that set.
constexpr int kCameraRenderStereoCubemapKeyword = 31;
constexpr int kCameraRenderHDRKeyword = 23;

// SendCameraMessage compares against the first two values and treats whatever is left as
// post-render. A further message therefore needs its own branch in both selections there, the
// native message and the script event.
enum CameraMessage
{
    kMessagePreCull,
    kMessagePreRender,
    kMessagePostRender,
};

// One executor serves every camera. It is null until SetCameraEventExecutor stores one, and
// ExecuteCameraEvent tests it before each call.
CameraEventExecutor s_EventExecutor = nullptr;

// Scripts run before a camera draws may have moved renderers and lights: their bounds, scene
// entries and light data are brought up to date before anything reads them.
void CameraRenderRunRendererUpdatePass()
{
    // An explicit render comes through here twice: StandaloneRender calls it before the cull, and
    // Render calls it again after the pre-render handlers, which may have moved objects in
    // between.
    UpdateAllRenderers();
    if (LightManager* lights = GetLightManager())
        lights->HandleTransformChanges();
}

// The camera textures that an explicit render publishes for itself and that the enclosing
// render must get back unchanged: whole property entries, companions included.
class CameraRenderSavedGlobalTextures
{
public:
    // Has to run before the nested render publishes its own textures. Whether each name had an
    // entry is recorded apart from the copy, because Restore treats "was absent" differently from
    // "was set".
    void Save(const ShaderPropertySheet& globals)
    {
        for (int i = 0; i < 2; ++i)
        {
            m_Names[i] = FastPropertyName::FromName(i == 0 ? "_CameraDepthTexture" : "_CameraDepthNormalsTexture").index;
            m_Present[i] = globals.FindPropertyIndex(m_Names[i], kShaderPropTexture) >= 0;
            if (m_Present[i])
                m_Saved.CopyTexturePropertyFrom(globals, m_Names[i]);
        }
    }
    // There are three outcomes for each name. An entry that existed at Save is copied back whole;
    // one that appeared since then stays in the sheet but is bound to null; one that is missing
    // both before and after is left alone. If only the depth texture was set before and the nested
    // render published both, the depth entry returns and the depth-normals entry ends up bound to
    // null.
    void Restore(ShaderPropertySheet& globals) const
    {
        for (int i = 0; i < 2; ++i)
        {
            if (m_Present[i])
                globals.CopyTexturePropertyFrom(m_Saved, m_Names[i]);
            else if (globals.FindPropertyIndex(m_Names[i], kShaderPropTexture) >= 0)
                globals.SetTextureFromBinding(m_Names[i], nullptr);
        }
    }

private:
    ShaderPropertySheet m_Saved{kMemTempAlloc};
    // Filled by Save and reused by Restore, so Restore depends on an earlier Save on the same
    // object. StandaloneRender keeps to this by testing the same conditions before both calls.
    int32_t m_Names[2] = {-1, -1};
    bool m_Present[2] = {false, false};
};

// The camera's lens flares, when its game object has a flare layer: seen from the camera, faded
// over the frame's time, drawn with the camera's projection.
void CameraRenderLensFlares(Camera& camera)
{
    FlareManager* flares = GetFlareManager();
    if (flares == nullptr || !camera.HasFlareLayer() || !IsGfxDevice())
        return;
    FlareCameraView view;
    view.cameraInstanceID = camera.GetInstanceID();
    // A camera without a transform is treated as standing at the world origin.
    const Transform* transform = camera.QueryTransform();
    view.position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    view.nearClip = camera.GetNear();
    view.farClip = camera.GetFar();
    view.worldToCamera = camera.GetWorldToCameraMatrix();
    // Reads the worldToCamera stored just above, so the two assignments cannot swap places. The
    // product applies the view first and the projection second.
    view.worldToClip = camera.GetProjectionMatrix() * view.worldToCamera;
    IPhysics* physics = GetPhysicsInterface();
    const GameObject* gameObject = camera.GetGameObjectPtr();
    view.physicsScene = physics != nullptr && gameObject != nullptr ? physics->GetPhysicsSceneHandle(*gameObject) : 0;
    const RenderSettings* settings = GetRenderSettings();
    // Disabled fog is passed on as density 0, the same value as when there are no render settings.
    view.fogDensity = settings != nullptr && settings->GetUseFog() ? settings->GetFogDensity() : 0.0f;
    view.linearColorSpace = GetActiveColorSpace() == 1;
    const TimeManager* time = GetTimeManagerPtr();
    // RenderFlares takes a context by reference, so an empty local one stands in when there is no
    // global context. Without a time manager the elapsed time is 0.
    ShaderPassContext local;
    ShaderPassContext* global = GetGlobalShaderPassContextPtr();
    flares->RenderFlares(view, time != nullptr ? time->GetDeltaTime() : 0.0f, global != nullptr ? *global : local);
}
} // namespace

// Replaces any earlier executor. Passing null switches the hook off again.
void SetCameraEventExecutor(CameraEventExecutor executor)
{
    s_EventExecutor = executor;
}

void Camera::DefaultPerformRenderFunction::operator()(Camera& camera, int renderingPath, CullResults& results) const
{
    RenderLoop& loop = camera.GetRenderLoop();
    if (loop.context != nullptr)
        DoRenderLoop(loop, renderingPath, results);
}

// The function-local static is built on first use and lives until the program ends, so callers can
// hand the reference on without keeping an object of their own alive.
const Camera::DefaultPerformRenderFunction& Camera::DefaultPerformRenderFunction::Instance()
{
    static const DefaultPerformRenderFunction s_Instance;
    return s_Instance;
}

void Camera::ExecuteCameraEvent(int event)
{
    // The camera's own command buffers for the event, into what it currently draws into.
    ShaderPassContext* passContext = GetGlobalShaderPassContextPtr();
    // The target is looked up from m_CurrentTargetTexture at the moment of the call. Code that
    // redirects the camera must therefore update that member before raising the event, as Render
    // does ahead of kCameraEventAfterImageEffects.
    if (passContext != nullptr && !m_RenderEvents->GetCommandBuffers(event).empty())
        m_RenderEvents->ExecuteCommandBuffers(event, ~0u, *passContext, GetCameraEventMarkers(), nullptr,
                                              PPtr<RenderTexture>::FromInstanceID(m_CurrentTargetTexture));
    // Runs after the camera's own buffers, and also when the camera has none for this event or
    // there is no pass context.
    if (s_EventExecutor != nullptr)
        s_EventExecutor(*this, event);
}

// The message to every behaviour of the game object that has it, then the script side's static
// event of the camera class.
void Camera::SendCameraMessage(int message)
{
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        MessageData none;
        gameObject->SendMessageAny(message == kMessagePreCull     ? kOnPreCull
                                   : message == kMessagePreRender ? kOnPreRender
                                                                  : kOnPostRender,
                                   none);
    }
    const CoreScriptingClasses& classes = GetCoreScriptingClasses();
    ScriptingMethodPtr fire = message == kMessagePreCull     ? classes.cameraFireOnPreCull
                              : message == kMessagePreRender ? classes.cameraFireOnPreRender
                                                             : classes.cameraFireOnPostRender;
    // The behaviours have had their message by now; a missing script method or wrapper skips only
    // the static event.
    if (fire == nullptr)
        return;
    ScriptingObjectPtr self = Scripting::GetOrCreateScriptingWrapper(this);
    if (self == SCRIPTING_NULL)
        return;
    ScriptingInvocation invocation(fire);
    invocation.AddObject(self);
    invocation.objectInstanceIDContextForException = GetInstanceID();
    // The exception is received in this local and the function returns normally, so a handler that
    // throws does not stop the cull or render that sent the message.
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    invocation.Invoke(&exception);
}

// Asked repeatedly during one render: before the cull, at the start of Render and again after the
// pre-render handlers, since scripts can change any of these values in between.
bool Camera::IsValidToRender() const
{
    const Rectf& r = m_NormalizedViewPortRect;
    // Written as negated comparisons so that a NaN size is rejected too; a plain "width <= limit"
    // test would let NaN through.
    if (!(r.width > 0.00001f) || !(r.height > 0.00001f))
        return false;
    // The rectangle has to overlap the unit square by more than an edge. With x = -0.5, a width of
    // 0.5 ends exactly at 0 and is rejected, while a width of 0.6 leaves a strip of 0.1 and
    // passes.
    if (r.x >= 1.0f || r.x + r.width <= 0.0f || r.y >= 1.0f || r.y + r.height <= 0.0f)
        return false;
    if (!(m_FarClip > m_NearClip))
        return false;
    // A perspective projection divides by depth and needs a near plane in front of the eye. An
    // orthographic camera may have a near plane at zero or behind it.
    if (!m_Orthographic && !(m_NearClip > 0.0f))
        return false;
    // Only the magnitude counts: a negative size or field of view passes, while one close to zero
    // would give a projection that cannot be inverted.
    const float size = m_Orthographic ? m_OrthographicSize : m_FieldOfView;
    return std::fabs(size) >= 0.000001f;
}

// Settles the path in steps: the camera's own setting, the tier's setting when that is -1, then a
// fallback to 1 when the device or the projection cannot support path 2 or 3. For example, a
// camera at -1 on a tier set to 3 gets 1 if hasDeferredShadingPath is false.
int Camera::GetActualRenderingPath() const
{
    int path = m_RenderingPath;
    if (path == -1)
    {
        const GraphicsSettings* settings = GetGraphicsSettingsPtr();
        path = settings != nullptr ? settings->GetTierSettings(GetGraphicsCaps().activeTier).renderingPath : 1;
    }
    // Only paths 2 and 3 have requirements to check; other values are returned as they are,
    // whether they came from the camera or from the tier.
    if (path != 2 && path != 3)
        return path;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!(path == 2 ? caps.hasDeferredLightingPath : caps.hasDeferredShadingPath))
        return 1;
    // Orthographic cameras fall back to 1, and so do projections whose depth row has x or y terms,
    // as an oblique near plane produces.
    const Matrix4x4f& projection = GetProjectionMatrix();
    if (m_Orthographic || projection.Get(2, 0) != 0.0f || projection.Get(2, 1) != 0.0f)
        return 1;
    return path;
}

void Camera::Cull(CullResults& results, uint32_t extraFlags)
{
    // 14 is 12 with bit 2 added, so the camera's occlusion setting changes just that one bit. The
    // caller's extra flags are merged on top.
    const uint32_t flags = (m_OcclusionCulling ? 14u : 12u) | extraFlags;
    // CustomCull copies a replacement shader from the results into its inputs, so one left over
    // from an earlier use of the same object has to be cleared first.
    results.replacementShader = nullptr;
    results.replacementTag = 0;
    CustomCull(flags, results, true);
}

void Camera::CullWithReplacement(Shader* replacementShader, const char* replacementTag, CullResults& results)
{
    // The same two values as in Cull with bit 1 added: 12 becomes 13 and 14 becomes 15.
    const uint32_t flags = m_OcclusionCulling ? 15u : 13u;
    results.replacementShader = replacementShader;
    // No tag (0): the replacement's first sub-shader draws every material.
    results.replacementTag = replacementShader != nullptr && replacementTag != nullptr && replacementTag[0] != '\0'
                                 ? ShaderTags::GetTagID(replacementTag)
                                 : 0;
    // With false no pre-cull message goes out, so the checks that follow that message in
    // CustomCull are skipped as well.
    CustomCull(flags, results, false);
}

// Shared by Cull and CullWithReplacement, which set the replacement fields of the results before
// calling. An early return does not run the cull, and Render refuses results whose cullingDone is
// 0.
void Camera::CustomCull(uint32_t requestFlags, CullResults& results, bool sendPreCull)
{
    if (m_IsCulling)
    {
        DebugStringToFileFormat(__FILE__, __LINE__, kLogModeError, GetInstanceID(),
                                "Recursive culling with the same camera is not possible for camera with name '%s'.",
                                GetName());
        return;
    }
    if (!IsValidToRender())
        return;
    if (sendPreCull)
    {
        RenderManager& manager = GetRenderManager();
        // Remembered because a pre-cull handler may render another camera and leave that one
        // current; it is put back below.
        Camera* current = manager.GetCurrentCamera();
        SendCameraMessage(kMessagePreCull);
        // A handler may have disabled the camera or deactivated its game object, in which case the
        // cull is dropped. The force flag skips this check for callers that cull inactive cameras
        // on purpose.
        if ((requestFlags & kCullFlagForceEvenIfCameraIsNotActive) == 0)
        {
            GameObject* gameObject = GetGameObjectPtr();
            if (gameObject == nullptr || !gameObject->IsActive() || !IsActiveAndEnabled())
                return;
        }
        if (manager.GetCurrentCamera() != current)
            manager.SetCurrentCamera(current);
    }
    // Gathered after the message, so that whatever the handlers changed on the camera counts for
    // this cull.
    CameraCullingInputs inputs;
    GetCullingInputs(inputs);
    // Has to follow GetCullingInputs, which resets both replacement fields to empty.
    if (results.replacementShader != nullptr)
    {
        inputs.replacementShader = results.replacementShader;
        inputs.replacementTag = results.replacementTag;
    }
    // Raised around the cull itself, so a request to cull this same camera from inside it ends at
    // the error above.
    m_IsCulling = true;
    {
        CameraProfilerScope sample(g_CameraMarkerCulling);
        RunCameraCull(inputs, requestFlags, GetActualRenderingPath(), results);
    }
    m_IsCulling = false;
}

// Used by CustomCull for the cull and by Render for the view handed to the renderer listeners.
// Where a component or manager is missing, the matching fields keep the values the struct was
// created with.
void Camera::GetCullingInputs(CameraCullingInputs& inputs) const
{
    inputs.validToRender = IsValidToRender();
    inputs.instanceID = GetInstanceID();
    inputs.cameraKind = m_CameraKind;
    inputs.cullingMatrix = GetCullingMatrix();
    inputs.worldToCamera = GetWorldToCameraMatrix();
    inputs.worldToClip = GetWorldToClipMatrix();
    inputs.projection = GetProjectionMatrix();
    inputs.projectionMatrixMode = m_ProjectionMatrixMode;
    inputs.cameraToWorld = GetCameraToWorldMatrix();
    inputs.viewFromTransform = m_ImplicitWorldToCamera;
    if (const Transform* transform = QueryComponent<Transform>())
    {
        inputs.position = transform->GetPosition();
        inputs.rotation = transform->GetRotation();
    }
    inputs.nearClip = m_NearClip;
    inputs.farClip = m_FarClip;
    inputs.projectionNear = GetProjectionNear();
    inputs.projectionFar = GetProjectionFar();
    inputs.orthographic = m_Orthographic;
    inputs.fieldOfView = m_FieldOfView;
    inputs.orthographicSize = m_OrthographicSize;
    inputs.aspect = GetAspect();
    inputs.screenViewport = GetScreenViewportRect();
    inputs.frustumWidthAtFar = GetFrustumWidthAtFar();
    inputs.velocity = m_Velocity;
    inputs.cullingMask = m_CullingMask;
    // A camera in no scene culls with the default scene mask; the game object answers all bits
    // set when it finds no scene.
    if (const GameObject* gameObject = GetGameObjectPtr())
    {
        const uint64_t sceneMask = gameObject->GetSceneCullingMask();
        inputs.inScene = sceneMask != ~uint64_t(0);
        inputs.sceneCullingMask = sceneMask;
    }
    // No per-layer cull distances are stored on a camera: every layer culls at the far clip.
    inputs.layerCullSpherical = false;
    // Always empty here; CustomCull fills them in afterwards when the results name a replacement
    // shader.
    inputs.replacementShader = nullptr;
    inputs.replacementTag = 0;
    inputs.renderPipelineAssetSet = false;
    if (const QualitySettings* quality = GetQualitySettingsPtr())
    {
        inputs.qualityShadowDistance = quality->GetCurrent().shadowDistance;
        inputs.qualityShadows = quality->GetCurrent().shadows;
        inputs.qualityShadowProjection = quality->GetCurrent().shadowProjection;
    }
    if (const TimeManager* time = GetTimeManagerPtr())
        inputs.lodDeltaTime = time->GetDeltaTime();
}

void Camera::Render(CullResults& results, const MatricesSnapshot* snapshot, uint32_t renderFlags,
                    const PerformRenderFunction& perform, ImageEffectCallback pre, ImageEffectCallback post)
{
    // Results from a cull that never ran or was abandoned are not drawn, so callers may pass them
    // on without checking.
    if (!IsValidToRender() || results.cullingDone == 0)
        return;
    if (m_IsRendering)
    {
        DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, GetInstanceID(),
                                "Attempting to render from camera '%s' that is currently being used to render. Create "
                                "a copy of the camera (Camera.CopyFrom) if you wish to do this.",
                                GetName());
        return;
    }
    if (IsGfxDevice() && !GetGfxDevice().IsInsideFrame())
        GetGfxDevice().BeginFrame();
    // From here on each way out must lower both m_IsRendering and the manager's flag. If one
    // stayed up, the next Render of this camera would be refused as recursive.
    m_IsRendering = true;
    RenderManager& manager = GetRenderManager();
    manager.SetCurrentCameraRendering(true);

    // A replacement render sends neither the pre-render nor the post-render message.
    const bool replacement = (renderFlags & kCameraRenderReplacement) != 0;
    if (!replacement)
    {
        // Marked while its scripts run, so that they can tell a camera in the middle of a render.
        const uint32_t hideFlags = GetHideFlags();
        SetHideFlags(hideFlags | kHideFlagRendering);
        const int32_t target = m_CurrentTargetTexture;
        SendCameraMessage(kMessagePreRender);
        // If a handler switched the current target, the viewport is applied again to match the new
        // one.
        if (target != m_CurrentTargetTexture)
            ApplyViewport();
        // Removes only the bit this call added, and reads the flags afresh so that a handler's own
        // changes survive. Flags of 0x01 become 0x41; if a handler then adds 0x02, the 0x43 goes
        // back to 0x03.
        if ((hideFlags & kHideFlagRendering) == 0 && Object::IDToPointer(GetInstanceID()) == this)
            SetHideFlags(GetHideFlags() & ~kHideFlagRendering);
    }
    if (!IsValidToRender())
    {
        DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, GetInstanceID(),
                                "After executing OnPreRender callback, Camera '%s' is no longer valid to use for "
                                "rendering.",
                                GetName());
        m_IsRendering = false;
        manager.SetCurrentCameraRendering(false);
        return;
    }

    // Hand the visible renderers by type to their listeners with this camera's view, without
    // those the scripts since the cull destroyed.
    RemoveDestroyedVisibleRenderersByType(results);
    {
        // The inputs are collected again, not kept from the cull, because the pre-render handlers
        // may have moved the camera since.
        CameraCullingInputs inputs;
        GetCullingInputs(inputs);
        ListenerViewParameters view;
        FillListenerViewParameters(view, inputs, inputs.worldToCamera);
        InvokeRendererTypeListeners(results.visibleRenderersByType, view);
    }
    CameraRenderRunRendererUpdatePass();

    // Kept in a local because m_CurrentTargetTexture is redirected by the stack and the image
    // filters below; the camera's own target is put back from it after them. The ID counts only
    // while GetTargetTexture still finds a texture, otherwise the current target is 0.
    const int32_t targetTexture = m_TargetTexture.GetInstanceID();
    m_CurrentTargetTexture = GetTargetTexture() != nullptr ? targetTexture : 0;
    manager.SetCurrentTargetTextureInstanceID(m_CurrentTargetTexture);
    SharedRenderData& shared = results.GetOrCreateSharedRenderData();
    PrepareRenderLoopContext(this, shared, GetRenderLoop());
    // The depth textures are drawn before SetupRender, which then sets the matrices and shader
    // globals for the main drawing.
    UpdateDepthTextures(results, shared, renderFlags);
    if (const ShaderPassContext* passContext = GetGlobalShaderPassContextPtr();
        passContext != nullptr && passContext->keywords.IsEnabled(kCameraRenderStereoCubemapKeyword))
        RenderODSWorldTexture(results, shared, *GetGlobalShaderPassContextPtr(), renderFlags);

    // The stack decides where this camera draws: its intermediate, or the final target.
    CameraStackRenderingState* stack = manager.GetCurrentCameraStack();
    if (stack != nullptr)
    {
        RenderTexture* stackTarget = stack->GetOrCreateTarget();
        m_CurrentTargetTexture = stackTarget != nullptr ? stackTarget->GetInstanceID() : 0;
        manager.SetCurrentTargetTextureInstanceID(m_CurrentTargetTexture);
    }

    // Declared outside the block because snapshot may point at it until SetupRender has read it.
    // Taken this late, it includes what the pre-render handlers changed.
    MatricesSnapshot fresh;
    if (snapshot == nullptr)
    {
        GetMatricesSnapshot(fresh);
        snapshot = &fresh;
    }
    SetupRender(*snapshot, renderFlags);

    {
        CameraProfilerScope sample(g_CameraMarkerDrawing);
        // Must come before the drawing step, which draws on top of the copied contents.
        if (stack != nullptr && stack->NeedsIntermediateClear())
            CopyTargetIntoIntermediate();
        // Uses the path recorded by the cull instead of asking GetActualRenderingPath again, so
        // the drawing matches the path these results were culled for even if a script changed the
        // setting since.
        perform(*this, results.sceneCullingParameters.renderingPath, results);
        if (!replacement)
            SendCameraMessage(kMessagePostRender);
        // Reset so that an inverted projection set during the drawing step does not carry over to
        // the flares, filters and GUI that follow.
        if (IsGfxDevice())
            GetGfxDevice().SetInvertProjectionMatrix(false);
    }

    // An explicit render finishes even on a disabled camera. Otherwise a camera that a script
    // disabled during the drawing skips its effects and callbacks.
    const bool renders = (renderFlags & kCameraRenderExplicit) != 0 || IsActiveAndEnabled();
    if (renders)
    {
        if (results.replacementShader == nullptr)
        {
            // The render loop draws the halos; the lens flares follow, then the caller's step
            // before the image effects, then the behaviours' OnRenderObject.
            ExecuteCameraEvent(kCameraEventBeforeHaloAndLensFlares);
            CameraRenderLensFlares(*this);
            if (pre != nullptr)
                pre(*this);
            ExecuteCameraEvent(kCameraEventAfterHaloAndLensFlares);
            manager.InvokeOnRenderObject();
        }
        if (stack != nullptr)
        {
            // Also without filters: the last camera of a stack drawn through an intermediate
            // resolves it into the final target here.
            static const dynamic_array<ImageFilter> s_NoFilters(kMemCamera);
            ExecuteCameraEvent(kCameraEventBeforeImageEffects);
            RenderTexture* next =
                ImageFilters::RenderImageFilters(m_ImageFilters != nullptr ? m_ImageFilters->GetAfterFilters() : s_NoFilters);
            // The texture the filters ended in becomes the current target before the next event,
            // so that event's command buffers draw into the filtered picture. A null result is
            // stored as 0.
            m_CurrentTargetTexture = next != nullptr ? next->GetInstanceID() : 0;
            manager.SetCurrentTargetTextureInstanceID(m_CurrentTargetTexture);
            ExecuteCameraEvent(kCameraEventAfterImageEffects);
        }
        if (post != nullptr)
            post(*this);
    }

    // Back to the camera's own target, which the GUI layer, the GI debug view and the last event
    // work with.
    m_CurrentTargetTexture = GetTargetTexture() != nullptr ? targetTexture : 0;
    ReleaseRenderLoopContext(GetRenderLoop());
    m_IsRendering = false;
    manager.SetCurrentCameraRendering(false);

    // Evaluated again and not taken from the earlier result, because OnRenderObject, the callbacks
    // and the event buffers in between can run code that disables the camera.
    if ((renderFlags & kCameraRenderExplicit) != 0 || IsActiveAndEnabled())
    {
        // A replacement-shader render draws no GUI layer.
        if ((renderFlags & 0x40u) == 0)
            RenderGUILayer();
        if (m_DrawsGIDebugView && HasGIDebugView())
            DrawGIDebugView();
        ExecuteCameraEvent(kCameraEventAfterEverything);
    }
    // The releases from here on also run for a camera that was disabled on the way, so its
    // temporary textures do not outlive the render.
    ReleaseCameraTextures();
    ReleaseODSWorldTexture();
    // The shadow maps kept for a later pass of this render go back to the pool (no camera renders
    // in stereo, whose eyes would share them).
    if (m_PersistentShadowMaps != nullptr)
        ClearPersistentShadowMaps(*m_PersistentShadowMaps);
    // Cleared only after the last camera event, which still looks its target up through this
    // member.
    m_CurrentTargetTexture = 0;
    // Shaders whose passes failed for good while this camera drew drop what cannot run.
    Shader::PruneQueued();
}

void Camera::RenderGUILayer()
{
    GUILayer* layer = GetGameObject().QueryComponent<GUILayer>();
    ShaderPassContext* passContext = GetGlobalShaderPassContextPtr();
    // A camera without a GUI layer, or with one not added to the manager, is an ordinary case and
    // returns quietly, before a profiler sample is opened.
    if (layer == nullptr || !layer->IsAddedToManager() || passContext == nullptr)
        return;
    CameraProfilerScope sample(g_CameraMarkerGUILayer);
    layer->Render(GetEventMask(), *passContext, GetScreenViewportRect());
}

// Between the opaque and the transparent geometry: the opaque-only image filters, with their
// events; the filters' result is what the transparent geometry draws into.
void Camera::RenderOpaqueImageEffects()
{
    // The filters draw plain quads: not in the stereo cube-map variants.
    ShaderPassContext* passContext = GetGlobalShaderPassContextPtr();
    // The state is remembered so that the keyword is switched back on at the end only if it was on
    // before. Both opaque events run with it off as well.
    const bool cubemap = passContext != nullptr && passContext->keywords.IsEnabled(kCameraRenderStereoCubemapKeyword);
    if (cubemap)
        passContext->keywords.Disable(kCameraRenderStereoCubemapKeyword);
    ExecuteCameraEvent(kCameraEventBeforeImageEffectsOpaque);
    if (m_ImageFilters != nullptr && !m_ImageFilters->GetOpaqueFilters().empty())
    {
        // When the filters return no texture, the target and the render state stay as they are and
        // the transparent geometry continues in the same place.
        if (RenderTexture* next = ImageFilters::RenderOpaqueImageFilters(m_ImageFilters->GetOpaqueFilters()))
        {
            m_CurrentTargetTexture = next->GetInstanceID();
            if (RenderManager* manager = GetRenderManagerPtr())
                manager->SetCurrentTargetTextureInstanceID(m_CurrentTargetTexture);
            RenderTexture::SetActive(next, 0, -1, 0);
            MatricesSnapshot snapshot;
            GetMatricesSnapshot(snapshot);
            // m_CurrentTargetTexture has to be set first, because SetupRender derives the HDR
            // state from it. The filters' own drawing may have changed matrices and viewport, so
            // the camera's are applied again.
            SetupRender(snapshot, kCameraRenderApplyViewport);
        }
    }
    ExecuteCameraEvent(kCameraEventAfterImageEffectsOpaque);
    if (cubemap)
        passContext->keywords.Enable(kCameraRenderStereoCubemapKeyword);
}

// The first camera of a stack that keeps what is already there (depth-only or no clear) starts
// from a copy of its final target's contents in the stack's intermediate.
void Camera::CopyTargetIntoIntermediate()
{
    RenderTexture* target = dynamic_cast<RenderTexture*>(GetTargetTexture());
    RenderTexture* current = PPtr<RenderTexture>::FromInstanceID(m_CurrentTargetTexture);
    ShaderPassContext* context = GetGlobalShaderPassContextPtr();
    // There is nothing to copy when the camera already draws straight into its final target.
    if (current == nullptr || current == target || context == nullptr || !IsGfxDevice())
        return;
    RenderTexture* previous = RenderTexture::GetActive(0);
    if (target != nullptr)
        ImageFilters::Blit(*context, target, current);
    else
    {
        // GrabPixels reads from the active render target, so the screen has to be made active
        // before the camera's pixel rectangle is copied from it.
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        const RectInt pixels = RoundRectToPixels(GetPixelRect());
        current->GrabPixels(pixels.x, pixels.y, pixels.width, pixels.height);
    }
    // The copy supplies the colour but no matching depth. This clear passes no colour, only depth
    // 1 and stencil 0, so the copied picture stays while depth testing starts from the far end.
    if (m_ClearFlags == kDontClear)
    {
        RenderTexture::SetActive(current, 0, -1, 0);
        GetGfxDevice().Clear(2u | 4u, nullptr, 1.0f, 0);
    }
    // The copy changed the active target along the way; the drawing step expects the one that was
    // set before.
    RenderTexture::SetActive(previous, 0, -1, 0);
}

// Called for the main drawing, after the opaque filters change the target, and by StandaloneRender
// to put an interrupted camera's state back. It reads m_CurrentTargetTexture, which must already
// name the texture to be drawn into.
void Camera::SetupRender(const MatricesSnapshot& snapshot, uint32_t renderFlags)
{
    // Any floating-point colour target is HDR, the packed ones (RG11B10, RGB9E5) included; the
    // shaders of every rendering path see it through the keyword.
    const RenderTexture* target = PPtr<RenderTexture>::FromInstanceID(m_CurrentTargetTexture);
    const GraphicsFormat format = target != nullptr ? target->GetActualColorFormat() : kFormatNone;
    // Depth formats are excluded explicitly because some of them are floating-point too and would
    // otherwise count as HDR. Without a target texture the camera is not HDR.
    m_HDRInUse = target != nullptr && IsIEEE754Format(format) && !IsDepthFormat(format);
    if (ShaderPassContext* passContext = GetGlobalShaderPassContextPtr())
    {
        if (m_HDRInUse)
            passContext->keywords.Enable(kCameraRenderHDRKeyword);
        else
            passContext->keywords.Disable(kCameraRenderHDRKeyword);
    }
    // Without a device only the HDR state and its keyword are updated.
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const PlayerSettings* settings = GetPlayerSettings();
    // Conversion to sRGB on write is wanted only in linear colour space, the value 1 here.
    device.SetSRGBWrite(settings != nullptr && settings->GetDesiredColorSpace() == 1);
    // Optional because a caller may manage the viewport itself: StandaloneRender passes no flags
    // when it restores a camera and then sets the saved viewport directly.
    if ((renderFlags & kCameraRenderApplyViewport) != 0)
        ApplyViewport();
    device.SetProjectionMatrix(snapshot.projection);
    device.SetViewMatrix(snapshot.view);
    SetupShaderGlobals(snapshot);
    // Billboards (grass, tree impostors) turn to this camera, to its position when the quality
    // level asks for that.
    if (ShaderPassContext* passContext = GetGlobalShaderPassContextPtr())
    {
        const QualitySettings* quality = GetQualitySettingsPtr();
        const bool faceCameraPosition = quality != nullptr && quality->GetCurrent().billboardsFaceCameraPosition;
        SetBillboardShaderParams(passContext->keywords, device.GetBuiltinParamValues(), faceCameraPosition,
                                 snapshot.view, snapshot.position);
    }
}

// Renders one camera on demand, possibly in the middle of another camera's render. It saves the
// outer state, runs the script pipeline or the built-in cull and render, then puts the state back
// in an order where the saved device values are written last.
void Camera::StandaloneRender(uint32_t renderFlags, Shader* replacementShader, const char* replacementTag,
                              const PerformRenderFunction& perform)
{
    // A script called during this render may ask for the same camera again; that request is
    // dropped without a message.
    if (m_IsRenderingExplicitly)
        return;
    CameraProfilerScope sample(g_CameraMarkerCustomRender);
    m_IsRenderingExplicitly = true;
    CameraRenderRunRendererUpdatePass();
    RenderManager& manager = GetRenderManager();
    // Governs the saving and the restoring alike. With kCameraRenderKeepDeviceState the caller
    // gets the device, the global textures and the current camera as this render leaves them.
    const bool saveState = (renderFlags & kCameraRenderKeepDeviceState) == 0 && IsGfxDevice();
    Rectf viewport;
    Rectf scissor;
    bool scissorEnabled = false;
    bool sRGBWrite = false;
    PPtr<RenderTexture> activeTexture;
    Matrix4x4f view;
    Matrix4x4f projection;
    Matrix4x4f world;
    // Held as an ID and not a pointer, because scripts may destroy that camera during the render;
    // the lookup at the end is tested for null.
    const int32_t savedCamera = manager.GetCurrentCameraInstanceID();
    ShaderPassContext* passContext = GetGlobalShaderPassContextPtr();
    CameraRenderSavedGlobalTextures savedTextures;
    if (saveState && passContext != nullptr)
        savedTextures.Save(passContext->properties);
    if (saveState)
    {
        GfxDevice& device = GetGfxDevice();
        viewport = device.GetViewport();
        scissorEnabled = device.IsScissorEnabled();
        scissor = device.GetScissorRect();
        sRGBWrite = device.GetSRGBWrite();
        activeTexture = RenderTexture::GetActive();
        view = device.GetViewMatrix();
        projection = device.GetProjectionMatrix();
        world = device.GetWorldMatrix();
    }
    // A camera with no aspect of its own gets it recomputed here, before the cull and the
    // projection depend on it.
    if (m_ImplicitAspect)
        ResetAspect();
    // Only a frame begun here is ended here. When the call comes from inside a running frame this
    // stays false and the outer frame is left open.
    bool beganFrame = false;
    if (IsGfxDevice() && !GetGfxDevice().IsInsideFrame())
    {
        GetGfxDevice().BeginFrame();
        beganFrame = true;
        // On an unusable device the frame just begun is closed and the re-entry flag lowered.
        // Nothing has been drawn yet, so no saved state needs to go back.
        if (!GetGfxDevice().IsValidState())
        {
            GetGfxDevice().EndFrame();
            m_IsRenderingExplicitly = false;
            return;
        }
    }
    // Must precede the cull, because GetCullingInputs hands m_Velocity on.
    UpdateVelocity();
    {
        // The enclosing block ends the stack scope before the outer camera's state is restored
        // below.
        CameraStackScope stackScope(*this);
        manager.SetCurrentCamera(this);
        if (UsesScriptableRenderPipeline())
        {
            // A script pipeline renders the one camera; the built-in cull and loops do not run.
            dynamic_array<Camera*> one(kMemTempAlloc);
            one.push_back(this);
            ScriptableRenderContext context;
            RenderCamerasWithScriptablePipeline(context, one, nullptr, nullptr);
        }
        else
        {
            CullResults results;
            CullWithReplacement(replacementShader, replacementTag, results);
            // No snapshot is passed, so Render takes one itself after its pre-render step. 0x41 is
            // the plain 1 with 0x40 added, the bit Render tests before drawing the GUI layer, so a
            // replacement render has none.
            Render(results, nullptr, renderFlags | (replacementShader != nullptr ? 0x41u : 1u), perform);
        }
    }
    if (HasIntermediateRendererManager())
        GetIntermediateRendererManager().Clear(GetInstanceID(), 0);
    // The pointer is compared because the global context may have been exchanged during the
    // render; the saved entries belong only to the sheet they came from.
    if (saveState && passContext != nullptr && passContext == GetGlobalShaderPassContextPtr())
        savedTextures.Restore(passContext->properties);
    if (saveState)
    {
        GfxDevice& device = GetGfxDevice();
        manager.SetCurrentCameraInstanceID(savedCamera);
        // The interrupted camera's shader globals and HDR keyword are set up again first.
        // SetupRender also writes the sRGB mode and the matrices, so the saved device values have
        // to follow it to have the last word.
        if (Camera* saved = manager.GetCurrentCamera())
        {
            MatricesSnapshot snapshot;
            saved->GetMatricesSnapshot(snapshot);
            saved->SetupRender(snapshot, 0);
        }
        RenderTexture::SetActive(activeTexture);
        device.SetSRGBWrite(sRGBWrite);
        device.SetViewport(viewport);
        // The saved rectangle matters only if scissoring was on; otherwise it is switched off,
        // whatever the nested render left behind.
        if (scissorEnabled)
            device.SetScissorRect(scissor);
        else
            device.DisableScissor();
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        device.SetWorldMatrix(world);
    }
    if (beganFrame)
        GetGfxDevice().EndFrame();
    // Lowered last, so that requests arriving at any point of the render or of the restore are
    // still dropped.
    m_IsRenderingExplicitly = false;
}

void Camera::StandaloneRenderDefault(uint32_t renderFlags)
{
    // The null shader selects the ordinary materials, and Render then gets the plain flag 1 added
    // instead of 0x41.
    StandaloneRender(renderFlags, nullptr, "", DefaultPerformRenderFunction::Instance());
}

// CameraRenderLensFlares asks this before building its view. An inactive game object counts as
// having no flare layer, even if the component itself is enabled.
bool Camera::HasFlareLayer() const
{
    const GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
        return false;
    const FlareLayer* layer = go->QueryComponent<FlareLayer>();
    return layer != nullptr && layer->GetEnabled();
}
