/*
 * Declares the touch handler interface to the script runtime; depth, hit test and handling come
 * from implementers.
 */
#include "Game/Interface/Touch/ITouchHandler.h"
#include "Game/Units/Common/GameImage.h"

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
