/*
 * Passes two flags between scenes through the player preferences, so Store has to run before the
 * next scene reads them.
 */
#include "Game/Screens/Menus/SceneStarterFlags.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace Game
{
// Writes both keys on each call, so a false replaces a 1 left by an earlier start instead of
// leaving it in force.
void SceneStarterFlags::Store(bool first, bool second)
{
    TevraEngine::PlayerPrefs::SetInt(osk::NewString(kFirstKey), first ? 1 : 0);
    TevraEngine::PlayerPrefs::SetInt(osk::NewString(kSecondKey), second ? 1 : 0);
}

int32_t SceneStarterFlags::GetFirst()
{
    return TevraEngine::PlayerPrefs::GetInt(osk::NewString(kFirstKey), 0);
}

int32_t SceneStarterFlags::GetSecond()
{
    return TevraEngine::PlayerPrefs::GetInt(osk::NewString(kSecondKey), 0);
}

OSK_DEFINE_CLASS(SceneStarterFlags, kGameImageName, kGameNamespace)
{
    d.StaticClass();
    OSK_METHOD(Store, "first", "second");
    OSK_METHOD(GetFirst);
    OSK_METHOD(GetSecond);
}
} // namespace Game
