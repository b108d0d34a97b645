#pragma once
// The render manager: the one owner of the cameras that take part in frame rendering. Cameras
// join when they become active and enabled and leave when they stop; each frame the player's
// rendering step renders the off-screen cameras (those with a target texture), then, for each
// display, the on-screen ones, each list in ascending depth (cameras of equal depth in the order
// they joined). Changes made while a list is being walked (a script enabling, disabling or
// destroying a camera in OnPreCull, OnPreRender, ...) wait until the walk ends. It also knows
// the camera being culled or rendered at the moment. Main thread only.
//
//   RenderManager& manager = GetRenderManager();
//   manager.RenderOffscreenCameras();
//   manager.RenderCameras(0, nullptr, nullptr);
//   Camera* current = manager.GetCurrentCamera();     // inside a render, its camera
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"

class Camera;
class CameraStackRenderingState;
struct Projector;

class RenderManager
{
public:
    typedef void (*ImageEffectCallback)(Camera& camera);

    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    // Applies the removals and then the additions requested during a walk.
    void AddRemoveCamerasDelayed();
    void RenderOffscreenCameras();
    // Renders the on-screen cameras for one display (only display 0 has cameras); the callbacks
    // run before and after each camera's image effects.
    void RenderCameras(int displayIndex, ImageEffectCallback pre, ImageEffectCallback post);
    bool IsInsideRender() const { return m_InsideRender; }

    // The lists as instance IDs, in render order.
    const dynamic_array<int32_t>& GetOnscreenCameras() const { return m_Cameras; }
    const dynamic_array<int32_t>& GetOffscreenCameras() const { return m_OffScreenCameras; }
    // Both lists' sizes.
    int GetCameraCount() const { return int(m_Cameras.size() + m_OffScreenCameras.size()); }
    // The on-screen cameras, then the off-screen ones, in list order, into the array from index
    // 0 as far as it reaches; the number written.
    int GetAllCameras(Camera** out, int capacity) const;

    bool HasCamerasWithMotionVectors() const;
    // Every listed camera copies its view-projection into its previous-frame slot.
    void UpdateAllPreviousMatrices();
    // On-screen cameras whose aspect follows their viewport settle it again (the screen's size
    // changed).
    void ResetImplicitAspects();
    // The behaviours with OnRenderObject, after each camera's render.
    void InvokeOnRenderObject();

    // The camera being culled or rendered, kept by instance ID: null when none is, or when it
    // has been destroyed since.
    Camera* GetCurrentCamera() const;
    int32_t GetCurrentCameraInstanceID() const { return m_CurrentCamera; }
    void SetCurrentCameraInstanceID(int32_t instanceID) { m_CurrentCamera = instanceID; }
    // Also forgets the rendering state and the target texture of the previous camera.
    void SetCurrentCamera(Camera* camera);
    // Whether the current camera is in the middle of its render (between the start and the end
    // of drawing into its target), not merely current for culling.
    bool IsCurrentCameraRendering() const;
    void SetCurrentCameraRendering(bool rendering) { m_CurrentCameraRendering = rendering; }
    // The current camera's viewport size in whole pixels; false without a current camera.
    bool GetCurrentCameraPixelSize(int& width, int& height) const;

    // The render texture the current camera draws into this render (0: the display).
    int32_t GetCurrentTargetTextureInstanceID() const { return m_CurrentTargetTexture; }
    void SetCurrentTargetTextureInstanceID(int32_t instanceID) { m_CurrentTargetTexture = instanceID; }
    // A render texture is cleaned up: the current camera state stops drawing into it.
    void OnRenderTextureReleased(int32_t instanceID);

    // The render state of the camera stack being rendered; null between stacks.
    CameraStackRenderingState* GetCurrentCameraStack() const { return m_CurrentCameraStack; }
    void SetCurrentCameraStack(CameraStackRenderingState* stack) { m_CurrentCameraStack = stack; }

    // The player loop's batch-mode step: nothing draws in batch mode.
    void UpdateBatchMode();

    // The ordered projector set: projectors join at the end and keep their order; one that is
    // already in the set is not added twice. Owners remove theirs before they go.
    void AddProjector(Projector* projector);
    void RemoveProjector(Projector* projector);
    const dynamic_array<Projector*>& GetProjectors() const { return m_Projectors; }

private:
    void RemoveFromLists(int32_t instanceID);
    void CollectCameras(const dynamic_array<int32_t>& list, dynamic_array<Camera*>& out) const;
    void RenderList(const dynamic_array<int32_t>& list, bool onScreen, int displayIndex, ImageEffectCallback pre,
                    ImageEffectCallback post);

    int32_t m_CurrentCamera = 0;
    CameraStackRenderingState* m_CurrentCameraStack = nullptr;
    int32_t m_CurrentTargetTexture = 0;
    bool m_CurrentCameraRendering = false;
    bool m_InsideRender = false;
    dynamic_array<int32_t> m_Cameras{kMemCamera};
    dynamic_array<int32_t> m_OffScreenCameras{kMemCamera};
    dynamic_array<int32_t> m_CamerasToAdd{kMemCamera};
    dynamic_array<int32_t> m_CamerasToRemove{kMemCamera};
    dynamic_array<Projector*> m_Projectors{kMemRenderer};
};

RenderManager& GetRenderManager();
RenderManager* GetRenderManagerPtr();
