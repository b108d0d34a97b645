#pragma once
// Game.StructureDestructionSound: the sound of a structure coming down. It sits on a scene object
// beside the audio source that carries the sound; a structure that is destroyed asks the scene's
// one to play before it leaves play (it deactivates at once, so it cannot play a sound of its
// own). A scene without one stays silent. Playing changes nothing but the sound.
#include "Game/Units/Common/BehaviourBase.h"
#include "ScriptApi/AudioModule/AudioSource.h"

namespace Game
{
struct StructureDestructionSound : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<TevraEngine::AudioSource> audioSource;

    void Ctor();
    // Starts the sound (again, when it is still playing); nothing without a live source.
    void Play();
    // The first loaded one plays; nothing when the scene has none.
    static void PlayInScene();
};
} // namespace Game
