/*
 * Keeps the cameras as instance IDs in two depth-ordered lists, on-screen and off-screen, and
 * renders them through camera stacks or through the script pipeline. IDs are resolved when used,
 * so a destroyed camera turns up as null instead of a dangling pointer. While the stacks are
 * walked m_InsideRender is set and AddCamera and RemoveCamera only queue their request; the queues
 * are applied once the flag is down again. Steps handed to the graphics settings create and delete
 * the one manager, and hooks tie it to screen size changes and the frame's time update.
 */
#include "Runtime/Camera/RenderManager.h"
#include <algorithm>
#include "PlatformDependent/iPhonePlayer/ScreenEntries.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraProfilerMarkers.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GameCode/IntrusiveList.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Graphics/Renderers/IntermediateRendererManager.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderLoop.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
Camera* Resolve(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    PPtr<Camera> camera;
    camera.SetInstanceID(instanceID);
    return camera;
}

// std::remove moves the kept IDs forward in their old order, so a depth-sorted list stays sorted:
// [5, 7, 9] without 7 becomes [5, 9]. An ID that is not in the list changes nothing.
void EraseAll(dynamic_array<int32_t>& list, int32_t instanceID)
{
    list.erase(std::remove(list.begin(), list.end(), instanceID), list.end());
}

bool IsActiveAndEnabled(const Camera& camera)
{
    return camera.GetEnabled() && camera.IsActive();
}
} // namespace

// Searches both lists, because the camera's target texture may have changed since it joined and no
// longer tells which list holds it.
void RenderManager::RemoveFromLists(int32_t instanceID)
{
    EraseAll(m_Cameras, instanceID);
    EraseAll(m_OffScreenCameras, instanceID);
}

void RenderManager::AddCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    const int32_t id = camera->GetInstanceID();
    // During a walk the lists stay as they are. The newest request wins: a camera removed and then
    // added in one walk is left only in the add queue, once.
    if (m_InsideRender)
    {
        EraseAll(m_CamerasToRemove, id);
        EraseAll(m_CamerasToAdd, id);
        m_CamerasToAdd.push_back(id);
        return;
    }
    EraseAll(m_CamerasToAdd, id);
    EraseAll(m_CamerasToRemove, id);
    // Taking the ID out first turns a repeated add into a move: the camera is filed again by its
    // present target texture and depth.
    RemoveFromLists(id);
    dynamic_array<int32_t>& list = camera->GetTargetTexture() != nullptr ? m_OffScreenCameras : m_Cameras;
    // Before the first camera of a greater depth: equal depths keep the order they joined in.
    size_t position = list.size();
    for (size_t i = 0; i < list.size(); ++i)
    {
        // With depths [0, 1, 1, 3] a new camera of depth 1 stops at the 3 and goes in at index 3.
        // An ID that no longer resolves is passed over; if no depth is greater, the camera goes to
        // the end.
        const Camera* other = Resolve(list[i]);
        if (other != nullptr && other->GetDepth() > camera->GetDepth())
        {
            position = i;
            break;
        }
    }
    list.insert(list.begin() + ptrdiff_t(position), id);
}

void RenderManager::RemoveCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    const int32_t id = camera->GetInstanceID();
    // Both queues drop the ID first, so an add still waiting cannot bring the camera back after
    // this removal.
    EraseAll(m_CamerasToAdd, id);
    EraseAll(m_CamerasToRemove, id);
    if (m_InsideRender)
    {
        m_CamerasToRemove.push_back(id);
        return;
    }
    RemoveFromLists(id);
    // Comes after the ID has left the lists, so the front camera cannot be the one being removed.
    if (m_CurrentCamera == id)
        m_CurrentCamera = m_Cameras.empty() ? 0 : m_Cameras.front();
}

