#include "Runtime/Camera/RenderManager.h"
#include <cmath>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Math/Rect.h"

void RenderManager::UpdateBatchMode()
{
    // No camera renders in this build: there is nothing to bring up to date.
}

Camera* RenderManager::GetCurrentCamera() const
{
    if (m_CurrentCamera == 0)
        return nullptr;
    PPtr<Camera> camera;
    camera.SetInstanceID(m_CurrentCamera);
    return camera;
}

void RenderManager::SetCurrentCamera(Camera* camera)
{
    m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0;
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
    width = static_cast<int>(pixels.width);
    height = static_cast<int>(pixels.height);
    return true;
}

void RenderManager::OnRenderTextureReleased(int32_t instanceID)
{
    if (instanceID != 0 && m_CurrentTargetTexture == instanceID)
        m_CurrentTargetTexture = 0;
}

RenderManager& GetRenderManager()
{
    static RenderManager s_Manager;
    return s_Manager;
}
