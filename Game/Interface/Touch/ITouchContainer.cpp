/*
 * Declares the container interface to the script runtime; implementing classes supply the adding
 * and removing.
 */
#include "Game/Interface/Touch/ITouchContainer.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
OSK_DEFINE_CLASS(ITouchContainer, kGameImageName, kGameNamespace)
{
    d.Interface();
    OSK_ABSTRACT(AddHandler, "handler");
    OSK_ABSTRACT(RemoveHandler, "handler");
}
} // namespace Game
