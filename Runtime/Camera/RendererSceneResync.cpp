#include "Runtime/Camera/RendererSceneResync.h"

// No renderer, particle system or camera exists in this build: none holds anything of the
// replaced scenes.
void ResyncRenderersAfterSceneReplaced() {}
