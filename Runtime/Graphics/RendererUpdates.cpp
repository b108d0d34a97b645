#include "Runtime/Graphics/RendererUpdates.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/RendererUpdateManager.h"

void NotifyRenderersInvisible()
{
    if (HasRendererScene())
        GetRendererScene().NotifyInvisible();
}

void UpdateAllRenderers()
{
    if (HasRendererUpdateManager() && HasRendererScene())
        GetRendererUpdateManager().UpdateAll(GetRendererScene());
}

// No renderer is drawn for one frame only until the intermediate renderers land.
void ClearImmediateRenderers() {}
