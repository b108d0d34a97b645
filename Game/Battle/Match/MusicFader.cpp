#include "Game/Battle/Match/MusicFader.h"
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

void MusicFader::Ctor()
{
    BehaviourBase::Ctor();
    fadeTime = 1.0f;
}

void MusicFader::Start()
{
    lastRealTime = te::Time::get_realtimeSinceStartup();
    fadeLevel = 0.0f;
}

void MusicFader::Update()
{
    const float now = te::Time::get_realtimeSinceStartup();
    if (!te::AudioSource::get_isPlaying(audioSource))
    {
        lastRealTime = now;
        return;
    }
    const float frameTime = te::Time::get_deltaTime();
    if (frameTime != 0.0f)
    {
        if (fadeLevel >= fadeTime)
        {
            lastRealTime = now;
            return;
        }
        fadeLevel += frameTime;
    }
    else
    {
        if (fadeLevel <= 0.0f)
        {
            lastRealTime = now;
            return;
        }
        fadeLevel -= now - lastRealTime;
    }
    te::AudioSource::set_volume(audioSource, NavUtility::LerpClamped(0.0f, maxVolume, fadeLevel / fadeTime));
    lastRealTime = now;
}

void MusicFader::OnApplicationFocus(bool focused)
{
    if (!focused)
        lastRealTime = te::Time::get_realtimeSinceStartup();
}

OSK_DEFINE_CLASS(MusicFader, kGameImageName, kGameNamespace)
{
    OSK_FIELD(audioSource);
    OSK_FIELD(maxVolume);
    OSK_FIELD(fadeTime);
    OSK_FIELD(fadeLevel, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(lastRealTime, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
    OSK_MESSAGE(OnApplicationFocus);
}
} // namespace Game
