#include "Game/Battle/Setup/BattleSeed.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game
{
namespace
{
// A plain flag of the process, no script reference: the run is the process.
bool s_RunSeeded = false;
} // namespace

void BattleSeed::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
}

void BattleSeed::Awake()
{
    if (oncePerRun)
    {
        if (s_RunSeeded)
            return;
        s_RunSeeded = true;
    }
    // The seed the application was launched with wins over the scene's.
    TevraEngine::Random::InitState(TevraEngine::PlayerPrefs::GetInt(osk::NewString(kSeedPreference), seed));
}

bool BattleSeed::HasSeededRun()
{
    return s_RunSeeded;
}

void BattleSeed::ForgetRun()
{
    s_RunSeeded = false;
}

OSK_DEFINE_CLASS(BattleSeed, kGameImageName, kGameNamespace)
{
    OSK_FIELD(seed);
    OSK_FIELD(oncePerRun);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Awake);
    OSK_METHOD(HasSeededRun);
    OSK_METHOD(ForgetRun);
}
} // namespace Game
