#include "Runtime/Camera/RenderManager.h"

void RenderManager::UpdateBatchMode()
{
    // No camera exists in this build: there is nothing to bring up to date.
}

RenderManager& GetRenderManager()
{
    static RenderManager s_Manager;
    return s_Manager;
}
