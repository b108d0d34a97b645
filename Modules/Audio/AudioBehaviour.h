#pragma once
// The base of the audio components (sources and listeners); it adds no state.
#include "Runtime/GameCode/Behaviour.h"

class AudioBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(AudioBehaviour, Behaviour)

    AudioBehaviour(MemLabelId label, ObjectCreationMode mode);
    ~AudioBehaviour() override;
};
