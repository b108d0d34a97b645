/*
 * Registers the abstract base class whose Produce each concrete source supplies, and forwards
 * construction to the engine's behaviour base.
 */
#include "Game/Units/Spawning/UnitSource.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void UnitSource::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
}

OSK_DEFINE_CLASS(UnitSource, kGameImageName, kGameNamespace)
{
    d.Abstract();
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_ABSTRACT(Produce);
}
} // namespace Game
