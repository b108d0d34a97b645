/*
 * Registers an abstract class without a Prepare body; SceneStarter reaches the override by virtual
 * call.
 */
#include "Game/Battle/Setup/ScenePreparer.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
OSK_DEFINE_CLASS(ScenePreparer, kGameImageName, kGameNamespace)
{
    d.Abstract();
    OSK_ABSTRACT(Prepare);
}
} // namespace Game
