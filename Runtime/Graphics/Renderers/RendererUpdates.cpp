/*
 * Forwards three player-loop steps to the renderer scene and its managers, each after checking
 * that its target exists, so a step that runs without them does nothing.
 */
#include "Runtime/Graphics/Renderers/RendererUpdates.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Renderers/IntermediateRendererManager.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"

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

void ClearImmediateRenderers()
{
    if (HasRendererScene())
        GetRendererScene().ClearIntermediateRenderers();
    if (HasIntermediateRendererManager())
        GetIntermediateRendererManager().ClearAll();
}
