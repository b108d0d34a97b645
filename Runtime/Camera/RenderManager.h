#pragma once
// The render manager as far as it is built: the player loop's batch-mode update (which finds no
// camera yet), and which camera is being culled or rendered at the moment, which the texture
// code asks for camera-relative temporary sizes and viewports. The render loops set the current
// camera around each camera's render; nothing else changes it. Main thread only.
//
//   GetRenderManager().SetCurrentCamera(camera);          // the render loop, before culling
//   GetRenderManager().SetCurrentCameraRendering(true);   // ... while it renders
//   int w, h;
//   if (GetRenderManager().GetCurrentCameraPixelSize(w, h)) ...
#include <cstdint>

class Camera;

class RenderManager
{
public:
    void UpdateBatchMode();

    // The camera being culled or rendered, kept by instance ID: null when none is, or when it
    // has been destroyed since.
    Camera* GetCurrentCamera() const;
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

private:
    int32_t m_CurrentCamera = 0;
    int32_t m_CurrentTargetTexture = 0;
    bool m_CurrentCameraRendering = false;
};

RenderManager& GetRenderManager();
