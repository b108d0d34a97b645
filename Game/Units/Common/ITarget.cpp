/*
 * Registers the questions asked of a target as abstract methods, without any shared answer.
 */
#include "Game/Units/Common/ITarget.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
OSK_DEFINE_CLASS(ITarget, kGameImageName, kGameNamespace)
{
    d.Interface();
    OSK_ABSTRACT(GetLayer);
    OSK_ABSTRACT(GetTag);
    OSK_ABSTRACT(GetTransform);
    OSK_ABSTRACT(GetSubKind);
}
} // namespace Game
