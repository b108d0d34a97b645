/*
 * Orders touch handlers by the depth each reports through a virtual call at the moment of
 * comparison.
 */
#include "Game/Interface/Touch/HandlerDepthComparer.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
int32_t CompareHandlerDepth(ITouchHandler* a, ITouchHandler* b)
{
    const int32_t depthA = a != nullptr ? osk::CallVirtual<&ITouchHandler::GetTouchDepth>(a) : 0;
    const int32_t depthB = b != nullptr ? osk::CallVirtual<&ITouchHandler::GetTouchDepth>(b) : 0;
    // Compared rather than subtracted, so depths far apart cannot overflow; 3 against 7 gives -1.
    if (depthA == depthB)
        return 0;
    return depthA < depthB ? -1 : 1;
}

int32_t HandlerDepthComparer::Compare(ITouchHandler* a, ITouchHandler* b)
{
    return CompareHandlerDepth(a, b);
}

OSK_DEFINE_CLASS(HandlerDepthComparer, kGameImageName, kGameNamespace)
{
    OSK_METHOD(Compare, "a", "b");
}
} // namespace Game
