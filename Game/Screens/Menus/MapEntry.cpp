/*
 * Describes one map as serialized data and keeps its rate outside the object, in PlayerPrefs, so
 * the rate survives restarts.
 */
#include "Game/Screens/Menus/MapEntry.h"
#include <string>
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace Game
{
namespace
{
osk::String* RateKey(osk::String* name)
{
    // A map named Hill uses the key mapRate_Hill. Maps with equal names share one rate, and
    // renaming a map loses its stored one.
    return osk::NewString(("mapRate_" + (name != nullptr ? osk::ToUtf8(name) : std::string())).c_str());
}
} // namespace

float MapEntry::GetRate()
{
    return TevraEngine::PlayerPrefs::GetFloat(RateKey(name), 0.0f);
}

void MapEntry::SetRate(float rate)
{
    TevraEngine::PlayerPrefs::SetFloat(RateKey(name), rate);
}

OSK_DEFINE_CLASS(MapEntry, kGameImageName, kGameNamespace)
{
    d.Serializable();
    OSK_FIELD(name);
    OSK_FIELD(sceneName);
    OSK_FIELD(picturePath);
    OSK_METHOD(GetRate);
    OSK_METHOD(SetRate, "rate");
}
} // namespace Game
