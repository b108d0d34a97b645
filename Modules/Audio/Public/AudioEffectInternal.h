#pragma once
// A known audio effect: the kit unit description built from an effect definition (shared and
// counted, so that live units keep it after the effect leaves the list), or one of the kit's own
// unit types. Instantiate makes a kit unit whose callbacks reach the definition's through an
// AudioEffectState.
//
//   AudioEffectInternal effect(definition);
//   FMOD::DSP* dsp = effect.Instantiate(system, owner, nullptr, nullptr, &spatializerData);
#include <cstdint>
#include "Modules/Audio/Public/AudioEffectDefinition.h"
#include "Platform/AudioKit/fmod.h"
#include "Runtime/Utilities/SharedObject.h"

class AudioEffectDescription : public ThreadSharedObject<AudioEffectDescription>
{
public:
    explicit AudioEffectDescription(const AudioEffectDefinition& definition);
    ~AudioEffectDescription() override;

    FMOD_DSP_DESCRIPTION m_DSPDescription{};
    AudioEffectDefinition m_Definition{}; // its parameter array replaced by our own copy
    FMOD_DSP_PARAMETERDESC* m_Parameters = nullptr;
};

class AudioEffectInternal
{
public:
    explicit AudioEffectInternal(const AudioEffectDefinition& definition);
    explicit AudioEffectInternal(FMOD_DSP_TYPE builtinType);
    ~AudioEffectInternal();
    AudioEffectInternal(const AudioEffectInternal&) = delete;
    AudioEffectInternal& operator=(const AudioEffectInternal&) = delete;

    // A kit unit of the effect, or null (the state is freed again then).
    FMOD::DSP* Instantiate(FMOD::System* system, void* effectData, float* sideChainBuffer, void* ambisonicData,
                           AudioSpatializerData** spatializerDataOut);

    const char* GetName() const;
    uint64_t GetFlags() const;
    bool IsBuiltin() const { return m_BuiltinType != 0; }
    AudioEffectDescription* GetDescription() const { return m_Description; }

    bool m_Discard = false;
    bool m_Seen = true;

private:
    AudioEffectDescription* m_Description = nullptr;
    int m_BuiltinType = 0;
};

// The listener matrix handed to effects that want one without spatializer data.
void SetAudioEffectListenerMatrix(const float* matrix16);
