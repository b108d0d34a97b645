#pragma once
// The values an audio source computes once per update from its settings, its transform and the
// current listener, before they are pushed into its channels: roll-off gain by mode, curve values
// by distance, reverb-zone mix, Doppler pitch (speed of sound 340) and velocities from positions.
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Vector3.h"

// Velocity from two positions one time step apart; a step of 0 (a paused world) gives no motion.
Vector3f AudioVelocityFromStep(const Vector3f& previous, const Vector3f& current, float timeStep);

// A distance curve's value: evaluated at distance / maxDistance when maxDistance > 0 and the curve
// has other than one key, else its first key's value (0 without keys).
float AudioSourceCurveValue(const AnimationCurve& curve, float distance, float maxDistance);

enum AudioRolloffMode
{
    kAudioRolloffLogarithmic = 0,
    kAudioRolloffLinear = 1,
    kAudioRolloffCustom = 2,
};
// Gain 0..1 at a distance; any other mode gives 1.
float AudioRolloffGain(int mode, float distance, float minDistance, float maxDistance, float rolloffScale,
                       const AnimationCurve& customCurve);

// Reverb-zone mix (0..1.1) and room level in millibels from the curve value; bypassed or a negative
// value gives mix 0 and room -10000.
void AudioReverbZoneMix(bool bypassReverbZones, float curveValue, float& mix, int& room);

// Doppler pitch factor: 1 unless the level and the blend are above 0; v is the speed of approach
// along the direction from the listener.
float AudioDopplerPitch(float dopplerLevel, float spatialBlend, float dopplerFactor, const Vector3f& direction,
                        const Vector3f& relativeVelocity);
