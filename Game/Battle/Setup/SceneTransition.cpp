/*
 * Registers an abstract class; SceneStarter starts the concrete effect through a virtual
 * BeginTransition call.
 */
#include "Game/Battle/Setup/SceneTransition.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
OSK_DEFINE_CLASS(SceneTransition, kGameImageName, kGameNamespace)
{
    d.Abstract();
    OSK_ABSTRACT(BeginTransition, "onFinished");
}
} // namespace Game
