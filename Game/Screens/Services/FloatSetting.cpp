/*
 * Keeps a progress value in the player preferences under the component's key, so settings with
 * equal keys read and write the same value. Both ways of writing go through one clamped store.
 */
#include "Game/Screens/Services/FloatSetting.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace Game
{
using TevraEngine::PlayerPrefs;

void FloatSetting::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
    key = osk::NewString("achievement");
}

float FloatSetting::Get()
{
    return PlayerPrefs::HasKey(key) ? PlayerPrefs::GetFloat(key) : 0.0f;
}

void FloatSetting::SetRaw(float value)
{
    PlayerPrefs::SetFloat(key, TevraEngine::Mathf::Clamp01(value));
}

bool FloatSetting::IsComplete()
{
    // Exact equality works because the clamp stores exactly 1 for anything at or above 1: 1.2
    // becomes 1.0, while 0.99 stays incomplete.
    return Get() == 1.0f;
}

void FloatSetting::Set(float value)
{
    SetRaw(value);
    Changed.Raise(this);
}

void FloatSetting::Clear()
{
    PlayerPrefs::DeleteKey(key);
}

OSK_DEFINE_CLASS(FloatSetting, kGameImageName, kGameNamespace)
{
    OSK_FIELD(Changed);
    OSK_FIELD(key);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Get);
    OSK_METHOD(SetRaw, "value");
    OSK_METHOD(IsComplete);
    OSK_METHOD(Set, "value");
    OSK_METHOD(Clear, osk::kVirtual);
}
} // namespace Game
