/*
 * Adds the soundings of the layers, and of the notes a composition is turned into, to one mono mix
 * of doubles, then scales, clips and converts it to 16-bit samples. Repeat timing and noise are
 * drawn from the description's seed, in an order that must stay fixed for a sound to render the
 * same again.
 */
#include "DataBuilder/SoundSynthesizer.h"
#include <algorithm>
#include <cmath>
#include "DataBuilder/MusicComposition.h"
#include "DataBuilder/SynthEnvelope.h"
#include "DataBuilder/SynthFilter.h"
#include "DataBuilder/SynthOscillator.h"
#include "Runtime/Math/Random.h"

namespace
{
// Adds one sounding of a layer, from `start` for `length` seconds, into the mix.
void SynthesizeLayerInto(const SynthLayer& layer, double start, double length, uint32_t noiseSeed, int rate,
                         std::vector<double>& mix)
{
    // The start must not be negative for this cast; the caller clamps it. The length test that
    // follows also guards the division by length below.
    const size_t first = static_cast<size_t>(std::llround(start * rate));
    if (first >= mix.size() || length <= 0.0)
        return;
    const size_t count = std::min(mix.size() - first, static_cast<size_t>(std::llround(length * rate)));
    SynthOscillator oscillator(layer.timbre.wave, noiseSeed);
    SynthOnePole lowPass(layer.timbre.lowPass, rate);
    SynthOnePole highPass(layer.timbre.highPass, rate);
    const bool glides = layer.frequencyEnd > 0.0 && layer.frequencyEnd != layer.frequency;
    // 880 to 440 Hz over 0.5 s gives ln(0.5) / 0.5 = -1.386, so halfway, at 0.25 s, the pitch is
    // 880 * exp(-0.347) = 622 Hz.
    const double glide = glides ? std::log(layer.frequencyEnd / layer.frequency) / length : 0.0;
    for (size_t i = 0; i < count; ++i)
    {
        const double time = static_cast<double>(i) / rate;
        const double frequency = glides ? layer.frequency * std::exp(glide * time) : layer.frequency;
        double value = oscillator.Next(frequency, rate);
        if (lowPass.Active())
            value = lowPass.LowPass(value);
        if (highPass.Active())
            value = highPass.HighPass(value);
        // The envelope is given the full length, not the count cut at the mix's end, so a cut
        // sound does not fade early.
        mix[first + i] += layer.timbre.level * SynthEnvelopeGain(layer.timbre.envelope, time, length) * value;
    }
}
} // namespace

std::vector<int16_t> RenderSoundDescription(const SoundDescription& description)
{
    const int rate = description.rate;
    std::vector<double> mix(static_cast<size_t>(std::llround(description.length * rate)), 0.0);
    std::vector<SynthLayer> layers = description.layers;
    if (description.hasComposition)
    {
        const std::vector<SynthLayer> notes = ComposeMusicNotes(description.composition, description.seed);
        layers.insert(layers.end(), notes.begin(), notes.end());
    }
    // The repeats' timing and each sounding's noise come from one generator of the seed, drawn in
    // layer order.
    Rand random(description.seed);
    for (const SynthLayer& layer : layers)
    {
        const double length = layer.length >= 0.0 ? layer.length : description.length - layer.start;
        for (int copy = 0; copy < layer.repeatCount; ++copy)
        {
            // Maps a draw of 0 to 1 onto -1 to 1. It is drawn even without jitter, so giving one
            // layer jitter does not shift the numbers later ones receive.
            const double jitter = layer.repeatJitter * (2.0 * static_cast<double>(random.GetFloat()) - 1.0);
            const double start = std::max(0.0, layer.start + copy * layer.repeatEvery + jitter);
            SynthesizeLayerInto(layer, start, length, random.Get(), rate, mix);
        }
    }
    std::vector<int16_t> samples(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
    {
        // Overlapping layers may sum past 1, which would not fit int16_t after scaling: 1.5 is
        // held to 1.0 and becomes 32767.
        const double value = std::clamp(mix[i] * description.level, -1.0, 1.0);
        samples[i] = static_cast<int16_t>(std::lround(value * 32767.0));
    }
    return samples;
}
