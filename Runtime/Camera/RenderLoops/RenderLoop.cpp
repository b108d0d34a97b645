#include "Runtime/Camera/RenderLoops/RenderLoop.h"

void DoRenderLoop(Camera&, int, CullResults&)
{
    // No render loop draws yet: a camera's render runs its messages, hooks and events around an
    // empty drawing step.
}
