#include "Runtime/Graphics/CustomRenderTextureManager.h"

void CustomRenderTextureManager::Update(bool)
{
    // No custom render texture exists in this build: nothing waits for its material.
}

CustomRenderTextureManager& GetCustomRenderTextureManager()
{
    static CustomRenderTextureManager s_Manager;
    return s_Manager;
}