// Call with m_InsideRender down: AddCamera would otherwise put each addition straight back into
// the queue.
void RenderManager::AddRemoveCamerasDelayed()
{
    dynamic_array<int32_t> removals(m_CamerasToRemove, kMemTempAlloc);
    m_CamerasToRemove.clear();
    for (int32_t id : removals)
    {
        // Also for a camera gone since: its ID leaves the lists.
        RemoveFromLists(id);
        if (m_CurrentCamera == id)
            m_CurrentCamera = m_Cameras.empty() ? 0 : m_Cameras.front();
    }
    // A copy, since AddCamera erases from m_CamerasToAdd while this loop runs. A camera destroyed
    // while it waited resolves to null, which AddCamera ignores.
    dynamic_array<int32_t> additions(m_CamerasToAdd, kMemTempAlloc);
    m_CamerasToAdd.clear();
    for (int32_t id : additions)
        AddCamera(Resolve(id));
}

// The list's stacks in order; each camera of a stack culls and renders into the targets its
// stack chose.
void RenderManager::RenderList(const dynamic_array<int32_t>& list, bool onScreen, int displayIndex,
                               ImageEffectCallback pre, ImageEffectCallback post)
{
    dynamic_array<CameraStack> stacks(kMemTempAlloc);
    BuildCameraStacks(list, stacks);
    // The state below is a local, so the pointer to it must not outlive this call; the former
    // stack state is put back after each stack.
    CameraStackRenderingState* enclosing = m_CurrentCameraStack;
    CameraStackRenderingState state;
    for (size_t s = 0; s < stacks.size(); ++s)
    {
        state.Reset();
        m_CurrentCameraStack = &state;
        state.BeginStack(stacks[s], s == 0);
        for (int32_t id : stacks[s].cameras)
        {
            Camera* camera = Resolve(id);
            if (camera == nullptr)
                continue;
            state.SetCurrentCamera(camera);
            if (!IsActiveAndEnabled(*camera))
                continue;
            // On-screen cameras draw only on display 0, and only while it is active. This and the
            // tests above come before BeginCameraRender, so each begin is matched by the end
            // below.
            if (onScreen && (displayIndex != 0 || !TevraIsDisplayActive(0)))
                continue;
            CameraProfilerScope sample(g_CameraMarkerRender);
            RendererScene& scene = GetRendererScene();
            scene.BeginCameraRender();
            SetCurrentCamera(camera);
            {
                CullResults results;
                // Resolved and tested again before culling and once more before rendering: a
                // script run on the way, for instance in OnPreCull, may destroy or disable the
                // camera. The render is then skipped, but the clean-up and EndCameraRender still
                // run.
                camera = Resolve(id);
                if (camera != nullptr && IsActiveAndEnabled(*camera))
                    camera->Cull(results);
                camera = Resolve(id);
                if (camera != nullptr && IsActiveAndEnabled(*camera))
                {
                    camera->UpdateVelocity();
                    camera->Render(results, nullptr, kCameraRenderApplyViewport,
                                   Camera::DefaultPerformRenderFunction::Instance(), onScreen ? pre : nullptr,
                                   onScreen ? post : nullptr);
                }
                // What was drawn for this camera alone is done with.
                if (HasIntermediateRendererManager())
                    GetIntermediateRendererManager().Clear(id, 0);
            }
            scene.EndCameraRender();
        }
        state.EndStack();
        state.ReleaseTemporaries();
        m_CurrentCameraStack = enclosing;
    }
}

// The cameras of a list that resolve, for the script pipeline.
void RenderManager::CollectCameras(const dynamic_array<int32_t>& list, dynamic_array<Camera*>& out) const
{
    for (int32_t id : list)
        if (Camera* camera = Resolve(id))
            out.push_back(camera);
}

void RenderManager::RenderOffscreenCameras()
{
    if (UsesScriptableRenderPipeline())
    {
        dynamic_array<Camera*> cameras(kMemTempAlloc);
        CollectCameras(m_OffScreenCameras, cameras);
        // On this path the probes come before the off-screen cameras, and are updated even when
        // there are none; the stack path updates them afterwards.
        ReflectionProbes::TickRuntimeReflectionSystem();
        if (cameras.empty())
            return;
        RendererScene& scene = GetRendererScene();
        scene.BeginCameraRender();
        {
            ScriptableRenderContext context;
            RenderCamerasWithScriptablePipeline(context, cameras, nullptr, nullptr);
        }
        scene.EndCameraRender();
        return;
    }
    // Stays set over the probe update too, so cameras that come or go during it are queued as
    // well.
    m_InsideRender = true;
    RenderList(m_OffScreenCameras, false, 0, nullptr, nullptr);
    // Real-time probes are brought up to date once a frame, before any on-screen camera.
    ReflectionProbes::TickRuntimeReflectionSystem();
    m_InsideRender = false;
    AddRemoveCamerasDelayed();
}

