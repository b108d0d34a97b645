#include "Game/Battle/BattleSeed.h"
#include "Game/Units/GameImage.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game
{
void BattleSeed::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
}

void BattleSeed::Awake()
{
    TevraEngine::Random::InitState(seed);
}

OSK_DEFINE_CLASS(BattleSeed, kGameImageName, kGameNamespace)
{
    OSK_FIELD(seed);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Awake);
}
} // namespace Game
