#pragma once
// Game.HandlerDepthComparer: orders touch handlers by touch depth, nearer the camera first.
#include <cstdint>
#include "Game/Interface/Touch/ITouchHandler.h"

namespace Game
{
// The comparison itself; an empty entry counts as depth 0.
int32_t CompareHandlerDepth(ITouchHandler* a, ITouchHandler* b);

struct HandlerDepthComparer : osk::Object
{
    OSK_CLASS(osk::Object);

    // -1 when a's depth is smaller, 0 when equal, 1 otherwise.
    int32_t Compare(ITouchHandler* a, ITouchHandler* b);
};
} // namespace Game