void RenderManager::RenderCameras(int displayIndex, ImageEffectCallback pre, ImageEffectCallback post)
{
    if (UsesScriptableRenderPipeline())
    {
        // Also with no camera: the pipeline hears of every display pass.
        dynamic_array<Camera*> cameras(kMemTempAlloc);
        // Both 0 and -1 select the on-screen cameras. For another display, or with display 0
        // inactive, the pipeline gets an empty array.
        if ((displayIndex == 0 || displayIndex == -1) && TevraIsDisplayActive(0))
            CollectCameras(m_Cameras, cameras);
        RendererScene& scene = GetRendererScene();
        scene.BeginCameraRender();
        {
            ScriptableRenderContext context;
            RenderCamerasWithScriptablePipeline(context, cameras, nullptr, nullptr);
        }
        scene.EndCameraRender();
        return;
    }
    m_InsideRender = true;
    RenderList(m_Cameras, true, displayIndex, pre, post);
    m_InsideRender = false;
    AddRemoveCamerasDelayed();
}

int RenderManager::GetAllCameras(Camera** out, int capacity) const
{
    int written = 0;
    for (const dynamic_array<int32_t>* list : {&m_Cameras, &m_OffScreenCameras})
        for (int32_t id : *list)
        {
            // Tested before each write, so a capacity of 0 leaves the array untouched. IDs that no
            // longer resolve take no slot, so the result can be smaller than GetCameraCount even
            // when the array is large enough.
            if (written >= capacity)
                return written;
            if (Camera* camera = Resolve(id))
                out[written++] = camera;
        }
    return written;
}

bool RenderManager::HasCamerasWithMotionVectors() const
{
    for (const dynamic_array<int32_t>* list : {&m_Cameras, &m_OffScreenCameras})
        for (int32_t id : *list)
        {
            const Camera* camera = Resolve(id);
            // Tests a single bit: a mode of 5 (binary 101) counts, a mode of 3 (binary 011) does
            // not. One such camera is enough.
            if (camera != nullptr && IsActiveAndEnabled(*camera) && (camera->GetDepthTextureMode() & 4) != 0)
                return true;
        }
    return false;
}

void RenderManager::UpdateAllPreviousMatrices()
{
    for (const dynamic_array<int32_t>* list : {&m_Cameras, &m_OffScreenCameras})
        for (int32_t id : *list)
            if (Camera* camera = Resolve(id))
                camera->UpdatePreviousViewProjectionMatrix();
}

void RenderManager::ResetImplicitAspects()
{
    for (int32_t id : m_Cameras)
    {
        Camera* camera = Resolve(id);
        if (camera != nullptr && camera->IsImplicitAspect())
            camera->ResetAspect();
    }
}

void RenderManager::InvokeOnRenderObject()
{
    List<ScriptBehaviour>& behaviours = GetRenderObjectList();
    if (behaviours.empty())
        return;
    // Drained first: a behaviour may enable or disable others (or itself) while it runs.
    List<ScriptBehaviour> pending;
    pending.append(behaviours);
    while (!pending.empty())
    {
        ListNode<ScriptBehaviour>& node = pending.front();
        // Each node goes back to the main list before its call, so a behaviour that disables
        // itself is taken out of the list it belongs in, and the order is kept. One that joins the
        // main list during the loop is not in pending and waits for the next call.
        node.RemoveFromList();
        behaviours.push_back(node);
        node.GetData()->RenderObject();
    }
}

Camera* RenderManager::GetCurrentCamera() const
{
    return Resolve(m_CurrentCamera);
}

void RenderManager::SetCurrentCamera(Camera* camera)
{
    m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0;
    // Flag and target belong to the previous camera; left standing, the flag would make
    // IsCurrentCameraRendering report the new camera as rendering while it is only being culled.
    m_CurrentCameraRendering = false;
    m_CurrentTargetTexture = 0;
}

bool RenderManager::IsCurrentCameraRendering() const
{
    return m_CurrentCameraRendering && GetCurrentCamera() != nullptr;
}

