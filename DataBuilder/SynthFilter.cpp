/*
 * Moves a stored state towards each input by a fixed fraction, so one filter serves one signal,
 * fed in order.
 */
#include "DataBuilder/SynthFilter.h"
#include <cmath>

namespace
{
constexpr double kSynthFilterPi = 3.14159265358979323846;
}

SynthOnePole::SynthOnePole(double cutoff, int rate)
{
    // Otherwise the coefficient stays 1 and LowPass returns its input.
    if (cutoff > 0.0 && rate > 0)
        m_Coefficient = 1.0 - std::exp(-2.0 * kSynthFilterPi * cutoff / rate);
}

double SynthOnePole::LowPass(double input)
{
    m_State += m_Coefficient * (input - m_State);
    return m_State;
}
