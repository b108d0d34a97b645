#pragma once
// Game.MusicFader: fades its source in over fadeTime seconds of game time while the game runs,
// and out over fadeTime seconds of real time while the game is paused (frame time 0).
#include "Game/Units/Common/BehaviourBase.h"
#include "ScriptApi/AudioModule/AudioSource.h"

namespace Game
{
struct MusicFader : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<TevraEngine::AudioSource> audioSource;
    float maxVolume;
    float fadeTime;
    float fadeLevel; // 0 .. fadeTime seconds
    float lastRealTime;

    void Ctor();
    void Start();
    void Update();
    void OnApplicationFocus(bool focused);
};
} // namespace Game
