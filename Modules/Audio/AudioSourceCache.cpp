/*
 * Computes roll-off gain, distance curve values, reverb-zone mix, Doppler pitch and step velocity
 * as free functions that keep no state, so each result depends on the arguments alone.
 */
#include "Modules/Audio/AudioSourceCache.h"
#include <algorithm>
#include <cmath>

namespace
{
constexpr float kAudioSpeedOfSound = 340.0f;
} // namespace

Vector3f AudioVelocityFromStep(const Vector3f& previous, const Vector3f& current, float timeStep)
{
    // The negated test also catches a NaN step.
    if (!(timeStep > 0.0f))
        return Vector3f(0.0f, 0.0f, 0.0f);
    return (current - previous) * (1.0f / timeStep);
}

float AudioSourceCurveValue(const AnimationCurve& curve, float distance, float maxDistance)
{
    if (maxDistance > 0.0f && curve.GetKeyCount() != 1)
        return curve.Evaluate(distance / maxDistance);
    return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f;
}

float AudioRolloffGain(int mode, float distance, float minDistance, float maxDistance, float rolloffScale,
                       const AnimationCurve& customCurve)
{
    float gain = 1.0f;
    switch (mode)
    {
    case kAudioRolloffLogarithmic:
        // Scales only the part beyond minDistance: min 1, distance 3 and scale 2 give 1 + 2 * 2 =
        // 5, so the gain is 0.2 instead of 0.33.
        if (rolloffScale != 1.0f && distance > minDistance)
            distance = minDistance + rolloffScale * (distance - minDistance);
        gain = minDistance / std::max(distance, 0.000001f);
        break;
    case kAudioRolloffLinear:
        // An empty range keeps gain 1; min 1, max 5 and distance 4 give 0.25.
        if (maxDistance - minDistance > 0.0f)
            gain = (maxDistance - distance) / (maxDistance - minDistance);
        break;
    case kAudioRolloffCustom:
        if (maxDistance > 0.0f)
            gain = customCurve.Evaluate(distance / maxDistance);
        break;
    default:
        break;
    }
    // NaN is tested first because clamp would let it through.
    return std::isnan(gain) ? 0.0f : std::clamp(gain, 0.0f, 1.0f);
}

void AudioReverbZoneMix(bool bypassReverbZones, float curveValue, float& mix, int& room)
{
    mix = 0.0f;
    room = -10000;
    if (bypassReverbZones || !(curveValue >= 0.0f))
        return;
    mix = std::min(curveValue, 1.1f);
    // A mix of 0.1 gives room -2000 and 1.1 gives 1000; a mix of exactly 0 keeps -10000, since its
    // logarithm is not finite.
    if (mix > 1.0f)
        room = static_cast<int>(10000.0f * (mix - 1.0f));
    else if (mix > 0.0f)
        room = static_cast<int>(2000.0f * std::log10(mix));
}

float AudioDopplerPitch(float dopplerLevel, float spatialBlend, float dopplerFactor, const Vector3f& direction,
                        const Vector3f& relativeVelocity)
{
    if (!(dopplerLevel > 0.0f) || !(spatialBlend > 0.0f))
        return 1.0f;
    const float length = Magnitude(direction);
    const float v = length > 0.0f ? Dot(direction, relativeVelocity) / length : 0.0f;
    // A positive v lowers the pitch: v 34 with factor and level 1 gives 0.9, and a blend of 0.5
    // then halves the shift to 0.95.
    const float b = (kAudioSpeedOfSound - dopplerFactor * dopplerLevel * v) / kAudioSpeedOfSound;
    const float pitch = 1.0f - spatialBlend + spatialBlend * std::max(b, 0.000001f);
    return std::isfinite(pitch) ? pitch : 1.0f;
}
