/*
 * Plays the destruction sound through a component found in the scene. PlayInScene searches anew on
 * each call and keeps no reference, so callers need not hold one or care whether a scene was
 * changed.
 */
#include "Game/Units/Structures/StructureDestructionSound.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void StructureDestructionSound::Ctor()
{
    BehaviourBase::Ctor();
}

void StructureDestructionSound::Play()
{
    if (te::Object::op_Implicit(audioSource))
        te::AudioSource::Play(audioSource);
}

void StructureDestructionSound::PlayInScene()
{
    if (StructureDestructionSound* sound = te::Object::FindObjectOfType<StructureDestructionSound>())
        sound->Play();
}

OSK_DEFINE_CLASS(StructureDestructionSound, kGameImageName, kGameNamespace)
{
    OSK_FIELD(audioSource);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Play);
    OSK_METHOD(PlayInScene);
}
} // namespace Game
