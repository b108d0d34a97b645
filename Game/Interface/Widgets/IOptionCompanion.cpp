/*
 * Registers an interface whose three methods are abstract, so an implementing class has to supply
 * them.
 */
#include "Game/Interface/Widgets/IOptionCompanion.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
OSK_DEFINE_CLASS(IOptionCompanion, kGameImageName, kGameNamespace)
{
    d.Interface();
    OSK_ABSTRACT(SetOptionState, "option");
    OSK_ABSTRACT(OnFlagSet);
    OSK_ABSTRACT(OnFlagCleared);
}
} // namespace Game
