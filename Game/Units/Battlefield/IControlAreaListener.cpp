/*
 * Registers the listener interface with its one abstract method, which ControlArea::SetOwner calls
 * virtually on each listener.
 */
#include "Game/Units/Battlefield/IControlAreaListener.h"
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
OSK_DEFINE_CLASS(IControlAreaListener, kGameImageName, kGameNamespace)
{
    d.Interface();
    OSK_ABSTRACT(OnOwnerChanged, "area", "newOwner");
}
} // namespace Game
