/*
 * Registers the interface through which an object is told that a control area has a new owner.
 */
#include "Game/Units/IControlAreaListener.h"
#include "Game/Battle/TeamInfo.h"
#include "Game/Units/ControlArea.h"
#include "Game/Units/GameImage.h"

namespace Game
{
OSK_DEFINE_CLASS(IControlAreaListener, kGameImageName, kGameNamespace)
{
    d.Interface();
    OSK_ABSTRACT(OnOwnerChanged, "area", "newOwner");
}
} // namespace Game
