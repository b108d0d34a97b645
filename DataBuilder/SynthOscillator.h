#pragma once
// An oscillator of the synthesizer: a phase that advances by frequency / rate each sample, read as
// one of the waves, or seeded white noise.
#include <cstdint>
#include "DataBuilder/SoundDescription.h"
#include "Runtime/Math/Random.h"

class SynthOscillator
{
public:
    SynthOscillator(SynthWave wave, uint32_t seed) : m_Wave(wave), m_Noise(seed) {}
    // The next sample, -1 to 1, at the given frequency in Hz (ignored by noise).
    double Next(double frequency, int rate);

private:
    SynthWave m_Wave;
    double m_Phase = 0.0; // 0 to 1
    Rand m_Noise;
};
