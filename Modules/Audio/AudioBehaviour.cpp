/*
 * Collects the script audio filters on a game object for the audio components built on this class,
 * and registers the class as an abstract type whose serialization adds nothing to its base.
 */
#include "Modules/Audio/AudioBehaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Serialize/TransferFunctions.h"

AudioBehaviour::AudioBehaviour(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

AudioBehaviour::~AudioBehaviour() = default;

void AudioBehaviour::GetScriptAudioFilters(std::vector<FMOD::DSP*>& filters)
{
    // Cleared before the early return, so a component without a game object yields an empty list
    // instead of the caller's old entries.
    filters.clear();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component* component = gameObject->GetComponentAtIndex(i);
        if (component == nullptr || !component->Is<ScriptBehaviour>())
            continue;
        // The script side hands the unit over as an untyped pointer; null means the script has no
        // filter and is skipped.
        if (void* dsp = static_cast<ScriptBehaviour*>(component)->GetOrCreateAudioFilterDSP())
            filters.push_back(static_cast<FMOD::DSP*>(dsp));
    }
}

template <class TransferFunction>
void AudioBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(AudioBehaviour, 180, kTypeIsAbstract)
IMPLEMENT_OBJECT_SERIALIZE(AudioBehaviour)
