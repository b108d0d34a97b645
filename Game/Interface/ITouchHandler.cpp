/*
 * Registers the runtime interface for a handler's depth, hit test and record handling.
 */
#include "Game/Interface/ITouchHandler.h"
#include "Game/Units/GameImage.h"

namespace Game
{
OSK_DEFINE_CLASS(ITouchHandler, kGameImageName, kGameNamespace)
{
    d.Interface();
    OSK_ABSTRACT(GetTouchDepth);
    OSK_ABSTRACT(HitTest, "ray");
    OSK_ABSTRACT(HandleTouch, "record");
}
} // namespace Game
