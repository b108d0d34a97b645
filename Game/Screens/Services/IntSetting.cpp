/*
 * Reads, writes and deletes one integer in the preferences under key; Set goes through SetRaw and
 * then raises Changed, while SetRaw and Clear alter the store without raising it.
 */
#include "Game/Screens/Services/IntSetting.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace Game
{
using TevraEngine::PlayerPrefs;

void IntSetting::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
}

int32_t IntSetting::Get()
{
    return key != nullptr && PlayerPrefs::HasKey(key) ? PlayerPrefs::GetInt(key) : 0;
}

void IntSetting::SetRaw(int32_t value)
{
    PlayerPrefs::SetInt(key, value);
}

void IntSetting::Set(int32_t value)
{
    SetRaw(value);
    // Raised after the write, so a handler that calls Get reads the new value; it is raised even
    // when the value equals the old one.
    Changed.Raise(this);
}

void IntSetting::Clear()
{
    if (key != nullptr)
        PlayerPrefs::DeleteKey(key);
}

OSK_DEFINE_CLASS(IntSetting, kGameImageName, kGameNamespace)
{
    OSK_FIELD(Changed);
    OSK_FIELD(key);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Get);
    OSK_METHOD(SetRaw, "value");
    OSK_METHOD(Set, "value");
    OSK_METHOD(Clear, osk::kVirtual);
}
} // namespace Game
