/*
 * Keeps the match kind in the player preferences under one key, so it outlasts scene loads and
 * restarts; until a kind is stored, reading gives kRated.
 */
#include "Game/Screens/MatchSetup.h"
#include "Game/Units/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace Game
{
namespace
{
constexpr const char* kMatchKindKey = "matchKind";
} // namespace

int32_t MatchSetup::GetMatchKind()
{
    return TevraEngine::PlayerPrefs::GetInt(osk::NewString(kMatchKindKey), kRated);
}

void MatchSetup::SetMatchKind(int32_t kind)
{
    TevraEngine::PlayerPrefs::SetInt(osk::NewString(kMatchKindKey), kind);
}

OSK_DEFINE_CLASS(MatchSetup, kGameImageName, kGameNamespace)
{
    d.StaticClass();
    OSK_METHOD(GetMatchKind);
    OSK_METHOD(SetMatchKind, "kind");
}
} // namespace Game
