#pragma once
// The kit unit of a script behaviour with OnAudioFilterRead: on the mixer thread its read
// callback copies the block into the manager's shared script array, calls the method with the
// array and the channel count, and copies the array back as the unit's output. Created,
// bypassed, placed and released on the main thread.
//
//   AudioCustomFilter* filter = AudioCustomFilter::Create(behaviour);  // unit made, bypassed
//   sourceGroup->addDSP(filter->GetOrCreateDSP(), nullptr);
//   AudioCustomFilter::Destroy(filter);   // waits for a read in progress
#include "Platform/AudioKit/fmod.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Component;
class ScriptBehaviour;
class AudioSource;
class AudioListener;
struct AudioCustomFilterRecord;

class AudioCustomFilter
{
public:
    static AudioCustomFilter* Create(ScriptBehaviour* behaviour);
    // The filter of a component that is a script behaviour with OnAudioFilterRead, its unit
    // made if it was not yet; null (and dsp null) for any other component or when no unit can
    // be made.
    static AudioCustomFilter* OfComponent(Component* component, FMOD::DSP*& dsp);
    static void Destroy(AudioCustomFilter* filter);
    virtual ~AudioCustomFilter();

    FMOD::DSP* GetOrCreateDSP();
    FMOD::DSP* GetDSP() const { return m_DSP; }
    // Lets go of the unit: a source playing it stops, a read in progress finishes first, and
    // later reads leave their block alone.
    void ReleaseDSP();

    ScriptBehaviour* GetBehaviour() const { return m_Behaviour; }
    // The source playing the unit as its sound (it then belongs to no listener's group).
    void SetPlayingSource(AudioSource* source) { m_PlayingSource = source; }
    AudioSource* GetPlayingSource() const { return m_PlayingSource; }
    void SetOwningListener(AudioListener* listener) { m_OwningListener = listener; }

    // Around a restart of the kit: every filter saves its unit's bypass and lets the unit go,
    // then gets a new unit with the bypass it had.
    static void ReleaseAllForKitClose();
    static void RecreateAllAfterKitStart();

    static FMOD_RESULT ReadCallback(FMOD_DSP_STATE* state, float* inbuffer, float* outbuffer, unsigned int length,
                                    int inchannels, int outchannels);
    static FMOD_RESULT ReleaseCallback(FMOD_DSP_STATE* state);

private:
    explicit AudioCustomFilter(ScriptBehaviour* behaviour) : m_Behaviour(behaviour) {}
    void CreateDSP();

    FMOD::DSP* m_DSP = nullptr;
    ScriptingDomainPtr m_Domain = nullptr;
    ScriptBehaviour* m_Behaviour = nullptr;
    AudioSource* m_PlayingSource = nullptr;
    AudioListener* m_OwningListener = nullptr;
    AudioCustomFilterRecord* m_Record = nullptr;
    bool m_SavedBypassState = true;
    bool m_RecreateAfterKitStart = false;
};
