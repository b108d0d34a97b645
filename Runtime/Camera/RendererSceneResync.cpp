#include "Runtime/Camera/RendererSceneResync.h"

// Every renderer, particle system and camera of a replaced scene has already left its lists.
void ResyncRenderersAfterSceneReplaced() {}
