#pragma once
// The base of the audio components (sources and listeners); it adds no state.
#include <vector>
#include "Runtime/GameCode/Behaviour.h"

namespace FMOD
{
class DSP;
}

class AudioBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(AudioBehaviour, Behaviour)

    AudioBehaviour(MemLabelId label, ObjectCreationMode mode);
    ~AudioBehaviour() override;

protected:
    // The audio filter units of the scripts on this component's game object, in component
    // order, each made on first use; scripts without a filter are left out.
    void GetScriptAudioFilters(std::vector<FMOD::DSP*>& filters);
};
