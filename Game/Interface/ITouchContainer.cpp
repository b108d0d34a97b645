/*
 * Registers the runtime interface through which elements join and leave a container.
 */
#include "Game/Interface/ITouchContainer.h"
#include "Game/Units/GameImage.h"

namespace Game
{
OSK_DEFINE_CLASS(ITouchContainer, kGameImageName, kGameNamespace)
{
    d.Interface();
    OSK_ABSTRACT(AddHandler, "handler");
    OSK_ABSTRACT(RemoveHandler, "handler");
}
} // namespace Game
