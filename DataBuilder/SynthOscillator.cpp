/*
 * Reads a wave at a running phase and then advances it, so the frequency may change from sample to
 * sample without a jump in the phase.
 */
#include "DataBuilder/SynthOscillator.h"
#include <cmath>

namespace
{
constexpr double kSynthOscillatorTwoPi = 6.28318530717958647692;
}

double SynthOscillator::Next(double frequency, int rate)
{
    if (m_Wave == SynthWave::kNoise)
        return 2.0 * static_cast<double>(m_Noise.GetFloat()) - 1.0;
    const double phase = m_Phase;
    m_Phase += frequency / rate;
    // Keeps the fractional part, so the phase stays within one cycle however far the step goes.
    m_Phase -= std::floor(m_Phase);
    switch (m_Wave)
    {
    case SynthWave::kSquare: return phase < 0.5 ? 1.0 : -1.0;
    case SynthWave::kSaw: return 2.0 * phase - 1.0;
    // Rises from -1 at phase 0 to 1 at 0.5 and falls back, crossing 0 at 0.25 and 0.75.
    case SynthWave::kTriangle: return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
    default: return std::sin(kSynthOscillatorTwoPi * phase);
    }
}
