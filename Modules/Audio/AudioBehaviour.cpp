#include "Modules/Audio/AudioBehaviour.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/TransferFunctions.h"

AudioBehaviour::AudioBehaviour(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

AudioBehaviour::~AudioBehaviour() = default;

template <class TransferFunction>
void AudioBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(AudioBehaviour, 180, kTypeIsAbstract)
IMPLEMENT_OBJECT_SERIALIZE(AudioBehaviour)