bool RenderManager::GetCurrentCameraPixelSize(int& width, int& height) const
{
    const Camera* camera = GetCurrentCamera();
    if (camera == nullptr)
        return false;
    const Rectf pixels = camera->GetPixelRect();
    // The casts cut off the fraction: a width of 1279.5 gives 1279.
    width = static_cast<int>(pixels.width);
    height = static_cast<int>(pixels.height);
    return true;
}

void RenderManager::OnRenderTextureReleased(int32_t instanceID)
{
    if (instanceID != 0 && m_CurrentTargetTexture == instanceID)
        m_CurrentTargetTexture = 0;
}

void RenderManager::UpdateBatchMode()
{
    // Batch mode draws nothing: the cameras are not walked.
}

void RenderManager::AddProjector(Projector* projector)
{
    if (projector == nullptr || std::find(m_Projectors.begin(), m_Projectors.end(), projector) != m_Projectors.end())
        return;
    m_Projectors.push_back(projector);
}

void RenderManager::RemoveProjector(Projector* projector)
{
    auto it = std::find(m_Projectors.begin(), m_Projectors.end(), projector);
    if (it != m_Projectors.end())
        m_Projectors.erase(it);
}

namespace
{
RenderManager* s_RenderManager = nullptr;

// The graphics settings' class initialisation makes the manager; its clean-up, after every
// object is gone, deletes it.
void CreateRenderManager()
{
    if (s_RenderManager == nullptr)
        s_RenderManager = TEVRA_NEW(RenderManager, kMemRenderer)();
}

void DeleteRenderManager()
{
    if (s_RenderManager != nullptr)
        TEVRA_DELETE(s_RenderManager, kMemRenderer);
    s_RenderManager = nullptr;
}

// Installed before the engine starts (no allocation: only the two steps are stored).
struct RenderManagerClassSteps
{
    RenderManagerClassSteps() { SetGraphicsSettingsClassSteps(&CreateRenderManager, &DeleteRenderManager); }
} s_RenderManagerClassSteps;
} // namespace

RenderManager& GetRenderManager()
{
    if (TEVRA_UNLIKELY(s_RenderManager == nullptr))
        TEVRA_LOG_FATAL("The render manager is used before the graphics settings' class initialisation");
    return *s_RenderManager;
}

RenderManager* GetRenderManagerPtr()
{
    return s_RenderManager;
}

namespace
{
// A new screen size gives the cameras whose aspect follows their viewport a new aspect.
void ResetImplicitAspectsOnScreenSizeChange()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->ResetImplicitAspects();
}

// The cameras' part of the frame's time update, before the clock moves on: while some enabled
// camera draws motion vectors, the renderer update manager's frame counter advances and every
// camera's view-projection of the last frame moves into its previous-frame slot.
void AdvanceMotionVectorFrame()
{
    RenderManager* manager = GetRenderManagerPtr();
    // The hook can fire while no manager exists. Without a motion-vector camera neither the
    // counter nor the previous-frame slots move.
    if (manager == nullptr || !manager->HasCamerasWithMotionVectors())
        return;
    GetRendererUpdateManager().IncrementFrameIndex();
    manager->UpdateAllPreviousMatrices();
}

// The player's screen and loop lie below the cameras: they call in through their hooks.
void InstallRenderManagerHooks(void*)
{
    SetScreenSizeChangedCallback(&ResetImplicitAspectsOnScreenSizeChange);
    SetPlayerBeforeTimeUpdateHook(&AdvanceMotionVectorFrame);
}

void RemoveRenderManagerHooks(void*)
{
    // A hook is cleared only while it still points here; one that other code has installed since
    // stays in place.
    if (GetScreenSizeChangedCallback() == &ResetImplicitAspectsOnScreenSizeChange)
        SetScreenSizeChangedCallback(nullptr);
    if (GetPlayerBeforeTimeUpdateHook() == &AdvanceMotionVectorFrame)
        SetPlayerBeforeTimeUpdateHook(nullptr);
}

StaticCallbackNode s_RenderManagerHooksNode(&InstallRenderManagerHooks, &RemoveRenderManagerHooks);
} // namespace
