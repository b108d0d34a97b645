#pragma once
// One-pole low- and high-pass filters: the synthesizer's tone shaping, a few multiplies a sample.

class SynthOnePole
{
public:
    // cutoff in Hz at the given rate; a cutoff of 0 or less passes the signal unchanged.
    SynthOnePole(double cutoff, int rate);
    // The low-passed sample.
    double LowPass(double input);
    // The high-passed sample (the input less its low-passed part).
    double HighPass(double input) { return input - LowPass(input); }
    bool Active() const { return m_Coefficient < 1.0; }

private:
    double m_Coefficient = 1.0;
    double m_State = 0.0;
};
