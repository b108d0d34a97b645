#include "Game/Battle/BattleSeed.h"
#include "Game/Units/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game
{
void BattleSeed::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
}

void BattleSeed::Awake()
{
    // The seed the application was launched with wins over the scene's.
    TevraEngine::Random::InitState(TevraEngine::PlayerPrefs::GetInt(osk::NewString(kSeedPreference), seed));
}

OSK_DEFINE_CLASS(BattleSeed, kGameImageName, kGameNamespace)
{
    OSK_FIELD(seed);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Awake);
}
} // namespace Game
