#pragma once
// The mixer's own kit units: duck volume, receive, send and the two faders. Their process
// callbacks run on the kit's mixer thread.
#include "Platform/AudioKit/fmod.h"

struct AudioMixerEffectRecord;
struct AudioMixerFaderState;
struct AudioEffectParameterDefinition;

// The "Duck Volume" unit over an effect record whose buffer receives the side-chain.
FMOD_DSP_DESCRIPTION AudioMixerDuckVolumeDescription(AudioMixerEffectRecord* record);
FMOD_DSP_DESCRIPTION AudioMixerReceiveDescription(AudioMixerEffectRecord* record);
FMOD_DSP_DESCRIPTION AudioMixerSendDescription(AudioMixerEffectRecord* record);
// "EmbeddedFader" or "VUFader" over a fader state.
FMOD_DSP_DESCRIPTION AudioMixerFaderDescription(const char* name, AudioMixerFaderState* state);
// The duck unit's metering callback: its side-chain envelope (10·log10, a level in dB) and its
// current gain (20·log10, dB). False when the record's unit is no duck. Any thread.
bool AudioMixerDuckMetering(const AudioMixerEffectRecord& record, float* envelopeDecibels, float* gainDecibels);
// Meter coefficients of a fader state for a sample rate.
void AudioMixerSetFaderRate(AudioMixerFaderState& state, int sampleRate);

// The seven parameters of the duck unit, as an effect definition lists them.
const AudioEffectParameterDefinition* AudioMixerDuckVolumeParameters();
constexpr int kAudioMixerDuckParameterCount = 7;
