#include "Runtime/Graphics/RendererUpdates.h"

// No renderer component exists in this build: no renderer becomes invisible, moves or is drawn
// for one frame only.
void NotifyRenderersInvisible() {}

void UpdateAllRenderers() {}

void ClearImmediateRenderers() {}
